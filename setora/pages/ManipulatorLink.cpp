/*
 * Lets a page move, read and preset motor axes and exchange manipulator files. Motor commands go
 * through Call, which forgets the motor at its first refusal, so later commands fail at once until
 * TakeMotor runs again. Jog and Goto start a move and then stay in Watch, whose modal dialog is
 * given its counts through Feed. Position and Preset also need hardware object 0, which they fetch
 * from the application at each call.
 */
#include "ManipulatorLink.h"

#include "CCfgScannerPage.h"
#include "CCfgScannerRules.h"

#include "setora/dialogs/CDlgMotorStop.h"
#include "setora/dialogs/CDlgPosition.h"
#include "setora/framework/CCfgApp.h"

#include "outside/corvat/UTFn6.h"
#include "outside/quibo/CQuibo.h"
#include "platform/FileDialog.h"
#include "platform/MessageBox.h"
#include "setora/controls/CfgControlBuilder.h"

#include <QLabel>
#include <QPushButton>

ManipulatorLink::~ManipulatorLink() {
    delete m_pStopDlg;
}

void ManipulatorLink::TakeMotor() {
    CCfgApp* app = CCfgApp::GetApp();
    m_pMotor = app ? app->GetMotor() : nullptr;
}

BOOL ManipulatorLink::Call(const std::function<BOOL(CMotor*)>& fn) {
    if (!m_pMotor)
        return FALSE;
    // Only the pointer is cleared. The motor belongs to the application and is not deleted here.
    if (!fn(m_pMotor)) {
        m_pMotor = nullptr;
        return FALSE;
    }
    return TRUE;
}

BOOL ManipulatorLink::Configure(CUTContext* context) {
    return Call([context](CMotor* m) { return m->Configure(context, -1); });
}

BOOL ManipulatorLink::Stop(int axis) {
    return Call([axis](CMotor* m) { return m->Stop(axis); });
}

std::optional<LONG> ManipulatorLink::Position(int index, const UTFn6& axis) {
    CCfgApp* app = CCfgApp::GetApp();
    CQuibo* hw = app ? app->GetHw(0) : nullptr;
    if (!hw)
        return std::nullopt;
    LONG counts = 0;
    // Call clears the motor when GetPosition fails, so this read falls through to the encoder, and
    // later reads go there directly until TakeMotor.
    if (hw->HasMotorPositions() && Call([&](CMotor* m) { return m->GetPosition(index, &counts); }))
        return counts;
    if (!hw->GetEncoder(axis.GetEncoder(), &counts))
        return std::nullopt;
    return counts;
}

std::optional<std::pair<int, int>> ManipulatorLink::Limits(int index) {
    int first = 0, second = 0;
    // A failed call discards whatever was written to the two values, so the caller never takes the
    // preset zeros for a reading.
    if (!Call([&](CMotor* m) { return m->GetLimits(index, &first, &second); }))
        return std::nullopt;
    return std::pair{first, second};
}

void ManipulatorLink::Watch(int index, UTFn6* axis) {
    // The member is set before DoModal because Feed must find the dialog while its modal loop
    // runs. It is cleared afterwards so that Feed ignores later counts. Stop then runs however the
    // dialog ended.
    m_pStopDlg = new CDlgMotorStop(m_page, axis, nullptr, FALSE);
    m_pStopDlg->DoModal();
    delete m_pStopDlg;
    m_pStopDlg = nullptr;
    Stop(index);
}

void ManipulatorLink::Jog(int index, UTFn6* axis, int speed) {
    // The axis is tested first because the lambda dereferences it. A direction of -1 would turn
    // speed 5 into -5.
    if (!axis || !Call([&](CMotor* m) { return m->Jog(index, speed * axis->GetDirection()); }))
        return;
    Watch(index, axis);
}

