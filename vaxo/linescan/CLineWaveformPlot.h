#pragma once
// CLineWaveformPlot: a channel's A-scans, one per position, resampled across the column as the grey
// ramp (base of the TOFD and RF columns). The samples live in the channel's waveform record, which the
// acquisition writes and the view hands over; a row the record does not hold paints empty.
#include "linescan/CLineBasePlot.h"

class CUTTofd;

class CLineWaveformPlot : public CLineBasePlot {
public:
    BOOL RenderRow(int row) override;
    BOOL ShowStatus(const CPoint* point, BOOL updateAscan) override;

    // The A-scan of a row, or null when the record holds no such row or no samples.
    const int8_t* Ascan(int row) const;

    CUTTofd* m_pTofd = nullptr;
};
