/*
 * Edits the advanced settings of one manipulator axis. The constructor creates and lays out the
 * controls without values, OnInitDialog() gives them their ranges and fills them from the axis,
 * and OnOK() reads them all back before it changes the axis. The kind of motor drive decides what
 * the three drive terms mean: a step drive relabels them, narrows their limits and replaces the D
 * edit by a list of micro-steps. That kind is determined once, in OnInitDialog(), so OnOK() reads
 * the same control the user was shown.
 */
#include "CDlgAdvScanner.h"

#include "CDlgAdvScannerRules.h"

#include "setora/controls/CComboData.h"
#include "setora/controls/CComboFloat.h"
#include "setora/controls/CEditFloat.h"
#include "setora/controls/CEditShort.h"
#include "setora/controls/CfgControlBuilder.h"
#include "setora/controls/SpinButton.h"
#include "setora/framework/CCfgApp.h"

#include "outside/corvat/CUTContext.h"
#include "platform/StringTable.h"

#include "platform/MessageBox.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <cmath>

namespace {

using A = CDlgAdvScanner;
using Cfg::makeControl;

// Constructed during static initialisation, so the texts are registered before a dialog of this
// class is opened.
const StringTableRegistrar g_advStrings{
    {A::IDC_CONNECTOR, "Enter the physical encoder connector for this axis"},
    {A::IDC_DRIVE_TYPE, "Select the type of drive/geometry for this axis"},
    {A::IDC_STALL, "Enter the period in secs before a non-moving axis is considered stopped/stalled"},
    {A::IDC_TERM_P,
     "Enter the Proportional (Gain) term for the external motor drive closed-loop feedback control"},
    {A::IDC_TERM_I, "Enter the Integral term for the external motor drive closed-loop feedback control"},
    {A::IDC_TERM_D, "Enter the Derivitive term for the external motor drive closed-loop feedback control"},
    {A::IDC_CALIB_DISTANCE, "Enter the calibration distance over which the encoder counts is known"},
    {A::IDC_CALIB_COUNTS, "Enter the encoder counts over a known calibration distance"},
    {A::IDC_NAME, "Enter a descriptive name for this axis"},
    {A::IDC_SINGLE, "Select to use single-ended encoder inputs (2-wire)"},
    {A::IDC_FORWARD, "Toggle the systems concept of direction"},
    {A::IDC_INVERT, "Toggle encoder phase inversion i.e. correct for out of phase wiring"},
};

// Two radio buttons in a titled group, as one choice.
QGroupBox* choice(QWidget* parent, const QString& title, QAbstractButton* first, QAbstractButton* second) {
    // Radio buttons with a common parent exclude one another in Qt. The dialog has three such
    // pairs, so each gets a box as parent and a button group of its own; otherwise choosing a
    // direction could clear the choice of inputs. The box owns the group and the buttons.
    auto* box = new QGroupBox(title, parent);
    auto* layout = new QVBoxLayout(box);
    auto* group = new QButtonGroup(box);
    for (QAbstractButton* b : {first, second}) {
        b->setParent(box);
        group->addButton(b);
        layout->addWidget(b);
    }
    return box;
}

} // namespace

