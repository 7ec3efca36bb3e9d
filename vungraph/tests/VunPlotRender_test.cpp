// Rendering of the bitmap plot: exact indexed pixels for each renderer and combining rule, partial
// fills, the no-clip view, and the cell/pixel mapping.
#include "CVunPlot.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace {
using Bytes = std::vector<unsigned char>;

// The renderers as the error-accumulator walks describe them, one loop per case, used as the reference
// for the plot's own rendering.
struct Reference {
    // Held by reference, so the vector must outlive the walk and hold the same cells the plot was
    // filled from.
    const Bytes& data;
    int width;
    // The view must lie inside the data, because src reads without a bounds check.
    int vl, vt, vw, vh; // view (= visible) rectangle
    int wd, hd;         // bitmap size
    int mode;
    Bytes out;

    // Rows are padded to a multiple of 4 bytes, so a bitmap 11 pixels wide steps 12 bytes per row.
    // The comparison indexes this buffer with the plot's BytesPerLine, so both strides must be
    // equal.
    unsigned char& px(int x, int y) { return out[static_cast<size_t>(y) * ((wd + 3) & ~3) + x]; }
    unsigned char src(int c, int r) const { return data[static_cast<size_t>(r) * width + c]; }
    // The target must start at 0. In mode 1 a 0 there means that no value has been seen yet, so
    // the first non-zero cell is taken as it is and later zeros are passed over. Modes other than
    // 0, 1 and 2 change nothing and leave the cleared 0.
    void combine(unsigned char& d, unsigned char v) const {
        if (mode == 0 || mode == 2) {
            if (v > d)
                d = v;
        } else if (mode == 1) {
            if (v != 0 && (d == 0 || v < d))
                d = v;
        }
    }
    // Clears a bitmap row only on first entry. When shrinking down, several data rows meet in one
    // bitmap row, and clearing it again would lose what the earlier ones contributed.
    void zeroRow(int y, std::vector<bool>& entered) {
        if (y < hd && !entered[static_cast<size_t>(y)]) {
            entered[static_cast<size_t>(y)] = true;
            for (int x = 0; x < wd; ++x)
                px(x, y) = 0;
        }
    }
    Bytes run() {
        // The filler differs from the cleared value, so a row the walk never enters stays
        // recognisable.
        out.assign(static_cast<size_t>((wd + 3) & ~3) * hd, 0xEE);
        std::vector<bool> entered(static_cast<size_t>(hd), false);
        // Equal sizes count as stretching, so a 7 x 7 view in 7 x 7 pixels takes the plain copying
        // walk and the mode plays no part.
        bool sx = wd >= vw, sy = hd >= vh;
        if (!sy) {
            // The remainder r starts at the view height and loses the bitmap height for each data
            // row; at 0 or below the next bitmap row begins. With 6 rows in 2 pixels it goes 6, 4,
            // 2, 0, so three rows share each pixel.
            int y = 0, r = vh;
            for (int row = vt; row < vt + vh && y < hd; ++row) {
                zeroRow(y, entered);
                if (!sx) { // auto_scale_0
                    // The same remainder across. With 5 cells in 2 pixels, a goes 5, 3, 1, -1, so
                    // three cells fall on pixel 0; it restarts at 4 and reaches 0 after the other
                    // two. One step per cell is enough because wd is smaller than vw, and x
                    // reaches wd only after the last cell.
                    int x = 0, a = vw;
                    for (int c = vl; c < vl + vw; ++c) {
                        combine(px(x, y), src(c, row));
                        a -= wd;
                        if (a <= 0) {
                            ++x;
                            a += vw;
                        }
                    }
                } else { // auto_scale_1
                    // Here the roles swap: a starts at the bitmap width and loses the view width
                    // per pixel. With 2 cells in 4 pixels it goes 4, 2, 0, so each cell covers two
                    // pixels. Combining is still needed because several data rows meet in this
                    // bitmap row.
                    int c = vl, a = wd;
                    for (int x = 0; x < wd; ++x) {
                        combine(px(x, y), src(c, row));
                        a -= vw;
                        if (a <= 0) {
                            ++c;
                            a += wd;
                        }
                    }
                }
                r -= hd;
                if (r <= 0) {
                    ++y;
                    r += vh;
                }
            }
        } else {
            // Stretching down walks the bitmap rows instead and moves to the next data row when
            // the remainder is used up. A data row may therefore be read for several bitmap rows,
            // each built afresh.
            int row = vt, r = hd;
            for (int y = 0; y < hd; ++y) {
                zeroRow(y, entered);
                if (!sx) { // auto_scale_2
                    int x = 0, a = vw;
                    for (int c = vl; c < vl + vw; ++c) {
                        combine(px(x, y), src(c, row));
                        a -= wd;
                        if (a <= 0) {
                            ++x;
                            a += vw;
                        }
                    }
                    r -= vh;
                    // On integers this is the same test as r <= 0 in the other walks.
                    if (r < 1) {
                        ++row;
                        r += hd;
                    }
                } else { // auto_scale_3
                    int c = vl, a = wd;
                    for (int x = 0; x < wd; ++x) {
                        // Plain assignment: one cell lies under each pixel, so nothing is combined
                        // and the mode has no effect.
                        px(x, y) = src(c, row);
                        a -= vw;
                        if (a < 1) {
                            ++c;
                            a += wd;
                        }
                    }
                    r -= vh;
                    if (r <= 0) {
                        ++row;
                        r += hd;
                    }
                }
            }
        }
        return out;
    }
};

