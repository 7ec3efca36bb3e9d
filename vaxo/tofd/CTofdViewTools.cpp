// The TOFD view's analysis tools: the tool command skeleton, the clicks and keys that drive a pick,
// Zoom Area, Partial Save of a picked area, straightening, removal and normalisation with their undo
// copy, and the sample-rate services the tools share.
#include "CTofdView.h"

#include "CDlgNormalizeAmp.h"
#include "CDlgRect.h"
#include "CDlgRemoval.h"
#include "CDlgStraighten.h"
#include "CStraightRemovalHelper.h"
#include "CTofdAscanSlice.h"
#include "CTofdDoc.h"
#include "TofdProcessRules.h"
#include "TofdToolRules.h"

#include "outside/corvat/CUTContext.h"
#include "outside/corvat/CUTTofd.h"
#include "outside/widgora/CMfcStatusBar.h"
#include "platform/CursorClip.h"
#include "platform/MessageBox.h"
#include "platform/RegisteredMessage.h"
#include "platform/StringTable.h"
#include "vungraph/CItemCross.h"

#include <QCursor>
#include <QMouseEvent>

#include <cstdlib>
#include <cstring>

namespace {

constexpr int kZoomItem = 1030;
constexpr int kTrainingItem = 1040;
constexpr int kEffectItem = 1041;
constexpr int kEffectLeftItem = 1042;
constexpr int kEffectRightItem = 1043;
constexpr COLORREF kCyan = RGB(0, 255, 255);
constexpr COLORREF kMagenta = RGB(255, 0, 255);

constexpr UINT IDS_ZOOM_FIRST = 62470;
constexpr UINT IDS_ZOOM_SECOND = 62471;
constexpr UINT IDS_SAVE_FIRST = 62472;
constexpr UINT IDS_SAVE_SECOND = 62473;
constexpr UINT IDS_EFFECT_LEFT = 62474;
constexpr UINT IDS_EFFECT_RIGHT = 62475;
constexpr UINT IDS_NORMALISE_FAILED = 62455;
constexpr UINT IDS_NOT_NORMALISED = 62456;
constexpr UINT IDS_REMOVAL_FAILED = 62457;
constexpr UINT IDS_CONFIRM_STRAIGHT = 62509;

constexpr uint32_t kStraightFlag = 0x1;
constexpr uint32_t kRemoveFlag = 0xC0;
constexpr uint32_t kNormalFlag = 0x10;

// 62456 is a printf format: its two %d must stay in the order count, then percentage, as
// applyNormalise passes them.
const StringTableRegistrar g_toolStrings{
    {62452, "There is a problem with the width of the selected area!\n\nPlease retry and select a larger width"},
    {62453, "There is a problem with the height of the selected area!\nPlease retry and select a larger height"},
    {62455, "Amplitude normalization failed!\n\nDo you want to try again ?"},
    {62456, "%d (%d%%) A-scans were not matched and normalized!\n\nYES: Keep changes,  NO: Discard and retry,  "
            "CANCEL: Discard and close"},
    {62457, "Lateral/Backwall removal failed!\n\nDo you want to try again ?"},
    {62470, "Select the top-left of the area to zoom (use +/- keys to zoom in/out)"},
    {62471, "Select the bottom-right of the area to zoom (use +/- keys to zoom in/out)"},
    {62472, "Select the top-left of the area to partially save (use +/- keys to zoom in/out)"},
    {62473, "Select the bottom-right of the area to partially save (use +/- keys to zoom in/out)"},
    {62474, "Select the left side of the effect area (Zoom in/out using +/- keys)"},
    {62475, "Select the right side of the effect area (Zoom in/out using +/- keys)"},
    {62496, "Select the A-scan to export to Excel(CSV) and press Enter or left-click"},
    {62509, "Please confirm straightening results are acceptable\n(Click No to repeat with previous data)"},
    {32815, "Select top-left of training area using mouse/cursor keys (Zoom in/out using +/- keys)"},
    {32816, "Select bottom-right of training area using mouse/cursor keys (Zoom in/out using +/- keys)"},
    {32817, "Select top-left of the effect area using mouse/cursor keys (Zoom in/out using +/- keys)"},
    {32818, "Select bottom-right of the effect area using mouse/cursor keys (Zoom in/out using +/- keys)"},
};

template <class T>
bool isTool(const CToolDialog* tool) {
    return dynamic_cast<const T*>(tool) != nullptr;
}

bool isZoomTool(const CToolDialog* tool) {
    const auto* r = dynamic_cast<const CDlgRect*>(tool);
    return r && UINT(r->m_nCommand) == ID_VIEW_ZOOM_AREA;
}

bool isSaveTool(const CToolDialog* tool) {
    const auto* r = dynamic_cast<const CDlgRect*>(tool);
    return r && UINT(r->m_nCommand) == ID_FILE_PARTIAL_SAVE;
}

// The makers share one signature so that stepTool can call them through a pointer; the int matters
// to makeRect alone. The new tool is held in m_pTool and deleted by EndTool or toolTeardown.
CToolDialog* makeRect(CTofdView* view, int command) {
    return new CDlgRect(view, command);
}
CToolDialog* makeStraighten(CTofdView* view, int) {
    return new CDlgStraighten(view);
}
CToolDialog* makeRemoval(CTofdView* view, int) {
    return new CDlgRemoval(view);
}
CToolDialog* makeNormalise(CTofdView* view, int) {
    return new CDlgNormalizeAmp(view);
}

// Copies the pointer and sizes, not the samples: the result refers to the scan's own buffer, so
// m_Lock has to be held while it is used.
tofdproc::Samples samplesOf(const CUTTofd& t) {
    return tofdproc::Samples{t.m_pData, t.m_NumSamples, t.m_NumAscans, t.m_DigFreq};
}

void storeSamples(CUTTofd& t, const tofdproc::Samples& s) {
    t.m_pData = s.data;
    t.m_NumSamples = s.samples;
    t.m_NumAscans = s.ascans;
    t.m_DigFreq = s.freq;
}

} // namespace

