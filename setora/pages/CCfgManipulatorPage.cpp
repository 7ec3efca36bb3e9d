/*
 * Builds and runs the scanner page from two identical groups of axis controls, whose ids come from
 * kAxisIds. Button clicks arrive in OnCommand, which finds the axis by id and calls a Do method;
 * these change the context's axis record and leave the hardware side to m_link. LoadContext fills
 * the controls from the record, while SaveContext checks them, writes them back and configures the
 * link. OnSetActive has to take the motor before UpdateAxes, which enables the jog and goto
 * buttons by it. The live read-out runs on a timer that is set again after a tick, unless a scan
 * is running.
 */
#include "CCfgManipulatorPage.h"

#include "CCfgScannerPage.h"
#include "CCfgScannerRules.h"

#include "setora/controls/CComboData.h"
#include "setora/controls/CEditFixed.h"
#include "setora/controls/CfgControlBuilder.h"
#include "setora/dialogs/CDlgAdvScanner.h"
#include "setora/dialogs/CDlgEncCalibrate.h"
#include "setora/framework/CCfgMainFrame.h"
#include "setora/framework/CCfgPropertySheet.h"

#include "outside/corvat/CUTContext.h"
#include "outside/widgora/CDynLed.h"
#include "platform/MessageBox.h"
#include "platform/StringTable.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimerEvent>

namespace {

using M = CCfgManipulatorPage;
using Cfg::makeControl;
// The wait counts from the end of one read-out to the next tick, since OnTimer sets the timer
// again only after both axes are shown.
constexpr UINT kPeriod = 100;

// The keys are control ids from the second row of kAxisIds, so renumbering a control there means
// changing its key here too.
const StringTableRegistrar g_manipulatorStrings{
    {11686, "Select the units of measurement to use for this axis"},
    {11962, "Toggle hard limits on/off i.e. end-of-range physical sensors"},
    {11572, "Enter the desired drive velocity (motorised axes only)"},
    {11576, "Enter the desired drive acceleration (motorised axes only)"},
    {11683, "Display dialog that assists in calibrating encoder pulses per real-world unit (e.g. mm, etc.)"},
    {11684,
     "Display advanced dialog that allows setting of calibration, encoder sense, TTL/Differential & PID "
     "(motorised only)"},
    {11994, "Toggle position hold on/off for motorised scanners only"},
    {11678, "Drive the axis backwards (motorised scanners only)"},
    {11674, "Drive the axis forwards (motorised scanners only)"},
    {11704, "Presets the axis position to a user-specifed value"},
};

QPushButton* button(QWidget* parent, const char* text, int id) {
    return ManipulatorLink::Button(parent, text, id);
}

} // namespace

CCfgManipulatorPage::CCfgManipulatorPage(QWidget* parent)
    : CCfgPropertyPage(IDD_MANIPULATOR_PAGE, parent), m_timers(this), m_link(this) {
    setWindowTitle(QStringLiteral("Scanner"));
    build();
}

CCfgManipulatorPage::~CCfgManipulatorPage() = default;

