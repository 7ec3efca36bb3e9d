/*
 * Edits one fast (scan) axis and, for raster techniques, one slow (index) axis of the scan
 * settings in the unit's context. LoadContext copies the context into the fields, and SaveContext
 * reads and checks the fields before it writes anything back. Two things bypass that path:
 * choosing an axis and flipping the encoder direction change the context at once through m_undo,
 * so that Cancel can restore them. m_nEndMode decides how both end fields are read and shown, and
 * m_nSlowShown decides whether the index fields take part at all. OnInitDialog has to set both
 * before a load or save relies on them.
 */
#include "shell/CCfgTofdScanPage.h"

#include "shell/TofdScanPageRules.h"

#include "setora/controls/CComboData.h"
#include "setora/controls/CEditFloat.h"
#include "setora/controls/CfgControlBuilder.h"
#include "setora/controls/CfgHelpText.h"
#include "setora/controls/SpinButton.h"
#include "setora/framework/CCfgPropertySheet.h"

#include "outside/corvat/CUTContext.h"
#include "platform/MessageBox.h"
#include "platform/Profile.h"
#include "platform/StringTable.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <cmath>
#include <map>

using namespace TofdScanRules;

namespace {

// An id ties a control made in build() to its help text and to its case in OnCommand, so a new
// control that needs either must use the same id in each place.
enum : int {
    IDC_START = 217,
    IDC_END_ABSOLUTE = 1281,
    IDC_END_RELATIVE = 1282,
    IDC_END = 203,
    IDC_STEP = 206,
    IDC_AXIS = 225,
    IDC_ENCODER = 1000,
    IDC_FREE_RUN = 1001,
    IDC_THICKNESS = 208,
    IDC_ASCAN_DURING_SCAN = 1220,
    IDC_STEP_AXIS_LABEL = 1293,
    IDC_INDEX_START = 218,
    IDC_INDEX_END = 204,
    IDC_INDEX_STEP = 207,
    IDC_INDEX_AXIS = 226,
    IDC_UNI_DIR = 1192,
    IDC_BI_DIR = 1191,
    IDC_REVERSE = 1273,
    IDC_INVERT = 1283,
    IDC_STEP_ON = 1292,
    IDC_SPIN_INDEX_START = 220,
    IDC_SPIN_INDEX_END = 211,
    IDC_SPIN_INDEX_STEP = 214,
};

const StringTableRegistrar g_strings{
    {IDS_VERY_LONG_SCAN,
     "WARNING! The scan length you have specified is very long\n\nPlease check and/or retry "
     "scanning in smaller segments"},
};

// Shown when a save finds no scan axis or no manipulator axis behind it.
const char* const kNoScanAxis = "The scan axis is not defined.\n\nThe scan settings were not saved.";
const char* const kNoManipAxis =
    "The manipulator has no axis for the scan axis.\n\nSelect an axis and check the manipulator settings.";

// The page's help texts, by control.
const std::map<int, const char*>& helpTexts() {
    // Built on the first call and kept for the life of the program. The same table feeds the
    // tooltips set in build() and the status line text of SetHelpText.
    static const std::map<int, const char*> texts{
        {IDC_START, "Enter the scan start position"},
        {IDC_END_ABSOLUTE, "Check to specify scan end as an absolute position"},
        {IDC_END_RELATIVE, "Check to specify scan end using a relative length"},
        {IDC_END, "Enter the scan finish position (or length)"},
        {IDC_STEP, "Enter the scan resolution i.e. the spacing between A-scans"},
        {IDC_AXIS, "Select the axis/encoder to use for scanning"},
        {IDC_ENCODER, "Select to use an encoder to position stamp the A-scans"},
        {IDC_FREE_RUN, "Select to free-run at the PRF rate without any position stamping"},
        {IDC_THICKNESS, "Enter the nominal material thickness in mm"},
        {IDC_ASCAN_DURING_SCAN, "Toggle display of live A-scan during scanning"},
        {IDC_REVERSE, "Click to reverse the scan start/stop fields and invert the encoder direction"},
        {IDC_INVERT, "Click to invert the encoder direction"},
    };
    return texts;
}

using Cfg::makeControl;

// The index fields stay empty until the page loads them with the index controls shown; an empty
// field reads as 0, so a save right after Step is checked disables the slow axis.
BOOL readIndexField(CEditFloat* edit, float* value) {
    if (edit->text().trimmed().isEmpty()) {
        *value = 0;
        return TRUE;
    }
    // A field that holds text goes through Get, and a failure there makes SaveContext refuse the
    // whole save. Text made only of blanks counts as empty and never gets here.
    return edit->Get(value, 1);
}

} // namespace

