// The TOFD view's cursors: the conversions between screen rows and times, the mouse-move handler
// (dragging items, edge scrolling, read-outs and slices), the mouse cursor's shape, the cross-hair
// command and the hyperbolic cursors with their parameter tool and read-outs.
#include "CTofdView.h"

#include "CDlgTofd2of4.h"
#include "CItemParabolic.h"
#include "CTofdAscanSlice.h"
#include "TofdImageRules.h"
#include "TofdLayoutRules.h"
#include "TofdToolRules.h"

#include "outside/corvat/CUTTofd.h"
#include "outside/vunlib/CDC.h"
#include "outside/widgora/CMfcStatusBar.h"
#include "platform/CursorClip.h"
#include "platform/RegisteredMessage.h"
#include "platform/StringTable.h"
#include "vungraph/CItemCross.h"

#include <QMouseEvent>

#include <algorithm>
#include <cmath>
#include <typeinfo>

namespace {

// Items are looked up by id, and an item's presence in the plot's item list is itself the on/off
// state of its cursor; no separate flag is kept.
constexpr int kCrosshairItem = 1000;
constexpr int kHyperbolic1 = 1010;
constexpr int kHyperbolic2 = 1011;
// COLORREF holds blue in the high byte and red in the low one, so this is cyan and the next is
// green.
constexpr COLORREF kCursor1Colour = 0xFFFF00;
constexpr COLORREF kCursor2Colour = 0x00FF00;
constexpr UINT IDS_CROSSHAIR_PROMPT = 62497;
constexpr UINT IDS_HYPERBOLIC_PROMPT = 32798;
// A bit of m_ProcessFlags; when it is set the hyperbolic command is greyed.
constexpr uint32_t kLinearFlag = 0x2;

const StringTableRegistrar g_cursorStrings{
    {62497, "Use mouse/cursor keys to move cursor (Zoom in/out using +/-)"},
    {32798, "Enter/L-click: swap cursors, Escape/R-click: exit"},
    {ID_ANALYSIS_CROSSHAIR, "Display crosshair cursor\nCrosshair cursor (C)"},
    {ID_ANALYSIS_HYPERBOLIC, "Display Hyperbolic cursors\nHyperbolic cursors (B)"},
};

// Compares the exact type, so a class derived from CDlgTofd2of4 is not taken for the parameter
// tool, which a dynamic_cast would allow. The null test has to come first because typeid on a
// dereferenced null pointer throws.
bool isParameterTool(const CToolDialog* tool) {
    return tool && typeid(*tool) == typeid(CDlgTofd2of4);
}

// The sample at a cell, the cell bounded to the buffer first.
int amplitudeAt(const CUTTofd* t, int column, int row) {
    // The counts are tested as well as the pointers because std::clamp needs its upper bound not
    // below the lower one: with no A-scans the bounds would be 0 and -1.
    if (!t || !t->m_pData || t->m_NumAscans < 1 || t->m_NumSamples < 1)
        return 0;
    column = std::clamp(column, 0, t->m_NumAscans - 1);
    row = std::clamp(row, 0, t->m_NumSamples - 1);
    // Samples lie A-scan after A-scan, so with 1000 samples per A-scan column 3, row 20 is element
    // 3020. The column is widened to 64 bits before the multiplication so that a large scan cannot
    // overflow int.
    return tofdimage::amplitudePercent(t->m_pData[int64_t(column) * t->m_NumSamples + row]);
}

} // namespace

// Both cross-hair ids run the same toggle. ID_CROSSHAIR_TOGGLE is the one the tool steps post to
// put the cross-hair up or take it down.
void CTofdView::registerCursorCommands() {
    onCommand(ID_ANALYSIS_CROSSHAIR, [this] { OnCrosshairCursor(); });
    onCommand(ID_CROSSHAIR_TOGGLE, [this] { OnCrosshairCursor(); });
    onCommand(ID_ANALYSIS_HYPERBOLIC, [this] { OnHyperbolicCursors(); });
    onUpdateCommandUI(ID_ANALYSIS_CROSSHAIR, [this](CmdUI* ui) {
        CItemList& items = m_Plot.GetItemList();
        ui->SetCheck(items.Get(kCrosshairItem) ? 1 : 0);
        // Greyed while the hyperbolic cursors or a tool are up, since the tools drive the
        // cross-hair themselves for their picks.
        ui->Enable(!items.Get(kHyperbolic1) && !m_pTool ? TRUE : FALSE);
    });
    onUpdateCommandUI(ID_ANALYSIS_HYPERBOLIC, [this](CmdUI* ui) {
        ui->SetCheck(m_Plot.GetItemList().Get(kHyperbolic1) ? 1 : 0);
        // The whole && expression is the condition, so the entry stays enabled when there is no
        // scan.
        ui->Enable(m_pTofd && (m_pTofd->m_ProcessFlags & kLinearFlag) ? FALSE : TRUE);
    });
}

