/*
 * Keeps one row's records in ascending plate X and walks them with a single stored cursor. Each
 * Find form records the kind of walk, its limits and the mask, rewinds the cursor and takes the
 * first step; the Next forms all take another step of whatever walk was started last, so a row
 * runs one walk at a time.
 */
#include "UTFn3.h"
#include <algorithm>

BOOL UTFn3::Delete(int i) {
    if (i < 0 || i >= GetNumPeaks())
        return FALSE;
    m_Peaks.erase(m_Peaks.begin() + i);
    // Later records have moved down one place, so the cursor follows: with m_Pos 3, deleting
    // record 1 leaves 2, still the same next record.
    if (m_Pos > i)
        --m_Pos;
    return TRUE;
}

UTFn2* UTFn3::Insert(const UTFn2& peak) {
    auto at = std::upper_bound(m_Peaks.begin(), m_Peaks.end(), peak.m_PlateX,
                               [](float x, const UTFn2& p) { return x < p.m_PlateX; });
    return &*m_Peaks.insert(at, peak);
}

UTFn2* UTFn3::Step() {
    while (m_Pos < GetNumPeaks()) {
        UTFn2& p = m_Peaks[size_t(m_Pos++)];
        if (p.m_Flags & m_Mask)
            continue;
        if (m_Walk == Walk::Channel && p.m_ChannelID != m_Channel)
            continue;
        if (m_Walk == Walk::Range && !(p.m_PlateX >= m_X0 && p.m_PlateX < m_X1))
            continue;
        return &p;
    }
    return nullptr;
}

UTFn2* UTFn3::Find(int mask) {
    m_Walk = Walk::All;
    m_Mask = mask;
    m_Pos = 0;
    return Step();
}

UTFn2* UTFn3::Next() { return Step(); }

UTFn2* UTFn3::FindChannel(int channelID, int mask) {
    m_Walk = Walk::Channel;
    m_Channel = channelID;
    m_Mask = mask;
    m_Pos = 0;
    return Step();
}

UTFn2* UTFn3::NextChannel() { return Step(); }

UTFn2* UTFn3::FindPeaksInRange(float x0, float x1, int mask) {
    m_Walk = Walk::Range;
    m_X0 = std::min(x0, x1);
    m_X1 = std::max(x0, x1);
    m_Mask = mask;
    m_Pos = 0;
    return Step();
}

UTFn2* UTFn3::NextPeaksInRange() { return Step(); }

void UTFn3::FilterChan(int channelID) {
    for (UTFn2& p : m_Peaks) {
        if (p.m_ChannelID == channelID)
            p.m_Flags |= PEAK_FILTERED;
    }
}
