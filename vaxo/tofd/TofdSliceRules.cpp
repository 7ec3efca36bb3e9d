/*
 * Draws slices of a TOFD scan into a bitmap of one byte per pixel: dotted grids, the signal along
 * a sample row or an A-scan, and echodynamic curves of the largest echo value across a band. The
 * Bitmap methods clip, so the drawing functions may hand them coordinates outside the picture. In
 * a Trace, span i is the half-open pixel range of data point t.first + i; each point is joined to
 * the one before it. The loops end at the first span that starts beyond the bitmap, so spans must
 * be in ascending order.
 */
#include "TofdSliceRules.h"

#include "TofdImageRules.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace tofdslice {

// Goes row by row because pitch may exceed width; the bytes between the two are left alone.
void Bitmap::fill(BYTE v) {
    if (!bits)
        return;
    for (int y = 0; y < height; ++y)
        std::memset(bits + size_t(y) * size_t(pitch), v, size_t(std::max(width, 0)));
}

// Covers x0 to x1 - 1; a reversed or fully clipped run draws nothing.
void Bitmap::hrun(int x0, int x1, int y, BYTE v) {
    if (!bits || y < 0 || y >= height)
        return;
    x0 = std::max(x0, 0);
    x1 = std::min(x1, width);
    if (x1 > x0)
        std::memset(bits + size_t(y) * size_t(pitch) + x0, v, size_t(x1 - x0));
}

void Bitmap::vrun(int x, int y0, int y1, BYTE v) {
    if (!bits || x < 0 || x >= width)
        return;
    y0 = std::max(y0, 0);
    y1 = std::min(y1, height);
    for (int y = y0; y < y1; ++y)
        bits[size_t(y) * size_t(pitch) + x] = v;
}

// Bresenham's line with both end points included. Clipping is done per pixel, so the parts inside
// keep the slope of the whole line. From (0,0) to (3,1), err starts at 2 and the pixels are (0,0),
// (1,0), (2,1), (3,1).
void Bitmap::line(int x0, int y0, int x1, int y1, BYTE v) {
    if (!bits)
        return;
    const int dx = std::abs(x1 - x0), dy = -std::abs(y1 - y0);
    const int sx = x0 < x1 ? 1 : -1, sy = y0 < y1 ? 1 : -1;
    int err = dx + dy;
    for (;;) {
        if (x0 >= 0 && x0 < width && y0 >= 0 && y0 < height)
            bits[size_t(y0) * size_t(pitch) + x0] = v;
        if (x0 == x1 && y0 == y1)
            break;
        // Both tests use the value from before either step, which lets x and y advance together on
        // a diagonal.
        const int e2 = 2 * err;
        if (e2 >= dy) {
            err += dy;
            x0 += sx;
        }
        if (e2 <= dx) {
            err += dx;
            y0 += sy;
        }
    }
}

// Outside the bitmap the answer is 0, which cannot be told from a pixel of value 0.
BYTE Bitmap::at(int x, int y) const {
    if (!bits || x < 0 || x >= width || y < 0 || y >= height)
        return 0;
    return bits[size_t(y) * size_t(pitch) + x];
}

namespace {

int magnitudePercent(int v) {
    // Each sign has its own full scale, so both 127 and -128 give 100; the division truncates,
    // making 64 give 50.
    return v >= 0 ? v * 100 / 127 : -v * 100 / 128;
}

// The span of one data point, at least one pixel wide.
Span atLeastOne(Span s) {
    // With more data points than pixels a span can be empty; widening it to one pixel keeps each
    // point drawn, over its neighbour if need be.
    if (s.last <= s.first)
        s.last = s.first + 1;
    return s;
}

} // namespace

// The range c0 to c1 - 1 is cut to the scan; an empty one gives 0.
int maxPercentAtRow(const Samples& s, int row, int c0, int c1) {
    int best = 0;
    for (int c = std::max(c0, 0); c < std::min(c1, s.ascans); ++c)
        best = std::max(best, magnitudePercent(s.at(c, row)));
    return best;
}

