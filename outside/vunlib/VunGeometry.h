#pragma once
// The geometry types the plot interfaces are written in: CRect (right and bottom outside), CPoint and
// CSize, with conversions to Qt's types.
#include "platform/WinRect.h"
#include "platform/WinTypes.h"

#include <QPoint>
#include <QSize>

using CRect = WinRect;

struct CPoint {
    LONG x = 0;
    LONG y = 0;

    constexpr CPoint() = default;
    constexpr CPoint(LONG px, LONG py) : x(px), y(py) {}
    CPoint(const QPoint& p) : x(p.x()), y(p.y()) {}
    operator QPoint() const { return QPoint(x, y); }
    friend constexpr bool operator==(const CPoint&, const CPoint&) = default;
};

struct CSize {
    LONG cx = 0;
    LONG cy = 0;

    constexpr CSize() = default;
    constexpr CSize(LONG w, LONG h) : cx(w), cy(h) {}
    operator QSize() const { return QSize(cx, cy); }
};
