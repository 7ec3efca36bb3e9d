// Full and partial refills of the bitmap plot against the combining rule computed pixel by pixel:
// on each axis a shrunk pixel shows every cell whose scaled position falls on it, a stretched pixel the
// one cell under it; several cells combine to their largest value (modes 0 and 2) or their smallest
// non-zero value (mode 1, 0 when all are 0); any other mode leaves shrunk pixels 0.
#include "CVunPlot.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

namespace {
using Bytes = std::vector<unsigned char>;

// The cells [first, last) each pixel shows on one axis: `bitmap` pixels for the view's `cells` cells
// starting at `v0`.
struct Span {
    int first = 0, last = 0;
};
std::vector<Span> cellsOf(int bitmap, int v0, int cells) {
    long long b = bitmap, v = cells;
    std::vector<Span> spans(static_cast<size_t>(bitmap));
    if (b >= v) {
        for (int p = 0; p < bitmap; ++p) {
            int c = v0 + static_cast<int>(p * v / b);
            spans[static_cast<size_t>(p)] = {c, c + 1};
        }
        return spans;
    }
    std::vector<bool> seen(static_cast<size_t>(bitmap), false);
    for (int c = 0; c < cells; ++c) {
        size_t p = static_cast<size_t>(c * b / v);
        if (!seen[p])
            spans[p].first = v0 + c;
        seen[p] = true;
        spans[p].last = v0 + c + 1;
    }
    return spans;
}

// The bitmap (without row padding) the plot must show for a view of `data`.
Bytes expected(const Bytes& data, int width, const CRect& view, int bw, int bh, VUNSTRETCH mode) {
    Bytes out(static_cast<size_t>(bw) * bh, 0);
    bool shrinks = bw < view.Width() || bh < view.Height();
    std::vector<Span> across = cellsOf(bw, view.left, view.Width());
    std::vector<Span> down = cellsOf(bh, view.top, view.Height());
    for (int y = 0; y < bh; ++y) {
        const Span& rows = down[static_cast<size_t>(y)];
        for (int x = 0; x < bw; ++x) {
            const Span& cols = across[static_cast<size_t>(x)];
            unsigned char value = 0;
            bool any = false;
            for (int r = rows.first; r < rows.last; ++r)
                for (int c = cols.first; c < cols.last; ++c) {
                    unsigned char v = data[static_cast<size_t>(r) * width + c];
                    if (!shrinks)
                        value = v;
                    else if (mode == 0 || mode == 2)
                        value = std::max(value, v);
                    else if (mode == 1 && v != 0)
                        value = any ? std::min(value, v) : v;
                    any = any || v != 0;
                }
            out[static_cast<size_t>(y) * bw + x] = value;
        }
    }
    return out;
}

Bytes shown(CVunPlot& plot) {
    Bytes out;
    for (int y = 0; y < plot.DibHeight(); ++y) {
        const unsigned char* row = plot.GetBitsAddress() + static_cast<size_t>(y) * plot.BytesPerLine();
        out.insert(out.end(), row, row + plot.DibWidth());
    }
    return out;
}

// Test data of a kind: random cells, many of them 0, 1, 254 or 255, with a block of zeros and a block of
// 255s; sparse cells (mostly 0, so large blocks do not all reach the extremes); ramps rising or falling
// across the whole data (a block's largest and smallest values lie at its corners).
enum class Kind { Random, Sparse, Rising, Falling };
const Kind kKinds[] = {Kind::Random, Kind::Sparse, Kind::Rising, Kind::Falling};

Bytes makeData(int w, int h, unsigned seed, Kind kind = Kind::Random) {
    std::mt19937 gen(seed);
    Bytes d(static_cast<size_t>(w) * h);
    for (int r = 0; r < h; ++r)
        for (int c = 0; c < w; ++c) {
            unsigned char& v = d[static_cast<size_t>(r) * w + c];
            const unsigned char special[] = {0, 0, 0, 1, 254, 255};
            unsigned ramp = (static_cast<unsigned>(c * 255 / w) + static_cast<unsigned>(r * 255 / h)) / 2;
            switch (kind) {
            case Kind::Random:
                v = gen() % 2 ? special[gen() % 6] : static_cast<unsigned char>(gen());
                break;
            case Kind::Sparse:
                v = gen() % 40 ? 0 : static_cast<unsigned char>(gen());
                break;
            case Kind::Rising:
                v = static_cast<unsigned char>(ramp);
                break;
            case Kind::Falling:
                v = static_cast<unsigned char>(255 - ramp);
                break;
            }
        }
    if (kind != Kind::Random)
        return d;
    auto block = [&](int x0, int y0, int x1, int y1, unsigned char value) {
        for (int r = y0; r < std::min(y1, h); ++r)
            for (int c = x0; c < std::min(x1, w); ++c)
                d[static_cast<size_t>(r) * w + c] = value;
    };
    block(w / 4, h / 4, w / 2, h / 2, 0);
    block(w / 2, h / 2, w / 2 + w / 5 + 1, h / 2 + h / 5 + 1, 255);
    return d;
}

struct Shape {
    int dw, dh; // data size
    CRect view; // view rectangle
    int bw, bh; // bitmap size
    CPoint at;  // window origin on the screen
    int noClip; // the view lies inside the data, so no-clip renders the same
};
const Shape kShapes[] = {
    {64, 40, CRect(0, 0, 64, 40), 16, 10, CPoint(0, 0), 0},         // even 4 x 4 blocks
    {37, 23, CRect(0, 0, 37, 23), 11, 7, CPoint(5, 3), 0},          // blocks that do not divide evenly
    {300, 200, CRect(17, 9, 290, 181), 101, 61, CPoint(0, 0), 0},   // view offset from the origin
    {300, 200, CRect(17, 9, 290, 181), 101, 61, CPoint(40, 20), 1}, // the same without clipping
    {51, 77, CRect(0, 0, 51, 77), 50, 76, CPoint(0, 0), 0},         // 1-cell blocks and one of 2
    {1001, 9, CRect(0, 0, 1001, 9), 333, 3, CPoint(0, 0), 0},       // rows not a multiple of 16
    {4096, 50, CRect(0, 0, 4096, 50), 1920, 11, CPoint(0, 0), 0},   // the display's across ratio
    {33, 600, CRect(0, 0, 33, 600), 2, 5, CPoint(0, 0), 0},         // blocks of 16 and 17 cells
    {2000, 3, CRect(1, 0, 1999, 3), 7, 1, CPoint(0, 0), 0},         // very wide blocks
    {1, 1, CRect(0, 0, 1, 1), 1, 1, CPoint(0, 0), 0},               // a single cell
    {3, 1000, CRect(0, 1, 3, 999), 3, 7, CPoint(0, 0), 0},          // shrink down, 1:1 across
    {999, 5, CRect(0, 0, 999, 5), 250, 17, CPoint(0, 0), 0},        // shrink across, stretch down
    {5, 999, CRect(0, 0, 5, 999), 17, 250, CPoint(0, 0), 0},        // stretch across, shrink down
    {40, 30, CRect(3, 2, 33, 27), 61, 50, CPoint(0, 0), 0},         // stretch both ways
    {250, 250, CRect(0, 0, 250, 250), 249, 125, CPoint(0, 0), 0},   // odd sizes, ratios near 1 and 2
};
const VUNSTRETCH kModes[] = {0, 1, 2, 3, 7};

std::string describe(const Shape& s, VUNSTRETCH mode) {
    return std::to_string(s.dw) + "x" + std::to_string(s.dh) + " view (" + std::to_string(s.view.left) + "," +
           std::to_string(s.view.top) + "," + std::to_string(s.view.right) + "," +
           std::to_string(s.view.bottom) + ") -> " + std::to_string(s.bw) + "x" + std::to_string(s.bh) +
           (s.noClip ? " no-clip" : "") + " mode " + std::to_string(mode);
}

// Index of the first differing byte, or -1.
long long firstDifference(const Bytes& a, const Bytes& b) {
    auto m = std::mismatch(a.begin(), a.end(), b.begin(), b.end());
    return m.first == a.end() && m.second == b.end() ? -1 : m.first - a.begin();
}

class Plot {
public:
    Plot(Bytes& data, const Shape& s, VUNSTRETCH mode) {
        CRect window(s.at.x, s.at.y, s.at.x + s.bw, s.at.y + s.bh);
        EXPECT_TRUE(plot.Create(data.data(), s.dw, s.dh, &window, mode, s.noClip));
        CRect v = s.view;
        if (v != CRect(0, 0, s.dw, s.dh)) {
            EXPECT_TRUE(plot.SetViewRect(&v));
        }
        EXPECT_EQ(v, s.view);
    }
    CVunPlot plot;
};
} // namespace