CCfgTofdScanPage::CCfgTofdScanPage(QWidget* parent) : CCfgPropertyPage(IDD_TOFD_SCAN_PAGE, parent) {
    setWindowTitle(QStringLiteral("Scan"));
    build();
}

CCfgTofdScanPage::~CCfgTofdScanPage() = default;

QWidget* CCfgTofdScanPage::withSpin(CEditFloat* edit, int spinId, SpinButton** spinOut) {
    return Cfg::editWithSpin(this, edit, spinId, spinOut);
}

// Creates every control once. Ranges, axis lists and values come later, in OnInitDialog and
// LoadContext.
void CCfgTofdScanPage::build() {
    auto* layout = new QVBoxLayout(this);

    auto* scan = new QGroupBox(QStringLiteral("Scan Axis"), this);
    auto* g = new QGridLayout(scan);
    m_editStart = makeControl<CEditFloat>(scan, IDC_START);
    m_editEnd = makeControl<CEditFloat>(scan, IDC_END);
    m_editStep = makeControl<CEditFloat>(scan, IDC_STEP);
    m_comboAxis = makeControl<CComboScanAxis>(scan, IDC_AXIS);
    // Qt makes radio buttons exclusive among those with the same parent. Stop and Length, Encoder
    // and Free-run, and Uni-dir and Bi-dir therefore each get a parent widget of their own; under
    // one shared parent, checking Length would uncheck Encoder.
    auto* endModes = new QWidget(scan);
    auto* endLayout = new QHBoxLayout(endModes);
    endLayout->setContentsMargins(0, 0, 0, 0);
    m_radioStop = makeControl<QRadioButton>(QStringLiteral("Stop"), endModes, IDC_END_ABSOLUTE);
    m_radioLength = makeControl<QRadioButton>(QStringLiteral("Length"), endModes, IDC_END_RELATIVE);
    endLayout->addWidget(m_radioStop);
    endLayout->addWidget(m_radioLength);
    g->addWidget(new QLabel(QStringLiteral("Start"), scan), 0, 0);
    g->addWidget(withSpin(m_editStart, 0), 0, 1);
    g->addWidget(endModes, 1, 0);
    g->addWidget(withSpin(m_editEnd, 0), 1, 1);
    g->addWidget(new QLabel(QStringLiteral("Step"), scan), 2, 0);
    g->addWidget(withSpin(m_editStep, 0), 2, 1);
    g->addWidget(new QLabel(QStringLiteral("Axis"), scan), 3, 0);
    g->addWidget(m_comboAxis, 3, 1);
    auto* modes = new QGroupBox(QStringLiteral("Scan Mode"), scan);
    auto* modeLayout = new QHBoxLayout(modes);
    m_radioEncoder = makeControl<QRadioButton>(QStringLiteral("Encoder"), modes, IDC_ENCODER);
    m_radioFreeRun = makeControl<QRadioButton>(QStringLiteral("Free-run"), modes, IDC_FREE_RUN);
    modeLayout->addWidget(m_radioEncoder);
    modeLayout->addWidget(m_radioFreeRun);
    g->addWidget(modes, 4, 0, 1, 2);
    auto* reverse = makeControl<QPushButton>(QStringLiteral("Reverse"), scan, IDC_REVERSE);
    // In a dialog, Qt lets Enter press an auto-default button. Turning that off keeps Enter in a
    // number field from reversing the scan.
    reverse->setAutoDefault(false);
    m_checkInvert = makeControl<QCheckBox>(QStringLiteral("Invert"), scan, IDC_INVERT);
    // UpdateEncoderDirection shows one of three states here, the third being the partial check
    // mark.
    m_checkInvert->setTristate(true);
    g->addWidget(reverse, 5, 0);
    g->addWidget(m_checkInvert, 5, 1);
    layout->addWidget(scan);

    auto* other = new QWidget(this);
    auto* o = new QGridLayout(other);
    m_editThickness = makeControl<CEditFloat>(other, IDC_THICKNESS);
    m_checkAscan = makeControl<QCheckBox>(QStringLiteral("A-scan during Scan"), other, IDC_ASCAN_DURING_SCAN);
    o->addWidget(new QLabel(QStringLiteral("Nominal Thickness"), other), 0, 0);
    o->addWidget(withSpin(m_editThickness, 0), 0, 1);
    o->addWidget(m_checkAscan, 1, 0, 1, 2);
    layout->addWidget(other);

    auto* index = new QWidget(this);
    auto* x = new QGridLayout(index);
    m_checkStep = makeControl<QCheckBox>(QStringLiteral("Step"), index, IDC_STEP_ON);
    m_labelStepAxis = new QLabel(QStringLiteral("Step Axis"), index);
    Cfg::setControlId(m_labelStepAxis, IDC_STEP_AXIS_LABEL);
    m_editIndexStart = makeControl<CEditFloat>(index, IDC_INDEX_START);
    m_editIndexEnd = makeControl<CEditFloat>(index, IDC_INDEX_END);
    m_editIndexStep = makeControl<CEditFloat>(index, IDC_INDEX_STEP);
    m_comboIndexAxis = makeControl<CComboScanAxis>(index, IDC_INDEX_AXIS);
    // The spin buttons of the index fields are kept in members because ShowSlowAxisFields must
    // show and hide the step's spin button together with its edit field.
    QWidget* startRow = withSpin(m_editIndexStart, IDC_SPIN_INDEX_START, &m_spinIndexStart);
    QWidget* endRow = withSpin(m_editIndexEnd, IDC_SPIN_INDEX_END, &m_spinIndexEnd);
    QWidget* stepRow = withSpin(m_editIndexStep, IDC_SPIN_INDEX_STEP, &m_spinIndexStep);
    // The index start and end carry the slow axis through load and save; they are never shown.
    startRow->hide();
    endRow->hide();
    auto* patterns = new QWidget(index);
    auto* p = new QHBoxLayout(patterns);
    p->setContentsMargins(0, 0, 0, 0);
    m_radioUniDir = makeControl<QRadioButton>(QStringLiteral("Uni-dir"), patterns, IDC_UNI_DIR);
    m_radioBiDir = makeControl<QRadioButton>(QStringLiteral("Bi-dir"), patterns, IDC_BI_DIR);
    p->addWidget(m_radioUniDir);
    p->addWidget(m_radioBiDir);
    x->addWidget(m_checkStep, 0, 0);
    x->addWidget(stepRow, 0, 1);
    x->addWidget(m_labelStepAxis, 1, 0);
    x->addWidget(m_comboIndexAxis, 1, 1);
    x->addWidget(patterns, 2, 0, 1, 2);
    x->addWidget(startRow, 3, 0);
    x->addWidget(endRow, 3, 1);
    layout->addWidget(index);

    auto* buttons = new QHBoxLayout;
    // Apply and Close have no case in this page's OnCommand, so their clicks go on to the base
    // class.
    auto* apply = makeControl<QPushButton>(QStringLiteral("Apply"), this, int(Cfg::IdApplyNow));
    auto* close = makeControl<QPushButton>(QStringLiteral("Close"), this, int(Cfg::IdClose));
    apply->setAutoDefault(false);
    close->setAutoDefault(false);
    buttons->addStretch();
    buttons->addWidget(apply);
    buttons->addWidget(close);
    layout->addLayout(buttons);
    layout->addStretch();

    // Runs after all controls exist, since findChildren sees only the widgets created so far. It
    // searches nested widgets too, so controls inside the group boxes are found.
    for (const auto& [id, text] : helpTexts()) {
        for (QWidget* w : findChildren<QWidget*>()) {
            if (Cfg::controlId(w) == id)
                w->setToolTip(QString::fromUtf8(text));
        }
    }
}

