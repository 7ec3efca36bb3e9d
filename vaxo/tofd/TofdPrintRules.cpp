/*
 * Places swatch, plot and slices on the printed page, leaving 10-unit gaps.
 */
#include "TofdPrintRules.h"

namespace tofdprint {

void splitSwatch(const WinRect& r, bool swatch, WinRect* strip, WinRect* plot) {
    *strip = r;
    *plot = r;
    if (swatch) {
        strip->top = r.bottom + 40;
        plot->bottom = r.bottom + 50;
    }
}

Page layout(const WinRect& r, const WinRect& scaledPlot, int limit, bool horzSlice, bool vertSlice) {
    Page p;
    WinRect a = scaledPlot;
    // The signed height keeps this right with y upwards: top 900 and bottom 100 give 340. Both
    // slices use the shrunken plot.
    if (horzSlice)
        a.bottom = a.top + (a.bottom - a.top) * 70 / 100;
    if (vertSlice)
        a.right = a.left + (a.right - a.left) * 70 / 100;
    p.plot = a;
    p.horzSlice = WinRect(a.left, a.bottom - 10, a.right, limit);
    p.vertSlice = WinRect(a.right + 10, a.top, r.right, a.bottom);
    return p;
}

} // namespace tofdprint
