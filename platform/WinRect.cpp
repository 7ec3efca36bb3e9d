/*
 * Does the edge arithmetic for moving, growing, ordering and combining rectangles. IntersectRect
 * and UnionRect build the result before storing it, so this object may also be a or b.
 */
#include "platform/WinRect.h"

#include <algorithm>

void WinRect::OffsetRect(LONG dx, LONG dy) {
    left += dx;
    right += dx;
    top += dy;
    bottom += dy;
}

void WinRect::InflateRect(LONG dx, LONG dy) {
    // Both sides move, so a dx of 2 makes the rectangle 4 wider.
    left -= dx;
    right += dx;
    top -= dy;
    bottom += dy;
}

void WinRect::NormalizeRect() {
    if (left > right)
        std::swap(left, right);
    if (top > bottom)
        std::swap(top, bottom);
}

BOOL WinRect::IntersectRect(const WinRect& a, const WinRect& b) {
    // Touching is not overlapping: right edge 10 against left edge 10 gives width 0 and FALSE.
    const WinRect r(std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
                    std::min(a.bottom, b.bottom));
    if (a.IsRectEmpty() || b.IsRectEmpty() || r.IsRectEmpty()) {
        SetRectEmpty();
        return FALSE;
    }
    *this = r;
    return TRUE;
}

BOOL WinRect::UnionRect(const WinRect& a, const WinRect& b) {
    if (a.IsRectEmpty() && b.IsRectEmpty()) {
        SetRectEmpty();
        return FALSE;
    }
    if (a.IsRectEmpty()) {
        *this = b;
        return TRUE;
    }
    if (b.IsRectEmpty()) {
        *this = a;
        return TRUE;
    }
    *this = WinRect(std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
                    std::max(a.bottom, b.bottom));
    return TRUE;
}
