/*
 * Works out what a scan view shows from its arguments and keeps no state between calls. One group
 * turns a view rectangle or mouse position into a new window or scroll step, and another formats
 * the read-outs. A third walks the peak grid: highlightMarks and surface only read the records,
 * while adjustThickness and deleteAllAscans change them in place. The 3-D window's title is built
 * and matched by one rule, so the window can be tied to its scan.
 */
#include "PeViewRules.h"

#include "outside/corvat/UTFn2.h"
#include "outside/corvat/UTFn3.h"
#include "outside/corvat/UTFn4.h"
#include "outside/corvat/UTFn9.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>

namespace peview {

namespace {
constexpr int kHitMask = PEAK_HIT | PEAK_HIT2;
// Negative so that surface can tell an empty cell from a depth of 0.
constexpr float kNoDepth = -9.0f;

// printf formatting as the C library does it (Qt's own rounds halves differently).
QString format(const char* spec, ...) {
    char buffer[256];
    va_list args;
    va_start(args, spec);
    std::vsnprintf(buffer, sizeof buffer, spec, args);
    va_end(args);
    return QString::fromUtf8(buffer);
}

QString modifiedMarkerRemoved(QString title) {
    return title.remove(QLatin1Char('*')).trimmed();
}
} // namespace

// Takes a quarter off each side, so 0 to 100 becomes 25 to 75. Below 4 cells the quarter rounds to
// 0 and the size stays.
CRect zoomIn(const CRect& view, int width, int height, bool noClamp) {
    CRect v = view;
    const int dx = v.Width() / 4, dy = v.Height() / 4;
    v.left += dx;
    v.right -= dx;
    v.top += dy;
    v.bottom -= dy;
    if (!noClamp) {
        v.left = std::max<LONG>(v.left, 0);
        v.top = std::max<LONG>(v.top, 0);
        v.right = std::min<LONG>(v.right, width - 1);
        v.bottom = std::min<LONG>(v.bottom, height - 1);
    }
    return v;
}

// Adds half the size on each side, so 25 to 75 becomes 0 to 100. What a border cuts off is not
// added on the other side: 10 to 50 in a width of 200 becomes 0 to 70.
CRect zoomOut(const CRect& view, int width, int height) {
    CRect v = view;
    const int dx = v.Width() / 2, dy = v.Height() / 2;
    v.left = std::max<LONG>(v.left - dx, 0);
    v.right = std::min<LONG>(v.right + dx, width);
    v.top = std::max<LONG>(v.top - dy, 0);
    v.bottom = std::min<LONG>(v.bottom + dy, height);
    return v;
}

int edgeStep(int mouse, int plotFirst, int plotLast, int viewFirst, int viewEnd, int dataExtent) {
    // At least 1, so a tiny view still moves. The step is not cut to the data left: a view of 3 to
    // 43 at its first edge still gives -10.
    const int step = std::max(1, (viewEnd - viewFirst) / 4);
    if (mouse == plotFirst && viewFirst > 0)
        return -step;
    if (mouse == plotLast && viewEnd < dataExtent)
        return step;
    return 0;
}

QString xUnitText(const QString& xUnits, const QString& yUnits) {
    return xUnits == yUnits ? QString() : xUnits;
}

QString positionText(float x, float y, const QString& xUnits, const QString& yUnits) {
    return format("Pos: %1.1f%s, %1.1f%s", double(x), qPrintable(xUnitText(xUnits, yUnits)), double(y),
                  qPrintable(yUnits));
}

CursorTexts cursorTexts(int k, float x, float y, float x2, float y2, const QString& xUnits,
                        const QString& yUnits) {
    const QString xu = xUnitText(xUnits, yUnits);
    // The area uses these unrounded differences, so 2.04 by 100 reads 204 although the text shows
    // 2.0 and 100.0.
    const double dx = std::fabs(double(x2) - x), dy = std::fabs(double(y2) - y);
    CursorTexts t;
    t.pos = format("#%d Pos: %1.1f%s, %1.1f%s", k, double(x), qPrintable(xu), double(y), qPrintable(yUnits));
    t.diff = format("Diff: %1.1f%s,%1.1f%s", dx, qPrintable(xu), dy, qPrintable(yUnits));
    t.area = format("Area: %1.0f%s", dx * dy, qPrintable(yUnits)) + QChar(0x00B2);
    return t;
}

QString depthText(int channel, float depth, int unit, const QString& unitText) {
    if (channel == 0)
        return QStringLiteral("Depth:");
    return format("Depth: %1.*f%s", unit == 2 ? 2 : 1, double(depth), qPrintable(unitText));
}

QString ampText(int channel, int amplitude) {
    return channel == 0 ? QStringLiteral("Amp:") : format("Amp: %d%%", amplitude);
}

QString chanText(int channel) {
    return channel == 0 ? QStringLiteral("Chan:") : format("Chan: %d", channel);
}

std::vector<QString> statsTexts(float min, float max, float avg, int unit, const QString& unitText) {
    if (min <= 0.0f || avg <= 0.0f || max == 0.0f)
        return {QStringLiteral("Min:"), QStringLiteral("Max:"), QStringLiteral("Avg:")};
    const QString u = unitText.isEmpty() ? QStringLiteral("mm") : unitText;
    const int p = unit == 2 ? 2 : 1;
    return {format("Min: %1.*f%s", p, double(min), qPrintable(u)),
            format("Max: %1.*f%s", p, double(max), qPrintable(u)),
            format("Avg: %1.*f%s", p, double(avg), qPrintable(u))};
}

bool highlightMarks(UTFn3& line, float x0, float x1, float xStep, float low, float high,
                    std::vector<uint8_t>& marks) {
    std::fill(marks.begin(), marks.end(), 0);
    bool examined = false;
    if (xStep <= 0.0f)
        return false;
    for (UTFn2* p = line.FindPeaksInRange(x0, x1, PEAK_FILTERED); p; p = line.NextPeaksInRange()) {
        if (!(p->m_Flags & kHitMask) || (p->m_Flags & PEAK_FILTERED))
            continue;
        examined = true;
        // With x0 10 and xStep 0.5, a peak at 11.2 falls in column 2. The range is tested as a
        // double, before the value becomes an index.
        const double c = std::trunc((double(p->m_PlateX) - x0) / xStep);
        // Columns outside the view's own width are not the view's to mark.
        if (!(c >= 0.0 && c < double(marks.size())))
            continue;
        uint8_t& mark = marks[size_t(c)];
        if (mark == 0 && p->m_Depth >= low && p->m_Depth <= high)
            mark = 1;
    }
    // Tells whether a hit was looked at, not whether one was marked.
    return examined;
}

int adjustThickness(UTFn4& grid, int columns, int rows, float delta) {
    int changed = 0;
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c)
            for (UTFn2* p = grid.FindPeaksAtPoint(c, r, PEAK_FILTERED); p; p = grid.NextPeaksAtPoint()) {
                if (!(p->m_Flags & kHitMask))
                    continue;
                // The floor at 0 cannot be undone: depth 2 moved by -3 and then by 3 ends at 3. A
                // depth already at 0 is not counted as changed by a negative delta.
                const float sum = p->m_Depth + delta;
                const float depth = sum <= 0.0f ? 0.0f : sum;
                if (depth != p->m_Depth) {
                    p->m_Depth = depth;
                    ++changed;
                }
            }
    return changed;
}

