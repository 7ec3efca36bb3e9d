/*
 * Names the column "TOFD" just before the base class draws it.
 */
#include "CLineTofdPlot.h"

void CLineTofdPlot::DrawTitle(CDC* dc, const CRect* band) {
    m_Title = QStringLiteral("TOFD");
    CLineWaveformPlot::DrawTitle(dc, band);
}
