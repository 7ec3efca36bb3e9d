#include "TofdImageRules.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

namespace tofdimage {

bool buildImage(const int8_t* samples, int ascans, int samplesPerAscan, BYTE* bits, int stride) {
    if (!samples || !bits || ascans < 1 || samplesPerAscan < 1 || stride < ascans)
        return false;
    // A lookup table of the 256 sample values, then one pass over the buffer.
    BYTE lut[256];
    for (int s = -128; s < 128; ++s)
        lut[uint8_t(int8_t(s))] = sampleIndex(s);
    // Blocks of A-scans: each A-scan is read in order and each image row written in runs, so
    // neither side strides across the whole buffer byte by byte.
    constexpr int kBlock = 64;
    const size_t n = size_t(samplesPerAscan);
    const size_t pitch = size_t(stride);
    const uint8_t* base = reinterpret_cast<const uint8_t*>(samples);
    for (int c0 = 0; c0 < ascans; c0 += kBlock) {
        const int c1 = std::min(c0 + kBlock, ascans);
        for (size_t r = 0; r < n; ++r) {
            BYTE* dst = bits + r * pitch;
            const uint8_t* src = base + r;
            for (int c = c0; c < c1; ++c)
                dst[c] = lut[src[size_t(c) * n]];
        }
    }
    return true;
}

bool buildUnpaintedColumns(const int8_t* samples, int ascans, int samplesPerAscan, BYTE* bits, int stride,
                           const uint8_t* painted) {
    if (!samples || !bits || !painted || ascans < 1 || samplesPerAscan < 1 || stride < ascans)
        return false;
    // Runs of unpainted columns, each built as an image of its own at its place in the rows.
    const size_t n = size_t(samplesPerAscan);
    for (int c0 = 0; c0 < ascans;) {
        if (painted[c0]) {
            ++c0;
            continue;
        }
        int c1 = c0 + 1;
        while (c1 < ascans && !painted[c1])
            ++c1;
        buildImage(samples + size_t(c0) * n, c1 - c0, samplesPerAscan, bits + c0, stride);
        c0 = c1;
    }
    return true;
}

float contrastSlope(int contrast) {
    const int c = std::min(contrast, 99);
    const float degrees = float((c + 100) * 90) / 200.0f;
    return std::tan(degrees * std::numbers::pi_v<float> / 180.0f);
}

int adjustChannel(int x, float slope, int brightness) {
    const int offset = brightness * 255 / 100;
    const int v = int(float(x - 127) * slope + 127.0f) + offset;
    return std::clamp(v, 0, 255);
}

void buildColourTable(RGBQUAD* table, const COLORREF* tofdColours, int tofdCount, int contrast,
                      int brightness) {
    if (!table)
        return;
    auto set = [table](int i, int r, int g, int b) {
        table[i].rgbRed = BYTE(r);
        table[i].rgbGreen = BYTE(g);
        table[i].rgbBlue = BYTE(b);
        table[i].rgbReserved = 0;
    };
    set(kBackground, 255, 255, 255);
    set(kTrace, 0, 140, 0);
    set(kGrid, 160, 160, 160);
    set(kEchoLine, 0, 0, 128);
    set(kEchoFill, 128, 128, 192);
    set(kBlack, 0, 0, 0);
    const float k = contrastSlope(contrast);
    for (int j = 0; j < kRampSize; ++j) {
        const COLORREF c = (tofdColours && j < tofdCount) ? tofdColours[j] : 0;
        set(kRampFirst + j, adjustChannel(GetRValue(c), k, brightness),
            adjustChannel(GetGValue(c), k, brightness), adjustChannel(GetBValue(c), k, brightness));
    }
}

float sampleToTime(float row, float digFreq, float firstSampleTime) {
    if (!(digFreq > 0.0f))
        return firstSampleTime;
    return row / digFreq + firstSampleTime;
}

float gateStartToTime(float gateStartMm, float velocity) {
    if (!(velocity > 0.0f))
        return 0.0f;
    return gateStartMm * 2000.0f / velocity;
}

} // namespace tofdimage