bool adjustApplies(float delta) {
    return std::fabs(double(delta)) > 0.05;
}

void deleteAllAscans(UTFn4& grid, int rows) {
    for (int r = 0; r < rows; ++r) {
        UTFn3* line = grid.Get(r);
        if (!line)
            continue;
        // The index moves on only past a record that stays, because after Delete(i) the next
        // record is expected at the same index.
        for (int i = 0; i < line->GetNumPeaks();) {
            UTFn2* p = line->Get(i);
            if (p->m_AscanOffset == 0) {
                ++i;
                continue;
            }
            p->m_Flags = uint8_t(p->m_Flags & ~PEAK_ASCAN);
            p->m_AscanOffset = 0;
            // A record left with no mark, or with PEAK_FILTERED alone, is removed; one that still
            // has another mark, such as a hit, stays without its A-scan.
            if (p->m_Flags == 0 || p->m_Flags == PEAK_FILTERED)
                line->Delete(i);
            else
                ++i;
        }
    }
}

Surface surface(UTFn4& grid, const CRect& view, const UTFn9& depthTable,
                const std::vector<COLORREF>& imageColours) {
    Surface s;
    s.w = std::max<int>(view.Width(), 0);
    s.h = std::max<int>(view.Height(), 0);
    const size_t n = size_t(s.w) * size_t(s.h);
    std::vector<float> depth(n, kNoDepth);
    for (int r = view.top; r < view.bottom; ++r) {
        UTFn3* line = grid.Get(r);
        if (!line)
            continue;
        for (UTFn2* p = line->Find(PEAK_FILTERED | PEAK_ASCAN); p; p = line->Next()) {
            const int c = grid.IndexX(p->m_PlateX);
            if (c < view.left || c >= view.right)
                continue;
            float& cell = depth[size_t(r - view.top) * size_t(s.w) + size_t(c - view.left)];
            // Keeps the shallowest depth of the cell; the first record replaces the negative start
            // value.
            if (cell < 0.0f || (p->m_Depth >= 0.0f && p->m_Depth < cell))
                cell = p->m_Depth;
        }
    }
    s.points.resize(n);
    float min = 1e8f, max = 0.0f;
    bool coloured = false;
    for (int row = 0; row < s.h; ++row)
        for (int col = 0; col < s.w; ++col) {
            SurfacePoint& pt = s.points[size_t(row) * size_t(s.w) + size_t(col)];
            // Centres the surface on the origin: 5 columns get x from -2 to 2.
            pt.x = -float(s.w - 1) / 2.0f + float(col);
            pt.z = -float(s.h - 1) / 2.0f + float(row);
            const float d = depth[size_t(row) * size_t(s.w) + size_t(col)];
            const int index = d > 0.0f ? depthTable.CalcColour(d) : -1;
            if (index >= 1 && size_t(index) < imageColours.size()) {
                pt.y = d;
                pt.colour = imageColours[size_t(index)];
                min = std::min(min, d);
                max = std::max(max, d);
                coloured = true;
            } else {
                pt.y = 0.0f;
                pt.colour = 0xFFFFFF;
            }
        }
    // No coloured point: a flat surface at 0.
    if (!coloured)
        min = max = 0.0f;
    // The mean of the half width and half height of the view sets the total height: 101 by 51
    // points give 37.5, so depths 5 to 10 are scaled by 7.5 and run from -18.75 to 18.75. Equal
    // depths take scale 1, which avoids dividing by 0.
    const float k = (float(s.w - 1) / 2.0f + float(s.h - 1) / 2.0f) / 2.0f;
    const float scale = min < max ? k / (max - min) : 1.0f;
    for (SurfacePoint& pt : s.points) {
        // Points without a depth lie at the shallowest level rather than spiking.
        if (pt.y <= 0.0f)
            pt.y = min;
        pt.y = (pt.y - min) * scale - k / 2.0f;
    }
    s.heightScale = k;
    s.minDepth = min;
    s.maxDepth = max;
    return s;
}

// The marker is dropped first, so "Plate*" gives "Plate - 3-D" and the title still matches when
// the scan's marker comes or goes.
QString surfaceTitle(const QString& scanTitle) {
    return modifiedMarkerRemoved(scanTitle) + QStringLiteral(" - 3-D");
}

bool isSurfaceOf(const QString& windowTitle, const QString& scanTitle) {
    return modifiedMarkerRemoved(windowTitle) == surfaceTitle(scanTitle);
}

} // namespace peview
