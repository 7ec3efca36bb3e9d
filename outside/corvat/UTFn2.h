#pragma once
// UTFn2: one peak record (reading) of a scan, 32 bytes, little-endian. Its layout binds: the
// acquisition threads and views read and write it field by field.
#include "platform/WinTypes.h"
#include <cstddef>

// Peak flags.
enum PeakFlags : uint8_t {
    PEAK_HIT = 0x01,      // gate hit (bits 0-1 are tested together)
    PEAK_HIT2 = 0x02,
    PEAK_NOSIGNAL = 0x08, // no signal: amplitude 124, depth -1
    PEAK_ASCAN = 0x10,    // an A-scan is stored with it, or an A-scan-only reading
    PEAK_FILTERED = 0x80, // filtered out
};

#pragma pack(push, 1)
struct UTFn2 {
    int8_t m_ChannelID;    // 0
    uint8_t m_Flags;       // 1: PeakFlags
    uint8_t m_Amplitude;   // 2: raw 0-127, percent 0-100 after conversion
    uint8_t m_Unused;      // 3: not written
    uint16_t m_Time;       // 4: digitiser clocks (a time difference in display mode 5)
    uint16_t m_Reserved;   // 6
    float m_ScanX;         // 8
    float m_ScanY;         // 12
    float m_PlateX;        // 16
    float m_PlateY;        // 20
    float m_Depth;         // 24: -1.0 for no signal
    uint32_t m_AscanOffset; // 28: offset of its A-scan in the A-scan store, 0 = none
};
#pragma pack(pop)

static_assert(sizeof(UTFn2) == 32);
static_assert(offsetof(UTFn2, m_Flags) == 1);
static_assert(offsetof(UTFn2, m_Amplitude) == 2);
static_assert(offsetof(UTFn2, m_Time) == 4);
static_assert(offsetof(UTFn2, m_ScanX) == 8);
static_assert(offsetof(UTFn2, m_ScanY) == 12);
static_assert(offsetof(UTFn2, m_PlateX) == 16);
static_assert(offsetof(UTFn2, m_PlateY) == 20);
static_assert(offsetof(UTFn2, m_Depth) == 24);
static_assert(offsetof(UTFn2, m_AscanOffset) == 28);
