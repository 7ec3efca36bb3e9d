/*
 * Calculates page rectangles and the end of a print job by plain arithmetic, without state of its
 * own. The limit found by strips is meant for horzPaneRect, and the bottom of a pageView rectangle
 * is what continuePrinting compares with the grid's height.
 */
#include "PePrintRules.h"

#include "platform/PrintDialog.h"

#include <algorithm>

namespace peprint {

Strips strips(const CRect& r, bool depth, bool amp, bool yUp) {
    Strips s;
    // Up the page is +1 when printing (y upwards), -1 on a picture (y downwards).
    const int up = yUp ? 1 : -1;
    // The limit moves one step per strip: a picture ending at 1000 goes to 950 and then 900, a
    // printed page ending at -1000 to -950 and then -900.
    s.limit = r.bottom;
    if (depth) {
        s.depth = CRect(r.left, r.bottom + up * kStripHeight, r.right, r.bottom);
        s.limit = r.bottom + up * kStripStep;
    }
    if (amp) {
        s.amp = CRect(r.left, s.limit + up * kStripHeight, r.right, depth ? s.depth.top : r.bottom);
        s.limit += up * kStripStep;
    }
    return s;
}

CRect splitPlot(const CRect& plot, bool horzPane, bool vertPane) {
    CRect p = plot;
    // The signed height makes this work both ways up: top -100 and bottom -700 give -500.
    if (horzPane)
        p.bottom = p.top + (p.bottom - p.top) * 2 / 3;
    if (vertPane)
        p.right = p.left + (p.right - p.left) * 2 / 3;
    return p;
}

CRect horzPaneRect(const CRect& plot, int limit, bool yUp) {
    return CRect(plot.left, plot.bottom + (yUp ? -kPaneGap : kPaneGap), plot.right, limit);
}

CRect vertPaneRect(const CRect& plot, int right) {
    return CRect(plot.right + kPaneGap, plot.top, right, plot.bottom);
}

CRect pageView(int k, int rows, int width, int height) {
    rows = std::max(rows, 1);
    int top = (std::max(k, 1) - 1) * rows;
    int bottom = top + rows;
    if (bottom > height) {
        // With 100 rows a page and 250 in the grid, page 3 shows rows 150 to 250, repeating 50 of
        // page 2.
        bottom = height;
        top = std::max(0, height - rows);
    }
    return CRect(0, top, width, bottom);
}

bool continuePrinting(DWORD flags, UINT cur, UINT* maxPage, int viewBottom, int height) {
    if (flags & PD_SELECTION) {
        if (maxPage)
            *maxPage = 1;
        return cur <= 1;
    }
    const UINT last = maxPage ? *maxPage : 0xFFFF;
    if (!(flags & PD_PAGENUMS) && last != 0xFFFF)
        return cur <= last;
    // Page 1 has no page before it to judge by. Once the last row was shown, the page before cur
    // is recorded as the last.
    if (cur >= 2 && viewBottom >= height) {
        if (maxPage)
            *maxPage = cur - 1;
        return false;
    }
    return true;
}

} // namespace peprint