// ---- rows and times

float CTofdView::ScreenYToTime(int y) {
    const CRect& p = m_Plot.GetPlotRect();
    const CRect& v = m_Plot.GetViewRect();
    // Through the data row in every unit mode, so the curve and the read-outs agree.
    float row = float(v.top);
    // A plot without height would divide by zero and gives the view's top row instead. With rows
    // 100 to 300 shown on pixels 0 to 400, pixel 100 gives row 150; the fraction of a row is kept.
    if (p.bottom != p.top)
        row = float(v.top) + float(v.bottom - v.top) * float(y - p.top) / float(p.bottom - p.top);
    return SampleToTime(row);
}

// The inverse of ScreenYToTime. With a first sample time of 2 and a m_DigFreq of 50, time 5 is row
// 150; with rows 100 to 300 on pixels 0 to 400 that is pixel 100. Without a scan or with an empty
// view the plot's top is returned. Times outside the view give pixels outside the plot, so callers
// must not expect a bounded result.
int CTofdView::TimeToScreenY(float time) {
    const CRect& p = m_Plot.GetPlotRect();
    const CRect& v = m_Plot.GetViewRect();
    if (!m_pTofd || v.bottom == v.top)
        return p.top;
    const float row = (time - m_pTofd->m_FirstSampleTime) * m_pTofd->m_DigFreq;
    const float y = (row - float(v.top)) * float(p.bottom - p.top) / float(v.bottom - v.top);
    // NaN would pass through std::clamp, so it is caught here. The clamp below then keeps the
    // value within int, because converting a float beyond that range is undefined.
    if (!std::isfinite(y))
        return p.top;
    // A row that converts back from a screen row lands on it despite rounding.
    return p.top + int(std::floor(std::clamp(y, -1e9f, 1e9f) + 1e-3f));
}

// ---- read-outs

void CTofdView::UpdateCursorStatus() {
    // The installed set of indicators decides what is written, so InstallIndicators has to run
    // before this. With a set other than the two handled here, nothing is changed.
    const std::vector<UINT>& set = GetIndicators();
    // The byte arrays must outlive the asprintf calls, which take pointers into them and read %s
    // as UTF-8.
    const QByteArray hu = m_strHorzUnit.toUtf8(), vu = m_strVertUnit.toUtf8();
    if (set == kTofdHyperbolicIndicators) {
        // dynamic_cast gives null for a missing item as well as for one of another type, so a
        // single test covers both.
        auto* c1 = dynamic_cast<CItemParabolic*>(m_Plot.GetItemList().Get(kHyperbolic1));
        auto* c2 = dynamic_cast<CItemParabolic*>(m_Plot.GetItemList().Get(kHyperbolic2));
        if (!c1)
            return;
        auto show = [&](CItemParabolic* c, UINT pos, UINT amp, const char* posFormat, const char* ampFormat) {
            // The left and top of the data rectangle serve as the cursor's column and row. Depth
            // is scaled by 1000 for display in millimetres: 0.0125 reads 12.50mm.
            const CFloatRect& d = c->GetDataRect();
            SetReadOut(pos, QString::asprintf(posFormat, double(m_Plot.GetRealX(d.left)), hu.constData(),
                                              double(c->GetDepth() * 1000.0f)));
            SetReadOut(amp, QString::asprintf(ampFormat, amplitudeAt(m_pTofd, int(d.left), int(d.top))));
        };
        show(c1, IDS_PANE_POS1, IDS_PANE_AMP1, "#1 Pos: %1.1f%s, %1.2fmm", "#1 Amp: %+d%%");
        // The second cursor is created hidden and first shown by swapHyperbolicCursors. Until then
        // there is nothing to compare, and the else branch blanks its panes and the two difference
        // panes.
        if (c2 && c2->IsShown()) {
            show(c2, IDS_PANE_POS2, IDS_PANE_AMP2, "#2 Pos: %1.1f%s, %1.2fmm", "#2 Amp: %+d%%");
            const float dx =
                std::fabs(m_Plot.GetRealX(c1->GetDataRect().left) - m_Plot.GetRealX(c2->GetDataRect().left));
            const float dd = std::fabs(c1->GetDepth() - c2->GetDepth()) * 1000.0f;
            SetReadOut(IDS_PANE_DIFF,
                       QString::asprintf("Diff: %1.1f%s, %1.2fmm", double(dx), hu.constData(), double(dd)));
            // The product is an area only when the horizontal axis is a distance; in other units
            // the pane is blanked. A difference of 10.0 across and 2.50mm in depth reads 25.0.
            SetReadOut(IDS_PANE_AREA, m_nHorzUnits == tofdlayout::UnitDistance
                                          ? QString::asprintf("Area: %1.1fmm\u00B2", double(dx * dd))
                                          : QString());
        } else {
            for (UINT pane : {IDS_PANE_POS2, IDS_PANE_AMP2, IDS_PANE_DIFF, IDS_PANE_AREA})
                SetReadOut(pane, QString());
        }
        return;
    }
    // Here the size of the selected item is shown, as for the search rectangle of the groove tool.
    // In the format, %1.*f takes its number of decimals from the int argument ahead of the value.
    if (set == kTofdDiffIndicators) {
        CPlotItem* item = m_Plot.GetItemList().GetSelected();
        if (!item)
            return;
        const CFloatRect& d = item->GetDataRect();
        SetReadOut(IDS_PANE_DIFF,
                   QString::asprintf("Diff: %1.*f%s, %1.*f%s", m_nHorzDecimals,
                                     double(std::fabs(m_Plot.GetRealX(d.right) - m_Plot.GetRealX(d.left))),
                                     hu.constData(), m_nVertDecimals,
                                     double(std::fabs(m_Plot.GetRealY(d.bottom) - m_Plot.GetRealY(d.top))),
                                     vu.constData()));
    }
}

