/*
 * Edits the primary and secondary scan axes together with over-shoot, scan pattern, plate
 * thickness and weld centre line. The values come from three places in the context: the scan info,
 * the manipulator axis behind the primary scan axis, and the plate geometry. LoadContext shows
 * them, and SaveContext reads and checks every field before writing to those same places. The
 * pattern passes through a member and DoDataExchange, while the numeric fields are set and read
 * directly.
 */
#include "shell/CCfgPeScanPage.h"

#include "outside/corvat/CUTContext.h"
#include "setora/controls/CComboData.h"
#include "setora/controls/CEditFloat.h"
#include "setora/controls/CfgControlBuilder.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>
#include <QVBoxLayout>

using Cfg::makeControl;

CCfgPeScanPage::CCfgPeScanPage(QWidget* parent) : CCfgPropertyPage(IDD_PE_SCAN_PAGE, parent) {
    setWindowTitle(QStringLiteral("Scan"));
    build();
}

CCfgPeScanPage::~CCfgPeScanPage() = default;

void CCfgPeScanPage::build() {
    auto* layout = new QVBoxLayout(this);
    auto* axes = new QHBoxLayout;
    axes->addWidget(m_x.Build(this, QStringLiteral("Primary (X)"), QStringLiteral("End"),
                              {IDC_X_START, IDC_X_END, IDC_X_STEP, IDC_X_AXIS, 0, 0, 0}));
    axes->addWidget(m_y.Build(this, QStringLiteral("Secondary (Y)"), QStringLiteral("End"),
                              {IDC_Y_START, IDC_Y_END, IDC_Y_STEP, IDC_Y_AXIS, 0, 0, 0}));
    layout->addLayout(axes);

    auto* other = new QGridLayout;
    m_comboGeometry = makeControl<QComboBox>(this, IDC_GEOMETRY);
    m_comboGeometry->addItems({QStringLiteral("Flat Plate"), QStringLiteral("Curved")});
    // Display only: LoadContext selects the first entry, and SaveContext does not store the
    // geometry.
    m_comboGeometry->setEnabled(false);
    m_editOvershoot = makeControl<CEditFloat>(this, IDC_OVERSHOOT);
    m_editThickness = makeControl<CEditFloat>(this, IDC_THICKNESS);
    m_editWeld = makeControl<CEditFloat>(this, IDC_WELD);
    other->addWidget(new QLabel(QStringLiteral("Geometry"), this), 0, 0);
    other->addWidget(m_comboGeometry, 0, 1);
    other->addWidget(new QLabel(QStringLiteral("Over-shoot"), this), 1, 0);
    other->addWidget(Cfg::editWithSpin(this, m_editOvershoot, 0), 1, 1);
    other->addWidget(new QLabel(QStringLiteral("Thickness"), this), 2, 0);
    other->addWidget(Cfg::editWithSpin(this, m_editThickness, 0), 2, 1);
    other->addWidget(new QLabel(QStringLiteral("Weld Centre Line"), this), 3, 0);
    other->addWidget(Cfg::editWithSpin(this, m_editWeld, 0), 3, 1);
    layout->addLayout(other);

    auto* pattern = new QGroupBox(QStringLiteral("Scan Pattern"), this);
    auto* p = new QHBoxLayout(pattern);
    // Both buttons have the group box as parent, which makes them exclude each other in Qt, so
    // checking one clears the other.
    m_radioUniDir = makeControl<QRadioButton>(QStringLiteral("Uni-directional"), pattern, IDC_UNI_DIR);
    m_radioBiDir = makeControl<QRadioButton>(QStringLiteral("Bi-directional"), pattern, IDC_BI_DIR);
    p->addWidget(m_radioUniDir);
    p->addWidget(m_radioBiDir);
    layout->addWidget(pattern);

    auto* buttons = new QHBoxLayout;
    Cfg::addApplyClose(this, buttons);
    layout->addLayout(buttons);
    layout->addStretch();
}

// Pattern 0 is uni-directional and 1 is bi-directional. The geometry goes only towards the screen
// and is not read back.
BOOL CCfgPeScanPage::DoDataExchange(BOOL bSaveAndValidate) {
    if (bSaveAndValidate) {
        m_nScanPattern = m_radioBiDir->isChecked() ? 1 : 0;
    } else {
        (m_nScanPattern ? m_radioBiDir : m_radioUniDir)->setChecked(true);
        m_comboGeometry->setCurrentIndex(m_nGeometry);
    }
    return TRUE;
}