Bytes bitmapOf(CVunPlot& plot) {
    // Copies the whole bitmap including row padding, so the result is a snapshot that later fills
    // do not change.
    const unsigned char* b = plot.GetBitsAddress();
    return Bytes(b, b + static_cast<size_t>(plot.BytesPerLine()) * plot.DibHeight());
}

Bytes randomData(int w, int h, unsigned seed, int zeroEvery = 3) {
    // The standard fixes the output of this generator for a given seed, so a failing case gives
    // the same cells on each run.
    std::mt19937 gen(seed);
    Bytes d(static_cast<size_t>(w) * h);
    // With the default of 3 about a third of the cells are 0, and the rest lie in 1 to 255. Both
    // are needed to tell the smallest non-zero value from the plain smallest.
    for (auto& v : d)
        v = (gen() % static_cast<unsigned>(zeroEvery)) == 0 ? 0 : static_cast<unsigned char>(1 + gen() % 255);
    return d;
}

// Bytes of one bitmap row, without the padding.
Bytes row(CVunPlot& plot, int y) {
    const unsigned char* b = plot.GetBitsAddress() + static_cast<size_t>(y) * plot.BytesPerLine();
    return Bytes(b, b + plot.DibWidth());
}
} // namespace

TEST(VunPlotRender, ShrinkCombiningRules) {
    // 1000 cells in 250 pixels: each pixel shows 4 cells.
    Bytes data(1000, 0);
    // Pixel p covers cells 4p to 4p + 3, which hold 10 + p % 7, 0, 50 + p % 7 and 70 + p % 7. Each
    // block thus has a zero in second place, and its largest value comes last.
    for (int i = 0; i < 1000; ++i)
        data[i] = static_cast<unsigned char>((i % 4 == 1) ? 0 : 10 + (i % 4) * 20 + (i / 4) % 7);
    for (int p = 100; p < 104; ++p)
        data[static_cast<size_t>(p)] = 0; // pixel 25: all four cells 0
    data[200] = 0;                        // pixel 50: 0, 0, x, y
    // Pixel 0 holds 10, 0, 50, 70: the largest is 70 and the smallest non-zero is 10. In pixel 50
    // the first two cells are 0, so mode 1 gives the third, 50 + 50 % 7 = 51. Modes 3 and 7
    // combine nothing and show 0 although the cells have values.
    struct Case {
        VUNSTRETCH mode;
        int pixel;
        unsigned char expect;
    } cases[] = {
        {0, 0, 10 + 3 * 20},           {2, 0, 10 + 3 * 20}, {1, 0, 10}, {1, 25, 0},
        {1, 50, 10 + 2 * 20 + 50 % 7}, {0, 25, 0},          {3, 0, 0},  {7, 60, 0},
    };
    for (const Case& c : cases) {
        CVunPlot plot;
        CRect window(0, 0, 250, 1);
        ASSERT_TRUE(plot.Create(data.data(), 1000, 1, &window, c.mode, 0));
        plot.FillPlot();
        EXPECT_EQ(row(plot, 0)[static_cast<size_t>(c.pixel)], c.expect)
            << "mode " << c.mode << " pixel " << c.pixel;
    }
}

