/*
 * Moves colours and values between the page's controls and the palette tables of the UT context.
 * LoadContext fills the rows from the table that m_nPalKind selects, and SaveContext checks the
 * rows and writes them back, so the kind must be settled before either runs. The fill, Auto and
 * file commands change the table itself and then reload the rows. A row's enabled state carries
 * data too: SaveContext treats a disabled row within the count as newly added. m_nLastWarned keeps
 * the checksum of the content last warned about, so saving it again stays quiet.
 */
#include "CCfgColourPage.h"

#include "CCfgColourRules.h"

#include "setora/controls/CEditFixed.h"
#include "setora/controls/CEditShort.h"
#include "setora/controls/CfgControlBuilder.h"
#include "setora/controls/CfgHelpText.h"
#include "setora/controls/SpinButton.h"

#include "outside/corvat/CUTContext.h"
#include "outside/widgora/CColorButton.h"
#include "platform/FileDialog.h"
#include "platform/MessageBox.h"
#include "platform/StringTable.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <vector>

using namespace ColourRules;

namespace {

// The colour and value ids of a row are the base id plus the row index, so 32 rows take 11610 to
// 11641 and 11714 to 11745. An id added here must stay out of both ranges, because SetHelpText
// works out the point number from them.
enum : int {
    IDC_PALETTE = 11643,
    IDC_ENTRIES = 11661,
    IDC_NO_SIGNAL = 12067,
    IDC_COLOUR1 = 11610,
    IDC_VALUE1 = 11714,
    IDC_FILL_START_VALUE = 12142,
    IDC_FILL_START_INDEX = 12139,
    IDC_FILL_END_VALUE = 12141,
    IDC_FILL_END_INDEX = 12140,
    IDC_VALUE_FILL = 11665,
    IDC_COLOUR_FILL = 11664,
    IDC_SAVE = 11967,
    IDC_LOAD = 11968,
    IDC_AUTO = 11969,
    IDC_FILL_GROUP = 12148,
    IDC_START_INDEX_LABEL = 12144,
    IDC_START_VALUE_LABEL = 12145,
    IDC_END_INDEX_LABEL = 12146,
    IDC_END_VALUE_LABEL = 12147,
    IDC_FILL_APPLY = 12143,
};

constexpr UINT IDS_GATES_BEYOND_PALETTE = 65117;
constexpr UINT IDS_PALETTE_LOAD_ERROR = 65132;
constexpr UINT IDS_PALETTE_SAVE_ERROR = 65133;
constexpr UINT IDS_ONLY_COLOURS = 65139;

// Holds two sorts of text in one id space: messages under the IDS_ ids and help lines under the
// control ids themselves. The rows have no entries here because SetHelpText formats their text
// with the point number.
const StringTableRegistrar g_strings{
    {IDS_GATES_BEYOND_PALETTE, "The range defined by the gate(s) is beyond the coverage of the colour "
                               "palette\nPlease correct the gate(s) and/or colour palette range"},
    {IDS_PALETTE_LOAD_ERROR, "Error loading palette or not compatible with current palette type"},
    {IDS_PALETTE_SAVE_ERROR, "Error saving palette"},
    {IDS_ONLY_COLOURS, "The palette only contains colours\n\nDo you wish to load anyway?"},
    {IDC_PALETTE, "Select the palette to display/edit"},
    {IDC_ENTRIES, "Enter the number of entries in the current colour palette"},
    {IDC_COLOUR_FILL, "Click to fill a range of colours in the palette"},
    {IDC_VALUE_FILL, "Click to fill a range of values in the palette"},
    {IDC_SAVE, "Save the colour information to disk"},
    {IDC_LOAD, "Load the colour information from disk"},
    {IDC_AUTO, "Click to set the palette start & end values to cover gates in channel(s)"},
    {IDC_NO_SIGNAL, "Select the colour displayed for no/loss of signal"},
    {IDC_FILL_START_INDEX, "Enter the start index for the fill operation"},
    {IDC_FILL_END_INDEX, "Enter the end index for the fill operation"},
    {IDC_FILL_END_VALUE, "Enter the end value for the fill operation"},
    {IDC_FILL_START_VALUE, "Enter the start value for the fill operation"},
    {IDC_FILL_APPLY, "Perform the fill operation"},
};

const char* const kColourHelp = "Select the colour for point #%d";
const char* const kValueHelp = "Enter the value for point #%d";

using Cfg::makeControl;

// Qt makes push buttons in a dialog auto-default, so Enter typed in an edit could press one of
// them. Turning that off leaves Enter to the edits.
QPushButton* button(const QString& text, QWidget* parent, int id) {
    auto* b = makeControl<QPushButton>(text, parent, id);
    b->setAutoDefault(false);
    return b;
}

// The child of root carrying id, or null.
QWidget* child(QWidget* root, int id) {
    // findChildren searches the whole tree below root, so a control is found even when it sits
    // inside a nested holder widget.
    for (QWidget* w : root->findChildren<QWidget*>())
        if (Cfg::controlId(w) == id)
            return w;
    return nullptr;
}

} // namespace

