/*
 * Edits the video scan area of the context: block size, square and full-screen flags, and the
 * start and width in pixels for each direction. LoadContext fills the controls, and UpdateControls
 * then sets the pixel ranges and enables or greys the fields to suit the two flags. SaveContext
 * runs UpdateControls again, reads or computes the four pixel values, has CDlgVidTrk check them
 * and only then writes them. Test Video applies the page, runs the video dialog on the same
 * context, then reloads and applies again, so the order of those steps matters.
 */
#include "shell/CCfgVTScanPage.h"

#include "outside/corvat/CUTContext.h"
#include "setora/controls/CComboBase.h"
#include "setora/controls/CEditShort.h"
#include "setora/controls/CfgControlBuilder.h"
#include "setora/controls/CfgHelpText.h"
#include "setora/dialogs/CDlgVidTrk.h"
#include "setora/framework/CCfgPropertySheet.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <map>

using Cfg::makeControl;
using VidTrkRules::kImageHeight;
using VidTrkRules::kImageWidth;

namespace {

const std::map<int, const char*>& helpTexts() {
    // One table serves both the tooltips set in build() and the status line text of SetHelpText.
    static const std::map<int, const char*> texts{
        {CCfgVTScanPage::IDC_BLOCK_SIZE, "Select the block size for the scan"},
        {CCfgVTScanPage::IDC_FULL_SCREEN, "Toggle full-screen (maximum resolution) scanning"},
        {CCfgVTScanPage::IDC_SQUARE,
         "Toggle square shape scan (same number of pixels horizontally and vertically)"},
        {CCfgVTScanPage::IDC_START_X, "Enter the horizontal start pixel of the scan area"},
        {CCfgVTScanPage::IDC_WIDTH_X, "Enter the number of horizontal pixels in the scan area"},
        {CCfgVTScanPage::IDC_START_Y, "Enter the vertical start pixel of the scan area"},
        {CCfgVTScanPage::IDC_WIDTH_Y, "Enter the number of vertical pixels in the scan area"},
        {CCfgVTScanPage::IDC_ASCAN_DURING_SCAN, "Toggle display of live A-scan during scanning"},
        {CCfgVTScanPage::IDC_TEST_VIDEO, "Display live video image to test camera coverage"},
    };
    return texts;
}

} // namespace

// Returned by reference so that a caller can assign a function. While one is set,
// OnButtonLiveVideo calls it in place of the modal dialog; it starts out empty.
std::function<void(CUTContext*)>& CCfgVTScanPage::dialogHook() {
    static std::function<void(CUTContext*)> hook;
    return hook;
}

CCfgVTScanPage::CCfgVTScanPage(QWidget* parent) : CCfgPropertyPage(IDD_VT_SCAN_PAGE, parent) {
    setWindowTitle(QStringLiteral("Scan"));
    build();
}

CCfgVTScanPage::~CCfgVTScanPage() = default;

