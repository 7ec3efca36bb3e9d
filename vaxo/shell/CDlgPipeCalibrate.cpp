/*
 * Collects four pipe dimensions, hands them to a rules object for calibration and shows the live
 * axis readings. The constructor only builds the controls; OnInitDialog must run next to set up
 * the number fields, start the rules and load the map's stored dimensions. Button clicks arrive
 * through OnCommand and timer ticks through tick, and both are passed on to the rules. The enabled
 * state of Accept and the position field is copied back from the rules by showState.
 */
#include "shell/CDlgPipeCalibrate.h"

#include "pulseecho/CKivMapScan.h"

#include "platform/MessageBox.h"
#include "setora/controls/CEditFloat.h"
#include "setora/controls/CfgControlBuilder.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using Cfg::makeButton;
using Cfg::makeControl;
using Cfg::makeReadOut;

// The rules object is built even for a null map, through mapOrEmpty; OnInitDialog then turns the
// null map away. It also takes the base class's timers and encoders, which exist by now because a
// base is constructed before the members of the derived class.
CDlgPipeCalibrate::CDlgPipeCalibrate(CKivMapScan* map, QWidget* parent)
    : CDlgCalibrateBase(IDD, map, parent), m_rules(CalibrateUi::mapOrEmpty(map), m_timers, &m_encoders) {
    setWindowTitle(QStringLiteral("Pipe Calibration"));
    auto* layout = new QVBoxLayout(this);
    auto* params = new QGroupBox(QStringLiteral("Parameters"), this);
    auto* p = new QGridLayout(params);
    m_editRadius = makeControl<CEditFloat>(params, IDC_RADIUS);
    m_editPositionerHeight = makeControl<CEditFloat>(params, IDC_POSITIONER_HEIGHT);
    m_editProbeHeight = makeControl<CEditFloat>(params, IDC_PROBE_HEIGHT);
    m_editDistance = makeControl<CEditFloat>(params, IDC_DISTANCE);
    // The array order is the order on screen: Pipe Radius lands in grid row 0 and Calibration
    // Point Distance in row 3.
    const std::pair<const char*, CEditFloat*> rows[] = {{"Pipe Radius", m_editRadius},
                                                        {"Positioner Height", m_editPositionerHeight},
                                                        {"Probe Height", m_editProbeHeight},
                                                        {"Calibration Point Distance", m_editDistance}};
    int r = 0;
    for (const auto& [text, edit] : rows) {
        p->addWidget(new QLabel(QString::fromLatin1(text), params), r, 0);
        // The row number moves on only here, after the label has used it, so label and field share
        // a row.
        p->addWidget(edit, r++, 1);
    }
    layout->addWidget(params);
    auto* positions = new QGroupBox(QStringLiteral("Positions"), this);
    auto* q = new QGridLayout(positions);
    m_linear = makeReadOut(positions, IDC_LINEAR);
    m_angle = makeReadOut(positions, IDC_ANGLE);
    m_position = makeReadOut(positions, IDC_POSITION);
    q->addWidget(new QLabel(QStringLiteral("Linear Axis Reading"), positions), 0, 0);
    q->addWidget(m_linear, 0, 1);
    q->addWidget(new QLabel(QStringLiteral("Angular Axis Reading"), positions), 1, 0);
    q->addWidget(m_angle, 1, 1);
    q->addWidget(new QLabel(QStringLiteral("Calculated Position"), positions), 2, 0);
    q->addWidget(m_position, 2, 1);
    layout->addWidget(positions);
    auto* row = new QHBoxLayout;
    auto* reset = makeButton(QStringLiteral("Reset"), this, IDC_RESET);
    // The button is hidden but keeps its control id, so OnCommand still answers an IDC_RESET
    // click.
    reset->hide();
    // The doubled ampersand shows as a single one; a lone "&" in a Qt button text would mark a
    // shortcut key.
    auto* calibrate = makeButton(QStringLiteral("Reset && Calibrate"), this, IDC_RESET_CALIBRATE);
    m_accept = makeButton(QStringLiteral("Accept"), this, IDC_ACCEPT);
    auto* cancel = makeButton(QStringLiteral("Cancel"), this, IDCANCEL);
    for (QPushButton* b : {reset, calibrate, m_accept, cancel})
        row->addWidget(b);
    layout->addLayout(row);
}

