/*
 * Edits one weld profile by holding its kind and dimensions in members and moving them between a
 * geometry record, the controls and the weld rules. Loading fills the members from the record and
 * then the controls; saving reads the controls back, checks the heights and only then writes the
 * record. Until the page is initialised the stored kind counts, afterwards the list's selection,
 * so saving copies the selection into the stored kind first. A new selection in the list repaints
 * the diagram and enables the matching edits, but leaves the stored kind and dimensions as they
 * are.
 */
#include "CCfgWeldOverlayPage.h"

#include "CWeldDiagram.h"
#include "CWeldListbox.h"

#include "setora/controls/CfgControlBuilder.h"

#include "outside/corvat/CUTContext.h"
#include "platform/MessageBox.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace {

using namespace WeldRules;

// Offset and thickness come after the kind-dependent dimensions, so loops to kFields cover all ten
// edits while loops to kDims skip these two, which apply to every kind.
enum : int { kOffset = kDims, kThickness = kDims + 1, kFields = kDims + 2 };

struct FieldControl {
    int edit;
    int caption;
    const char* text;
};
// Each dimension's edit and caption, in the order of WeldRules::Dim, then offset and thickness.
const FieldControl kControls[kFields] = {
    {CCfgWeldOverlayPage::IDC_UPPER, CCfgWeldOverlayPage::IDC_UPPER_CAPTION, "Upper weld height (h1)"},
    {CCfgWeldOverlayPage::IDC_CENTRE, CCfgWeldOverlayPage::IDC_CENTRE_CAPTION, "Centre height (h0)"},
    {CCfgWeldOverlayPage::IDC_LOWER, CCfgWeldOverlayPage::IDC_LOWER_CAPTION, "Lower weld height (h2)"},
    {CCfgWeldOverlayPage::IDC_WIDTH, CCfgWeldOverlayPage::IDC_WIDTH_CAPTION, "Centre width (w)"},
    {CCfgWeldOverlayPage::IDC_ANGLE1, CCfgWeldOverlayPage::IDC_ANGLE1_CAPTION, "Angle 1"},
    {CCfgWeldOverlayPage::IDC_ANGLE1 + 1, CCfgWeldOverlayPage::IDC_ANGLE1_CAPTION + 1, "Angle 2"},
    {CCfgWeldOverlayPage::IDC_ANGLE1 + 2, CCfgWeldOverlayPage::IDC_ANGLE1_CAPTION + 2, "Angle 3"},
    {CCfgWeldOverlayPage::IDC_ANGLE1 + 3, CCfgWeldOverlayPage::IDC_ANGLE1_CAPTION + 3, "Angle 4"},
    {CCfgWeldOverlayPage::IDC_OFFSET, CCfgWeldOverlayPage::IDC_OFFSET_CAPTION, "Weld Offset (x)"},
    {CCfgWeldOverlayPage::IDC_THICKNESS, CCfgWeldOverlayPage::IDC_THICKNESS_CAPTION, "Thickness (h)"},
};

// Lets the loops reach a dimension by its index. The default case takes Angle1 to Angle4, so i
// must lie within 0 to kFields - 1; index 6, for example, gives angle[2].
float* fieldOf(Dims& d, int i) {
    switch (i) {
    case UpperHeight:
        return &d.upper;
    case CentreHeight:
        return &d.centre;
    case LowerHeight:
        return &d.lower;
    case CentreWidth:
        return &d.width;
    case kOffset:
        return &d.offset;
    case kThickness:
        return &d.thickness;
    default:
        return &d.angle[i - Angle1];
    }
}

const char* const kHeightsOnLeave =
    "The upper, lower and centre heights (as applicable to this geometry) must add up "
    "to the plate thickness. Recheck your values.";

} // namespace

CCfgWeldOverlayPage::CCfgWeldOverlayPage(QWidget* parent) : CCfgPropertyPage(IDD_WELD_OVERLAY_PAGE, parent) {
    setWindowTitle(QStringLiteral("Weld"));
    InitialiseGeoms(kKinds, m_Geoms);
    build();
}

