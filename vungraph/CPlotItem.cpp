/*
 * Gives overlay items their default behaviour: a framed rectangle that is hit inside its screen
 * rectangle and has nothing to erase. Position is held twice, in data cells and in pixels, and
 * DataToScrn and ScrnToData refresh one from the other through the plot. The calls without a point
 * or context take the mouse position or a client context from the plot's parent window.
 */
#include "CPlotItem.h"

#include "CDC.h"
#include "CVunScrollPlot.h"

#include <QCursor>
#include <QWidget>

CPlotItem::CPlotItem() = default;
CPlotItem::~CPlotItem() = default;

void CPlotItem::Draw(CDC* dc, int, int) {
    Draw(dc);
}

void CPlotItem::Draw(CDC* dc) {
    if (dc)
        dc->FrameRect(m_scrnRect, m_colour);
}

BOOL CPlotItem::HitTest(const CPoint& point) {
    return m_scrnRect.PtInRect(point) ? TRUE : FALSE;
}

void CPlotItem::Erase(CDC*) {}

BOOL CPlotItem::DataToScrn(CFloatRect* data, CRect* screen) {
    if (!m_plot)
        return FALSE;
    // The qualified call picks CVunPlot's own conversion, whatever a derived plot overrides.
    m_plot->CVunPlot::DataToScrn(data ? data : &m_dataRect, screen ? screen : &m_scrnRect);
    return TRUE;
}

BOOL CPlotItem::ScrnToData(CRect* screen, CFloatRect* data) {
    if (!m_plot)
        return FALSE;
    m_plot->CVunPlot::ScrnToData(screen ? screen : &m_scrnRect, data ? data : &m_dataRect);
    return TRUE;
}

QWidget* CPlotItem::parentWindow() const {
    return m_plot ? m_plot->GetParent() : nullptr;
}

BOOL CPlotItem::setCursorByFlags(QWidget* wnd) {
    Qt::CursorShape shape;
    // Static is tested first, so it overrides the movement bits. With none of these flags set, the
    // FALSE result lets CItemList::SetCursor try the next item.
    if (m_flags & Static)
        shape = Qt::ForbiddenCursor;
    else if ((m_flags & MovesVert) && (m_flags & MovesHorz))
        shape = Qt::SizeAllCursor;
    else if (m_flags & MovesVert)
        shape = Qt::SizeVerCursor;
    else if (m_flags & MovesHorz)
        shape = Qt::SizeHorCursor;
    else
        return FALSE;
    if (wnd)
        wnd->setCursor(shape);
    return TRUE;
}

BOOL CPlotItem::PointOrMouse(QWidget* wnd, const CPoint* point, CPoint* out) {
    if (point) {
        *out = *point;
        return TRUE;
    }
    if (!wnd)
        return FALSE;
    *out = CPoint(wnd->mapFromGlobal(QCursor::pos()));
    return TRUE;
}

BOOL CPlotItem::SetCursor(QWidget* wnd, UINT, CPoint* point) {
    CPoint p;
    if (!PointOrMouse(wnd, point, &p) || !HitTest(p))
        return FALSE;
    return setCursorByFlags(wnd);
}

void CPlotItem::Fill() {
    DataToScrn(nullptr, nullptr);
}

void CPlotItem::SetPoint(CPoint& point) {
    // Only the screen rectangle changes here; the data rectangle keeps its old value until
    // ScrnToData is called.
    m_scrnRect = CRect(point.x, point.y, point.x, point.y);
}

void CPlotItem::Centre() {
    if (!m_plot)
        return;
    const CRect& r = m_plot->GetPlotRect();
    CPoint c((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    m_scrnRect = CRect(c.x, c.y, c.x, c.y);
    ScrnToData(nullptr, nullptr);
}

BOOL CPlotItem::HitTest() {
    QWidget* w = parentWindow();
    if (!w)
        return FALSE;
    QPoint q = w->mapFromGlobal(QCursor::pos());
    return HitTest(CPoint(q.x(), q.y()));
}

void CPlotItem::Draw() {
    QWidget* w = parentWindow();
    if (!w)
        return;
    // The context lives only until this function returns, so a Draw override must not keep the
    // pointer.
    CClientDC dc(w);
    Draw(&dc);
}