// Stops the rules while the base class's timer table still exists. The base destructor could not
// do this through stopTimer, since by then the override here is no longer reached.
CDlgPipeCalibrate::~CDlgPipeCalibrate() {
    m_rules.Stop();
}

BOOL CDlgPipeCalibrate::OnInitDialog() {
    CCfgDialog::OnInitDialog();
    m_editRadius->Init(10, 10000, 1, 50, nullptr, " mm");
    m_editPositionerHeight->Init(0, 500, 1, 25, nullptr, " mm");
    m_editProbeHeight->Init(0, 500, 1, 25, nullptr, " mm");
    m_editDistance->Init(0, 500, 1, 25, nullptr, " mm");
    // The null test comes first, so Start is not called without a map. The early return also keeps
    // the map's fields below from being read through a null pointer.
    if (!m_pMapScan || !m_rules.Start()) {
        refuse();
        return TRUE;
    }
    // The stored dimensions go in after Init has set up each field, so the operator starts from
    // the map's present values.
    m_editRadius->Set(float(m_pMapScan->m_PipeRadius));
    m_editPositionerHeight->Set(float(m_pMapScan->m_PositionerHeight));
    m_editProbeHeight->Set(float(m_pMapScan->m_ProbeHeight));
    m_editDistance->Set(float(m_pMapScan->m_CalDistance));
    m_position->setText(QString::fromLatin1(CalibrateText::Uncalibrated));
    showState();
    return TRUE;
}

// Copies the rules' flags into the controls. Nothing refreshes them by itself, so call this after
// a step that may change the flags.
void CDlgPipeCalibrate::showState() {
    m_accept->setEnabled(m_rules.AcceptEnabled());
    m_position->setEnabled(m_rules.PositionEnabled());
}

// TRUE marks a click as handled. Other notification codes and unknown ids fall through to the base
// class.
BOOL CDlgPipeCalibrate::OnCommand(UINT id, UINT code, QWidget* control) {
    if (code == Cfg::BnClicked) {
        switch (int(id)) {
        case IDC_RESET:
            OnReset();
            return TRUE;
        case IDC_RESET_CALIBRATE:
            OnResetCalibrate();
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

void CDlgPipeCalibrate::OnReset() {
    m_rules.Reset();
}

void CDlgPipeCalibrate::OnResetCalibrate() {
    float radius = 0, probe = 0, positioner = 0, distance = 0;
    // The fields are read in turn and the first one that fails ends the method, so the rules never
    // see a partly read set of dimensions.
    if (!m_editRadius->Get(&radius, 1) || !m_editProbeHeight->Get(&probe, 1) ||
        !m_editPositionerHeight->Get(&positioner, 1) || !m_editDistance->Get(&distance, 1))
        return;
    // Probe height comes before positioner height here, the reverse of the order on screen. All
    // four are floats, so the compiler would not notice a swap.
    const char* error = m_rules.ResetCalibrate(radius, probe, positioner, distance);
    // A null pointer means success; otherwise the text is shown. The controls are refreshed in
    // both cases.
    if (error)
        messageBox(QString::fromUtf8(error), MB_OK | MB_ICONEXCLAMATION);
    showState();
}

bool CDlgPipeCalibrate::tick(UINT id) {
    // False tells the caller that the timer is not this dialog's, so each id is handled only by
    // its owner.
    if (id != PipeCalibrateRules::TimerId)
        return false;
    m_rules.Tick();
    return true;
}
