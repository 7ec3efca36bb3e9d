/*
 * Shows and edits one axis of the context's manipulator at a time, the one that m_nCurAxis names.
 * LoadContext copies the model into the controls; SaveContext checks the controls, writes them
 * back and has m_link configure from the context. A timer polls position and limits through m_link
 * while the page is active, and it is stopped around the calibration and advanced dialogs and the
 * loading of a file. Handlers that change the axis on show must save under the old index before
 * they move m_nCurAxis, because the controls still hold the old axis's values.
 */
#include "CCfgScannerPage.h"

#include "CCfgScannerRules.h"

#include "setora/controls/CComboData.h"
#include "setora/controls/CEditFixed.h"
#include "setora/controls/CfgControlBuilder.h"
#include "setora/dialogs/CDlgAdvScanner.h"
#include "setora/dialogs/CDlgEncCalibrate.h"
#include "setora/framework/CCfgApp.h"

#include "outside/corvat/CUTContext.h"
#include "outside/widgora/CDynLed.h"
#include "platform/MessageBox.h"
#include "platform/StringTable.h"

#include <QCheckBox>
#include <QFile>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSaveFile>
#include <QTimerEvent>

namespace {

using P = CCfgScannerPage;
using Cfg::makeControl;

const StringTableRegistrar g_scannerStrings{
    {P::IDC_REV_SLOW, "Drive the axis backwards (motorised scanners only)"},
    {P::IDC_FWD_SLOW, "Drive the axis forwards (motorised scanners only)"},
    {P::IDC_GOTO, "Drives a motorised axis to a user-specified position"},
    {P::IDC_SET, "Presets the axis position to a user-specifed value"},
    {P::IDC_LIMITS, "Toggle hard limits on/off i.e. end-of-range physical sensors"},
    {P::IDC_HOLD, "Toggle position hold on/off for motorised scanners only"},
    {P::IDC_CALIBRATE,
     "Display dialog that assists in calibrating encoder pulses per real-world unit (e.g. mm, etc.)"},
    {P::IDC_ADVANCED,
     "Display advanced dialog that allows setting of calibration, encoder sense, TTL/Differential & "
     "PID (motorised only)"},
    {P::IDC_AXIS, "Select the scanner/manipulator axis to view/move"},
    {P::IDC_LOAD, "Load manipulator settings from disk"},
    {P::IDC_SAVE, "Save manipulator settings to disk"},
    {P::IDC_NAME, "Enter a descriptive name for the scanner/manipulator"},
    {P::IDC_NUM_AXES, "Enter the number of axes/encoders on the scanner/manipulator"},
    {P::IDC_VELOCITY, "Enter the desired drive velocity (motorised axes only)"},
    {P::IDC_ACCEL, "Enter the desired drive acceleration (motorised axes only)"},
    {P::IDC_UNITS, "Select the units of measurement to use for this axis"},
    {Cfg::IdApplyNow, "Click Apply or hit ENTER to validate and configure the hardware"},
};

// OnTimer stops the timer and starts it again when done, so this period runs from the end of one
// poll to the next, not from start to start.
constexpr UINT kPeriod = 100;
// OnSetActive enables these only when the link has a motor. Set, Limits and Position Hold are not
// in the list and stay usable without one.
constexpr int kMotorButtons[] = {P::IDC_REV_FAST, P::IDC_REV_SLOW, P::IDC_FWD_FAST, P::IDC_FWD_SLOW,
                                 P::IDC_GOTO};

QPushButton* button(QWidget* parent, const char* text, int id) {
    return ManipulatorLink::Button(parent, text, id);
}

} // namespace

// Only widgets are made here; the combos are filled from the context later, in OnInitDialog.
CCfgScannerPage::CCfgScannerPage(QWidget* parent)
    : CCfgPropertyPage(IDD_SCANNER_PAGE, parent), m_timers(this), m_link(this) {
    setWindowTitle(QStringLiteral("Scanner"));
    build();
}

CCfgScannerPage::~CCfgScannerPage() = default;

