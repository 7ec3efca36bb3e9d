#pragma once
// Pure rules of the TOFD view's layout and axes: the split of the client area into swatch, plot and
// slice strips, the axis ranges and texts of each unit mode, the scale colour of a zoom and the colour
// swatch's entries. Kept apart from the view so they are testable without a window.
#include "outside/vunlib/VunGeometry.h"
#include "platform/WinTypes.h"

#include <QString>

namespace tofdlayout {

constexpr int kSwatchHeight = 30;
constexpr int kSwatchGap = 5;
constexpr int kPlotShare = 70; // percent of the plot area the B-scan keeps beside a slice

struct Split {
    CRect swatch; // empty without a swatch
    CRect plot;   // the plot area P
    CRect client; // the client area R less the swatch strip and its gap
};

// The layout of a client rectangle R: the swatch takes (R.left, R.bottom - 30, R.right, R.bottom) and
// R.bottom moves up by 35; P = R, with a horizontal slice P.bottom = R.bottom x 70 / 100, with a vertical
// slice P.right = R.right x 70 / 100.
Split split(const CRect& client, bool swatch, bool horzSlice, bool vertSlice);

// Horizontal units: 0 lines, 3 distance. Vertical units: 1 samples, 2 time, 3 depth.
enum : int { UnitLines = 0, UnitSamples = 1, UnitTime = 2, UnitDistance = 3 };

struct Axis {
    bool valid = false; // false for a mode the axis does not have
    float min = 0.0f;
    float max = 0.0f;
    QString caption;  // scale caption
    QString unit;     // read-out unit text
    int decimals = 0; // read-out decimals
    int digits = 0;   // scale digits (0 for lines and samples, else 5)
};

// What the record gives the axes.
struct AxisInputs {
    int ascans = 0;  // M
    int samples = 0; // N
    float scanStart = 0.0f, scanEnd = 0.0f;
    float firstSampleTime = 0.0f, digFreq = 0.0f;
    float depthStart = 0.0f, depthEnd = 0.0f;
};

Axis horizontalAxis(int mode, const AxisInputs& in);
Axis verticalAxis(int mode, const AxisInputs& in);

// Where the scan position marker stands on the horizontal scale of a unit mode: the A-scan index of
// position (fractional) for lines, the position itself for distance.
float scanMarkerValue(int mode, const AxisInputs& in, float position);

// Scale colour of a zoom: red when more data cells than pixels are shown (compressed), blue when fewer
// (magnified), black when equal.
COLORREF scaleColour(int dataCells, int pixels);

// Colour-table entry of column k of a swatch bar of n columns: 116 + k x 128 / (n - 1), at most 243;
// a one-column bar takes 116.
int swatchEntry(int k, int n);

} // namespace tofdlayout
