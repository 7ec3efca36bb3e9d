/*
 * Keeps two scroll bars in step with the drawing and window sizes, and lets their values be the
 * scroll position. SetScrollSizes and each resize go through UpdateBars, which decides which bars
 * show and sets their ranges, steps and places. A changed bar value, from the user, the wheel or
 * ScrollToPosition, schedules a repaint that shifts the painter before OnDraw.
 */
#include "platform/ScrollView.h"

#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <QWheelEvent>

#include <algorithm>

CScrollView::CScrollView(QWidget* parent)
    : View(parent), m_pHorz(new QScrollBar(Qt::Horizontal, this)), m_pVert(new QScrollBar(Qt::Vertical, this)) {
    const auto scrolled = [this](int) { update(); };
    QObject::connect(m_pHorz, &QScrollBar::valueChanged, this, scrolled);
    QObject::connect(m_pVert, &QScrollBar::valueChanged, this, scrolled);
    m_pHorz->hide();
    m_pVert->hide();
}

void CScrollView::SetScrollSizes(QSize total, QSize page, QSize line) {
    // A negative width or height becomes 0, so it never asks for a bar.
    m_total = total.expandedTo(QSize(0, 0));
    m_page = page;
    m_line = line;
    UpdateBars();
}

QPoint CScrollView::GetScrollPosition() const {
    return {m_pHorz->value(), m_pVert->value()};
}

void CScrollView::ScrollToPosition(QPoint position) {
    m_pHorz->setValue(position.x());
    m_pVert->setValue(position.y());
}

QRect CScrollView::GetClientRect() const {
    QRect r = rect();
    if (m_pVert->isVisible())
        r.setRight(r.right() - m_pVert->width());
    if (m_pHorz->isVisible())
        r.setBottom(r.bottom() - m_pHorz->height());
    return r;
}

void CScrollView::UpdateBars() {
    const int barW = m_pVert->sizeHint().width();
    const int barH = m_pHorz->sizeHint().height();
    // A bar is needed where the drawing is larger than the window, with the other bar's room taken
    // when that one is needed too.
    bool needV = m_total.height() > height();
    bool needH = m_total.width() > width() - (needV ? barW : 0);
    // Decided a second time because the horizontal bar takes height. With a 100x100 window, 15
    // pixel bars and a 110x95 drawing, the first test finds 95 fits in 100, but now 95 exceeds 85
    // and both bars show.
    needV = m_total.height() > height() - (needH ? barH : 0);
    const int viewW = width() - (needV ? barW : 0);
    const int viewH = height() - (needH ? barH : 0);
    const auto setUp = [](QScrollBar* bar, bool need, int total, int view, int page, int line) {
        bar->setVisible(need);
        // The bar clamps its value to the new range, which keeps the position valid; a bar not
        // needed goes back to 0.
        bar->setRange(0, need ? total - view : 0);
        const int pageStep = page > 0 ? page : std::max(1, total / 10);
        bar->setPageStep(std::max(1, std::min(pageStep, view)));
        bar->setSingleStep(line > 0 ? line : std::max(1, pageStep / 10));
    };
    setUp(m_pHorz, needH, m_total.width(), viewW, m_page.width(), m_line.width());
    setUp(m_pVert, needV, m_total.height(), viewH, m_page.height(), m_line.height());
    m_pHorz->setGeometry(0, height() - barH, viewW, barH);
    m_pVert->setGeometry(width() - barW, 0, barW, viewH);
}

void CScrollView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // Set before the translation, so the clip is in window coordinates and does not move with the
    // drawing.
    painter.setClipRect(GetClientRect());
    painter.translate(-GetScrollPosition());
    OnDraw(&painter);
}

void CScrollView::resizeEvent(QResizeEvent* e) {
    View::resizeEvent(e);
    UpdateBars();
}

void CScrollView::wheelEvent(QWheelEvent* e) {
    QScrollBar* bar = m_pVert->isVisible() ? m_pVert : m_pHorz;
    if (!bar->isVisible()) {
        View::wheelEvent(e);
        return;
    }
    // A wheel notch is 120 units and moves three lines: with a line step of 20, one notch away
    // from the user lowers the value by 60.
    bar->setValue(bar->value() - e->angleDelta().y() / 120 * bar->singleStep() * 3);
    e->accept();
}