// The palette pointer is kept just to choose the first selection in OnInitDialog; from LoadContext
// on, m_pPalette is replaced by the context's own table.
CCfgColourPage::CCfgColourPage(UTFn9* palette, QWidget* parent)
    : CCfgPropertyPage(IDD_COLOUR_PAGE, parent), m_pPalette(palette) {
    setWindowTitle(QStringLiteral("Colour"));
    build();
}

// ---- Building the template -------------------------------------------------------------------------

void CCfgColourPage::build() {
    m_comboPalette = makeControl<QComboBox>(this, IDC_PALETTE);
    m_comboPalette->addItems({QStringLiteral("Amplitude"), QStringLiteral("Depth")});
    m_editEntries = makeControl<CEditColours>(this, IDC_ENTRIES);
    m_editEntries->setMaximumWidth(60);
    m_btnNoSignal = makeControl<CColorButton>(this, IDC_NO_SIGNAL);
    m_btnNoSignal->SetDialogTitle(QStringLiteral("No Signal"));

    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("Palette"), this));
    top->addWidget(m_comboPalette);
    top->addSpacing(12);
    top->addWidget(new QLabel(QStringLiteral("Colours"), this));
    top->addWidget(Cfg::editWithSpin(this, m_editEntries, 0));
    top->addSpacing(12);
    top->addWidget(new QLabel(QStringLiteral("No Signal"), this));
    top->addWidget(m_btnNoSignal);
    top->addStretch();

    auto* tools = new QHBoxLayout;
    tools->addWidget(button(QStringLiteral("Value Fill"), this, IDC_VALUE_FILL));
    tools->addWidget(button(QStringLiteral("Colour Fill"), this, IDC_COLOUR_FILL));
    tools->addStretch();
    tools->addWidget(button(QStringLiteral("Save..."), this, IDC_SAVE));
    tools->addWidget(button(QStringLiteral("Load..."), this, IDC_LOAD));
    // Kept as a member because it is switched with the palette kind: the gates give depths, so the
    // button is disabled for the amplitude palette.
    m_btnAuto = button(QStringLiteral("Auto"), this, IDC_AUTO);
    tools->addWidget(m_btnAuto);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(button(QStringLiteral("Apply"), this, int(Cfg::IdApplyNow)));
    buttons->addWidget(button(QStringLiteral("Close"), this, int(Cfg::IdClose)));

    auto* v = new QVBoxLayout(this);
    v->addLayout(top);
    v->addWidget(buildRows());
    v->addLayout(tools);
    v->addWidget(buildFill());
    v->addLayout(buttons);
    v->addStretch();
}

