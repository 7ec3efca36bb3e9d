#pragma once
// A rectangle as the Windows code means it: left, top, right, bottom with right and bottom outside
// the rectangle, so width = right - left. Converts to and from QRect (whose right() is inclusive).
#include "platform/WinTypes.h"

#include <QPoint>
#include <QRect>

struct WinRect {
    LONG left = 0;
    LONG top = 0;
    LONG right = 0;
    LONG bottom = 0;

    constexpr WinRect() = default;
    constexpr WinRect(LONG l, LONG t, LONG r, LONG b) : left(l), top(t), right(r), bottom(b) {}
    static WinRect fromQRect(const QRect& r) {
        return WinRect(r.x(), r.y(), r.x() + r.width(), r.y() + r.height());
    }
    QRect toQRect() const { return QRect(left, top, Width(), Height()); }

    constexpr LONG Width() const { return right - left; }
    constexpr LONG Height() const { return bottom - top; }
    // Empty when it has no area (width or height 0 or less).
    constexpr bool IsRectEmpty() const { return right <= left || bottom <= top; }
    constexpr bool IsRectNull() const { return left == 0 && top == 0 && right == 0 && bottom == 0; }
    // Right and bottom edges are outside.
    constexpr bool PtInRect(QPoint p) const {
        return p.x() >= left && p.x() < right && p.y() >= top && p.y() < bottom;
    }
    void SetRect(LONG l, LONG t, LONG r, LONG b) { *this = WinRect(l, t, r, b); }
    void SetRectEmpty() { *this = WinRect(); }
    void OffsetRect(LONG dx, LONG dy);
    void InflateRect(LONG dx, LONG dy);
    void DeflateRect(LONG dx, LONG dy) { InflateRect(-dx, -dy); }
    void NormalizeRect();
    // The overlap of a and b; FALSE (and an empty rectangle) when they do not overlap.
    BOOL IntersectRect(const WinRect& a, const WinRect& b);
    // The smallest rectangle holding both; empty rectangles are ignored.
    BOOL UnionRect(const WinRect& a, const WinRect& b);
    QPoint TopLeft() const { return QPoint(left, top); }
    QPoint BottomRight() const { return QPoint(right, bottom); }
    QPoint CenterPoint() const { return QPoint((left + right) / 2, (top + bottom) / 2); }

    friend constexpr bool operator==(const WinRect&, const WinRect&) = default;
};
