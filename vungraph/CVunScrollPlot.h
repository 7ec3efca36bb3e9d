#pragma once
// A bitmap plot placed as a control inside a parent window: lays out the plot, optional scroll bars and
// axis rulers in a control rectangle, maps cells to real units, keeps the view within zoom limits,
// answers the scroll, key, size, cursor and erase events its parent forwards, owns its overlay items and
// prints itself. The parent paints it from its own paint event.
#include "CItemList.h"
#include "CPrintInfo.h"
#include "CVunPlot.h"
#include "CVunScale.h"
#include "VunScrollPlotRecord.h"

#include <QPointer>
#include <QScrollBar>

#include <functional>

class QKeyEvent;

// Scroll-bar request codes, as the scroll handlers take them.
enum : UINT {
    SB_LINELEFT = 0,
    SB_LINEUP = 0,
    SB_LINERIGHT = 1,
    SB_LINEDOWN = 1,
    SB_PAGELEFT = 2,
    SB_PAGEUP = 2,
    SB_PAGERIGHT = 3,
    SB_PAGEDOWN = 3,
    SB_THUMBPOSITION = 4,
    SB_THUMBTRACK = 5,
    SB_LEFT = 6,
    SB_TOP = 6,
    SB_RIGHT = 7,
    SB_BOTTOM = 7,
    SB_ENDSCROLL = 8,
};

// Virtual-key codes of the keys the plot answers.
enum : UINT { VK_SHIFT = 0x10, VK_PRIOR = 0x21, VK_NEXT = 0x22, VK_END = 0x23, VK_HOME = 0x24 };

class CVunScrollPlot : public CVunPlot {
public:
    enum Style : UINT {
        HorzScrollBar = 0x0001,
        VertScrollBar = 0x0002,
        RulerAbove = 0x0004,
        RulerLeft = 0x0008,
        RulerRight = 0x0010,
        RulerBelow = 0x0020,
        Frame = 0x0040,
        HideEmptyBars = 0x0200,
        TallHorzRuler = 0x0400,
        WideVertRuler = 0x0800,
        PagedBars = 0x1000,
        NoClip = 0x2000,
        RulerFlag400 = 0x4000,
    };
    enum DrawMode : int { ColumnPerPixel = 0x01, RowPerPixel = 0x02, EqualScale = 0x04, ExactWidth = 0x08 };

    // A scroll bar's settings in Windows terms: range min..max, page (0 without 0x1000) and position.
    struct ScrollInfo {
        int min = 0;
        int max = 0;
        int page = 0;
        int pos = 0;
        bool enabled = false;
        bool shown = false;
    };

    CVunScrollPlot();
    ~CVunScrollPlot() override;

    virtual BOOL Create(VUNSCROLLPLOT* record);
    using CVunPlot::Create;
    // Marks the bitmap for refill and asks the parent to repaint the plot rectangle.
    virtual void InvalidatePlot();
    // Called with the new view after every view change.
    virtual void PlotChanged(CRect* view);
    BOOL SetViewRect(CRect* view) override;

    BOOL OnSize(CRect& rect, int printLayout);
    BOOL OnSize(UINT type, int cx, int cy, int printLayout);
    BOOL SetTruncatedViewRect(CRect* view);
    void ScaleToFit();
    int SetDrawMode(int mode);
    int GetDrawMode() const { return m_drawMode; }
    int SetMinZoomX(int zoom);
    int SetMinZoomY(int zoom);
    void SetMinZoom(int x, int y) {
        SetMinZoomX(x);
        SetMinZoomY(y);
    }
    int GetMinZoomX() const { return m_minZoomX; }
    int GetMinZoomY() const { return m_minZoomY; }
    BOOL ScrollHorz(int percent) override;
    BOOL ScrollVert(int percent) override;
    BOOL SetPlotAddress(unsigned char* data, int width, int height);

    void SetMinMaxRealX(float minValue, float maxValue);
    void SetMinMaxRealY(float minValue, float maxValue);
    float GetRealX(int column) const { return m_realX0 + column * m_realXPer; }
    float GetRealX(float column) const { return m_realX0 + column * m_realXPer; }
    float GetRealY(int row) const { return m_realY0 + row * m_realYPer; }
    float GetRealY(float row) const { return m_realY0 + row * m_realYPer; }
    float GetMinRealX() const { return m_realX0; }
    float GetMinRealY() const { return m_realY0; }
    float GetMaxRealX() const { return m_realX0 + PlotWidth() * m_realXPer; }
    float GetMaxRealY() const { return m_realY0 + PlotHeight() * m_realYPer; }
    float GetRealXPerColumn() const { return m_realXPer; }
    float GetRealYPerRow() const { return m_realYPer; }
    void RealToData(const CFloatRect* real, CFloatRect* cells) const;
    void RealToData(const CFloatRect* real, CRect* cells) const;
    void RealToScrn(const CFloatRect* real, CRect* screen) const;