BOOL CCfgPeScanPage::OnInitDialog() {
    CCfgPropertyPage::OnInitDialog();
    m_x.InitDefaultLimits();
    m_y.InitDefaultLimits();
    CUTContext* ctx = GetUTContextPtr();
    m_x.axis->Init(ctx);
    m_y.axis->Init(ctx);
    m_editOvershoot->Init(0, 10, 0.5f, 1, nullptr, " mm");
    m_editThickness->Init(0, 10000, 1, 10, nullptr, " mm");
    // The weld centre line may lie on either side of zero, so its range runs from -1000 to 1000,
    // while over-shoot and thickness start at 0.
    m_editWeld->Init(-1000, 1000, 1, 10, nullptr, " mm");
    return DoDataExchange(FALSE);
}

BOOL CCfgPeScanPage::LoadContext() {
    if (!CCfgPropertyPage::LoadContext())
        return FALSE;
    CUTContext* ctx = GetUTContextPtr();
    if (!ctx)
        return FALSE;
    UTFn11* si = ctx->GetScanInfo();
    // Kept beyond its own Show call, because its axis number also leads to the manipulator axis
    // that holds over-shoot and pattern.
    const CUTScanAxis* ax = si->GetAxis(0);
    if (ax)
        m_x.Show(*ax);
    if (const CUTScanAxis* ay = si->GetAxis(1))
        m_y.Show(*ay);
    // If the primary scan axis or its manipulator axis is missing, over-shoot and pattern keep
    // what the page showed before. A non-zero linear state of any value becomes pattern 1.
    if (const UTFn6* m = ax ? ctx->GetManip()->GetAxis(ax->GetAxisNumber()) : nullptr) {
        m_nScanPattern = m->GetLinearState() ? 1 : 0;
        m_editOvershoot->Set(m->GetOvershoot());
    }
    m_editThickness->Set(ctx->GetGeometry()->GetPlateThickness());
    m_editWeld->Set(ctx->GetGeometry()->GetPlateWeldPosition());
    m_nGeometry = 0;
    // Brings pattern and geometry to their controls; the numeric fields were already set above.
    return DoDataExchange(FALSE);
}

// Nothing is written to the context until all fields have been read and the extents checked, so a
// failure leaves no partly stored set-up from this function.
BOOL CCfgPeScanPage::SaveContext() {
    if (!DoDataExchange(TRUE))
        return FALSE;
    CUTContext* ctx = GetUTContextPtr();
    if (!ctx)
        return FALSE;
    short xNumber = 0, yNumber = 0;
    if (!ScanAxisFields::ReadNumbers(m_x, m_y, &xNumber, &yNumber))
        return FALSE;
    // The manipulator axis has to be looked up before WriteBoth stores the new numbers. If the
    // primary axis was on number 2 and the user chose 3, m is still axis 2: the typed over-shoot
    // and pattern go to axis 2, and axis 3 keeps its own.
    UTFn11* si = ctx->GetScanInfo();
    const CUTScanAxis* ax = si->GetAxis(0);
    // Over-shoot and pattern belong to the axis that drove the primary axis until this save.
    UTFn6* m = ax ? ctx->GetManip()->GetAxis(ax->GetAxisNumber()) : nullptr;
    ScanAxisFields::Values x, y;
    float overshoot = 0, thickness = 0, weld = 0;
    // Reading stops at the first field that fails. CheckExtents comes last because it needs both x
    // and y filled.
    if (!m_x.Read(&x) || !m_y.Read(&y) || !m_editOvershoot->Get(&overshoot, 1) ||
        !m_editThickness->Get(&thickness, 1) || !m_editWeld->Get(&weld, 1) ||
        !ScanAxisFields::CheckExtents(x, y))
        return FALSE;
    ScanAxisFields::WriteBoth(*si, xNumber, x, yNumber, y);
    // Without a manipulator axis, over-shoot and pattern are not stored, but the axes, thickness
    // and weld position still are.
    if (m) {
        m->SetOvershoot(overshoot);
        m->SetLinearState(m_nScanPattern);
    }
    ctx->GetGeometry()->SetPlateThickness(thickness);
    ctx->GetGeometry()->SetPlateWeldPosition(weld);
    return CCfgPropertyPage::SaveContext();
}

// A pattern click changes only the button; the choice reaches m_nScanPattern when SaveContext
// calls DoDataExchange(TRUE). All other commands, axis selections included, go to the base class.
BOOL CCfgPeScanPage::OnCommand(UINT id, UINT code, QWidget* control) {
    // The pattern buttons do not apply the page.
    if (code == Cfg::BnClicked && (int(id) == IDC_UNI_DIR || int(id) == IDC_BI_DIR))
        return TRUE;
    return CCfgPropertyPage::OnCommand(id, code, control);
}
