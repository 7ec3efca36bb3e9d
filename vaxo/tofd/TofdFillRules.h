#pragma once
// The interpolated fill of a magnified B-scan: source columns shared out over the destination pixels
// with the remainders rounded up, and each column ramped linearly from one sample row's value to the
// next down its destination rows. Pure code on buffers, so it is testable and measurable without a plot.
#include "platform/WinTypes.h"

#include <vector>

namespace tofdfill {

// Ends of the destination spans of sw source columns over dw pixels: column c fills pixels
// [ends[c - 1], ends[c]) (the first from 0). An accumulator starts at sw - 1 and adds dw per column.
std::vector<int> columnEnds(int sw, int dw);

// The value row k of n destination rows of source segment j takes: v(0) for j = 0, else
// v(j-1) + (k x (v(j) - v(j-1))) / n, dividing toward zero.
constexpr int rampValue(int previous, int current, int j, int k, int n) {
    return j == 0 ? current : previous + (k * (current - previous)) / n;
}

struct Source {
    const BYTE* data = nullptr; // data image, rows of `stride` bytes
    int stride = 0;
    int left = 0, top = 0;     // first column and row shown
    int width = 0, height = 0; // sw x sh cells
};

struct Target {
    BYTE* bits = nullptr; // display bitmap, rows of `pitch` bytes
    int pitch = 0;
    int left = 0, top = 0;     // bitmap window origin
    int width = 0, height = 0; // dw x dh pixels
    // Only bitmap pixels in [clipLeft, clipRight) x [clipTop, clipBottom) are written.
    int clipLeft = 0, clipTop = 0, clipRight = 0, clipBottom = 0;
};

// Renders the source into the target window. Nothing is written for an empty source or target.
void interpolatedFill(const Source& src, const Target& dst);

} // namespace tofdfill