TEST(VunPlotShrink, FullRefillFollowsTheCombiningRule) {
    unsigned seed = 7;
    for (Kind kind : kKinds)
        for (const Shape& s : kShapes)
            for (VUNSTRETCH mode : kModes) {
                Bytes data = makeData(s.dw, s.dh, seed++, kind);
                Plot p(data, s, mode);
                p.plot.Fill(0xEE); // every pixel of the window must be written
                p.plot.FillPlot();
                Bytes want = expected(data, s.dw, s.view, s.bw, s.bh, mode);
                Bytes got = shown(p.plot);
                long long at = firstDifference(got, want);
                size_t i = static_cast<size_t>(std::max(at, 0LL));
                EXPECT_EQ(at, -1) << describe(s, mode) << " data kind " << static_cast<int>(kind)
                                  << ": pixel (" << at % s.bw << "," << at / s.bw << ") is " << int(got[i])
                                  << ", want " << int(want[i]);
            }
}

TEST(VunPlotShrink, AllZeroAndAllFullData) {
    // Every block 0: every mode shows 0. Every block 255: the combining modes show 255.
    for (unsigned char value : {0, 255})
        for (const Shape& s : kShapes)
            for (VUNSTRETCH mode : kModes) {
                Bytes data(static_cast<size_t>(s.dw) * s.dh, value);
                Plot p(data, s, mode);
                p.plot.Fill(0xEE);
                p.plot.FillPlot();
                EXPECT_EQ(shown(p.plot), expected(data, s.dw, s.view, s.bw, s.bh, mode))
                    << describe(s, mode) << " value " << int(value);
            }
}

