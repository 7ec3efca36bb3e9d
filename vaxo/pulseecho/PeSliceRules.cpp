/*
 * Turns the peak records of a grid, or the samples of an A-scan, into palette indices in a
 * caller's bitmap. The filled painters merge a cell's records into one value and one colour value
 * and draw a bar; the point painters give each record a dot, later ones covering earlier ones.
 * Both clear the bitmap to white first, whereas traceGrid and trace draw over what is there. The
 * row object holds the state of a record search, so two searches of one row must not be
 * interleaved.
 */
#include "PeSliceRules.h"

#include "pulseecho/CscanImage.h"

#include "outside/corvat/UTFn4.h"
#include "outside/corvat/UTFn9.h"

#include <algorithm>
#include <cstring>

namespace peslice {

namespace {

// Records with the no-signal, A-scan or filtered marks take no part in a projection.
constexpr int kSkipMask = PEAK_NOSIGNAL | PEAK_ASCAN | PEAK_FILTERED;
constexpr BYTE kWhite = BYTE(cscan::kEmpty);

// The plate X range of grid columns first .. last - 1: each column is its cell, centred on its
// grid position, as the C-scan places records.
void columnRange(const UTFn4& g, int first, int last, float& x0, float& x1) {
    // Half a step is taken off both ends: with m_XStart 0 and m_XStep 2, column 3 alone (first 3,
    // last 4) covers 5 to 7.
    x0 = g.m_XStart + float(first) * g.m_XStep - g.m_XStep / 2.0f;
    x1 = g.m_XStart + float(last) * g.m_XStep - g.m_XStep / 2.0f;
}

int columnOf(const UTFn4& g, float x) {
    return g.IndexX(x);
}

int clampInt(int v, int lo, int hi) {
    return std::max(lo, std::min(v, hi));
}

// Both colour tables must be set whatever the modes; maxValue is not tested here, so the painters
// check it before dividing by it.
bool usable(const Bitmap& bm, const Projection& p) {
    return bm.valid() && p.grid && p.depthTable && p.ampTable;
}

} // namespace

void Bitmap::fill(BYTE value) {
    if (!valid())
        return;
    for (int y = 0; y < height; ++y)
        std::memset(bits + size_t(y) * size_t(stride), value, size_t(width));
}

bool isAmplitudeMode(int mode) {
    return mode == PE_MIN_AMP || mode == PE_MAX_AMP;
}

// A v below 0 means no record yet. With maxValue 10, depths 12, 4 and 7 give 4 as the smallest and
// 7 as the largest. Amplitudes are not held to maxValue here.
void mergeValue(float& v, int valueMode, float depth, float amplitude, float maxValue) {
    switch (valueMode) {
    case PE_MIN_DEPTH:
        if (depth <= maxValue && (v < 0.0f || depth < v))
            v = depth;
        break;
    case PE_MAX_DEPTH:
        if (depth <= maxValue && depth > v)
            v = depth;
        break;
    case PE_MIN_AMP:
        if (v < 0.0f || amplitude < v)
            v = amplitude;
        break;
    case PE_MAX_AMP:
        if (amplitude > v)
            v = amplitude;
        break;
    default:
        break;
    }
}

// Here 0 means no value yet. There is no maximum: a depth beyond the value axis still counts
// towards the colour of its cell's bar.
void mergeColour(float& cv, int colourMode, float depth, float amplitude) {
    switch (colourMode) {
    case PE_MIN_DEPTH:
        if (cv == 0.0f || depth < cv)
            cv = depth;
        break;
    case PE_MAX_DEPTH:
        if (depth > cv)
            cv = depth;
        break;
    case PE_MIN_AMP:
        if (cv == 0.0f || amplitude < cv)
            cv = amplitude;
        break;
    case PE_MAX_AMP:
        if (amplitude > cv)
            cv = amplitude;
        break;
    default:
        break;
    }
}

BYTE colourOf(const Projection& p, float cv) {
    return cscan::calcPaletteIndex(cv, isAmplitudeMode(p.colourMode) ? *p.ampTable : *p.depthTable);
}

void filledRow(Bitmap& bm, const Projection& p, int row, int left, const std::vector<Span>& spans) {
    if (!bm.valid())
        return;
    bm.fill(kWhite);
    UTFn3* cells = (usable(bm, p) && p.maxValue > 0.0f && row >= 0) ? p.grid->Get(row) : nullptr;
    if (!cells)
        return;
    // One value and one colour value per visible column, sized to the view.
    const int n = int(spans.size());
    std::vector<float> v(size_t(n), -1.0f), cv(size_t(n), 0.0f);
    float x0, x1;
    columnRange(*p.grid, left, left + n, x0, x1);
    for (UTFn2* r = cells->FindPeaksInRange(x0, x1, kSkipMask); r; r = cells->NextPeaksInRange()) {
        const int u = columnOf(*p.grid, r->m_PlateX) - left;
        if (u < 0 || u >= n)
            continue;
        mergeValue(v[size_t(u)], p.valueMode, r->m_Depth, float(r->m_Amplitude), p.maxValue);
        mergeColour(cv[size_t(u)], p.colourMode, r->m_Depth, float(r->m_Amplitude));
    }
    const int h1 = bm.height - 1;
    const bool amp = isAmplitudeMode(p.valueMode);
    for (int u = 0; u < n; ++u) {
        const Span s = spans[size_t(u)];
        if (s.hi <= s.lo || v[size_t(u)] < 0.0f)
            continue;
        const BYTE colour = colourOf(p, cv[size_t(u)]);
        // With a height of 101 and maxValue 50, a value of 20 gives len 40: rows 0 to 40 for a
        // depth, 60 to 100 for an amplitude. Both ends are painted, so len 0 still shows one row.
        // The clamp keeps larger amplitudes inside the pane.
        const int len = clampInt(int(float(h1) * v[size_t(u)] / p.maxValue), 0, h1);
        const int y0 = amp ? h1 - len : 0, y1 = amp ? h1 : len;
        for (int y = y0; y <= y1; ++y)
            for (int x = s.lo; x < s.hi; ++x)
                bm.set(x, y, colour);
    }
}

// The same projection turned on its side: the X range is one column, and each span reads its own
// grid row.
void filledColumn(Bitmap& bm, const Projection& p, int column, int top, const std::vector<Span>& spans) {
    if (!bm.valid())
        return;
    bm.fill(kWhite);
    if (!usable(bm, p) || p.maxValue <= 0.0f)
        return;
    const int w1 = bm.width - 1;
    const bool amp = isAmplitudeMode(p.valueMode);
    float x0, x1;
    columnRange(*p.grid, column, column + 1, x0, x1);
    for (int i = 0; i < int(spans.size()); ++i) {
        const Span s = spans[size_t(i)];
        if (s.hi <= s.lo)
            continue;
        float v = -1.0f, cv = 0.0f;
        if (UTFn3* cells = p.grid->Get(top + i))
            for (UTFn2* r = cells->FindPeaksInRange(x0, x1, kSkipMask); r; r = cells->NextPeaksInRange()) {
                mergeValue(v, p.valueMode, r->m_Depth, float(r->m_Amplitude), p.maxValue);
                mergeColour(cv, p.colourMode, r->m_Depth, float(r->m_Amplitude));
            }
        if (v < 0.0f)
            continue;
        const int len = clampInt(int(float(w1) * v / p.maxValue), 0, w1);
        // Without this the inclusive loop below would paint one pixel for a bar of no length.
        if (len == 0)
            continue;
        const BYTE colour = colourOf(p, cv);
        const int xa = amp ? w1 - len : 0, xb = amp ? w1 : len;
        for (int y = s.lo; y < s.hi; ++y)
            for (int x = xa; x <= xb; ++x)
                bm.set(x, y, colour);
    }
}

namespace {

// The pixel of a record along the value axis of a pane of extent1 + 1 pixels, or -1 when it is not
// drawn (a depth beyond the maximum).
int valuePixel(const Projection& p, const UTFn2& r, int extent1) {
    // A dot sits where a bar of the same value ends: with extent1 100 and maxValue 50, a depth of
    // 20 falls on pixel 40, an amplitude of 20 on pixel 60. Amplitudes above maxValue are clamped
    // to pixel 0 rather than dropped.
    if (isAmplitudeMode(p.valueMode))
        return clampInt(int(float(extent1) - float(extent1) * float(r.m_Amplitude) / p.maxValue), 0, extent1);
    if (r.m_Depth > p.maxValue || r.m_Depth < 0.0f)
        return -1;
    return int(float(extent1) * r.m_Depth / p.maxValue);
}

BYTE recordColour(const Projection& p, const UTFn2& r) {
    return colourOf(p, p.colourMode < PE_MIN_AMP ? r.m_Depth : float(r.m_Amplitude));
}

} // namespace

void pointRows(Bitmap& bm, const Projection& p, int top, int bottom, int left,
               const std::vector<Span>& spans) {
    if (!bm.valid())
        return;
    bm.fill(kWhite);
    if (!usable(bm, p) || p.maxValue <= 0.0f)
        return;
    const int n = int(spans.size());
    const int h1 = bm.height - 1;
    float x0, x1;
    columnRange(*p.grid, left, left + n, x0, x1);
    // At least one row is read: top 5 with bottom 3 or -1 gives last 6, so row 5 alone.
    const int last = bottom < 0 ? top + 1 : std::max(bottom, top + 1);
    for (int row = std::max(top, 0); row < last; ++row) {
        UTFn3* cells = p.grid->Get(row);
        if (!cells)
            continue;
        for (UTFn2* r = cells->FindPeaksInRange(x0, x1, kSkipMask); r; r = cells->NextPeaksInRange()) {
            const int u = columnOf(*p.grid, r->m_PlateX) - left;
            if (u < 0 || u >= n)
                continue;
            const Span s = spans[size_t(u)];
            const int y = valuePixel(p, *r, h1);
            if (s.hi <= s.lo || y < 0)
                continue;
            const BYTE colour = recordColour(p, *r);
            // A dot fills its span with one colour, so the first pixel tells whether the same dot
            // is already there.
            if (bm.at(s.lo, y) == colour)
                continue;
            for (int x = s.lo; x < s.hi; ++x)
                bm.set(x, y, colour);
        }
    }
}

void pointColumns(Bitmap& bm, const Projection& p, int left, int right, int top,
                  const std::vector<Span>& spans) {
    if (!bm.valid())
        return;
    bm.fill(kWhite);
    if (!usable(bm, p) || p.maxValue <= 0.0f)
        return;
    const int w1 = bm.width - 1;
    float x0, x1;
    // As in pointRows, a right end at or before left still covers column left.
    columnRange(*p.grid, left, right < 0 ? left + 1 : std::max(right, left + 1), x0, x1);
    for (int i = 0; i < int(spans.size()); ++i) {
        const Span s = spans[size_t(i)];
        UTFn3* cells = s.hi > s.lo ? p.grid->Get(top + i) : nullptr;
        if (!cells)
            continue;
        for (UTFn2* r = cells->FindPeaksInRange(x0, x1, kSkipMask); r; r = cells->NextPeaksInRange()) {
            const int x = valuePixel(p, *r, w1);
            if (x < 0)
                continue;
            const BYTE colour = recordColour(p, *r);
            if (bm.at(x, s.lo) == colour)
                continue;
            for (int y = s.lo; y < s.hi; ++y)
                bm.set(x, y, colour);
        }
    }
}

// RF spreads -128 to 127 from row h1 up to row 0, so a zero sample lies near the middle (row 127
// for h1 255). The rectified types have their zero line at row h1.
int traceRow(int s, int rectify, int h1) {
    switch (rectify) {
    case 0:
        return h1 - (s + 128) * h1 / 255;
    case 1:
        // The min holds samples of the other sign on the zero line: with h1 100, -64 gives 50,
        // while 64 gives 150 and is cut to 100.
        return std::min(h1, h1 + s * h1 / 128);
    case 2:
        return std::min(h1, h1 - s * h1 / 127);
    default: {
        // Each sign is divided by its own limit, so -128 and 127 both reach row 0.
        const int a = std::min(s < 0 ? -s * h1 / 128 : s * h1 / 127, h1);
        return h1 - a;
    }
    }
}

// Integer division drops the fraction, so 100 in RF reads 78. Type 1 flips the sign, so -64 reads
// 50.
int amplitudePercent(int v, int rectify) {
    switch (rectify) {
    case 0:
        return v < 0 ? v * 100 / 128 : v * 100 / 127;
    case 1:
        return v * -100 / 128;
    default:
        return v < 0 ? 0 : v * 100 / 127;
    }
}

void traceGrid(Bitmap& bm, const std::vector<int>& columns, const std::vector<int>& rows) {
    if (!bm.valid())
        return;
    const BYTE grey = BYTE(cscan::kGrey);
    for (size_t i = 1; i < columns.size(); ++i)
        for (int y = 0; y < bm.height; y += 4)
            bm.set(columns[i], y, grey);
    for (size_t i = 1; i < rows.size(); ++i)
        for (int x = 2; x < bm.width; x += 8)
            bm.set(x, rows[i], grey);
}

void trace(Bitmap& bm, const int8_t* samples, int count, int first, const std::vector<Span>& spans,
           int rectify) {
    if (!bm.valid() || !samples)
        return;
    const BYTE green = BYTE(cscan::kGreen);
    const int h1 = bm.height - 1;
    int previous = -1;
    for (int k = 0; k < int(spans.size()); ++k) {
        const int i = first + k;
        // Since i rises by one each turn, samples are skipped only before or after the drawn run,
        // never inside it.
        if (i < 0 || i >= count)
            continue;
        const Span s = spans[size_t(k)];
        const int x = std::min(s.lo, bm.width - 1);
        // An empty span is widened to one pixel: lo and hi both 7 still paint column 7.
        const int xEnd = std::max(s.hi, s.lo + 1);
        const int y = clampInt(traceRow(samples[i], rectify, h1), 0, h1);
        for (int px = x; px < xEnd && px < bm.width; ++px)
            bm.set(px, y, green);
        // Joins the last level to this one in the span's first column. From row 10 to row 14 it
        // adds rows 11 to 13, as the horizontal runs hold both ends.
        if (previous >= 0)
            for (int py = std::min(previous, y) + 1; py < std::max(previous, y); ++py)
                bm.set(x, py, green);
        previous = y;
    }
}

} // namespace peslice
