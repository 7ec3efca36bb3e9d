#pragma once
// One channel's configuration as the pod takes it in CHAN_CONFIG, and its encoding. The layout
// entry that decodes the channel's data records is derived from the same values.
#include "PodLayout.h"

#include <cstdint>
#include <vector>

struct PodChannelConfig {
    struct Gate {
        PodGate layout;          // kind, start and length in samples, what its records are
        int32_t levelTenths = 0; // threshold in tenths of a percent of full scale
    };
    int index = 0; // 0 to 31: the channel id less one
    short channelId = 1;
    int sampleBits = 8; // 8 or 16
    int gainHundredths = 0;
    int32_t lowPassHz = 0;  // first shaping frequency
    int32_t highPassHz = 0; // second shaping frequency
    uint8_t pulseShape = 0; // 0 sine burst, 1 positive square, 2 negative square
    uint32_t sampleRateHz = 100000000;
    std::vector<Gate> gates;

    static constexpr int GateBytes = 24;
    static constexpr int GatesAt = 56;

    std::vector<uint8_t> encode() const;
    PodChannel layout() const;
};