void CCfgVTScanPage::build() {
    auto* layout = new QVBoxLayout(this);
    auto* top = new QGridLayout;
    m_comboBlockSize = makeControl<CComboBlkSize>(this, IDC_BLOCK_SIZE);
    m_checkFullScreen = makeControl<QCheckBox>(QStringLiteral("Full Screen"), this, IDC_FULL_SCREEN);
    m_checkSquare = makeControl<QCheckBox>(QStringLiteral("Square Scan"), this, IDC_SQUARE);
    // Left-text boxes: a click does not apply the page.
    for (QCheckBox* c : {m_checkFullScreen, m_checkSquare})
        c->setLayoutDirection(Qt::RightToLeft);
    top->addWidget(new QLabel(QStringLiteral("Block Size"), this), 0, 0);
    top->addWidget(m_comboBlockSize, 0, 1);
    top->addWidget(m_checkFullScreen, 1, 0);
    top->addWidget(m_checkSquare, 1, 1);
    layout->addLayout(top);

    auto* crop = new QGroupBox(QStringLiteral("Video Cropping"), this);
    auto* g = new QGridLayout(crop);
    m_labels[0] = makeControl<QLabel>(QStringLiteral("Start"), crop, IDC_LABEL_START);
    m_labels[1] = makeControl<QLabel>(QStringLiteral("Width"), crop, IDC_LABEL_WIDTH);
    m_labels[2] = makeControl<QLabel>(QStringLiteral("Horizontal (X)"), crop, IDC_LABEL_X);
    m_labels[3] = makeControl<QLabel>(QStringLiteral("Vertical (Y)"), crop, IDC_LABEL_Y);
    m_editStartX = makeControl<CEditVTPixel>(crop, IDC_START_X);
    m_editWidthX = makeControl<CEditVTPixel>(crop, IDC_WIDTH_X);
    m_editStartY = makeControl<CEditVTPixel>(crop, IDC_START_Y);
    m_editWidthY = makeControl<CEditVTPixel>(crop, IDC_WIDTH_Y);
    g->addWidget(m_labels[0], 0, 1);
    g->addWidget(m_labels[1], 0, 2);
    g->addWidget(m_labels[2], 1, 0);
    g->addWidget(Cfg::editWithSpin(crop, m_editStartX, 0), 1, 1);
    g->addWidget(Cfg::editWithSpin(crop, m_editWidthX, 0), 1, 2);
    g->addWidget(m_labels[3], 2, 0);
    g->addWidget(Cfg::editWithSpin(crop, m_editStartY, 0), 2, 1);
    g->addWidget(Cfg::editWithSpin(crop, m_editWidthY, 0), 2, 2);
    layout->addWidget(crop);

    auto* row = new QHBoxLayout;
    m_checkAscan = makeControl<QCheckBox>(QStringLiteral("A-scan during Scan"), this, IDC_ASCAN_DURING_SCAN);
    m_checkAscan->setLayoutDirection(Qt::RightToLeft);
    m_buttonTest = makeControl<QPushButton>(QStringLiteral("Test Video"), this, IDC_TEST_VIDEO);
    m_buttonTest->setAutoDefault(false);
    row->addWidget(m_checkAscan);
    row->addStretch();
    row->addWidget(m_buttonTest);
    layout->addLayout(row);
    auto* buttons = new QHBoxLayout;
    Cfg::addApplyClose(this, buttons);
    layout->addLayout(buttons);
    layout->addStretch();
    // Has to follow the creation of all controls, since only existing children are found.
    for (const auto& [id, text] : helpTexts()) {
        for (QWidget* w : findChildren<QWidget*>()) {
            if (Cfg::controlId(w) == id)
                w->setToolTip(QString::fromUtf8(text));
        }
    }
}

// Covers the three check boxes only. The block size and pixel fields are moved by LoadContext and
// SaveContext.
BOOL CCfgVTScanPage::DoDataExchange(BOOL bSaveAndValidate) {
    if (bSaveAndValidate) {
        m_bFullScreen = m_checkFullScreen->isChecked() ? TRUE : FALSE;
        m_bSquare = m_checkSquare->isChecked() ? TRUE : FALSE;
        m_bAscanDuringScan = m_checkAscan->isChecked() ? TRUE : FALSE;
    } else {
        m_checkFullScreen->setChecked(m_bFullScreen);
        m_checkSquare->setChecked(m_bSquare);
        m_checkAscan->setChecked(m_bAscanDuringScan);
    }
    return TRUE;
}

