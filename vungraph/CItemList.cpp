/*
 * Holds a plot's overlay items in one vector and walks it from the front for searches, drawing and
 * moves, so insertion order decides both what is drawn first and which item wins a search. Items
 * are bound to the plot on entry because their coordinate conversions go through it. Drawing,
 * moving and printing bracket their clip changes with SaveDC and RestoreDC.
 */
#include "CItemList.h"

#include "CDC.h"
#include "CPlotItem.h"
#include "CVunScrollPlot.h"

#include <QCursor>
#include <QWidget>
#include <algorithm>

CItemList::CItemList(CVunScrollPlot* plot) : m_plot(plot) {
    m_items.reserve(10);
}

CItemList::~CItemList() {
    RemoveAll();
}

BOOL CItemList::Add(CPlotItem* item) {
    if (!item)
        return FALSE;
    item->SetPlot(m_plot);
    m_items.push_back(item);
    return TRUE;
}

CPlotItem* CItemList::Add(CRect* screen, CFloatRect* data, Factory create) {
    if (!create)
        return nullptr;
    CPlotItem* item = create();
    if (!item)
        return nullptr;
    // The plot must be set before the conversions below, since CPlotItem's versions return FALSE
    // without one. When both rectangles are given they are stored as passed and nothing is
    // converted.
    item->SetPlot(m_plot);
    if (data)
        item->SetDataRect(*data);
    else if (screen)
        item->ScrnToData(screen, nullptr);
    if (screen)
        item->SetScrnRect(*screen);
    else
        item->DataToScrn(nullptr, nullptr);
    m_items.push_back(item);
    return item;
}

void CItemList::Delete(CPlotItem* item) {
    auto it = std::find(m_items.begin(), m_items.end(), item);
    if (it == m_items.end())
        return;
    m_items.erase(it);
    delete item;
}

void CItemList::Delete(int id) {
    // An unknown id makes Get return null, which Delete ignores because Add never stores a null
    // item.
    Delete(Get(id));
}

void CItemList::RemoveAll() {
    std::vector<CPlotItem*> items;
    // The member vector is emptied before the first delete, so a destructor that reached back to
    // this list would find no dead pointers in it.
    items.swap(m_items);
    for (CPlotItem* item : items)
        delete item;
}

CPlotItem* CItemList::Get(int id) const {
    for (CPlotItem* item : m_items)
        if (item->GetID() == id)
            return item;
    return nullptr;
}

CPlotItem* CItemList::Find(int low, int high) const {
    for (CPlotItem* item : m_items)
        if (item->GetID() >= low && item->GetID() <= high)
            return item;
    return nullptr;
}

CPlotItem* CItemList::GetSelected() const {
    for (CPlotItem* item : m_items)
        if (item->GetSelected())
            return item;
    return nullptr;
}

CPlotItem* CItemList::HitTest(const CPoint& point) const {
    for (CPlotItem* item : m_items)
        if (item->HitTest(point))
            return item;
    return nullptr;
}

CPlotItem* CItemList::GetAt(int index) const {
    return index >= 0 && index < GetCount() ? m_items[static_cast<size_t>(index)] : nullptr;
}

BOOL CItemList::SetCursor(QWidget* wnd, UINT hitTest, CPoint* point) {
    if (!m_plot)
        return FALSE;
    CPoint p;
    // The position is settled once here, so the items asked below test the same point even if the
    // mouse moves meanwhile.
    if (!CPlotItem::PointOrMouse(wnd, point, &p) || !m_plot->GetPlotRect().PtInRect(p))
        return FALSE;
    for (CPlotItem* item : m_items)
        if (item->SetCursor(wnd, hitTest, &p))
            return TRUE;
    return FALSE;
}

void CItemList::SetFlags(int set, int clear) {
    // A bit named in both arguments ends up cleared: flags 0x08 with set 0x03 and clear 0x01 give
    // 0x0A.
    for (CPlotItem* item : m_items)
        item->SetFlags((item->GetFlags() | static_cast<DWORD>(set)) & ~static_cast<DWORD>(clear));
}

void CItemList::Fill() {
    for (CPlotItem* item : m_items)
        if (!(item->GetFlags() & CPlotItem::NotFilled))
            item->Fill();
}

void CItemList::Forget() {
    for (CPlotItem* item : m_items)
        item->Erase(nullptr);
}

void CItemList::Draw(CDC* dc, const CRect* clip) {
    if (!dc)
        return;
    dc->SaveDC();
    if (clip)
        dc->IntersectClipRect(*clip);
    for (CPlotItem* item : m_items)
        item->Draw(dc);
    dc->RestoreDC();
}

void CItemList::Move(CDC* dc, CRect& rect) {
    if (!m_plot)
        return;
    if (dc) {
        dc->SaveDC();
        dc->IntersectClipRect(m_plot->GetPlotRect());
        // Every dragged item is erased before the first is redrawn; erasing one later could wipe
        // fresh pixels of another where they overlap.
        for (CPlotItem* item : m_items)
            if (item->GetDrag())
                item->Erase(dc);
    }
    for (CPlotItem* item : m_items) {
        if (!item->GetDrag())
            continue;
        item->SetScrnRect(rect);
        item->ScrnToData(nullptr, nullptr);
        if (dc)
            item->Draw(dc);
    }
    if (dc)
        dc->RestoreDC();
}

void CItemList::Move(CDC* dc, CPoint point) {
    CRect r(point.x, point.y, point.x, point.y);
    Move(dc, r);
}

void CItemList::Print(CDC* dc, CRect& area, CSize&) {
    if (!dc || !m_plot || m_items.empty())
        return;
    dc->SaveDC();
    dc->IntersectClipRect(area);
    // The items convert through the plot, so it takes on the page area's size and offset for the
    // loop and gets its own back afterwards. An area from top -100 to bottom -500 gives a height
    // of 400 and turns YUp on.
    int ox = 0, oy = 0;
    m_plot->GetOffset(&ox, &oy);
    int oldW = m_plot->DibWidth(), oldH = m_plot->DibHeight();
    m_plot->SetSize(area.Width(), std::abs(area.Height()));
    m_plot->SetOffset(area.left, area.top);
    bool yUp = m_plot->GetYUp();
    m_plot->SetYUp(area.bottom < area.top);
    for (CPlotItem* item : m_items) {
        item->Fill();
        item->Draw(dc);
    }
    // The items' screen rectangles are refitted when the plot is next drawn (SetSize asks for a refill).
    m_plot->SetYUp(yUp);
    m_plot->SetOffset(ox, oy);
    m_plot->SetSize(oldW, oldH);
    dc->RestoreDC();
}