void CTofdView::registerToolCommands() {
    // Without tracking, Qt reports mouse moves only while a button is down, and the pick's cross
    // has to follow the pointer between clicks.
    setMouseTracking(true);
    onCommand(ID_VIEW_ZOOM_AREA, [this] { OnZoomArea(); });
    onCommand(ID_ANALYSIS_STRAIGHTEN, [this] { OnStraighten(); });
    onCommand(ID_ANALYSIS_REMOVE_LATERAL, [this] { OnRemoveLateral(); });
    onCommand(ID_ANALYSIS_NORMALIZE, [this] { OnNormalizeAmplitude(); });
    onCommand(ID_KEY_ENTER, [this] { OnKeyEnter(); });
    onCommand(ID_KEY_ESCAPE, [this] { OnKeyEscape(); });
    onUpdateCommandUI(ID_VIEW_ZOOM_AREA, [this](CmdUI* ui) {
        ui->Enable((m_Plot.GetDrawMode() & (CVunScrollPlot::ColumnPerPixel | CVunScrollPlot::RowPerPixel)) == 0);
        // Item 1030 also marks a partial-save pick: only a zoom pick checks the entry.
        ui->SetCheck(m_Plot.GetItemList().Get(kZoomItem) && isZoomTool(m_pTool) ? 1 : 0);
    });
    // Builds the menu state for the three tools that change the samples: greyed while a scan
    // thread exists, ticked while its own tool runs. mine is captured by value because the
    // returned handler outlives this call.
    auto buffered = [this](bool (*mine)(const CToolDialog*)) {
        return [this, mine](CmdUI* ui) {
            ui->Enable(HasScanThread() ? FALSE : TRUE);
            ui->SetCheck(mine(m_pTool) ? 1 : 0);
        };
    };
    onUpdateCommandUI(ID_ANALYSIS_STRAIGHTEN, buffered(&isTool<CDlgStraighten>));
    onUpdateCommandUI(ID_ANALYSIS_REMOVE_LATERAL, buffered(&isTool<CDlgRemoval>));
    onUpdateCommandUI(ID_ANALYSIS_NORMALIZE, buffered(&isTool<CDlgNormalizeAmp>));
}

// ---- the tool protocol

BOOL CTofdView::EndTool(bool (*keep)(const CToolDialog*)) {
    if (!m_pTool)
        return FALSE;
    // A tool's own command passes its test as keep, so the running tool survives and can take its
    // next step. With a null keep the tool ends whatever its kind.
    if (keep && keep(m_pTool))
        return FALSE;
    // Shifts the manual straightening tool made stay, and count as an edit.
    markManualShifts();
    delete m_pTool;
    m_pTool = nullptr;
    if (DeleteToolItems())
        update();
    InstallIndicators(kTofdDefaultIndicators);
    return TRUE;
}

