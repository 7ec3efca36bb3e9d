#pragma once
// The line-scan view's arithmetic: how many strip rows a scan needs and where each channel's first
// position falls, the number of positions, the column widths of the plots across the strip, the strip
// palette, and the zoom, ruler colour and wheel rules. Kept apart from the view so tests reach them
// without a window.
#include "outside/vunlib/VunBitmapInfo.h"
#include "outside/vunlib/VunGeometry.h"
#include "platform/WinTypes.h"

#include <vector>

class CUTContext;
struct UTGridFrame;

namespace linelayout {

// The most rows (positions) a line scan may have.
constexpr int kMaxRows = 10000000;
constexpr int kGap = 4;
constexpr int kBandHeight = 19;
// Strip palette entries.
constexpr int kDepthOffset = 10;
constexpr int kAmpOffset = 42;
constexpr int kUsedColours = 244;

struct RowCount {
    long long rows = 0; // may be 0 or less, or above kMaxRows: the caller refuses those
    int before = 0;     // rows added before the scan start for probes behind it
    int after = 0;      // rows added after the end
};
// The strip rows of the fast scan axis widened by the probes' Y offsets; a hit store whose Y frame is
// set (start or end non-zero, step non-zero) gives the row count instead (store may be null).
RowCount CalcRowCount(const CUTContext& context, const UTGridFrame* store);
// Positions of a scan axis: floor((end - start) / step); 0 for a step of 0 or a count that is not finite
// or beyond kMaxRows.
int CountPositions(float start, float end, float step);
// The row of a channel's first position: trunc(offsetY / |step|) + before.
int RowOffset(float probeOffsetY, float step, int before);

enum class Kind { Cscan, Wave, Loss, Number };
struct Column {
    int left = 0;
    int right = 0;
    bool scale = false; // the value scale is shown above the column
};
// The columns of plots of those kinds, in order, across W pixels with 4-pixel gaps.
std::vector<Column> LayOutColumns(const std::vector<Kind>& kinds, int W);
// The kind of a plot of a gate-1 display mode (-1 the C-scan column).
Kind KindOf(int displayMode);

// The strip palette: depth colours from 10, amplitude colours from 42 (the tables' palette offsets
// are set so), 106 the type table's entry 0, 107 the window colour, 108 to 115 the fixed colours, 116
// to 243 the TOFD colours with contrast and brightness. Entries 0 to 9 stay as they are.
void BuildPalette(RGBQUAD* table, CUTContext& context, int contrast, int brightness, COLORREF window);

// "Zoom: %d%%" of the strip: |image rows| x 100 / view rows (100 for an empty view).
int ZoomPercent(int imageRows, int viewRows);
// The vertical ruler's colour: red below 100 %, black at 100 %, blue above.
COLORREF ZoomColour(int percent);
// Zoom In keeps the middle half of the view's rows, Zoom Out doubles them, within 0..plotHeight.
CRect ZoomIn(const CRect& view, int plotHeight);
CRect ZoomOut(const CRect& view, int plotHeight);
// Rows a wheel turn moves the view (-20 rows per notch forward); 0 when it would pass row 0, limited
// to the rows below the view.
int WheelRows(int delta, const CRect& view, int plotHeight);

} // namespace linelayout
