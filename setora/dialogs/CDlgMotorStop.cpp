/*
 * Connects the stop rules to a real window: Qt events, window timers and the encoder of hardware
 * object 0. Key and mouse presses pass through PreTranslateMessage, and timer ticks through
 * OnTimer; either can queue OnOK, which ends the dialog. In driving mode AutoModal sets a target
 * and the poll timer reads the encoder, whereas in watching mode the owner calls CheckPosn. Both
 * ways share m_rules, which holds the timer ids, last position and mode, and done stops the timers
 * before closing.
 */
#include "CDlgMotorStop.h"

#include "outside/quibo/CQuibo.h"
#include "platform/CursorClip.h"
#include "platform/MessageBox.h"
#include "platform/Profile.h"
#include "setora/controls/CfgWindow.h"
#include "setora/framework/CCfgApp.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QStyle>
#include <QTimerEvent>
#include <QVBoxLayout>

// Passes the rules' timer requests on to the dialog's TimerTable. It keeps only a reference, so
// m_timerTable is declared before m_timers in the class and outlives it.
class CDlgMotorStop::Timers : public MotorStopTimers {
public:
    explicit Timers(TimerTable& table) : m_table(table) {}
    void setTimer(UINT id, UINT ms) override { m_table.setTimer(id, ms); }
    void killTimer(UINT id) override { m_table.killTimer(id); }

private:
    TimerTable& m_table;
};

namespace {

bool unattended() {
    return qEnvironmentVariable("VAXO_NONINTERACTIVE") == QLatin1String("1");
}

// The hardware object 0's reading of an encoder, or nothing.
std::optional<LONG> readEncoder(int encoder) {
    CCfgApp* app = CCfgApp::GetApp();
    CQuibo* hw = app ? app->GetHw(0) : nullptr;
    LONG counts = 0;
    // No application, no hardware and a failed read all give an empty result, which the rules
    // answer by polling again later.
    if (!hw || !hw->GetEncoder(encoder, &counts))
        return std::nullopt;
    return counts;
}

// A key message as the filter tells them apart: with Alt held, Alt itself and F10 it is a system key.
MotorStopInput classify(const QEvent* e) {
    if (e->type() == QEvent::KeyPress) {
        const auto* key = static_cast<const QKeyEvent*>(e);
        const bool system =
            (key->modifiers() & Qt::AltModifier) || key->key() == Qt::Key_Alt || key->key() == Qt::Key_F10;
        return system ? MotorStopInput::SysKeyDown : MotorStopInput::KeyDown;
    }
    if (e->type() == QEvent::MouseButtonPress) {
        const Qt::MouseButton b = static_cast<const QMouseEvent*>(e)->button();
        // Further buttons, such as back and forward, count as Other and do not end the dialog.
        if (b == Qt::LeftButton || b == Qt::RightButton || b == Qt::MiddleButton)
            return MotorStopInput::ButtonDown;
    }
    return MotorStopInput::Other;
}

} // namespace

// The title is only stored here and applied in OnInitDialog. The status label exists only in
// driving mode, so its users must allow for null.
CDlgMotorStop::CDlgMotorStop(QWidget* parent, UTFn6* axis, const char* title, BOOL automatic)
    : CCfgDialog(automatic ? IDD_DRIVE : IDD_WATCH, parent), m_rules(axis, automatic), m_timerTable(this),
      m_timers(std::make_unique<Timers>(m_timerTable)) {
    if (title)
        m_strTitle = QString::fromUtf8(title);
    setWindowTitle(automatic ? QStringLiteral("Move") : QStringLiteral("Stop"));

    auto* icon = new QLabel(this);
    const int size = style()->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, this);
    icon->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxWarning, nullptr, this).pixmap(size, size));
    auto* text =
        new QLabel(automatic ? QStringLiteral("Press any key or click the mouse to stop the movement")
                             : QStringLiteral("Press any key or click mouse to stop the motor"),
                   this);
    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    Cfg::setControlId(ok, IDOK);
    connect(ok, &QPushButton::clicked, this, &CDlgMotorStop::OnOK);

    auto* top = new QHBoxLayout;
    top->addWidget(icon);
    top->addWidget(text, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    if (automatic) {
        m_status = new QLabel(QStringLiteral("Driving #1 Axis1 from x.xmm to x.xmm"), this);
        Cfg::setControlId(m_status, int(IDC_STATUS));
        layout->addWidget(m_status);
    }
    layout->addWidget(ok, 0, Qt::AlignHCenter);
}

