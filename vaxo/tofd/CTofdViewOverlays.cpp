// The TOFD view's overlays: showing and hiding them, the overlay tool that adds and places text and
// line overlays, the click that moves an existing one and the pop-up menu that moves, deletes or edits
// it.
#include "CTofdView.h"

#include "CDlgOverlayLine.h"
#include "CDlgOverlayText.h"
#include "CDlgTofdOverlay.h"
#include "CItemTofdOverlay.h"
#include "CTofdDoc.h"

#include "outside/corvat/CUTContext.h"
#include "outside/widgora/CMfcStatusBar.h"
#include "platform/PopupMenu.h"
#include "platform/StringTable.h"

#include <QCursor>

namespace {

// These three numbers must match the entries 62500 to 62502 in g_overlayStrings, which hold the
// prompts for the placing steps in OnAddOverlay.
constexpr UINT IDS_PLACE_TEXT = 62500;
constexpr UINT IDS_PLACE_LINE_START = 62501;
constexpr UINT IDS_PLACE_LINE_END = 62502;
// An item being placed is visible and may move on both axes. Selection is set separately, because
// OnAddOverlay clears it on the whole list first.
constexpr DWORD kPlacingFlags = CPlotItem::Visible | CPlotItem::MovesVert | CPlotItem::MovesHorz;

// Filled during static initialisation, before any command can run. In the command entries the text
// before the newline is the long help and the text after it the short name. Entry 62476 serves the
// cut-off pick in OnLinearize, so it must stay although nothing here uses it.
const StringTableRegistrar g_overlayStrings{
    {62476, "Select the linearization cut-off sample/time using mouse/cursor keys (Zoom in/out using +/- keys)"},
    {62494, "Please enter some text"},
    {62500, "Use mouse/cursor keys to position the text then left-click/Enter (Zoom in/out using +/-)"},
    {62501, "Use mouse/cursor keys to position the start of the line then left-click/Enter (Zoom in/out using +/-)"},
    {62502, "Use mouse/cursor keys to position the end of the line then left-click/Enter (Zoom in/out using +/-)"},
    {ID_VIEW_OVERLAYS, "Show or hide the text and line overlays\nText/Line Overlays (O)"},
    {ID_ANALYSIS_ADD_OVERLAY, "Add text and line overlays to the B-scan\nAdd Text/Line Overlays (A)"},
    {ID_OVERLAY_MOVE, "Move the overlay\nMove"},
    {ID_OVERLAY_DELETE, "Delete the overlay\nDelete"},
    {ID_OVERLAY_PROPERTIES, "Change the overlay's text, colours or arrow heads\nProperties"},
};

// Passed to EndTool so that a running overlay tool survives while another kind of tool is ended. A
// null tool gives false.
bool isOverlayTool(const CToolDialog* tool) {
    return dynamic_cast<const CDlgTofdOverlay*>(tool) != nullptr;
}

} // namespace

void CTofdView::registerOverlayCommands() {
    onCommand(ID_VIEW_OVERLAYS, [this] { OnToggleOverlays(); });
    // Enabled when at least one marker is defined; the loop stops at the first. Without a context
    // the command is disabled, but the check mark still follows m_bShowOverlays.
    onUpdateCommandUI(ID_VIEW_OVERLAYS, [this](CmdUI* ui) {
        CUTContext* context = GetContext();
        bool any = false;
        for (int k = 0; context && k < context->GetMarkerEntries() && !any; ++k)
            any = context->GetMarkerEntry(k)->IsDefined() != FALSE;
        ui->Enable(any ? TRUE : FALSE);
        ui->SetCheck(m_bShowOverlays ? 1 : 0);
    });
    onCommand(ID_ANALYSIS_ADD_OVERLAY, [this] { OnAddOverlay(); });
    onCommand(ID_OVERLAY_MENU, [this] { OnOverlayMenu(); });
}

// Gives null both for an unknown id and for an item of another type under that id, so callers test
// only for null. The const_cast is there because this const method needs the plot's item list.
CItemTofdOverlay* CTofdView::overlayItem(int id) const {
    return dynamic_cast<CItemTofdOverlay*>(const_cast<CTofdScrollPlot&>(m_Plot).GetItemList().Get(id));
}