QWidget* CCfgColourPage::buildRows() {
    auto* box = new QGroupBox(this);
    auto* g = new QGridLayout(box);
    g->setVerticalSpacing(0);
    g->setContentsMargins(6, 4, 6, 4);
    // Four columns of eight rows: number, colour, value.
    for (int i = 0; i < kRows; ++i) {
        // Label, button and edit share one holder widget, which lets enableRow switch the whole
        // row with one call and rowEnabled read the state back.
        auto* row = new QWidget(box);
        auto* h = new QHBoxLayout(row);
        h->setContentsMargins(0, 0, 0, 0);
        m_rowLabel[i] = new QLabel(QString::number(i + 1), row);
        m_rowLabel[i]->setMinimumWidth(18);
        m_rowLabel[i]->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        m_btnColour[i] = makeControl<CColorButton>(row, IDC_COLOUR1 + i);
        m_btnColour[i]->SetDialogTitle(QStringLiteral("Colour of point #%1").arg(i + 1));
        m_editValue[i] = makeControl<CEditColRange>(row, IDC_VALUE1 + i);
        m_editValue[i]->setMaximumWidth(70);
        h->addWidget(m_rowLabel[i]);
        h->addWidget(m_btnColour[i]);
        SpinButton* spin = nullptr;
        h->addWidget(Cfg::editWithSpin(row, m_editValue[i], 0, &spin));
        // The rows stand as close as their edits: the up-down is no taller than its edit.
        spin->setFixedHeight(m_editValue[i]->sizeHint().height());
        // Fills downwards first, then across: index 10, shown as point 11, lands in grid row 2 of
        // column 1.
        g->addWidget(row, i % 8, i / 8);
    }
    return box;
}

QWidget* CCfgColourPage::buildFill() {
    auto* box = new QGroupBox(QStringLiteral("Colour/Value Fill"), this);
    Cfg::setControlId(box, IDC_FILL_GROUP);
    m_fillGroup = box;
    m_editFillStartIndex = makeControl<CEditShort>(box, IDC_FILL_START_INDEX);
    m_editFillEndIndex = makeControl<CEditShort>(box, IDC_FILL_END_INDEX);
    m_editFillStartValue = makeControl<CEditColRange>(box, IDC_FILL_START_VALUE);
    m_editFillEndValue = makeControl<CEditColRange>(box, IDC_FILL_END_VALUE);
    // One row: start index and value, end index and value, Apply.
    auto* g = new QHBoxLayout(box);
    // Gives the labels control ids, since UpdateScaleMode looks them up by id instead of keeping
    // pointers to them.
    const auto label = [box](const char* text, int id) {
        return makeControl<QLabel>(QString::fromLatin1(text), box, id);
    };
    // The element type is spelled out because the edits are of two classes, and a plain braced
    // list of unlike pointers would not compile.
    for (CEditBase* e : std::initializer_list<CEditBase*>{m_editFillStartIndex, m_editFillEndIndex,
                                                          m_editFillStartValue, m_editFillEndValue})
        e->setMaximumWidth(80);
    g->addWidget(label("Start Index", IDC_START_INDEX_LABEL));
    g->addWidget(Cfg::editWithSpin(box, m_editFillStartIndex, 0));
    g->addWidget(label("Value", IDC_START_VALUE_LABEL));
    g->addWidget(Cfg::editWithSpin(box, m_editFillStartValue, 0));
    g->addSpacing(16);
    g->addWidget(label("End Index", IDC_END_INDEX_LABEL));
    g->addWidget(Cfg::editWithSpin(box, m_editFillEndIndex, 0));
    g->addWidget(label("Value", IDC_END_VALUE_LABEL));
    g->addWidget(Cfg::editWithSpin(box, m_editFillEndValue, 0));
    g->addStretch();
    g->addWidget(button(QStringLiteral("Apply"), box, IDC_FILL_APPLY));
    return box;
}

// ---- Helpers -----------------------------------------------------------------------------------------

UTFn9* CCfgColourPage::contextPalette() const {
    CUTContext* ctx = GetUTContextPtr();
    if (!ctx)
        return nullptr;
    return m_nPalKind == KindAmplitude ? ctx->GetAmpColourTable() : ctx->GetDepthColourTable();
}

// A selection of -1, which a combo box reports when nothing is selected, counts as amplitude along
// with 0. Without a context a depth selection falls back to millimetres.
int CCfgColourPage::kindFor(int selection) const {
    if (selection <= 0)
        return KindAmplitude;
    CUTContext* ctx = GetUTContextPtr();
    return ctx && ctx->GetPEGateUnits() == GATE_INCH ? KindDepthInch : KindDepthMm;
}

// The value edits work in the unit of the kind, so this has to follow a change of m_nPalKind and
// come before LoadContext puts values into them.
void CCfgColourPage::setUnits() {
    for (CEditColRange* e : m_editValue)
        e->SetUnits(m_nPalKind);
    m_editFillStartValue->SetUnits(m_nPalKind);
    m_editFillEndValue->SetUnits(m_nPalKind);
}

