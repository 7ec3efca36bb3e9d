/*
 * Builds the property page on which one ultrasonic channel is edited, and moves the channel's
 * values between the document context and the controls. LoadContext fills the controls from the
 * current channel; SaveContext goes the other way in two steps, where readValues collects and
 * checks the input in a Values record and writeValues changes the channel only if that succeeded.
 * The two gate boxes are views on the gate ids in m_slots, which loading assigns and saving may
 * change. m_bTwinMode and m_bTofdMode are shared by loading, saving and the selection handlers, so
 * they must be current before values are read. Next, Prev, Test and the DAC and delay commands
 * apply the page first and stop when that is refused.
 */
#include "CCfgChanPanPage.h"

#include "setora/controls/CComboBase.h"
#include "setora/controls/CComboData.h"
#include "setora/controls/CComboFloat.h"
#include "setora/controls/CEditBaseGate.h"
#include "setora/controls/CEditCaps.h"
#include "setora/controls/CEditFixed.h"
#include "setora/controls/CEditFloat.h"
#include "setora/controls/CfgControlBuilder.h"
#include "setora/controls/CfgHelpText.h"
#include "setora/controls/SpinButton.h"
#include "setora/dialogs/CDlgTestChan.h"
#include "setora/framework/CCfgApp.h"
#include "setora/framework/CCfgDoc.h"
#include "setora/framework/CCfgMainFrame.h"
#include "setora/framework/CCfgPropertySheet.h"

#include "outside/corvat/CUTContext.h"
#include "platform/MessageBox.h"
#include "platform/Profile.h"
#include "platform/StringTable.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <cmath>

using namespace ChanPanRules;

namespace {

// Control identifiers of the page.
enum : int {
    // These numbers also serve as keys of the help strings below: SetHelpText starts from the
    // control id and looks up the text of the same number. Renumbering a control therefore means
    // renumbering its string too.
    IDC_VELOCITY = 12049,
    IDC_PRF = 11216,
    IDC_VOLTAGE = 12038,
    IDC_VELOCITY_TYPE = 11215,
    IDC_TX_SKEW = 12053,
    IDC_RX_SKEW = 11563,
    IDC_TX_Y = 11567,
    IDC_TX_X = 11564,
    IDC_RX_Y = 12062,
    IDC_RX_X = 12060,
    IDC_TX_ANGLE = 11569,
    IDC_RX_ANGLE = 12064,
    IDC_DAC_CURVE = 11234,
    IDC_IF_GAIN = 11500,
    IDC_RECT = 11230,
    IDC_DELAY = 11429,
    IDC_RFF = 11232,
    IDC_LPF = 11224,
    IDC_HPF = 11227,
    IDC_PULSE = 11430,
    IDC_DIGFREQ = 11217,
    IDC_AVG = 11431,
    IDC_TX = 11417,
    IDC_RX = 11214,
    IDC_GAIN = 11428,
    IDC_UNITS1 = 11470,
    IDC_UNITS2 = 11471,
    IDC_UNITS_LABEL1 = 11475,
    IDC_UNITS_LABEL2 = 11476,
    IDC_DAC_ON = 11549,
    IDC_SETUP_IF = 12013,
    IDC_CORRECTION = 12006,
    IDC_TWIN = 12041,
    IDC_WIDTH1 = 11237,
    IDC_WIDTH2 = 11420,
    IDC_START1 = 11235,
    IDC_START2 = 11419,
    IDC_LEVEL1 = 11413,
    IDC_LEVEL2 = 11421,
    IDC_REC = 11414,
    IDC_GATE1 = 11416,
    IDC_GATE2 = 11422,
    IDC_STORE1 = 12149,
    IDC_STORE2 = 12150,
    IDC_FUNCTION1 = 11433,
    IDC_FUNCTION2 = 11418,
    IDC_LABEL_TX = 12042,
    IDC_LABEL_VELOCITY = 12045,
    IDC_LABEL_SKIP = 12018,
    IDC_LABEL_LEVEL = 11645,
    IDC_LABEL_REC = 40018,
    IDC_LABEL_COL_TX = 12046,
    IDC_LABEL_COL_RX = 12047,
    IDC_LABEL_X = 12079,
    IDC_LABEL_Y = 12043,
    IDC_SPIN_LEVEL = 11456,
    IDC_SPIN_IF_GAIN = 11647,
    IDC_PREV = 11434,
    IDC_NEXT = 11436,
    IDC_DELETE = 11541,
    IDC_ADD = 11548,
    IDC_TEST = 11559,
    IDC_DAC_EDIT = 11432,
    IDC_DAC_NEW = 12125,
    IDC_PROBE_DELAY = 12126,
    // A string id rather than a control: SetHelpText uses it for the transmit X edit in TOFD mode,
    // when that edit holds the probe separation.
    IDC_TOFD_PCS_HELP = 11566,
    IDS_PARALLEL_HELP = 12007,
    // A button of the DAC page, not of this one. OnDacNew sends its click there after switching
    // pages.
    IDC_DAC_PAGE_NEW = 11439,
};

constexpr UINT IDS_DELETE_LAST_CHANNEL = 65131;
constexpr UINT IDS_DELETE_CHANNEL = 65107;
// Shares its number with the velocity type combo, so the message shown by readValues when no type
// is selected is the help text of that combo.
constexpr UINT IDS_SELECT_VELOCITY_TYPE = IDC_VELOCITY_TYPE;

// The texts are UTF-8, with \xc2\xb5 spelling the micro sign. The delete question is used as a
// printf format by ConfirmDeleteChannel, so it must keep exactly one integer conversion.
const StringTableRegistrar g_strings{
    {IDS_DELETE_LAST_CHANNEL, "Delete Error!\n\nAt least one channel must be defined"},
    {IDS_DELETE_CHANNEL, "Do you really want to delete channel %d"},
    {11417, "Enter the transmit probe number (which is also receive in single mode)"},
    {12041, "Toggle single/twin crystal mode"},
    {11214, "Enter the receive probe number"},
    {11428, "Enter the gain in dB"},
    {11430, "Enter the width of probe firing pulse in ns"},
    {11217, "Select digitisation frequency in MHz"},
    {11431, "Select the signal averaging"},
    {11215, "Select the material velocity type (as defined in the System page)"},
    {12049, "Enter the material velocity in m/s"},
    {11216, "Enter the Pulse Repetition Frequency (PRF) in Hz"},
    {12038, "Enter the HT Voltage in Volts"},
    {11429, "Enter the probe delay in \xc2\xb5s"},
    {12126, "Calibrate the probe delay using cursors on live A-scan (pulse echo channel/gates only)"},
    {11227, "Select the high-pass filter in MHz"},
    {11224, "Select the low-pass filter in MHz"},
    {11230, "Select the signal rectifier mode"},
    {11232, "Select the post-rectifier smoothing filter"},
    {11549, "Toggle use of DAC curve"},
    {11234, "Select the DAC curve"},
    {12125, "Create a new DAC curve"},
    {11432, "Edit the assigned DAC curve"},
    {12006, "Check this field to enable skip correction"},
    {12007,
     "Check this field for parallel scans i.e. B-scan (direction of scan is parallel to the ultrasonic "
     "beam)"},
    {11416, "Check this field access the gate parameters"},
    {11422, "Check this field access the gate parameters"},
    {11235, "Enter the gate start value"},
    {11419, "Enter the gate start value"},
    {11237, "Enter the gate width"},
    {11420, "Enter the gate width"},
    {11470, "Select the timebase units for all gates defined on this channel"},
    {11471, "Select the timebase units for all gates defined on this channel"},
    {11413, "Enter the gate threshold level (only used for Pulse Echo)"},
    {11421, "Enter the gate threshold (only used for pulse echo)"},
    {11500, "Enter the gain (in dB) to use when searching for an interface signal/trigger"},
    {11433, "Select the gate functionality"},
    {11418, "Select the gate functionality"},
    {12013, "Tick this field to setup Interface trigger i.e. A-scan scale uses couplant velocity"},
    {12149, "Check to store RF in addition to amplitude/range information"},
    {11564, "Enter the X-axis (primary) offset"},
    {12060, "Enter the X-axis (primary) offset"},
    {11566, "Enter the Probe Centre Seperation (PCS)"},
    {11567, "Enter the Y-axis (secondary) offset"},
    {12062, "Enter the Y-axis (secondary) offset"},
    {11569, "Enter the beam angle"},
    {12064, "Enter the beam angle"},
    {11434, "Display previous channel parameters"},
    {11436, "Display next channel parameters"},
    {11541, "Delete the current channel"},
    {11548, "Adds a new channel (after the current channel)"},
    {11559, "Test the channel/gate settings by displaying a scrolling list of threshold breaking indications "
            "(pulse-echo channel/gates only)"},
};

// An id of 0 means the label gets no control id, which suits captions that are not looked up
// later.
QLabel* label(const QString& text, QWidget* parent, int id = 0) {
    auto* l = new QLabel(text, parent);
    if (id)
        Cfg::setControlId(l, id);
    return l;
}

using Cfg::makeControl;

QPushButton* button(const QString& text, QWidget* parent, int id) {
    auto* b = makeControl<QPushButton>(text, parent, id);
    // Qt makes push buttons inside a dialog auto-default, so without this pressing Enter in an
    // edit could click one of them.
    b->setAutoDefault(false);
    return b;
}

bool isTofdFunction(int f) {
    return f == FnTofd;
}

} // namespace

