// Layout, view limits, scroll bars, keys and rulers of the scroll plot, on a real (offscreen) parent.
#include "CVunScrollPlot.h"
#include "CVunSlice.h"

#include "testsupport/QtTestSupport.h"

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>
#include <gtest/gtest.h>

#include <vector>

namespace {
// Initialised at namespace scope so that an application object exists before a fixture builds its
// QWidget, which Qt requires.
QApplication* const app = testQtApp();

// Counts the view notifications and copies the rectangle by value, so last can still be compared
// after the call that passed the pointer has returned.
class CountingPlot : public CVunScrollPlot {
public:
    int changes = 0;
    CRect last;
    void PlotChanged(CRect* view) override {
        ++changes;
        last = *view;
    }
};

// The record points at the parent, cell data and header held beside it, so the fixture must
// outlive the plot and must not be copied. The tests declare it before the plot, which is
// therefore destroyed first.
struct Fixture {
    QWidget parent;
    std::vector<unsigned char> data;
    BITMAPINFO bmi{};
    VUNSCROLLPLOT rec;
    // The cast comes before the product, so the cell count is computed in size_t; every cell
    // starts as 1.
    Fixture(int w, int h, CRect ctrl, UINT style) : data(static_cast<size_t>(w) * h, 1) {
        parent.resize(1000, 800);
        bmi.bmiHeader.biWidth = w;
        // A negative height marks a top-down bitmap, so the first row in memory is the top row.
        bmi.bmiHeader.biHeight = -h;
        bmi.bmiHeader.biClrUsed = 4;
        rec.rect = ctrl;
        rec.parent = &parent;
        rec.data = data.data();
        rec.bmi = &bmi;
        // One cell is 0.1 real units across and 1 unit down; the ruler expectations below rest on
        // this ratio.
        rec.maxRealX = static_cast<float>(w) / 10;
        rec.maxRealY = static_cast<float>(h);
        rec.style = style;
    }
};
} // namespace

TEST(ScrollPlotLayout, FrameLeftRulerAndHorizontalBar) {
    Fixture f(1000, 100, CRect(0, 0, 300, 200), 0x0049);
    CVunScrollPlot plot;
    ASSERT_TRUE(plot.Create(&f.rec));
    const CRect& p = plot.GetPlotRect();
    EXPECT_EQ(p.left, 51);
    // The width is rounded down to a multiple of 4: 300 - 3 - 51 = 246 becomes 244, which puts the
    // right edge at 295.
    EXPECT_EQ(p.Width(), (300 - 3 - 51) & ~3);
    // The frame lies one pixel outside the plot on each side, so here it runs from 50 to 296
    // across.
    EXPECT_EQ(plot.GetFrameRect(), CRect(50, p.top - 1, p.right + 1, p.bottom + 1));
    EXPECT_EQ(plot.GetVertScaleRect(), CRect(0, p.top, 50, p.bottom));
    ASSERT_NE(plot.GetVertScaleCtrl(), nullptr);
    EXPECT_EQ(plot.GetVertScaleCtrl()->GetFlags() & 0x80, 0x80u);
    ASSERT_NE(plot.GetHorzScrollBar(), nullptr);
}

TEST(ScrollPlotLayout, ColumnPerPixelNarrowsTheControl) {
    Fixture f(200, 50, CRect(0, 0, 500, 100), 0);
    CVunScrollPlot plot;
    plot.SetDrawMode(0x01);
    ASSERT_TRUE(plot.Create(&f.rec));
    EXPECT_EQ(plot.GetPlotRect().Width(), 200);
    // Create writes the narrowed width back to the caller's record: 200 cells need only 200 of the
    // 500 pixels offered.
    EXPECT_EQ(f.rec.rect.right, 200);
}

TEST(ScrollPlotLayout, VerticalBarBesideRightRulerGoesLeftOfThePlot) {
    Fixture f(100, 100, CRect(0, 0, 400, 300), 0x0012);
    CVunScrollPlot plot;
    ASSERT_TRUE(plot.Create(&f.rec));
    const CRect& p = plot.GetPlotRect();
    const CRect& sb = plot.GetVertSBRect();
    EXPECT_FALSE(sb.IsRectEmpty());
    EXPECT_LE(sb.right, p.left);
    EXPECT_GE(sb.left, 0);
    EXPECT_LE(plot.GetVertScaleRect().right, 400); // the right ruler stays inside the control
}

TEST(ScrollPlotLayout, ZeroSizeIsIgnored) {
    Fixture f(100, 100, CRect(0, 0, 400, 300), 0);
    CVunScrollPlot plot;
    ASSERT_TRUE(plot.Create(&f.rec));
    CRect zero;
    EXPECT_FALSE(plot.OnSize(zero, 0));
    // A zero in one direction is enough for refusal. The plot keeps its former 400 pixels, and a
    // later valid size is still accepted.
    EXPECT_FALSE(plot.OnSize(0, 0, 300, 0));
    EXPECT_EQ(plot.GetPlotRect().Width(), 400);
    EXPECT_TRUE(plot.OnSize(0, 200, 100, 0));
    EXPECT_EQ(plot.DibWidth(), 200);
}

