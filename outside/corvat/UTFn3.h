#pragma once
// UTFn3: one row of the peak grid: its records 32 bytes apart, sorted by plate X. The Find
// forms start a walk and the Next forms continue it, skipping records with any mask bit set.
#include "UTFn2.h"
#include <cstddef>
#include <vector>

class UTFn3 {
public:
    int GetNumPeaks() const { return int(m_Peaks.size()); }
    UTFn2* Get(int i) { return (i >= 0 && i < GetNumPeaks()) ? &m_Peaks[size_t(i)] : nullptr; }
    // Removes record i; FALSE for an index out of range.
    BOOL Delete(int i);
    // Inserts a copy after the records whose plate X is not greater; returns the stored copy.
    UTFn2* Insert(const UTFn2& peak);

    UTFn2* Find(int mask);
    UTFn2* Next();
    UTFn2* FindChannel(int channelID, int mask);
    UTFn2* NextChannel();
    // Records with plate X in [x0, x1).
    UTFn2* FindPeaksInRange(float x0, float x1, int mask);
    UTFn2* NextPeaksInRange();
    // Marks every record of a channel as filtered out (0x80).
    void FilterChan(int channelID);

    UTFn2* Data() { return m_Peaks.data(); }
    std::vector<UTFn2>& Peaks() { return m_Peaks; }

private:
    enum class Walk { All, Channel, Range };
    UTFn2* Step();
    std::vector<UTFn2> m_Peaks;
    Walk m_Walk = Walk::All;
    int m_Pos = 0;
    int m_Mask = 0;
    int m_Channel = 0;
    float m_X0 = 0.0f, m_X1 = 0.0f;
};
