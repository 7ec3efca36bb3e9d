/*
 * Polls the position of one axis on a timer, shows it as a count, and stores that count with a
 * typed distance as the axis's calibration. A tick runs from timerEvent through OnTimer and
 * ReadCounts into the counts edit, and OnOK takes the count from that edit rather than from the
 * hardware. The axis is looked up through the context at each use, and the callers test it for
 * null. The timers are stopped in done() as well as in the destructor.
 */
#include "CDlgEncCalibrate.h"

#include "CDlgAdvScannerRules.h"

#include "setora/controls/CEditFloat.h"
#include "setora/controls/CEditShort.h"
#include "setora/controls/CfgControlBuilder.h"
#include "setora/framework/CCfgApp.h"

#include "outside/corvat/CUTContext.h"
#include "outside/quibo/CQuibo.h"

#include "platform/MessageBox.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QTimerEvent>

#include <cmath>
#include <cstdlib>

using Cfg::makeControl;

CDlgEncCalibrate::CDlgEncCalibrate(CUTContext* context, short axis, QWidget* parent)
    : CCfgDialog(IDD, parent), m_timers(this), m_pContext(context), m_nAxis(axis) {
    m_editCounts = makeControl<CEditLong>(this, IDC_COUNTS);
    m_editDistance = makeControl<CEditFloat>(this, IDC_DISTANCE);
    m_units = makeControl<QLabel>(this, IDC_UNITS);
    auto* reset = makeControl<QPushButton>(QStringLiteral("&Reset"), this, IDC_RESET);
    // Keeps Enter from pressing Reset, which would zero the position in the middle of a
    // calibration.
    reset->setAutoDefault(false);
    connect(reset, &QPushButton::clicked, this, &CDlgEncCalibrate::OnReset);
    auto* buttons = new QDialogButtonBox(this);
    QPushButton* ok = buttons->addButton(QDialogButtonBox::Ok);
    QPushButton* cancel = buttons->addButton(QStringLiteral("&Cancel"), QDialogButtonBox::RejectRole);
    Cfg::setControlId(ok, Cfg::IdOk);
    Cfg::setControlId(cancel, Cfg::IdCancel);
    connect(buttons, &QDialogButtonBox::accepted, this, &CDlgEncCalibrate::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &CDlgEncCalibrate::reject);

    auto* grid = new QGridLayout(this);
    grid->addWidget(new QLabel(QStringLiteral("Counts"), this), 0, 0);
    grid->addWidget(m_editCounts, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("qp"), this), 0, 2);
    grid->addWidget(reset, 0, 3);
    auto* distance = new QLabel(QStringLiteral("&Distance"), this);
    distance->setBuddy(m_editDistance);
    grid->addWidget(distance, 1, 0);
    grid->addWidget(m_editDistance, 1, 1);
    grid->addWidget(m_units, 1, 2);
    grid->addWidget(buttons, 2, 0, 1, 4);
}

// Covers a dialog destroyed without passing through done().
CDlgEncCalibrate::~CDlgEncCalibrate() {
    m_timers.killAll();
}

UTFn6* CDlgEncCalibrate::axis() const {
    return m_pContext ? m_pContext->GetManip()->GetAxis(m_nAxis) : nullptr;
}

bool CDlgEncCalibrate::stepDrive() const {
    CCfgApp* app = CCfgApp::GetApp();
    CMotor* motor = app ? app->GetMotor() : nullptr;
    return motor && motor->IsStepDrive();
}

BOOL CDlgEncCalibrate::OnInitDialog() {
    CCfgDialog::OnInitDialog();
    UTFn6* a = axis();
    const QString units = a ? a->GetUnitsText() : QString();
    m_units->setText(units);
    // The axis index counts from 0 but the title from 1, so index 0 reads "Axis 1".
    setWindowTitle(QString::asprintf("Calibrate Encoder - Axis %d", m_nAxis + 1));
    // The limits and messages of the advanced dialog's calibration pair.
    m_editCounts->Init(1, 2147483647, 100);
    m_editDistance->Init(1, 100000, 1, 100);
    m_editDistance->SetDP(0);
    // The timer carries the dialog's own id, which OnTimer checks before it does any work.
    m_timers.setTimer(IDD, 100);
    return TRUE;
}

