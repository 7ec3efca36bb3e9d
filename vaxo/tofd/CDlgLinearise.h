#pragma once
// CDlgLinearise: Analysis > Linearize (32843). The TOFD parameter dialog first; once accepted the
// linearisation cut-off is picked on the B-scan (state 32830) and the scan is resampled to depth.
#include "CDlgTofd2of4.h"

class CDlgLinearise : public CDlgTofd2of4 {
    Q_OBJECT
public:
    static constexpr int kCutoffPicked = 32830;

    explicit CDlgLinearise(CTofdView* view);
    // State 1 (parameters accepted, cut-off picked) becomes 32830; 2 stays; otherwise the parameter
    // dialog's step, whose OK is kept as state 1.
    int DoModal() override;
    // Resamples the view's scan to depth down to sample cutoff, with progress; FALSE when the
    // arguments do not allow it or memory is short (the record is then unchanged).
    BOOL Linearise(int cutoff);
};
