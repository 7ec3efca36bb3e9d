#pragma once
// CLineTofdPlot: the waveform column of a TOFD channel (gate-1 display mode 0).
#include "linescan/CLineWaveformPlot.h"

class CLineTofdPlot : public CLineWaveformPlot {
public:
    // Takes the title "TOFD", then draws the base title.
    void DrawTitle(CDC* dc, const CRect* band) override;
};
