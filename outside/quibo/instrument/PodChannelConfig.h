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
    int32_t lowPassHz = 0;  // first shaping frequency (+24)
    int32_t highPassHz = 0; // second shaping frequency (+20)
    uint8_t pulseShape = 0; // 0 sine burst, 1 positive square, 2 negative square
    uint32_t sampleRateHz = 100000000;
    std::vector<Gate> gates;

    static constexpr int GateBytes = 24;
    static constexpr int GatesAt = 56;

    // The channel's two filters as the pod's two shaping frequencies (MHz in, hertz kept; 0 = off).
    // The first shaping frequency is the band's upper edge, the low pass: the higher it lies, the more
    // of the signal passes (the simulator scales a sample after the first half microsecond by F1 / 25,
    // and by nothing while F1 is 0, broadband). The second is the lower edge, the high pass: the higher
    // it lies, the more it takes away (it scales by 1 - F2 / 20). Every plug-in that sends this
    // channel configuration maps the filters so.
    void setFilters(float lowPassMHz, float highPassMHz);
    std::vector<uint8_t> encode() const;
    PodChannel layout() const;
};