// The values a save reads, in the order it reads them.
struct CCfgChanPanPage::Values {
    // All fields start at zero, and readValues leaves that zero where a value does not apply: the
    // curve when DAC is off, receive X in twin TOFD mode, both skews without free skew.
    short tx = 0, rx = 0;
    float gain = 0;
    short averages = 0;
    float digFreq = 0;
    short pulse = 0;
    float lowPass = 0, highPass = 0, smoothing = 0;
    int rect = 0;
    float delay = 0;
    short prf = 0, voltage = 0;
    float velocity = 0;
    short dac = 0;
    float txX = 0, rxX = 0, txY = 0, rxY = 0, rxAngle = 0, txAngle = 0, rxSkew = 0, txSkew = 0;
    // One entry per gate box, with the same index as m_gate and m_slots.id. For a gate that is off
    // only the two flags are filled; the numbers keep their defaults and must not be written.
    struct Gate {
        bool on = false;
        float start = 0, width = 0;
        short level = 0;
        int function = 0;
        bool store = false;
    } gate[2];
    float ifGain = 0;
    // Set when a gate that is on has the interface function. writeValues then picks DAC trigger 1
    // or 2 instead of leaving it at 0.
    bool interfacePresent = false;
    float recThreshold = 0;
};

// One set of hooks for all pages, created on first use. OnTestChan calls testChannel from here in
// place of the modal test dialog when it is set.
CCfgChanPanPage::Hooks& CCfgChanPanPage::hooks() {
    static Hooks h;
    return h;
}

CCfgChanPanPage::CCfgChanPanPage(UINT templateId, QWidget* parent)
    : CCfgPropertyPage(templateId, parent), m_nTemplate(templateId) {
    setWindowTitle(QStringLiteral("Channel"));
    // Read when the page is created, with 0 as default. When set, updateSmoothing keeps the
    // smoothing filter available even for rectify type 0.
    m_bAlwaysRect =
        Profile::getInt(QStringLiteral("Hardware"), QStringLiteral("AlwaysRect"), 0) ? TRUE : FALSE;
    build();
}

CCfgChanPanPage::~CCfgChanPanPage() = default;

// ---- Building the template -------------------------------------------------------------------------

QWidget* CCfgChanPanPage::withSpin(CEditBase* edit, int spinId, SpinButton** spinOut) {
    // Callers place and hide the returned row, not the edit itself, as with m_rowLevel and
    // m_rowIfGain.
    return Cfg::editWithSpin(this, edit, spinId, spinOut);
}

// Creates the controls that the loading, saving and mode methods use, mostly without null checks,
// so it has to run in the constructor before any of them.
void CCfgChanPanPage::build() {
    auto* grid = new QGridLayout(this);
    grid->addWidget(buildUltrasonic(), 0, 0);
    grid->addWidget(buildFilters(), 0, 1);
    grid->addWidget(buildDac(), 0, 2);
    grid->addWidget(buildGate(0), 1, 0);
    grid->addWidget(buildGate(1), 1, 1);
    grid->addWidget(buildProbes(), 1, 2);
    grid->addWidget(buildButtons(), 2, 0, 1, 3);
}

// The edits for voltage, PRF and velocity and the velocity combo are created in both variants and
// hidden where they do not apply. Their member pointers are thus valid whatever IsSingleChan
// returns.
QWidget* CCfgChanPanPage::buildUltrasonic() {
    auto* box = new QGroupBox(QStringLiteral("Ultrasonic"), this);
    auto* g = new QGridLayout(box);
    m_labelTx = label(QStringLiteral("Tx"), box, IDC_LABEL_TX);
    m_editTx = makeControl<CEditTxRx>(box, IDC_TX);
    m_checkRx = makeControl<QCheckBox>(QStringLiteral("Rx"), box, IDC_TWIN);
    m_editRx = makeControl<CEditTxRx>(box, IDC_RX);
    m_editGain = makeControl<CEditGain>(box, IDC_GAIN);
    m_editPulse = makeControl<CEditPulse>(box, IDC_PULSE);
    m_comboDigFreq = makeControl<CComboDigFreq>(box, IDC_DIGFREQ);
    m_comboAvg = makeControl<CComboAvg>(box, IDC_AVG);
    m_comboVelocity = new CComboVelocity(box);
    Cfg::setControlId(m_comboVelocity, IDC_VELOCITY_TYPE);
    m_editVelocity = makeControl<CEditVelocity>(box, IDC_VELOCITY);
    m_editDelay = makeControl<CEditDelay>(box, IDC_DELAY);
    m_buttonDelay = button(QStringLiteral("Delay"), box, IDC_PROBE_DELAY);
    m_editVoltage = makeControl<CEditVoltage>(box, IDC_VOLTAGE);
    m_editPrf = makeControl<CEditPRF>(box, IDC_PRF);

    // r moves on in the call that fills the last cell of a row, so a new cell belongs before the
    // call containing r++.
    int r = 0;
    g->addWidget(m_labelTx, r, 0);
    g->addWidget(withSpin(m_editTx, 0), r, 1);
    g->addWidget(m_checkRx, r, 2);
    g->addWidget(withSpin(m_editRx, 0), r++, 3);
    g->addWidget(label(QStringLiteral("Gain"), box), r, 0);
    g->addWidget(withSpin(m_editGain, 0), r, 1);
    g->addWidget(label(QStringLiteral("Pulse"), box), r, 2);
    g->addWidget(withSpin(m_editPulse, 0), r++, 3);
    g->addWidget(label(QStringLiteral("Digitiser"), box), r, 0);
    g->addWidget(m_comboDigFreq, r, 1);
    g->addWidget(label(QStringLiteral("Averaging"), box), r, 2);
    g->addWidget(m_comboAvg, r++, 3);
    g->addWidget(label(QStringLiteral("Velocity"), box, IDC_LABEL_VELOCITY), r, 0);
    // With a single channel the velocity is typed as a number. Otherwise a velocity type is
    // chosen, and readValues looks up its speed in the system info.
    if (IsSingleChan()) {
        g->addWidget(withSpin(m_editVelocity, 0), r, 1);
        m_comboVelocity->hide();
    } else {
        g->addWidget(m_comboVelocity, r, 1);
        // The multi-channel template carries the single-channel edits without buddies, unused.
        m_editVelocity->hide();
    }
    g->addWidget(m_buttonDelay, r, 2);
    g->addWidget(withSpin(m_editDelay, 0), r++, 3);
    if (IsSingleChan()) {
        g->addWidget(label(QStringLiteral("Voltage"), box), r, 0);
        g->addWidget(withSpin(m_editVoltage, 0), r, 1);
        g->addWidget(label(QStringLiteral("PRF"), box), r, 2);
        g->addWidget(withSpin(m_editPrf, 0), r++, 3);
    } else {
        m_editVoltage->hide();
        m_editPrf->hide();
    }
    return box;
}

// The filter combos stay empty here because their contents depend on the digitiser frequency;
// fillFilters supplies them.
QWidget* CCfgChanPanPage::buildFilters() {
    // In a Qt group box title a single ampersand marks a shortcut letter, so a visible one is
    // written twice.
    auto* box = new QGroupBox(
        IsSingleChan() ? QStringLiteral("Rectification") : QStringLiteral("Filters && Rectification"), this);
    auto* g = new QGridLayout(box);
    m_comboHpf = makeControl<CComboHPF>(box, IDC_HPF);
    m_comboLpf = makeControl<CComboLPF>(box, IDC_LPF);
    m_comboRect = makeControl<CComboRectMode>(box, IDC_RECT);
    m_comboRff = makeControl<CComboRFF>(box, IDC_RFF);
    g->addWidget(label(QStringLiteral("High Pass"), box), 0, 0);
    g->addWidget(m_comboHpf, 0, 1);
    g->addWidget(label(QStringLiteral("Low Pass"), box), 1, 0);
    g->addWidget(m_comboLpf, 1, 1);
    g->addWidget(label(IsSingleChan() ? QStringLiteral("Mode") : QStringLiteral("Rectifier"), box), 2, 0);
    g->addWidget(m_comboRect, 2, 1);
    g->addWidget(label(QStringLiteral("Frequency"), box), 3, 0);
    g->addWidget(m_comboRff, 3, 1);
    return box;
}

QWidget* CCfgChanPanPage::buildDac() {
    auto* box = new QGroupBox(QStringLiteral("DAC"), this);
    auto* g = new QGridLayout(box);
    m_checkDac = makeControl<QCheckBox>(QStringLiteral("DAC"), box, IDC_DAC_ON);
    m_comboDac = makeControl<CComboDAC>(box, IDC_DAC_CURVE);
    m_buttonDacNew = button(QStringLiteral("New"), box, IDC_DAC_NEW);
    m_buttonDacEdit = button(QStringLiteral("Edit"), box, IDC_DAC_EDIT);
    // The captions of this label and of the check box below are replaced by UpdateTofdMode, since
    // the same box means skip correction in one mode and a parallel scan in the other.
    m_labelSkip = label(QStringLiteral("Skip"), box, IDC_LABEL_SKIP);
    m_checkCorrection = makeControl<QCheckBox>(QStringLiteral("Correction"), box, IDC_CORRECTION);
    g->addWidget(m_checkDac, 0, 0);
    g->addWidget(label(QStringLiteral("Curve"), box), 0, 1);
    g->addWidget(m_comboDac, 0, 2);
    g->addWidget(m_buttonDacNew, 1, 1);
    g->addWidget(m_buttonDacEdit, 1, 2);
    g->addWidget(m_labelSkip, 2, 0);
    g->addWidget(m_checkCorrection, 2, 1, 1, 2);
    return box;
}

