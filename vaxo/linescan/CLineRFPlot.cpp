/*
 * Names the column "RF" just before the base class draws it.
 */
#include "CLineRFPlot.h"

void CLineRFPlot::DrawTitle(CDC* dc, const CRect* band) {
    m_Title = QStringLiteral("RF");
    CLineWaveformPlot::DrawTitle(dc, band);
}