void ManipulatorLink::Goto(int index, UTFn6* axis) {
    const std::optional<float> position = AskPosition(true);
    if (!position || !axis)
        return;
    const LONG counts = ScannerRules::positionCounts(*axis, *position);
    if (!Call([&](CMotor* m) { return m->Goto(index, counts); }))
        return;
    Watch(index, axis);
}

void ManipulatorLink::Preset(int index, UTFn6* axis) {
    const std::optional<float> position = AskPosition(false);
    if (!position || !axis)
        return;
    const LONG counts = ScannerRules::positionCounts(*axis, *position);
    CCfgApp* app = CCfgApp::GetApp();
    // Without hardware object 0 neither position is written. The motor's answer is ignored: with
    // no motor, or a failing one, the encoder is still preset.
    if (CQuibo* hw = app ? app->GetHw(0) : nullptr) {
        hw->PresetEncoder(axis->GetEncoder(), counts);
        Call([&](CMotor* m) { return m->SetPosition(index, counts); });
    }
}

void ManipulatorLink::Feed(const UTFn6* axis, LONG counts) {
    // Axes are compared by address, so the page may feed the counts of any axis and the others are
    // dropped.
    if (m_pStopDlg && m_pStopDlg->GetAxis() == axis)
        m_pStopDlg->CheckPosn(counts);
}

std::optional<float> ManipulatorLink::AskPosition(bool needsMotor) {
    CDlgPosition dlg(m_page);
    // The motor is tested after the dialog closes, so one dropped while it was open counts as
    // missing. Cancelling and a missing motor both end without a message.
    if (dlg.DoModal() != IDOK || (needsMotor && !m_pMotor))
        return std::nullopt;
    const std::optional<float> position = ScannerRules::parsePosition(dlg.m_strPosition);
    if (!position)
        messageBox(QStringLiteral("Please enter a position as a number"), MB_OK | MB_ICONEXCLAMATION);
    return position;
}

std::optional<QString> ManipulatorLink::AskManFile(bool save) {
    FileDialogCall call;
    call.title = save ? QStringLiteral("Save Manipulator") : QStringLiteral("Load Manipulator");
    call.filters =
        nameFiltersFromPairs(QStringLiteral("Manipulator Files (*.man)|*.MAN|All files (*.*)|*.*||"));
    call.defaultSuffix = QStringLiteral("man");
    call.open = !save;
    call.overwritePrompt = true;
    if (!runFileDialog(call))
        return std::nullopt;
    return call.fileName;
}

void ManipulatorLink::SaveManFile(const UTFn15& manip) {
    const std::optional<QString> path = AskManFile(true);
    // A cancelled dialog gives no path and therefore no error message.
    if (path && !CCfgScannerPage::SaveMotor(*path, manip))
        messageBox(QStringLiteral("Error saving Manipulator settings"), MB_OK | MB_ICONEXCLAMATION);
}

bool ManipulatorLink::HasHardware() {
    CCfgApp* app = CCfgApp::GetApp();
    return app && app->GetHw(0);
}

bool ManipulatorLink::LoadManFile(UTFn15* manip) {
    const std::optional<QString> path = AskManFile(false);
    // False here means cancelled, without a message; a false after a failed load has already been
    // reported.
    if (!path || !manip)
        return false;
    if (CCfgScannerPage::LoadMotor(*path, manip))
        return true;
    messageBox(QStringLiteral("Error loading Manipulator settings"), MB_OK | MB_ICONEXCLAMATION);
    return false;
}

QPushButton* ManipulatorLink::Button(QWidget* parent, const char* text, int id) {
    auto* b = Cfg::makeControl<QPushButton>(QString::fromUtf8(text), parent, id);
    // In a QDialog, push buttons are auto-default unless told otherwise, and Enter in a field
    // could then press one.
    b->setAutoDefault(false);
    return b;
}

void ManipulatorLink::SetReadOutFont(QLabel* readOut) {
    QFont font = readOut->font();
    font.setPixelSize(24);
    font.setWeight(QFont::Bold);
    readOut->setFont(font);
}