// Both slots get the same basic controls. Slot 0 additionally carries the interface gain, the
// record threshold and the Setup Interface box, which have no counterpart in slot 1.
QWidget* CCfgChanPanPage::buildGate(int slot) {
    GateControls& gc = m_gate[slot];
    const bool first = slot == 0;
    gc.box = new QGroupBox(this);
    auto* g = new QGridLayout(gc.box);
    gc.on = makeControl<QCheckBox>(first ? QStringLiteral("Gate #1") : QStringLiteral("Gate #2"), gc.box,
                                   first ? IDC_GATE1 : IDC_GATE2);
    gc.start = makeControl<CEditGateStart>(gc.box, first ? IDC_START1 : IDC_START2);
    gc.width = makeControl<CEditGateWidth>(gc.box, first ? IDC_WIDTH1 : IDC_WIDTH2);
    gc.level = makeControl<CEditThreshold>(gc.box, first ? IDC_LEVEL1 : IDC_LEVEL2);
    gc.units = makeControl<QComboBox>(gc.box, first ? IDC_UNITS1 : IDC_UNITS2);
    gc.unitsLabel = label(QString(), gc.box, first ? IDC_UNITS_LABEL1 : IDC_UNITS_LABEL2);
    gc.function = makeControl<CComboDisplayMode>(gc.box, first ? IDC_FUNCTION1 : IDC_FUNCTION2);
    gc.store =
        makeControl<QCheckBox>(QStringLiteral("Store A-scan"), gc.box, first ? IDC_STORE1 : IDC_STORE2);

    int r = 0;
    g->addWidget(gc.on, r++, 0, 1, 3);
    g->addWidget(label(QStringLiteral("Start"), gc.box), r, 0);
    g->addWidget(withSpin(gc.start, 0), r, 1);
    g->addWidget(gc.units, r++, 2);
    g->addWidget(label(QStringLiteral("Width"), gc.box), r, 0);
    g->addWidget(withSpin(gc.width, 0), r, 1);
    g->addWidget(gc.unitsLabel, r++, 2);
    if (first && !IsSingleChan())
        gc.unitsLabel->hide();
    if (first) {
        m_labelLevel = label(QStringLiteral("Level"), gc.box, IDC_LABEL_LEVEL);
        g->addWidget(m_labelLevel, r, 0);
        m_rowLevel = withSpin(gc.level, IDC_SPIN_LEVEL, &m_spinLevel);
        m_editIfGain = makeControl<CEditGain>(gc.box, IDC_IF_GAIN);
        // The interface gain takes the place of the level; the two are never shown together.
        m_rowIfGain = withSpin(m_editIfGain, IDC_SPIN_IF_GAIN, &m_spinIfGain);
        g->addWidget(m_rowLevel, r, 1);
        g->addWidget(m_rowIfGain, r, 1);
        m_labelRec = label(QStringLiteral("Rec"), gc.box, IDC_LABEL_REC);
        m_editRecThreshold = makeControl<CEditFloat>(gc.box, IDC_REC);
        m_rowRec = withSpin(m_editRecThreshold, 0, &m_spinRec);
        // The record caption and its edit share one container, so OnInitDialog can show or hide
        // both through m_rowRecSpin.
        auto* rec = new QWidget(gc.box);
        auto* h = new QHBoxLayout(rec);
        h->setContentsMargins(0, 0, 0, 0);
        h->addWidget(m_labelRec);
        h->addWidget(m_rowRec);
        m_rowRecSpin = rec;
        g->addWidget(rec, r++, 2);
    } else {
        g->addWidget(label(QStringLiteral("Level"), gc.box), r, 0);
        g->addWidget(withSpin(gc.level, 0), r++, 1);
    }
    g->addWidget(label(QStringLiteral("Function"), gc.box), r, 0);
    g->addWidget(gc.function, r++, 1, 1, 2);
    if (first) {
        m_checkSetupIf = makeControl<QCheckBox>(QStringLiteral("Setup Interface"), gc.box, IDC_SETUP_IF);
        // "Store A-scan" shares its place with "Setup Interface".
        g->addWidget(m_checkSetupIf, r, 0, 1, 3);
    }
    // In slot 0 the row counter was not advanced after Setup Interface, which puts both boxes in
    // the same cell. OnSelchangeGate1DisplayMode sets the visibility of each from the gate
    // function.
    g->addWidget(gc.store, r++, 0, 1, 3);
    // A group box does not paint its own background by default, so the gate colours placed in the
    // palette would otherwise not appear.
    gc.box->setAutoFillBackground(true);
    return gc.box;
}

// Grid column 1 holds the transmit values and column 2 the receive values. The mm in the X and Y
// captions is only a starting text; UpdateTofdMode puts in the units of the scan axes.
QWidget* CCfgChanPanPage::buildProbes() {
    auto* box = new QGroupBox(QStringLiteral("Probes && Offsets"), this);
    auto* g = new QGridLayout(box);
    m_labelColTx = label(QStringLiteral("Tx/Rx"), box, IDC_LABEL_COL_TX);
    m_labelColRx = label(QStringLiteral("Rx"), box, IDC_LABEL_COL_RX);
    m_labelX = label(QStringLiteral("X (mm)"), box, IDC_LABEL_X);
    m_labelY = label(QStringLiteral("Y (mm)"), box, IDC_LABEL_Y);
    m_editTxX = makeControl<CEditFloat>(box, IDC_TX_X);
    m_editTxY = makeControl<CEditFloat>(box, IDC_TX_Y);
    m_editTxAngle = makeControl<CEditFloat>(box, IDC_TX_ANGLE);
    m_editTxSkew = makeControl<CEditFloat>(box, IDC_TX_SKEW);
    m_editRxX = makeControl<CEditFloat>(box, IDC_RX_X);
    m_editRxY = makeControl<CEditFloat>(box, IDC_RX_Y);
    m_editRxAngle = makeControl<CEditFloat>(box, IDC_RX_ANGLE);
    m_editRxSkew = makeControl<CEditFloat>(box, IDC_RX_SKEW);
    g->addWidget(m_labelColTx, 0, 1);
    g->addWidget(m_labelColRx, 0, 2);
    g->addWidget(m_labelX, 1, 0);
    g->addWidget(withSpin(m_editTxX, 0), 1, 1);
    g->addWidget(withSpin(m_editRxX, 0), 1, 2);
    g->addWidget(m_labelY, 2, 0);
    g->addWidget(withSpin(m_editTxY, 0), 2, 1);
    g->addWidget(withSpin(m_editRxY, 0), 2, 2);
    g->addWidget(label(QStringLiteral("Angle (\u00b0)"), box), 3, 0);
    g->addWidget(withSpin(m_editTxAngle, 0), 3, 1);
    g->addWidget(withSpin(m_editRxAngle, 0), 3, 2);
    g->addWidget(label(QStringLiteral("Skew (\u00b0)"), box), 4, 0);
    g->addWidget(withSpin(m_editTxSkew, 0), 4, 1);
    g->addWidget(withSpin(m_editRxSkew, 0), 4, 2);
    return box;
}

QWidget* CCfgChanPanPage::buildButtons() {
    auto* row = new QWidget(this);
    auto* h = new QHBoxLayout(row);
    h->setContentsMargins(0, 0, 0, 0);
    m_buttonPrev = button(QStringLiteral("<< Prev <<"), row, IDC_PREV);
    m_buttonNext = button(QStringLiteral(">> Next >>"), row, IDC_NEXT);
    h->addWidget(m_buttonPrev);
    h->addWidget(m_buttonNext);
    // Without these two buttons in the single-channel variant, code that touches m_buttonDelete
    // must accept null, as setEnabled does.
    if (!IsSingleChan()) {
        m_buttonDelete = button(QStringLiteral("Delete"), row, IDC_DELETE);
        m_buttonAdd = button(QStringLiteral("Add"), row, IDC_ADD);
        h->addWidget(m_buttonDelete);
        h->addWidget(m_buttonAdd);
    }
    m_buttonTest = button(QStringLiteral("Test..."), row, IDC_TEST);
    h->addWidget(m_buttonTest);
    h->addStretch();
    // Apply and Close carry framework ids that OnCommand below does not list, so their clicks go
    // on to the base class.
    h->addWidget(button(QStringLiteral("Apply"), row, int(Cfg::IdApplyNow)));
    h->addWidget(button(QStringLiteral("Close"), row, int(Cfg::IdClose)));
    return row;
}

// ---- Helpers -----------------------------------------------------------------------------------------

UTFn7* CCfgChanPanPage::channel() const {
    // Looked up on each call rather than kept, because the channel number changes and channels are
    // added and removed. Callers must expect null when there is no context or no such channel.
    CUTContext* ctx = context();
    return ctx ? ctx->GetChannel(GetChannel()) : nullptr;
}

// Without a context the technique is reported as 0.
int CCfgChanPanPage::technique() const {
    CUTContext* ctx = context();
    return ctx ? int(ctx->GetTechnique()) : 0;
}

BOOL CCfgChanPanPage::freeSkew() const {
    CCfgDoc* doc = GetDocPtr();
    return doc && doc->GetFreeSkew() ? TRUE : FALSE;
}

BOOL CCfgChanPanPage::modelessSheet() const {
    CCfgPropertySheet* sheet = GetSheet();
    return sheet && sheet->GetModeless() ? TRUE : FALSE;
}

BOOL CCfgChanPanPage::scanning() const {
    // An unset hook counts as not scanning, so docChanged and the A-scan update in SaveContext
    // then run normally.
    auto& h = CCfgPropertySheet::hooks();
    return h.scanning && h.scanning() ? TRUE : FALSE;
}

