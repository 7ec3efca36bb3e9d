#pragma once
// A scroll plot that scrolls and zooms along one axis only: a horizontal strip (orientation non-zero)
// keeps its vertical extent, a vertical strip its horizontal one. Derived panes draw their traces.
#include "CVunScrollPlot.h"

class CVunSlice : public CVunScrollPlot {
public:
    explicit CVunSlice(int orientation = 1);
    ~CVunSlice() override;

    BOOL Create(VUNSCROLLPLOT* record) override;
    using CVunScrollPlot::Create;
    BOOL SetViewRect(CRect* view) override;
    int GetOrientation() const { return m_orientation; }

protected:
    int m_orientation;
};