void CCfgColourPage::enableRow(int row, bool on) {
    m_btnColour[row]->parentWidget()->setEnabled(on);
}

bool CCfgColourPage::rowEnabled(int row) const {
    return m_btnColour[row]->parentWidget()->isEnabled();
}

int CCfgColourPage::heldCount() const {
    const int held = m_pPalette ? std::min(m_pPalette->GetNumEntries(), int(kRows)) : 0;
    // An empty palette must leave here: std::clamp with a lower bound of 1 and an upper bound of 0
    // is undefined. Otherwise a typed 40 over a table of 20 entries gives 20, and a typed 0 gives
    // 1.
    if (held == 0)
        return 0;
    return std::clamp(int(m_editEntries->GetShort()), 1, held);
}

// Mode is 0 or the id of the fill button that is active. 0 disables the group, the colour fill
// enables the indices and Apply, and the value fill enables the two values as well.
void CCfgColourPage::UpdateScaleMode(UINT mode) {
    const bool on = mode != 0;
    const bool values = mode == IDC_VALUE_FILL;
    m_fillGroup->setEnabled(on);
    for (int id : {IDC_FILL_APPLY, IDC_START_INDEX_LABEL, IDC_END_INDEX_LABEL})
        if (QWidget* w = child(m_fillGroup, id))
            w->setEnabled(on);
    // Switches the parent instead of the edit, so that the up-down beside it follows.
    m_editFillStartIndex->parentWidget()->setEnabled(on);
    m_editFillEndIndex->parentWidget()->setEnabled(on);
    for (int id : {IDC_START_VALUE_LABEL, IDC_END_VALUE_LABEL})
        if (QWidget* w = child(m_fillGroup, id))
            w->setEnabled(values);
    m_editFillStartValue->parentWidget()->setEnabled(values);
    m_editFillEndValue->parentWidget()->setEnabled(values);
}

void CCfgColourPage::ScaleHelper() {
    // Keeps the index range at 1 to 1 for an empty palette, where heldCount gives 0. The value
    // reads below are guarded separately, since there is no entry 0 to read then.
    const int n = std::max(heldCount(), 1);
    m_editFillStartIndex->Init(1, short(n));
    m_editFillEndIndex->Init(1, short(n));
    m_editFillStartIndex->Set(short(1), nullptr);
    m_editFillEndIndex->Set(short(n), nullptr);
    if (m_pPalette && m_pPalette->GetNumEntries() > 0) {
        m_editFillStartValue->Set(m_pPalette->GetValue(0));
        m_editFillEndValue->Set(m_pPalette->GetValue(n - 1));
    }
}

// ---- Initialisation and activation ------------------------------------------------------------------

BOOL CCfgColourPage::OnInitDialog() {
    CCfgPropertyPage::OnInitDialog();
    CUTContext* ctx = GetUTContextPtr();
    // Matches the constructor's palette against the context's tables by address. A null or foreign
    // pointer falls to the last branch, which prefers the depth palette when it has entries.
    if (ctx && m_pPalette == ctx->GetAmpColourTable())
        m_nPalKind = KindAmplitude;
    else if (ctx && m_pPalette == ctx->GetDepthColourTable())
        m_nPalKind = KindDepthMm;
    else
        m_nPalKind = ctx && ctx->GetDepthColourTable()->GetNumEntries() > 0 ? KindDepthMm : KindAmplitude;
    m_comboPalette->setCurrentIndex(m_nPalKind == KindAmplitude ? 0 : 1);
    // The kind chosen above knows no inches. Asking kindFor again with the box set turns depth
    // into KindDepthInch when the gate units call for it, before setUnits and LoadContext depend
    // on it.
    m_nPalKind = kindFor(m_comboPalette->currentIndex());
    setUnits();
    m_editFillStartIndex->Init(1, kRows);
    m_editFillEndIndex->Init(1, kRows);
    m_btnAuto->setEnabled(m_nPalKind != KindAmplitude);
    UpdateScaleMode(m_nFillMode);
    return LoadContext();
}

BOOL CCfgColourPage::OnSetActive() {
    if (!initialised())
        OnInitDialog();
    // Goes through the selection handler on each activation, so the kind is worked out anew from
    // the current gate units. Edits already loaded are saved on the way.
    OnSelChangeColPal();
    return CCfgPropertyPage::OnSetActive();
}