int maxPercentAtColumn(const Samples& s, int column, int r0, int r1) {
    int best = 0;
    for (int r = std::max(r0, 0); r < std::min(r1, s.samples); ++r)
        best = std::max(best, magnitudePercent(s.at(column, r)));
    return best;
}

void gridAlongScan(Bitmap& bm, const std::vector<int>& horzTicks, const std::vector<int>& vertTicks) {
    for (int x : horzTicks) {
        if (x <= 0 || x >= bm.width)
            continue;
        for (int y = 0; y < bm.height; y += 4)
            bm.hrun(x, x + 1, y, BYTE(tofdimage::kGrid));
    }
    // Starts at 1: the first vertical tick gets no line, whatever its position.
    for (size_t i = 1; i < vertTicks.size(); ++i) {
        const int y = vertTicks[i];
        if (y == 0 || y >= bm.height || y < 0)
            continue;
        // A dot on every 8th pixel, against every 4th row for the lines above.
        for (int x = 2; x < bm.width; x += 8)
            bm.hrun(x, x + 1, y, BYTE(tofdimage::kGrid));
    }
}

void gridAlongDepth(Bitmap& bm, const std::vector<int>& horzTicks, const std::vector<int>& vertTicks) {
    // Unlike in gridAlongScan, the first vertical tick is drawn here too if it lies inside the
    // bitmap.
    for (int y : vertTicks) {
        if (y <= 0 || y >= bm.height)
            continue;
        for (int x = 0; x < bm.width; x += 4)
            bm.hrun(x, x + 1, y, BYTE(tofdimage::kGrid));
    }
    for (int x : horzTicks) {
        if (x <= 0 || x >= bm.width)
            continue;
        for (int y = 1; y < bm.height; y += 8)
            bm.hrun(x, x + 1, y, BYTE(tofdimage::kGrid));
    }
}

void drawRowTrace(Bitmap& bm, const Samples& s, int row, const Trace& t) {
    const BYTE colour = BYTE(tofdimage::kTrace);
    // -1 marks that there is no earlier point to join.
    int prevY = -1;
    for (size_t i = 0; i < t.spans.size(); ++i) {
        const Span sp = atLeastOne(t.spans[i]);
        if (sp.first >= bm.width)
            break;
        // Turned over, so that a larger value lies nearer to row 0.
        const int y = (bm.height - 1) - rfValue(s.at(t.first + int(i), row), bm.height);
        bm.hrun(sp.first, sp.last, y, colour);
        // The riser stands at the left edge of the new span and includes both ends, hence the + 1:
        // from 10 to 4 it covers rows 4 to 10.
        if (prevY >= 0)
            bm.vrun(sp.first, std::min(prevY, y), std::max(prevY, y) + 1, colour);
        prevY = y;
    }
}

void drawAscanTrace(Bitmap& bm, const Samples& s, int column, const Trace& t) {
    const BYTE colour = BYTE(tofdimage::kTrace);
    bool first = true;
    int prevX = 0, prevY = 0;
    for (size_t i = 0; i < t.spans.size(); ++i) {
        const Span sp = atLeastOne(t.spans[i]);
        if (sp.first >= bm.height)
            break;
        const int x = rfValue(s.at(column, t.first + int(i)), bm.width);
        if (t.interpolate) {
            // The first line starts at row 0 with the point's own x, so it runs straight down to
            // the end of the first span.
            if (first) {
                prevX = x;
                prevY = 0;
            }
            // Lines join the last pixels of the spans; last is exclusive, so that pixel is last -
            // 1.
            bm.line(prevX, prevY, x, sp.last - 1, colour);
            prevX = x;
            prevY = sp.last - 1;
        } else {
            bm.vrun(x, sp.first, sp.last, colour);
            if (!first)
                bm.hrun(std::min(prevX, x), std::max(prevX, x) + 1, sp.first, colour);
            prevX = x;
        }
        first = false;
    }
}

