#pragma once
// An overlay item of a scroll plot (cursor, cross-hair, rectangle): keeps its position in data cells and
// in client pixels of the plot's parent, draws and erases itself, tells whether a point hits it and
// which mouse cursor to show, and follows drags. The plot's item list owns its items.
#include "CFloatRect.h"
#include "VunGeometry.h"
#include "platform/WinTypes.h"

class CDC;
class CVunScrollPlot;
class QWidget;

class CPlotItem {
public:
    enum Flag : DWORD {
        Selected = 0x01,
        Drag = 0x02,
        Static = 0x04,
        Visible = 0x08,
        MovesVert = 0x10,
        MovesHorz = 0x20,
        NotFilled = 0x40,
    };

    CPlotItem();
    virtual ~CPlotItem();
    CPlotItem(const CPlotItem&) = delete;
    CPlotItem& operator=(const CPlotItem&) = delete;

    static CPlotItem* CreateObject() { return new CPlotItem; }

    // draw: paint the item; save: keep what lies beneath first.
    virtual void Draw(CDC* dc, int draw, int save);
    virtual void Draw(CDC* dc);
    virtual BOOL HitTest(const CPoint& point);
    virtual void Erase(CDC* dc);
    // Data cells to client pixels through the plot; null arguments stand for the item's own rectangles.
    virtual BOOL DataToScrn(CFloatRect* data, CRect* screen);
    virtual BOOL ScrnToData(CRect* screen, CFloatRect* data);
    // Sets the mouse cursor for a point over the item (null: the current mouse position in wnd).
    virtual BOOL SetCursor(QWidget* wnd, UINT hitTest, CPoint* point);
    virtual void Fill();
    virtual void SetPoint(CPoint& point);
    virtual void Centre();

    // The given point, or else the mouse position in wnd's client coordinates; FALSE with neither.
    static BOOL PointOrMouse(QWidget* wnd, const CPoint* point, CPoint* out);

    void SetPoint(int x, int y) {
        CPoint p(x, y);
        SetPoint(p);
    }
    // The hit test at the current mouse position in the plot parent's client coordinates.
    BOOL HitTest();
    // Draws on a context of the plot's parent window, obtained and released around the call.
    void Draw();

    int GetID() const { return m_id; }
    void SetID(int id) { m_id = id; }
    DWORD GetFlags() const { return m_flags; }
    void SetFlags(DWORD flags) { m_flags = flags; }
    void SetFlags(DWORD value, DWORD mask) { m_flags = value | (m_flags & ~mask); }
    COLORREF GetColor() const { return m_colour; }
    void SetColor(COLORREF colour) { m_colour = colour; }
    CVunScrollPlot* GetPlot() const { return m_plot; }
    void SetPlot(CVunScrollPlot* plot) { m_plot = plot; }
    BOOL GetSelected() const { return flag(Selected); }
    void SetSelected(BOOL on) { setFlag(Selected, on); }
    BOOL GetDrag() const { return flag(Drag); }
    void SetDrag(BOOL on) { setFlag(Drag, on); }
    BOOL GetStatic() const { return flag(Static); }
    void SetStatic(BOOL on) { setFlag(Static, on); }
    BOOL GetVisible() const { return flag(Visible); }
    void SetVisible(BOOL on) { setFlag(Visible, on); }

    const CFloatRect& GetDataRect() const { return m_dataRect; }
    void SetDataRect(const CFloatRect& rect) { m_dataRect = rect; }
    const CRect& GetScrnRect() const { return m_scrnRect; }
    void SetScrnRect(const CRect& rect) { m_scrnRect = rect; }

protected:
    BOOL flag(DWORD bit) const { return (m_flags & bit) ? TRUE : FALSE; }
    void setFlag(DWORD bit, BOOL on) { m_flags = on ? (m_flags | bit) : (m_flags & ~bit); }
    // The cursor the flags ask for; FALSE when they ask for none.
    BOOL setCursorByFlags(QWidget* wnd);
    QWidget* parentWindow() const;

    CFloatRect m_dataRect;
    CRect m_scrnRect;
    int m_id = -1;
    DWORD m_flags = 0;
    COLORREF m_colour = 0xFF0000;
    CVunScrollPlot* m_plot = nullptr;
};
