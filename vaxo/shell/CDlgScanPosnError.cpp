/*
 * Compares an axis's encoder position with the start of a scan and, on a mismatch, offers ways to
 * settle it. The constructor already looks up the axes, so a caller can ask IsAtScanStart first
 * and run DoModal only when needed. While the dialog is open, a timer rereads the encoder,
 * refreshes the position field and also feeds the motor-stop dialog during a drive. Drive, Reset,
 * Ignore and Cancel all leave through done, which stops the timer before the dialog ends.
 */
#include "CDlgScanPosnError.h"

#include "CDlgScanPosnErrorRules.h"

#include "outside/corvat/CUTContext.h"
#include "outside/quibo/CMotor.h"
#include "outside/quibo/CQuibo.h"
#include "platform/MessageBox.h"
#include "platform/StringTable.h"
#include "setora/controls/CfgWindow.h"
#include "setora/dialogs/CDlgMotorStop.h"
#include "setora/framework/CCfgApp.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimerEvent>
#include <QVBoxLayout>

#include <cstdio>
#include <memory>

namespace {

const StringTableRegistrar g_strings{{CDlgScanPosnError::IDS_NO_MDU, "No Motor Drive detected!"}};

// Only the exact value "1" counts; an unset variable or another text such as "true" means that an
// operator is present.
bool unattended() {
    return qEnvironmentVariable("VAXO_NONINTERACTIVE") == QLatin1String("1");
}

} // namespace

CDlgScanPosnError::CDlgScanPosnError(CUTContext* context, USHORT scanAxis, QWidget* parent)
    : QDialog(parent), m_pContext(context), m_nScanAxis(scanAxis), m_timers(this) {
    // Done here and not in OnInitDialog, because IsAtScanStart needs the axis pointers before the
    // dialog is ever shown.
    FindAxis();
    setWindowTitle(QStringLiteral("Position Error"));

    auto makeEdit = [this](int id) {
        auto* edit = new QLineEdit(this);
        edit->setReadOnly(true);
        Cfg::setControlId(edit, id);
        return edit;
    };
    m_editAxis = makeEdit(IDC_AXIS);
    m_editPosition = makeEdit(IDC_POSITION);
    m_editStart = makeEdit(IDC_START);

    auto* fields = new QGridLayout;
    fields->addWidget(new QLabel(QStringLiteral("Axis"), this), 0, 0);
    fields->addWidget(m_editAxis, 0, 1);
    fields->addWidget(new QLabel(QStringLiteral("Manipulator Position"), this), 1, 0);
    fields->addWidget(m_editPosition, 1, 1);
    fields->addWidget(new QLabel(QStringLiteral("User Start Position"), this), 2, 0);
    fields->addWidget(m_editStart, 2, 1);
    auto* note =
        new QLabel(QStringLiteral("There is a mismatch between the start position specified by the user and "
                                  "the current manipulator position"),
                   this);
    note->setWordWrap(true);

    auto* buttons = new QHBoxLayout;
    auto addButton = [&](int id, const QString& text, void (CDlgScanPosnError::*handler)()) {
        auto* button = new QPushButton(text, this);
        Cfg::setControlId(button, id);
        connect(button, &QPushButton::clicked, this, handler);
        buttons->addWidget(button);
        return button;
    };
    addButton(IDC_DRIVE, QStringLiteral("&Drive"), &CDlgScanPosnError::OnDrive);
    addButton(IDC_RESET, QStringLiteral("&Reset"), &CDlgScanPosnError::OnReset);
    addButton(IDC_IGNORE, QStringLiteral("&Ignore"), &CDlgScanPosnError::OnIgnore);
    addButton(IDCANCEL, QStringLiteral("&Cancel"), &CDlgScanPosnError::reject);
    // This button is never visible; OnInitDialog queues the same handler when the motor is
    // missing.
    addButton(IDC_NOMDU, QStringLiteral("NoMdu"), &CDlgScanPosnError::OnNoMdu)->hide();

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(fields);
    layout->addWidget(note);
    layout->addLayout(buttons);
}

CDlgScanPosnError::~CDlgScanPosnError() {
    m_timers.killAll();
}