TEST(VunPlotRender, SmallestNonZeroIgnoresZeroAfterValue) {
    // A zero that follows a value must not blank the pixel: the smallest non-zero of (5, 0, 3, 0) is 3.
    Bytes data{5, 0, 3, 0, 0, 0, 0, 0};
    CVunPlot plot;
    CRect window(0, 0, 2, 1);
    plot.Create(data.data(), 8, 1, &window, 1, 0);
    plot.FillPlot();
    // The second pixel covers four zeros, so there is no non-zero value to show and it stays 0.
    EXPECT_EQ(row(plot, 0), (Bytes{3, 0}));
}

TEST(VunPlotRender, StretchRepeatsCellsWithoutCombining) {
    Bytes data{1, 2, 3, 4, 5, 6, 7, 8};
    CVunPlot plot;
    CRect window(0, 0, 8, 4);
    plot.Create(data.data(), 4, 2, &window, 3, 0); // any mode: stretching never combines
    plot.FillPlot();
    // Pixel x shows cell x * 4 / 8 and bitmap row y shows data row y * 2 / 4, both rounded down.
    EXPECT_EQ(row(plot, 0), (Bytes{1, 1, 2, 2, 3, 3, 4, 4}));
    EXPECT_EQ(row(plot, 1), (Bytes{1, 1, 2, 2, 3, 3, 4, 4}));
    EXPECT_EQ(row(plot, 2), (Bytes{5, 5, 6, 6, 7, 7, 8, 8}));
    EXPECT_EQ(row(plot, 3), (Bytes{5, 5, 6, 6, 7, 7, 8, 8}));
}

TEST(VunPlotRender, MixedDirectionsExactPixels) {
    // 6 x 2 cells into 3 x 4 pixels: shrink across (largest of each pair), stretch down.
    Bytes data{1, 9, 4, 2, 0, 0, 7, 3, 5, 6, 0, 8};
    CVunPlot plot;
    CRect window(0, 0, 3, 4);
    plot.Create(data.data(), 6, 2, &window, 0, 0);
    plot.FillPlot();
    EXPECT_EQ(row(plot, 0), (Bytes{9, 4, 0}));
    EXPECT_EQ(row(plot, 1), (Bytes{9, 4, 0}));
    // The second data row pairs up as (7, 3), (5, 6) and (0, 8), which gives 7, 6, 8, repeated on
    // the two bitmap rows that show it.
    EXPECT_EQ(row(plot, 2), (Bytes{7, 6, 8}));
    EXPECT_EQ(row(plot, 3), (Bytes{7, 6, 8}));
    // 2 x 6 cells into 4 x 2 pixels: stretch across, shrink down (three rows meet in one pixel).
    Bytes tall{1, 2, 0, 5, 3, 0, 0, 0, 9, 1, 2, 2};
    CVunPlot p2;
    CRect w2(0, 0, 4, 2);
    p2.Create(tall.data(), 2, 6, &w2, 1, 0);
    p2.FillPlot();
    // The left column has 1, 0, 3 in its first three rows and the right one 2, 5, 0. Their
    // smallest non-zero values, 1 and 2, are each spread over two pixels.
    EXPECT_EQ(row(p2, 0), (Bytes{1, 1, 2, 2}));
    // The last three rows give 0, 9, 2 on the left and 0, 1, 2 on the right, hence 2 and 1.
    EXPECT_EQ(row(p2, 1), (Bytes{2, 2, 1, 1}));
}

TEST(VunPlotRender, MatchesAccumulatorWalksForManyShapes) {
    struct Shape {
        int dw, dh; // data size
        CRect view; // view rectangle
        int bw, bh; // bitmap size
    } shapes[] = {
        {37, 23, CRect(0, 0, 37, 23), 11, 7},    {37, 23, CRect(3, 2, 30, 21), 50, 40},
        {37, 23, CRect(5, 1, 36, 9), 13, 29},    {37, 23, CRect(0, 4, 7, 23), 29, 5},
        {200, 3, CRect(0, 0, 200, 3), 64, 3},    {9, 9, CRect(1, 1, 8, 8), 7, 7},
        {1000, 1, CRect(0, 0, 1000, 1), 250, 1}, {5, 300, CRect(0, 10, 5, 290), 17, 100},
    };
    unsigned seed = 1;
    for (const Shape& s : shapes) {
        // Mode 5 stands for the values without a combining rule: shrunk pixels must be 0, while a
        // stretch in both directions still shows the cells.
        for (VUNSTRETCH mode : {0, 1, 2, 5}) {
            Bytes data = randomData(s.dw, s.dh, seed++);
            CVunPlot plot;
            CRect window(0, 0, s.bw, s.bh);
            ASSERT_TRUE(plot.Create(data.data(), s.dw, s.dh, &window, mode, 0));
            CRect v = s.view;
            plot.SetViewRect(&v);
            plot.FillPlot();
            // The reference takes the rectangle as SetViewRect left it, since that call can clamp
            // its argument.
            Reference ref{data, s.dw, v.left, v.top, v.Width(), v.Height(), s.bw, s.bh, mode, {}};
            Bytes expect = ref.run();
            Bytes got = bitmapOf(plot);
            // Only real pixels are compared; the padding bytes at the end of a row are left out.
            for (int y = 0; y < s.bh; ++y)
                for (int x = 0; x < s.bw; ++x) {
                    size_t i = static_cast<size_t>(y) * plot.BytesPerLine() + x;
                    ASSERT_EQ(got[i], expect[i]) << "shape " << s.dw << "x" << s.dh << " -> " << s.bw << "x"
                                                 << s.bh << " mode " << mode << " at " << x << "," << y;
                }
        }
    }
}

