/*
 * Connects the calibration rules to the real hardware and supplies their message text and a
 * fallback map object. Encoder calls look up hardware object 0 afresh, so no pointer is held
 * between calls.
 */
#include "shell/CalibrateHardware.h"

#include "outside/quibo/CQuibo.h"
#include "platform/StringTable.h"
#include "pulseecho/CKivMapScan.h"
#include "setora/framework/CCfgApp.h"

namespace {

// The two escaped bytes are the UTF-8 form of the degree sign.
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
    // One object is shared by all callers that pass null, so values written to it remain for the
    // next one.
    static CKivMapScan empty;
    return map ? *map : empty;
}

} // namespace CalibrateUi