void CCfgScannerPage::build() {
    m_ledHigh = makeControl<CDynLed>(this, IDC_LAMP_HIGH);
    m_ledLow = makeControl<CDynLed>(this, IDC_LAMP_LOW);
    m_comboAxis = makeControl<CComboScanAxis>(this, IDC_AXIS);
    m_comboUnits = makeControl<CComboScanUnits>(this, IDC_UNITS);
    m_editAxes = makeControl<CEditAxes>(this, IDC_NUM_AXES);
    m_editVelocity = makeControl<CEditAxisVel>(this, IDC_VELOCITY);
    m_editAccel = makeControl<CEditAxisAccel>(this, IDC_ACCEL);
    m_editName = makeControl<QLineEdit>(this, IDC_NAME);
    m_position = makeControl<QLabel>(this, IDC_POSITION);
    m_position->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_position->setFrameShape(QFrame::StyledPanel);
    m_limits = makeControl<QCheckBox>(QStringLiteral("Limits"), this, IDC_LIMITS);
    m_hold = makeControl<QCheckBox>(QStringLiteral("Position Hold"), this, IDC_HOLD);
    // The grids take the widget that editWithSpin returns, while the members keep pointing at the
    // edits themselves.
    const auto spin = [this](CEditBase* edit) { return Cfg::editWithSpin(this, edit, 0); };

    auto* scanner = new QGroupBox(QStringLiteral("Scanner/Manipulator"), this);
    auto* sg = new QGridLayout(scanner);
    sg->addWidget(new QLabel(QStringLiteral("Name"), scanner), 0, 0);
    sg->addWidget(m_editName, 0, 1);
    sg->addWidget(new QLabel(QStringLiteral("Axes"), scanner), 1, 0);
    sg->addWidget(spin(m_editAxes), 1, 1);
    sg->addWidget(button(scanner, "Load...", IDC_LOAD), 0, 2);
    sg->addWidget(button(scanner, "Save...", IDC_SAVE), 1, 2);

    auto* axis = new QGroupBox(QStringLiteral("Axis"), this);
    auto* ag = new QGridLayout(axis);
    ag->addWidget(m_comboAxis, 0, 0, 1, 2);
    ag->addWidget(m_comboUnits, 0, 2);
    ag->addWidget(m_position, 1, 0, 1, 3);
    auto* jog = new QHBoxLayout;
    // From left to right the buttons run from fast backwards to fast forwards, matching the speeds
    // -100, -10, 10 and 100 in OnCommand. std::pair turns the texts into plain pointers, so "<<"
    // and "<" give one pair type and the braced list can be deduced.
    for (auto [text, id] : {std::pair{"<<", int(IDC_REV_FAST)}, std::pair{"<", int(IDC_REV_SLOW)},
                            std::pair{">", int(IDC_FWD_SLOW)}, std::pair{">>", int(IDC_FWD_FAST)}})
        jog->addWidget(button(axis, text, id));
    ag->addLayout(jog, 2, 0, 1, 3);
    ag->addWidget(button(axis, "Goto", IDC_GOTO), 3, 0);
    ag->addWidget(button(axis, "Set", IDC_SET), 3, 1);
    ag->addWidget(new QLabel(QStringLiteral("Velocity"), axis), 4, 0);
    ag->addWidget(spin(m_editVelocity), 4, 1, 1, 2);
    ag->addWidget(new QLabel(QStringLiteral("Acceleration"), axis), 5, 0);
    ag->addWidget(spin(m_editAccel), 5, 1, 1, 2);
    auto* lamps = new QHBoxLayout;
    lamps->addWidget(m_limits);
    lamps->addWidget(m_ledLow);
    lamps->addWidget(new QLabel(QStringLiteral("Lo/Min"), axis));
    lamps->addWidget(m_ledHigh);
    lamps->addWidget(new QLabel(QStringLiteral("Hi/Max"), axis));
    lamps->addStretch();
    ag->addLayout(lamps, 6, 0, 1, 3);
    ag->addWidget(m_hold, 7, 0, 1, 3);
    ag->addWidget(button(axis, "Calibrate...", IDC_CALIBRATE), 8, 0);
    ag->addWidget(button(axis, "Advanced...", IDC_ADVANCED), 8, 1);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(button(this, "Apply", int(Cfg::IdApplyNow)));
    buttons->addWidget(button(this, "Close", int(Cfg::IdClose)));

    auto* grid = new QGridLayout(this);
    grid->addWidget(scanner, 0, 0);
    grid->addWidget(axis, 1, 0);
    grid->addLayout(buttons, 2, 0);
    // The empty row 3 takes the spare height, which keeps both groups and the buttons together at
    // the top.
    grid->setRowStretch(3, 1);
}

