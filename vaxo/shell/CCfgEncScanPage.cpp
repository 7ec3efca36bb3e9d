/*
 * Edits the two scan axes, the technique and the live A-scan flag of the current context.
 * LoadContext fills the controls from the context, and SaveContext reads and checks them all
 * before it writes anything back. A new choice in an axis box is the exception: it goes into the
 * context at once through m_undo, and the page is loaded again. The calibration buttons apply the
 * page first, so their dialogs work on the stored settings.
 */
#include "shell/CCfgEncScanPage.h"

#include "shell/CDlgPipeCalibrate.h"
#include "shell/CDlgPlateCalibrate.h"
#include "shell/EncScanPageRules.h"

#include "pulseecho/CKivMapScan.h"

#include "outside/corvat/CUTContext.h"
#include "setora/controls/CComboBase.h"
#include "setora/controls/CComboData.h"
#include "setora/controls/CEditFloat.h"
#include "setora/controls/CfgControlBuilder.h"
#include "setora/controls/CfgHelpText.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

using Cfg::makeControl;
using namespace EncScanRules;

namespace {

// Shared by the tooltip and by SetHelpText, so both show the same words.
const char* const kAscanHelp = "Toggle display of live A-scan during scanning";

} // namespace

CCfgEncScanPage::CCfgEncScanPage(QWidget* parent) : CCfgPropertyPage(IDD_ENC_SCAN_PAGE, parent) {
    setWindowTitle(QStringLiteral("Scan"));
    build();
}

CCfgEncScanPage::~CCfgEncScanPage() = default;

void CCfgEncScanPage::build() {
    auto* layout = new QVBoxLayout(this);
    auto* type = new QHBoxLayout;
    m_comboScannerType = makeControl<CComboBase>(this, IDC_SCANNER_TYPE);
    // The user cannot change the type here. The box shows what LoadContext selected, and
    // SaveContext still reads its data.
    m_comboScannerType->setEnabled(false);
    type->addWidget(new QLabel(QStringLiteral("Scanner Type"), this));
    type->addWidget(m_comboScannerType, 1);
    layout->addLayout(type);
    auto* axes = new QHBoxLayout;
    axes->addWidget(m_x.Build(this, QStringLiteral("Horizontal (X)"), QStringLiteral("Finish"),
                              {IDC_X_START, IDC_X_FINISH, IDC_X_STEP, IDC_X_AXIS, 220, 211, 214}));
    axes->addWidget(m_y.Build(this, QStringLiteral("Vertical (Y)"), QStringLiteral("Finish"),
                              {IDC_Y_START, IDC_Y_FINISH, IDC_Y_STEP, IDC_Y_AXIS, 224, 212, 216}));
    layout->addLayout(axes);
    m_checkAscan = makeControl<QCheckBox>(QStringLiteral("A-scan during Scan"), this, IDC_ASCAN_DURING_SCAN);
    m_checkAscan->setLayoutDirection(Qt::RightToLeft);
    m_checkAscan->setToolTip(QString::fromLatin1(kAscanHelp));
    layout->addWidget(m_checkAscan);
    auto* calibration = new QHBoxLayout;
    m_buttonPlate =
        makeControl<QPushButton>(QStringLiteral("Plate Calibration..."), this, IDC_PLATE_CALIBRATE);
    m_buttonPipe = makeControl<QPushButton>(QStringLiteral("Pipe Calibrate..."), this, IDC_PIPE_CALIBRATE);
    for (QPushButton* b : {m_buttonPlate, m_buttonPipe}) {
        // Without this, Qt could let Enter in a dialog press one of these buttons and start a
        // calibration.
        b->setAutoDefault(false);
        calibration->addWidget(b);
    }
    calibration->addStretch();
    layout->addLayout(calibration);
    auto* buttons = new QHBoxLayout;
    Cfg::addApplyClose(this, buttons);
    layout->addLayout(buttons);
    layout->addStretch();
}