// Where overlays overlap, the first hit in list order wins. Overlays that are switched off or
// hidden cannot be hit, nor can any point outside the plot rectangle.
CItemTofdOverlay* CTofdView::overlayAt(const CPoint& point) {
    if (!m_bShowOverlays || !m_Plot.GetPlotRect().PtInRect(point))
        return nullptr;
    CItemList& items = m_Plot.GetItemList();
    for (int k = 0; k < items.GetCount(); ++k) {
        auto* item = dynamic_cast<CItemTofdOverlay*>(items.GetAt(k));
        if (item && item->GetVisible() && item->HitTest(point))
            return item;
    }
    return nullptr;
}

void CTofdView::markOverlaysChanged() {
    if (CTofdDoc* doc = GetDocument())
        doc->SetModified(TRUE, TRUE);
}

// Also called by OnAddOverlay when overlays are off, so that a new one is not placed among hidden
// ones.
void CTofdView::OnToggleOverlays() {
    m_bShowOverlays = !m_bShowOverlays;
    CUTContext* context = GetContext();
    for (int k = 0; context && k < context->GetMarkerEntries(); ++k) {
        if (!context->GetMarkerEntry(k)->IsDefined())
            continue;
        // The marker's index is also the id of its plot item. A defined marker without an item is
        // skipped.
        if (CItemTofdOverlay* item = overlayItem(k)) {
            item->SetVisible(m_bShowOverlays);
            item->Fill();
        }
    }
    m_Plot.InvalidatePlot();
    update();
}

// Gives a new item a zero-size rectangle at the middle of the plot and puts the mouse cursor on
// the same pixel, so that placing starts with the two together.
void CTofdView::placeAtPlotCentre(CPlotItem* item) {
    const CRect& plot = m_Plot.GetPlotRect();
    // Integer division rounds down: with left 10 and right 211 the centre is 110.
    CPoint centre((plot.left + plot.right) / 2, (plot.top + plot.bottom) / 2);
    item->SetScrnRect(CRect(centre.x, centre.y, centre.x, centre.y));
    const CRect keep = item->GetScrnRect();
    // The data position is worked out from the screen rectangle, which is then put back, so the
    // item stays on the chosen pixel whatever the conversion does to it.
    item->ScrnToData(nullptr, nullptr);
    item->SetScrnRect(keep);
    QCursor::setPos(mapToGlobal(QPoint(centre.x, centre.y)));
}