BOOL CCfgScannerPage::LoadMotor(const QString& path, UTFn15* manip) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return FALSE;
    return ScannerRules::readManFile(&file, manip);
}

BOOL CCfgScannerPage::SaveMotor(const QString& path, const UTFn15& manip) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return FALSE;
    if (!ScannerRules::writeManFile(&file, manip)) {
        file.cancelWriting();
        return FALSE;
    }
    // The new file takes the old one's place only in commit(), which also fails after an earlier
    // write error such as a full disk, so its result decides the method's.
    return file.commit() ? TRUE : FALSE;
}

// Looked up afresh at each call, since a load or a change of the axis count can alter what
// m_nCurAxis refers to. It is null without a context, so callers that use the axis themselves test
// it first.
UTFn6* CCfgScannerPage::axis() const {
    CUTContext* ctx = GetUTContextPtr();
    return ctx ? ctx->GetManip()->GetAxis(m_nCurAxis) : nullptr;
}

BOOL CCfgScannerPage::OnInitDialog() {
    CCfgPropertyPage::OnInitDialog();
    CUTContext* ctx = GetUTContextPtr();
    m_comboAxis->Init(ctx);
    m_comboUnits->Init(ctx ? ctx->GetTechnique() : UTTechniqueType(0));
    m_ledHigh->SetLed(0, 2, 0);
    m_ledLow->SetLed(0, 2, 0);
    ManipulatorLink::SetReadOutFont(m_position);
    return TRUE;
}

// The timer stops first so that no tick polls the link while it is being taken and configured. The
// buttons come after TakeMotor because their state depends on Motor(). OnLoad also calls this
// method directly to bring the page up again.
BOOL CCfgScannerPage::OnSetActive() {
    stopTimer();
    m_link.TakeMotor();
    m_link.Configure(GetUTContextPtr());
    for (int id : kMotorButtons) {
        // The layouts have made these buttons children of the axis group box, not of the page, so
        // the search must go below the direct children, as findChildren does by default.
        for (QWidget* w : findChildren<QWidget*>()) {
            if (Cfg::controlId(w) == id)
                w->setEnabled(m_link.Motor() != nullptr);
        }
    }
    updateLimits();
    updateHold();
    startTimer();
    return CCfgPropertyPage::OnSetActive();
}

// Without this the poll would go on for a page that is no longer active.
BOOL CCfgScannerPage::OnKillActive() {
    stopTimer();
    return CCfgPropertyPage::OnKillActive();
}

// Fills the controls from the context for the current axis. With no axis the unit, velocity and
// acceleration controls keep what they show, while the name, axis count and axis selection are
// still set.
BOOL CCfgScannerPage::LoadContext() {
    CUTContext* ctx = GetUTContextPtr();
    if (!ctx)
        return FALSE;
    const UTFn15* manip = ctx->GetManip();
    m_editName->setText(manip->GetName());
    m_editAxes->Set(short(manip->GetNumAxes()), nullptr);
    if (const UTFn6* a = axis()) {
        const auto units = AxisUnit(a->GetAxisUnits());
        m_comboUnits->Set(units);
        m_editVelocity->SetUnits(units);
        m_editAccel->SetUnits(units);
        m_editVelocity->Set(a->GetVelocity());
        m_editAccel->Set(a->GetAccel());
    }
    m_comboAxis->Set(m_nCurAxis);
    return TRUE;
}

// Writes the page back in two stages: the axis count first, because it decides which axes exist,
// then the name and the values of the current axis. FALSE means that an entry was refused or that
// there is no context, and callers use it to stay on the axis they show.
BOOL CCfgScannerPage::SaveContext() {
    CUTContext* ctx = GetUTContextPtr();
    if (!ctx)
        return FALSE;
    UTFn15* manip = ctx->GetManip();
    short axes = 0;
    if (!m_editAxes->Get(&axes, 1))
        return FALSE;
    // The axis list depends on the count, so it is filled again. With axis index 2 on show and the
    // count cut from 3 to 2, index 2 is gone: the page goes to axis 0 and reloads, as writing on
    // would give axis 0 the values typed for the lost axis.
    if (axes != manip->GetNumAxes()) {
        manip->SetNumAxes(axes);
        m_comboAxis->Init(ctx);
        if (m_nCurAxis >= axes) {
            m_nCurAxis = 0;
            return LoadContext();
        }
    }
    // All three are read before the name or the axis is written, so a refused velocity leaves both
    // as they were. A changed axis count is already stored by then.
    float velocity = 0, accel = 0;
    AxisUnit units = AXIS_MM;
    if (!m_editVelocity->Get(&velocity, 1) || !m_editAccel->Get(&accel, 1) || !m_comboUnits->Get(&units, 1))
        return FALSE;
    manip->SetName(m_editName->text());
    if (UTFn6* a = axis()) {
        a->SetAccel(accel);
        a->SetVelocity(velocity);
        a->SetAxisUnits(units);
    }
    // Configure works from the context, so it has to follow the writes to the axis.
    m_link.Configure(ctx);
    return CCfgPropertyPage::SaveContext();
}

