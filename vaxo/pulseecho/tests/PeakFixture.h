#pragma once
// A converted peak record placed on the plate, as the grid stores it.
#include "outside/corvat/UTFn2.h"

inline UTFn2 placedPeak(int8_t channel, float x, float y, float depth, uint8_t amplitude = 50,
                        uint8_t flags = PEAK_HIT) {
    UTFn2 p{};
    p.m_ChannelID = channel;
    p.m_Flags = flags;
    p.m_Amplitude = amplitude;
    p.m_PlateX = x;
    p.m_PlateY = y;
    p.m_Depth = depth;
    return p;
}
