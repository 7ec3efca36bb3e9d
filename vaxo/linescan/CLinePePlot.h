#pragma once
// CLinePePlot: base of the numeric column plots (peaks, C-scan, echodynamic, thickness, loss of
// signal), which read the document's hit store.
#include "linescan/CLineBasePlot.h"

class CLinePePlot : public CLineBasePlot {
public:
    // Smallest, largest and mean (of those above 0) depth of the channel's gate hits over the whole
    // hit store; each output 0 first, a null pointer skipped.
    void GetDepthStats(float* min, float* max, float* mean) const;

protected:
    // The records a dot plot draws from a hit-store row, each with the value placed across the column:
    // all channels' unfiltered gate hits with an amplitude at their plate X (m_bAllChannels), else the
    // plot channel's gate hits at their depth.
    template <class Visit> void visitDots(UTFn3* row, Visit&& visit) const {
        for (const UTFn2& p : row->Peaks()) {
            if (!(p.m_Flags & (PEAK_HIT | PEAK_HIT2)))
                continue;
            if (m_bAllChannels) {
                if (!(p.m_Flags & PEAK_FILTERED) && p.m_Amplitude != 0)
                    visit(p, p.m_PlateX);
            } else if (p.m_ChannelID == m_Channel) {
                visit(p, p.m_Depth);
            }
        }
    }
    // A dot row: empty, then a dot per record (keepLarger: the largest index stays at a dot's centre).
    BOOL renderDots(int row, bool keepLarger);
    // "Amp: %d%%" of the largest amplitude among the row's dots within a pixel of the point, else "Amp:".
    QString ampNear(const CPoint* point);
    // The peak and thickness titles: "Chan %d - <long>%s", "#%d - <long>%s", "#%d - <short>%s",
    // "#%d <short>%s", then without "mm" and without the suffix, finally "#%d". The suffix is the
    // minimum depth, computed once until Reset.
    QStringList depthTitles(const QString& longName, const QString& shortName);
    BOOL resetDepth() {
        m_MinDepth = -1.0f;
        return TRUE;
    }
    float m_MinDepth = -1.0f;
    bool m_bAllChannels = false;
};