// The expected widths correspond to whole pixels per cell in a 400 pixel plot. Asking for 90 cells
// gives 4.44 pixels each, shown as 4, hence 100 cells; 150 cells give 2.67, shown as 2, hence 200.
// Asking for 400 or 1000 would go below the least zoom of 2, so both are held at 200.
TEST(ScrollPlotView, LeastZoomAcross) {
    Fixture f(1000, 100, CRect(0, 0, 400, 100), 0);
    CVunScrollPlot plot;
    ASSERT_TRUE(plot.Create(&f.rec));
    ASSERT_EQ(plot.DibWidth(), 400);
    plot.SetMinZoomX(2);
    struct {
        int asked, shown;
    } cases[] = {{150, 200}, {90, 100}, {1000, 200}, {400, 200}};
    for (auto c : cases) {
        CRect v(0, 0, c.asked, 100);
        plot.SetViewRect(&v);
        EXPECT_EQ(plot.GetViewRect().Width(), c.shown) << c.asked;
    }
}

TEST(ScrollPlotView, SameViewDoesNotNotify) {
    Fixture f(100, 100, CRect(0, 0, 400, 300), 0);
    CountingPlot plot;
    ASSERT_TRUE(plot.Create(&f.rec));
    CRect v(10, 10, 50, 50);
    EXPECT_TRUE(plot.SetViewRect(&v));
    // A count of exactly 1 also requires that Create sent no notification through this override.
    EXPECT_EQ(plot.changes, 1);
    EXPECT_EQ(plot.last, CRect(10, 10, 50, 50));
    CRect again = v;
    EXPECT_FALSE(plot.SetViewRect(&again));
    EXPECT_EQ(plot.changes, 1);
}

TEST(ScrollPlotView, KeysAndThumb) {
    Fixture f(1000, 500, CRect(0, 0, 400, 300), 0x0003);
    CVunScrollPlot plot;
    ASSERT_TRUE(plot.Create(&f.rec));
    CRect v(0, 0, 50, 100);
    plot.SetViewRect(&v);
    // Shift turns the key to the horizontal axis. The 50 cell width is kept, so the end of 1000
    // cells puts the left edge at 950; without Shift the same key moves the 100 row view down to
    // 400.
    QKeyEvent shiftEnd(QEvent::KeyPress, Qt::Key_End, Qt::ShiftModifier);
    EXPECT_TRUE(plot.OnKeyDown(shiftEnd));
    EXPECT_EQ(plot.GetViewRect(), CRect(950, 0, 1000, 100));
    QKeyEvent end(QEvent::KeyPress, Qt::Key_End, Qt::NoModifier);
    EXPECT_TRUE(plot.OnKeyDown(end));
    EXPECT_EQ(plot.GetViewRect(), CRect(950, 400, 1000, 500));
    QKeyEvent pageUp(QEvent::KeyPress, Qt::Key_PageUp, Qt::NoModifier);
    plot.OnKeyDown(pageUp);
    // A page is one view height: 400 - 100 = 300.
    EXPECT_EQ(plot.GetViewRect().top, 300);
    QKeyEvent home(QEvent::KeyPress, Qt::Key_Home, Qt::ShiftModifier);
    plot.OnKeyDown(home);
    EXPECT_EQ(plot.GetViewRect().left, 0);
    QKeyEvent other(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier);
    EXPECT_FALSE(plot.OnKeyDown(other));
    // The thumb position is the new left cell, and the right edge follows at 30 + 50. The same
    // call with the vertical bar is refused, so a handler acts only on its own bar.
    EXPECT_TRUE(plot.OnHScroll(SB_THUMBTRACK, 30, plot.GetHorzScrollBar()));
    EXPECT_EQ(plot.GetViewRect().left, 30);
    EXPECT_EQ(plot.GetViewRect().right, 80);
    EXPECT_FALSE(plot.OnHScroll(SB_THUMBTRACK, 30, plot.GetVertScrollBar()));
    EXPECT_FALSE(plot.DoHScroll(SB_ENDSCROLL, 0));
    plot.DoHScroll(SB_LINERIGHT, 0);
    // A line step is a tenth of the 50 cell view, so 30 becomes 35.
    EXPECT_EQ(plot.GetViewRect().left, 35);
    plot.DoHScroll(SB_RIGHT, 0);
    EXPECT_EQ(plot.GetViewRect().right, 1000);
    // The real Qt bar drives the same path.
    plot.GetHorzScrollBar()->triggerAction(QAbstractSlider::SliderToMinimum);
    EXPECT_EQ(plot.GetViewRect().left, 0);
    // The bar and the view must agree after a move that started in the bar itself.
    EXPECT_EQ(plot.GetHorzScrollBar()->value(), 0);
}

