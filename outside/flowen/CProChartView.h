#pragma once
// The main program's chart view base: a view that holds a line chart (traces, scales and rulers) laid
// over its whole window, the texts of the chart's X and Y units, and the lock that guards the chart
// while it is drawn, read or filled.
#include "CProView.h"

#include "CVunChart.h"
#include "outside/vunlib/VunBitmapInfo.h"

#include <QString>

#include <mutex>

class CProChartView : public CProView {
public:
    explicit CProChartView(QWidget* parent = nullptr);
    ~CProChartView() override;

    CVunChart& GetChart() { return m_Chart; }
    const QString& GetUnitX() const { return m_strUnitX; }
    const QString& GetUnitY() const { return m_strUnitY; }
    void SetUnits(const QString& x, const QString& y) {
        m_strUnitX = x;
        m_strUnitY = y;
    }
    std::recursive_mutex& GetLock() { return m_Lock; }

    // Lays the chart over the window again; the scales fit the traces.
    void OnInitialUpdate() override;
    void OnDraw(QPainter* painter) override;

protected:
    void resizeEvent(QResizeEvent* e) override;
    // (Re)creates the chart over the window with rulers left and below and a frame.
    void LayOutChart();

    CVunChart m_Chart;
    BITMAPINFO m_bmi{};
    QString m_strUnitX;
    QString m_strUnitY;
    std::recursive_mutex m_Lock;
};