// ---- the mouse

void CTofdView::OnMouseMove(UINT flags, CPoint point) {
    // The mutex is recursive, so a function called from here may lock it again on the same thread.
    std::lock_guard<std::recursive_mutex> lock(m_Lock);
    if (!m_bPlotCreated)
        return;
    CPoint cell;
    // ScrnToData also fills cell, which the rest of the handler uses; a cell outside the visible
    // part counts as off the data.
    bool onData = m_Plot.ScrnToData(&point, &cell) && m_Plot.IsVisible(cell);

    // Pinned to an edge of the plot while confined: scroll by a quarter of the view.
    if (m_bCursorClipped && onData) {
        const CRect& p = m_Plot.GetPlotRect();
        CRect v = m_Plot.GetViewRect();
        // At least one cell, or a view narrower than four cells would not scroll: a width of 200
        // steps by 50, a width of 3 by 1 instead of 0.
        const int stepX = std::max(1, v.Width() / 4), stepY = std::max(1, v.Height() / 4);
        int dx = 0, dy = 0;
        // The right and bottom edges are exclusive, so the last pixel the cursor can reach is one
        // less. A direction with no more data beyond the view does not scroll.
        if (point.x == p.left && v.left > 0)
            dx = -stepX;
        else if (point.x == p.right - 1 && v.right < m_Plot.PlotWidth())
            dx = stepX;
        if (point.y == p.top && v.top > 0)
            dy = -stepY;
        else if (point.y == p.bottom - 1 && v.bottom < m_Plot.PlotHeight())
            dy = stepY;
        if (dx != 0 || dy != 0) {
            v.OffsetRect(dx, dy);
            m_Plot.SetTruncatedViewRect(&v);
            // The view is read back because SetTruncatedViewRect may not apply the requested
            // rectangle as given; the slices must follow the view really in force.
            v = m_Plot.GetViewRect();
            if (m_pHorzSlice)
                m_pHorzSlice->SetViewRect(&v);
            if (m_pVertSlice)
                m_pVertSlice->SetViewRect(&v);
            CRect screen;
            // The cell that was under the mouse has moved on the screen, so the mouse is put back
            // on it. With columns 100 to 300 shown and the cursor at column 299, scrolling to 150
            // to 350 puts that column about three quarters across. Left at the edge, the mouse
            // would scroll again on the next move.
            const CRect c(cell.x, cell.y, cell.x + 1, cell.y + 1);
            m_Plot.DataToScrn(&c, &screen);
            if (dx != 0)
                point.x = std::clamp<int>(screen.left, p.left, p.right - 1);
            if (dy != 0)
                point.y = std::clamp<int>(screen.top, p.top, p.bottom - 1);
            cursorclip::setCursorPos(mapToGlobal(QPoint(point.x, point.y)));
            m_Plot.InvalidatePlot();
            // Both the view and the point have changed, so the cell found at the top no longer
            // holds.
            onData = m_Plot.ScrnToData(&point, &cell) && m_Plot.IsVisible(cell);
        }
    }

    // When the plot does not take the move, it goes to the slice under the mouse, if there is one,
    // and no items or read-outs are touched.
    if (!m_Plot.OnMouseMove(flags, point)) {
        if (m_pHorzSlice && m_pHorzSlice->GetPlotRect().PtInRect(point))
            m_pHorzSlice->OnMouseMove(flags, point);
        else if (m_pVertSlice && m_pVertSlice->GetPlotRect().PtInRect(point))
            m_pVertSlice->OnMouseMove(flags, point);
        return;
    }
    if (!onData)
        return;

    CItemList& items = m_Plot.GetItemList();
    CPlotItem* moved = nullptr;
    if (items.GetCount() > 0) {
        if (m_Plot.CheckFill())
            items.Fill();
        CClientDC dc(this);
        dc.IntersectClipRect(m_Plot.GetPlotRect());
        for (int i = 0; i < items.GetCount(); ++i) {
            CPlotItem* item = items.GetAt(i);
            // Erasing and moving are done for the whole list before the drawing loop starts, so
            // that erasing one item cannot damage another that has just been drawn.
            item->Erase(&dc);
            if (!item->GetSelected())
                continue;
            moved = item;
            // An item that moves along one axis only keeps its place on the other.
            CPoint at = point;
            if (!(item->GetFlags() & CPlotItem::MovesVert))
                at.y = item->GetScrnRect().top;
            if (!(item->GetFlags() & CPlotItem::MovesHorz))
                at.x = item->GetScrnRect().left;
            item->SetPoint(at);
            // The screen rectangle is saved before the conversion to data cells and put back
            // afterwards, so the item stays at the pixel of the mouse rather than wherever these
            // calls leave it. The conversion is needed because UpdateCursorStatus reads the data
            // rectangle.
            const CRect screen = item->GetScrnRect();
            item->ScrnToData(nullptr, nullptr);
            item->Fill();
            item->SetScrnRect(screen);
        }
        for (int i = 0; i < items.GetCount(); ++i)
            items.GetAt(i)->Draw(&dc);
    }

    // Several pixels can share one cell; the read-outs are skipped until the cell changes, unless
    // an item was moved.
    if (cell == m_LastData && !moved)
        return;
    // While a scan thread exists, the read-outs and slices are left alone and the cell is just
    // remembered.
    if (HasScanThread()) {
        m_LastData = cell;
        return;
    }
    SetReadOut(IDS_PANE_AMP, QString::asprintf("Amp: %+d%%", amplitudeAt(m_pTofd, cell.x, cell.y)));
    const QByteArray hu = m_strHorzUnit.toUtf8(), vu = m_strVertUnit.toUtf8();
    SetReadOut(IDS_PANE_POS,
               QString::asprintf("Pos: %1.*f%s, %1.*f%s", m_nHorzDecimals,
                                 double(m_Plot.GetRealX(int(cell.x))), hu.constData(), m_nVertDecimals,
                                 double(m_Plot.GetRealY(int(cell.y))), vu.constData()));
    UpdateCursorStatus();
    // The horizontal slice follows the row and the vertical slice the column, so each is redrawn
    // when its own line changes or an item has moved. m_nSliceAscan is also the A-scan that
    // ShowSpectrum analyses.
    if (m_pHorzSlice && (cell.y != m_nSliceSample || moved)) {
        m_nSliceSample = cell.y;
        m_pHorzSlice->InvalidatePlot();
    }
    if (m_pVertSlice && (cell.x != m_nSliceAscan || moved)) {
        m_nSliceAscan = cell.x;
        m_pVertSlice->InvalidatePlot();
    }
    m_LastData = cell;
}

