#pragma once
// CItemParabolic: a hyperbolic cursor of the TOFD B-scan. Its anchor is the apex of the diffraction
// arc that a point reflector at the anchor's time draws; Fill computes the arc's pixels for the view's
// geometry and keeps the image colour beneath each, so a drag erases and redraws only the arc.
#include "vungraph/CPlotItem.h"

#include <cstdint>
#include <memory>

class CTofdView;

class CItemParabolic : public CPlotItem {
public:
    // Room of the point list in int32 values: triplets (x, y, colour beneath).
    static constexpr int kCapacity = 40000;

    CItemParabolic();
    CItemParabolic(int id, COLORREF colour, CTofdView* view);
    ~CItemParabolic() override;

    static CPlotItem* CreateObject() { return new CItemParabolic; }

    void Draw(CDC* dc) override;
    using CPlotItem::Draw;
    // TRUE within 9 pixels of the anchor in both directions.
    BOOL HitTest(const CPoint& point) override;
    using CPlotItem::HitTest;
    // Puts back the colours beneath the arc; a null context (the screen was repainted) keeps nothing.
    void Erase(CDC* dc) override;
    BOOL DataToScrn(CFloatRect* data, CRect* screen) override;
    BOOL ScrnToData(CRect* screen, CFloatRect* data) override;
    // While dragged the mouse cursor is hidden.
    BOOL SetCursor(QWidget* wnd, UINT hitTest, CPoint* point) override;
    // Recomputes the arc (and the reflector depth) from the anchor.
    void Fill() override;

    // A hidden cursor draws nothing; its arc is still computed.
    void Show(BOOL on) { m_bShown = on; }
    BOOL IsShown() const { return m_bShown; }
    // Depth of the reflector in metres, from the last Fill.
    float GetDepth() const { return m_fDepth; }
    // The number of int32 values in the point list (3 per pixel).
    int GetCount() const { return m_pPoints[0]; }
    const int32_t* GetPoints() const { return m_pPoints.get() + 1; }
    float m_fScaleX = 1.0f;
    float m_fScaleY = 1.0f;

private:
    void clear() { m_pPoints[0] = 0; }

    std::unique_ptr<int32_t[]> m_pPoints;
    CTofdView* m_pView = nullptr;
    float m_fDepth = 0.0f;
    BOOL m_bShown = TRUE;
};