// The context is kept as a plain pointer and must outlive the dialog; it may be null. The axis
// number counts from 0.
CDlgAdvScanner::CDlgAdvScanner(CUTContext* context, short axis, QWidget* parent)
    : CCfgDialog(IDD, parent), m_pContext(context), m_nAxis(axis) {
    m_editConnector = makeControl<CEditShort>(this, IDC_CONNECTOR);
    m_comboDrive = makeControl<CComboMtrCtrl>(this, IDC_DRIVE_TYPE);
    m_editStall = makeControl<CEditFloat>(this, IDC_STALL);
    m_editP = makeControl<CEditShort>(this, IDC_TERM_P);
    m_editI = makeControl<CEditShort>(this, IDC_TERM_I);
    m_editD = makeControl<CEditShort>(this, IDC_TERM_D);
    m_editDistance = makeControl<CEditFloat>(this, IDC_CALIB_DISTANCE);
    m_editCounts = makeControl<CEditLong>(this, IDC_CALIB_COUNTS);
    m_editName = makeControl<QLineEdit>(this, IDC_NAME);
    m_single = makeControl<QRadioButton>(QStringLiteral("Single/TTL"), this, IDC_SINGLE);
    m_differential = makeControl<QRadioButton>(QStringLiteral("Differential"), this, IDC_DIFFERENTIAL);
    m_forward = makeControl<QRadioButton>(QStringLiteral("Forward"), this, IDC_FORWARD);
    m_reverse = makeControl<QRadioButton>(QStringLiteral("Reverse"), this, IDC_REVERSE);
    m_invert = makeControl<QCheckBox>(QStringLiteral("Invert Encoder"), this, IDC_INVERT);
    m_simple = makeControl<QRadioButton>(QStringLiteral("Simple"), this, IDC_SIMPLE);
    m_directional = makeControl<QRadioButton>(QStringLiteral("Directional"), this, IDC_DIRECTIONAL);
    m_units = makeControl<QLabel>(this, IDC_UNITS);
    // The servo labels are a starting text; OnInitDialog() sets the labels again once the kind of
    // drive is known.
    const AdvScannerRules::DriveTerms servo = AdvScannerRules::driveTerms(false);
    // Relies on the three label ids being consecutive: 12015, 12016 and 12017.
    for (int i = 0; i < 3; ++i)
        m_labels[i] = makeControl<QLabel>(servo.labels[i], this, int(IDC_LABEL_P) + i);
    m_comboMicroSteps = makeControl<CComboFloat>(this, IDC_MICRO_STEPS);
    // The list position is what gets converted to a value later, so the items must stay in the
    // order of microStepItems().
    m_comboMicroSteps->addItems(AdvScannerRules::microStepItems());
    m_comboMicroSteps->hide();

    // Wraps an edit and its spin button in one row widget; out, when given, receives the spin
    // button.
    const auto spin = [this](CEditBase* edit, SpinButton** out = nullptr) {
        return Cfg::editWithSpin(this, edit, 0, out);
    };
    auto* encoder = new QGroupBox(QStringLiteral("Encoder"), this);
    auto* eg = new QGridLayout(encoder);
    eg->addWidget(new QLabel(QStringLiteral("Connector"), encoder), 0, 0);
    eg->addWidget(spin(m_editConnector), 0, 1);
    eg->addWidget(new QLabel(QStringLiteral("Distance"), encoder), 1, 0);
    eg->addWidget(spin(m_editDistance), 1, 1);
    eg->addWidget(m_units, 1, 2);
    eg->addWidget(new QLabel(QStringLiteral("Counts"), encoder), 2, 0);
    eg->addWidget(spin(m_editCounts), 2, 1);
    eg->addWidget(m_invert, 3, 0, 1, 2);

    auto* drive = new QGroupBox(QStringLiteral("Drive"), this);
    auto* dg = new QGridLayout(drive);
    dg->addWidget(new QLabel(QStringLiteral("Type"), drive), 0, 0);
    dg->addWidget(m_comboDrive, 0, 1);
    dg->addWidget(new QLabel(QStringLiteral("Stall"), drive), 1, 0);
    dg->addWidget(spin(m_editStall), 1, 1);
    dg->addWidget(m_labels[0], 2, 0);
    dg->addWidget(spin(m_editP), 2, 1);
    dg->addWidget(m_labels[1], 3, 0);
    dg->addWidget(spin(m_editI), 3, 1);
    dg->addWidget(m_labels[2], 4, 0);
    // This spin button is kept and given an id because a step drive has to disable it together
    // with its edit.
    QWidget* dRow = spin(m_editD, &m_spinD);
    Cfg::setControlId(m_spinD, IDC_TERM_D_SPIN);
    dg->addWidget(dRow, 4, 1);
    dg->addWidget(m_comboMicroSteps, 4, 1); // shown in the place of the D edit for a step drive

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    Cfg::setControlId(buttons->button(QDialogButtonBox::Ok), Cfg::IdOk);
    Cfg::setControlId(buttons->button(QDialogButtonBox::Cancel), Cfg::IdCancel);
    // The OK button reaches OnOK() through the overridden accept(), so a refused value leaves the
    // dialog open.
    connect(buttons, &QDialogButtonBox::accepted, this, &CDlgAdvScanner::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &CDlgAdvScanner::reject);

    auto* grid = new QGridLayout(this);
    grid->addWidget(new QLabel(QStringLiteral("Name"), this), 0, 0);
    grid->addWidget(m_editName, 0, 1, 1, 2);
    grid->addWidget(encoder, 1, 0, 1, 2);
    grid->addWidget(drive, 1, 2, 2, 1);
    grid->addWidget(choice(this, QStringLiteral("Inputs"), m_single, m_differential), 2, 0);
    grid->addWidget(choice(this, QStringLiteral("Direction"), m_forward, m_reverse), 2, 1);
    grid->addWidget(choice(this, QStringLiteral("Limits"), m_simple, m_directional), 3, 0);
    grid->addWidget(buttons, 4, 0, 1, 3);
}

