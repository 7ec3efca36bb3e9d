#pragma once
// CLineCscanPlot: the all-channel column: a dot at plate X for every gate hit of every channel, the
// largest colour index winning at a dot's centre. It takes no hits; it reads the hit store as it paints.
#include "linescan/CLinePePlot.h"

class CLineCscanPlot : public CLinePePlot {
public:
    CLineCscanPlot();
    // The base attach, then the plate-X range of the numeric channels' gates seen through their probes.
    void Attach(LinePlotHost* view, int rows, int channel, int displayMode) override;
    BOOL RenderRow(int row) override { return renderDots(row, true); }
    BOOL ShowStatus(const CPoint* point, BOOL updateAscan) override;
    BOOL ClearRow(int row) override;
};
