#pragma once
// A bitmap plot: shows part of an 8-bit data image (the caller's buffer, rows of `width` bytes) through
// an indexed bitmap of window size, shrinking or stretching the view rectangle of cells to fit.
// Rendering is plain code on buffers with no state shared between plots, so an acquisition thread may
// fill a plot under its owner's lock; drawing happens on the GUI thread.
#include "CFloatRect.h"
#include "CVunDIB.h"
#include "VunGeometry.h"
#include "platform/WinTypes.h"

class CDC;

// How several data values that fall on one pixel combine: 0 and 2 largest, 1 smallest non-zero; any
// other value leaves shrunk areas blank.
using VUNSTRETCH = int;

class CVunPlot : public CVunDIB {
public:
    CVunPlot();
    CVunPlot(const CVunPlot& other) = default;
    CVunPlot& operator=(const CVunPlot& other) = default;
    ~CVunPlot() override;

    static CVunPlot* CreateObject() { return new CVunPlot; }

    void Draw(CDC* dc, int x, int y) override;
    virtual int DibHeight() const { return DibPixelHeight(); }
    // Copies `count` colours into the bitmap's colour table; FALSE before the bitmap has a header.
    virtual BOOL AddColourTable(int count, const RGBQUAD* colours);
    virtual BOOL Create(unsigned char* data, int width, int height, CRect* window, VUNSTRETCH stretch,
                        int noClip);
    // Sets data cells of columns [left, right) and rows [top, bottom), within the data, to 0.
    virtual void Remove(int left, int right, int top, int bottom);
    // Renders the visible data into the bitmap window.
    virtual void FillPlot();

    void Draw(CDC* dc);
    BOOL SetSize(int width, int height);
    BOOL SetPlotAddrSize(unsigned char* data, int width, int height);
    unsigned char* GetPlotAddress() const { return m_data; }
    int PlotWidth() const { return m_width; }
    int PlotHeight() const { return m_height; }
    BOOL CheckFill() const { return m_refill; }
    void SetRefill() { m_refill = TRUE; }
    void GetOffset(int* x, int* y) const;
    void SetOffset(int x, int y) {
        m_ox = x;
        m_oy = y;
    }
    const CRect& GetViewRect() const { return m_view; }
    void GetViewRect(CRect* rect) const {
        if (rect)
            *rect = m_view;
    }
    const CRect& GetVisibleRect() const { return m_visible; }
    const CRect& GetBitmapWindow() const { return m_window; }
    VUNSTRETCH GetStretch() const { return m_stretch; }
    void SetStretch(VUNSTRETCH stretch) { m_stretch = stretch; }
    int GetNoClip() const { return m_noClip; }
    // Printing with y upwards: fractional rectangles map downwards the page from the offset.
    void SetYUp(bool yUp) { m_yUp = yUp; }
    bool GetYUp() const { return m_yUp || m_oy < 0; }

    BOOL ReverseVert();
    // The data value at a cell; 0 for a cell outside the data.
    unsigned char GetValueAtPoint(const CPoint& cell) const;

    virtual BOOL SetViewRect(CRect* rect);
    virtual BOOL ScrollHorz(int percent);
    virtual BOOL ScrollVert(int percent);
    BOOL IsVisible(const CPoint& cell) const;

    BOOL ScrnToData(const CPoint* screen, CPoint* cell) const;
    BOOL ScrnToData(const CRect* screen, CRect* cells) const;
    BOOL ScrnToData(const CRect* screen, CFloatRect* cells) const;
    BOOL DibToData(const CPoint* pixel, CPoint* cell) const;
    void DataToScrn(const CPoint* cell, CRect* screen) const;
    void DataToScrn(const CRect* cells, CRect* screen) const;
    void DataToScrn(const CFloatRect* cells, CRect* screen) const;
    void DataToDib(const CPoint* cell, CRect* pixels) const;

    // Renders only the part of the bitmap that shows the given cells, at the current scale; the
    // rectangle is first clamped to the visible data.
    void FillPartialPlot(CRect& cells);

protected:
    // The four renderers FillPlot chooses between: shrink both ways; stretch across and shrink down;
    // shrink across and stretch down; stretch both ways. Each renders the whole bitmap window.
    virtual void auto_scale_0();
    virtual void auto_scale_1();
    virtual void auto_scale_2();
    virtual void auto_scale_3();

    // Renders bitmap pixels [px0, px1) x [py0, py1) of the window from the cells that map onto them.
    void renderPixels(int px0, int px1, int py0, int py1);
    bool hasScale() const;

    VUNSTRETCH m_stretch = 0;
    BOOL m_refill = FALSE;
    unsigned char* m_data = nullptr;
    int m_width = 0;
    int m_height = 0;
    CRect m_window;
    CRect m_visible;
    CRect m_view;
    int m_ox = 0;
    int m_oy = 0;
    int m_noClip = 0;
    bool m_yUp = false;

private:
    int chooseRenderer() const;
    void runRenderer(int index);
    int mapScreenX(int sx) const;
    int mapScreenY(int sy) const;
    // Which renderer is filling a partial rectangle (pixel bounds) instead of the whole window.
    bool m_partial = false;
    int m_px0 = 0, m_px1 = 0, m_py0 = 0, m_py1 = 0;
};