TEST(VunPlotShrink, PartialRefillShowsTheNewCellsAndKeepsTheRest) {
    // After new data in a rectangle of cells and a partial refill, the whole bitmap must be what the
    // rule gives for the new data: pixels that show none of the cells are unchanged by the new data.
    unsigned seed = 500;
    for (const Shape& s : kShapes)
        for (VUNSTRETCH mode : {0, 1}) {
            Bytes data = makeData(s.dw, s.dh, seed++);
            Plot p(data, s, mode);
            p.plot.FillPlot();
            std::mt19937 gen(seed);
            int w = s.view.Width(), h = s.view.Height();
            int left = s.view.left + static_cast<int>(gen() % static_cast<unsigned>(w));
            int top = s.view.top + static_cast<int>(gen() % static_cast<unsigned>(h));
            CRect cells(left, top, std::min(left + 1 + w / 7, s.view.right),
                        std::min(top + 1 + h / 5, s.view.bottom));
            for (int r = cells.top; r < cells.bottom; ++r)
                for (int c = cells.left; c < cells.right; ++c)
                    data[static_cast<size_t>(r) * s.dw + c] =
                        static_cast<unsigned char>(gen() % 3 ? gen() : 0);
            p.plot.FillPartialPlot(cells);
            EXPECT_EQ(firstDifference(shown(p.plot), expected(data, s.dw, s.view, s.bw, s.bh, mode)), -1)
                << describe(s, mode) << " cells (" << cells.left << "," << cells.top << "," << cells.right
                << "," << cells.bottom << ")";
        }
}