// The first part to accept the point sets the shape. The confined case comes first: the pointer is
// hidden there, and the plot item that follows the mouse takes its place.
void CTofdView::OnSetCursor(CPoint point) {
    if (m_bCursorClipped) {
        setCursor(Qt::BlankCursor);
        return;
    }
    if (m_Plot.OnSetCursor(this, 0, 0, &point))
        return;
    if (m_pVertSlice && m_pVertSlice->OnSetCursor(this, 0, 0, &point))
        return;
    if (m_pHorzSlice && m_pHorzSlice->OnSetCursor(this, 0, 0, &point))
        return;
    unsetCursor();
}

// The move is handled before the shape, because it can change what lies under the mouse. The flags
// are passed as 0, so button and key states do not reach OnMouseMove.
void CTofdView::mouseMoveEvent(QMouseEvent* e) {
    const CPoint p(e->position().toPoint().x(), e->position().toPoint().y());
    OnMouseMove(0, p);
    OnSetCursor(p);
    CVAXOView::mouseMoveEvent(e);
}

// ---- the cross-hair

void CTofdView::OnCrosshairCursor() {
    CItemList& items = m_Plot.GetItemList();
    if (items.Get(kCrosshairItem)) {
        ReleaseCursorClip();
        items.Delete(kCrosshairItem);
        m_Plot.InvalidatePlot();
        update();
        return;
    }
    // OnMouseMove drags whatever is selected, so the other items are deselected first or they
    // would travel with the cross-hair.
    items.SetFlags(0, CPlotItem::Selected);
    auto* cross = new CItemCross(kCrosshairItem, CItemCross::Crosshair, kCursor1Colour, 0);
    cross->SetSelected(TRUE);
    items.Add(cross);
    const CRect& p = m_Plot.GetPlotRect();
    CPoint at((p.left + p.right) / 2, (p.top + p.bottom) / 2);
    if (m_pTool && p.PtInRect(m_CursorAim))
        at = m_CursorAim; // where the tool put the mouse cursor for its pick
    cross->SetPoint(at);
    cross->ScrnToData(nullptr, nullptr);
    ClipCursorToPlot();
    // During a tool's pick, the tool has already placed the mouse and set its own prompt, and
    // neither may be overwritten.
    if (!m_pTool) {
        cursorclip::setCursorPos(mapToGlobal(QPoint(at.x, at.y)));
        CMfcStatusBar::SetStatusBarText(IDS_CROSSHAIR_PROMPT);
    }
    m_Plot.InvalidatePlot();
    update();
}