BOOL CCfgVTScanPage::OnInitDialog() {
    CCfgPropertyPage::OnInitDialog();
    m_comboBlockSize->Init(32);
    // The square box is checked and greyed, and nothing on this page enables it again. LoadContext
    // can still change its state from the context.
    m_bSquare = TRUE;
    m_checkSquare->setChecked(true);
    m_checkSquare->setEnabled(false);
    m_editStartX->Init(0, kImageWidth);
    m_editWidthX->Init(0, kImageWidth);
    m_editStartY->Init(0, kImageHeight);
    m_editWidthY->Init(0, kImageHeight);
    // The pixel fields and their labels stay greyed until UpdateControls enables them for a scan
    // that is not full-screen.
    for (CEditVTPixel* e : {m_editStartX, m_editWidthX, m_editStartY, m_editWidthY})
        e->setEnabled(false);
    for (QLabel* l : m_labels)
        l->setEnabled(false);
    if (CUTContext* ctx = GetUTContextPtr()) {
        const UTFn17* vt = ctx->GetVidTrk();
        // LoadContext leaves the pixel fields alone in full-screen mode, so the values set here
        // are the ones shown in that case.
        m_editStartX->Set(short(vt->GetStartX(0)), nullptr);
        m_editWidthX->Set(short(vt->GetWidthX(0)), nullptr);
        m_editStartY->Set(short(vt->GetStartY(0)), nullptr);
        m_editWidthY->Set(short(vt->GetWidthY(0)), nullptr);
    }
    CCfgPropertySheet* sheet = GetSheet();
    // Matches the test in OnButtonLiveVideo, which acts only in a modeless sheet.
    if (sheet && !sheet->GetModeless())
        m_buttonTest->setEnabled(false);
    return TRUE;
}

void CCfgVTScanPage::UpdateControls(BOOL fullScreen, BOOL square) {
    // In a square scan the vertical width follows the horizontal one. The text is copied as it
    // stands, before any check.
    if (square)
        m_editWidthY->setText(m_editWidthX->text());
    // A square can't be wider than the image is high, so the horizontal range shrinks to the image
    // height.
    const short maxX = short(square ? kImageHeight : kImageWidth);
    m_editStartX->SetMinMax(0, maxX);
    m_editWidthX->SetMinMax(0, maxX);
    m_editStartY->SetMinMax(0, kImageHeight);
    m_editWidthY->SetMinMax(0, kImageHeight);
    const bool on = !fullScreen;
    for (CEditVTPixel* e : {m_editStartX, m_editWidthX, m_editStartY, m_editWidthY})
        e->setEnabled(on);
    for (QLabel* l : m_labels)
        l->setEnabled(on);
}

BOOL CCfgVTScanPage::LoadContext() {
    if (!CCfgPropertyPage::LoadContext())
        return FALSE;
    CUTContext* ctx = GetUTContextPtr();
    if (!ctx)
        return FALSE;
    const UTFn17* vt = ctx->GetVidTrk();
    m_comboBlockSize->Set(short(vt->GetBlockSize()));
    m_bSquare = vt->GetSquare();
    m_bFullScreen = vt->GetFullScrn();
    if (!m_bFullScreen) {
        m_editStartX->Set(short(vt->GetStartX(0)), nullptr);
        m_editWidthX->Set(short(vt->GetWidthX(0)), nullptr);
        m_editStartY->Set(short(vt->GetStartY(0)), nullptr);
        m_editWidthY->Set(short(vt->GetWidthY(0)), nullptr);
    }
    // Runs after the flags and pixel values are loaded, because it depends on both flags and
    // copies the horizontal width for a square scan.
    UpdateControls(m_bFullScreen, m_bSquare);
    m_bAscanDuringScan = ctx->GetSystemInfo()->GetAscanDuringScan();
    return DoDataExchange(FALSE);
}