// Can be null, which is why the methods here test the result before they use it.
CUTContext* CCfgTofdScanPage::context() const {
    return GetUTContextPtr();
}

// Leaves out the number fields, the axis boxes, Invert and Step. LoadContext and SaveContext move
// the numbers and axis boxes themselves, while Invert and Step are handled when they are clicked.
BOOL CCfgTofdScanPage::DoDataExchange(BOOL bSaveAndValidate) {
    if (bSaveAndValidate) {
        // When neither button of a pair is checked, the page falls back to Stop, Encoder and
        // Uni-dir.
        m_nEndMode = m_radioLength->isChecked() ? EndLength : EndStop;
        m_nScanMode = m_radioFreeRun->isChecked() ? ModeFreeRun : ModeEncoder;
        m_nScanPattern = m_radioBiDir->isChecked() ? 1 : 0;
        m_bAscanDuringScan = m_checkAscan->isChecked() ? TRUE : FALSE;
    } else {
        (m_nEndMode == EndLength ? m_radioLength : m_radioStop)->setChecked(true);
        (m_nScanMode == ModeFreeRun ? m_radioFreeRun : m_radioEncoder)->setChecked(true);
        (m_nScanPattern ? m_radioBiDir : m_radioUniDir)->setChecked(true);
        m_checkAscan->setChecked(m_bAscanDuringScan);
    }
    return TRUE;
}