// One step of a tool: ends a tool of another kind, makes one if none is left, then lets DoModal
// advance it. The result is the new state, or -1 when nothing was stepped and the caller must
// leave everything as it is.
int CTofdView::stepTool(bool (*mine)(const CToolDialog*), CToolDialog* (*make)(CTofdView*, int), int arg) {
    // The window keeps painting while a tool processes; no other tool step runs meanwhile.
    if (m_bProcessing)
        return -1;
    EndTool(mine);
    // A kept tool still in state 0 is not entered again. The test has to come before the creation
    // below, since a new tool also starts at 0 and would never take its first step.
    if (m_pTool && m_pTool->m_nState == 0)
        return -1;
    if (!m_pTool) {
        m_pTool = make(this, arg);
        if (DeleteToolItems())
            update();
    }
    return m_pTool->DoModal();
}

// The common end of a pick, whether applied or cancelled. It deletes m_pTool, so anything still
// needed from the tool must be copied or used before the call.
void CTofdView::toolTeardown(std::initializer_list<int> items) {
    for (int id : items)
        m_Plot.GetItemList().Delete(id);
    delete m_pTool;
    m_pTool = nullptr;
    ReleaseCursorClip();
    m_Plot.InvalidatePlot();
    update();
    InstallIndicators(kTofdDefaultIndicators);
    CMfcStatusBar::SetDefaultHelp();
}

void CTofdView::addToolItem(int id, COLORREF colour, bool horizontalOnly) {
    // Clicks and cursor moves act on the item that GetSelected returns, so the earlier selection
    // is cleared before the new cross is selected.
    m_Plot.GetItemList().SetFlags(0, CPlotItem::Selected);
    auto* item = new CItemCross(id, CItemCross::Crosshair, colour, 0);
    item->SetSelected(TRUE);
    if (horizontalOnly)
        item->SetFlags(CPlotItem::MovesHorz, CPlotItem::MovesVert);
    m_Plot.GetItemList().Add(item);
    // Placed at the view's centre until the cursor moves it.
    const CRect& v = m_Plot.GetViewRect();
    CFloatRect cell(float((v.left + v.right) / 2), float((v.top + v.bottom) / 2), 0, 0);
    cell.right = cell.left;
    cell.bottom = cell.top;
    item->SetDataRect(cell);
    item->DataToScrn(nullptr, nullptr);
}

void CTofdView::toolItemToRect(int id) {
    if (auto* item = dynamic_cast<CItemCross*>(m_Plot.GetItemList().Get(id)))
        item->SetRectType(1);
    m_Plot.InvalidatePlot();
}

// A deselected item stays on the plot as a mark. If no other item is selected afterwards, clicks
// and Enter no longer step the tool.
void CTofdView::deselectToolItem(int id) {
    if (CPlotItem* item = m_Plot.GetItemList().Get(id))
        item->SetSelected(FALSE);
}

// ---- clicks and keys

void CTofdView::OnLButtonDown(UINT, CPoint point) {
    if (!m_bCursorClipped) {
        OnOverlayClick(point);
        return;
    }
    // Enter passes (-1, -1), so the item is not moved and its present position is picked. A real
    // click is first treated as a mouse move to that point.
    if (point.x >= 0)
        OnMouseMove(0, point);
    if (swapHyperbolicCursors())
        return;
    CPlotItem* item = m_Plot.GetItemList().GetSelected();
    if (!item || !m_pTool)
        return;
    // The area must be in m_rect before NextStep, because the step reads it from there.
    m_pTool->m_rect = item->GetDataRect();
    m_pTool->NextStep();
}

void CTofdView::OnRButtonDown(UINT, CPoint point) {
    if (!m_bCursorClipped && m_bShowOverlays) {
        OnContextMenu(point);
        return;
    }
    if (!m_bCursorClipped || !m_Plot.GetItemList().GetSelected() || !m_pTool)
        return;
    // Cancelling is a step too: the tool's handler sees kCancel and does the clean-up. The state
    // is set first, as NextStep ignores state 0.
    m_pTool->m_nState = tofdtool::kCancel;
    m_pTool->NextStep();
}