bool CCfgChanPanPage::tubeGrid() const {
    CCfgApp* app = CCfgApp::GetApp();
    return app && app->IsTubeGrid();
}

void CCfgChanPanPage::setEnabled(QWidget* w, bool on) {
    if (w)
        w->setEnabled(on);
}

// Disables as well as hides, so a control that does not apply to the current gate function cannot
// take input either.
void CCfgChanPanPage::setShownEnabled(QWidget* w, bool on) {
    if (!w)
        return;
    w->setVisible(on);
    w->setEnabled(on);
}

void CCfgChanPanPage::refreshTitle() {
    CCfgDoc* doc = GetDocPtr();
    // QString::asprintf reads %s as UTF-8. The temporary byte array lives until the end of the
    // whole expression, so its pointer stays valid during the call.
    const QString title =
        QString::asprintf("%s - Channel %d", doc ? doc->GetTitle().toUtf8().constData() : "", GetChannel());
    SetTitle(title.toUtf8().constData());
}

// The three filter lists belong to one digitiser frequency, and m_fDigFreqShown records which.
// LoadContext and SaveContext compare against it and refill only on a change, so filling a list
// elsewhere would break that check.
void CCfgChanPanPage::fillFilters(float digFreq) {
    m_comboLpf->Init(digFreq);
    m_comboHpf->Init(digFreq);
    m_comboRff->Init(digFreq);
    m_fDigFreqShown = digFreq;
}

// The Gate check box itself is left out on purpose of the list: if it were disabled with the rest,
// a gate that is off could not be switched on again. The interface gain belongs to slot 0 only.
void CCfgChanPanPage::enableSlot(int slot, bool on) {
    GateControls& gc = m_gate[slot];
    for (QWidget* w : {static_cast<QWidget*>(gc.start), static_cast<QWidget*>(gc.width),
                       static_cast<QWidget*>(gc.level), static_cast<QWidget*>(gc.function),
                       static_cast<QWidget*>(gc.store), static_cast<QWidget*>(gc.units)})
        setEnabled(w, on);
    if (slot == 0)
        setEnabled(m_editIfGain, on);
}

// The check box needs at least one existing curve, while the curve list and Edit follow m_bDacOn.
// Set that flag before calling; New stays untouched because it is how a first curve is made.
void CCfgChanPanPage::updateDacControls() {
    CUTContext* ctx = context();
    setEnabled(m_checkDac, ctx && ctx->GetNumDACCurves() > 0);
    setEnabled(m_comboDac, m_bDacOn);
    setEnabled(m_buttonDacEdit, m_bDacOn);
}

void CCfgChanPanPage::updateSmoothing(int rectType) {
    CUTCaps* caps = GetUTCaps();
    const bool rectModes = caps && caps->GetNumRect() != 0;
    // Two conditions must hold: the signal is rectified, by type or by the AlwaysRect setting, and
    // the hardware offers rectifier modes. Type 0 without AlwaysRect disables the filter, and so
    // does type 2 when GetNumRect is 0.
    setEnabled(m_comboRff, (rectType != 0 || m_bAlwaysRect) && rectModes);
}

void CCfgChanPanPage::updateAxisUnits() {
    // Index 0 is X and index 1 is Y. Each goes from scan axis to manipulator axis to units, and 3
    // remains when a link in that chain is absent.
    int units[2] = {3, 3};
    if (CUTContext* ctx = context()) {
        for (int i = 0; i < 2; ++i) {
            const CUTScanAxis* scan = ctx->GetScanInfo()->GetAxis(i);
            const UTFn6* axis = scan ? ctx->GetManip()->GetAxis(scan->GetAxisNumber()) : nullptr;
            if (axis)
                units[i] = axis->GetAxisUnits();
        }
    }
    // Gives both edits of a row the range that offsetRange returns for the unit. For a range of
    // 1000 the last two arguments become 1000 / 1000 = 1 and 1000 / 20 = 50, the figures
    // OnInitDialog uses for unit 3.
    const auto limits = [](CEditFloat* a, CEditFloat* b, int unit) {
        const float r = offsetRange(unit);
        for (CEditFloat* e : {a, b}) {
            // The number is taken out before Init and put back afterwards. It is not converted, so
            // 20 stays 20 under the new unit.
            const float v = e->GetFloat();
            e->Init(-r, r, r / 1000, r / 20);
            e->Set(v);
        }
    };
    // Rows are set up again only when their unit really changed; m_nXUnits and m_nYUnits also
    // supply the caption units in UpdateTofdMode.
    if (units[0] != m_nXUnits) {
        m_nXUnits = units[0];
        limits(m_editTxX, m_editRxX, m_nXUnits);
    }
    if (units[1] != m_nYUnits) {
        m_nYUnits = units[1];
        limits(m_editTxY, m_editRxY, m_nYUnits);
    }
}

// Called after a channel was added or deleted. The main frame is not notified while a scan is
// running.
void CCfgChanPanPage::docChanged() {
    if (scanning())
        return;
    if (CCfgMainFrame* frame = CCfgMainFrame::GetMainFrame())
        frame->OnDocChange();
}

BOOL CCfgChanPanPage::ascanSetChannel(int number) {
    CCfgMainFrame* frame = CCfgMainFrame::GetMainFrame();
    CAscanDlgBar* bar = frame ? frame->GetAscanDlgBar() : nullptr;
    // A missing A-scan bar counts as success; otherwise SetChannel would fail whenever no bar is
    // present.
    return bar ? bar->SetChannel(number) : TRUE;
}

int CCfgChanPanPage::gate1Function() const {
    // Stays -1 when Get stores nothing.
    int f = -1;
    m_gate[0].function->Get(&f, 0);
    return f;
}

int CCfgChanPanPage::gate2Function() const {
    int f = -1;
    m_gate[1].function->Get(&f, 0);
    return f;
}

// Saves what is on screen before a command moves to another channel, page or dialog. FALSE means
// the save was refused, and the caller must stay where it is.
BOOL CCfgChanPanPage::applyFirst() {
    return OnApply();
}

QColor CCfgChanPanPage::gate1Colour() const {
    // Slot id -1 is the interface gate and shows in cyan. Every other gate in the first box is
    // yellow, the fixed colour of the second box.
    return m_slots.id[0] == -1 ? QColor(0, 255, 255) : QColor(255, 255, 0);
}

// ---- Initialisation and activation ------------------------------------------------------------------

BOOL CCfgChanPanPage::OnInitDialog() {
    // Sets ranges and list contents only; the channel's own values arrive through LoadContext.
    // OnSetActive calls this if the page was not yet initialised.
    const int t = technique();
    const bool line = t == UT_LINE_SCAN;
    // The record threshold is offered only for line scans.
    m_rowRecSpin->setVisible(line);

    CCfgPropertyPage::OnInitDialog();
    m_comboAvg->Init();
    m_comboDigFreq->Init();
    m_comboRect->Init();
    // 0 is a placeholder: LoadContext refills the lists as soon as the channel's frequency differs
    // from it.
    fillFilters(0);

    for (CEditFloat* e : {m_editTxX, m_editTxY, m_editRxX, m_editRxY})
        e->Init(-1000, 1000, 1, 50);
    // Must agree with the ranges just set. updateAxisUnits compares the axis units with these
    // members and leaves the edits alone when they match.
    m_nXUnits = m_nYUnits = 3;
    for (CEditFloat* e : {m_editTxAngle, m_editRxAngle})
        e->Init(-90, 90, 1, 10);
    for (CEditFloat* e : {m_editTxSkew, m_editRxSkew})
        e->Init(-180, 180, 1, 10);
    const QByteArray recMessage = editMessage("Record threshold must be between 0%% and 100%%").toUtf8();
    m_editRecThreshold->Init(0, 100, 1, 10, recMessage.constData(), "%");

    m_gate[0].function->Init(t, TRUE);
    m_gate[1].function->Init(t, FALSE);

    // The position in this list is the unit value itself: 0 is microseconds, 1 mm and 2 inches.
    // SetUnits uses the number as an index and writeValues stores it in the channel, so entries
    // must not be reordered.
    for (GateControls& gc : m_gate) {
        gc.units->clear();
        gc.units->addItem(QStringLiteral("\u00b5s"));
        gc.units->addItem(QStringLiteral("mm"));
        if (UTOffersInches(t))
            gc.units->addItem(QStringLiteral("\""));
    }

    // Without free skew the skew edits cannot be used, and readValues skips them as well, leaving
    // both skews at 0.
    if (!freeSkew()) {
        m_editTxSkew->setEnabled(false);
        m_editRxSkew->setEnabled(false);
    }
    if (!modelessSheet())
        m_rowRec->setEnabled(false);

    // The second box keeps this colour, whereas LoadContext chooses the colour of the first box
    // anew each time.
    QPalette p2 = m_gate[1].box->palette();
    p2.setColor(QPalette::Window, QColor(255, 255, 0));
    m_gate[1].box->setPalette(p2);
    return TRUE;
}