BOOL CCfgColourPage::OnKillActive() {
    // Forgets the last warning, so the same faulty content is reported again on the next visit to
    // the page.
    m_nLastWarned = 0;
    return CCfgPropertyPage::OnKillActive();
}

void CCfgColourPage::OnSelChangeColPal() {
    // Saving has to come before the kind changes: SaveContext finds its table through m_nPalKind,
    // and with the new kind the old palette's rows would be written into the other table. A
    // refused save ends the switch here. Before the first load the rows hold nothing worth saving.
    if (m_loaded && !SaveContext())
        return;
    m_nPalKind = kindFor(m_comboPalette->currentIndex());
    setUnits();
    m_nFillMode = 0;
    UpdateScaleMode(0);
    m_btnAuto->setEnabled(m_nPalKind != KindAmplitude);
    LoadContext();
}

// ---- Loading and saving -----------------------------------------------------------------------------

BOOL CCfgColourPage::LoadContext() {
    CUTContext* ctx = GetUTContextPtr();
    if (!ctx)
        return FALSE;
    // Fetched again on each load, so the pointer agrees with the current kind.
    m_pPalette = contextPalette();
    // The scan views lay out 32 entries; a table that holds more shows (and saves) its first 32.
    const int n = std::min(m_pPalette->GetNumEntries(), int(kRows));
    if (n > 0)
        m_editEntries->Set(short(n), nullptr);
    else
        m_editEntries->setText(QStringLiteral("0"));
    // Rows past the count lose their value text and are disabled but keep their button colour. The
    // disabled state is what later tells SaveContext that a row was added by raising the count.
    for (int i = 0; i < kRows; ++i) {
        if (i < n) {
            m_editValue[i]->Set(m_pPalette->GetValue(i));
            m_btnColour[i]->SetColor(m_pPalette->GetColorRef(i));
        } else {
            m_editValue[i]->clear();
        }
        enableRow(i, i < n);
    }
    // The no-signal colour is entry 0 of the type table, separate from both palettes, so it stays
    // the same whichever palette the page shows.
    const UTFn9* types = ctx->GetTypeColourTable();
    if (types->GetNumEntries() > 0)
        m_btnNoSignal->SetColor(types->GetColorRef(0));
    m_loaded = true;
    return TRUE;
}

BOOL CCfgColourPage::SaveContext() {
    CUTContext* ctx = GetUTContextPtr();
    if (!ctx)
        return FALSE;
    m_pPalette = contextPalette();
    int n = 0;
    // An empty palette is saved with a count of 0 without reading the edit. For the others an
    // unreadable count ends the save before anything is written.
    if (m_pPalette->GetNumEntries() > 0) {
        short entries = 0;
        if (!m_editEntries->Get(&entries, 1))
            return FALSE;
        n = entries;
    }
    std::vector<float> values(size_t(n), 0.0f);
    std::vector<COLORREF> colours(size_t(n), 0);
    bool valid = true;
    for (int i = 0; i < kRows; ++i) {
        if (i < n) {
            // The old enabled state is read here, before enableRow below overwrites it. Raising
            // the count from 5 to 7 finds rows 5 and 6 disabled: both take the value of row 4, one
            // after the other, which keeps the sequence from falling.
            if (i > 0 && !rowEnabled(i)) {
                // A row added by raising the count starts from the row above.
                values[size_t(i)] = values[size_t(i - 1)];
                m_editValue[i]->Set(values[size_t(i)]);
            } else if (valid) {
                // Once one value has failed, the later edits are not read, so one save does not
                // run into several invalid edits. The loop still goes on to the end so that the
                // enabled state of the rows matches the count.
                valid = m_editValue[i]->Get(&values[size_t(i)], 1);
            }
            if (valid)
                colours[size_t(i)] = m_btnColour[i]->GetColor();
        }
        enableRow(i, i < n);
    }
    bool written = false;
    const int checksum = contentChecksum(values, colours);
    if (valid) {
        const int falling = firstFalling(values);
        if (falling > 0) {
            // Falling values are refused on every save, but the message appears once per content.
            // Changing a value usually changes the checksum, and the message can then appear
            // again.
            if (checksum != m_nLastWarned) {
                m_nLastWarned = checksum;
                messageBox(fallingMessage(m_nPalKind, values, falling), MB_OK);
            }
        } else if (m_pPalette->SetNumEntries(n)) {
            for (int j = 0; j < n; ++j) {
                m_pPalette->SetColorRef(j, colours[size_t(j)]);
                m_pPalette->SetValue(j, values[size_t(j)]);
            }
            written = true;
        }
    }
    // Stored apart from the palette, so the no-signal colour is kept even when the values were
    // refused above.
    UTFn9* types = ctx->GetTypeColourTable();
    if (types->GetNumEntries() > 0)
        types->SetColorRef(0, m_btnNoSignal->GetColor());
    if (!written)
        return FALSE;
    // Depth palettes only: the gates' end is a depth, which an amplitude scale does not measure.
    if (UTOffersInches(int(ctx->GetTechnique())) && m_nPalKind != KindAmplitude && n > 0 &&
        values[size_t(n - 1)] < ctx->GetMaximumPeakGateEnd(FALSE) && checksum != m_nLastWarned) {
        // The palette is already written at this point; the message informs and does not undo the
        // save. With a last value of 50 it appears for a gate end of 60 and stays away for one of
        // 50.
        m_nLastWarned = checksum;
        messageBox(IDS_GATES_BEYOND_PALETTE, MB_OK | MB_ICONINFORMATION);
    }
    return CCfgPropertyPage::SaveContext();
}

