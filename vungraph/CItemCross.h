#pragma once
// A cursor item: a small cross, a full cross-hair over the plot, or a rectangle. It remembers the pixels
// it drew since it was last erased, so erasing repaints exactly those, from the plot's bitmap or from
// the colours it kept beneath them.
#include "CPlotItem.h"

#include <vector>

class CItemCross : public CPlotItem {
public:
    enum Form : UINT { SmallCross = 0, Crosshair = 1, Rectangle = 2 };

    CItemCross();
    CItemCross(int id, UINT form, COLORREF colour, int invert);
    ~CItemCross() override;

    static CPlotItem* CreateObject() { return new CItemCross; }

    void Draw(CDC* dc, int draw, int save) override;
    void Draw(CDC* dc) override;
    BOOL HitTest(const CPoint& point) override;
    void Erase(CDC* dc) override;
    BOOL DataToScrn(CFloatRect* data, CRect* screen) override;
    BOOL ScrnToData(CRect* screen, CFloatRect* data) override;
    BOOL SetCursor(QWidget* wnd, UINT hitTest, CPoint* point) override;
    void Fill() override;
    void SetPoint(CPoint& point) override;
    using CPlotItem::Draw;
    using CPlotItem::HitTest;
    using CPlotItem::SetPoint;

    float GetStepX() const { return m_stepX; }
    void SetStepX(float step) { m_stepX = step; }
    float GetStepY() const { return m_stepY; }
    void SetStepY(float step) { m_stepY = step; }
    int GetBlkSize() const { return static_cast<int>(m_stepX); }
    void SetBlkSize(int n) { m_stepX = m_stepY = static_cast<float>(n); }

    void SetCrosshair(int on) { setForm(on ? Crosshair : SmallCross); }
    BOOL GetCrosshair() const { return m_form == Crosshair; }
    // Makes the item a rectangle; with recompute non-zero its data rectangle follows its screen one.
    void SetRectType(int recompute);
    BOOL GetRectType() const { return m_form == Rectangle; }
    UINT GetForm() const { return m_form; }
    void SetInvert(int invert) { m_invert = invert; }
    int GetInvert() const { return m_invert; }
    void SetDibEraseMode(BOOL on) { m_dibErase = on; }
    BOOL GetDibEraseMode() const { return m_dibErase; }

    // Pixels drawn since the last erase (client coordinates of the plot's parent).
    int DrawnPixelCount() const { return static_cast<int>(m_drawn.size()); }

private:
    struct Kept {
        CPoint at;
        COLORREF colour;
    };

    void setForm(UINT form);
    void discard();
    // The pixels this item covers now, in drawing order.
    std::vector<CPoint> coveredPixels(CDC* dc) const;
    // The colour the plot's bitmap shows at a client pixel; CLR_INVALID outside it.
    COLORREF bitmapColour(CDC* dc, const CPoint& p) const;

    std::vector<Kept> m_kept;
    std::vector<CPoint> m_drawn;
    float m_stepX = 1.0f;
    float m_stepY = 1.0f;
    int m_invert = 1;
    UINT m_form = SmallCross;
    BOOL m_dibErase = TRUE;
};