void CTofdView::OnKeyEnter() {
    if (!m_bCursorClipped && m_bShowOverlays) {
        OnContextMenu(CPoint(-1, -1));
        return;
    }
    OnLButtonDown(0, CPoint(-1, -1));
}

void CTofdView::OnKeyEscape() {
    if (HasScanThread()) {
        OnScanStop();
        return;
    }
    OnRButtonDown(0, CPoint(-1, -1));
}

void CTofdView::mousePressEvent(QMouseEvent* e) {
    const CPoint p(e->position().toPoint().x(), e->position().toPoint().y());
    if (e->button() == Qt::LeftButton)
        OnLButtonDown(0, p);
    else if (e->button() == Qt::RightButton)
        OnRButtonDown(0, p);
    CVAXOView::mousePressEvent(e);
}

// ---- cursor moves

void CTofdView::MoveCursorToData(int column, int row) {
    // Brings a data cell into view and puts pointer and selected item on it. A negative column or
    // row means the middle of the view on that axis, with no scrolling there.
    CRect v = m_Plot.GetViewRect();
    int dx = 0, dy = 0;
    if (column >= 0) {
        // Scrolls by the least amount that shows the column. The right edge is exclusive: with a
        // view from 100 to 300, column 350 gives dx = 350 - 300 + 1 = 51, and 350 becomes the last
        // column of 151 to 351.
        if (column < v.left)
            dx = column - v.left;
        else if (column > v.right - 1)
            dx = column - v.right + 1;
    }
    if (row >= 0) {
        if (row < v.top)
            dy = row - v.top;
        else if (row > v.bottom - 1)
            dy = row - v.bottom + 1;
    }
    if (dx != 0 || dy != 0) {
        v.OffsetRect(dx, dy);
        m_Plot.SetTruncatedViewRect(&v);
        v = m_Plot.GetViewRect();
        followPlotView();
    }
    if (column < 0)
        column = (v.left + v.right) / 2;
    if (row < 0)
        row = (v.top + v.bottom) / 2;
    CRect screen;
    const CRect cell(column, row, column + 1, row + 1);
    m_Plot.DataToScrn(&cell, &screen);
    const CPoint centre((screen.left + screen.right) / 2, (screen.top + screen.bottom) / 2);
    m_CursorAim = centre;
    cursorclip::setCursorPos(mapToGlobal(QPoint(centre.x, centre.y)));
    // The selected item is where the cursor is, whether or not the pointer could be moved.
    if (CPlotItem* item = m_Plot.GetItemList().GetSelected()) {
        CPoint p = centre;
        item->SetPoint(p);
        const CRect keep = item->GetScrnRect();
        item->ScrnToData(nullptr, nullptr);
        item->SetScrnRect(keep);
    }
}

CPoint CTofdView::cursorCell() {
    if (CPlotItem* item = m_Plot.GetItemList().GetSelected()) {
        const WinRect r = item->GetDataRect().GetRect();
        return CPoint(r.left, r.top);
    }
    const CRect& v = m_Plot.GetViewRect();
    return CPoint((v.left + v.right) / 2, (v.top + v.bottom) / 2);
}

void CTofdView::MoveCursorBy(int columns, int rows) {
    const CPoint cell = cursorCell();
    MoveCursorToData(cell.x + columns, cell.y + rows);
}

// ---- region tools

void CTofdView::OnZoomArea() {
    if (m_bProcessing)
        return;
    // A pending partial-save pick ends too.
    if (isSaveTool(m_pTool))
        EndTool(nullptr);
    // A negative result means that no step was taken; tearing down here would destroy a pick that
    // is still in use.
    const int state = stepTool(&isZoomTool, &makeRect, int(ID_VIEW_ZOOM_AREA));
    if (state < 0)
        return;
    const CRect& plot = m_Plot.GetPlotRect();
    const QPoint centre = mapToGlobal(QPoint((plot.left + plot.right) / 2, (plot.top + plot.bottom) / 2));
    switch (state) {
    case tofdtool::kRectFirst:
        addToolItem(kZoomItem, kCyan, false);
        QCursor::setPos(centre);
        ClipCursorToPlot();
        CMfcStatusBar::SetStatusBarText(IDS_ZOOM_FIRST);
        return;
    case tofdtool::kRectSecond:
        toolItemToRect(kZoomItem);
        InstallIndicators(kTofdDiffIndicators);
        QCursor::setPos(centre);
        ClipCursorToPlot();
        CMfcStatusBar::SetStatusBarText(IDS_ZOOM_SECOND);
        return;
    case tofdtool::kApply: {
        CRect view = m_pTool->m_rect.GetRect();
        m_Plot.SetViewRect(&view);
        followPlotView();
        UpdateScaleColours();
        break;
    }
    default:
        break;
    }
    toolTeardown({kZoomItem});
}