TEST(VunPlotRender, PartialFillMatchesFullFillAndLeavesTheRest) {
    struct Shape {
        int dw, dh, bw, bh;
        CRect cells;
    } shapes[] = {
        {400, 300, 120, 90, CRect(100, 0, 110, 300)}, // shrink both ways
        {40, 30, 120, 90, CRect(13, 5, 17, 30)},      // stretch both ways
        {400, 30, 120, 90, CRect(0, 3, 400, 4)},      // shrink across, stretch down
        {40, 300, 120, 90, CRect(39, 0, 40, 300)},    // stretch across, shrink down
    };
    unsigned seed = 100;
    for (const Shape& s : shapes) {
        Bytes data = randomData(s.dw, s.dh, seed++);
        // Both plots read the same cell buffer, so one change to the data is seen by whichever
        // plot is filled next.
        CVunPlot full, part;
        CRect w1(0, 0, s.bw, s.bh), w2(0, 0, s.bw, s.bh);
        full.Create(data.data(), s.dw, s.dh, &w1, 0, 0);
        part.Create(data.data(), s.dw, s.dh, &w2, 0, 0);
        full.FillPlot();
        part.FillPlot();
        // New data arrives in the cells; only the partial plot is told.
        for (int r = s.cells.top; r < s.cells.bottom; ++r)
            for (int c = s.cells.left; c < s.cells.right; ++c)
                data[static_cast<size_t>(r) * s.dw + c] = 255;
        // Taken after the cells change but before the partial fill, so it still holds the pixels
        // of the old data.
        Bytes before = bitmapOf(part);
        // A copy is needed because the partial fill takes its rectangle by reference and can clamp
        // it.
        CRect cells = s.cells;
        part.FillPartialPlot(cells);
        full.FillPlot();
        Bytes after = bitmapOf(part), expect = bitmapOf(full);
        int changed = 0;
        for (size_t i = 0; i < after.size(); ++i) {
            if (after[i] != before[i])
                ++changed;
            // Every pixel is either what a full refill shows, or untouched (outside the cells).
            ASSERT_TRUE(after[i] == expect[i] || after[i] == before[i]) << "pixel " << i;
        }
        // Without this a partial fill that did nothing would pass the loop above, since each pixel
        // would equal its former value.
        EXPECT_GT(changed, 0);
        // Pixels that show the cells are rendered: they hold 255 as the full refill does.
        CRect px;
        CPoint cell(s.cells.left, s.cells.top);
        part.DataToDib(&cell, &px);
        // Mode 0 shows the largest value, so a single new cell of 255 decides its pixel whatever
        // its neighbours hold. In the first shape cell 100 of 400 falls on pixel 30 of 120.
        EXPECT_EQ(after[static_cast<size_t>(px.top) * part.BytesPerLine() + px.left], 255);
    }
}

TEST(VunPlotRender, PartialFillClampsItsRectangle) {
    Bytes data(100, 7);
    CVunPlot plot;
    CRect window(0, 0, 10, 10);
    plot.Create(data.data(), 10, 10, &window, 0, 0);
    plot.FillPlot();
    CRect cells(-5, -5, 50, 50);
    plot.FillPartialPlot(cells);
    // The clamped rectangle comes back through the reference, cut to the 10 x 10 data.
    EXPECT_EQ(cells, CRect(0, 0, 10, 10));
    EXPECT_EQ(row(plot, 9), Bytes(10, 7));
}