TEST(ScrollPlotView, ScrollBarRanges) {
    for (UINT paged : {0u, 0x1000u}) {
        Fixture f(1000, 500, CRect(0, 0, 400, 300), 0x0001 | paged);
        CVunScrollPlot plot;
        ASSERT_TRUE(plot.Create(&f.rec));
        CRect v(100, 0, 300, 500);
        plot.SetViewRect(&v);
        CVunScrollPlot::ScrollInfo info = plot.GetScrollInfo(true);
        EXPECT_EQ(info.pos, 100);
        // In the paged form the last reachable position is max - page + 1, here 999 - 200 + 1 =
        // 800. The unpaged form stores 1000 - 200 = 800 directly, so the Qt bar ends at 800 in
        // both cases.
        if (paged) {
            EXPECT_EQ(info.max, 999);
            EXPECT_EQ(info.page, 200);
        } else {
            EXPECT_EQ(info.max, 800);
        }
        EXPECT_EQ(plot.GetHorzScrollBar()->maximum(), 800);
        EXPECT_TRUE(info.enabled);
    }
}

TEST(ScrollPlotView, SliceKeepsItsOtherAxis) {
    Fixture f(500, 200, CRect(0, 0, 400, 200), 0);
    CVunSlice slice(1);
    ASSERT_TRUE(slice.Create(&f.rec));
    CRect v(10, 50, 60, 150);
    slice.SetViewRect(&v);
    // Only the left and right edges of the request are taken; the rows stay at the full 0 to 200.
    // The slice built with 0 does the reverse and keeps all 500 columns.
    EXPECT_EQ(slice.GetViewRect(), CRect(10, 0, 60, 200));
    CVunSlice down(0);
    ASSERT_TRUE(down.Create(&f.rec));
    CRect w(10, 50, 60, 150);
    down.SetViewRect(&w);
    EXPECT_EQ(down.GetViewRect(), CRect(0, 50, 500, 150));
}

TEST(ScrollPlotRulers, FollowViewAndMouse) {
    Fixture f(1000, 100, CRect(0, 0, 600, 300), 0x0024 | 0x0008);
    CVunScrollPlot plot;
    ASSERT_TRUE(plot.Create(&f.rec));
    CVunScale* h = plot.GetHorzScaleCtrl();
    ASSERT_NE(h, nullptr);
    CRect v(100, 0, 600, 100);
    plot.SetViewRect(&v);
    // Cells 100 to 600 at 0.1 units each give an extent of 10 to 60.
    EXPECT_FLOAT_EQ(h->GetExtentMin(), 10.0f);
    EXPECT_FLOAT_EQ(h->GetExtentMax(), 60.0f);
    const CRect& p = plot.GetPlotRect();
    EXPECT_TRUE(plot.OnMouseMove(0, CPoint(p.left + 20, p.top + 5)));
    // Mouse positions reach the rulers relative to the plot's corner, and -1 stands for a mouse
    // outside the plot.
    EXPECT_EQ(h->GetMousePixel(), 20);
    EXPECT_EQ(plot.GetVertScaleCtrl()->GetMousePixel(), 5);
    EXPECT_FALSE(plot.OnMouseMove(0, CPoint(p.right + 5, p.top)));
    EXPECT_EQ(h->GetMousePixel(), -1);
    EXPECT_FLOAT_EQ(plot.GetMaxRealX(), 100.0f);
    plot.SetPlotAddress(f.data.data(), 500, 0);
    EXPECT_FLOAT_EQ(plot.GetMaxRealX(), 100.0f); // the real range of the whole data stays
}

TEST(ScrollPlotRulers, TicksCoverTheExtent) {
    auto ticks = CVunScale::Ticks(0.0f, 100.0f, 500, 50);
    ASSERT_FALSE(ticks.empty());
    EXPECT_EQ(ticks.front().pixel, 0);
    // The end of the extent gets a tick too, at pixel 500, one past the last of the 500 pixels.
    EXPECT_EQ(ticks.back().pixel, 500);
    EXPECT_TRUE(ticks.front().major);
    // An extent without length, or a ruler without pixels, gives an empty list, so front and back
    // may be used only after a check.
    EXPECT_TRUE(CVunScale::Ticks(5.0f, 5.0f, 500, 50).empty());
    EXPECT_TRUE(CVunScale::Ticks(0.0f, 1.0f, 0, 50).empty());
    auto down = CVunScale::Ticks(10.0f, 0.0f, 100, 20); // reversed extents count from the start
    ASSERT_FALSE(down.empty());
    EXPECT_FLOAT_EQ(down.front().value, 10.0f);
    EXPECT_EQ(down.front().pixel, 0);
}