void CTofdView::OnPartialSave() {
    if (!hasScan() || HasScanThread() || m_bProcessing)
        return;
    if (m_pTool && !isSaveTool(m_pTool))
        EndTool(nullptr);
    const int state = stepTool(&isSaveTool, &makeRect, int(ID_FILE_PARTIAL_SAVE));
    if (state < 0)
        return;
    switch (state) {
    case tofdtool::kRectFirst:
        addToolItem(kZoomItem, kCyan, false);
        MoveCursorToData(-1, -1);
        ClipCursorToPlot();
        CMfcStatusBar::SetStatusBarText(IDS_SAVE_FIRST);
        return;
    case tofdtool::kRectSecond:
        toolItemToRect(kZoomItem);
        InstallIndicators(kTofdDiffIndicators);
        MoveCursorToData(-1, -1);
        ClipCursorToPlot();
        CMfcStatusBar::SetStatusBarText(IDS_SAVE_SECOND);
        return;
    case tofdtool::kApply: {
        // Copied out first, because toolTeardown deletes the tool that owns m_rect. The pick is
        // taken down before saving, so PartialSave runs with no tool active.
        const CRect area = m_pTool->m_rect.GetRect();
        toolTeardown({kZoomItem});
        PartialSave(area);
        return;
    }
    default:
        toolTeardown({kZoomItem});
        return;
    }
}

// ---- straightening, removal and normalisation

void CTofdView::trainingEffectPick(int state, bool straighten) {
    // Sets up the four prompts shared by straightening, removal and normalisation. Straightening
    // picks its effect area as a rectangle; the other two pick a left and a right limit with one
    // line each.
    switch (state) {
    case tofdtool::kTrainingFirst:
        addToolItem(kTrainingItem, kCyan, false);
        // The cross starts at the middle column and at the row where the signal begins. An onset
        // of -1 is taken by MoveCursorToData as the middle row.
        MoveCursorToData(-1, FindSignalOnset(TRUE));
        ClipCursorToPlot();
        CMfcStatusBar::SetStatusBarText(UINT(tofdtool::kTrainingFirst));
        break;
    case tofdtool::kTrainingSecond:
        toolItemToRect(kTrainingItem);
        InstallIndicators(kTofdDiffIndicators);
        // Opens the training rectangle from the first corner: 10 columns to the right and a fifth
        // of m_DigFreq in rows, so its height in time does not depend on the sample rate. A rate
        // of 100 gives 20 rows.
        MoveCursorBy(10, m_pTofd ? int(m_pTofd->m_DigFreq / 5.0f) : 0);
        ClipCursorToPlot();
        CMfcStatusBar::SetStatusBarText(UINT(tofdtool::kTrainingSecond));
        break;
    case tofdtool::kEffectFirst: {
        deselectToolItem(kTrainingItem);
        CFloatRect training;
        if (CPlotItem* item = m_Plot.GetItemList().Get(kTrainingItem))
            training = item->GetDataRect();
        // The second corner may have been picked above or left of the first; after normalising,
        // top is the smaller row.
        training.NormalizeRect();
        addToolItem(straighten ? kEffectItem : kEffectLeftItem, kMagenta, !straighten);
        InstallIndicators(kTofdDefaultIndicators);
        MoveCursorToData(0, straighten ? training.GetRect().top : -1);
        ClipCursorToPlot();
        CMfcStatusBar::SetStatusBarText(straighten ? UINT(tofdtool::kEffectFirst) : IDS_EFFECT_LEFT);
        break;
    }
    case tofdtool::kEffectSecond: {
        CFloatRect training;
        if (CPlotItem* item = m_Plot.GetItemList().Get(kTrainingItem))
            training = item->GetDataRect();
        training.NormalizeRect();
        if (straighten) {
            toolItemToRect(kEffectItem);
            InstallIndicators(kTofdDiffIndicators);
            MoveCursorToData(m_Plot.PlotWidth(), training.GetRect().bottom);
        } else {
            deselectToolItem(kEffectLeftItem);
            addToolItem(kEffectRightItem, kMagenta, true);
            InstallIndicators(kTofdDefaultIndicators);
            MoveCursorToData(m_Plot.PlotWidth(), -1);
        }
        ClipCursorToPlot();
        CMfcStatusBar::SetStatusBarText(straighten ? UINT(tofdtool::kEffectSecond) : IDS_EFFECT_RIGHT);
        break;
    }
    default:
        break;
    }
}