TEST(VunPlotRender, NoClipViewCentresDataAndSkipsViewsOutside) {
    Bytes data{1, 2, 3, 4};
    CVunPlot plot;
    CRect window(0, 0, 8, 1);
    plot.Create(data.data(), 4, 1, &window, 0, 1);
    plot.SetBackground(99);
    CRect v(-2, 0, 6, 1);
    ASSERT_TRUE(plot.SetViewRect(&v));
    EXPECT_EQ(v, CRect(-2, 0, 6, 1)); // not clamped
    plot.FillPlot();
    // The view of 8 cells fills 8 pixels, one each. Cells -2, -1, 4 and 5 do not exist, so their
    // pixels take the background, and cell 0 lands on pixel 2.
    EXPECT_EQ(row(plot, 0), (Bytes{99, 99, 1, 2, 3, 4, 99, 99}));
    EXPECT_EQ(plot.GetBitmapWindow(), CRect(0, 0, 8, 1)); // remembered rectangles restored
    // FillPlot settles the pending refill that the view change had asked for.
    EXPECT_FALSE(plot.CheckFill());
    // This view shares no cell with the data, so the fill must paint background only and read
    // nothing.
    CRect outside(10, 0, 18, 1);
    plot.SetViewRect(&outside);
    plot.FillPlot();
    EXPECT_EQ(row(plot, 0), Bytes(8, 99));
}

TEST(VunPlotRender, NothingVisibleNeverDivides) {
    Bytes data(16, 5);
    CVunPlot plot;
    CRect zero(0, 0, 0, 0);
    // A window without pixels is still a valid plot; the calls after it must cope with a zero
    // width and height.
    EXPECT_TRUE(plot.Create(data.data(), 4, 4, &zero, 0, 0));
    plot.FillPlot();
    CPoint s(3, 3), cell;
    EXPECT_FALSE(plot.ScrnToData(&s, &cell));
    CRect out;
    CPoint c(1, 1);
    plot.DataToScrn(&c, &out);
    // With no visible pixels a cell maps to an empty rectangle, which callers can test for.
    EXPECT_TRUE(out.IsRectEmpty());
    CVunPlot zeroData;
    CRect window(0, 0, 8, 8);
    // Null data is paired with a size of 0 x 0, so there is no cell to read in either the full or
    // the partial fill.
    zeroData.Create(nullptr, 0, 0, &window, 0, 0);
    zeroData.FillPlot();
    CRect cells(0, 0, 4, 4);
    zeroData.FillPartialPlot(cells);
    EXPECT_FALSE(zeroData.ScrnToData(&s, &cell));
    // An empty view shows nothing.
    CVunPlot empty;
    empty.Create(data.data(), 4, 4, &window, 0, 0);
    CRect none(2, 2, 2, 2);
    empty.SetViewRect(&none);
    empty.FillPlot();
    // The window has 8 pixels but the view has no cells, so the row is cleared to 0.
    EXPECT_EQ(row(empty, 0), Bytes(8, 0));
}

TEST(VunPlotMapping, ScreenToDataAndCellRectangles) {
    Bytes data(30 * 10, 0);
    CVunPlot plot;
    CRect window(100, 50, 200, 60); // 100 pixels for 30 cells, offset (100, 50)
    plot.Create(data.data(), 30, 10, &window, 0, 0);
    CPoint s(133, 55), cell;
    EXPECT_TRUE(plot.ScrnToData(&s, &cell));
    EXPECT_EQ(cell, CPoint(9, 5)); // 33 * 30 / 100
    // The right edge is exclusive: the window ends at 200, so 199 is the last column that maps to
    // a cell.
    CPoint outside(200, 55);
    EXPECT_FALSE(plot.ScrnToData(&outside, &cell));
    // Cell 1 spans pixels 3.33 to 6.67: the raw edges 3 and 6 are fixed up to the pixels that show it.
    CPoint c1(1, 0);
    CRect r;
    plot.DataToScrn(&c1, &r);
    // Pixel 3 gives 3 * 30 / 100 = 0 and still belongs to cell 0. Pixels 4, 5 and 6 give 1, so
    // with the offset of 100 the cell covers 104 up to but not including 107.
    EXPECT_EQ(r.left, 104);
    EXPECT_EQ(r.right, 107);
    // Checks the round trip: each pixel of the cell's rectangle must map back to that cell.
    for (int x = r.left; x < r.right; ++x) {
        CPoint p(x, 50), back;
        plot.ScrnToData(&p, &back);
        EXPECT_EQ(back.x, 1) << x;
    }
    CRect dib;
    plot.DataToDib(&c1, &dib);
    // Bitmap coordinates leave out the window offset, so 104 on the screen is 4 here.
    EXPECT_EQ(dib.left, 4);
    CFloatRect f(1.5f, 0.0f, 3.0f, 1.0f);
    plot.DataToScrn(&f, &r);
    // Fractional cells scale directly: 1.5 * 100 / 30 = 5 and 3 * 100 / 30 = 10, plus the offset
    // of 100.
    EXPECT_EQ(r, CRect(105, 50, 110, 51));
    // A negative y offset (printing with y up) counts the height downwards.
    plot.SetOffset(100, -50);
    plot.DataToScrn(&f, &r);
    EXPECT_EQ(r.top, -50);
    // The one pixel height is subtracted, so the bottom is -50 - 1 = -51 and lies below the top
    // numerically.
    EXPECT_EQ(r.bottom, -51);
}