// Routes button clicks and the axis combo to their handlers. Apply and Close have no case here and
// go on to the base class, as does a click that comes without its control.
BOOL CCfgScannerPage::OnCommand(UINT id, UINT code, QWidget* control) {
    if (code == Cfg::BnClicked && control) {
        switch (id) {
        case IDC_REV_FAST:
            // The sign is the direction and the size the speed: 100 for the double-arrow buttons,
            // 10 for the single ones.
            DoMove(-100);
            return TRUE;
        case IDC_REV_SLOW:
            DoMove(-10);
            return TRUE;
        case IDC_FWD_SLOW:
            DoMove(10);
            return TRUE;
        case IDC_FWD_FAST:
            DoMove(100);
            return TRUE;
        case IDC_GOTO:
            OnButtonGoto();
            return TRUE;
        case IDC_SET:
            OnButtonSet();
            return TRUE;
        case IDC_LIMITS:
            OnLimits();
            return TRUE;
        case IDC_HOLD:
            OnHold();
            return TRUE;
        case IDC_CALIBRATE:
            OnCalibrate();
            return TRUE;
        case IDC_ADVANCED:
            OnAxisAdvanced();
            return TRUE;
        case IDC_LOAD:
            OnLoad();
            return TRUE;
        case IDC_SAVE:
            OnSaveMotor();
            return TRUE;
        default:
            break;
        }
    }
    if (code == Cfg::CbnSelChange && id == IDC_AXIS) {
        OnSelChangeScannerAxis();
        return TRUE;
    }
    return CCfgPropertyPage::OnCommand(id, code, control);
}

// The page's dialog id doubles as the timer's id; stopTimer, OnTimer and positionTimerRunning rely
// on the same value.
void CCfgScannerPage::startTimer() {
    m_timers.setTimer(IDD_SCANNER_PAGE, kPeriod);
}

void CCfgScannerPage::stopTimer() {
    m_timers.killTimer(IDD_SCANNER_PAGE);
}

// Qt numbers its timers itself, so identify turns the event's number back into the id the page
// chose. Timers that m_timers does not know go to the base class.
void CCfgScannerPage::timerEvent(QTimerEvent* e) {
    uintptr_t id = 0;
    if (m_timers.identify(e, &id)) {
        OnTimer(id);
        return;
    }
    CCfgPropertyPage::timerEvent(e);
}

// One poll of the position and the limits. Stopping the timer first keeps a slow hardware read
// from being overtaken by the next tick. After that stop every path must reach startTimer, or
// polling would end; the one early return stands before it.
void CCfgScannerPage::OnTimer(UINT_PTR id) {
    if (id != IDD_SCANNER_PAGE)
        return;
    stopTimer();
    UTFn6* a = axis();
    if (a && ManipulatorLink::HasHardware()) {
        // When no position can be read the old text stays on show and nothing is fed to the axis.
        if (const std::optional<LONG> counts = m_link.Position(m_nCurAxis, *a)) {
            m_position->setText(ScannerRules::readOutText(ScannerRules::ReadOut::Scanner, *a, *counts));
            m_link.Feed(a, *counts);
        }
        // A value of 0 puts its lamp in state 1, any other value in state 0. With limits disabled
        // the lamps are left alone, so the state 2 set by updateLimits stays.
        if (a->AreLimitsEnabled()) {
            if (const auto limits = m_link.Limits(m_nCurAxis)) {
                m_ledLow->SetLed(limits->first == 0 ? 1 : 0);
                m_ledHigh->SetLed(limits->second == 0 ? 1 : 0);
            }
        }
    }
    startTimer();
}