BOOL CCfgChanPanPage::OnSetActive() {
    if (!initialised())
        OnInitDialog();
    // Filled on each activation rather than once, because curves can be created on the DAC page
    // while this page is in the background.
    m_comboDac->Init();
    updateAxisUnits();
    if (!CCfgPropertyPage::OnSetActive())
        return FALSE;
    refreshTitle();
    if (const UTFn7* c = channel()) {
        // Twin mode is derived from the probe ids: transmit 1 and receive 2 means twin, 1 and 1
        // means single. writeValues stores no separate flag.
        m_bTwinMode = c->GetRxProbeInfo()->GetID() != c->GetTxProbeInfo()->GetID();
        m_checkRx->setChecked(m_bTwinMode);
    }
    UpdateSingleTwinMode();
    // Has to follow UpdateSingleTwinMode, which enables the receive edit in twin mode and would
    // undo this lock.
    if (tubeGrid()) {
        for (QWidget* w : {static_cast<QWidget*>(m_editTx), static_cast<QWidget*>(m_checkRx),
                           static_cast<QWidget*>(m_editRx), static_cast<QWidget*>(m_editPulse),
                           static_cast<QWidget*>(m_comboDigFreq), static_cast<QWidget*>(m_comboAvg),
                           static_cast<QWidget*>(m_editDelay)})
            w->setEnabled(false);
    }
    return TRUE;
}

BOOL CCfgChanPanPage::SetChannel(int number) {
    // Each step runs only if the one before succeeded: accept the number, load the channel, move
    // the A-scan bar, then renew the title. The result tells whether all of them worked.
    BOOL ok = CCfgPropertyPage::SetChannel(number) ? TRUE : FALSE;
    if (ok)
        ok = LoadContext();
    if (ok && CCfgMainFrame::GetMainFrame())
        ok = ascanSetChannel(number);
    if (ok)
        refreshTitle();
    // LoadContext ticks the Rx box from the existing m_bTwinMode and does not work the mode out
    // itself. It is therefore settled here from the probe ids of the channel just loaded.
    if (const UTFn7* c = channel()) {
        m_bTwinMode = c->GetRxProbeInfo()->GetID() != c->GetTxProbeInfo()->GetID();
        m_checkRx->setChecked(m_bTwinMode);
        UpdateSingleTwinMode();
    }
    return ok;
}

// ---- Mode rules ----------------------------------------------------------------------------------------

void CCfgChanPanPage::UpdateSingleTwinMode() {
    // The check box is the source and the member follows it, so callers that derive the mode from
    // the channel must tick the box first.
    m_bTwinMode = m_checkRx->isChecked() ? TRUE : FALSE;
    const bool fs = freeSkew();
    if (m_bTwinMode) {
        m_labelTx->setText(QStringLiteral("Tx"));
        m_editRx->setEnabled(true);
        m_labelColTx->setText(QStringLiteral("Tx"));
        m_labelColRx->setEnabled(true);
        // In TOFD mode these edits stay disabled even for twin probes, because writeValues derives
        // the receive position and angle from the transmit column.
        for (QWidget* w : {static_cast<QWidget*>(m_editRxX), static_cast<QWidget*>(m_editRxY),
                           static_cast<QWidget*>(m_editRxAngle)})
            w->setEnabled(!m_bTofdMode);
        m_editRxSkew->setEnabled(fs);
    } else {
        m_labelTx->setText(QStringLiteral("Tx/Rx"));
        // In single mode one probe does both jobs, so the receive number mirrors the transmit
        // number and the receive column is locked. readValues applies the same rule to the values.
        m_editRx->setText(m_editTx->text());
        m_editRx->setEnabled(false);
        m_labelColTx->setText(QStringLiteral("Tx/Rx"));
        for (QWidget* w : {static_cast<QWidget*>(m_labelColRx), static_cast<QWidget*>(m_editRxX),
                           static_cast<QWidget*>(m_editRxY), static_cast<QWidget*>(m_editRxAngle),
                           static_cast<QWidget*>(m_editRxSkew)})
            w->setEnabled(false);
    }
}

void CCfgChanPanPage::UpdateTofdMode() {
    // A default axis object serves only to turn unit numbers into text; unit 0 falls back to mm.
    const UTFn6 axis;
    const QString xUnits = axis.GetUnitsText(m_nXUnits ? m_nXUnits : AXIS_MM);
    const QString yUnits = axis.GetUnitsText(m_nYUnits ? m_nYUnits : AXIS_MM);
    if (m_bTofdMode) {
        m_labelSkip->setText(QStringLiteral("Scan (TOFD)"));
        m_checkCorrection->setText(QStringLiteral("Parallel"));
        // In TOFD mode the transmit X edit no longer holds an offset but the distance between the
        // probes, which LoadContext and writeValues convert from and to offsets.
        m_labelX->setText(QStringLiteral("PCS (%1)").arg(xUnits));
        for (QWidget* w : {static_cast<QWidget*>(m_editRxX), static_cast<QWidget*>(m_editRxY),
                           static_cast<QWidget*>(m_editRxAngle)})
            w->setEnabled(false);
    } else {
        m_labelSkip->setText(QStringLiteral("Skip (PE)"));
        m_checkCorrection->setText(QStringLiteral("Correction"));
        m_labelX->setText(QStringLiteral("X (%1)").arg(xUnits));
        // Outside TOFD mode the receive column is open only for twin probes, and a tube grid keeps
        // it locked even then. In single mode its values would be replaced by the transmit ones.
        const bool on = m_bTwinMode && !tubeGrid();
        for (QWidget* w : {static_cast<QWidget*>(m_editRxX), static_cast<QWidget*>(m_editRxY),
                           static_cast<QWidget*>(m_editRxAngle)})
            w->setEnabled(on);
    }
    m_labelY->setText(QStringLiteral("Y (%1)").arg(yUnits));
    // The channel test covers pulse-echo gates only, as its help text says.
    m_buttonTest->setEnabled(!m_bTofdMode);
}

// Sets one unit for the whole channel: both gate boxes, their labels and the decimals of start and
// width follow it, and writeValues stores m_nGateUnits. A value outside the list, such as 2 where
// inches are not offered, yields an empty unit text.
void CCfgChanPanPage::SetUnits(int units) {
    m_nGateUnits = units;
    for (GateControls& gc : m_gate) {
        gc.units->setCurrentIndex(units);
        const QString text = units >= 0 && units < gc.units->count() ? gc.units->itemText(units) : QString();
        gc.unitsLabel->setText(text);
        const QByteArray u = text.toUtf8();
        for (CEditBaseGate* e :
             {static_cast<CEditBaseGate*>(gc.start), static_cast<CEditBaseGate*>(gc.width)}) {
            e->SetDP(gateDecimals(units));
            e->SetUnits(u.constData());
        }
    }
    // Probe delay calibration is available only while the gates are measured in mm (1) or inches
    // (2), not in microseconds (0).
    m_buttonDelay->setEnabled(units == 1 || units == 2);
}

void CCfgChanPanPage::OnSelchangeGate1Units() {
    SetUnits(m_gate[0].units->currentIndex());
}

void CCfgChanPanPage::OnSelchangeGate2Units() {
    // The units of every gate are those of the first box.
    (void)m_gate[1].units->currentIndex();
}

void CCfgChanPanPage::OnSelchangeGate1DisplayMode() {
    const int f = gate1Function();
    // Behind an interface gate the second gate does the measuring, so its function decides. Gate 1
    // on interface with gate 2 on TOFD switches TOFD mode on; in other cases gate 1 decides alone.
    m_bTofdMode = f == FnInterface ? isTofdFunction(gate2Function()) : isTofdFunction(f);
    m_labelLevel->setText(f == FnInterface ? QStringLiteral("Gain") : QStringLiteral("Level"));
    const bool iface = f == FnInterface;
    setShownEnabled(m_checkSetupIf, iface);
    // The gain and level rows occupy the same grid cell, so exactly one of them may be shown.
    setShownEnabled(m_rowIfGain, iface);
    setShownEnabled(m_rowLevel, !iface);
    setShownEnabled(m_gate[0].store, storesAscan(f));
    // The second gate is usable only when the first is the interface gate.
    GateControls& g2 = m_gate[1];
    for (QWidget* w :
         {static_cast<QWidget*>(g2.on), static_cast<QWidget*>(g2.function), static_cast<QWidget*>(g2.start),
          static_cast<QWidget*>(g2.width), static_cast<QWidget*>(g2.level), static_cast<QWidget*>(g2.units),
          static_cast<QWidget*>(g2.store)})
        w->setEnabled(iface);
    // Clearing the tick matters as well as disabling: the next save reads it and would otherwise
    // keep the second gate switched on.
    if (!iface)
        g2.on->setChecked(false);
    // Comes last because it sets captions and locks from the m_bTofdMode chosen above.
    UpdateTofdMode();
}

void CCfgChanPanPage::OnSelchangeGate2DisplayMode() {
    // Applies the same choice of deciding gate as the handler for gate 1, so both arrive at the
    // same TOFD mode.
    const int f = gate1Function() == FnInterface ? gate2Function() : gate1Function();
    m_bTofdMode = isTofdFunction(f);
    setShownEnabled(m_gate[1].store, storesAscan(f));
    UpdateTofdMode();
}

// ---- Loading ------------------------------------------------------------------------------------------