// Follows the chain from context to scan axis to axis number to manipulator axis. A missing link
// leaves the pointers after it null instead of failing. A non-null scan axis proves that the
// context exists, so the context needs no second test. The axis number is read as a signed 16-bit
// value, so 0xFFFF would become -1.
BOOL CDlgScanPosnError::FindAxis() {
    UTFn11* scan = m_pContext ? m_pContext->GetScanInfo() : nullptr;
    m_pScanAxis = scan ? scan->GetAxis(m_nScanAxis) : nullptr;
    m_nAxisNumber = m_pScanAxis ? int(short(m_pScanAxis->GetAxisNumber())) : 0;
    UTFn15* manip = m_pScanAxis ? m_pContext->GetManip() : nullptr;
    m_pMotorAxis = manip ? manip->GetAxis(m_nAxisNumber) : nullptr;
    return m_pMotorAxis ? TRUE : FALSE;
}

CQuibo* CDlgScanPosnError::hardware() {
    CCfgApp* app = CCfgApp::GetApp();
    return app ? app->GetHw(0) : nullptr;
}

BOOL CDlgScanPosnError::readEncoder(LONG* counts) const {
    CQuibo* hw = hardware();
    // The tests run from left to right, so the axis is used only when it exists. TRUE therefore
    // also proves to callers that m_pMotorAxis is not null.
    return hw && m_pMotorAxis && hw->GetEncoder(m_pMotorAxis->GetEncoder(), counts) ? TRUE : FALSE;
}

float CDlgScanPosnError::currentPosition() const {
    LONG counts = 0;
    if (!readEncoder(&counts))
        return 0.0f;
    return m_pMotorAxis->QpToReal(float(counts), m_pMotorAxis->GetAxisUnits());
}

BOOL CDlgScanPosnError::IsAtScanStart() {
    // Nothing to compare: the scan axis or its manipulator axis does not exist.
    if (!m_pScanAxis || !m_pMotorAxis)
        return TRUE;
    // With a start of 10 and a step of 2 the tolerance is 1: a position of 10.8 passes and 11.5
    // does not.
    return scanposn::IsWithinHalfStep(m_pScanAxis->GetStart(), currentPosition(), m_pScanAxis->GetStepSize());
}

// Valid only after m_pMotor has been fetched, as DoModal and OnInitDialog do; before that, every
// axis of type DRIVE_MOTOR would look as if its motor were missing. Axes with another drive type
// need no motor object.
bool CDlgScanPosnError::motorMissing() const {
    return !m_pMotor && m_pMotorAxis && m_pMotorAxis->GetDriveTypeA() == DRIVE_MOTOR;
}

int CDlgScanPosnError::DoModal() {
    if (unattended()) {
        CCfgApp* app = CCfgApp::GetApp();
        // The motor is fetched here as well, because this path skips OnInitDialog and motorMissing
        // depends on it.
        m_pMotor = app ? app->GetMotor() : nullptr;
        if (motorMissing()) {
            messageBox(IDS_NO_MDU);
        } else {
            fprintf(stderr, "[dialog] %s: not at the scan start -> %d\n", qPrintable(windowTitle()),
                    IDCANCEL);
            fflush(stderr);
        }
        return IDCANCEL;
    }
    // A caller may have run OnInitDialog already; the flag keeps it from running twice.
    if (!m_initialised)
        OnInitDialog();
    return exec();
}

BOOL CDlgScanPosnError::OnInitDialog() {
    m_initialised = true;
    CCfgApp* app = CCfgApp::GetApp();
    m_pMotor = app ? app->GetMotor() : nullptr;
    // Queued so that it runs once exec has started its event loop. Ending the dialog directly here
    // would come too early, and exec would still open it.
    if (motorMissing())
        QMetaObject::invokeMethod(this, &CDlgScanPosnError::OnNoMdu, Qt::QueuedConnection);

    const QString name = m_pMotorAxis ? m_pMotorAxis->GetName() : QString();
    const QString units = m_pMotorAxis ? m_pMotorAxis->GetUnitsText() : QString();
    const float start = m_pScanAxis ? m_pScanAxis->GetStart() : 0.0f;
    // Axis numbers count from 0 inside and from 1 on screen, so axis 0 shows as "#1". The start is
    // rounded to whole units: 12.4 shows as 12.
    m_strAxis = QString::asprintf("#%d %s", m_nAxisNumber + 1, qPrintable(name));
    m_strStart = QString::asprintf("%1.0f %s", double(start), qPrintable(units));
    m_editAxis->setText(m_strAxis);
    m_editStart->setText(m_strStart);

    // A repeated call replaces the running timer instead of adding a second one.
    if (m_nTimer)
        m_timers.killTimer(m_nTimer);
    m_nTimer = m_timers.setTimer(IDD, kTimerMs);
    return TRUE;
}