// Creates the controls of axis i inside their own group box and returns the box for build() to
// place. Only the controls that are read or updated later go into m_axes; the push buttons are
// left out and are found again by id through control().
QGroupBox* CCfgManipulatorPage::buildAxis(int i) {
    const AxisIds& id = kAxisIds[i];
    AxisControls& c = m_axes[i];
    c.group = makeControl<QGroupBox>(QStringLiteral("Axis"), this, id.group);
    QWidget* g = c.group;
    c.position = makeControl<QLabel>(QStringLiteral(" "), g, id.position);
    c.position->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    c.position->setFrameShape(QFrame::StyledPanel);
    c.position->setMinimumWidth(160);
    c.units = makeControl<CComboScanUnits>(g, id.units);
    c.limits = makeControl<QCheckBox>(QStringLiteral("Limits"), g, id.limits);
    c.fwdLamp = makeControl<CDynLed>(g, id.fwdLamp);
    c.revLamp = makeControl<CDynLed>(g, id.revLamp);
    c.velocity = makeControl<CEditAxisVel>(g, id.velocity);
    c.accel = makeControl<CEditAxisAccel>(g, id.accel);
    c.hold = makeControl<QCheckBox>(QStringLiteral("Position Hold"), g, id.hold);

    auto* grid = new QGridLayout(g);
    grid->addWidget(c.position, 0, 0, 1, 3);
    grid->addWidget(c.units, 0, 3);
    auto* jog = new QHBoxLayout;
    jog->addWidget(button(g, "<<", id.rev));
    jog->addWidget(button(g, ">>", id.fwd));
    jog->addWidget(button(g, "Goto", id.gotoButton));
    jog->addWidget(button(g, "Position", id.preset));
    grid->addLayout(jog, 1, 0, 1, 4);
    grid->addWidget(new QLabel(QStringLiteral("Velocity"), g), 2, 0);
    grid->addWidget(Cfg::editWithSpin(this, c.velocity, 0), 2, 1, 1, 3);
    grid->addWidget(new QLabel(QStringLiteral("Acceleration"), g), 3, 0);
    grid->addWidget(Cfg::editWithSpin(this, c.accel, 0), 3, 1, 1, 3);
    auto* lamps = new QHBoxLayout;
    lamps->addWidget(c.limits);
    lamps->addWidget(c.fwdLamp);
    lamps->addWidget(new QLabel(QStringLiteral("Fwd"), g));
    lamps->addWidget(c.revLamp);
    lamps->addWidget(new QLabel(QStringLiteral("Rev"), g));
    lamps->addStretch();
    grid->addLayout(lamps, 4, 0, 1, 4);
    grid->addWidget(c.hold, 5, 0, 1, 2);
    grid->addWidget(button(g, "Calibrate...", id.calibrate), 6, 0, 1, 2);
    grid->addWidget(button(g, "Advanced...", id.advanced), 6, 2, 1, 2);
    return c.group;
}

void CCfgManipulatorPage::build() {
    m_editAxes = makeControl<CEditAxes>(this, IDC_NUM_AXES);
    m_editName = makeControl<QLineEdit>(this, IDC_NAME);
    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("Name"), this));
    top->addWidget(m_editName, 1);
    top->addWidget(new QLabel(QStringLiteral("Axes"), this));
    top->addWidget(Cfg::editWithSpin(this, m_editAxes, 0));
    top->addWidget(button(this, "Load...", IDC_LOAD));
    top->addWidget(button(this, "Save...", IDC_SAVE));

    // OnCommand has no case for Apply and Close, so their clicks go on to the base class.
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(button(this, "Apply", int(Cfg::IdApplyNow)));
    buttons->addWidget(button(this, "Close", int(Cfg::IdClose)));

    auto* grid = new QGridLayout(this);
    grid->addLayout(top, 0, 0, 1, 2);
    grid->addWidget(buildAxis(0), 1, 0);
    grid->addWidget(buildAxis(1), 1, 1);
    grid->addLayout(buttons, 2, 0, 1, 2);
    // Row 3 holds nothing and takes the spare height, which keeps the groups and buttons together
    // at the top.
    grid->setRowStretch(3, 1);
}

// Gives null when the page has no context, so callers test the result before using it.
UTFn6* CCfgManipulatorPage::axis(int i) const {
    CUTContext* ctx = GetUTContextPtr();
    return ctx ? ctx->GetManip()->GetAxis(i) : nullptr;
}

QWidget* CCfgManipulatorPage::control(int id) const {
    // findChildren searches the whole tree below the page, which is needed because the axis
    // buttons are children of the group boxes and not of the page itself.
    for (QWidget* w : findChildren<QWidget*>()) {
        if (Cfg::controlId(w) == id)
            return w;
    }
    return nullptr;
}

// A page without a sheet counts as modal, so it gets no read-out timer and DoSet does nothing.
bool CCfgManipulatorPage::modeless() const {
    CCfgPropertySheet* sheet = GetSheet();
    return sheet && sheet->GetModeless();
}

bool CCfgManipulatorPage::scanning() {
    CCfgMainFrame* frame = CCfgMainFrame::GetMainFrame();
    return frame && frame->GetScanningFlag();
}

BOOL CCfgManipulatorPage::OnInitDialog() {
    CCfgPropertyPage::OnInitDialog();
    CUTContext* ctx = GetUTContextPtr();
    const UTTechniqueType technique = ctx ? ctx->GetTechnique() : UTTechniqueType(0);
    for (AxisControls& c : m_axes) {
        c.units->Init(technique);
        c.fwdLamp->SetLed(0, 2, 0);
        c.revLamp->SetLed(0, 2, 0);
        ManipulatorLink::SetReadOutFont(c.position);
    }
    return TRUE;
}