BOOL CCfgChanPanPage::LoadContext() {
    UTFn7* c = channel();
    // Without a channel nothing on the page is changed.
    if (!c)
        return FALSE;
    CUTContext* ctx = context();

    const CUTGate* g1 = c->GetGate(1);
    // Taken from gate 1 of the stored channel at this early point because the correction flag,
    // offsets and angles below are loaded differently in TOFD mode.
    m_bTofdMode = g1 && g1->GetDisplayMode() == FnTofd;
    UpdateTofdMode();

    // The lists must match the channel's frequency before its filter values are selected further
    // down.
    if (c->GetDigFreq() != m_fDigFreqShown)
        fillFilters(c->GetDigFreq());

    m_editGain->Set(c->GetGain());
    m_editTx->Set(short(c->GetTxProbeInfo()->GetID()), nullptr);
    m_editRx->Set(short(c->GetRxProbeInfo()->GetID()), nullptr);
    m_comboAvg->Set(c->GetAverages());
    m_comboDigFreq->Set(c->GetDigFreq());
    m_editPulse->Set(c->GetPulseWidth(), nullptr);
    m_comboLpf->Set(c->GetLowPass());
    m_comboHpf->Set(c->GetHighPass());
    SetUnits(c->GetUnits());

    const CUTTofd* tofd = c->GetTofdInfo();
    if (m_bTofdMode) {
        // Without a TOFD record the parallel flag has nowhere to come from or go to.
        m_bCorrection = tofd && tofd->m_Parallel ? TRUE : FALSE;
        m_checkCorrection->setEnabled(tofd != nullptr);
    } else {
        // Bit 0 of the channel flags is skip correction outside TOFD mode; writeValues changes
        // that same bit.
        m_bCorrection = (c->GetFlags() & 1) ? TRUE : FALSE;
        m_checkCorrection->setEnabled(true);
    }

    if (IsSingleChan()) {
        // PRF and voltage belong to the system settings, not to this channel, and are written back
        // there as well.
        m_editPrf->Set(ctx->GetSystemInfo()->GetPrf(), nullptr);
        m_editVoltage->Set(ctx->GetSystemInfo()->GetVoltage(), nullptr);
        m_editVelocity->Set(c->GetVelocity());
    } else {
        // The channel stores a speed, so the matching type has to be found before the combo can
        // show it.
        m_comboVelocity->Set(ctx->GetSystemInfo()->GetVelocityType(c->GetVelocity()));
    }

    m_comboDac->Set(short(c->GetDACCurveID()));
    // Curve id 0 means no curve, which makes a separate on flag in the channel unnecessary. The
    // member must be set before updateDacControls reads it.
    m_bDacOn = c->GetDACCurveID() != 0;
    updateDacControls();

    m_comboRect->Set(c->GetRectifyType());
    m_comboRff->Set(c->GetRectFreq());
    updateSmoothing(c->GetRectifyType());

    const CUTProbe* tx = c->GetTxProbeInfo();
    const CUTProbe* rx = c->GetRxProbeInfo();
    const bool fs = freeSkew();
    if (m_bTofdMode) {
        // Shows the full probe separation, worked out from the stored transmit offset. Receive X
        // is left blank, since writeValues computes it from the separation.
        m_editTxX->Set(tofdSeparation(tx->GetOffsetX()));
        m_editRxX->setText(QString());
    } else {
        m_editTxX->Set(tx->GetOffsetX());
        m_editRxX->Set(rx->GetOffsetX());
    }
    m_editTxY->Set(tx->GetOffsetY());
    m_editRxY->Set(rx->GetOffsetY());
    // The delay shown is that of the receive probe, which is also where writeValues puts it.
    m_editDelay->Set(rx->GetShoeDelay());
    // The angle on screen can differ from the stored one, depending on the skew and on free skew.
    // Saving goes back through storedAngle, so the two conversions must be changed together.
    m_editTxAngle->Set(shownAngle(tx->GetAngle(), tx->GetSkew(), fs, m_bTofdMode));
    m_editRxAngle->Set(shownAngle(rx->GetAngle(), rx->GetSkew(), fs, m_bTofdMode));
    m_editTxSkew->Set(tx->GetSkew());
    m_editRxSkew->Set(rx->GetSkew());

    OnSelchangeGate1Units();
    OnSelchangeGate2Units();

    // The record threshold edit always holds a number, also when no gate gives it one: a blank edit
    // would refuse every save while it is hidden.
    m_editRecThreshold->Set(0.0f);
    // Decides which gates the two boxes show. In a slot, 0 is empty, -1 is the interface gate and
    // a positive number is an ordinary gate.
    m_slots = assignGateSlots(*c);
    for (int slot = 0; slot < 2; ++slot) {
        GateControls& gc = m_gate[slot];
        const int id = m_slots.id[slot];
        const CUTGate* gate = id ? c->GetGate(id) : nullptr;
        if (gate) {
            const bool on = gate->IsEnabled();
            gc.on->setChecked(on);
            gc.start->Set(gate->GetGateStart());
            gc.width->Set(gate->GetGateWidth());
            gc.level->Set(gate->GetThreshold(), nullptr);
            gc.function->ShowMode(gate->GetDisplayMode());
            if (id > 0 && usesRecordThreshold(gate->GetDisplayMode()))
                m_editRecThreshold->Set(float(gate->GetRecordThreshold()));
            // The interface gate keeps its search gain in the parameter flag, and DAC trigger 2
            // stands for a ticked Setup Interface. writeValues stores both the same way.
            if (id == -1) {
                m_editIfGain->Set(float(gate->GetParameterFlag()));
                m_bSetupInterface = c->GetDACTrigger() == 2;
            }
            // A-scan storage is represented by a companion gate whose id is the gate's id plus
            // kGateStoreBase. The box is ticked only if that companion is both defined and
            // enabled.
            const CUTGate* store = id > 0 ? c->GetGate(id + kGateStoreBase) : nullptr;
            gc.store->setChecked(store && store->IsDefined() && store->IsEnabled());
            enableSlot(slot, on);
        } else {
            // Forgets an id that has no gate behind it, so that switching this slot on makes
            // writeValues ask for a free one. The edits receive valid starting numbers instead of
            // those of the previous channel.
            m_slots.id[slot] = 0;
            gc.on->setChecked(false);
            gc.store->setChecked(false);
            gc.start->setText(QStringLiteral("0"));
            gc.width->setText(QStringLiteral("10"));
            gc.level->setText(QStringLiteral("10"));
            enableSlot(slot, false);
        }
    }

    // Needs both function combos filled, since it settles TOFD mode, which controls are shown and
    // whether gate 2 can be used.
    OnSelchangeGate1DisplayMode();
    // With one channel there is nothing to step to, and the last one may not be deleted.
    const bool several = ctx->GetNumChannels() > 1;
    setEnabled(m_buttonNext, several);
    setEnabled(m_buttonPrev, several);
    setEnabled(m_buttonDelete, several);

    // The check boxes show their members.
    m_checkDac->setChecked(m_bDacOn);
    m_checkSetupIf->setChecked(m_bSetupInterface);
    m_checkCorrection->setChecked(m_bCorrection);
    m_checkRx->setChecked(m_bTwinMode);

    QPalette p1 = m_gate[0].box->palette();
    p1.setColor(QPalette::Window, gate1Colour());
    m_gate[0].box->setPalette(p1);
    return TRUE;
}

// ---- Saving -------------------------------------------------------------------------------------------

BOOL CCfgChanPanPage::readValues(Values& v) {
    // 1. Ultrasonic and filter settings.
    if (!m_editTx->Get(&v.tx, 1) || !m_editRx->Get(&v.rx, 1) || !m_editGain->Get(&v.gain, 1) ||
        !m_comboAvg->Get(&v.averages, 1) || !m_comboDigFreq->Get(&v.digFreq, 1) ||
        !m_editPulse->Get(&v.pulse, 1) || !m_comboLpf->Get(&v.lowPass, 1) ||
        !m_comboHpf->Get(&v.highPass, 1) || !m_comboRff->Get(&v.smoothing, 1) ||
        !m_comboRect->Get(&v.rect, 1) || !m_editDelay->Get(&v.delay, 1))
        return FALSE;
    // 2. Velocity.
    if (IsSingleChan()) {
        if (!m_editPrf->Get(&v.prf, 1) || !m_editVoltage->Get(&v.voltage, 1) ||
            !m_editVelocity->Get(&v.velocity, 1))
            return FALSE;
    } else {
        int type = -1;
        // With no type selected there is no speed to store, so the save is refused and the focus
        // moved to the combo before the message appears.
        if (m_comboVelocity->currentIndex() < 0 || !m_comboVelocity->Get(&type, 1)) {
            m_comboVelocity->setFocus();
            messageBox(IDS_SELECT_VELOCITY_TYPE, MB_OK | MB_ICONEXCLAMATION);
            return FALSE;
        }
        v.velocity = context()->GetSystemInfo()->GetVelocity(type);
    }
    // 3. DAC curve.
    BOOL dacOk = TRUE;
    // The result is held back rather than returned at once, so that the DAC controls are brought
    // up to date also when the curve is refused.
    if (m_bDacOn)
        dacOk = m_comboDac->Get(&v.dac, 1);
    else
        v.dac = 0;
    updateDacControls();
    if (!dacOk)
        return FALSE;
    // 4. Probes; a blank receive X in TOFD mode is not read.
    if (!m_editTxX->Get(&v.txX, 1))
        return FALSE;
    if (!m_bTofdMode && !m_editRxX->Get(&v.rxX, 1))
        return FALSE;
    if (!m_editTxY->Get(&v.txY, 1) || !m_editRxY->Get(&v.rxY, 1) || !m_editRxAngle->Get(&v.rxAngle, 1) ||
        !m_editTxAngle->Get(&v.txAngle, 1))
        return FALSE;
    // The skews are read only with free skew; otherwise they stay at 0 and storedAngle is told so
    // by the same flag.
    if (freeSkew() && (!m_editRxSkew->Get(&v.rxSkew, 1) || !m_editTxSkew->Get(&v.txSkew, 1)))
        return FALSE;
    // 5. Single mode: the receive probe is the transmit one.
    if (!m_bTwinMode) {
        // Overwrites the receive values read above. Those edits were still checked, so they must
        // hold valid numbers in single mode although their contents are not used.
        v.rx = v.tx;
        v.rxX = v.txX;
        v.rxY = v.txY;
        v.rxAngle = v.txAngle;
        v.rxSkew = v.txSkew;
    }
    // 6. An interface gate 1 needs its measurement gate in gate 2.
    if (gate1Function() == FnInterface && !m_gate[1].on->isChecked()) {
        // Done before the loop below, which then reads gate 2 as switched on. If no function is
        // selected the first in the list is taken, because a missing one would make the read fail.
        m_gate[1].on->setChecked(true);
        if (m_gate[1].function->currentIndex() < 0 && m_gate[1].function->count() > 0)
            m_gate[1].function->setCurrentIndex(0);
        // Asks SaveContext to load the page again, so the controls match the gate that was
        // switched on here.
        m_bReload = true;
    }
    // 7. The gates that are on.
    for (int slot = 0; slot < 2; ++slot) {
        GateControls& gc = m_gate[slot];
        Values::Gate& g = v.gate[slot];
        g.on = gc.on->isChecked();
        g.store = gc.store->isChecked();
        // Numbers of a gate that is off are not checked, so a blank or invalid edit there does not
        // block the save.
        if (!g.on)
            continue;
        if (!gc.start->Get(&g.start, 1) || !gc.width->Get(&g.width, 1) || !gc.level->Get(&g.level, 1) ||
            !gc.function->Get(&g.function, 1))
            return FALSE;
        if (g.function == FnInterface) {
            // The interface gate has a gain instead of a level; the level read above is replaced
            // by kInterfaceLevel on writing.
            if (!m_editIfGain->Get(&v.ifGain, 1))
                return FALSE;
            v.interfacePresent = true;
        } else if (needsDistanceUnits(g.function, m_nGateUnits)) {
            // The numbers stay as typed; only their units change.
            SetUnits(GATE_MM);
            // SetUnits may change the number of decimals, so the values are displayed again. A
            // typed 25 remains 25 and is not converted, and because the unit is shared the other
            // gate changes unit too.
            gc.start->Set(g.start);
            gc.width->Set(g.width);
        }
    }
    // 8. The record threshold.
    if (usesRecordThreshold(gate1Function()) && !m_editRecThreshold->Get(&v.recThreshold, 1))
        return FALSE;
    return TRUE;
}

