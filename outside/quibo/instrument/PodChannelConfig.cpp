/*
 * Turns one channel's settings into the block sent to the instrument, and into the matching layout
 * for reading its records; both take the gates in the same order.
 */
#include "PodChannelConfig.h"

#include "PodWire.h"

#include <algorithm>
#include <cmath>

void PodChannelConfig::setFilters(float lowPassMHz, float highPassMHz) {
    const auto hertz = [](float mhz) {
        // 2.25 MHz becomes 2250000. NaN and infinity give 0, and the clamp keeps the result within
        // 32 bits.
        return std::isfinite(mhz) ? int32_t(std::lround(std::clamp(mhz, 0.0f, 1000.0f) * 1.0e6)) : 0;
    };
    lowPassHz = hertz(lowPassMHz);
    highPassHz = hertz(highPassMHz);
}

std::vector<uint8_t> PodChannelConfig::encode() const {
    PodWriter w;
    // Zeroed at full size first, so bytes not patched below go out as 0.
    w.zeros(size_t(GatesAt + GateBytes * int(gates.size())));
    w.patch(0, uint16_t(index), 2);
    w.patch(2, uint16_t(sampleBits), 2);
    // Negative gains keep their sign in two bytes: -50 is stored as 0xFFCE.
    w.patch(18, uint16_t(int16_t(gainHundredths)), 2);
    w.patch(20, uint32_t(highPassHz), 4);
    w.patch(24, uint32_t(lowPassHz), 4);
    w.patch(28, pulseShape, 1);
    w.patch(36, sampleRateHz, 4);
    w.patch(52, uint16_t(gates.size()), 2);
    for (size_t g = 0; g < gates.size(); ++g) {
        const size_t at = size_t(GatesAt) + g * size_t(GateBytes);
        w.patch(at, uint8_t(gates[g].layout.kind), 1);
        w.patch(at + 4, uint32_t(gates[g].levelTenths), 4);
        w.patch(at + 8, uint32_t(gates[g].layout.start), 4);
        w.patch(at + 12, uint32_t(gates[g].layout.length), 4);
    }
    return w.take();
}

PodChannel PodChannelConfig::layout() const {
    PodChannel ch;
    ch.used = true;
    ch.channelId = channelId;
    // 8 bits fit one byte; 9 or more take two.
    ch.sampleBytes = sampleBits > 8 ? 2 : 1;
    for (const Gate& g : gates)
        ch.gates.push_back(g.layout);
    return ch;
}
