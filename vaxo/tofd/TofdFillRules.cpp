/*
 * Stretches a block of bytes over a larger window of a bitmap. The column spans are worked out
 * once and clipped, then each destination row finds its source segment and fills every visible
 * span with one ramped value. Rows are visited downwards, so the segment index carries over from
 * one row to the next.
 */
#include "TofdFillRules.h"

#include <algorithm>
#include <cstring>

namespace tofdfill {

std::vector<int> columnEnds(int sw, int dw) {
    std::vector<int> ends;
    if (sw <= 0 || dw <= 0)
        return ends;
    ends.resize(size_t(sw));
    // Starting at sw - 1 rounds each end up: 3 columns over 10 pixels end at 4, 7 and 10. The last
    // end is exactly dw, and with fewer pixels than columns some spans are empty.
    long long acc = sw - 1;
    for (int c = 0; c < sw; ++c) {
        acc += dw;
        ends[size_t(c)] = int(acc / sw);
    }
    return ends;
}

void interpolatedFill(const Source& src, const Target& dst) {
    const int sw = src.width, sh = src.height, dw = dst.width, dh = dst.height;
    if (!src.data || !dst.bits || sw <= 0 || sh <= 0 || dw <= 0 || dh <= 0)
        return;
    const std::vector<int> ends = columnEnds(sw, dw);
    // Column spans in bitmap pixels, clipped; columns wholly outside the clip are skipped.
    std::vector<int> spanFrom(static_cast<size_t>(sw)), spanTo(static_cast<size_t>(sw));
    int firstCol = sw, lastCol = -1;
    for (int c = 0, start = 0; c < sw; ++c) {
        const int a = std::max(dst.left + start, dst.clipLeft);
        const int b = std::min(dst.left + ends[size_t(c)], dst.clipRight);
        spanFrom[size_t(c)] = a;
        spanTo[size_t(c)] = b;
        if (b > a) {
            firstCol = std::min(firstCol, c);
            lastCol = c;
        }
        start = ends[size_t(c)];
    }
    if (lastCol < firstCol)
        return;
    const int yFirst = std::max(dst.top, dst.clipTop);
    const int yLast = std::min(dst.top + dh, dst.clipBottom);
    int j = 0;
    for (int y = yFirst; y < yLast; ++y) {
        const int row = y - dst.top;
        // The source segment j whose destination rows [(j dh) / sh, ((j + 1) dh) / sh) hold this row.
        while (j < sh - 1 && (long long)(j + 1) * dh / sh <= row)
            ++j;
        while (j > 0 && (long long)j * dh / sh > row)
            --j;
        // With sh = 4 and dh = 10 the segments begin at rows 0, 2, 5 and 7, so row 6 is k = 1 of n
        // = 2 in segment 2.
        const int segStart = int((long long)j * dh / sh);
        const int n = int((long long)(j + 1) * dh / sh) - segStart;
        const int k = row - segStart;
        const BYTE* cur = src.data + size_t(src.top + j) * size_t(src.stride) + src.left;
        // Segment 0 has no row above it within the source, so it never reads before the first row
        // shown.
        const BYTE* prev = j > 0 ? cur - src.stride : cur;
        BYTE* out = dst.bits + size_t(y) * size_t(dst.pitch);
        for (int c = firstCol; c <= lastCol; ++c) {
            const int a = spanFrom[size_t(c)], b = spanTo[size_t(c)];
            if (b <= a)
                continue;
            // From 100 to 120 over two rows this gives 100 and 110; 120 itself comes with the next
            // segment's first row.
            const BYTE v = BYTE(rampValue(prev[c], cur[c], j, k, std::max(n, 1)));
            if (b - a <= 8) {
                for (int x = a; x < b; ++x)
                    out[x] = v;
            } else {
                std::memset(out + a, v, size_t(b - a));
            }
        }
    }
}

} // namespace tofdfill