// Runs one step of the tool per call. The placing cases return with the tool alive and the cursor
// clipped, and a later call carries on from there. A break out of the switch reaches the code at
// the end, which deletes the tool.
void CTofdView::OnAddOverlay() {
    if (m_bProcessing || HasScanThread() || !hasScan())
        return;
    EndTool(&isOverlayTool);
    // A tool in state 0 is left alone, so repeating the command does not run DoModal on it again.
    if (m_pTool && m_pTool->m_nState == 0)
        return;
    if (!m_pTool) {
        m_pTool = new CDlgTofdOverlay(this);
        if (DeleteToolItems())
            update();
        if (!m_bShowOverlays)
            OnToggleOverlays();
    }
    auto* tool = static_cast<CDlgTofdOverlay*>(m_pTool);
    // A negative m_nEditID means a new overlay, kept under kNewId until it is stored; otherwise it
    // is the id of the overlay being moved.
    CItemTofdOverlay* edited = tool->m_nEditID >= 0 ? overlayItem(tool->m_nEditID) : nullptr;
    // OnOverlayClick sets the state in advance and leaves the item unselected, so the first pass
    // takes that state without a dialog. The placing case then selects the item, and later passes
    // go through DoModal.
    const int result = (edited && !edited->GetSelected()) ? tool->m_nState : tool->DoModal();
    CItemTofdOverlay* item = edited ? edited : overlayItem(CItemTofdOverlay::kNewId);
    CItemList& items = m_Plot.GetItemList();
    switch (result) {
    case CDlgTofdOverlay::kTextPlaced:
    case CDlgTofdOverlay::kLineChosen: {
        const bool text = result == CDlgTofdOverlay::kTextPlaced;
        if (!edited) {
            // Removes any earlier unplaced item, so that kNewId names one item only.
            items.Delete(CItemTofdOverlay::kNewId);
            if (text) {
                const CDlgOverlayText* dlg = tool->textDialog();
                item = new CItemTofdOverlay(CItemTofdOverlay::kNewId, CItemTofdOverlay::KindText, dlg->m_TextColour, 0);
                item->m_strText = dlg->m_strText;
                item->SetTextSize(dlg->m_nSize);
                item->m_BackColour = dlg->m_BackColour;
                item->SetAnchor(dlg->m_nAnchor);
            } else {
                const CDlgOverlayLine* dlg = tool->lineDialog();
                item = new CItemTofdOverlay(CItemTofdOverlay::kNewId, CItemTofdOverlay::KindLine, dlg->m_Colour, 0);
                // Replaces just the two arrow bits; the item's other flags stay as the constructor
                // set them.
                item->m_dwFlags = (item->m_dwFlags & ~(CItemTofdOverlay::kArrowStart | CItemTofdOverlay::kArrowEnd)) |
                                  dlg->ArrowFlags();
            }
            items.Add(item);
            placeAtPlotCentre(item);
        }
        if (!item)
            break;
        // Deselects everything first, so that only this overlay follows the cursor.
        items.SetFlags(0, CPlotItem::Selected);
        item->SetFlags(kPlacingFlags);
        item->SetSelected(TRUE);
        ClipCursorToPlot();
        CMfcStatusBar::SetStatusBarText(text ? IDS_PLACE_TEXT : IDS_PLACE_LINE_START);
        m_Plot.InvalidatePlot();
        update();
        return;
    }
    case CDlgTofdOverlay::kLineStartPlaced:
        if (!item)
            break;
        // The start of a new line is now fixed, and its end is put one pixel away with the cursor
        // on it. With the start at (120, 80) the end begins at (121, 81). An existing line keeps
        // both ends, since OnOverlayClick has already put the cursor on the moving one.
        if (!edited) {
            CRect r = item->GetScrnRect();
            r.right = r.left + 1;
            r.bottom = r.top + 1;
            item->SetScrnRect(r);
            QCursor::setPos(mapToGlobal(QPoint(r.right, r.bottom)));
        } else {
            items.SetFlags(0, CPlotItem::Selected);
            item->SetSelected(TRUE);
        }
        {
            const CRect keep = item->GetScrnRect();
            item->ScrnToData(nullptr, nullptr);
            item->SetScrnRect(keep);
        }
        CMfcStatusBar::SetStatusBarText(IDS_PLACE_LINE_END);
        ClipCursorToPlot();
        m_Plot.InvalidatePlot();
        update();
        return;
    case 1:
    case 2: {
        ReleaseCursorClip();
        // Result 1 stores the overlay in its marker. Result 2 drops a new overlay, or reloads an
        // existing one from its marker, which undoes the move.
        if (result == 1 && item) {
            // An overlay that cannot be stored stays on screen; the document is not changed.
            if (item->SaveToMarker())
                markOverlaysChanged();
            item->SetSelected(FALSE);
        } else if (result == 2) {
            if (!edited) {
                items.Delete(CItemTofdOverlay::kNewId);
            } else if (CUTContext* context = GetContext()) {
                edited->LoadFromMarker(*context, tool->m_nEditID);
                edited->SetSelected(FALSE);
            }
        }
        m_Plot.InvalidatePlot();
        update();
        CMfcStatusBar::SetDefaultHelp();
        // An edited overlay has been deselected by now, so the next call reads the tool's state
        // instead of calling DoModal. For an edit the tool is therefore set to close, while for a
        // new overlay it starts again from -1.
        tool->m_nState = edited ? CDlgTofdOverlay::kClose : -1;
        tool->NextStep();
        return;
    }
    default:
        break;
    }
    // Closed: the tool ends; a new overlay not yet placed goes.
    delete m_pTool;
    m_pTool = nullptr;
    ReleaseCursorClip();
    if (edited)
        edited->SetSelected(FALSE);
    else
        items.Delete(CItemTofdOverlay::kNewId);
    m_Plot.InvalidatePlot();
    update();
    CMfcStatusBar::SetDefaultHelp();
}