// The order matters: the old timer stops first, then the motor is taken, and only then does
// UpdateAxes ask whether there is one. While a scan runs, the link is not configured and the timer
// is not started, so the page leaves the running axes alone. The unit handlers come last, so that
// the velocity and acceleration edits follow whatever the unit boxes hold by then.
BOOL CCfgManipulatorPage::OnSetActive() {
    KillPosnTimer();
    m_link.TakeMotor();
    CUTContext* ctx = GetUTContextPtr();
    if (!scanning())
        m_link.Configure(ctx);
    UpdateAxes(ctx ? ctx->GetManip()->GetNumAxes() : 0);
    UpdateLimits();
    UpdateHold();
    if (!scanning() && modeless())
        m_timers.setTimer(IDD_MANIPULATOR_PAGE, kPeriod);
    const BOOL result = CCfgPropertyPage::OnSetActive();
    OnSelChangeAxisUnits(0);
    OnSelChangeAxisUnits(1);
    return result;
}

BOOL CCfgManipulatorPage::OnKillActive() {
    KillPosnTimer();
    return CCfgPropertyPage::OnKillActive();
}

// Does not ask whether a scan is running; if one is, the first tick stops the timer again in
// OnTimer.
void CCfgManipulatorPage::InitPosnTimer() {
    if (modeless())
        m_timers.setTimer(IDD_MANIPULATOR_PAGE, kPeriod);
}

void CCfgManipulatorPage::KillPosnTimer() {
    m_timers.killTimer(IDD_MANIPULATOR_PAGE);
}

// Enables controls by two conditions: the second axis needs a count above 1, and the motion
// buttons of either axis need a motor. With one axis and a motor, the jog and goto buttons of axis
// 1 work while the listed controls of axis 2 are grey. With two axes and no motor, axis 2 can be
// edited but not driven.
void CCfgManipulatorPage::UpdateAxes(int axes) {
    const bool motor = m_link.Motor() != nullptr;
    const AxisIds& one = kAxisIds[0];
    for (int id : {one.rev, one.fwd, one.gotoButton}) {
        if (QWidget* w = control(id))
            w->setEnabled(motor);
    }
    const AxisIds& two = kAxisIds[1];
    for (int id : {two.position, two.units, two.limits, two.velocity, two.accel, two.calibrate, two.advanced,
                   two.hold, two.preset}) {
        if (QWidget* w = control(id))
            w->setEnabled(axes > 1);
    }
    if (axes <= 1)
        m_axes[1].position->setText(QStringLiteral(" "));
    for (int id : {two.rev, two.fwd, two.gotoButton}) {
        if (QWidget* w = control(id))
            w->setEnabled(axes > 1 && motor);
    }
    UpdateLimits();
}

// Sets both lamps of an axis to state 1 when its limits are on, and to state 2 when they are off
// or the axis is absent. DisplayPosition changes the lamps only while limits are on, so state 2
// lasts until the limits are switched on.
void CCfgManipulatorPage::UpdateLimits() {
    for (int i = 0; i < 2; ++i) {
        const UTFn6* a = axis(i);
        const bool on = a && a->AreLimitsEnabled();
        if (a)
            m_axes[i].limits->setChecked(on);
        m_axes[i].fwdLamp->SetLed(on ? 1 : 2);
        m_axes[i].revLamp->SetLed(on ? 1 : 2);
    }
}

void CCfgManipulatorPage::UpdateHold() {
    for (int i = 0; i < 2; ++i) {
        if (const UTFn6* a = axis(i))
            m_axes[i].hold->setChecked(a->GetPosnHold());
    }
}

void CCfgManipulatorPage::timerEvent(QTimerEvent* e) {
    uintptr_t id = 0;
    // The table translates Qt's timer id into the page's own; timers it does not know go to the
    // base class.
    if (m_timers.identify(e, &id)) {
        OnTimer(id);
        return;
    }
    CCfgPropertyPage::timerEvent(e);
}

void CCfgManipulatorPage::OnTimer(UINT_PTR id) {
    if (id != IDD_MANIPULATOR_PAGE)
        return;
    // Stopping the timer for the length of the read-out keeps ticks from piling up behind a slow
    // reading. When a scan is found running the method returns with the timer still stopped, and
    // OnSetActive can start it again later.
    KillPosnTimer();
    if (scanning())
        return;
    DisplayPosition(0);
    DisplayPosition(1);
    InitPosnTimer();
}

