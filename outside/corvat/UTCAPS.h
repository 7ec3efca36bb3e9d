#pragma once
// UTCAPS: the hardware capabilities record, 568 bytes of little-endian words. The hardware
// plug-ins and the scan-plan plug-in fill it whole; CUTCaps reads it.
#include "platform/WinTypes.h"
#include <cstddef>

constexpr int kCapsFreqs = 16;

#pragma pack(push, 1)
struct UTCAPS {
    char HwName[32];         // 0: instrument name, zero-terminated Latin-1
    uint32_t HwVersion;      // 32
    uint32_t MsgVersion;     // 36
    uint32_t Reserved0[22];  // 40
    uint32_t FastMemSize;    // 128: MB
    uint32_t MainMemSize;    // 132: MB
    uint32_t DelayTiedToDig; // 136: flag
    uint32_t OverlapGates;   // 140: flag
    uint32_t GlobalAvg;      // 144: flag
    uint32_t Power2Avg;      // 148: flag
    uint16_t NumChannels;    // 152
    uint16_t VideoTracking;  // 154: flag
    uint32_t DIPSettings;    // 156
    int32_t NumDigFreq;      // 160
    float DigFreq[kCapsFreqs]; // 164: MHz
    float MaxDelay;          // 228: µs
    float MaxRange;          // 232: µs
    uint8_t GlobalLowPass;   // 236: flags
    uint8_t GlobalHighPass;  // 237
    uint8_t GlobalRect;      // 238
    uint8_t GlobalPW;        // 239
    uint16_t MaxPulserPower; // 240: W
    uint16_t DigBits;        // 242
    uint8_t GlobalHT;        // 244: flag
    uint8_t Reserved1;       // 245
    uint8_t Reserved2;       // 246
    uint8_t NumEncoders;     // 247
    int16_t MinHT;           // 248: V
    int16_t MaxHT;           // 250: V
    int32_t HTResolution;    // 252: V
    int32_t PWResolution;    // 256: ns
    int16_t MinPW;           // 260: ns
    int16_t MaxPW;           // 262: ns
    int32_t NumDACs;         // 264
    int32_t MinTrigPulse;    // 268: µs
    int16_t NumGates;        // 272
    int16_t MinGain;         // 274: dB
    int32_t MaxGain;         // 276: dB
    float GainResolution;    // 280: dB
    int32_t NumHighPass;     // 284
    float HighPassFreq[kCapsFreqs]; // 288: MHz
    int32_t ScaleHPF;        // 352
    int32_t NumLowPass;      // 356
    float LowPassFreq[kCapsFreqs]; // 360: MHz
    int32_t ScaleLPF;        // 424
    int32_t NumRect;         // 428: < -1 means FIR taps
    float RectFreq[kCapsFreqs]; // 432: MHz
    int32_t ScaleRFF;        // 496
    uint16_t MaxSequenceEntries; // 500
    uint16_t MaxAvg;         // 502
    uint16_t MaxChanPerSeq;  // 504
    uint16_t MaxMuxChannels; // 506
    uint32_t Reserved3;      // 508
    uint32_t MaxPoints;      // 512: samples per A-scan
    uint16_t MinPrfHz;       // 516
    uint16_t MaxPrfHz;       // 518
    float FiltScaleFreq;     // 520: MHz
    uint32_t Reserved4[2];   // 524: set by some records (the scan-plan filter's), read by nothing
    uint32_t DigBitsMask;    // 532: bit n set = n-bit digitising offered; 0 = DigBits only
    uint32_t ThruPut;        // 536: samples per second, 0 = no limit
    uint32_t Reserved5[7];   // 540
};
#pragma pack(pop)

static_assert(sizeof(UTCAPS) == 568);
static_assert(offsetof(UTCAPS, FastMemSize) == 128);
static_assert(offsetof(UTCAPS, NumDigFreq) == 160);
static_assert(offsetof(UTCAPS, DigFreq) == 164);
static_assert(offsetof(UTCAPS, MaxDelay) == 228);
static_assert(offsetof(UTCAPS, MaxPulserPower) == 240);
static_assert(offsetof(UTCAPS, MinHT) == 248);
static_assert(offsetof(UTCAPS, MinPW) == 260);
static_assert(offsetof(UTCAPS, NumGates) == 272);
static_assert(offsetof(UTCAPS, GainResolution) == 280);
static_assert(offsetof(UTCAPS, NumHighPass) == 284);
static_assert(offsetof(UTCAPS, HighPassFreq) == 288);
static_assert(offsetof(UTCAPS, NumLowPass) == 356);
static_assert(offsetof(UTCAPS, LowPassFreq) == 360);
static_assert(offsetof(UTCAPS, NumRect) == 428);
static_assert(offsetof(UTCAPS, RectFreq) == 432);
static_assert(offsetof(UTCAPS, MaxSequenceEntries) == 500);
static_assert(offsetof(UTCAPS, MaxPoints) == 512);
static_assert(offsetof(UTCAPS, MinPrfHz) == 516);
static_assert(offsetof(UTCAPS, FiltScaleFreq) == 520);
static_assert(offsetof(UTCAPS, DigBitsMask) == 532);
static_assert(offsetof(UTCAPS, ThruPut) == 536);