// Null when there is no context. Both callers test the result and then work without an axis.
UTFn6* CDlgAdvScanner::axis() const {
    return m_pContext ? m_pContext->GetManip()->GetAxis(m_nAxis) : nullptr;
}

// No application or no motor counts as a servo drive.
bool CDlgAdvScanner::stepDrive() const {
    CCfgApp* app = CCfgApp::GetApp();
    CMotor* motor = app ? app->GetMotor() : nullptr;
    return motor && motor->IsStepDrive();
}

// Ranges are set before values, and the kind of drive is settled before both, because it supplies
// the limits of the first two terms.
BOOL CDlgAdvScanner::OnInitDialog() {
    CCfgDialog::OnInitDialog();
    UTFn6* a = axis();
    // Axis 0 is shown as "Axis 1".
    setWindowTitle(QString::asprintf("Axis %d Advanced Configuration", m_nAxis + 1));
    const QString units = a ? a->GetUnitsText() : QString();
    m_units->setText(units);

    m_bStepDrive = stepDrive();
    const AdvScannerRules::DriveTerms terms = AdvScannerRules::driveTerms(m_bStepDrive);
    for (int i = 0; i < 3; ++i)
        m_labels[i]->setText(terms.labels[i]);
    if (m_bStepDrive) {
        // The micro-steps box takes the place of the D edit and its spin button.
        m_editD->parentWidget()->hide();
        m_editD->setEnabled(false);
        m_spinD->setEnabled(false);
        m_comboMicroSteps->setEnabled(true);
        m_comboMicroSteps->show();
    }

    // Connectors are shown as 1 to 4 while the axis stores 0 to 3.
    m_editConnector->Init(1, 4, 1);
    // An axis that already has the array drive type initialises the list differently, and this has
    // to happen before the type is selected below.
    const bool array = a && a->GetDriveTypeA() == DRIVE_ARRAY;
    m_comboDrive->Init(array ? 1 : 0);
    m_editStall->Init(0, 5, 0.25f, 1, nullptr, " secs");
    // The first two limits are 100 and 13 for a step drive, 32000 and 4 for a servo drive.
    m_editP->Init(0, terms.maxFirst, 100);
    m_editI->Init(0, terms.maxSecond, 100);
    m_editD->Init(0, 32000, 100);
    // The temporary byte array behind constData() lives until the end of this statement, which is
    // long enough for the call but not for keeping the pointer.
    m_editDistance->Init(1, 100000, 1, 100, nullptr, (QStringLiteral(" ") + units).toUtf8().constData());
    m_editDistance->SetDP(0);
    m_editCounts->Init(1, 2147483647, 100);

    // Without an axis the dialog still opens, with ranges set and no axis values filled in.
    if (!a)
        return TRUE;
    // The reverse of the subtraction in OnOK(): encoder 0 appears as connector 1.
    m_editConnector->Set(short(a->GetEncoder() + 1), nullptr);
    m_editName->setText(a->GetName());
    m_editCounts->Set(a->GetCalibEncoderCounts(), nullptr);
    m_editDistance->Set(a->GetCalibDistance());
    (a->HasDifferentialInputs() ? m_differential : m_single)->setChecked(true);
    (a->GetDirection() < 0 ? m_reverse : m_forward)->setChecked(true);
    m_invert->setChecked(a->AreEncoderWiresReversed());
    // The terms are edited as whole numbers; the conversion to short drops any fraction.
    m_editP->Set(short(a->GetP()), nullptr);
    m_editI->Set(short(a->GetI()), nullptr);
    m_editD->Set(short(a->GetD()), nullptr);
    (a->AreLimitsDirectional() ? m_directional : m_simple)->setChecked(true);
    m_comboDrive->Set(DriveType(a->GetDriveTypeA()));
    m_editStall->Set(a->GetStall());
    // A stored value that is not in the list selects its nearest neighbour: 16 gives index 4, and
    // 100 gives index 7 (128), being 28 away from it and 36 from 64. Pressing OK then stores 128.
    if (m_bStepDrive)
        m_comboMicroSteps->setCurrentIndex(AdvScannerRules::nearestMicroStep(a->GetD()));
    return TRUE;
}

