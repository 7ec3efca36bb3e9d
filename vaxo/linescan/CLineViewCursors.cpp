// The line-scan view's read-outs under the mouse and its measuring cursors.
#include "CLineView.h"

#include "linescan/CLineBasePlot.h"
#include "linescan/CLinePointSlice.h"

#include "outside/vunlib/CDC.h"
#include "outside/widgora/CMfcStatusBar.h"
#include "platform/CursorClip.h"
#include "vungraph/CItemCross.h"

#include <QMouseEvent>

#include <algorithm>
#include <cmath>

namespace {
// COLORREF holds blue in its high byte, so 0xFFFF00 is cyan and not yellow.
constexpr COLORREF kCursor1Colour = 0xFFFF00;
constexpr COLORREF kCursor2Colour = 0x00FF00;
constexpr UINT IDS_CURSOR_PROMPT = 62510;
constexpr UINT IDS_TWO_CURSOR_PROMPT = 62511;
// Position and amplitude pane of the first cursor, then of the second. OnMouseMove computes the
// same ids as 62400 + k and 62406 + k, so the numbering has to stay in step.
constexpr UINT kCursorPanes[] = {62401, 62407, 62402, 62408};
} // namespace

// Takes a cell in strip data coordinates, not a mouse point. The row is checked here against the
// strip height, the column by each plot; the first match in m_Plots wins, and null means the cell
// lies on no plot.
CLineBasePlot* CLineView::FindPlotAt(const CPoint* data) const {
    if (!data || data->y < 0 || data->y >= m_Strip.PlotHeight())
        return nullptr;
    for (CLineBasePlot* p : m_Plots)
        if (p->ContainsX(data))
            return p;
    return nullptr;
}

CLineBasePlot* CLineView::FindPlotAtPoint(const CPoint* point) const {
    CPoint cell;
    if (!point || !m_Strip.ScrnToData(point, &cell))
        return nullptr;
    return FindPlotAt(&cell);
}

// Sets m_bCursorCapture, the flag by which the mouse handlers tell cursor mode from plain
// hovering. The clip is set in global coordinates, hence the mapping of the plot's corner.
void CLineView::ClipCursorToPlot() {
    setCursor(Qt::BlankCursor);
    const CRect& p = m_Strip.GetPlotRect();
    const QRect screen(mapToGlobal(QPoint(p.left, p.top)), QSize(p.Width(), p.Height()));
    cursorclip::clipCursor(&screen);
    m_bCursorCapture = TRUE;
}

void CLineView::ReleaseCursorClip() {
    cursorclip::clipCursor(nullptr);
    // Another widget may hold the capture by now, so it is let go only if it is this view's.
    if (cursorclip::getCapture() == this)
        cursorclip::releaseCapture();
    unsetCursor();
    m_bCursorCapture = FALSE;
}

void CLineView::CentreCursor() {
    const CRect& p = m_Strip.GetPlotRect();
    cursorclip::setCursorPos(mapToGlobal(QPoint((p.left + p.right) / 2, (p.top + p.bottom) / 2)));
}

// m_bTwoCursorSet makes OnMouseMove write the numbered panes, so the flag and the installed
// indicators change together here. Going back to the idle set also resets the colours that the
// second cursor gave its panes.
void CLineView::installCursorSet(bool twoCursors) {
    m_bTwoCursorSet = twoCursors;
    InstallIndicators(twoCursors ? kLineTwoCursorIndicators : kLineIdleIndicators);
    if (!twoCursors)
        for (UINT pane : kCursorPanes)
            CMfcStatusBar::SetStatusBarColour(pane, 0xFFFFFFFF, TRUE);
}

// Works as a toggle whose state is the presence of the first cursor item: the first call adds it
// and captures the mouse, the next removes both cursors and ends the capture.
void CLineView::OnCursors() {
    CItemList& items = m_Strip.GetItemList();
    if (!items.Get(kLineCursor1)) {
        // OnMouseMove drags every selected item, so the others are deselected before the new cross
        // is added as selected.
        items.SetFlags(0, CPlotItem::Selected);
        auto* cross = new CItemCross(kLineCursor1, CItemCross::Crosshair, kCursor1Colour, 0);
        cross->SetSelected(TRUE);
        items.Add(cross);
        ClipCursorToPlot();
        CMfcStatusBar::SetStatusBarText(IDS_CURSOR_PROMPT);
        return;
    }
    ReleaseCursorClip();
    items.Delete(kLineCursor1);
    items.Delete(kLineCursor2);
    installCursorSet(false);
    m_Strip.InvalidatePlot();
    update();
}

void CLineView::OnCursorAccept() {
    // The point passed is not used by OnLButtonDown, so it does not matter that m_LastMouse is a
    // data cell and not a screen position.
    if (m_bCursorCapture)
        OnLButtonDown(0, m_LastMouse);
}

