#pragma once
// CLineLossSignalPlot: whether each position had coupling or lost the signal (display mode 6).
#include "linescan/CLineValuePlot.h"

class CLineLossSignalPlot : public CLineValuePlot<int16_t> {
public:
    CLineLossSignalPlot();
    BOOL RenderRow(int row) override;
    // "LS" centred at the bottom of the band; no scale.
    void DrawScale(CDC* dc, const CRect* band) override;
    BOOL ShowStatus(const CPoint* point, BOOL updateAscan) override;
    BOOL AddHit(const UTFn2* hit, int row) override;
    QStringList TitleCandidates() override;
};
