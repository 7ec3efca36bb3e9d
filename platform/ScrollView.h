#pragma once
// The framework's scrolling view: a view whose drawing is larger than its window. It keeps the size of
// the whole drawing and the scroll position, shows scroll bars where the drawing does not fit, and
// draws (OnDraw) with the painter moved by the scroll position, clipped to the area beside the bars.
#include "platform/View.h"

#include <QPoint>
#include <QSize>

class QScrollBar;

class CScrollView : public View {
public:
    explicit CScrollView(QWidget* parent = nullptr);

    // The drawing's size in pixels; a page and a line of zero are a tenth of it and a tenth of a page
    // (the framework's defaults). The position is kept within the new size.
    void SetScrollSizes(QSize total, QSize page = {}, QSize line = {});
    QSize GetTotalSize() const { return m_total; }
    QPoint GetScrollPosition() const;
    void ScrollToPosition(QPoint position);
    // The window's area beside the scroll bars.
    QRect GetClientRect() const;

protected:
    void paintEvent(QPaintEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void wheelEvent(QWheelEvent* e) override;

private:
    void UpdateBars();

    QScrollBar* m_pHorz;
    QScrollBar* m_pVert;
    QSize m_total;
    QSize m_page;
    QSize m_line;
};
