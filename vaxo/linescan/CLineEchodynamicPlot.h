#pragma once
// CLineEchodynamicPlot: a bar of the largest gate-hit amplitude of each position (display mode 3).
#include "linescan/CLineValuePlot.h"

class CLineEchodynamicPlot : public CLineValuePlot<int16_t> {
public:
    CLineEchodynamicPlot();
    BOOL RenderRow(int row) override;
    BOOL ShowStatus(const CPoint* point, BOOL updateAscan) override;
    BOOL AddHit(const UTFn2* hit, int row) override;
    QStringList TitleCandidates() override;
};