// Everything is read into local variables first. The setters start after the last check, so a
// refusal cannot leave the axis half changed.
void CDlgAdvScanner::OnOK() {
    UTFn6* a = axis();
    short connector = 0, p = 0, i = 0, d = 0;
    LONG counts = 0;
    float distance = 0, stall = 0, microSteps = 0;
    DriveType type = DRIVE_MOTOR;
    if (!m_editConnector->Get(&connector, 1) || !m_editCounts->Get(&counts, 1) ||
        !m_editDistance->Get(&distance, 1) || !m_editP->Get(&p, 1) || !m_editI->Get(&i, 1))
        return;
    // For a step drive the hidden D edit is not consulted, so its content cannot block OK. A list
    // with no selection does.
    if (m_bStepDrive) {
        if (m_comboMicroSteps->currentIndex() < 0)
            return;
        microSteps = std::trunc(AdvScannerRules::microStepValue(m_comboMicroSteps->currentIndex()));
    } else if (!m_editD->Get(&d, 1)) {
        return;
    }
    if (!m_comboDrive->Get(&type, 1) || !m_editStall->Get(&stall, 1))
        return;
    // With valid values but no axis the dialog closes as accepted and stores nothing.
    if (!a) {
        done(IDOK);
        return;
    }
    a->SetEncoder(short(connector - 1));
    a->SetName(m_editName->text());
    a->SetCalibEncoderCounts(counts);
    // The distance is kept in whole units, cut and not rounded: 100.7 becomes 100.
    a->SetCalibDistance(std::trunc(distance));
    a->SetDifferentialInputs(m_differential->isChecked());
    // The direction is stored as a sign; OnInitDialog() reads any negative value as reverse.
    a->SetDirection(m_reverse->isChecked() ? -1 : 1);
    a->ReverseEncoderWires(m_invert->isChecked());
    a->SetP(p);
    a->SetI(i);
    // The D term carries the micro-step number for a step drive, with 0 for "Off", and the typed
    // gain for a servo drive.
    a->SetD(m_bStepDrive ? microSteps : float(d));
    a->EnableDirectionalLimits(m_directional->isChecked());
    a->SetDriveType(type);
    a->SetStall(stall);
    done(IDOK);
}