// ---- the hyperbolic cursors

bool CTofdView::beginToolStep(bool (*mine)(const CToolDialog*), CToolDialog* (*make)(CTofdView*)) {
    // False tells the caller to stop; true means that m_pTool is a tool of the caller's kind,
    // ready for its next step. Another kind of tool is ended first.
    if (m_bProcessing)
        return false;
    if (m_pTool && !mine(m_pTool))
        EndTool(nullptr);
    if (!m_pTool) {
        m_pTool = make(this);
        if (!m_pTool)
            return false;
        if (DeleteToolItems())
            update();
    } else if (m_pTool->m_nState == 0) {
        // An existing tool in state 0 has no step waiting, so repeating the command does not start
        // it a second time.
        return false;
    }
    // A cross-hair still in the list belongs to a pick that has just ended, and the posted toggle
    // takes it down. Clearing a cancel state makes Escape end the pick alone: the caller carries
    // on with the tool instead of closing it.
    if (m_Plot.GetItemList().Get(kCrosshairItem)) {
        if (m_pTool->m_nState == tofdtool::kCancel)
            m_pTool->m_nState = 0;
        postMessage(this, WM_COMMAND, ID_CROSSHAIR_TOGGLE, 0);
    }
    return true;
}

// Starts a pick at the signal onset found for the lateral wave or the back wall. The toggle is
// posted, so the cross-hair appears after the current command has returned. If beginToolStep
// posted one to remove an old cross-hair, that was queued earlier.
void CTofdView::startTimePick(int state) {
    const bool lateral = state == CDlgTofd2of4::IDC_LATERAL_CURSOR;
    MoveCursorToData(-1, FindSignalOnset(lateral ? TRUE : FALSE));
    // The closing dialog put its own help back in the message pane: the pick's prompt again.
    CMfcStatusBar::SetStatusBarText(lateral ? CDlgTofd2of4::IDS_PICK_LATERAL : CDlgTofd2of4::IDS_PICK_BACKWALL);
    m_Plot.InvalidatePlot();
    update();
    postMessage(this, WM_COMMAND, ID_CROSSHAIR_TOGGLE, 0);
}