void CTofdView::OnStraighten() {
    if (HasScanThread() || !hasScan())
        return;
    const int state = stepTool(&isTool<CDlgStraighten>, &makeStraighten);
    if (state < 0)
        return;
    // This range test relies on the four pick states having consecutive values from kTrainingFirst
    // to kEffectSecond. Another state placed between them would be sent to the pick code and end
    // there without effect.
    if (state >= tofdtool::kTrainingFirst && state <= tofdtool::kEffectSecond) {
        trainingEffectPick(state, true);
        return;
    }
    if (state == tofdtool::kApply)
        applyStraighten();
    toolTeardown({kTrainingItem, kEffectItem});
}

void CTofdView::OnRemoveLateral() {
    if (HasScanThread() || !hasScan())
        return;
    const int state = stepTool(&isTool<CDlgRemoval>, &makeRemoval);
    if (state < 0)
        return;
    if (state >= tofdtool::kTrainingFirst && state <= tofdtool::kEffectSecond) {
        trainingEffectPick(state, false);
        return;
    }
    if (state == tofdtool::kApply)
        applyRemoval();
    // These ids must match the items that trainingEffectPick adds when straighten is false; one
    // left out would stay on the plot.
    toolTeardown({kTrainingItem, kEffectLeftItem, kEffectRightItem});
}

void CTofdView::OnNormalizeAmplitude() {
    if (HasScanThread() || !hasScan())
        return;
    const int state = stepTool(&isTool<CDlgNormalizeAmp>, &makeNormalise);
    if (state < 0)
        return;
    if (state >= tofdtool::kTrainingFirst && state <= tofdtool::kEffectSecond) {
        trainingEffectPick(state, false);
        return;
    }
    if (state == tofdtool::kNormaliseDialog) {
        // The dialog needs a free mouse, so the clip is released here. With no item selected, a
        // click on the plot cannot step the tool behind the dialog.
        deselectToolItem(kEffectRightItem);
        ReleaseCursorClip();
        m_pTool->NextStep();
        return;
    }
    if (state == tofdtool::kApply)
        applyNormalise();
    toolTeardown({kTrainingItem, kEffectLeftItem, kEffectRightItem});
}