BOOL CCfgTofdScanPage::OnInitDialog() {
    CCfgPropertyPage::OnInitDialog();
    CUTContext* ctx = context();
    m_comboAxis->Init(ctx);
    m_comboIndexAxis->Init(ctx);
    m_editStart->Init(-1500000, 1500000, 1, 100, nullptr, " mm");
    m_editStart->SetDP(2);
    m_editEnd->Init(-1500000, 1500000, 1, 100, nullptr, " mm");
    m_editEnd->SetDP(2);
    m_editStep->Init(0.1f, 100, 1, 10, nullptr, " mm");
    m_editStep->SetDP(4);
    m_editThickness->Init(0.1f, 10000, 1, 10, nullptr, " mm");
    m_editThickness->SetDP(1);
    m_editIndexStart->Init(-1500000, 1500000, 1, 100, nullptr, " mm");
    m_editIndexStart->SetDP(2);
    m_editIndexEnd->Init(-1500000, 1500000, 1, 100, nullptr, " mm");
    m_editIndexEnd->SetDP(2);
    m_editIndexStep->Init(-100.1f, 100, 1, 10, nullptr, " mm");
    m_editIndexStep->SetDP(4);
    // LoadContext needs the end mode to fill the end fields, so it is fetched here first.
    // SaveContext writes this setting; when it is absent, the default of 0 selects Stop.
    m_nEndMode =
        Profile::getInt(QStringLiteral("Settings"), QStringLiteral("LengthNotStop"), 0) ? EndLength : EndStop;
    BOOL stepping = FALSE;
    const int technique = ctx ? int(ctx->GetTechnique()) : -1;
    const bool raster = technique == UT_TOFD_MULTI || technique == UT_LINE_SCAN;
    if (ctx && raster) {
        UTFn11* si = ctx->GetScanInfo();
        const CUTScanAxis* slow = si->GetAxis(si->GetSlowAxisNumber());
        m_comboIndexAxis->Set(short(slow ? slow->GetAxisNumber() : 0));
        // The index axis counts as in use only if it exists, has a non-zero step and is enabled.
        // An enabled axis with step 0 opens the page with the index fields hidden.
        stepping = (slow && slow->GetStepSize() != 0 && si->IsSlowAxisEnabled()) ? TRUE : FALSE;
    }
    // m_nSlowShown starts at -99, so this first call always sets the visibility and leaves the
    // member at 0 or 1. LoadContext and SaveContext then test it for 1.
    ShowSlowAxisFields(stepping);
    CCfgPropertySheet* sheet = GetSheet();
    const bool modeless = sheet && sheet->GetModeless();
    // The Step box appears only for raster techniques in a modeless sheet. In a modal sheet the
    // index fields can still show, but the operator can't switch them on or off.
    m_checkStep->setVisible(modeless && raster);
    m_checkStep->setChecked(stepping);
    // Cancel undoes what the page wrote outside its saves.
    m_undo.RestoreOnCancel(*this);
    // Puts the members' starting values into the buttons, so that each pair has one button checked
    // even before a context is loaded.
    DoDataExchange(FALSE);
    return TRUE;
}

