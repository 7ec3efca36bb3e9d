#pragma once
// CTofdScrollPlot: the B-scan plot of the TOFD view. It adds one thing to the scroll plot: when its
// parent asks for interpolation, a magnified view ramps each column linearly between sample rows
// instead of repeating square blocks.
#include "vungraph/CVunScrollPlot.h"

class CTofdScrollPlot : public CVunScrollPlot {
public:
    CTofdScrollPlot();
    ~CTofdScrollPlot() override;

protected:
    // The fill used when the bitmap window is larger than the visible cells both ways.
    void auto_scale_3() override;
};
