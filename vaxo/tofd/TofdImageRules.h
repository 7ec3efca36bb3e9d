#pragma once
// Pure rules of the TOFD B-scan picture: the palette index of a sample, the 8-bit image built from a
// record's sample buffer, the colour table with contrast and brightness, the amplitude percent of a
// sample and the time of a sample row. Kept apart from the view so they are testable without a window.
#include "outside/vunlib/VunBitmapInfo.h"
#include "platform/WinTypes.h"

#include <cstdint>

namespace tofdimage {

// Palette entries of the TOFD images and panes.
constexpr int kBackground = 107; // white: plot and slice background
constexpr int kTrace = 108;      // slice traces
constexpr int kGrid = 109;       // slice grid dots
constexpr int kEchoLine = 110;   // echodynamic line
constexpr int kEchoFill = 111;   // echodynamic fill
constexpr int kBlack = 115;
constexpr int kRampFirst = 116; // first of the 128 grey levels
constexpr int kRampLast = 243;
constexpr int kRampSize = 128;
constexpr int kUsedColours = 244;

// The palette index of a signed sample: ((s + 128) div 2) + 116, so -128 -> 116, 0 -> 180, 127 -> 243.
constexpr BYTE sampleIndex(int s) {
    return BYTE(((s + 128) / 2) + kRampFirst);
}

// Writes the image of an M x N buffer (A-scan after A-scan: sample r of A-scan c at c x N + r) into
// bits: pixel (c, r) at r x stride + c. A stride below M, a null pointer or a count below 1 writes
// nothing and answers false.
bool buildImage(const int8_t* samples, int ascans, int samplesPerAscan, BYTE* bits, int stride);

// Completes an image that buildImage's layout was painted into column by column: every column whose
// painted flag is 0 is built from the buffer (painted holds one flag per A-scan). Answers false, and
// writes nothing, where buildImage would.
bool buildUnpaintedColumns(const int8_t* samples, int ascans, int samplesPerAscan, BYTE* bits, int stride,
                           const uint8_t* painted);

// Slope of the contrast, tan(((min(C, 99) + 100) x 90 / 200) degrees) in single precision.
float contrastSlope(int contrast);

// One colour channel x after contrast C and brightness B: trunc((x - 127) x k + 127) + B x 255 / 100,
// limited to 0..255.
int adjustChannel(int x, float slope, int brightness);

// Fills the colour table of a TOFD image: the six fixed entries (107 to 111, 115) and entries 116 to 243
// from the 128 colours of the TOFD table (0x00BBGGRR; missing entries count as black) after contrast
// and brightness. The other entries are left as they are.
void buildColourTable(RGBQUAD* table, const COLORREF* tofdColours, int tofdCount, int contrast,
                      int brightness);

// Amplitude percent of a signed sample: s x 100 / 127 when s > 0, else s x 100 / 128, toward zero.
constexpr int amplitudePercent(int s) {
    return s > 0 ? s * 100 / 127 : s * 100 / 128;
}

// Time in µs of a sample row r (fractions allowed): r / f + t0; t0 alone when f is not positive.
float sampleToTime(float row, float digFreq, float firstSampleTime);

// First-sample time of a gate start d in mm: d x 2000 / v, the time to travel d and back; 0 when v is
// not positive.
float gateStartToTime(float gateStartMm, float velocity);

} // namespace tofdimage
