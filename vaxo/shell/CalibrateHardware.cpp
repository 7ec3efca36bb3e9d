#include "shell/CalibrateHardware.h"

#include "outside/quibo/CQuibo.h"
#include "platform/StringTable.h"
#include "pulseecho/CKivMapScan.h"
#include "setora/controls/CfgControlBuilder.h"
#include "setora/framework/CCfgApp.h"

#include <QLineEdit>
#include <QPushButton>

namespace {

const StringTableRegistrar g_strings{
    {IDS_NO_POLAR_AXES,
     "Please ensure you have defined a linear axis (in mm) and a polar axis (in degrees \xC2\xB0)"},
};

} // namespace

CQuibo* Hw0Encoders::hw() {
    CCfgApp* app = CCfgApp::GetApp();
    return app ? app->GetHw(0) : nullptr;
}

BOOL Hw0Encoders::GetEncoders(DWORD mask, LONG* counts) {
    CQuibo* q = hw();
    return q ? q->GetEncoders(mask, counts) : FALSE;
}

BOOL Hw0Encoders::PresetEncoders(DWORD mask, const LONG* counts) {
    CQuibo* q = hw();
    return q ? q->PresetEncoders(mask, counts) : FALSE;
}

namespace CalibrateUi {

CKivMapScan& mapOrEmpty(CKivMapScan* map) {
    static CKivMapScan empty;
    return map ? *map : empty;
}

QLineEdit* readOut(QWidget* parent, int id) {
    auto* e = Cfg::makeControl<QLineEdit>(parent, id);
    e->setReadOnly(true);
    return e;
}

QPushButton* button(const QString& text, QWidget* parent, int id) {
    auto* b = Cfg::makeControl<QPushButton>(text, parent, id);
    b->setAutoDefault(false);
    return b;
}

} // namespace CalibrateUi
