#include "TofdImageRules.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace tofdimage {

namespace {

// The palette indices of a block of A-scans by table: columns c0 ... c1 - 1, rows r0 ... r1 - 1.
void buildBlock(const uint8_t* base, size_t n, BYTE* bits, size_t pitch, int c0, int c1, size_t r0, size_t r1,
                const BYTE* lut) {
    // Blocks of A-scans: each A-scan is read in order and each image row written in runs, so
    // neither side strides across the whole buffer byte by byte.
    constexpr int kBlock = 64;
    for (int b0 = c0; b0 < c1; b0 += kBlock) {
        const int b1 = std::min(b0 + kBlock, c1);
        for (size_t r = r0; r < r1; ++r) {
            BYTE* dst = bits + r * pitch;
            const uint8_t* src = base + r;
            for (int c = b0; c < b1; ++c)
                dst[c] = lut[src[size_t(c) * n]];
        }
    }
}

#if defined(__SSE2__)
// Sixteen A-scans by sixteen samples at once: the 16 x 16 bytes are transposed in registers and
// mapped as sampleIndex does, ((s + 128) >> 1) + 116, where s + 128 is the byte with its top bit
// flipped.
void buildTile(const uint8_t* src, size_t n, BYTE* dst, size_t pitch) {
    __m128i x[16], a[16], b[16], c[16], d[16];
    for (int i = 0; i < 16; ++i)
        x[i] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + size_t(i) * n));
    // Each step interleaves pairs at twice the width; the comments give what lane k of a vector holds.
    for (int i = 0; i < 8; ++i) { // a[h*8 + i]: samples h*8 + k of A-scans 2i, 2i + 1
        a[i] = _mm_unpacklo_epi8(x[2 * i], x[2 * i + 1]);
        a[8 + i] = _mm_unpackhi_epi8(x[2 * i], x[2 * i + 1]);
    }
    for (int h = 0; h < 2; ++h) // b[h*8 + s*4 + j]: samples h*8 + s*4 + k of A-scans 4j ... 4j + 3
        for (int j = 0; j < 4; ++j) {
            b[h * 8 + j] = _mm_unpacklo_epi16(a[h * 8 + 2 * j], a[h * 8 + 2 * j + 1]);
            b[h * 8 + 4 + j] = _mm_unpackhi_epi16(a[h * 8 + 2 * j], a[h * 8 + 2 * j + 1]);
        }
    for (int g = 0; g < 4; ++g) // c[g*4 + t*2 + m]: samples g*4 + t*2 + k of A-scans 8m ... 8m + 7
        for (int m = 0; m < 2; ++m) {
            c[g * 4 + m] = _mm_unpacklo_epi32(b[g * 4 + 2 * m], b[g * 4 + 2 * m + 1]);
            c[g * 4 + 2 + m] = _mm_unpackhi_epi32(b[g * 4 + 2 * m], b[g * 4 + 2 * m + 1]);
        }
    for (int k = 0; k < 16; k += 2) { // d[k]: sample k of the sixteen A-scans
        d[k] = _mm_unpacklo_epi64(c[k], c[k + 1]);
        d[k + 1] = _mm_unpackhi_epi64(c[k], c[k + 1]);
    }
    const __m128i flip = _mm_set1_epi8(char(0x80));
    const __m128i low7 = _mm_set1_epi8(0x7F);
    const __m128i first = _mm_set1_epi8(char(kRampFirst));
    for (int k = 0; k < 16; ++k) {
        const __m128i v = _mm_and_si128(_mm_srli_epi16(_mm_xor_si128(d[k], flip), 1), low7);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + size_t(k) * pitch), _mm_add_epi8(v, first));
    }
}
#endif

} // namespace

bool buildImage(const int8_t* samples, int ascans, int samplesPerAscan, BYTE* bits, int stride) {
    if (!samples || !bits || ascans < 1 || samplesPerAscan < 1 || stride < ascans)
        return false;
    // A lookup table of the 256 sample values for what the tiles leave.
    BYTE lut[256];
    for (int s = -128; s < 128; ++s)
        lut[uint8_t(int8_t(s))] = sampleIndex(s);
    const size_t n = size_t(samplesPerAscan);
    const size_t pitch = size_t(stride);
    const uint8_t* base = reinterpret_cast<const uint8_t*>(samples);
    int tiled = 0;
    size_t tiledRows = 0;
#if defined(__SSE2__)
    tiled = ascans & ~15;
    tiledRows = n & ~size_t(15);
    for (int c0 = 0; c0 < tiled; c0 += 16)
        for (size_t r0 = 0; r0 < tiledRows; r0 += 16)
            buildTile(base + size_t(c0) * n + r0, n, bits + r0 * pitch + size_t(c0), pitch);
#endif
    buildBlock(base, n, bits, pitch, 0, tiled, tiledRows, n, lut); // rows below the tiles
    buildBlock(base, n, bits, pitch, tiled, ascans, 0, n, lut);    // columns right of them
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
