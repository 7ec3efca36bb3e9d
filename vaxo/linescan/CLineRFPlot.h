#pragma once
// CLineRFPlot: the waveform column of an RF channel (gate-1 display mode 1).
#include "linescan/CLineWaveformPlot.h"

class CLineRFPlot : public CLineWaveformPlot {
public:
    // Takes the title "RF", then draws the base title.
    void DrawTitle(CDC* dc, const CRect* band) override;
};