void CLineView::OnCursorCancel() {
    // A running scan takes precedence: the first cancel stops it and leaves the cursors alone.
    if (HasScanThread()) {
        OnScanStop();
        return;
    }
    if (!m_bCursorCapture)
        return;
    // Plays a full right click. The press has to come first, because it needs the capture flag
    // that the release clears.
    OnRButtonDown(0, CPoint());
    OnRButtonUp(0, CPoint());
}

// With one cursor present, a click freezes it and adds the second; with both present, a click only
// hands the selection, and so the mouse, from one to the other.
void CLineView::OnLButtonDown(UINT, CPoint) {
    if (!m_bCursorCapture)
        return;
    CItemList& items = m_Strip.GetItemList();
    CPlotItem* first = items.Get(kLineCursor1);
    if (CPlotItem* second = items.Get(kLineCursor2)) {
        const BOOL firstSelected = first && first->GetSelected();
        if (first)
            first->SetSelected(firstSelected ? FALSE : TRUE);
        second->SetSelected(firstSelected ? TRUE : FALSE);
        return;
    }
    if (first)
        first->SetSelected(FALSE);
    auto* cross = new CItemCross(kLineCursor2, CItemCross::Crosshair, kCursor2Colour, 0);
    cross->SetSelected(TRUE);
    if (first) {
        // The new cursor starts where the first one stands; the mouse is centred below.
        CPoint at(first->GetScrnRect().left, first->GetScrnRect().top);
        cross->SetPoint(at);
        cross->ScrnToData(nullptr, nullptr);
    }
    items.Add(cross);
    // Fetched before installCursorSet swaps the indicators; these texts become the frozen "#1"
    // read-outs below.
    const QString pos = GetReadOut(IDS_LINE_PANE_POS), amp = GetReadOut(IDS_LINE_PANE_AMP);
    // m_LastMouse.y is a data row. Its scan position is kept as a number, since the "Diff" pane is
    // computed from it while the second cursor moves.
    m_CursorPos[0] = m_Strip.GetRealY(int(m_LastMouse.y));
    installCursorSet(true);
    CMfcStatusBar::SetStatusBarColour(62401, kCursor1Colour, FALSE);
    CMfcStatusBar::SetStatusBarColour(62407, kCursor1Colour, FALSE);
    CMfcStatusBar::SetStatusBarColour(62402, kCursor2Colour, FALSE);
    CMfcStatusBar::SetStatusBarColour(62408, kCursor2Colour, FALSE);
    SetReadOut(62401, QStringLiteral("#1 ") + pos);
    SetReadOut(62407, QStringLiteral("#1 ") + amp);
    ClipCursorToPlot();
    CentreCursor();
    CMfcStatusBar::SetStatusBarText(IDS_TWO_CURSOR_PROMPT);
}

// Removes the cursors but leaves the capture on; OnRButtonUp tests the flag and lifts the clip
// when the button comes up.
void CLineView::OnRButtonDown(UINT, CPoint) {
    if (!m_bCursorCapture)
        return;
    CItemList& items = m_Strip.GetItemList();
    items.Delete(kLineCursor1);
    items.Delete(kLineCursor2);
    m_Strip.InvalidatePlot();
    installCursorSet(false);
}

void CLineView::OnRButtonUp(UINT, CPoint) {
    if (m_bCursorCapture)
        ReleaseCursorClip();
}