// Carries only the check box; the axis fields and the scanner type are read and shown directly by
// LoadContext and SaveContext. It has no failing case.
BOOL CCfgEncScanPage::DoDataExchange(BOOL bSaveAndValidate) {
    if (bSaveAndValidate)
        m_bAscanDuringScan = m_checkAscan->isChecked() ? TRUE : FALSE;
    else
        m_checkAscan->setChecked(m_bAscanDuringScan);
    return TRUE;
}

BOOL CCfgEncScanPage::OnInitDialog() {
    CCfgPropertyPage::OnInitDialog();
    m_comboScannerType->clear();
    // The order of these two entries matters, because OnSelchangeScannerType takes index 0 as
    // encoded and index 1 as polar.
    m_comboScannerType->AddStringItem("Encoded", kEncoded);
    m_comboScannerType->AddStringItem("Polar", kPolar);
    m_x.InitDefaultLimits();
    m_y.InitDefaultLimits();
    CUTContext* ctx = GetUTContextPtr();
    m_x.axis->Init(ctx);
    m_y.axis->Init(ctx);
    m_undo.RestoreOnCancel(*this);
    return DoDataExchange(FALSE);
}

// The axis boxes are initialised again with the context current at this activation, before the
// base class continues.
BOOL CCfgEncScanPage::OnSetActive() {
    CUTContext* ctx = GetUTContextPtr();
    m_x.axis->Init(ctx);
    m_y.axis->Init(ctx);
    return CCfgPropertyPage::OnSetActive();
}

BOOL CCfgEncScanPage::LoadContext() {
    if (!CCfgPropertyPage::LoadContext())
        return FALSE;
    CUTContext* ctx = GetUTContextPtr();
    if (!ctx)
        return FALSE;
    const int t = int(ctx->GetTechnique());
    UTFn11* si = ctx->GetScanInfo();
    for (int n = 0; n < 2; ++n) {
        ScanAxisFields& f = n == 0 ? m_x : m_y;
        const CUTScanAxis* a = si->GetAxis(n);
        // A scan axis that does not exist leaves its group of fields as it was, and the other axis
        // is still loaded.
        if (!a)
            continue;
        // Range, step and unit text depend on the units of the manipulator axis, so they are set
        // before Show puts the values in. With no such manipulator axis the earlier limits stay.
        if (const UTFn6* m = ctx->GetManip()->GetAxis(a->GetAxisNumber())) {
            const AxisLimits limits = axisLimits(m->GetAxisUnits());
            f.InitLimits(limits.range, limits.step, unitsText(t, m->GetUnitsText(m->GetAxisUnits())));
        }
        f.Show(*a);
    }
    m_bAscanDuringScan = ctx->GetSystemInfo()->GetAscanDuringScan();
    m_comboScannerType->setCurrentIndex(scannerTypeIndex(t));
    // Called directly so that the calibration buttons match the type after every load, even if the
    // index did not change.
    OnSelchangeScannerType();
    return DoDataExchange(FALSE);
}

// Every read and check comes before WriteBoth, so a rejected entry returns FALSE with this
// function having written nothing to the context.
BOOL CCfgEncScanPage::SaveContext() {
    if (!DoDataExchange(TRUE))
        return FALSE;
    CUTContext* ctx = GetUTContextPtr();
    if (!ctx)
        return FALSE;
    short xNumber = 0, yNumber = 0;
    if (!ScanAxisFields::ReadNumbers(m_x, m_y, &xNumber, &yNumber))
        return FALSE;
    int technique = int(ctx->GetTechnique());
    DWORD type = 0;
    // The type is combined with the technique already in the context. If the box yields no data,
    // that technique is stored back unchanged.
    if (m_comboScannerType->GetData(&type))
        technique = techniqueToStore(int(type), technique);
    ScanAxisFields::Values x, y;
    if (!m_x.Read(&x) || !m_y.Read(&y) || !ScanAxisFields::CheckExtents(x, y))
        return FALSE;
    ScanAxisFields::WriteBoth(*ctx->GetScanInfo(), xNumber, x, yNumber, y);
    ctx->SetTechnique(technique);
    ctx->GetSystemInfo()->SetAscanDuringScan(m_bAscanDuringScan);
    // Axis numbers that axisChanged wrote earlier are now part of the saved state, so the record
    // for undoing them is dropped.
    m_undo.Clear();
    return CCfgPropertyPage::SaveContext();
}

