/*
 * Leads the operator through a calibration from two datum points and a typed length, with a rules
 * object deciding which step is open. After each step showState copies the rules' flags to the
 * buttons and fields, and the focus moves to the control needed next. Clicks come in through
 * OnCommand, timer ticks through tick, and Enter through keyPressEvent, where it either calibrates
 * or closes the dialog. OnInitDialog must run before the other handlers, as it starts the rules.
 */
#include "shell/CDlgPlateCalibrate.h"

#include "pulseecho/CKivMapScan.h"

#include "platform/MessageBox.h"
#include "setora/controls/CEditFloat.h"
#include "setora/controls/CfgControlBuilder.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using Cfg::makeButton;
using Cfg::makeControl;
using Cfg::makeReadOut;

// As a member of this class, m_rules is built after the base class's timers and encoders that it
// points to and destroyed before them. A null map is replaced by mapOrEmpty here and refused in
// OnInitDialog.
CDlgPlateCalibrate::CDlgPlateCalibrate(CKivMapScan* map, QWidget* parent)
    : CDlgCalibrateBase(IDD, map, parent), m_rules(CalibrateUi::mapOrEmpty(map), m_timers, &m_encoders) {
    setWindowTitle(QStringLiteral("Plate Calibration"));
    auto* layout = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    m_linear = makeReadOut(this, IDC_LINEAR);
    m_angle = makeReadOut(this, IDC_ANGLE);
    m_editLength = makeControl<CEditFloat>(this, IDC_LENGTH);
    m_position = makeReadOut(this, IDC_POSITION);
    grid->addWidget(new QLabel(QStringLiteral("Linear Axis Position"), this), 0, 0);
    grid->addWidget(m_linear, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("Angular Axis Position"), this), 1, 0);
    grid->addWidget(m_angle, 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("Measured Length"), this), 2, 0);
    grid->addWidget(m_editLength, 2, 1);
    grid->addWidget(new QLabel(QStringLiteral("Calculated Position"), this), 3, 0);
    grid->addWidget(m_position, 3, 1);
    layout->addLayout(grid);
    auto* row = new QHBoxLayout;
    m_first = makeButton(QStringLiteral("1st Datum"), this, IDC_FIRST_DATUM);
    m_second = makeButton(QStringLiteral("2nd Datum"), this, IDC_SECOND_DATUM);
    m_calibrate = makeButton(QStringLiteral("Calibrate"), this, IDC_CALIBRATE);
    m_accept = makeButton(QStringLiteral("Accept"), this, IDC_ACCEPT);
    auto* cancel = makeButton(QStringLiteral("Cancel"), this, IDCANCEL);
    for (QPushButton* b : {m_first, m_second, m_calibrate, m_accept, cancel})
        row->addWidget(b);
    layout->addLayout(row);
}

CDlgPlateCalibrate::~CDlgPlateCalibrate() {
    // The timer has to stop here, while m_rules and the base class's timer table are both still
    // alive.
    m_rules.Stop();
}

BOOL CDlgPlateCalibrate::OnInitDialog() {
    CCfgDialog::OnInitDialog();
    m_editLength->Init(1, 1000, 1, 25, nullptr, " mm");
    // A null map short-circuits the test, so Start runs only with a real one. On refusal the
    // method returns before the fields are prepared.
    if (!m_pMapScan || !m_rules.Start()) {
        refuse();
        return TRUE;
    }
    m_linear->clear();
    m_angle->clear();
    // Cleared after Init, so the length opens blank whatever Init left in the field, and the
    // operator has to type the measured value.
    m_editLength->clear();
    showState();
    return TRUE;
}

// The one place where the enabled states are set. Handlers call it after changing the rules and
// before moving the focus, because a disabled Qt widget does not accept focus.
void CDlgPlateCalibrate::showState() {
    m_first->setEnabled(m_rules.FirstEnabled());
    m_second->setEnabled(m_rules.SecondEnabled());
    m_calibrate->setEnabled(m_rules.CalibrateEnabled());
    m_editLength->setEnabled(m_rules.LengthEnabled());
    m_position->setEnabled(m_rules.PositionEnabled());
    m_accept->setEnabled(m_rules.AcceptEnabled());
}

BOOL CDlgPlateCalibrate::OnCommand(UINT id, UINT code, QWidget* control) {
    if (code == Cfg::BnClicked) {
        switch (int(id)) {
        case IDC_FIRST_DATUM:
            OnFirstDatum();
            return TRUE;
        case IDC_SECOND_DATUM:
            OnSecondDatum();
            return TRUE;
        case IDC_CALIBRATE:
            OnCalibrate();
            return TRUE;
        case IDC_ACCEPT:
            OnAccept();
            return TRUE;
        case IDCANCEL:
            done(IDCANCEL);
            return TRUE;
        default:
            break;
        }
    }
    return CCfgDialog::OnCommand(id, code, control);
}

void CDlgPlateCalibrate::OnFirstDatum() {
    m_rules.FirstDatum();
    showState();
}

void CDlgPlateCalibrate::OnSecondDatum() {
    m_rules.SecondDatum();
    showState();
    // Works only after showState, which may just have enabled the length field.
    m_editLength->setFocus();
}

void CDlgPlateCalibrate::OnCalibrate() {
    float length = 0;
    // An unreadable length ends the method before the rules are touched, so the datum points taken
    // so far stay as they are.
    if (!m_editLength->Get(&length, 1))
        return;
    const char* error = m_rules.Calibrate(length);
    // Refreshed before the error test, so the buttons already match the outcome while the message
    // box is open.
    showState();
    if (error) {
        messageBox(QString::fromUtf8(error), MB_OK | MB_ICONEXCLAMATION);
        // After an error the focus returns to the length, ready for a correction and another
        // Enter.
        m_editLength->setFocus();
        return;
    }
    // With the focus off the length field, the next Enter accepts instead of calibrating again.
    m_accept->setFocus();
}

bool CDlgPlateCalibrate::tick(UINT id) {
    if (id != PlateCalibrateRules::TimerId)
        return false;
    m_rules.Tick();
    return true;
}

// Typing 100 and pressing Enter runs OnCalibrate and leaves the dialog open; once the focus has
// moved to Accept, the length test fails and done(IDOK) is reached. A disabled length field does
// not count, even if it is still the focus widget.
void CDlgPlateCalibrate::OnOK() {
    if (focusWidget() == m_editLength && m_editLength->isEnabled()) {
        OnCalibrate();
        return;
    }
    done(IDOK);
}

void CDlgPlateCalibrate::keyPressEvent(QKeyEvent* e) {
    // Return and the keypad's Enter are separate keys in Qt. Both are caught here, since QDialog
    // would otherwise press its default button. Other keys, such as Escape, go to the base class.
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
        OnOK();
        return;
    }
    CDlgCalibrateBase::keyPressEvent(e);
}