// Gives both axis boxes the current context again on each activation, then refreshes the units
// shown beside the numbers. The second OnSelchangeAxis call returns at once while the index fields
// are hidden.
BOOL CCfgTofdScanPage::OnSetActive() {
    CUTContext* ctx = context();
    m_comboAxis->Init(ctx);
    m_comboIndexAxis->Init(ctx);
    const BOOL ok = CCfgPropertyPage::OnSetActive();
    OnSelchangeAxis(FALSE);
    OnSelchangeAxis(TRUE);
    return ok;
}

// Hides or shows the step, axis and pattern controls as one group and records the state for load
// and save. The index start and end are left out because build() hides them for good.
void CCfgTofdScanPage::ShowSlowAxisFields(BOOL bShow) {
    const int shown = bShow ? 1 : 0;
    if (shown == m_nSlowShown)
        return;
    m_nSlowShown = shown;
    for (QWidget* w : std::initializer_list<QWidget*>{m_editIndexStep, m_spinIndexStep, m_comboIndexAxis,
                                                      m_labelStepAxis, m_radioUniDir, m_radioBiDir})
        w->setVisible(bShow);
}

BOOL CCfgTofdScanPage::LoadContext() {
    if (!CCfgPropertyPage::LoadContext())
        return FALSE;
    CUTContext* ctx = context();
    if (!ctx)
        return FALSE;
    UTFn11* si = ctx->GetScanInfo();
    // Two numbers are involved: the scan info's fast axis number picks a scan axis, and that
    // axis's own number picks the manipulator axis behind it. Either lookup can come back null, so
    // each is tested before use.
    const CUTScanAxis* fast = si->GetAxis(si->GetFastAxisNumber());
    const CUTScanAxis* slow = si->GetAxis(si->GetSlowAxisNumber());
    const UTFn6* m = fast ? ctx->GetManip()->GetAxis(fast->GetAxisNumber()) : nullptr;
    if (fast) {
        m_comboAxis->Set(short(fast->GetAxisNumber()));
        m_editStart->Set(fast->GetStart());
        // The context holds the end as a position, and endField turns it into what the current
        // mode shows. A scan from 10 to 110 shows 110 under Stop and 100 under Length.
        m_editEnd->Set(endField(m_nEndMode, fast->GetStart(), fast->GetEnd()));
        // The sign of the stored step is dropped for display, so -0.5 shows as 0.5. On save,
        // storedScanStep gets the start and end along with the number.
        m_editStep->Set(std::fabs(fast->GetStepSize()));
    }
    if (m) {
        // The earlier value is passed in along with the drive type, because SaveContext needs the
        // result to choose which drive type to store for the selected mode.
        m_bMotorised = motorisedAfter(m_bMotorised, m->GetDriveType());
        m_nScanMode = scanModeFor(m->GetDriveType());
    }
    m_editThickness->Set(ctx->GetGeometry()->GetThickness());
    m_bAscanDuringScan = ctx->GetSystemInfo()->GetAscanDuringScan();
    // With FALSE this only redraws the Invert box from the axis's direction and changes nothing in
    // the context.
    UpdateEncoderDirection(fast ? fast->GetAxisNumber() : -1, FALSE);
    if (m_nSlowShown == 1 && slow) {
        m_comboIndexAxis->Set(short(slow->GetAxisNumber()));
        m_editIndexStart->Set(slow->GetStart());
        m_editIndexEnd->Set(endField(m_nEndMode, slow->GetStart(), slow->GetEnd()));
        m_editIndexStep->Set(shownIndexStep(slow->GetStepSize(), slow->GetStart(), slow->GetEnd()));
        // The pattern belongs to the manipulator axis behind the scan axis, not to the one behind
        // the index axis. SaveContext writes it back to the same place.
        if (m)
            m_nScanPattern = m->GetLinearState() ? 1 : 0;
    }
    // Comes last because the modes and flags loaded above are only in members until this call puts
    // them into the buttons.
    return DoDataExchange(FALSE);
}

