#pragma once
// The page rules of a printed or reported pulse-echo scan, without a window: the colour-scale
// strips along the bottom, the plot and pane rectangles, the block of rows a page shows, and when
// a print job goes on.
#include "outside/vunlib/VunGeometry.h"
#include "platform/WinTypes.h"

namespace peprint {

// Strip and gap heights of a colour scale on the page (0.01 inch).
constexpr int kStripHeight = 40;
constexpr int kStripStep = 50;
// Gap between the C-scan and a pane.
constexpr int kPaneGap = 10;

struct Strips {
    CRect depth;
    CRect amp;
    // Where the picture above the strips ends.
    int limit = 0;
};

// The strips along the bottom of area r. yUp: printing (the bottom below the top, y upwards);
// otherwise a report picture (y downwards).
Strips strips(const CRect& r, bool depth, bool amp, bool yUp);
// The C-scan's rectangle after the 2/3 splits for the open panes.
CRect splitPlot(const CRect& plot, bool horzPane, bool vertPane);
// The panes' rectangles beside the C-scan: below it (horizontal) and to its right (vertical).
CRect horzPaneRect(const CRect& plot, int limit, bool yUp);
CRect vertPaneRect(const CRect& plot, int right);

// The view rectangle of page k >= 1 of rows rows each over a grid of width by height: rows
// (k - 1) * rows to k * rows, moved up to end at the last row when it would pass it.
CRect pageView(int k, int rows, int width, int height);

// Whether the print job goes on to page cur (OnPrepareDC): flags are the dialog's range flags,
// maxPage the job's last page (0xFFFF when unknown), viewBottom the row where the C-scan's view
// rectangle ends (the page printed before) and height the grid's rows. Sets *maxPage to cur once
// the view reaches the last row.
bool continuePrinting(DWORD flags, UINT cur, UINT* maxPage, int viewBottom, int height);

} // namespace peprint