void CCfgManipulatorPage::DisplayPosition(int i) {
    UTFn6* a = axis(i);
    if (!a || !ManipulatorLink::HasHardware())
        return;
    // With no reading the previous text stays on show. The counts that make the text are the same
    // ones passed to Feed, so the display and the link work from one reading.
    if (const std::optional<LONG> counts = m_link.Position(i, *a)) {
        m_axes[i].position->setText(
            ScannerRules::readOutText(ScannerRules::ReadOut::Manipulator, *a, *counts));
        m_link.Feed(a, *counts);
    }
    if (a->AreLimitsEnabled()) {
        if (const auto limits = m_link.Limits(i)) {
            // A limit reading of 0 puts the lamp in state 1 and any other value in state 0; the
            // first of the pair belongs to forward, the second to reverse.
            m_axes[i].fwdLamp->SetLed(limits->first == 0 ? 1 : 0);
            m_axes[i].revLamp->SetLed(limits->second == 0 ? 1 : 0);
        }
    }
}

BOOL CCfgManipulatorPage::LoadContext() {
    CUTContext* ctx = GetUTContextPtr();
    if (!ctx)
        return FALSE;
    const UTFn15* manip = ctx->GetManip();
    m_editName->setText(manip->GetName());
    m_editAxes->Set(short(manip->GetNumAxes()), nullptr);
    for (int i = 0; i < 2; ++i) {
        const UTFn6* a = axis(i);
        if (!a)
            continue;
        AxisControls& c = m_axes[i];
        // The unit reaches both edits before the numbers do, so no value is set while an edit
        // still holds the unit of an earlier load.
        const auto units = AxisUnit(a->GetAxisUnits());
        c.units->Set(units);
        c.velocity->SetUnits(units);
        c.accel->SetUnits(units);
        c.velocity->Set(a->GetVelocity());
        c.accel->Set(a->GetAccel());
        c.group->setTitle(QStringLiteral("Axis %1 - %2").arg(i + 1).arg(a->GetName()));
    }
    UpdateAxes(manip->GetNumAxes());
    return TRUE;
}

BOOL CCfgManipulatorPage::SaveContext() {
    CUTContext* ctx = GetUTContextPtr();
    if (!ctx)
        return FALSE;
    UTFn15* manip = ctx->GetManip();
    short axes = 0;
    if (!m_editAxes->Get(&axes, 1))
        return FALSE;
    // UpdateAxes runs only when the count has changed, and at once, so the controls of axis 2
    // match the new count before its values are read.
    if (axes != manip->GetNumAxes()) {
        manip->SetNumAxes(axes);
        UpdateAxes(axes);
    }
    struct Values {
        float velocity = 0, accel = 0;
        AxisUnit units = AXIS_MM;
    } values[2];
    // Both axes are read into values before the name or any axis value is written. If the velocity
    // of axis 2 is refused, axis 1 therefore keeps its old settings too. An absent axis is skipped
    // and cannot block the save.
    for (int i = 0; i < 2; ++i) {
        AxisControls& c = m_axes[i];
        if (axis(i) && (!c.velocity->Get(&values[i].velocity, 1) || !c.accel->Get(&values[i].accel, 1) ||
                        !c.units->Get(&values[i].units, 1)))
            return FALSE;
    }
    manip->SetName(m_editName->text());
    for (int i = 0; i < 2; ++i) {
        if (UTFn6* a = axis(i)) {
            a->SetAccel(values[i].accel);
            a->SetVelocity(values[i].velocity);
            a->SetAxisUnits(values[i].units);
        }
    }
    m_link.Configure(ctx);
    return CCfgPropertyPage::SaveContext();
}