// Relies on SaveContext having checked the channel and context and on readValues having succeeded,
// so neither pointer is tested here.
void CCfgChanPanPage::writeValues(const Values& v) {
    CUTContext* ctx = context();
    UTFn7* c = channel();
    if (IsSingleChan()) {
        ctx->SetSystemPrf(v.prf);
        ctx->SetSystemVoltage(v.voltage);
    }
    c->GetTxProbeInfo()->SetID(v.tx);
    c->GetRxProbeInfo()->SetID(v.rx);
    c->SetGain(v.gain);
    c->SetAverages(v.averages);
    c->SetDigFreq(v.digFreq);
    c->SetPulseWidth(v.pulse);
    c->SetLowPass(v.lowPass);
    c->SetHighPass(v.highPass);
    c->SetVelocity(v.velocity);
    c->SetDACCurveID(v.dac);
    // Cleared first, then set near the end if an interface gate is on. Without this a channel
    // whose interface gate was switched off would keep its old trigger.
    c->SetDACTrigger(0);
    c->SetUnits(m_nGateUnits);
    c->SetRectFreq(v.smoothing);
    c->SetRectifyType(v.rect);
    updateSmoothing(v.rect);

    CUTProbe* tx = c->GetTxProbeInfo();
    CUTProbe* rx = c->GetRxProbeInfo();
    float rxAngle = v.rxAngle;
    // The one separation is split into an offset for each probe, and the receive probe takes Y and
    // angle from the transmit column. What the disabled receive edits show is ignored.
    if (m_bTofdMode) {
        const ProbeOffsets o = tofdOffsets(v.txX);
        tx->SetOffsetX(o.tx);
        rx->SetOffsetX(o.rx);
        tx->SetOffsetY(v.txY);
        rx->SetOffsetY(v.txY);
        rxAngle = v.txAngle;
    } else {
        tx->SetOffsetX(v.txX);
        rx->SetOffsetX(v.rxX);
        tx->SetOffsetY(v.txY);
        rx->SetOffsetY(v.rxY);
    }
    rx->SetShoeDelay(v.delay);
    const bool fs = freeSkew();
    const AngleSkew ta = storedAngle(v.txAngle, v.txSkew, fs);
    const AngleSkew ra = storedAngle(rxAngle, v.rxSkew, fs);
    tx->SetAngle(ta.angle);
    tx->SetSkew(ta.skew);
    rx->SetAngle(ra.angle);
    rx->SetSkew(ra.skew);

    // May change the ids in m_slots, so it has to come before the loop that writes gates by those
    // ids. A change asks for a reload, which also corrects the box colour.
    if (followInterface(m_slots, v.gate[0].on && v.gate[0].function == FnInterface))
        m_bReload = true;
    // Switches the interface gate off up front; the loop enables it again if a slot still holds
    // it. Otherwise choosing another function for gate 1 would leave the interface gate active.
    if (CUTGate* iface = c->GetGate(kGateInterface))
        iface->Enable(FALSE);

    for (int slot = 0; slot < 2; ++slot) {
        const Values::Gate& g = v.gate[slot];
        int id = m_slots.id[slot];
        if (g.on) {
            // An empty slot takes a free id and remembers it, so the next save writes to the same
            // gate. If no id is available the slot is not written.
            if (id == 0)
                id = m_slots.id[slot] = c->GetFreeGateID();
            CUTGate* gate = id ? c->AddGate(id) : nullptr;
            if (gate) {
                const GateWrite w = gateWrite(g.function);
                gate->SetGateStart(g.start);
                gate->SetGateWidth(g.width);
                gate->SetThreshold(w.interfaceGate ? kInterfaceLevel : g.level);
                gate->SetDisplayMode(g.function);
                gate->SetGateType(w.type);
                // The flag holds whole numbers, so a gain of 12.4 is stored as 12 and shown as 12
                // at the next load.
                if (w.interfaceGate)
                    gate->SetParameterFlag(int(std::lround(v.ifGain)));
                else if (w.type == 3)
                    gate->SetParameterFlag(0);
                // Stored as a whole percentage, so 49.6 becomes 50. Functions without a record
                // threshold store 0.
                gate->SetRecordThreshold(w.recordThreshold ? short(std::lround(v.recThreshold)) : short(0));
                gate->Define(TRUE);
                gate->Enable(TRUE);
                // The interface gate has id -1 and therefore no companion gate for A-scan storage.
                if (id > 0) {
                    // The function is checked as well as the tick, because the box can still be
                    // ticked while hidden. In any other case the companion gate is removed.
                    if (g.store && storesAscan(g.function)) {
                        if (CUTGate* store = c->AddGate(id + kGateStoreBase)) {
                            store->Define(TRUE);
                            store->Enable(TRUE);
                        }
                    } else {
                        c->RemoveGate(id + kGateStoreBase);
                    }
                }
            }
        } else {
            // A gate switched off is disabled but not removed, so its start, width and level are
            // still there at the next load. Only its storage companion is removed.
            if (CUTGate* gate = id ? c->GetGate(id) : nullptr)
                gate->Enable(FALSE);
            if (id > 0)
                c->RemoveGate(id + kGateStoreBase);
        }
        enableSlot(slot, g.on);
    }

    if (v.interfacePresent)
        c->SetDACTrigger(m_checkSetupIf->isChecked() ? 2 : 1);

    // The box means parallel scan or skip correction depending on the mode. The parallel flag is
    // used only if gate 1 exists, which is also where LoadContext looks to detect TOFD.
    const bool correction = m_checkCorrection->isChecked();
    if (c->GetGate(1) && m_bTofdMode) {
        if (CUTTofd* tofd = c->GetTofdInfo())
            tofd->m_Parallel = correction ? 1 : 0;
    } else {
        // Changes only bit 0 and keeps the others: flags of 6 become 7 when ticked, and 7 becomes
        // 6 when not.
        c->SetFlags(correction ? (c->GetFlags() | 1u) : (c->GetFlags() & ~1u));
    }
}

BOOL CCfgChanPanPage::SaveContext() {
    if (!channel() || !context())
        return FALSE;
    // readValues and writeValues work from these members rather than from the boxes, so they must
    // be copied first.
    m_bDacOn = m_checkDac->isChecked() ? TRUE : FALSE;
    m_bSetupInterface = m_checkSetupIf->isChecked() ? TRUE : FALSE;
    m_bCorrection = m_checkCorrection->isChecked() ? TRUE : FALSE;
    m_bTwinMode = m_checkRx->isChecked() ? TRUE : FALSE;
    m_bReload = false;

    Values v;
    // Stops at the first refused value, leaving the rest of v at its defaults. In that case v must
    // not be written.
    const BOOL read = readValues(v);
    // The filter lists follow the digitiser frequency read, whatever else was refused.
    float digFreq = 0;
    // The filters in v were read from lists of the old frequency. After refilling they are read
    // again, so that what is stored matches the new lists.
    if (m_comboDigFreq->Get(&digFreq, 0) && digFreq != m_fDigFreqShown) {
        fillFilters(digFreq);
        m_comboLpf->Get(&v.lowPass, 0);
        m_comboHpf->Get(&v.highPass, 0);
        m_comboRff->Get(&v.smoothing, 0);
    }
    if (read)
        writeValues(v);
    // Placed after the write so that the controls show the stored state. The flag is cleared
    // before loading, which keeps the request from being carried into a later save.
    if (m_bReload) {
        m_bReload = false;
        LoadContext();
        m_gate[0].box->update();
    }
    if (!read)
        return FALSE;
    // During a scan the A-scan bar is left on the channel it is showing.
    if (!scanning())
        ascanSetChannel(GetChannel());
    return CCfgPropertyPage::SaveContext();
}