// Brings the check box and both lamps into line with the axis; a missing axis counts as limits
// off. setChecked does not emit clicked(), so this does not act as another press of the box.
void CCfgScannerPage::updateLimits() {
    const UTFn6* a = axis();
    const bool on = a && a->AreLimitsEnabled();
    m_limits->setChecked(on);
    m_ledLow->SetLed(on ? 1 : 2);
    m_ledHigh->SetLed(on ? 1 : 2);
}

void CCfgScannerPage::updateHold() {
    const UTFn6* a = axis();
    m_hold->setChecked(a && a->GetPosnHold());
}

void CCfgScannerPage::DoMove(int speed) {
    m_link.Jog(m_nCurAxis, axis(), speed);
}

void CCfgScannerPage::OnButtonGoto() {
    m_link.Goto(m_nCurAxis, axis());
}

void CCfgScannerPage::OnButtonSet() {
    m_link.Preset(m_nCurAxis, axis());
}

// Flips the setting in the axis instead of reading the box, then sets the box from the axis. The
// last call runs without an axis too, which undoes the check mark that the click itself has made.
void CCfgScannerPage::OnLimits() {
    if (UTFn6* a = axis()) {
        a->EnableLimits(!a->AreLimitsEnabled());
        m_link.Configure(GetUTContextPtr());
    }
    updateLimits();
}

void CCfgScannerPage::OnHold() {
    if (UTFn6* a = axis()) {
        a->SetPosnHold(!a->GetPosnHold());
        // The axis is stopped only after Configure has succeeded with the new hold setting.
        if (m_link.Configure(GetUTContextPtr()))
            m_link.Stop(m_nCurAxis);
    }
    updateHold();
}

// Saving first puts the typed values into the context that the dialog works on; if an entry is
// refused the dialog does not open. The timer stops because a modal dialog runs its own event
// loop, in which ticks would still arrive, and it starts again after OK and Cancel alike.
void CCfgScannerPage::OnCalibrate() {
    if (!SaveContext())
        return;
    stopTimer();
    CDlgEncCalibrate dlg(GetUTContextPtr(), m_nCurAxis, this);
    if (dlg.DoModal() == IDOK && SaveContext())
        m_link.Configure(GetUTContextPtr());
    startTimer();
}

void CCfgScannerPage::OnAxisAdvanced() {
    stopTimer();
    UTFn6* a = axis();
    // A copy of the name from before the dialog; comparing it afterwards shows whether the axis
    // was renamed and the combo needs filling again.
    const QString name = a ? a->GetName() : QString();
    CDlgAdvScanner dlg(GetUTContextPtr(), m_nCurAxis, this);
    if (dlg.DoModal() == IDOK) {
        if (a && a->GetName() != name)
            m_comboAxis->Init(GetUTContextPtr());
        if (SaveContext())
            m_link.Configure(GetUTContextPtr());
    }
    startTimer();
}

// The combo already shows the new axis, but m_nCurAxis is still the old one, so SaveContext writes
// the controls to the axis they belong to. Going from axis 0 to 1 stores the typed velocity in 0
// and then loads 1. If the save is refused, the combo is put back and nothing else moves.
void CCfgScannerPage::OnSelChangeScannerAxis() {
    if (!SaveContext()) {
        m_comboAxis->Set(m_nCurAxis);
        return;
    }
    short index = 0;
    m_comboAxis->Get(&index, 0);
    m_nCurAxis = index;
    LoadContext();
    updateLimits();
    updateHold();
}

// After a successful load the axis list is rebuilt and the current axis taken from it, since the
// new manipulator may have fewer axes. LoadContext has to come before SaveContext, which would
// otherwise write the old controls over the loaded values.
void CCfgScannerPage::OnLoad() {
    stopTimer();
    CUTContext* ctx = GetUTContextPtr();
    if (ctx && ManipulatorLink::LoadManFile(ctx->GetManip())) {
        m_comboAxis->Init(ctx);
        short index = 0;
        m_comboAxis->Get(&index, 0);
        m_nCurAxis = index;
        LoadContext();
        SaveContext();
    }
    // Runs after a failed load as well, because it restarts the timer stopped above.
    OnSetActive();
}

// Writes the manipulator as the context holds it; text typed but not yet saved to the context is
// not included.
void CCfgScannerPage::OnSaveMotor() {
    if (CUTContext* ctx = GetUTContextPtr())
        ManipulatorLink::SaveManFile(*ctx->GetManip());
}
