#pragma once
// The pixel rules of the line-scan strip: how a value falls across a column, how a waveform is
// resampled into a column, and how bar, dot, loss and waveform rows are painted into the columns of
// an 8-bit palette image. Every painter keeps its pixels inside its columns and the image.
#include "platform/WinTypes.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <new>
#include <vector>

class CVunDIB;

namespace linerows {

// Strip palette indices.
enum : BYTE {
    kOverlay = 0,      // weld profile over the point slice (black)
    kBackground = 107, // strip background (window colour)
    kLoss = 112,       // no signal
    kSignal = 113,     // coupling
    kEmpty = 114,      // empty part of a column; point-slice background
    kRampFirst = 116,  // waveform grey ramp 116..243
};

// The narrowest column a plot paints into.
constexpr int kMinColumnWidth = 3;

// The w pixels of one strip row in the columns [left, right), clipped to the image; empty (null
// pixels) when the row lies outside the image or fewer than kMinColumnWidth columns remain.
struct Row {
    BYTE* pixels = nullptr;
    int w = 0;
    explicit operator bool() const { return pixels != nullptr; }
    void fill(BYTE value) const;
};
Row rowOf(CVunDIB* image, int row, int left, int right);

// Resamples n source bytes into m destination bytes keeping the largest byte (compared unsigned) of
// the sources that fall on one destination byte; answers the bytes written (0 for n < 1 or m < 1).
int ResampleMax(const BYTE* src, int n, BYTE* dst, int m);

// Column of a value across a column of w pixels from lo to hi: trunc(q) when q > 1, else 1, with
// q = (v - lo) * w / (hi - lo), limited to w; -1 for an empty value range.
int columnOf(float v, float lo, float hi, int w);

// Bar of n pixels of colour c, the rest empty (n limited to 0..w).
void paintBar(const Row& row, int n, BYTE c);
// A dot of colour c centred on column x: the centre pixel takes c only where it is empty or holds a
// lower index when keepLarger, else always; its neighbours x - 1 and min(x + 1, w - 1) always.
void paintDot(const Row& row, int x, BYTE c, bool keepLarger);
// A waveform A-scan of n signed samples resampled across the row, each pixel then the grey ramp index
// ((s + 128) >> 1) + 116.
void paintWaveform(const Row& row, const int8_t* samples, int n);

// Amplitude percent of a signed 8-bit sample, truncated toward zero.
int samplePercent(int s);

// A depth folded back into the plate by its skips off the back wall; unchanged unless thickness is
// above 0 and below the depth.
float foldSkip(float depth, float thickness);

// The first candidate whose width is below w, else the last one; empty for no candidates.
QString chooseTitle(const QStringList& candidates, const std::function<int(const QString&)>& width, int w);

// The value-scale style (kind Above with flags 0x80 and 0x400, and 0x20 for more than 40 pixels per
// unit) and its digits for a column of w pixels over lo..hi.
UINT scaleStyle(int w, float lo, float hi, int* digits);
// A scale end as drawn without a scale object: no decimals for "%", else one.
QString scaleEndText(float value, const QString& units);
// " 12mm" of a minimum depth (".0" removed), empty for a minimum of 0 or below.
QString depthSuffix(float minDepth);

// A plot's per-position values: n zeroed entries (false, values freed, for n <= 0 or no memory), or
// resized to n keeping the first ones.
template <class T> bool allocValues(std::vector<T>& values, int n) {
    values.clear();
    values.shrink_to_fit();
    if (n <= 0)
        return false;
    try {
        values.assign(size_t(n), T(0));
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}
template <class T> bool reallocValues(std::vector<T>& values, int n) {
    if (n <= 0)
        return false;
    try {
        values.resize(size_t(n), T(0));
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

} // namespace linerows
