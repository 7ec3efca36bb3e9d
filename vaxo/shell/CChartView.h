#pragma once
// CChartView: the chart window's view (chart template): the chart of its base with a read-out of the
// mouse position in the status bar and printing on one page under the document's print header.
#include "outside/flowen/CProChartView.h"
#include "outside/vunlib/VunGeometry.h"

constexpr UINT IDS_CHART_PANE_POS = 62400;
constexpr UINT IDS_CHART_PANE_AMP = 62406;

class CChartView : public CProChartView {
public:
    explicit CChartView(QWidget* parent = nullptr);

    void OnInitialUpdate() override;
    // The read-out of the mouse at point: "Max:" (trace 0's value at the X under the mouse) and "Pos:"
    // (X and Y), each with its unit; nothing changes outside the chart or where the mouse has not moved.
    void UpdateCursorReadout(UINT flags, CPoint point);

    void OnPrepareDC(QPainter* dc, CPrintInfo* info) override;
    BOOL OnPreparePrinting(CPrintInfo* info) override;
    void OnBeginPrinting(QPainter* dc, CPrintInfo* info) override;
    // The print header at the top of the page (when the document has one), the chart below it.
    void OnPrint(QPainter* dc, CPrintInfo* info) override;
    void OnEndPrinting(QPainter* dc, CPrintInfo* info) override;

    CPoint GetLastPoint() const { return m_ptLast; }

protected:
    void mouseMoveEvent(QMouseEvent* e) override;

private:
    CPoint m_ptLast{0, 0};
};