void CTofdView::applyStraighten() {
    auto* tool = static_cast<CDlgStraighten*>(m_pTool);
    WinRect training = tool->m_rectTraining.GetRect(), effect = tool->m_rectEffect.GetRect();
    CStraightRemovalHelper helper(this);
    BOOL ok = FALSE;
    // ok carries the helper's own result out of the lambda; a false from runProcessing means that
    // the undo copy failed and the work never ran.
    if (!runProcessing([&] { ok = helper.Straighten(training, effect); }))
        return;
    if (!ok) {
        messageBox(QStringLiteral("Straightening failed: there is not enough memory.\nNothing was changed."),
                   MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    // The image is rebuilt and the cursor freed before the question, so that the user can judge
    // the straightened scan and reach the buttons.
    finishProcessing();
    ReleaseCursorClip();
    if (messageBox(IDS_CONFIRM_STRAIGHT, MB_YESNO | MB_ICONQUESTION) == IDNO) {
        RestoreBackup();
        update();
        // The command is posted, not called, because this tool still exists until OnStraighten
        // tears it down. The posted command then starts a new pick on the restored samples.
        postMessage(this, WM_COMMAND, ID_ANALYSIS_STRAIGHTEN, 0);
        return;
    }
    markProcessed(kStraightFlag);
}

void CTofdView::applyRemoval() {
    auto* tool = static_cast<CDlgRemoval*>(m_pTool);
    WinRect training = tool->m_rectTraining.GetRect(), effect = tool->m_rectEffect.GetRect();
    CStraightRemovalHelper helper(this);
    BOOL ok = FALSE;
    if (!runProcessing([&] { ok = helper.RemoveStraight(training, effect); }))
        return;
    if (!ok) {
        RestoreBackup();
        if (messageBox(IDS_REMOVAL_FAILED, MB_RETRYCANCEL | MB_ICONEXCLAMATION) == IDRETRY)
            postMessage(this, WM_COMMAND, ID_ANALYSIS_REMOVE_LATERAL, 0);
    }
    finishProcessing();
    // Name, flags and modified state change for a successful run alone.
    if (ok)
        markProcessed(kRemoveFlag);
}

void CTofdView::applyNormalise() {
    auto* tool = static_cast<CDlgNormalizeAmp*>(m_pTool);
    WinRect training = tool->m_rectTraining.GetRect(), effect = tool->m_rectEffect.GetRect();
    CStraightRemovalHelper helper(this);
    BOOL ok = FALSE;
    if (!runProcessing([&] { ok = helper.Normalise(training, effect, tool->m_nMode, tool->m_nThreshold); }))
        return;
    if (!ok) {
        RestoreBackup();
        if (messageBox(IDS_NORMALISE_FAILED, MB_RETRYCANCEL | MB_ICONEXCLAMATION) == IDRETRY)
            postMessage(this, WM_COMMAND, ID_ANALYSIS_NORMALIZE, 0);
        finishProcessing();
        return;
    }
    finishProcessing();
    // repaint draws at once where update would wait for the event loop, so the normalised scan is
    // on screen when the question about unmatched A-scans appears.
    repaint();
    bool kept = true;
    if (helper.m_nUnmatched > 0) {
        const int u = helper.m_nUnmatched;
        // Avoids a division by zero. The percentage is rounded down: 7 unmatched of 300 gives 700
        // / 300 = 2.
        const int M = m_pTofd->m_NumAscans > 0 ? m_pTofd->m_NumAscans : 1;
        const QString text = QString::asprintf(qPrintable(loadString(IDS_NOT_NORMALISED)), u, u * 100 / M);
        const int answer = messageBox(text, MB_YESNOCANCEL | MB_ICONEXCLAMATION);
        // No and Cancel both discard the result; No also posts the command again for a new pick.
        if (answer != IDYES) {
            kept = false;
            RestoreBackup();
            if (answer == IDNO)
                postMessage(this, WM_COMMAND, ID_ANALYSIS_NORMALIZE, 0);
        }
    }
    finishProcessing();
    if (kept)
        markProcessed(kNormalFlag);
}

bool CTofdView::runProcessing(const std::function<void()>& work) {
    if (!BackupData()) {
        messageBox(QStringLiteral("There is not enough memory for the undo copy of the scan.\nNothing was changed."),
                   MB_OK | MB_ICONEXCLAMATION);
        return false;
    }
    std::lock_guard<std::recursive_mutex> lock(m_Lock);
    // The flag makes stepTool refuse further steps if messages are handled while the work runs.
    // The mutex is recursive, so the work can take m_Lock again on this thread.
    m_bProcessing = TRUE;
    work();
    m_bProcessing = FALSE;
    return true;
}

void CTofdView::finishProcessing() {
    std::lock_guard<std::recursive_mutex> lock(m_Lock);
    // The plot works from an address inside m_pImage, so it has to be given that address again
    // after a rebuild; a stale one could point at the earlier image.
    if (BuildImage(FALSE) && m_pImage)
        m_Plot.SetPlotAddrSize(m_pImage->GetBitsAddress(), 0, 0);
    m_Plot.InvalidatePlot();
    update();
}

void CTofdView::markProcessed(uint32_t flag) {
    CTofdDoc* doc = GetDocument();
    if (!doc || !m_pTofd)
        return;
    QString name;
    MakeProcessedName(name, flag);
    m_pTofd->m_ProcessFlags |= flag;
    doc->SetModified(TRUE, FALSE);
    // A scan never saved has no folder: only its title takes the processed name, and Save asks where
    // (a path made from the title alone would write into the working folder unasked).
    if (doc->GetPathName().isEmpty())
        doc->SetTitle(name);
    else
        doc->SetPathName(name, FALSE);
    if (CUTContext* context = GetContext())
        if (UTFn16* report = context->GetReport())
            report->SetText(UTFn16::kPlaceProcessing, m_pTofd->MakeProcessString());
}

// ---- shared services

int CTofdView::FindSignalOnset(BOOL lateral) {
    if (!hasScan())
        return -1;
    CUTContext* context = GetContext();
    UTFn7* channel = (context && m_nChannel) ? context->GetChannel(m_nChannel) : nullptr;
    std::lock_guard<std::recursive_mutex> lock(m_Lock);
    return tofdproc::findSignalOnset(samplesOf(*m_pTofd), channel ? channel->GetPulseWidth() : 0, lateral != FALSE);
}

BOOL CTofdView::BackupData() {
    // The old copy goes first, so two undo copies never exist together. If the method fails after
    // this, none is left and RestoreBackup returns FALSE.
    std::free(m_pBackupData);
    m_pBackupData = nullptr;
    m_nBackupSamples = 0;
    m_nBackupAscans = 0;
    if (!hasScan())
        return FALSE;
    // Both factors are widened before multiplying: 5000 samples by 500000 A-scans are 2500000000
    // bytes, more than a 32-bit int can hold.
    const size_t bytes = size_t(m_pTofd->m_NumSamples) * size_t(m_pTofd->m_NumAscans);
    // RestoreBackup may hand this block to the scan, whose buffer is released with std::free, so
    // the allocator has to match std::free.
    auto* copy = static_cast<int8_t*>(tofdproc::allocate(bytes));
    if (!copy)
        return FALSE;
    std::memcpy(copy, m_pTofd->m_pData, bytes);
    m_pBackupData = copy;
    m_nBackupSamples = m_pTofd->m_NumSamples;
    m_nBackupAscans = m_pTofd->m_NumAscans;
    return TRUE;
}

BOOL CTofdView::RestoreBackup() {
    // The buffer is handed over, not copied, so one backup can be restored once; a second call
    // finds null and returns FALSE.
    if (!m_pBackupData || !m_pTofd)
        return FALSE;
    const bool sameSize =
        m_nBackupSamples == m_pTofd->m_NumSamples && m_nBackupAscans == m_pTofd->m_NumAscans;
    {
        std::lock_guard<std::recursive_mutex> lock(m_Lock);
        std::free(m_pTofd->m_pData);
        m_pTofd->m_pData = m_pBackupData;
        m_pTofd->m_NumSamples = m_nBackupSamples;
        m_pTofd->m_NumAscans = m_nBackupAscans;
        m_pBackupData = nullptr;
        m_nBackupSamples = 0;
        m_nBackupAscans = 0;
    }
    // A changed size affects more than the picture, so the view is updated through OnUpdate, after
    // the lock above is released. With equal sizes the image alone is rebuilt.
    if (!sameSize) {
        OnUpdate(this, 1, nullptr);
        return TRUE;
    }
    std::lock_guard<std::recursive_mutex> lock(m_Lock);
    const BOOL built = BuildImage(FALSE);
    if (built && m_pImage)
        m_Plot.SetPlotAddrSize(m_pImage->GetBitsAddress(), 0, 0);
    m_Plot.InvalidatePlot();
    return built;
}

BOOL CTofdView::DoubleSampleRate() {
    if (!hasScan())
        return FALSE;
    std::lock_guard<std::recursive_mutex> lock(m_Lock);
    // The rate change works on this local description. m_pTofd takes the new buffer, sizes and
    // rate together and after success alone, under the lock, so that another thread holding m_Lock
    // cannot meet a buffer with the wrong sizes.
    tofdproc::Samples s = samplesOf(*m_pTofd);
    if (!tofdproc::doubleRate(s)) {
        messageBox(QStringLiteral("There is not enough memory to double the sample rate."), MB_OK | MB_ICONEXCLAMATION);
        return FALSE;
    }
    storeSamples(*m_pTofd, s);
    BuildImage(FALSE);
    return TRUE;
}

BOOL CTofdView::HalveSampleRate() {
    if (!hasScan())
        return FALSE;
    std::lock_guard<std::recursive_mutex> lock(m_Lock);
    tofdproc::Samples s = samplesOf(*m_pTofd);
    // On failure storeSamples is skipped, so the fields of m_pTofd are not reassigned.
    if (!tofdproc::halveRate(s)) {
        messageBox(QStringLiteral("There is not enough memory to halve the sample rate."), MB_OK | MB_ICONEXCLAMATION);
        return FALSE;
    }
    storeSamples(*m_pTofd, s);
    BuildImage(FALSE);
    return TRUE;
}