// The encoder is asked first and its counts are returned unscaled. Only when there is no hardware
// object or its read fails is the motor asked, and only its position is scaled: on a step drive
// 250 is returned as 1000.
std::optional<LONG> CDlgEncCalibrate::ReadCounts() const {
    CCfgApp* app = CCfgApp::GetApp();
    UTFn6* a = axis();
    if (!app || !a)
        return std::nullopt;
    CQuibo* hw = app->GetHw(0);
    CMotor* motor = app->GetMotor();
    LONG counts = 0;
    if (hw && hw->GetEncoder(a->GetEncoder(), &counts))
        return counts;
    if (motor && motor->GetPosition(m_nAxis, &counts))
        return AdvScannerRules::shownCounts(counts, motor->IsStepDrive());
    return std::nullopt;
}

void CDlgEncCalibrate::OnTimer(UINT_PTR id) {
    if (id != IDD)
        return;
    const std::optional<LONG> counts = ReadCounts();
    UTFn6* a = axis();
    // A failed reading leaves the last count on display.
    if (!counts || !a)
        return;
    // The fraction and the sign are dropped, so -1234.6 shows as 1234: the edit accepts no value
    // below 1, and an axis may be moved in either direction. Each successful tick overwrites the
    // edit, including a count typed by hand.
    const double shown = std::fabs(std::trunc(double(a->QpToReal(float(*counts), AXIS_COUNTS2))));
    m_editCounts->setText(QString::asprintf("%ld", long(shown)));
}

void CDlgEncCalibrate::OnReset() {
    CCfgApp* app = CCfgApp::GetApp();
    UTFn6* a = axis();
    if (!app || !a)
        return;
    // Both sources are zeroed because ReadCounts may switch from one to the other. The edit is not
    // touched here; it follows at the next successful tick.
    if (CQuibo* hw = app->GetHw(0))
        hw->PresetEncoder(a->GetEncoder(), 0);
    if (CMotor* motor = app->GetMotor())
        motor->SetPosition(m_nAxis, 0);
}

void CDlgEncCalibrate::OnOK() {
    LONG shown = 0;
    float distance = 0;
    if (!m_editCounts->Get(&shown, 1))
        return;
    LONG counts = AdvScannerRules::storedCounts(shown, stepDrive());
    // The limits are checked a second time on the converted count, since on a step drive a shown
    // 1000 is stored as 250 and a small shown count can fall below the lower limit. Nothing is
    // stored until the distance has passed too.
    if (!m_editCounts->Validate(&counts, counts, 1) || !m_editDistance->Get(&distance, 1))
        return;
    // The distance is stored without its fraction, 25.9 as 25, to match the edit's zero decimals.
    // Without an axis nothing is stored, yet the dialog still ends with IDOK.
    if (UTFn6* a = axis()) {
        a->SetCalibEncoderCounts(counts);
        a->SetCalibDistance(std::trunc(distance));
    }
    done(IDOK);
}

void CDlgEncCalibrate::OnDestroy() {
    m_timers.killAll();
}

void CDlgEncCalibrate::done(int result) {
    // The timers stop before the base class ends the dialog, so no tick reads the hardware for a
    // finished dialog.
    OnDestroy();
    CCfgDialog::done(result);
}

void CDlgEncCalibrate::timerEvent(QTimerEvent* e) {
    uintptr_t id = 0;
    // Translates Qt's timer id into the table's own id; timers the table does not know go on to
    // the base class.
    if (m_timers.identify(e, &id)) {
        OnTimer(id);
        return;
    }
    CCfgDialog::timerEvent(e);
}
