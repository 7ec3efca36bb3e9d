#pragma once
// CLinePeakPlot: a channel's gate hits as dots at their depth (gate-1 display mode 2 "Peaks").
#include "linescan/CLinePePlot.h"

class CLinePeakPlot : public CLinePePlot {
public:
    CLinePeakPlot();
    BOOL RenderRow(int row) override { return renderDots(row, false); }
    BOOL ShowStatus(const CPoint* point, BOOL updateAscan) override;
    BOOL ClearRow(int row) override;
    BOOL Reset() override { return resetDepth(); }
    QStringList TitleCandidates() override {
        return depthTitles(QStringLiteral("Peaks"), QStringLiteral("Pks"));
    }
};
