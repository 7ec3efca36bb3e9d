/*
 * Decides which reading a grid point keeps when a new one arrives, and files the reading's A-scan
 * with it. Both store methods first look up what the point holds, then settle whether the new
 * reading may go in and which A-scan record it inherits. Only after that is the A-scan written,
 * because that step fills in the offset the reading carries into the grid. A refused reading
 * leaves before it, so neither store changes.
 */
#include "PeCorrosionStore.h"

#include "pulseecho/CscanImage.h"

#include <algorithm>
#include <cstring>

namespace {

bool isAscanOnly(const UTFn2& p) {
    return (p.m_Flags & PEAK_ASCAN) && !(p.m_Flags & (PEAK_HIT | PEAK_HIT2 | PEAK_NOSIGNAL));
}

bool isLost(const UTFn2& p) {
    return (p.m_Flags & PEAK_NOSIGNAL) != 0;
}

} // namespace

UTFn2* PeCorrosionStore::competitor(int column, int row, int channelId) {
    // The grid holds the state of the walk itself, so no other lookup may start between these two
    // calls.
    for (UTFn2* p = m_grid.FindPeaksAtPoint(column, row, PEAK_FILTERED); p; p = m_grid.NextPeaksAtPoint())
        if (!m_multi || p->m_ChannelID == channelId)
            return p;
    return nullptr;
}

void PeCorrosionStore::storeAscan(UTFn2& reading, Ascan ascan) {
    if (!ascan)
        return;
    int32_t n = 0;
    // The count is copied bytewise because the payload need not be aligned for a 32-bit read. It
    // is then limited to the bytes behind it: a payload of 104 bytes yields at most 100 samples, a
    // negative count none.
    std::memcpy(&n, ascan.payload, sizeof n);
    n = std::clamp<int32_t>(n, 0, ascan.size - 4);
    const int8_t* samples = reinterpret_cast<const int8_t*>(ascan.payload + 4);
    m_ascans.Lock();
    if (reading.m_AscanOffset == 0) {
        // Taken before Add and under the same lock, as it becomes the link to the new record; if
        // Add fails the link stays 0, meaning no A-scan.
        const DWORD offset = m_ascans.GetFileOffset();
        if (AscanRecord* rec = m_ascans.Add(n)) {
            std::memcpy(rec->Samples(), samples, size_t(n));
            rec->m_ChannelID = reading.m_ChannelID;
            rec->m_ScanPos = reading.m_ScanX;
            rec->m_IndexPos = reading.m_ScanY;
            reading.m_AscanOffset = offset;
        }
    } else if (AscanRecord* rec = m_ascans.Get(reading.m_AscanOffset)) {
        // The record keeps its length: 400 samples over 500 leave 100 zeros at the end, and of 600
        // samples the first 500 are kept.
        const uint32_t keep = std::min<uint32_t>(uint32_t(n), rec->m_NumSamples);
        std::memcpy(rec->Samples(), samples, keep);
        std::memset(rec->Samples() + keep, 0, rec->m_NumSamples - keep);
    } else {
        reading.m_AscanOffset = 0;
    }
    m_ascans.Unlock();
}

bool PeCorrosionStore::StoreReading(UTFn2& reading, int column, int row, Ascan ascan, bool overwrite) {
    reading.m_AscanOffset = 0;
    UTFn2* target = nullptr;
    if (!overwrite) {
        UTFn2* p = competitor(column, row, reading.m_ChannelID);
        if (p) {
            // A lost signal only takes the place of what tells less than a gate reading; a gate reading
            // takes the place of an A-scan-only or lost-signal reading, or of a deeper one.
            const bool weaker = isAscanOnly(*p) || isLost(*p);
            // Depths compare strictly: 4.2 replaces a stored 5.0, while a second 5.0 is dropped.
            const bool replace = isLost(reading) ? weaker : (weaker || reading.m_Depth < p->m_Depth);
            if (!replace)
                return false;
            if (ascan)
                reading.m_AscanOffset = p->m_AscanOffset;
            target = p;
        }
    } else {
        // The offset is copied before the erase, which may remove the reading it comes from.
        // Without a new A-scan it stays 0, so the new reading does not link to the old one's
        // A-scan.
        if (ascan)
            if (UTFn2* p = competitor(column, row, reading.m_ChannelID))
                reading.m_AscanOffset = p->m_AscanOffset;
        target = m_grid.ErasePoint(column, row, reading.m_ChannelID);
        if (target && ascan)
            reading.m_AscanOffset = target->m_AscanOffset;
    }
    storeAscan(reading, ascan);
    if (target) {
        *target = reading;
        return true;
    }
    return m_grid.Add(reading) != nullptr;
}

bool PeCorrosionStore::StoreAscanOnly(UTFn2& reading, int column, int row, Ascan ascan, bool overwrite) {
    reading.m_AscanOffset = 0;
    UTFn2* target = nullptr;
    if (!overwrite) {
        if (competitor(column, row, reading.m_ChannelID))
            return false; // the point's reading stays; the A-scan is dropped
        if (!m_multi)
            target = m_grid.FindPeaksAtPoint(column, row, 0);
    } else {
        if (UTFn2* p = m_multi ? competitor(column, row, reading.m_ChannelID) : m_grid.FindPeaksAtPoint(column, row, 0))
            reading.m_AscanOffset = p->m_AscanOffset;
        // The kept record of the erase takes the A-scan-only reading: one reading per channel and point.
        target = m_grid.ErasePoint(column, row, reading.m_ChannelID);
        if (!target && !m_multi)
            target = m_grid.FindPeaksAtPoint(column, row, 0);
    }
    storeAscan(reading, ascan);
    // Set before the reading goes into the grid, replacing whatever flags the caller passed.
    reading.m_Flags = PEAK_ASCAN;
    if (target) {
        *target = reading;
        return true;
    }
    return m_grid.Add(reading) != nullptr;
}

bool PeCorrosionStore::Erase(int column, int row, int first, int last) {
    UTFn3* r = m_grid.Get(row);
    if (!r)
        return false;
    auto& peaks = r->Peaks();
    const size_t before = peaks.size();
    // Pointers into this row's peaks must not be used after this.
    std::erase_if(peaks, [&](const UTFn2& p) {
        return p.m_ChannelID >= first && p.m_ChannelID <= last && m_grid.IndexX(p.m_PlateX) == column;
    });
    // Walks started before the erase are over.
    m_grid.FindPeaksAtPoint(-1, -1, 0);
    return peaks.size() != before;
}

BYTE PeCorrosionStore::PixelOf(int column, int row, int colourMode, const UTFn9& table) const {
    return cscan::cellIndex(m_grid, column, row, colourMode, table);
}