    CRect& GetCtrlRect() { return m_ctrlRect; }
    CRect& GetPlotRect() { return m_plotRect; }
    CRect& GetVertSBRect() { return m_vsbRect; }
    const CRect& GetHorzSBRect() const { return m_hsbRect; }
    const CRect& GetFrameRect() const { return m_frameRect; }
    const CRect& GetHorzScaleRect() const { return m_hscaleRect; }
    const CRect& GetVertScaleRect() const { return m_vscaleRect; }
    CVunScale* GetHorzScaleCtrl() const { return m_hscale; }
    CVunScale* GetVertScaleCtrl() const { return m_vscale; }
    QScrollBar* GetHorzScrollBar() const { return m_hsb; }
    QScrollBar* GetVertScrollBar() const { return m_vsb; }
    ScrollInfo GetScrollInfo(bool horizontal) const { return horizontal ? m_hInfo : m_vInfo; }
    CItemList& GetItemList() { return m_items; }
    UINT GetStyle() const { return m_style; }
    CPalette* GetPalette() const { return m_palette; }
    void SetPalette(CPalette* palette) { m_palette = palette; }
    QWidget* GetParent() const { return m_parent; }
    void SetParent(QWidget* parent) { m_parent = parent; }
    int GetReserved() const { return m_reserved; }

    // Events the parent forwards; each answers TRUE when the plot handled it. The plot's own scroll
    // bars deliver their requests through OnHScroll and OnVScroll themselves.
    BOOL OnHScroll(UINT code, UINT pos, QScrollBar* bar);
    BOOL OnVScroll(UINT code, UINT pos, QScrollBar* bar);
    BOOL DoHScroll(UINT code, UINT pos);
    BOOL DoVScroll(UINT code, UINT pos);
    // Called after the plot's own scroll bars moved the view, with the request's code and position,
    // so that panes tied to this plot can follow.
    void SetScrollNotify(std::function<void(bool horizontal, UINT code, UINT pos)> notify) {
        m_scrollNotify = std::move(notify);
    }
    BOOL OnKeyDown(UINT key, UINT repeat, UINT flags);
    BOOL OnKeyDown(const QKeyEvent& event);
    // Sets an item's cursor or the plot's target cursor over the plot (null point: the mouse position).
    BOOL OnSetCursor(QWidget* wnd, UINT hitTest, UINT message, CPoint* point = nullptr);
    BOOL OnMouseMove(UINT flags, CPoint point);
    BOOL OnEraseBkgnd(CDC* dc);

    virtual void Draw(CDC* dc, int foreground);
    using CVunPlot::Draw;
    virtual void Print(CDC* dc, CPrintInfo* info, CRect* area);

    // Width of the system's scroll bars, as the layout reserves it.
    int ScrollBarExtent() const;

protected:
    void CalcControlLayout(CRect& rect, int printLayout);
    void CalcControlLayout(int cx, int cy, int printLayout);
    // The print area in positive units and the sign of its y axis.
    static CRect printArea(CDC* dc, CPrintInfo* info, const CRect* area, int* ySign);
    // Area left for the plot inside a print area once the rulers' margins and the frame are taken.
    CRect printPlotArea(const CRect& area) const;
    void printRulers(CDC* dc, const CRect& area, int ySign);
    void drawFrame(CDC* dc, const CRect& frame);
    // The frame and the rulers; the scroll bars repaint themselves.
    void drawDecorations(CDC* dc);
    void updateScrollBars(const CRect& oldView);
    void deleteBars();
    void connectBar(QScrollBar* bar, bool horizontal);
    static CRect signedRect(const CRect& r, int ySign) {
        return CRect(r.left, r.top * ySign, r.right, r.bottom * ySign);
    }

    int m_drawMode = 0;
    QPointer<QScrollBar> m_hsb;
    std::function<void(bool, UINT, UINT)> m_scrollNotify;
    QPointer<QScrollBar> m_vsb;
    CVunScale* m_hscale = nullptr;
    CVunScale* m_vscale = nullptr;
    CRect m_ctrlRect;
    CRect m_plotRect;
    CRect m_frameRect;
    CRect m_hsbRect;
    CRect m_vsbRect;
    CRect m_hscaleRect;
    CRect m_vscaleRect;
    UINT m_style = 0;
    CPalette* m_palette = nullptr;
    float m_realX0 = 0.0f;
    float m_realXPer = 0.0f;
    float m_realY0 = 0.0f;
    float m_realYPer = 0.0f;
    QWidget* m_parent = nullptr;
    int m_reserved = 0;
    int m_minZoomX = 0;
    int m_minZoomY = 0;
    CItemList m_items;
    int m_base = 100;
    ScrollInfo m_hInfo;
    ScrollInfo m_vInfo;
};
