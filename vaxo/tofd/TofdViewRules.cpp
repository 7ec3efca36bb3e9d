/*
 * Works out the next axis unit and the zoomed view from plain values, so the caller has to store
 * the result itself.
 */
#include "TofdViewRules.h"

#include "TofdLayoutRules.h"

#include <algorithm>

namespace tofdview {

int nextHorzUnits(int units) {
    return units == tofdlayout::UnitDistance ? tofdlayout::UnitLines : tofdlayout::UnitDistance;
}

int nextVertUnits(int units, uint32_t flags) {
    // With 0x100 the cycle is time, samples, depth; with 0x2 alone it alternates between samples
    // and depth, and with neither between samples and time.
    switch (units) {
    case tofdlayout::UnitTime:
        return tofdlayout::UnitSamples;
    case tofdlayout::UnitDistance:
        return (flags & 0x100) ? tofdlayout::UnitTime : tofdlayout::UnitSamples;
    default:
        return (flags & (0x2 | 0x100)) ? tofdlayout::UnitDistance : tofdlayout::UnitTime;
    }
}

WinRect zoomIn(const WinRect& view, int w, int h) {
    // A view from 0 to 100 becomes 25 to 75; below four cells the quarter rounds to 0 and that
    // side stays.
    const LONG dx = view.Width() / 4, dy = view.Height() / 4;
    WinRect r(view.left + dx, view.top + dy, view.right - dx, view.bottom - dy);
    r.left = std::max<LONG>(0, r.left);
    r.top = std::max<LONG>(0, r.top);
    r.right = std::min<LONG>(r.right, w);
    r.bottom = std::min<LONG>(r.bottom, h);
    // The exclusive rectangle keeps at least one cell each way, inside the data.
    if (r.right <= r.left)
        r.right = std::min<LONG>(r.left + 1, std::max(1, w));
    // Reached when the view starts beyond the data: 21 to 23 with w = 10 ends as 9 to 10.
    if (r.right <= r.left)
        r.left = r.right - 1;
    if (r.bottom <= r.top)
        r.bottom = std::min<LONG>(r.top + 1, std::max(1, h));
    if (r.bottom <= r.top)
        r.top = r.bottom - 1;
    return r;
}

WinRect zoomOut(const WinRect& view, int w, int h) {
    // A view from 40 to 60 becomes 30 to 70, twice its size, before the data limits cut it.
    const LONG dx = view.Width() / 2, dy = view.Height() / 2;
    WinRect r(view.left - dx, view.top - dy, view.right + dx, view.bottom + dy);
    r.left = std::max<LONG>(0, r.left);
    r.top = std::max<LONG>(0, r.top);
    r.right = std::min<LONG>(r.right, w);
    r.bottom = std::min<LONG>(r.bottom, h);
    return r;
}

} // namespace tofdview
