/*
 * Reads fields at fixed byte offsets of the capability block into UTCAPS, changing units on the
 * way: nanoseconds to microseconds, Hz to MHz, hundredths of a dB to whole dB. The size is checked
 * once at the start, and the small readers rely on that. Several values are capped to fit narrower
 * fields.
 */
#include "PodCaps.h"

#include "PodCommands.h"
#include "PodWire.h"

#include <algorithm>
#include <cstring>

namespace {
// Does no bounds check of its own; the four bytes at this offset must lie inside the block.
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
    // Keeps the reads inside the list: 16 entries of four bytes from offset 136 end at 200, where
    // the maximum delay begins.
    for (int i = 0; i < std::min(n, maxInBlock); ++i)
        out[i] = float(u32At(b, listAt + size_t(4 * i))) / 1.0e6f;
    return n;
}
} // namespace

bool PodCaps::toUtcaps(const uint8_t* b, size_t size, UTCAPS& caps) {
    if (!b || size < PodCmd::CapabilityBytes)
        return false;
    // Clears fields that the block does not supply and unused list entries, and provides the
    // name's terminating zero.
    std::memset(&caps, 0, sizeof caps);
    // The name may fill its 80 bytes without a terminator, so the search is bounded.
    const size_t nameLen = strnlen(reinterpret_cast<const char*>(b), 80);
    std::memcpy(caps.HwName, b, std::min(nameLen, sizeof caps.HwName - 1));
    caps.HwVersion = u32At(b, 496);
    caps.FastMemSize = u32At(b, 80);
    caps.DelayTiedToDig = u32At(b, 92);
    caps.OverlapGates = u32At(b, 96);
    caps.GlobalAvg = u32At(b, 100);
    caps.Power2Avg = u32At(b, 104);
    caps.DIPSettings = u16At(b, 128);
    caps.NumDigFreq = frequencies(b, 132, 136, 16, caps.DigFreq);
    caps.MaxDelay = float(u32At(b, 200)) / 1000.0f; // ns to µs
    caps.MaxRange = float(u32At(b, 204)) / 1000.0f;
    caps.GlobalLowPass = b[208];
    caps.GlobalHighPass = b[209];
    caps.GlobalRect = b[210];
    caps.GlobalPW = b[211];
    caps.MaxPulserPower = u16At(b, 212);
    caps.DigBits = u16At(b, 214);
    caps.GlobalHT = b[216];
    caps.MaxPoints = u32At(b, 220);
    // Capped before narrowing: 70000 becomes 65535, where a plain cast would give 4464.
    caps.MaxAvg = uint16_t(std::min<uint32_t>(u32At(b, 224), 65535));
    caps.MinHT = int16_t(u16At(b, 236));
    caps.MaxHT = int16_t(u16At(b, 238));
    caps.HTResolution = int32_t(u32At(b, 240));
    caps.PWResolution = int32_t(u32At(b, 244));
    caps.MinPW = int16_t(u16At(b, 252));
    caps.MaxPW = int16_t(u16At(b, 254));
    caps.NumDACs = u16At(b, 256);
    caps.NumGates = int16_t(u16At(b, 258));
    // The inner cast restores the sign before dividing. Division drops the fraction toward zero,
    // so -1250 becomes -12.
    caps.MinGain = int16_t(int16_t(u16At(b, 260)) / 100); // hundredths of a dB
    caps.MaxGain = int16_t(u16At(b, 262)) / 100;
    caps.GainResolution = float(u16At(b, 264)) / 1000.0f;
    // This count is 16 bits wide, unlike the 32-bit counts that frequencies reads, so the list is
    // read here.
    caps.NumHighPass = int32_t(std::min<uint16_t>(u16At(b, 266), kCapsFreqs));
    for (int i = 0; i < std::min(caps.NumHighPass, 7); ++i)
        caps.HighPassFreq[i] = float(u32At(b, 268 + size_t(4 * i))) / 1.0e6f;
    caps.NumLowPass = frequencies(b, 336, 340, 8, caps.LowPassFreq);
    caps.NumRect = frequencies(b, 408, 412, 8, caps.RectFreq);
    caps.MaxSequenceEntries = u16At(b, 484);
    caps.NumChannels = u16At(b, 486);
    caps.MaxChanPerSeq = u16At(b, 488);
    caps.MaxMuxChannels = u16At(b, 490);
    // A reported 4 becomes 6, and 7 is capped at 8.
    caps.NumEncoders = uint8_t(std::min<uint32_t>(u32At(b, 492) + 2, 8)); // the pod reports two more axes
    caps.MinPrfHz = uint16_t(std::min<uint32_t>(u32At(b, 504), 65535));
    caps.MaxPrfHz = uint16_t(std::min<uint32_t>(u32At(b, 508), 65535));
    // Set here rather than read from the block: bit n stands for n-bit samples, so 8 and 16 are
    // offered.
    caps.DigBitsMask = (1u << 8) | (1u << 16);
    return true;
}