// Returns TRUE only when the click has started a move. While the cursor is clipped a pick is
// already under way, so the click is left to it.
BOOL CTofdView::OnOverlayClick(const CPoint& point) {
    if (m_bCursorClipped || point.x < 0 || m_bProcessing || HasScanThread())
        return FALSE;
    CItemTofdOverlay* item = overlayAt(point);
    if (!item || (item->GetKind() != CItemTofdOverlay::KindText && item->GetKind() != CItemTofdOverlay::KindLine))
        return FALSE;
    EndTool(nullptr);
    auto* tool = new CDlgTofdOverlay(this, item->GetID());
    m_pTool = tool;
    const CRect& r = item->GetScrnRect();
    CPoint cursor(r.left, r.top);
    if (item->GetKind() == CItemTofdOverlay::KindText) {
        tool->m_nState = CDlgTofdOverlay::kTextPlaced;
    } else {
        tool->m_nState = CDlgTofdOverlay::kLineStartPlaced;
        const auto dist = [&](int x, int y) {
            return int64_t(point.x - x) * (point.x - x) + int64_t(point.y - y) * (point.y - y);
        };
        // The right/bottom end is the one that moves, so the ends are swapped when the click is
        // nearer the other. For a line from (10, 10) to (110, 10) clicked at (20, 12), the squared
        // distances are 104 and 8104, so the ends swap and the end at (10, 10) moves. Squares are
        // enough for comparing, and 64 bits keep them from overflowing.
        if (dist(r.left, r.top) < dist(r.right, r.bottom))
            item->SwapEnds();
        cursor = CPoint(item->GetScrnRect().right, item->GetScrnRect().bottom);
    }
    // Puts the cursor on the point that will move, so the overlay does not jump at the first mouse
    // movement.
    QCursor::setPos(mapToGlobal(QPoint(cursor.x, cursor.y)));
    tool->NextStep();
    return TRUE;
}

void CTofdView::OnOverlayMenu() {
    OnContextMenu(CPoint(-1, -1));
}

void CTofdView::OnContextMenu(CPoint point) {
    // The point (-1, -1) stands for a menu asked for without a mouse position, as OnOverlayMenu
    // does; the current cursor position is used instead.
    if (point.x == -1 && point.y == -1) {
        const QPoint p = mapFromGlobal(QCursor::pos());
        point = CPoint(p.x(), p.y());
    }
    if (m_bCursorClipped)
        return;
    CItemTofdOverlay* item = overlayAt(point);
    if (!item)
        return;
    const MenuResource* popup = findMenuResource(IDR_OVERLAY_POPUP);
    if (!popup || popup->menu.empty())
        return;
    const UINT command = trackPopupMenu(popup->menu.front(), QCursor::pos(), this);
    switch (command) {
    case ID_OVERLAY_DELETE: {
        // The id is read before the item is deleted, because it is still needed to undefine the
        // marker. Without that step the marker would stay defined with no item.
        const int id = item->GetID();
        m_Plot.GetItemList().Delete(item);
        markOverlaysChanged();
        if (CUTContext* context = GetContext())
            if (CUTMarker* marker = context->GetMarkerEntry(id))
                marker->Define(FALSE);
        m_Plot.InvalidatePlot();
        update();
        break;
    }
    case ID_OVERLAY_PROPERTIES: {
        // Stays 0 for an overlay that is neither text nor line, so nothing is stored for it.
        int answer = 0;
        if (item->GetKind() == CItemTofdOverlay::KindText) {
            CDlgOverlayText dlg(this);
            dlg.m_pItem = item;
            answer = dlg.DoModal();
        } else if (item->GetKind() == CItemTofdOverlay::KindLine) {
            CDlgOverlayLine dlg(this);
            dlg.m_pItem = item;
            answer = dlg.DoModal();
        }
        if (answer == 1) {
            if (item->SaveToMarker())
                markOverlaysChanged();
            m_Plot.InvalidatePlot();
            update();
        }
        break;
    }
    case ID_OVERLAY_MOVE:
        // Passes on the point where the menu was opened, so for a line the end nearer that point
        // is the one that moves.
        OnOverlayClick(point);
        break;
    default:
        break;
    }
}
