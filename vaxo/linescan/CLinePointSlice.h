#pragma once
// CLinePointSlice: the pane above the line-scan strip showing the cross-section of one position: plate X
// across, depth down, every gate hit of that position as a dot in its amplitude colour, under the weld
// profile of the weld-overlay settings. It paints straight into its own display bitmap.
#include "linescan/LinePointSliceRules.h"

#include "pulseecho/CPeSlice.h"

class LinePlotHost;

class CLinePointSlice : public CPeSlice {
public:
    explicit CLinePointSlice(int orientation = 1);
    ~CLinePointSlice() override;

    // The window whose document and weld page the pane shows (null: its parent, when that is one).
    void SetHost(LinePlotHost* host) { m_pHost = host; }

    void PlotChanged(CRect* view) override;
    // Paints the cross-section of strip row `row`; row and end become the range's top and bottom.
    void BuildRowSlice(int row, int end) override;
    // The pane has no column build.
    void BuildColumnSlice(int, int) override {}
    void PrintSlice(CDC* dc, CPrintInfo* info, CRect* rect) override;
    // Converts the weld profile's vertices into pixels of the current display.
    void CalcWeldOverlay();

    int m_OverlayPoints[2 * linepoint::kMaxVertices] = {};
    int m_nOverlayValues = 0;

private:
    LinePlotHost* host() const;
    linepoint::Ranges ranges() const;

    LinePlotHost* m_pHost = nullptr;
};