// Covers a dialog destroyed without passing through done. After done it has no effect, since
// StopTimers clears the ids it kills.
CDlgMotorStop::~CDlgMotorStop() {
    m_rules.StopTimers(*m_timers);
}

// The target and the polling flag must be set before DoModal, because OnInitDialog starts the
// polling from them. The result is IDOK however the dialog ends, so ask AtDest whether the axis
// arrived.
int CDlgMotorStop::AutoModal(float target) {
    m_rules.SetTarget(target);
    m_bAutoPoll = true;
    return DoModal();
}

int CDlgMotorStop::AutoModal(LONG target) {
    m_rules.SetTarget(target);
    m_bAutoPoll = true;
    return DoModal();
}

BOOL CDlgMotorStop::CheckPosn(LONG counts) {
    const BOOL moving = m_rules.CheckPosn(counts, *m_timers);
    showStatus();
    return moving;
}

BOOL CDlgMotorStop::OnInitDialog() {
    CCfgDialog::OnInitDialog();
    if (!m_strTitle.isEmpty())
        setWindowTitle(m_strTitle);
    // The "0" fallback does not mean zero tolerance: ToleranceCounts replaces a value that is not
    // above zero with 0.5 mm. Setup runs before polling starts, so the first check already has the
    // axis's own limits.
    m_rules.Setup(
        Profile::getString(QStringLiteral("Io"), QStringLiteral("PositionTolerance"), QStringLiteral("0")),
        unattended(), *m_timers);
    if (m_bAutoPoll)
        m_rules.StartPolling(*m_timers);
    return TRUE;
}

// Moves the pointer on the first show only, so that a later show event does not pull it away from
// the operator.
void CDlgMotorStop::showEvent(QShowEvent* e) {
    CCfgDialog::showEvent(e);
    if (!m_bCentred) {
        // The pointer goes to the middle of the dialog, where a click stops the movement.
        m_bCentred = true;
        cursorclip::setCursorPos(frameGeometry().center());
    }
}

BOOL CDlgMotorStop::PreTranslateMessage(QEvent* event) {
    const MotorStopInput input = classify(event);
    int scanCode = 0;
    // The cast is valid only because classify reports these two kinds for key presses alone. Mouse
    // input keeps scan code 0.
    if (input == MotorStopInput::KeyDown || input == MotorStopInput::SysKeyDown)
        scanCode = CDlgMotorStopRules::ScanCodeFromX11(static_cast<QKeyEvent*>(event)->nativeScanCode());
    if (!CDlgMotorStopRules::StopsOnInput(input, scanCode))
        return FALSE;
    postOK();
    return TRUE;
}

// Queued, so the dialog closes from the event loop and not in the middle of the event or timer
// call that asked for it.
void CDlgMotorStop::postOK() {
    QMetaObject::invokeMethod(this, &CDlgMotorStop::OnOK, Qt::QueuedConnection);
}

void CDlgMotorStop::OnOK() {
    done(IDOK);
}

// The rules answer true only for the close timer, which runs out after a stall or shortly after
// arrival.
void CDlgMotorStop::OnTimer(UINT_PTR id) {
    if (m_rules.OnTimer(UINT(id), readEncoder, *m_timers))
        postOK();
    showStatus();
}

// The placeholder text stays until the first driving check has produced a read-out.
void CDlgMotorStop::showStatus() {
    if (m_status && !m_rules.GetStatusText().isEmpty())
        m_status->setText(m_rules.GetStatusText());
}

void CDlgMotorStop::OnDestroy() {
    m_rules.StopTimers(*m_timers);
    if (cursorclip::getCapture())
        cursorclip::releaseCapture();
}

// Ignores the result passed in, so a cancel code also becomes IDOK. Timers and mouse capture are
// released first, so no tick reaches a closed dialog.
void CDlgMotorStop::done(int) {
    OnDestroy();
    CCfgDialog::done(IDOK);
}

bool CDlgMotorStop::event(QEvent* e) {
    if (PreTranslateMessage(e))
        return true;
    return CCfgDialog::event(e);
}

// Events for the dialog itself are left to event(), so one press is not handled twice.
bool CDlgMotorStop::eventFilter(QObject* watched, QEvent* e) {
    if (watched != this && PreTranslateMessage(e))
        return true;
    return CCfgDialog::eventFilter(watched, e);
}

void CDlgMotorStop::timerEvent(QTimerEvent* e) {
    uintptr_t id = 0;
    // Translates Qt's timer id back to the window timer id the rules know; timers not in the table
    // go to the base class.
    if (m_timerTable.identify(e, &id)) {
        OnTimer(id);
        return;
    }
    CCfgDialog::timerEvent(e);
}
