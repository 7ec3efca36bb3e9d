#pragma once
// Pure rules of the TOFD page: where the swatch, the plot and the slices go in the area below the
// print header (low-English units, y upwards), kept apart from the view so they are testable.
#include "platform/WinRect.h"

namespace tofdprint {

struct Page {
    WinRect swatch; // the strip along the bottom (when there is a swatch)
    WinRect plot;
    WinRect horzSlice;
    WinRect vertSlice;
};

// The swatch strip and the area left for the plot (before the header scales it) in area r.
void splitSwatch(const WinRect& r, bool swatch, WinRect* strip, WinRect* plot);
// The scaled plot area shared with the slices: 70 % of the height with a horizontal slice (below it,
// down to limit) and 70 % of the width with a vertical slice (to its right, up to r.right).
Page layout(const WinRect& r, const WinRect& scaledPlot, int limit, bool horzSlice, bool vertSlice);

} // namespace tofdprint
