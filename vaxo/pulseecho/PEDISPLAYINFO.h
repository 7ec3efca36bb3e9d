#pragma once
// The pulse-echo view's display block: colour and value modes of the C-scan and its panes, which colour
// scales show, and the display gate of every channel ID. A stored format: a scan's settings part keeps it
// as analysis information of exactly this size, copied byte for byte.
#include "platform/WinTypes.h"

#include <cstddef>
#include <cstdint>

// Colour and value modes.
enum PeColourMode : int32_t {
    PE_MIN_DEPTH = 1,
    PE_MAX_DEPTH = 2,
    PE_MIN_AMP = 4,
    PE_MAX_AMP = 5,
};

#pragma pack(push, 1)
// The display gate of one channel.
struct PEGATEINFO {
    uint8_t m_Flags;     // bit 0 amplitude filter, bits 1-2 depth-window filter
    uint8_t m_Threshold; // low byte of the gate-1 threshold, percent; bit 7 set for a disabled channel
    uint8_t m_Reserved[2];
    float m_Start;
    float m_End;
    float m_Spare[2];
};

struct PEDISPLAYINFO {
    int32_t CscanColourMode = PE_MIN_DEPTH;
    int32_t HorzPaneType = 0;
    int32_t HorzColourMode = PE_MIN_DEPTH;
    int32_t HorzValueMode = PE_MIN_DEPTH;
    int32_t VertPaneType = 0;
    int32_t VertColourMode = PE_MIN_DEPTH;
    int32_t VertValueMode = PE_MIN_DEPTH;
    int32_t ShowDepthScale = 0;
    int32_t ShowAmpScale = 0;
    PEGATEINFO Gates[256] = {};

    // The display gate of a channel ID; null outside 0 .. 255.
    PEGATEINFO* Gate(int id) { return id >= 0 && id < 256 ? &Gates[id] : nullptr; }
    const PEGATEINFO* Gate(int id) const { return id >= 0 && id < 256 ? &Gates[id] : nullptr; }
};
#pragma pack(pop)

static_assert(sizeof(PEGATEINFO) == 20);
static_assert(offsetof(PEGATEINFO, m_Start) == 4);
static_assert(offsetof(PEGATEINFO, m_End) == 8);
static_assert(offsetof(PEDISPLAYINFO, Gates) == 36);
static_assert(sizeof(PEDISPLAYINFO) == 5156);
