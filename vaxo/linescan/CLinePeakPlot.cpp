/*
 * Draws from the hit store and holds no values, so clearing a row just asks for it to be painted
 * again.
 */
#include "CLinePeakPlot.h"

CLinePeakPlot::CLinePeakPlot() {
    m_Title = QStringLiteral("Peaks");
}

BOOL CLinePeakPlot::ClearRow(int row) {
    InvalidateRow(row);
    return TRUE;
}

BOOL CLinePeakPlot::ShowStatus(const CPoint* point, BOOL updateAscan) {
    setTexts(ampNear(point), posText(1, point));
    followAscan(point, updateAscan, false, 0.0f);
    return showBase();
}