// Returns false unless both cursors and the parameter tool are present, so a caller can tell that
// nothing was swapped. Selection decides which cursor follows the mouse, and exactly one of the
// two is selected afterwards.
bool CTofdView::swapHyperbolicCursors() {
    auto* c1 = dynamic_cast<CItemParabolic*>(m_Plot.GetItemList().Get(kHyperbolic1));
    auto* c2 = dynamic_cast<CItemParabolic*>(m_Plot.GetItemList().Get(kHyperbolic2));
    if (!c1 || !c2 || !isParameterTool(m_pTool))
        return false;
    CItemParabolic* now = c1;
    if (!c1->GetSelected()) {
        c1->SetSelected(TRUE);
        c2->SetSelected(FALSE);
    } else {
        c1->SetSelected(FALSE);
        c2->SetSelected(TRUE);
        c2->Show(TRUE);
        now = c2;
    }
    // The mouse has to jump to the newly active cursor; otherwise the next move would drag that
    // cursor to where the other one was left.
    const CRect& r = now->GetScrnRect();
    cursorclip::setCursorPos(mapToGlobal(QPoint(r.left, r.top)));
    m_Plot.InvalidatePlot();
    update();
    UpdateCursorStatus();
    return true;
}

// Runs one step per call: the dialog is shown and its result either places the cursors, starts a
// time pick or closes the tool. After a pick the command has to run again to bring the dialog
// back.
void CTofdView::OnHyperbolicCursors() {
    if (!beginToolStep(&isParameterTool, [](CTofdView* view) -> CToolDialog* {
            return new CDlgTofd2of4(view, int(ID_ANALYSIS_HYPERBOLIC));
        }))
        return;
    CItemList& items = m_Plot.GetItemList();
    const int result = m_pTool->DoModal();
    switch (result) {
    case tofdtool::kApply: {
        items.SetFlags(0, CPlotItem::Selected);
        const CRect& p = m_Plot.GetPlotRect();
        CPoint centre((p.left + p.right) / 2, (p.top + p.bottom) / 2);
        auto* c1 = new CItemParabolic(kHyperbolic1, kCursor1Colour, this);
        c1->SetSelected(TRUE);
        items.Add(c1);
        c1->SetPoint(centre);
        c1->ScrnToData(nullptr, nullptr);
        // The second cursor is added unselected and hidden, so it neither follows the mouse nor
        // fills its panes before the first swap.
        auto* c2 = new CItemParabolic(kHyperbolic2, kCursor2Colour, this);
        items.Add(c2);
        c2->Centre();
        c2->Show(FALSE);
        c1->Fill();
        c2->Fill();
        // The panes must exist before they are coloured, and UpdateCursorStatus below writes the
        // hyperbolic read-outs only while this set is installed.
        InstallIndicators(kTofdHyperbolicIndicators);
        for (UINT pane : {IDS_PANE_POS1, IDS_PANE_AMP1})
            CMfcStatusBar::SetStatusBarColour(pane, kCursor1Colour, FALSE);
        for (UINT pane : {IDS_PANE_POS2, IDS_PANE_AMP2})
            CMfcStatusBar::SetStatusBarColour(pane, kCursor2Colour, FALSE);
        CMfcStatusBar::SetStatusBarText(IDS_HYPERBOLIC_PROMPT);
        ClipCursorToPlot();
        cursorclip::setCursorPos(mapToGlobal(QPoint(centre.x, centre.y)));
        UpdateCursorStatus();
        m_Plot.InvalidatePlot();
        update();
        // The tool is kept after applying, because swapHyperbolicCursors refuses to work without
        // it.
        return;
    }
    case CDlgTofd2of4::IDC_LATERAL_CURSOR:
    case CDlgTofd2of4::IDC_BACKWALL_CURSOR:
        startTimePick(result);
        return;
    default:
        // Gives back the pane colours set when the cursors were placed, before the teardown
        // removes both items.
        for (UINT pane : {IDS_PANE_POS1, IDS_PANE_AMP1, IDS_PANE_POS2, IDS_PANE_AMP2})
            CMfcStatusBar::SetStatusBarColour(pane, 0, TRUE);
        toolTeardown({kHyperbolic1, kHyperbolic2});
        return;
    }
}