// ---- Commands -----------------------------------------------------------------------------------------

BOOL CCfgColourPage::OnCommand(UINT id, UINT code, QWidget* control) {
    if (code == Cfg::CbnSelChange && id == IDC_PALETTE) {
        OnSelChangeColPal();
        return TRUE;
    }
    if (code == Cfg::BnClicked && control) {
        switch (int(id)) {
        case IDC_COLOUR_FILL:
            OnColourScale();
            return TRUE;
        case IDC_VALUE_FILL:
            OnRangeScale();
            return TRUE;
        case IDC_FILL_APPLY:
            OnFill();
            return TRUE;
        case IDC_AUTO:
            OnAuto();
            return TRUE;
        case IDC_SAVE:
            OnSavePalette();
            return TRUE;
        case IDC_LOAD:
            OnLoadPalette();
            return TRUE;
        default:
            break;
        }
    }
    // Apply and Close are built by this page but have no case above, so they reach the base class
    // here.
    return CCfgPropertyPage::OnCommand(id, code, control);
}

void CCfgColourPage::OnColourScale() {
    // The colour fill works on the stored table, so edits still in the rows are stored first. If
    // they are refused, the fill mode stays as it was.
    if (!SaveContext())
        return;
    // A second click on the same button closes the fill, while a click during a value fill changes
    // straight over to the colour fill.
    m_nFillMode = m_nFillMode == UINT(IDC_COLOUR_FILL) ? 0 : UINT(IDC_COLOUR_FILL);
    UpdateScaleMode(m_nFillMode);
    ScaleHelper();
}

// Toggles like OnColourScale but does not save first, so the fill can be opened even while
// SaveContext would refuse the values in the rows.
void CCfgColourPage::OnRangeScale() {
    m_nFillMode = m_nFillMode == UINT(IDC_VALUE_FILL) ? 0 : UINT(IDC_VALUE_FILL);
    UpdateScaleMode(m_nFillMode);
    ScaleHelper();
}

void CCfgColourPage::OnFill() {
    if (m_nFillMode == 0 || !m_pPalette)
        return;
    const int held = std::min(m_pPalette->GetNumEntries(), int(kRows));
    if (held > 0) {
        // Indices are typed from 1 and limited to the entries held. Typing 10 and 3 is turned
        // round to 3 and 10, and the palette then gets the zero-based 2 and 9.
        int start = std::clamp(int(m_editFillStartIndex->GetShort()), 1, held);
        int end = std::clamp(int(m_editFillEndIndex->GetShort()), 1, held);
        if (end < start)
            std::swap(start, end);
        if (m_nFillMode == UINT(IDC_COLOUR_FILL))
            m_pPalette->ColourScale(start - 1, end - 1);
        else
            m_pPalette->ValueScale(start - 1, m_editFillStartValue->GetFloat(), end - 1,
                                   m_editFillEndValue->GetFloat());
    }
    // The scale calls changed the table, not the edits, so the rows are read back before the fill
    // is closed.
    LoadContext();
    m_nFillMode = 0;
    UpdateScaleMode(0);
}