// ---- Commands -----------------------------------------------------------------------------------------

BOOL CCfgChanPanPage::OnCommand(UINT id, UINT code, QWidget* ctl) {
    // Button clicks listed here end here, and only when the control pointer is given. Selection
    // changes are handled and then still passed to the base class, hence break instead of return.
    if (code == Cfg::BnClicked && ctl) {
        switch (id) {
        case IDC_NEXT:
            OnChanNext();
            return TRUE;
        case IDC_PREV:
            OnChanPrev();
            return TRUE;
        case IDC_DELETE:
            OnDelete();
            return TRUE;
        case IDC_ADD:
            OnInsert();
            return TRUE;
        case IDC_TEST:
            OnTestChan();
            return TRUE;
        case IDC_DAC_EDIT:
            OnDacEdit();
            return TRUE;
        case IDC_DAC_NEW:
            OnDacNew();
            return TRUE;
        case IDC_PROBE_DELAY:
            OnProbeDelay();
            return TRUE;
        case IDC_TWIN:
            OnSingleTwinMode();
            return TRUE;
        default:
            break;
        }
    }
    if (code == Cfg::CbnSelChange) {
        switch (id) {
        case IDC_UNITS1:
            OnSelchangeGate1Units();
            break;
        case IDC_UNITS2:
            OnSelchangeGate2Units();
            break;
        case IDC_FUNCTION1:
            OnSelchangeGate1DisplayMode();
            break;
        case IDC_FUNCTION2:
            OnSelchangeGate2DisplayMode();
            break;
        default:
            break;
        }
    }
    return CCfgPropertyPage::OnCommand(id, code, ctl);
}

void CCfgChanPanPage::OnChanNext() {
    if (!applyFirst())
        return;
    CUTContext* ctx = context();
    // The lambda tells stepChannel which numbers really have a channel, so the search is not
    // limited to consecutive numbers.
    const int n = stepChannel(GetChannel(), ctx->GetNumChannels(), 1,
                              [ctx](int number) { return ctx->GetChannel(number) != nullptr; });
    // Getting the same number back means there is no other channel, and the page need not be
    // loaded again.
    if (n != GetChannel())
        SetChannel(n);
}

void CCfgChanPanPage::OnChanPrev() {
    if (!applyFirst())
        return;
    CUTContext* ctx = context();
    // Same search as in OnChanNext, but with a step of -1.
    const int n = stepChannel(GetChannel(), ctx->GetNumChannels(), -1,
                              [ctx](int number) { return ctx->GetChannel(number) != nullptr; });
    if (n != GetChannel())
        SetChannel(n);
}

// TRUE means the deletion is refused and the user has been told.
BOOL CCfgChanPanPage::RefuseLastChannel(const CUTContext& ctx) {
    if (ctx.GetNumChannels() > 1)
        return FALSE;
    messageBox(IDS_DELETE_LAST_CHANNEL, MB_OK | MB_ICONEXCLAMATION);
    return TRUE;
}

BOOL CCfgChanPanPage::ConfirmDeleteChannel(int number) {
    // The question can be turned off in the profile by setting ChannelDelete to 0; with no entry
    // it is asked.
    if (Profile::getInt(QStringLiteral("Warnings"), QStringLiteral("ChannelDelete"), 1) == 0)
        return TRUE;
    const QString question = QString::asprintf(loadString(IDS_DELETE_CHANNEL).toUtf8().constData(), number);
    return messageBox(question, MB_YESNO | MB_ICONQUESTION) == IDYES ? TRUE : FALSE;
}

void CCfgChanPanPage::OnDelete() {
    CUTContext* ctx = context();
    if (!ctx)
        return;
    if (RefuseLastChannel(*ctx))
        return;
    const int number = GetChannel();
    if (!ConfirmDeleteChannel(number))
        return;
    ctx->RemoveChannel(number);
    // The count is taken after the removal. Deleting channel 3 of 3 calls channelAfterDelete with
    // 3 and 2, so it can choose a channel that still exists.
    SetChannel(channelAfterDelete(number, ctx->GetNumChannels()));
    docChanged();
}

void CCfgChanPanPage::OnInsert() {
    CUTContext* ctx = context();
    if (!ctx)
        return;
    const int number = GetChannel();
    ctx->InsertChannel(number, 1);
    // Here the count already includes the new channel, which follows the current one.
    SetChannel(channelAfterInsert(number, ctx->GetNumChannels()));
    docChanged();
}

void CCfgChanPanPage::OnTestChan() {
    if (!modelessSheet() || !applyFirst())
        return;
    CCfgMainFrame* frame = CCfgMainFrame::GetMainFrame();
    // Noted before the test runs, so the live A-scan is restarted afterwards only if it was
    // running.
    const bool live = frame && frame->GetLiveTimerId() != 0;
    if (hooks().testChannel) {
        hooks().testChannel(context(), GetChannel(), IsSingleChan());
    } else {
        CDlgTestChan dlg(context(), GetChannel(), IsSingleChan(), nullptr);
        dlg.DoModal();
    }
    // After the test the hardware is set up again from the current document. This comes before the
    // live display restarts, so that it runs with the document's settings.
    if (frame) {
        if (CCfgDoc* doc = frame->GetCurrentDoc())
            frame->ConfigureHw(doc);
        if (live)
            frame->StartLiveAscan(frame->IsSlowAscan());
    }
}

void CCfgChanPanPage::OnDacEdit() {
    if (!applyFirst())
        return;
    CCfgPropertySheet* sheet = GetSheet();
    UTFn7* c = channel();
    if (!sheet || !c)
        return;
    // The curve is handed over through the sheet, so it must be set before the DAC page becomes
    // active.
    sheet->SetDac(c->GetDACCurveID());
    for (int i = 0; i < sheet->GetPageCount(); ++i) {
        // The page is recognised by its Qt class name, which saves including its header here.
        // Renaming that class would make this command do nothing, without any error.
        if (qstrcmp(sheet->GetPage(i)->metaObject()->className(), "CCfgDacPage") == 0) {
            sheet->SetActivePage(i);
            break;
        }
    }
}

void CCfgChanPanPage::OnDacNew() {
    if (!applyFirst())
        return;
    CCfgPropertySheet* sheet = GetSheet();
    if (!sheet)
        return;
    for (int i = 0; i < sheet->GetPageCount(); ++i) {
        CCfgPropertyPage* page = sheet->GetPage(i);
        if (qstrcmp(page->metaObject()->className(), "CCfgDacPage") != 0)
            continue;
        if (sheet->SetActivePage(i)) {
            // The zero timer lets the page switch finish first; the click is then delivered from
            // the event loop. With page as context object, Qt drops the call if the page is
            // destroyed before that.
            QTimer::singleShot(0, page,
                               [page] { page->OnCommand(IDC_DAC_PAGE_NEW, Cfg::BnClicked, nullptr); });
        }
        break;
    }
}

void CCfgChanPanPage::OnProbeDelay() {
    // The cursor works on the live A-scan, so the command needs a modeless sheet and saved
    // settings.
    if (!modelessSheet() || !applyFirst())
        return;
    CCfgMainFrame* frame = CCfgMainFrame::GetMainFrame();
    if (CAscanDlgBar* bar = frame ? frame->GetAscanDlgBar() : nullptr)
        bar->ProbeDelayCursor(TRUE);
}

void CCfgChanPanPage::OnSingleTwinMode() {
    // Comes before the save, so that in single mode the receive edit already mirrors the transmit
    // number when it is read.
    UpdateSingleTwinMode();
    OnApply();
}

// ---- Help ---------------------------------------------------------------------------------------------

BOOL CCfgChanPanPage::SetHelpText(UINT id) {
    UINT textId = id;
    QString suffix;
    switch (id) {
    case IDC_TX_X:
    case IDC_TX_Y:
    case IDC_TX_ANGLE:
    case IDC_RX_X:
    case IDC_RX_Y:
    case IDC_RX_ANGLE: {
        const bool txColumn = id == IDC_TX_X || id == IDC_TX_Y || id == IDC_TX_ANGLE;
        if (m_bTofdMode) {
            // In TOFD mode only this edit changes its meaning and needs another text; the others
            // keep their own, without a suffix.
            if (id == IDC_TX_X)
                textId = IDC_TOFD_PCS_HELP;
        } else if (!m_bTwinMode) {
            suffix = QStringLiteral(" for the probe");
        } else {
            // Both columns share the same wording, so the suffix tells them apart. The receive
            // angle in twin mode gives "Enter the beam angle" followed by " for the receive
            // probe".
            suffix = txColumn ? QStringLiteral(" for the transmit probe")
                              : QStringLiteral(" for the receive probe");
        }
        break;
    }
    case IDC_CORRECTION:
        textId = m_bTofdMode ? IDS_PARALLEL_HELP : IDC_CORRECTION;
        break;
    default:
        // For other controls, and when no text is found below, FALSE tells the caller that no help
        // was shown here.
        return FALSE;
    }
    const std::optional<QString> text = Cfg::loadHelpString(textId);
    if (!text)
        return FALSE;
    Cfg::showStatus(Cfg::statusPart(*text) + suffix);
    return TRUE;
}
