#pragma once
// CTofdScrollPlot: the B-scan plot of the TOFD view. It adds one thing to the scroll plot: when its
// parent asks for interpolation, a magnified view ramps each column linearly between sample rows
// instead of repeating square blocks.
#include "vungraph/CVunScrollPlot.h"

#include <functional>

class CTofdScrollPlot : public CVunScrollPlot {
public:
    CTofdScrollPlot();
    ~CTofdScrollPlot() override;

    // Called after every change of the view (scrolling, keys, zoom), so the slices can follow.
    void SetViewChanged(std::function<void()> handler) { m_viewChanged = std::move(handler); }
    void PlotChanged(CRect* view) override;

protected:
    // The fill used when the bitmap window is larger than the visible cells both ways.
    void auto_scale_3() override;

private:
    std::function<void()> m_viewChanged;
};
