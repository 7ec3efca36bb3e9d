#pragma once
// Pure rules of the TOFD slice strips: the amplitude of a sample on a slice axis, the grid dots and the
// four trace drawers (RF row trace, RF A-scan trace, echodynamic maximum along the scan and along the
// depth), written straight into an 8-bit bitmap. Kept apart from the pane so they are testable.
#include "outside/vunlib/VunGeometry.h"
#include "platform/WinTypes.h"

#include <cstdint>
#include <vector>

namespace tofdslice {

// An 8-bit bitmap to draw into, row 0 at the top. Every writer clips to the bitmap.
struct Bitmap {
    BYTE* bits = nullptr;
    int width = 0, height = 0, pitch = 0;

    void fill(BYTE v);
    void hrun(int x0, int x1, int y, BYTE v);          // pixels [x0, x1) of row y
    void vrun(int x, int y0, int y1, BYTE v);          // rows [y0, y1) of column x
    void line(int x0, int y0, int x1, int y1, BYTE v); // both ends included
    BYTE at(int x, int y) const;
};

// The samples the slices read: sample r of A-scan c at c x N + r.
struct Samples {
    const int8_t* data = nullptr;
    int ascans = 0;  // M
    int samples = 0; // N
    int at(int c, int r) const {
        return (data && c >= 0 && c < ascans && r >= 0 && r < samples)
                   ? data[size_t(c) * size_t(samples) + size_t(r)]
                   : 0;
    }
};

// The pixel span [first, last) of one data point along the slice's data axis, relative to the bitmap.
struct Span {
    int first = 0;
    int last = 0;
};

// Echodynamic value of s on an axis of L pixels: s (L - 1) / 127 for s >= 0, else -((s (L - 1)) / 128);
// full scale is L - 1.
constexpr int echoValue(int s, int length) {
    return s >= 0 ? s * (length - 1) / 127 : -((s * (length - 1)) / 128);
}
// RF value of s on an axis of L pixels: (s + 128) (L - 1) / 255.
constexpr int rfValue(int s, int length) {
    return (s + 128) * (length - 1) / 255;
}

// Largest magnitude in percent over a row (across A-scans [c0, c1)) or a column (rows [r0, r1)).
int maxPercentAtRow(const Samples& s, int row, int c0, int c1);
int maxPercentAtColumn(const Samples& s, int column, int r0, int r1);

// Grid of a horizontal strip: at each horizontal tick pixel (> 0) a dot on rows 0, 4, 8, ...; at each
// vertical tick pixel but the first (non-zero, below the height) a dot every 8 pixels from x = 2.
void gridAlongScan(Bitmap& bm, const std::vector<int>& horzTicks, const std::vector<int>& vertTicks);
// Grid of a vertical strip: at each vertical tick pixel (> 0) a dot on columns 0, 4, 8, ...; at each
// non-zero horizontal tick pixel a dot every 8 rows from row 1.
void gridAlongDepth(Bitmap& bm, const std::vector<int>& horzTicks, const std::vector<int>& vertTicks);

// spans[i] is the span of data point first + i (columns of a horizontal strip, rows of a vertical one).
// Drawing stops at the first span that starts beyond the bitmap.
struct Trace {
    int first = 0;
    std::vector<Span> spans;
    bool interpolate = false;
};

// RF trace of sample row `row` across the A-scans (horizontal strip; the interpolate flag is ignored).
void drawRowTrace(Bitmap& bm, const Samples& s, int row, const Trace& t);
// RF trace of A-scan `column` down its samples (vertical strip).
void drawAscanTrace(Bitmap& bm, const Samples& s, int column, const Trace& t);
// Echodynamic maximum of each A-scan over the rows [r0, r1) of the main plot's view (horizontal strip).
void drawScanEchodynamic(Bitmap& bm, const Samples& s, int r0, int r1, bool filled, const Trace& t);
// Echodynamic maximum of each sample row over the A-scans [c0, c1) of the main plot's view (vertical strip).
void drawDepthEchodynamic(Bitmap& bm, const Samples& s, int c0, int c1, bool filled, const Trace& t);

} // namespace tofdslice