void CLineView::OnMouseMove(UINT flags, CPoint point) {
    std::lock_guard<std::recursive_mutex> lock(m_Lock);
    if (!m_bStripCreated)
        return;
    CPoint d;
    bool onData = m_Strip.ScrnToData(&point, &d) && m_Strip.IsVisible(d);

    if (m_bCursorCapture && onData) {
        // Pressed against an edge of the strip: the view moves a quarter of its extent.
        const CRect& p = m_Strip.GetPlotRect();
        CRect v = m_Strip.GetViewRect();
        // A view 400 cells wide moves by 100; the minimum of 1 keeps a view narrower than four
        // cells moving.
        const int sx = std::max(1, v.Width() / 4), sy = std::max(1, v.Height() / 4);
        int dx = 0, dy = 0;
        // The right and bottom of the rectangle are exclusive, so the last pixel the mouse can
        // reach is right - 1 or bottom - 1.
        if (point.x == p.left && v.left > 0)
            dx = -sx;
        else if (point.x == p.right - 1 && v.right < m_Strip.PlotWidth())
            dx = sx;
        if (point.y == p.top && v.top > 0)
            dy = -sy;
        else if (point.y == p.bottom - 1 && v.bottom < m_Strip.PlotHeight())
            dy = sy;
        if (dx != 0 || dy != 0) {
            v.OffsetRect(dx, dy);
            m_Strip.SetTruncatedViewRect(&v);
            CRect screen;
            const CRect c(d.x, d.y, d.x + 1, d.y + 1);
            // Finds where the cell under the mouse went after the scroll. Only the axis that
            // scrolled is corrected, and the mouse is moved there so that the cursor keeps
            // pointing at the same data.
            m_Strip.DataToScrn(&c, &screen);
            if (dx != 0)
                point.x = std::clamp<int>(screen.left, p.left, p.right - 1);
            if (dy != 0)
                point.y = std::clamp<int>(screen.top, p.top, p.bottom - 1);
            cursorclip::setCursorPos(mapToGlobal(QPoint(point.x, point.y)));
            m_Strip.InvalidatePlot();
            // The clamping may have put the point on another cell, so the cell is worked out
            // again.
            onData = m_Strip.ScrnToData(&point, &d) && m_Strip.IsVisible(d);
        }
    }
    if (!m_Strip.OnMouseMove(flags, point) || !onData)
        return;

    CItemList& items = m_Strip.GetItemList();
    bool moved = false;
    if (items.GetCount() > 0) {
        if (m_Strip.CheckFill())
            items.Fill();
        CClientDC dc(this);
        dc.IntersectClipRect(m_Strip.GetPlotRect());
        // All items are erased in this loop and drawn in the next one; drawing here would let the
        // erase of a later item cut into a cross already drawn.
        for (int i = 0; i < items.GetCount(); ++i) {
            CPlotItem* item = items.GetAt(i);
            item->Erase(&dc);
            if (!item->GetSelected())
                continue;
            moved = true;
            CPoint at = point;
            item->SetPoint(at);
            // Kept across the conversion to data and the refill, then put back, so the cross stays
            // on the exact pixels of the mouse.
            const CRect screen = item->GetScrnRect();
            item->ScrnToData(nullptr, nullptr);
            item->Fill();
            item->SetScrnRect(screen);
        }
        for (int i = 0; i < items.GetCount(); ++i)
            items.GetAt(i)->Draw(&dc);
    }
    if (d == m_LastMouse && !moved)
        return;
    // During a scan the mouse leaves the read-outs alone; m_LastMouse is still updated below.
    if (!HasScanThread()) {
        CLineBasePlot* plot = FindPlotAt(&d);
        if (!plot) {
            for (UINT pane : {IDS_LINE_PANE_AMP, IDS_LINE_PANE_POS, IDS_LINE_PANE_CHAN, IDS_LINE_PANE_TITLE})
                SetReadOut(pane, QString());
        } else {
            plot->ShowStatus(&d, (m_pAscanPane && m_bCursorCapture) ? TRUE : FALSE);
            SetReadOut(IDS_LINE_PANE_AMP, plot->m_AmpText);
            SetReadOut(IDS_LINE_PANE_POS, plot->m_PosText);
            TakeReadOutsFromBar();
            if (m_pPointSlice && m_bCursorCapture) {
                m_SliceRow = d.y;
                m_pPointSlice->BuildRowSlice(d.y, -1);
                update();
            }
            if (m_bTwoCursorSet) {
                const CPlotItem* first = items.Get(kLineCursor1);
                // The selected cursor is the one being moved, so only its panes and its entry in
                // m_CursorPos change. The other keeps its last values: positions 12.5 and 10.25
                // give "Diff: 2.25" in either order.
                const int k = (first && first->GetSelected()) ? 1 : 2;
                SetReadOut(62400 + UINT(k), QStringLiteral("#%1 %2").arg(k).arg(plot->m_PosText));
                SetReadOut(62406 + UINT(k), QStringLiteral("#%1 %2").arg(k).arg(plot->m_AmpText));
                // The scan positions themselves, not their text: the difference is exact.
                m_CursorPos[k - 1] = m_Strip.GetRealY(int(d.y));
                SetReadOut(62410, QString::asprintf("Diff: %1.2f%s",
                                                    double(std::fabs(m_CursorPos[0] - m_CursorPos[1])),
                                                    qUtf8Printable(m_Units)));
            }
        }
    }
    m_LastMouse = d;
}

void CLineView::mouseMoveEvent(QMouseEvent* e) {
    const CPoint p(e->position().toPoint().x(), e->position().toPoint().y());
    OnMouseMove(0, p);
    // Tested after OnMouseMove so that the pointer shape follows the state it leaves behind.
    if (m_bCursorCapture)
        setCursor(Qt::BlankCursor);
    else if (m_Strip.GetPlotRect().PtInRect(QPoint(p.x, p.y)) && FindPlotAtPoint(&p))
        setCursor(Qt::CrossCursor); // the plot library's target cursor
    else
        unsetCursor();
    CVAXOView::mouseMoveEvent(e);
}

void CLineView::mousePressEvent(QMouseEvent* e) {
    const CPoint p(e->position().toPoint().x(), e->position().toPoint().y());
    if (e->button() == Qt::LeftButton)
        OnLButtonDown(0, p);
    else if (e->button() == Qt::RightButton)
        OnRButtonDown(0, p);
    CVAXOView::mousePressEvent(e);
}

void CLineView::mouseReleaseEvent(QMouseEvent* e) {
    if (e->button() == Qt::RightButton)
        OnRButtonUp(0, CPoint(e->position().toPoint().x(), e->position().toPoint().y()));
    CVAXOView::mouseReleaseEvent(e);
}