// Works in two halves: first all fields are read and both axes looked up, then the context is
// written. Keep any new check in the first half, so that a refused save leaves the context
// unchanged.
BOOL CCfgTofdScanPage::SaveContext() {
    if (!DoDataExchange(TRUE))
        return FALSE;
    CUTContext* ctx = context();
    if (!ctx)
        return FALSE;
    float start = 0, field = 0, step = 0, thickness = 0;
    // After the first failed field the later ones are not read, so one bad entry does not lead to
    // a series of failed reads. endRead is kept apart because the length warning below needs only
    // a valid start and end.
    bool refused = !m_editStart->Get(&start, 1);
    const bool endRead = !refused && m_editEnd->Get(&field, 1);
    refused = refused || !endRead;
    refused = refused || !m_editStep->Get(&step, 1);
    refused = refused || !m_editThickness->Get(&thickness, 1);
    const float end = endFromField(m_nEndMode, start, field);
    const bool indexShown = m_nSlowShown == 1;
    float indexStart = 0, indexField = 0, indexStep = 0;
    if (indexShown && !refused) {
        refused = !readIndexField(m_editIndexStart, &indexStart) ||
                  !readIndexField(m_editIndexEnd, &indexField) ||
                  !readIndexField(m_editIndexStep, &indexStep);
    }
    const float indexEnd = endFromField(m_nEndMode, indexStart, indexField);
    // Only a notice: the save goes on after it. It also appears when the step or thickness was
    // refused, since the scan length is already known by then.
    if (endRead && IsVeryLong(start, end))
        messageBox(IDS_VERY_LONG_SCAN, MB_OK | MB_ICONINFORMATION);
    if (refused)
        return FALSE;

    short scanNumber = 0, indexNumber = 0;
    const bool scanChosen = m_comboAxis->Get(&scanNumber, 0);
    const bool indexChosen = m_comboIndexAxis->Get(&indexNumber, 0);
    UTFn11* si = ctx->GetScanInfo();
    CUTScanAxis* fast = si->GetAxis(si->GetFastAxisNumber());
    CUTScanAxis* slow = si->GetAxis(si->GetSlowAxisNumber());
    // Both manipulator axes are found by the numbers the context holds now, before the boxes'
    // numbers are stored below. A change in an axis box has already put its number into the
    // context through OnSelchangeAxis.
    UTFn6* m = fast ? ctx->GetManip()->GetAxis(fast->GetAxisNumber()) : nullptr;
    UTFn6* ms = slow ? ctx->GetManip()->GetAxis(slow->GetAxisNumber()) : nullptr;
    if (!fast || !m) {
        messageBox(QString::fromUtf8(fast ? kNoManipAxis : kNoScanAxis), MB_OK | MB_ICONEXCLAMATION);
        return FALSE;
    }

    fast->SetStart(start);
    fast->SetEnd(end);
    fast->SetStepSize(storedScanStep(step, start, end));
    // If the box yields no axis number, the axis keeps the one it has.
    if (scanChosen)
        fast->SetAxisNumber(scanNumber);
    // The drive type may have changed since the page was loaded, so the motorised flag is brought
    // up to date before it decides the drive type to store.
    m_bMotorised = motorisedAfter(m_bMotorised, m->GetDriveType());
    const int drive = driveTypeToStore(m_nScanMode, m_bMotorised);
    m->SetDriveType(drive);
    ctx->GetGeometry()->SetThickness(thickness);
    ctx->GetSystemInfo()->SetAscanDuringScan(m_bAscanDuringScan);
    // The index axis is switched off first and switched on again only by the block below. With the
    // index fields hidden it therefore ends with step 0 and disabled.
    if (slow) {
        slow->SetStepSize(0);
        si->SetSlowAxisEnable(FALSE);
    }
    if (indexShown && slow) {
        slow->SetStart(indexStart);
        slow->SetEnd(indexEnd);
        const float stored = storedIndexStep(indexStep, indexStart, indexEnd);
        slow->SetStepSize(stored);
        // The enable flag follows the stored step, so a step of 0 leaves the axis disabled.
        // OnInitDialog tests the same two values to decide whether to show the fields.
        si->SetSlowAxisEnable(stored != 0 ? TRUE : FALSE);
        if (indexChosen)
            slow->SetAxisNumber(indexNumber);
        // The manipulator axis behind the index axis gets the same drive type as the one behind
        // the scan axis.
        if (ms)
            ms->SetDriveType(drive);
        m->SetLinearState(m_nScanPattern);
    }
    Profile::writeInt(QStringLiteral("Settings"), QStringLiteral("LengthNotStop"), m_nEndMode);
    // From here on the saved values stand, so a later Cancel must not take back the axis and
    // direction changes made before this save.
    m_undo.Clear();
    return CCfgPropertyPage::SaveContext();
}

