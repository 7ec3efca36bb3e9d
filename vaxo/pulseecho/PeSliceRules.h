#pragma once
// Window-free rules of the pulse-echo panes: the projections of the peak grid that the B- and D-scan
// panes paint (one bar per column or row, or one dot per peak), and the A-scan pane's trace, grid,
// cursor and amplitude read-out. Each paints palette indices into a bitmap by pixel spans that the
// plot library maps from the pane's data cells.
#include "platform/WinTypes.h"

#include <cstddef>
#include <cstdint>
#include <vector>

class UTFn4;
class UTFn9;

namespace peslice {

// An 8-bit bitmap: rows stride bytes apart, row 0 at bits.
struct Bitmap {
    BYTE* bits = nullptr;
    int width = 0;
    int height = 0;
    int stride = 0;
    bool valid() const { return bits && width > 0 && height > 0 && stride >= width; }
    void fill(BYTE value);
    void set(int x, int y, BYTE value) {
        if (x >= 0 && x < width && y >= 0 && y < height)
            bits[std::size_t(y) * std::size_t(stride) + std::size_t(x)] = value;
    }
    BYTE at(int x, int y) const {
        return (x >= 0 && x < width && y >= 0 && y < height)
                   ? bits[std::size_t(y) * std::size_t(stride) + std::size_t(x)]
                   : 0;
    }
};

// The pixels lo .. hi - 1 of one data column (horizontal pane) or row (vertical pane), relative to
// the bitmap; an empty span draws nothing.
struct Span {
    int lo = 0;
    int hi = 0;
};

// What a projection pane shows: the grid, the colour tables, its value and colour modes (1 smallest
// depth, 2 largest depth, 4 smallest amplitude, 5 largest amplitude) and the top of its value axis.
struct Projection {
    UTFn4* grid = nullptr;
    const UTFn9* depthTable = nullptr;
    const UTFn9* ampTable = nullptr;
    int valueMode = 1;
    int colourMode = 1;
    float maxValue = 0.0f;
};

bool isAmplitudeMode(int mode);
// A record's value merged into v (-1 at first) by value mode; a depth beyond maxValue is left out.
void mergeValue(float& v, int valueMode, float depth, float amplitude, float maxValue);
// A record merged into the colour value cv (0 at first) by colour mode.
void mergeColour(float& cv, int colourMode, float depth, float amplitude);
// The palette index of a colour value in the table of the colour mode.
BYTE colourOf(const Projection& p, float cv);

// The horizontal filled pane of grid row `row`: one bar per visible column left .. left + spans - 1,
// rising from the value scale's zero end. No grid row, no maximum or no record: white.
void filledRow(Bitmap& bm, const Projection& p, int row, int left, const std::vector<Span>& spans);
// The vertical filled pane of grid column `column`: one bar per visible row top .. top + spans - 1;
// a bar that rounds to no length leaves the line white.
void filledColumn(Bitmap& bm, const Projection& p, int column, int top, const std::vector<Span>& spans);
// Dots of the records of grid rows top .. bottom - 1 (bottom < 0: row top alone) in the visible
// columns left .. left + spans - 1.
void pointRows(Bitmap& bm, const Projection& p, int top, int bottom, int left,
               const std::vector<Span>& spans);
// Dots of the records of grid columns left .. right - 1 (right < 0: column left alone) in the visible
// rows top .. top + spans - 1.
void pointColumns(Bitmap& bm, const Projection& p, int left, int right, int top,
                  const std::vector<Span>& spans);

// A-scan pane: the pixel row of sample s by rectification type (0 RF, 1 negative, 2 positive, 3 and
// any other full wave) on a pane of h1 + 1 rows.
int traceRow(int s, int rectify, int h1);
// The amplitude percent of the largest sample v by rectification type.
int amplitudePercent(int v, int rectify);
// The dotted grid: the tick columns (every fourth row) and tick rows (every eighth column from 2),
// the first tick of each scale left out.
void traceGrid(Bitmap& bm, const std::vector<int>& columns, const std::vector<int>& rows);
// The connected trace of samples first .. first + spans - 1, each drawn on its span's left pixel.
void trace(Bitmap& bm, const int8_t* samples, int count, int first, const std::vector<Span>& spans,
           int rectify);

} // namespace peslice