BOOL CCfgVTScanPage::SaveContext() {
    if (!DoDataExchange(TRUE))
        return FALSE;
    CUTContext* ctx = GetUTContextPtr();
    if (!ctx)
        return FALSE;
    // Must come before the fields are read: for a square scan it brings the vertical width into
    // line, and it sets the ranges for the flags just taken from the boxes.
    UpdateControls(m_bFullScreen, m_bSquare);
    short block = 1;
    if (!m_comboBlockSize->Get(&block, 1))
        return FALSE;
    // The chosen block size becomes the step of all four pixel fields.
    for (CEditVTPixel* e : {m_editStartX, m_editWidthX, m_editStartY, m_editWidthY})
        e->SetStep(block);
    const short w = short(m_bSquare ? kImageHeight : kImageWidth);
    short startX = 0, widthX = 0, startY = 0, widthY = 0;
    if (m_bFullScreen) {
        // Full screen centres the area horizontally and uses the whole height. For an image of,
        // say, 640 by 480, a square scan gets width 480 and start (640 - 480) / 2 = 80; otherwise
        // the width is 640 and the start 0.
        m_editStartX->Set(short((kImageWidth - w) / 2), nullptr);
        m_editWidthX->Set(w, nullptr);
        m_editStartY->Set(short(0), nullptr);
        m_editWidthY->Set(short(kImageHeight), nullptr);
        // The values are read back from the fields, so both branches fill the same four variables
        // and pass through the same check below.
        m_editStartX->Get(&startX, 0);
        m_editWidthX->Get(&widthX, 0);
        m_editStartY->Get(&startY, 0);
        m_editWidthY->Get(&widthY, 0);
    } else if (!m_editStartX->Get(&startX, 1) || !m_editWidthX->Get(&widthX, 1) ||
               !m_editStartY->Get(&startY, 1) || !m_editWidthY->Get(&widthY, 1)) {
        return FALSE;
    }
    // The last point at which the save can be refused before the first setter runs, so bad values
    // leave the video settings unchanged.
    if (!CDlgVidTrk::ValidateVTFields(startX, widthX, startY, widthY, block, m_bSquare))
        return FALSE;
    UTFn17* vt = ctx->GetVidTrk();
    vt->SetBlockSize(block);
    vt->SetSquare(m_bSquare);
    vt->SetFullScrn(m_bFullScreen);
    vt->SetStartX(startX);
    vt->SetWidthX(widthX);
    vt->SetStartY(startY);
    vt->SetWidthY(widthY);
    // Called once all the values are in place, since a start and a width set one after the other
    // may not fit together in between.
    vt->Constrain();
    ctx->GetSystemInfo()->SetAscanDuringScan(m_bAscanDuringScan);
    return CCfgPropertyPage::SaveContext();
}

BOOL CCfgVTScanPage::SetHelpText(UINT id) {
    const auto it = helpTexts().find(int(id));
    if (it == helpTexts().end())
        return FALSE;
    Cfg::showStatus(QString::fromUtf8(it->second));
    return TRUE;
}

// Only Test Video has an action here; clicks without a case, and all other notifications, go to
// the base class.
BOOL CCfgVTScanPage::OnCommand(UINT id, UINT code, QWidget* control) {
    if (code == Cfg::BnClicked) {
        switch (int(id)) {
        case IDC_TEST_VIDEO:
            OnButtonLiveVideo();
            return TRUE;
        case IDC_FULL_SCREEN:
        case IDC_SQUARE:
        case IDC_ASCAN_DURING_SCAN:
            // No handler of their own: the next save or load takes them.
            return TRUE;
        default:
            break;
        }
    }
    return CCfgPropertyPage::OnCommand(id, code, control);
}

void CCfgVTScanPage::OnButtonLiveVideo() {
    CCfgPropertySheet* sheet = GetSheet();
    if (!sheet || !sheet->GetModeless())
        return;
    // Applied first so that the dialog starts from what the page shows. If the page is refused,
    // the dialog does not open.
    if (!CCfgPropertyPage::OnApply())
        return;
    CUTContext* ctx = GetUTContextPtr();
    if (dialogHook()) {
        dialogHook()(ctx);
    } else {
        CDlgVidTrk dlg(ctx, nullptr);
        dlg.DoModal();
    }
    // The dialog works on the same context, so the page is reloaded before the second apply;
    // otherwise that apply would start from the values shown before the dialog.
    LoadContext();
    CCfgPropertyPage::OnApply();
}