void CDlgScanPosnError::timerEvent(QTimerEvent* e) {
    // Translates Qt's timer event into the table's own id; timers the table does not know go on to
    // QDialog.
    uintptr_t id = 0;
    if (m_timers.identify(e, &id)) {
        OnTimer(id);
        return;
    }
    QDialog::timerEvent(e);
}

void CDlgScanPosnError::OnTimer(UINT_PTR id) {
    if (id != m_nTimer || !m_nTimer)
        return;
    // The timer is stopped during the work and set again at the end, so ticks cannot overlap. The
    // gap between readings is therefore 250 ms plus the time the work takes.
    m_timers.killTimer(m_nTimer);
    LONG counts = 0;
    // When the read fails, the field keeps its last text and the timer is still set again.
    if (readEncoder(&counts)) {
        const float position = m_pMotorAxis->QpToReal(float(counts), m_pMotorAxis->GetAxisUnits());
        m_editPosition->setText(
            scanposn::PositionText(position, m_pMotorAxis->GetAxisUnits(), m_pMotorAxis->GetUnitsText()));
        // OnDrive sets this pointer while the motor-stop dialog runs its own event loop. This
        // timer keeps firing in that loop, so the dialog gets fresh counts from here.
        if (m_pMotorStop)
            m_pMotorStop->CheckPosn(counts);
    }
    m_nTimer = m_timers.setTimer(IDD, kTimerMs);
}

void CDlgScanPosnError::OnDrive() {
    if (m_pMotor && m_pMotorAxis && m_pScanAxis) {
        LONG counts = 0;
        // The motor first takes over the encoder's counts, so that Goto starts from where the axis
        // really stands.
        if (readEncoder(&counts))
            m_pMotor->SetPosition(m_nAxisNumber, counts);
        if (m_pMotor->Goto(m_nAxisNumber, scanposn::StartCounts(*m_pMotorAxis, m_pScanAxis->GetStart()))) {
            auto stop = std::make_unique<CDlgMotorStop>(this, m_pMotorAxis, nullptr, FALSE);
            // Published for OnTimer before DoModal blocks, and cleared before the unique_ptr
            // deletes the dialog, so no tick meets a dangling pointer.
            m_pMotorStop = stop.get();
            stop->DoModal();
            m_pMotorStop = nullptr;
            // Runs however the motor-stop dialog ended, so the axis gets a stop command in each
            // case.
            m_pMotor->Stop(m_nAxisNumber);
        }
    }
    // The position is read again rather than assumed. If the axis stopped short, the dialog stays
    // open for another choice.
    if (IsAtScanStart())
        done(IDOK);
}

// Moves nothing: encoder and motor are both given the counts of the scan start. With the axis at
// 12 and a start of 10, both then read 10 at the same spot. They must get the same target, or
// later moves would be off by the difference.
void CDlgScanPosnError::OnReset() {
    if (m_pMotorAxis && m_pScanAxis) {
        const LONG target = scanposn::StartCounts(*m_pMotorAxis, m_pScanAxis->GetStart());
        if (CQuibo* hw = hardware())
            hw->PresetEncoder(m_pMotorAxis->GetEncoder(), target);
        if (m_pMotor)
            m_pMotor->SetPosition(m_nAxisNumber, target);
    }
    done(IDOK);
}

void CDlgScanPosnError::OnIgnore() {
    LONG counts = 0;
    // The mismatch with the scan start stays, but the motor takes the encoder's counts so that the
    // two agree on where the axis is.
    if (m_pMotor && readEncoder(&counts))
        m_pMotor->SetPosition(m_nAxisNumber, counts);
    done(IDOK);
}

void CDlgScanPosnError::OnNoMdu() {
    messageBox(IDS_NO_MDU);
    done(IDCANCEL);
}

// Escape ends up here too. QDialog's own version would answer with Rejected, which is 0 and not
// IDCANCEL.
void CDlgScanPosnError::reject() {
    done(IDCANCEL);
}

void CDlgScanPosnError::OnDestroy() {
    if (m_nTimer)
        m_timers.killTimer(m_nTimer);
    // The zero makes OnTimer drop a late tick, which would otherwise set the timer again, and
    // makes a second call harmless.
    m_nTimer = 0;
}

void CDlgScanPosnError::done(int result) {
    OnDestroy();
    QDialog::done(result);
}

// Finds a field by the control id given in the constructor; an id that no line edit carries yields
// null.
QLineEdit* CDlgScanPosnError::edit(int id) const {
    for (QLineEdit* e : findChildren<QLineEdit*>()) {
        if (Cfg::controlId(e) == id)
            return e;
    }
    return nullptr;
}
