/*
 * Turns values into pixels in two stages: rowOf clips a strip row and column to the image, and the
 * painters write through the resulting Row. An empty Row makes each painter return without
 * writing, so callers need no check of their own. The remaining functions are plain arithmetic and
 * text rules that hold no state.
 */
#include "LineRowRules.h"

#include "outside/vunlib/CVunDIB.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace linerows {

void Row::fill(BYTE value) const {
    if (pixels)
        std::memset(pixels, value, size_t(w));
}

Row rowOf(CVunDIB* image, int row, int left, int right) {
    Row r;
    if (!image || !image->GetBitsAddress() || row < 0 || row >= image->DibPixelHeight())
        return r;
    left = std::max(left, 0);
    right = std::min(right, image->DibWidth());
    if (right - left < kMinColumnWidth)
        return r;
    r.pixels = image->GetBitsAddress() + size_t(row) * size_t(image->BytesPerLine()) + size_t(left);
    r.w = right - left;
    return r;
}

int ResampleMax(const BYTE* src, int n, BYTE* dst, int m) {
    if (n < 1 || m < 1 || !src || !dst)
        return 0;
    if (n == m) {
        std::memcpy(dst, src, size_t(n));
        return n;
    }
    // Shrinking spreads the sources with an integer remainder: for n = 5 and m = 2, e goes 5, 3,
    // 1, -1, so sources 0 to 2 share byte 0 and sources 3 and 4 share byte 1.
    if (n > m) {
        std::memset(dst, 0, size_t(m));
        int e = n, j = 0;
        for (int i = 0; i < n && j < m; ++i) {
            dst[j] = std::max(dst[j], src[i]);
            e -= m;
            if (e < 1) {
                e += n;
                ++j;
            }
        }
        return m;
    }
    // Stretching repeats sources the same way: 2 bytes into 5 gives three copies of the first and
    // two of the second. The limit on i keeps the last step inside src.
    int e = m, i = 0;
    for (int j = 0; j < m; ++j) {
        dst[j] = src[i];
        e -= n;
        if (e < 1) {
            e += m;
            i = std::min(i + 1, n - 1);
        }
    }
    return m;
}

int columnOf(float v, float lo, float hi, int w) {
    if (!(hi != lo) || w < 1)
        return -1;
    const double q = (double(v) - lo) * w / (double(hi) - lo);
    // The negated test also sends a NaN quotient to column 1.
    if (!(q > 1.0))
        return 1;
    // Limited while still a double, because converting an out-of-range double to int is undefined.
    return int(std::min(std::trunc(q), double(w)));
}

void paintBar(const Row& row, int n, BYTE c) {
    if (!row)
        return;
    n = std::clamp(n, 0, row.w);
    std::memset(row.pixels, c, size_t(n));
    std::memset(row.pixels + n, kEmpty, size_t(row.w - n));
}

void paintDot(const Row& row, int x, BYTE c, bool keepLarger) {
    if (!row)
        return;
    // The lower limit of 1 keeps x - 1 inside the row.
    x = std::clamp(x, 1, row.w - 1);
    BYTE& centre = row.pixels[x];
    if (!keepLarger || centre == kEmpty || centre < c)
        centre = c;
    row.pixels[x - 1] = c;
    row.pixels[std::min(x + 1, row.w - 1)] = c;
}

void paintWaveform(const Row& row, const int8_t* samples, int n) {
    if (!row)
        return;
    if (ResampleMax(reinterpret_cast<const BYTE*>(samples), n, row.pixels, row.w) != row.w) {
        row.fill(kEmpty);
        return;
    }
    // Sample -128 becomes 116, 0 becomes 180 and 127 becomes 243.
    for (int i = 0; i < row.w; ++i)
        row.pixels[i] = BYTE(((int(int8_t(row.pixels[i])) + 128) >> 1) + kRampFirst);
}

int samplePercent(int s) {
    // Separate divisors let both 127 and -128 reach a full 100 percent.
    return s > 0 ? s * 100 / 127 : s * 100 / 128;
}

float foldSkip(float depth, float thickness) {
    if (!(thickness > 0.0f) || !(thickness < depth))
        return depth;
    // With thickness 10, depth 25 has n = 2 and folds to 25 - 20 = 5, while depth 15 has n = 1 and
    // folds to 20 - 15 = 5.
    const double n = std::trunc(double(depth) / double(thickness));
    if (std::fmod(n, 2.0) != 0.0)
        return float((n + 1.0) * double(thickness) - double(depth));
    return float(double(depth) - n * double(thickness));
}

QString chooseTitle(const QStringList& candidates, const std::function<int(const QString&)>& width, int w) {
    for (const QString& c : candidates)
        if (width(c) < w)
            return c;
    return candidates.isEmpty() ? QString() : candidates.last();
}

UINT scaleStyle(int w, float lo, float hi, int* digits) {
    const bool big = hi != lo && double(w) / (double(hi) - lo) > 40.0;
    if (digits)
        *digits = big ? 4 : 2;
    return 0x481u | (big ? 0x20u : 0u);
}

QString scaleEndText(float value, const QString& units) {
    return QString::asprintf("%1.*f%s", units == QLatin1String("%") ? 0 : 1, double(value),
                             units.toUtf8().constData());
}

QString depthSuffix(float minDepth) {
    if (!(minDepth > 0.0f))
        return QString();
    return QString::asprintf(" %1.1fmm", double(minDepth)).remove(QStringLiteral(".0"));
}

} // namespace linerows