TEST(VunPlotView, ScrollsAndViewChanges) {
    Bytes data(100 * 10, 0);
    CVunPlot plot;
    CRect window(0, 0, 50, 10);
    plot.Create(data.data(), 100, 10, &window, 0, 0);
    CRect v(0, 0, 5, 10);
    plot.SetViewRect(&v);
    // The argument is a percentage of the view width, with a step of at least one cell so that a
    // narrow view can still move.
    EXPECT_TRUE(plot.ScrollHorz(10)); // 10 % of 5 is 0: one cell
    EXPECT_EQ(plot.GetViewRect(), CRect(1, 0, 6, 10));
    EXPECT_TRUE(plot.ScrollHorz(0)); // one cell back
    EXPECT_EQ(plot.GetViewRect(), CRect(0, 0, 5, 10));
    EXPECT_FALSE(plot.ScrollHorz(-50)); // already at the start
    CRect end(95, 0, 100, 10);
    plot.SetViewRect(&end);
    // At the end of the data the view neither moves nor narrows; its 5 cell width is kept and the
    // result tells the caller that nothing changed.
    EXPECT_FALSE(plot.ScrollHorz(100));
    EXPECT_EQ(plot.GetViewRect(), CRect(95, 0, 100, 10));
    // The earlier view changes left a refill pending. Filling first makes the next check show that
    // setting the same view asks for no new one.
    plot.FillPlot();
    CRect same(95, 0, 100, 10);
    EXPECT_FALSE(plot.SetViewRect(&same));
    EXPECT_FALSE(plot.CheckFill());
    CRect wide(-10, -3, 300, 40);
    EXPECT_TRUE(plot.SetViewRect(&wide));
    // The clamped view is written back to the caller's rectangle, which is then the whole 100 x 10
    // data.
    EXPECT_EQ(wide, CRect(0, 0, 100, 10));
    EXPECT_TRUE(plot.CheckFill());
}

TEST(VunPlotData, RemoveReverseAndValues) {
    Bytes data(10 * 4);
    for (size_t i = 0; i < data.size(); ++i)
        data[i] = static_cast<unsigned char>(i + 1);
    Bytes original = data;
    CVunPlot plot;
    CRect window(0, 0, 10, 4);
    plot.Create(data.data(), 10, 4, &window, 0, 0);
    // The first column lies after the last, so the range is empty and no cell is removed.
    plot.Remove(5, 3, 0, 10);
    EXPECT_EQ(data, original);
    EXPECT_TRUE(plot.ReverseVert());
    // The cells count up from 1 in rows of 10, so the last row starts with 31 and comes to the
    // top. Reversing twice restores the old order.
    EXPECT_EQ(plot.GetValueAtPoint(CPoint(0, 0)), 31);
    EXPECT_TRUE(plot.ReverseVert());
    EXPECT_EQ(data, original);
    // The range is clamped to columns 0 and 1 of the last row. The end column is exclusive, so the
    // cell at column 2 keeps its 33.
    plot.Remove(-2, 2, 3, 99);
    EXPECT_EQ(plot.GetValueAtPoint(CPoint(1, 3)), 0);
    EXPECT_EQ(plot.GetValueAtPoint(CPoint(2, 3)), 33);
    // A point outside the data reads as 0, which a caller cannot tell from a cell that holds 0.
    EXPECT_EQ(plot.GetValueAtPoint(CPoint(10, 0)), 0);
    EXPECT_EQ(plot.GetValueAtPoint(CPoint(-1, 2)), 0);
    CVunPlot none;
    // Without a Create call there are no rows to swap, and the result is false.
    EXPECT_FALSE(none.ReverseVert());
    EXPECT_FALSE(none.AddColourTable(1, nullptr));
}