void CCfgColourPage::OnAuto() {
    CUTContext* ctx = GetUTContextPtr();
    // Uses the count in the entries edit, so lowering it from 32 to 16 spreads the gates over the
    // first 16 entries. With 0 there is no last entry to address, hence the early return.
    const int n = heldCount();
    if (!ctx || !m_pPalette || n == 0)
        return;
    float minStart = 0, maxEnd = 0;
    ctx->GetMinMaxPeakGate(&minStart, &maxEnd, FALSE, 0);
    // From the shallowest gate start to the deepest gate end, so the values ascend.
    m_pPalette->ValueScale(0, minStart, n - 1, maxEnd);
    LoadContext();
}

// ---- Palette files --------------------------------------------------------------------------------------

BOOL CCfgColourPage::SavePalette(const QString& path, UTFn9* palette) {
    return palette && writePalette(path, *palette) ? TRUE : FALSE;
}

BOOL CCfgColourPage::LoadPalette(const QString& path, UTFn9* palette) {
    return palette && readPalette(path, *palette) ? TRUE : FALSE;
}

BOOL CCfgColourPage::SavePalette(const QString& path) {
    return SavePalette(path, contextPalette());
}

BOOL CCfgColourPage::LoadPalette(const QString& path) {
    // Reads into a temporary palette, so a bad file or one with more than 32 entries leaves the
    // page's palette untouched. Kind, offset and units are copied beforehand because the reader
    // compares the file's kind with the kind of the palette it fills.
    UTFn9* target = contextPalette();
    if (!target)
        return FALSE;
    UTFn9 loaded;
    loaded.SetKind(target->GetKind());
    loaded.SetPaletteOffset(target->GetPaletteOffset());
    loaded.SetUnits(target->GetUnits());
    if (!LoadPalette(path, &loaded) || loaded.GetNumEntries() > kRows)
        return FALSE;
    *target = loaded;
    return LoadContext();
}

// Writes the table in the context, so edits not yet applied are not in the file. Leaving the
// dialog without a choice ends quietly.
void CCfgColourPage::OnSavePalette() {
    FileDialogCall call = paletteFileDialog("Save Palette", false);
    if (!runFileDialog(call))
        return;
    if (!SavePalette(call.fileName))
        messageBox(IDS_PALETTE_SAVE_ERROR, MB_OK | MB_ICONEXCLAMATION);
}

void CCfgColourPage::OnLoadPalette() {
    FileDialogCall call = paletteFileDialog("Load Palette", true);
    if (!runFileDialog(call))
        return;
    if (LoadPalette(call.fileName))
        return;
    // A palette of any type, to tell the colours-only legacy file from a file that does not fit.
    UTFn9 any;
    UTFn9* target = contextPalette();
    // A legacy file fails the first attempt, since its 128 entries exceed the 32 rows. This second
    // read goes into a scratch palette, and the real one is changed only after the operator has
    // agreed.
    if (target && LoadPalette(call.fileName, &any) && isLegacy(any)) {
        if (messageBox(IDS_ONLY_COLOURS, MB_YESNO | MB_ICONQUESTION) != IDYES)
            return;
        convertLegacy(any, *target);
        LoadContext();
        return;
    }
    messageBox(IDS_PALETTE_LOAD_ERROR, MB_OK | MB_ICONEXCLAMATION);
}

// ---- Help ---------------------------------------------------------------------------------------------

BOOL CCfgColourPage::SetHelpText(UINT id) {
    const int i = int(id);
    if (i >= IDC_COLOUR1 && i < IDC_COLOUR1 + kRows) {
        Cfg::showStatus(QString::asprintf(kColourHelp, i - IDC_COLOUR1 + 1));
        return TRUE;
    }
    // The id minus the base gives the row index, and the text counts from 1: id 11716 shows point
    // #3. Other ids return FALSE.
    if (i >= IDC_VALUE1 && i < IDC_VALUE1 + kRows) {
        Cfg::showStatus(QString::asprintf(kValueHelp, i - IDC_VALUE1 + 1));
        return TRUE;
    }
    return FALSE;
}