BOOL CCfgEncScanPage::SetHelpText(UINT id) {
    if (int(id) != IDC_ASCAN_DURING_SCAN)
        return FALSE;
    Cfg::showStatus(QString::fromLatin1(kAscanHelp));
    return TRUE;
}

// Clicks on the page's own three controls end here and never reach the base class. Selection
// changes go to the base class first, and then to the page's handler whatever the base class
// answered.
BOOL CCfgEncScanPage::OnCommand(UINT id, UINT code, QWidget* control) {
    if (code == Cfg::BnClicked) {
        switch (int(id)) {
        case IDC_PLATE_CALIBRATE:
            OnButtonPlateCalibrate();
            return TRUE;
        case IDC_PIPE_CALIBRATE:
            OnButtonPipeCalibrate();
            return TRUE;
        case IDC_ASCAN_DURING_SCAN:
            // The check box does not apply the page.
            return TRUE;
        default:
            break;
        }
    }
    const BOOL handled = CCfgPropertyPage::OnCommand(id, code, control);
    if (code == Cfg::CbnSelChange) {
        switch (int(id)) {
        case IDC_X_AXIS:
            OnSelchangeScanAxis();
            return TRUE;
        case IDC_Y_AXIS:
            OnSelchangeIndexAxis();
            return TRUE;
        case IDC_SCANNER_TYPE:
            OnSelchangeScannerType();
            return TRUE;
        default:
            break;
        }
    }
    return handled;
}

// The number must be in the context before LoadContext runs, because LoadContext looks up limits,
// units and values through it. For example, a choice in the vertical box arrives with scanAxis 1,
// and the pass with n = 1 then takes its limits from the newly chosen manipulator axis. Without a
// context or a readable number nothing changes.
void CCfgEncScanPage::axisChanged(int scanAxis, CComboScanAxis* box) {
    CUTContext* ctx = GetUTContextPtr();
    short number = 0;
    if (!ctx || !box->Get(&number, 0))
        return;
    m_undo.SetAxisNumber(*ctx, scanAxis, number);
    LoadContext();
}

void CCfgEncScanPage::OnSelchangeScanAxis() {
    axisChanged(0, m_x.axis);
}

void CCfgEncScanPage::OnSelchangeIndexAxis() {
    axisChanged(1, m_y.axis);
}

void CCfgEncScanPage::OnSelchangeScannerType() {
    const bool polar = m_comboScannerType->currentIndex() != 0;
    m_buttonPlate->setEnabled(polar);
    m_buttonPipe->setEnabled(polar);
}

// A failed apply stops here, so no dialog opens on settings that were not stored. The context is
// fetched after the apply. The map must be declared before the dialog, which holds its address:
// locals are destroyed in reverse order, so the map outlives the dialog.
template <class Dialog> void CCfgEncScanPage::calibrate() {
    if (!CCfgPropertyPage::OnApply())
        return;
    CUTContext* ctx = GetUTContextPtr();
    if (!ctx)
        return;
    CKivMapScan map(ctx);
    Dialog dlg(&map, this);
    dlg.DoModal();
}

void CCfgEncScanPage::OnButtonPlateCalibrate() {
    calibrate<CDlgPlateCalibrate>();
}

void CCfgEncScanPage::OnButtonPipeCalibrate() {
    calibrate<CDlgPipeCalibrate>();
}