void CCfgWeldOverlayPage::build() {
    using Cfg::makeControl;
    m_pList = makeControl<CWeldListbox>(this, int(IDC_KINDS));
    m_pList->SetGeoms(m_nGeoms, m_pGeoms);
    // The diagram holds no kind of its own but asks the page at each paint, so a repaint is enough
    // to show a new selection.
    m_pDiagram = new CWeldDiagram([this] { return GetSelectedGeom(); }, this);
    Cfg::setControlId(m_pDiagram, int(IDC_DIAGRAM));
    for (int i = 0; i < kFields; ++i) {
        m_captions[i] =
            makeControl<QLabel>(QString::fromLatin1(kControls[i].text), this, kControls[i].caption);
        m_edits[i] = makeControl<QLineEdit>(this, kControls[i].edit);
        m_captions[i]->setBuddy(m_edits[i]);
    }
    m_units = makeControl<QLabel>(this, int(IDC_UNITS));
    m_parallel = makeControl<QCheckBox>(QStringLiteral("Parallel"), this, int(IDC_PARALLEL));
    m_skip = makeControl<QCheckBox>(QStringLiteral("Skip"), this, int(IDC_SKIP));

    auto* fields = new QGridLayout;
    int row = 0;
    for (int i : {int(kOffset), int(kThickness), int(UpperHeight), int(CentreHeight), int(CentreWidth),
                  int(LowerHeight)}) {
        fields->addWidget(m_captions[i], row, 0);
        fields->addWidget(m_edits[i], row++, 1);
    }
    for (int a = 0; a < 4; ++a) {
        fields->addWidget(m_captions[Angle1 + a], a, 2);
        fields->addWidget(m_edits[Angle1 + a], a, 3);
    }
    fields->addWidget(m_parallel, 4, 2, 1, 2);
    fields->addWidget(m_skip, 5, 2, 1, 2);
    fields->addWidget(m_units, row, 0, 1, 4);

    auto* right = new QVBoxLayout;
    right->addWidget(m_pDiagram, 1);
    right->addLayout(fields);
    auto* buttons = new QHBoxLayout;
    Cfg::addApplyClose(this, buttons);
    right->addLayout(buttons);
    auto* layout = new QHBoxLayout(this);
    layout->addWidget(m_pList);
    layout->addLayout(right, 1);

    connect(m_pList, &QListWidget::currentRowChanged, this, [this] {
        UpdateWeldDiagram();
        UpdateControls();
    });
}

void CCfgWeldOverlayPage::SetGeoms(int count, CWeldGeom* table) {
    m_nGeoms = count;
    m_pGeoms = table;
    if (m_pList)
        m_pList->SetGeoms(count, table);
}

// Copies the kind table into the flags of each entry, taking the entry's position as its kind.
// Uses answers false for positions past the last kind, so a longer table would get entries with
// only offset and thickness set.
void CCfgWeldOverlayPage::InitialiseGeoms(int count, CWeldGeom* table) {
    SetGeoms(count, table);
    for (int k = 0; k < count && table; ++k) {
        CWeldGeom& g = table[k];
        g.m_bOffset = TRUE;
        g.m_bThickness = TRUE;
        g.m_bUpperHeight = Uses(k, UpperHeight);
        g.m_bCentreHeight = Uses(k, CentreHeight);
        g.m_bLowerHeight = Uses(k, LowerHeight);
        g.m_bCentreWidth = Uses(k, CentreWidth);
        for (int a = 0; a < 4; ++a)
            g.m_bAngle[a] = Uses(k, Angle1 + a);
    }
}

BOOL CCfgWeldOverlayPage::OnInitDialog() {
    InitialiseGeoms(kKinds, m_Geoms);
    CCfgPropertyPage::OnInitDialog();
    // Emptying and refilling the list may change the current row, but the row handler does not
    // write m_nKind, so the stored kind can still be selected afterwards.
    m_pList->clear();
    for (int k = 0; k < kKinds; ++k)
        AddWeldGeomItem(UINT(k));
    m_pList->SelectKind(m_nKind);
    UpdateData(false);
    UpdateControls();
    return TRUE;
}

void CCfgWeldOverlayPage::AddWeldGeomItem(UINT kind) {
    m_pList->AddItem(kind);
}

// The list answers -1 when nothing is selected, and m_nKind may hold a kind outside the table that
// came from a record, so callers must expect both.
int CCfgWeldOverlayPage::GetSelectedGeom() const {
    return initialised() ? m_pList->GetSelectedKind() : m_nKind;
}

void CCfgWeldOverlayPage::SetSelectedGeom(int kind) {
    m_nKind = kind;
    if (initialised())
        m_pList->SelectKind(kind);
}

const CWeldGeom* CCfgWeldOverlayPage::GetSelectedGeomInfo() const {
    const int kind = GetSelectedGeom();
    return (m_pGeoms && kind >= 0 && kind < m_nGeoms) ? &m_pGeoms[kind] : nullptr;
}

void CCfgWeldOverlayPage::FillInGeomInfo() {
    WeldRules::FillInGeomInfo(GetSelectedGeom(), m_dims);
}

// The rules work on m_dims itself, so asking for the outline also overwrites dimensions the kind
// does not use: for kind 0, upper becomes the thickness and lower becomes 0.
int CCfgWeldOverlayPage::GetRWUVertices(float* vertices, int size) {
    // A kind outside the table (as read from a file) is no weld profile.
    return WeldRules::Vertices(GetSelectedGeom(), m_dims, vertices, size);
}

void CCfgWeldOverlayPage::UpdateWeldDiagram() {
    m_pDiagram->update();
}

void CCfgWeldOverlayPage::UpdateControls() {
    const int kind = GetSelectedGeom();
    for (int i = 0; i < kDims; ++i) {
        const bool on = Uses(kind, i);
        m_edits[i]->setEnabled(on);
        m_captions[i]->setEnabled(on);
    }
}

