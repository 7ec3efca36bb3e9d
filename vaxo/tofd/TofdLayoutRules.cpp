/*
 * Divides the view's client area into strips and supplies the scales drawn along it. The split
 * takes the swatch off first, so the slice shares are computed from what remains. The axis
 * functions turn a unit mode and the record's figures into a range with its texts, and a mode they
 * don't know leaves the axis invalid.
 */
#include "TofdLayoutRules.h"

#include <algorithm>

namespace tofdlayout {

Split split(const CRect& client, bool swatch, bool horzSlice, bool vertSlice) {
    Split s;
    CRect r = client;
    if (swatch) {
        s.swatch = CRect(r.left, r.bottom - kSwatchHeight, r.right, r.bottom);
        r.bottom -= kSwatchHeight + kSwatchGap;
    }
    s.client = r;
    s.plot = r;
    // With a swatch, a bottom of 600 has already become 565 here, so the plot ends at 395.
    if (horzSlice)
        s.plot.bottom = r.bottom * kPlotShare / 100;
    if (vertSlice)
        s.plot.right = r.right * kPlotShare / 100;
    return s;
}

Axis horizontalAxis(int mode, const AxisInputs& in) {
    Axis a;
    if (mode == UnitLines) {
        a = {true, 0.0f, float(in.ascans), QStringLiteral("Lines"), QStringLiteral("line"), 0, 0};
    } else if (mode == UnitDistance) {
        a = {true, in.scanStart, in.scanEnd, QStringLiteral("Distance (mm)"), QStringLiteral("mm"), 1, 5};
    }
    return a;
}

float scanMarkerValue(int mode, const AxisInputs& in, float position) {
    if (mode != UnitLines)
        return position;
    const float span = in.scanEnd - in.scanStart;
    // For 100 A-scans over 10 to 60 mm, position 35 gives 50. An empty span or scan gives 0
    // instead of dividing by zero.
    return span != 0.0f && in.ascans > 0 ? (position - in.scanStart) * float(in.ascans) / span : 0.0f;
}

Axis verticalAxis(int mode, const AxisInputs& in) {
    Axis a;
    if (mode == UnitSamples) {
        a = {true, 0.0f, float(in.samples), QStringLiteral("Samples"), QStringLiteral("samp"), 0, 0};
    } else if (mode == UnitTime) {
        const float end =
            in.digFreq > 0.0f ? float(in.samples) / in.digFreq + in.firstSampleTime : in.firstSampleTime;
        a = {true,
             in.firstSampleTime,
             end,
             QString::fromUtf8("Time (\u00b5s)"),
             QString::fromUtf8("\u00b5s"),
             3,
             5};
    } else if (mode == UnitDistance) {
        a = {true, in.depthStart, in.depthEnd, QStringLiteral("Distance (mm)"), QStringLiteral("mm"), 1, 5};
    }
    return a;
}

COLORREF scaleColour(int dataCells, int pixels) {
    if (dataCells > pixels)
        return RGB(224, 0, 0);
    if (dataCells < pixels)
        return RGB(0, 0, 224);
    return RGB(0, 0, 0);
}

int swatchEntry(int k, int n) {
    if (n <= 1)
        return 116;
    // The cap matters at the last column, where 116 + 128 would give 244, one past the ramp.
    return std::min(116 + k * 128 / (n - 1), 243);
}

} // namespace tofdlayout