// Returns FALSE for a control without an entry in the table and leaves the status line as it is.
BOOL CCfgTofdScanPage::SetHelpText(UINT id) {
    const auto it = helpTexts().find(int(id));
    if (it == helpTexts().end())
        return FALSE;
    Cfg::showStatus(QString::fromUtf8(it->second));
    return TRUE;
}

BOOL CCfgTofdScanPage::OnCommand(UINT id, UINT code, QWidget* control) {
    // The page's buttons act without applying the page first.
    if (code == Cfg::BnClicked) {
        // Applying first would break the end mode buttons: the click has already checked the new
        // button, so DoDataExchange would update m_nEndMode and the handler would then find
        // nothing to convert.
        switch (int(id)) {
        case IDC_END_ABSOLUTE:
            OnScanEndAbsolute();
            return TRUE;
        case IDC_END_RELATIVE:
            OnScanEndRelative();
            return TRUE;
        case IDC_REVERSE:
            OnReverseScan();
            return TRUE;
        case IDC_INVERT:
            OnInvertEncoder();
            return TRUE;
        case IDC_STEP_ON:
            OnStepAxis();
            return TRUE;
        // These clicks need no action of their own, because the next DoDataExchange(TRUE) reads
        // the buttons.
        case IDC_ENCODER:
        case IDC_FREE_RUN:
        case IDC_UNI_DIR:
        case IDC_BI_DIR:
        case IDC_ASCAN_DURING_SCAN:
            return TRUE;
        default:
            break;
        }
    }
    // The base class handles the change first, then the axis number and units are updated. For the
    // two axis boxes its result is replaced by TRUE.
    const BOOL handled = CCfgPropertyPage::OnCommand(id, code, control);
    if (code == Cfg::CbnSelChange && (int(id) == IDC_AXIS || int(id) == IDC_INDEX_AXIS)) {
        OnSelchangeAxis(int(id) == IDC_INDEX_AXIS);
        return TRUE;
    }
    return handled;
}

void CCfgTofdScanPage::showEndMode() {
    (m_nEndMode == EndLength ? m_radioLength : m_radioStop)->setChecked(true);
}

void CCfgTofdScanPage::OnScanEndRelative() {
    // Clicking the button that is already in force must not convert again. With start 10 and stop
    // 110 the first click gives length 100; a second conversion would take off the start once more
    // and give 90.
    if (m_nEndMode != EndStop) {
        showEndMode();
        return;
    }
    m_nEndMode = EndLength;
    m_editEnd->Set(switchEndField(EndStop, EndLength, m_editStart->GetFloat(), m_editEnd->GetFloat()));
    // Both end fields share one mode, so the index end is converted as well, even while it is
    // hidden.
    m_editIndexEnd->Set(
        switchEndField(EndStop, EndLength, m_editIndexStart->GetFloat(), m_editIndexEnd->GetFloat()));
    showEndMode();
}

// The opposite conversion, with the same guard: start 10 and length 100 become stop 110.
void CCfgTofdScanPage::OnScanEndAbsolute() {
    if (m_nEndMode != EndLength) {
        showEndMode();
        return;
    }
    m_nEndMode = EndStop;
    m_editEnd->Set(switchEndField(EndLength, EndStop, m_editStart->GetFloat(), m_editEnd->GetFloat()));
    m_editIndexEnd->Set(
        switchEndField(EndLength, EndStop, m_editIndexStart->GetFloat(), m_editIndexEnd->GetFloat()));
    showEndMode();
}

