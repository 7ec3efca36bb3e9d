#pragma once
// The overlay items of one scroll plot, in drawing order. The list owns its items: removing an item or
// destroying the list deletes it.
#include "CFloatRect.h"
#include "VunGeometry.h"
#include "platform/WinTypes.h"

#include <vector>

class CDC;
class CPlotItem;
class CVunScrollPlot;
class QWidget;

class CItemList {
public:
    using Factory = CPlotItem* (*)();

    explicit CItemList(CVunScrollPlot* plot = nullptr);
    ~CItemList();
    CItemList(const CItemList&) = delete;
    CItemList& operator=(const CItemList&) = delete;

    void SetPlot(CVunScrollPlot* plot) { m_plot = plot; }
    CVunScrollPlot* GetPlot() const { return m_plot; }

    // Binds the item to the list's plot and appends it; the list owns it from here.
    BOOL Add(CPlotItem* item);
    // Makes an item with the factory, places it by the data rectangle or the screen rectangle (the
    // other one computed), and appends it; null when it could not be made.
    CPlotItem* Add(CRect* screen, CFloatRect* data, Factory create);
    void Delete(CPlotItem* item);
    void Delete(int id);
    void RemoveAll();

    CPlotItem* Get(int id) const;
    CPlotItem* Find(int low, int high) const;
    CPlotItem* GetSelected() const;
    CPlotItem* HitTest(const CPoint& point) const;
    BOOL SetCursor(QWidget* wnd, UINT hitTest, CPoint* point);
    void SetFlags(int set, int clear);
    void Fill();
    // Tells every item that the screen beneath it was repainted, so nothing of it is left to erase.
    void Forget();
    void Draw(CDC* dc, const CRect* clip);
    // Erases every dragged item, moves it to the screen rectangle and draws it again.
    void Move(CDC* dc, CRect& rect);
    void Move(CDC* dc, CPoint point);
    void Print(CDC* dc, CRect& area, CSize& size);

    int GetCount() const { return static_cast<int>(m_items.size()); }
    CPlotItem* GetAt(int index) const;

private:
    std::vector<CPlotItem*> m_items;
    CVunScrollPlot* m_plot;
};
