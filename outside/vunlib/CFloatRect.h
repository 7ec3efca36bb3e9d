#pragma once
// A rectangle in fractional data units (left, top, right, bottom), as plot items keep their positions.

#include "platform/WinRect.h"

#include <cmath>

class CFloatRect {
public:
    float left = 0.0f;
    float top = 0.0f;
    float right = 0.0f;
    float bottom = 0.0f;

    CFloatRect() = default;
    CFloatRect(float l, float t, float r, float b) : left(l), top(t), right(r), bottom(b) {}

    float Width() const { return right - left; }
    float Height() const { return bottom - top; }
    bool IsRectEmpty() const { return right <= left || bottom <= top; }
    void SetRect(float l, float t, float r, float b) {
        left = l;
        top = t;
        right = r;
        bottom = b;
    }
    // Orders the edges so that left <= right and top <= bottom.
    void NormalizeRect() {
        if (left > right) {
            float t = left;
            left = right;
            right = t;
        }
        if (top > bottom) {
            float t = top;
            top = bottom;
            bottom = t;
        }
    }
    // The rectangle in whole cells: each edge moves to the nearest cell boundary (halves away from
    // zero), so a pick at the plot's last pixel still takes in the last cell.
    WinRect GetRect() const {
        return WinRect(LONG(std::lround(left)), LONG(std::lround(top)), LONG(std::lround(right)),
                       LONG(std::lround(bottom)));
    }
    bool operator==(const CFloatRect& o) const = default;
};