void drawScanEchodynamic(Bitmap& bm, const Samples& s, int r0, int r1, bool filled, const Trace& t) {
    const BYTE line = BYTE(tofdimage::kEchoLine), fill = BYTE(tofdimage::kEchoFill);
    bool first = true;
    int prevX = 0, prevY = 0;
    for (size_t i = 0; i < t.spans.size(); ++i) {
        const Span sp = atLeastOne(t.spans[i]);
        if (sp.first >= bm.width)
            break;
        const int c = t.first + int(i);
        // Starting at 0 puts the curve on the bottom row when the band r0 to r1 - 1 is empty after
        // the cut to the scan.
        int a = 0;
        for (int r = std::max(r0, 0); r < std::min(r1, s.samples); ++r)
            a = std::max(a, echoValue(s.at(c, r), bm.height));
        const int y = (bm.height - 1) - a;
        if (t.interpolate) {
            if (first) {
                prevX = 0;
                prevY = y;
            }
            // Must be drawn before the fill below, which stops at pixels of the fill colour; that
            // is why a filled curve has its outline in that colour.
            bm.line(prevX, prevY, sp.last - 1, y, filled ? fill : line);
            prevX = sp.last - 1;
            prevY = y;
            if (filled) {
                // Fills each column of the span from the bottom up to the outline. If several
                // points share a column, it is already filled at the bottom and the loop stops at
                // once; the line itself then covers any rise. The column limits are cut here
                // because bits is written directly.
                for (int x = std::max(sp.first, 0); x < std::min(sp.last, bm.width); ++x)
                    for (int yy = bm.height - 1; yy >= 0 && bm.at(x, yy) != fill; --yy)
                        bm.bits[size_t(yy) * size_t(bm.pitch) + x] = fill;
            }
        } else if (filled) {
            for (int yy = y; yy < bm.height; ++yy)
                bm.hrun(sp.first, sp.last, yy, fill);
        } else {
            bm.hrun(sp.first, sp.last, y, line);
            if (!first)
                bm.vrun(sp.first, std::min(prevY, y), std::max(prevY, y) + 1, line);
            prevY = y;
        }
        first = false;
    }
}

// drawScanEchodynamic turned on its side: depth runs down the bitmap and the value is measured
// from the left edge, so x needs no turning over.
void drawDepthEchodynamic(Bitmap& bm, const Samples& s, int c0, int c1, bool filled, const Trace& t) {
    const BYTE line = BYTE(tofdimage::kEchoLine), fill = BYTE(tofdimage::kEchoFill);
    bool first = true;
    int prevX = 0, prevY = 0;
    for (size_t i = 0; i < t.spans.size(); ++i) {
        const Span sp = atLeastOne(t.spans[i]);
        if (sp.first >= bm.height)
            break;
        const int r = t.first + int(i);
        int a = 0;
        for (int c = std::max(c0, 0); c < std::min(c1, s.ascans); ++c)
            a = std::max(a, echoValue(s.at(c, r), bm.width));
        const int x = a;
        if (t.interpolate) {
            if (first) {
                prevX = x;
                prevY = 0;
            }
            bm.line(prevX, prevY, x, sp.last - 1, filled ? fill : line);
            prevX = x;
            prevY = sp.last - 1;
            if (filled) {
                // Fills each row from the left edge to the outline drawn just before, and relies
                // on the same order of line first, fill second.
                for (int y = std::max(sp.first, 0); y < std::min(sp.last, bm.height); ++y)
                    for (int xx = 0; xx < bm.width && bm.at(xx, y) != fill; ++xx)
                        bm.bits[size_t(y) * size_t(bm.pitch) + xx] = fill;
            }
        } else if (filled) {
            // Without interpolation each span is a solid bar from column 0 to x inclusive, so no
            // joining line is needed.
            for (int y = sp.first; y < sp.last; ++y)
                bm.hrun(0, x + 1, y, fill);
        } else {
            bm.vrun(x, sp.first, sp.last, line);
            if (!first)
                bm.hrun(std::min(prevX, x), std::max(prevX, x) + 1, sp.first, line);
            prevX = x;
        }
        first = false;
    }
}

} // namespace tofdslice