BOOL CCfgManipulatorPage::OnCommand(UINT id, UINT code, QWidget* control) {
    if (code == Cfg::BnClicked && control) {
        if (id == IDC_LOAD) {
            OnLoadMotor();
            return TRUE;
        }
        if (id == IDC_SAVE) {
            OnSaveMotor();
            return TRUE;
        }
        // Example: id 11674 matches nothing for axis 1, so the else branch continues with i = 1,
        // where it is the forward button and DoMove(1, 1) runs. A match returns TRUE and ends the
        // search; an id that fits neither axis falls through to the base class.
        for (int i = 0; i < 2; ++i) {
            const AxisIds& a = kAxisIds[i];
            const int n = int(id);
            if (n == a.fwd || n == a.rev)
                DoMove(i, n == a.fwd ? 1 : -1);
            else if (n == a.gotoButton)
                DoGoto(i);
            else if (n == a.preset)
                DoSet(i);
            else if (n == a.hold)
                DoPosnHold(i);
            else if (n == a.limits)
                DoLimits(i);
            else if (n == a.calibrate)
                DoCalibrate(i);
            else if (n == a.advanced)
                DoAdvanced(i);
            else
                continue;
            return TRUE;
        }
    }
    // A change of units updates the two edits but does not end the command, so the base class
    // still gets it.
    if (code == Cfg::CbnSelChange) {
        for (int i = 0; i < 2; ++i) {
            if (int(id) == kAxisIds[i].units)
                OnSelChangeAxisUnits(i);
        }
    }
    return CCfgPropertyPage::OnCommand(id, code, control);
}

void CCfgManipulatorPage::OnSelChangeAxisUnits(int i) {
    AxisUnit units = AXIS_MM;
    if (!m_axes[i].units->Get(&units, 0))
        return;
    m_axes[i].velocity->SetUnits(units);
    m_axes[i].accel->SetUnits(units);
}

// Having no motor counts as handled and returns TRUE; FALSE means that the axis is missing.
BOOL CCfgManipulatorPage::DoMove(int i, int direction) {
    if (!m_link.Motor())
        return TRUE;
    UTFn6* a = axis(i);
    if (!a)
        return FALSE;
    m_link.Jog(i, a, direction);
    return TRUE;
}

void CCfgManipulatorPage::DoGoto(int i) {
    m_link.Goto(i, axis(i));
}

BOOL CCfgManipulatorPage::DoSet(int i) {
    if (!modeless())
        return TRUE;
    UTFn6* a = axis(i);
    if (!a)
        return FALSE;
    m_link.Preset(i, a);
    return TRUE;
}

void CCfgManipulatorPage::DoPosnHold(int i) {
    if (UTFn6* a = axis(i)) {
        // The new state is the opposite of the one in the axis record, not the state of the check
        // box. UpdateHold then sets the box from the record. The axis is stopped only if the link
        // accepted the new configuration.
        a->SetPosnHold(!a->GetPosnHold());
        if (m_link.Configure(GetUTContextPtr()))
            m_link.Stop(i);
    }
    UpdateHold();
}

void CCfgManipulatorPage::DoLimits(int i) {
    if (UTFn6* a = axis(i)) {
        a->EnableLimits(!a->AreLimitsEnabled());
        m_link.Configure(GetUTContextPtr());
    }
    UpdateLimits();
}

void CCfgManipulatorPage::DoCalibrate(int i) {
    // The dialog works on the context, so the page's entries have to be in it first; if one is
    // refused the dialog does not open and the timer keeps running.
    if (!SaveContext())
        return;
    KillPosnTimer();
    CDlgEncCalibrate dlg(GetUTContextPtr(), short(i), this);
    if (dlg.DoModal() == IDOK && SaveContext())
        m_link.Configure(GetUTContextPtr());
    InitPosnTimer();
}

BOOL CCfgManipulatorPage::DoAdvanced(int i) {
    KillPosnTimer();
    UTFn6* a = axis(i);
    if (!a)
        return FALSE;
    // The group title contains the axis name and is written only by LoadContext. A copy taken
    // before the dialog opens shows whether the name changed and the page has to be loaded again.
    const QString name = a->GetName();
    CDlgAdvScanner dlg(GetUTContextPtr(), short(i), this);
    if (dlg.DoModal() == IDOK) {
        if (SaveContext())
            m_link.Configure(GetUTContextPtr());
        if (a->GetName() != name)
            LoadContext();
    }
    InitPosnTimer();
    return TRUE;
}

void CCfgManipulatorPage::OnLoadMotor() {
    KillPosnTimer();
    CUTContext* ctx = GetUTContextPtr();
    if (ctx && ManipulatorLink::LoadManFile(ctx->GetManip())) {
        // LoadContext puts the file's values into the controls, and SaveContext then takes them
        // through the usual checks and configures the link.
        LoadContext();
        SaveContext();
    }
    // Runs even when no file was loaded, because the timer was stopped at the top and has to be
    // started again.
    OnSetActive();
}

void CCfgManipulatorPage::OnSaveMotor() {
    if (CUTContext* ctx = GetUTContextPtr())
        ManipulatorLink::SaveManFile(*ctx->GetManip());
}