bool CCfgWeldOverlayPage::UpdateData(bool save) {
    if (!save) {
        for (int i = 0; i < kFields; ++i)
            m_edits[i]->setText(QString::number(double(*fieldOf(m_dims, i)), 'g', 7));
        m_units->setText(m_strUnits);
        m_parallel->setChecked(m_bParallel);
        m_skip->setChecked(m_bSkip);
        return true;
    }
    // Numbers are collected in a copy, so one unreadable edit leaves every member as it was, even
    // if earlier edits were fine. Edits that are disabled for the kind are read too and must hold
    // a number.
    WeldRules::Dims read = m_dims;
    for (int i = 0; i < kFields; ++i) {
        bool ok = false;
        const float v = m_edits[i]->text().trimmed().toFloat(&ok);
        if (!ok) {
            messageBox(QStringLiteral("Please enter a number."), MB_OK | MB_ICONEXCLAMATION);
            m_edits[i]->setFocus();
            m_edits[i]->selectAll();
            return false;
        }
        *fieldOf(read, i) = v;
    }
    m_dims = read;
    m_bParallel = m_parallel->isChecked() ? TRUE : FALSE;
    m_bSkip = m_skip->isChecked() ? TRUE : FALSE;
    return true;
}

// Without a record the page keeps its present values and still reports success. The edits and
// check boxes are not refreshed here, so the caller has to do that, as LoadContext does.
BOOL CCfgWeldOverlayPage::LoadFromGeom(const UTFn12* g) {
    if (!g)
        return TRUE;
    SetSelectedGeom(g->m_WeldKind);
    for (int a = 0; a < 4; ++a)
        m_dims.angle[a] = g->m_WeldAngle[a];
    m_dims.centre = g->m_WeldCentreHeight;
    m_dims.width = g->m_WeldCentreWidth;
    m_dims.lower = g->m_WeldLowerHeight;
    m_bParallel = g->m_WeldParallel ? TRUE : FALSE;
    m_bSkip = g->m_WeldSkip ? TRUE : FALSE;
    m_dims.upper = g->m_WeldUpperHeight;
    m_dims.thickness = g->GetPlateThickness();
    m_dims.offset = g->GetPlateWeldPosition();
    return TRUE;
}

// Writes the stored kind, not the list's selection, so m_nKind must be brought up to date before
// the call, as SaveContext does. The dimensions are written as they stand, including those the
// kind does not use.
BOOL CCfgWeldOverlayPage::SaveToGeom(UTFn12* g) {
    if (!g)
        return TRUE;
    g->m_WeldDefined = TRUE;
    g->m_WeldKind = m_nKind;
    for (int a = 0; a < 4; ++a)
        g->m_WeldAngle[a] = m_dims.angle[a];
    g->m_WeldCentreHeight = m_dims.centre;
    g->m_WeldCentreWidth = m_dims.width;
    g->m_WeldLowerHeight = m_dims.lower;
    g->m_WeldParallel = m_bParallel;
    g->m_WeldSkip = m_bSkip;
    g->m_WeldUpperHeight = m_dims.upper;
    g->SetPlateThickness(m_dims.thickness);
    g->SetPlateWeldPosition(m_dims.offset);
    return TRUE;
}

BOOL CCfgWeldOverlayPage::LoadContext() {
    CUTContext* ctx = GetUTContextPtr();
    if (!ctx)
        return FALSE;
    LoadFromGeom(ctx->GetGeometry());
    UpdateWeldDiagram();
    UpdateControls();
    UpdateData(false);
    return TRUE;
}

// The edits are read first so that the height check sees what was typed. When that check fails the
// record is untouched, though the members already hold the typed values.
BOOL CCfgWeldOverlayPage::SaveContext() {
    CUTContext* ctx = GetUTContextPtr();
    if (!ctx || !UpdateData(true))
        return FALSE;
    m_nKind = GetSelectedGeom();
    // Kinds 0 to 3 use no height and skip the check, since their single opening takes the whole
    // thickness.
    if (UsesHeights(m_nKind) && !HeightsAddUp(m_nKind, m_dims)) {
        messageBox(
            QStringLiteral("The %1 heights must add up to the plate thickness\n\nPlease correct and retry")
                .arg(HeightNames(m_nKind)),
            MB_OK | MB_ICONEXCLAMATION);
        return FALSE;
    }
    SaveToGeom(ctx->GetGeometry());
    return CCfgPropertyPage::SaveContext();
}

BOOL CCfgWeldOverlayPage::OnKillActive() {
    // A refused save has said why already.
    if (!CCfgPropertyPage::OnKillActive())
        return FALSE;
    // This check works on m_dims as last read, not on the text in the edits.
    const int kind = GetSelectedGeom();
    if (UsesHeights(kind) && !HeightsAddUp(kind, m_dims)) {
        messageBox(QString::fromLatin1(kHeightsOnLeave), MB_OK | MB_ICONEXCLAMATION);
        return FALSE;
    }
    return TRUE;
}
