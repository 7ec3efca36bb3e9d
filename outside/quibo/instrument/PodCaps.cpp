#include "PodCaps.h"

#include "PodWire.h"

#include <algorithm>
#include <cstring>

namespace {
uint32_t u32At(const uint8_t* b, size_t at) {
    PodReader r(b + at, 4);
    return r.u32();
}
uint16_t u16At(const uint8_t* b, size_t at) {
    PodReader r(b + at, 2);
    return r.u16();
}

// A count and a list of frequencies in Hz, stored as MHz; the count is bounded by the room in
// both records.
int32_t frequencies(const uint8_t* b, size_t countAt, size_t listAt, int maxInBlock, float* out) {
    const int n = int(std::min<uint32_t>(u32At(b, countAt), uint32_t(kCapsFreqs)));
    for (int i = 0; i < std::min(n, maxInBlock); ++i)
        out[i] = float(u32At(b, listAt + size_t(4 * i))) / 1.0e6f;
    return n;
}

// Reads the fields; at(n) is where the field at offset n of the pod's block lies in this block.
void readCaps(const uint8_t* b, size_t (*at)(size_t), bool fastMem, UTCAPS& caps) {
    std::memset(&caps, 0, sizeof caps);
    const size_t nameLen = strnlen(reinterpret_cast<const char*>(b), 80);
    std::memcpy(caps.HwName, b, std::min(nameLen, sizeof caps.HwName - 1));
    caps.HwVersion = u32At(b, at(496));
    caps.FastMemSize = fastMem ? u32At(b, at(80)) : 0;
    caps.DelayTiedToDig = u32At(b, at(92));
    caps.OverlapGates = u32At(b, at(96));
    caps.GlobalAvg = u32At(b, at(100));
    caps.Power2Avg = u32At(b, at(104));
    caps.DIPSettings = u16At(b, at(128));
    caps.NumDigFreq = frequencies(b, at(132), at(136), 16, caps.DigFreq);
    caps.MaxDelay = float(u32At(b, at(200))) / 1000.0f; // ns to µs
    caps.MaxRange = float(u32At(b, at(204))) / 1000.0f;
    caps.GlobalLowPass = b[at(208)];
    caps.GlobalHighPass = b[at(209)];
    caps.GlobalRect = b[at(210)];
    caps.GlobalPW = b[at(211)];
    caps.MaxPulserPower = u16At(b, at(212));
    caps.DigBits = u16At(b, at(214));
    caps.GlobalHT = b[at(216)];
    caps.MaxPoints = u32At(b, at(220));
    caps.MaxAvg = uint16_t(std::min<uint32_t>(u32At(b, at(224)), 65535));
    caps.MinHT = int16_t(u16At(b, at(236)));
    caps.MaxHT = int16_t(u16At(b, at(238)));
    caps.HTResolution = int32_t(u32At(b, at(240)));
    caps.PWResolution = int32_t(u32At(b, at(244)));
    caps.MinPW = int16_t(u16At(b, at(252)));
    caps.MaxPW = int16_t(u16At(b, at(254)));
    caps.NumDACs = u16At(b, at(256));
    caps.NumGates = int16_t(u16At(b, at(258)));
    caps.MinGain = int16_t(int16_t(u16At(b, at(260))) / 100); // hundredths of a dB
    caps.MaxGain = int16_t(u16At(b, at(262))) / 100;
    caps.GainResolution = float(u16At(b, at(264))) / 1000.0f;
    caps.NumHighPass = int32_t(std::min<uint16_t>(u16At(b, at(266)), kCapsFreqs));
    for (int i = 0; i < std::min(caps.NumHighPass, 7); ++i)
        caps.HighPassFreq[i] = float(u32At(b, at(268) + size_t(4 * i))) / 1.0e6f;
    caps.NumLowPass = frequencies(b, at(336), at(340), 8, caps.LowPassFreq);
    caps.NumRect = frequencies(b, at(408), at(412), 8, caps.RectFreq);
    caps.MaxSequenceEntries = u16At(b, at(484));
    caps.NumChannels = u16At(b, at(486));
    caps.MaxChanPerSeq = u16At(b, at(488));
    caps.MaxMuxChannels = u16At(b, at(490));
    caps.NumEncoders = uint8_t(std::min<uint32_t>(u32At(b, at(492)) + 2, 8)); // the pod reports two more axes
    caps.MinPrfHz = uint16_t(std::min<uint32_t>(u32At(b, at(504)), 65535));
    caps.MaxPrfHz = uint16_t(std::min<uint32_t>(u32At(b, at(508)), 65535));
    caps.DigBitsMask = (1u << 8) | (1u << 16);
}
} // namespace

bool PodCaps::toUtcaps(const uint8_t* b, size_t size, UTCAPS& caps) {
    if (!b || size < BlockBytes)
        return false;
    readCaps(b, [](size_t n) { return n; }, true, caps);
    return true;
}

bool CardCaps::toUtcaps(const uint8_t* b, size_t size, UTCAPS& caps) {
    if (!b || size < BlockBytes)
        return false;
    // The card's rectifier list holds one entry where the pod's holds eight: the fields after it lie
    // 84 bytes earlier.
    readCaps(b, [](size_t n) { return n < 128 ? n - 4 : n < 484 ? n - 20 : n - 84; }, false, caps);
    return true;
}
