#pragma once
// CLineThicknessPlot: a bar of the smallest gate-hit depth of each position (display modes 4 and 5).
#include "linescan/CLineValuePlot.h"

class CLineThicknessPlot : public CLineValuePlot<float> {
public:
    CLineThicknessPlot();
    BOOL RenderRow(int row) override;
    BOOL ShowStatus(const CPoint* point, BOOL updateAscan) override;
    BOOL AddHit(const UTFn2* hit, int row) override;
    BOOL Reset() override { return resetDepth(); }
    QStringList TitleCandidates() override {
        return depthTitles(QStringLiteral("Thickness"), QStringLiteral("Thk"));
    }
};
