/*
 * Fits a chart to the view's window and paints it. The first update and each resize to a non-empty
 * size create the chart anew, and drawing then uses that layout. Layout and drawing take the same
 * lock, so neither sees the chart half changed.
 */
#include "CProChartView.h"

#include "VunScrollPlotRecord.h"
#include "outside/vunlib/CDC.h"

#include <QResizeEvent>

CProChartView::CProChartView(QWidget* parent) : CProView(parent) {
    // Qt no longer clears the background with this attribute, so OnDraw must fill the whole
    // rectangle itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMouseTracking(true);
}

CProChartView::~CProChartView() = default;

void CProChartView::OnInitialUpdate() {
    LayOutChart();
    CProView::OnInitialUpdate();
}

void CProChartView::LayOutChart() {
    std::lock_guard lock(m_Lock);
    const int w = std::max(width(), 1);
    const int h = std::max(height(), 1);
    m_bmi.bmiHeader.biWidth = w;
    // A negative height marks the bitmap as top-down, with row 0 at the top.
    m_bmi.bmiHeader.biHeight = -h;
    VUNSCROLLPLOT record;
    record.rect = CRect(0, 0, w, h);
    record.parent = this;
    record.bmi = &m_bmi;
    record.style = CVunScrollPlot::RulerLeft | CVunScrollPlot::RulerBelow | CVunScrollPlot::Frame;
    m_Chart.Create(&record);
    m_Chart.SetScaleX(0, 0);
    m_Chart.SetScaleY(0, 0);
}

void CProChartView::resizeEvent(QResizeEvent* e) {
    CProView::resizeEvent(e);
    if (width() > 0 && height() > 0)
        LayOutChart();
}

void CProChartView::OnDraw(QPainter* painter) {
    std::lock_guard lock(m_Lock);
    painter->fillRect(rect(), palette().color(QPalette::Window));
    CDC dc(painter);
    m_Chart.Draw(&dc, 1);
}