void CCfgTofdScanPage::UpdateEncoderDirection(int axis, BOOL bInvert) {
    CUTContext* ctx = context();
    const UTFn6* m = ctx ? ctx->GetManip()->GetAxis(axis) : nullptr;
    // The flip goes into the context at once, by way of m_undo, so that Cancel can put the old
    // direction back.
    if (m && bInvert)
        m_undo.SetDirection(*ctx, axis, invertedDirection(m->GetDirection()));
    // Read after the flip, so the box shows the new direction. The box's own state is never read:
    // a click makes Qt advance it, and this overwrites the result.
    const int state = invertState(m ? TRUE : FALSE, m ? m->GetDirection() : 0);
    m_checkInvert->setCheckState(state == InvertIndeterminate ? Qt::PartiallyChecked
                                 : state == InvertChecked     ? Qt::Checked
                                                              : Qt::Unchecked);
}

void CCfgTofdScanPage::OnInvertEncoder() {
    if (!DoDataExchange(TRUE))
        return;
    short axis = -1;
    if (!m_comboAxis->Get(&axis, 0))
        axis = -1;
    UpdateEncoderDirection(axis, TRUE);
}

void CCfgTofdScanPage::OnReverseScan() {
    if (!DoDataExchange(TRUE))
        return;
    float field = 0, start = 0;
    // Both numbers must be valid before the direction is touched; otherwise the encoder would be
    // inverted while the fields stayed as they were.
    if (!m_editEnd->Get(&field, 1) || !m_editStart->Get(&start, 1))
        return;
    short axis = -1;
    if (!m_comboAxis->Get(&axis, 0))
        axis = -1;
    UpdateEncoderDirection(axis, TRUE);
    // The mode is passed in because the second field is either a position or a length. The new
    // start and end reach the context only with the next save, whereas the direction is already
    // there.
    const StartAndField r = reversed(m_nEndMode, start, field);
    m_editStart->Set(r.start);
    m_editEnd->Set(r.field);
}

void CCfgTofdScanPage::OnStepAxis() {
    const BOOL on = m_checkStep->isChecked() ? TRUE : FALSE;
    // Saves before hiding, while m_nSlowShown is still 1, so the index values are included. After
    // ShowSlowAxisFields a save would leave them out.
    if (!on)
        SaveContext();
    ShowSlowAxisFields(on);
}

// Hands the same number back with other unit text, so 25 stays 25 when the axis changes.
void CCfgTofdScanPage::reshow(CEditFloat* edit, const char* units) {
    edit->Set(edit->GetFloat(), units);
}

void CCfgTofdScanPage::OnSelchangeAxis(BOOL bIndex) {
    if (bIndex && m_nSlowShown != 1)
        return;
    CUTContext* ctx = context();
    if (!ctx)
        return;
    UTFn11* si = ctx->GetScanInfo();
    // This is the axis's place in the scan info, while the number read from the box below names a
    // manipulator axis. SetAxisNumber needs both.
    const int scanAxis = bIndex ? si->GetSlowAxisNumber() : si->GetFastAxisNumber();
    if (!si->GetAxis(scanAxis))
        return;
    short number = 0;
    if (!(bIndex ? m_comboIndexAxis : m_comboAxis)->Get(&number, 0))
        return;
    // Stored at once rather than at the next save, because SaveContext finds the manipulator axis
    // through the number in the context.
    m_undo.SetAxisNumber(*ctx, scanAxis, number);
    const UTFn6* m = ctx->GetManip()->GetAxis(number);
    if (!m)
        return;
    // The byte array has to outlive the calls below, which use a pointer into it. The leading
    // space matches the " mm" given in OnInitDialog.
    const QByteArray units = (QStringLiteral(" ") + m->GetUnitsText(m->GetAxisUnits())).toUtf8();
    if (bIndex) {
        reshow(m_editIndexStep, units.constData());
        reshow(m_editIndexStart, units.constData());
        reshow(m_editIndexEnd, units.constData());
    } else {
        reshow(m_editStep, units.constData());
        reshow(m_editStart, units.constData());
        reshow(m_editEnd, units.constData());
    }
}
