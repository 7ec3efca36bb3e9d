// The pulse-echo view's layout rules and the panes' projections and A-scan trace, painted into small
// bitmaps from real peak grids.
#include "PeakFixture.h"
#include "pulseecho/CscanImage.h"
#include "pulseecho/PeLayoutRules.h"
#include "pulseecho/PeSliceRules.h"

#include "outside/corvat/CUTContext.h"
#include "outside/corvat/UTFn4.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// In the second case the two scales take 2 x 35 = 70 pixels, which leaves 530. Two thirds of that
// is 353 for the C-scan, and the horizontal pane gets the rest down to 530; across, two thirds of
// 900 is 600. In the third case the A-scan takes the top quarter, 150 pixels, the horizontal pane
// the last third from 400, and the C-scan what lies between.
TEST(PeLayout, SplitsTheClientAreaBetweenPanesAndScales) {
    const CRect client(0, 0, 900, 600);
    struct Case {
        bool ascan, depth, amp;
        int horz, vert;
        CRect cscan, horzRect, vertRect, ascanRect, depthRect, ampRect;
    } cases[] = {
        {false, false, false, 0, 0, {0, 0, 900, 600}, {}, {}, {}, {}, {}},
        // Both panes and both scales: two thirds of what the 30 + 5 pixel strips leave.
        {false,
         true,
         true,
         1,
         2,
         {0, 0, 600, 353},
         {0, 353, 600, 530},
         {600, 0, 900, 353},
         {},
         {0, 570, 900, 600},
         {0, 535, 900, 565}},
        {true, false, false, 3, 0, {0, 150, 900, 400}, {0, 400, 900, 600}, {}, {0, 0, 900, 150}, {}, {}},
    };
    for (const Case& c : cases) {
        const pelayout::Split s = pelayout::split(client, c.ascan, c.depth, c.amp, c.horz, c.vert);
        EXPECT_EQ(s.cscan, c.cscan);
        EXPECT_EQ(s.horz, c.horzRect);
        EXPECT_EQ(s.vert, c.vertRect);
        EXPECT_EQ(s.ascan, c.ascanRect);
        EXPECT_EQ(s.depthSwatch, c.depthRect);
        EXPECT_EQ(s.ampSwatch, c.ampRect);
    }
}

// The return value tells whether anything was changed, so a second call on the repaired block must
// give false. The fallback is not 0 for each field: HorzValueMode returns to 1, and a ShowAmpScale
// of 5 becomes 1.
TEST(PeLayout, UnknownDisplayValuesFallBackToTheDefaults) {
    PEDISPLAYINFO d;
    d.CscanColourMode = 3;
    d.HorzPaneType = 7;
    d.HorzValueMode = -1;
    d.VertColourMode = 99;
    d.VertPaneType = 2;
    d.ShowAmpScale = 5;
    EXPECT_TRUE(pelayout::sanitize(d));
    EXPECT_EQ(d.CscanColourMode, PE_MIN_DEPTH);
    EXPECT_EQ(d.HorzPaneType, 0);
    EXPECT_EQ(d.HorzValueMode, 1);
    EXPECT_EQ(d.VertColourMode, PE_MIN_DEPTH);
    EXPECT_EQ(d.VertPaneType, 2) << "a known pane type stays";
    EXPECT_EQ(d.ShowAmpScale, 1);
    EXPECT_FALSE(pelayout::sanitize(d)) << "a sound block is left alone";
}

// For technique 1 the limit is 500 rows as long as the scan has not started: 499 is below it, 500
// reaches it. Once started, even 0 rows give row mode. Techniques 3, 10 and 13 stay out of it
// here, even with 5000 rows.
TEST(PeLayout, RowsRenderAsDrawnOnlyForLargeScansOfTheOtherTechniques) {
    struct Case {
        int technique;
        bool started;
        int rows;
        bool rowMode;
    } cases[] = {{3, false, 500, false},  {10, false, 500, false}, {10, true, 10, false},
                 {1, false, 499, false},  {1, false, 500, true},   {1, true, 0, true},
                 {13, false, 5000, false}};
    for (const Case& c : cases)
        EXPECT_EQ(pelayout::rowRender(c.technique, c.started, c.rows), c.rowMode)
            << c.technique << " " << c.rows;
}

TEST(PeLayout, TheDepthAxisEndsAtTheDeepestGateOrTheColourTable) {
    CUTContext context;
    context.SetupDefaults(UT_CORR_MULTI_ENC);
    // The test does not assume that the defaults set a gate end. With one, the axis must end
    // exactly there; without one, the fallback must still be above 0, because a pane with no depth
    // axis draws nothing.
    const float gates = context.GetMaximumPeakGateEnd(TRUE);
    if (gates > 0.0f)
        EXPECT_FLOAT_EQ(pelayout::maxDepth(context), gates);
    else
        EXPECT_GT(pelayout::maxDepth(context), 0.0f);
}

// A bitmap of w x h pixels, one pixel column (horizontal pane) or row per data cell.
struct Pane {
    // The bitmap points into this vector, so a copied Pane would still paint into the pixels of
    // its source. The pixels start as 0, not kEmpty, which is why the trace tests fill the bitmap
    // first.
    std::vector<BYTE> pixels;
    peslice::Bitmap bm;
    std::vector<peslice::Span> spans;
    Pane(int w, int h, int cells, int pixelsPerCell) : pixels(size_t(w * h), 0) {
        bm = {pixels.data(), w, h, w};
        // Spans are half open and touch each other: 3 cells of 2 pixels give 0-2, 2-4 and 4-6.
        for (int i = 0; i < cells; ++i)
            spans.push_back({i * pixelsPerCell, (i + 1) * pixelsPerCell});
    }
    BYTE at(int x, int y) const { return bm.at(x, y); }
};

// The projection holds pointers to the grid and the colour tables of this same object, so use it
// where it was built and do not copy it.
struct Grid {
    CUTContext context;
    UTFn4 grid;
    peslice::Projection p;
    Grid() {
        context.SetupDefaults(UT_CORR_MULTI_ENC);
        grid.m_XEnd = 4.0f;
        grid.m_YEnd = 3.0f;
        p.grid = &grid;
        p.depthTable = context.GetDepthColourTable();
        p.ampTable = context.GetAmpColourTable();
        // With a maximum of 20 and panes 21 pixels deep, one pixel stands for one unit of depth,
        // so a depth of 5 ends at pixel 5.
        p.maxValue = 20.0f;
    }
    BYTE colour(float depth) const { return cscan::calcPaletteIndex(depth, *p.depthTable); }
};

TEST(PeSlice, AFilledRowPutsABarPerColumnAndAnEmptyRowIsWhite) {
    Grid g;
    g.grid.Add(placedPeak(1, 0, 0, 20.0f)); // the maximum: down to the last pixel
    g.grid.Add(placedPeak(1, 1, 0, 10.0f));
    g.grid.Add(placedPeak(1, 1, 0, 5.0f));  // smallest depth wins
    g.grid.Add(placedPeak(1, 2, 0, 30.0f)); // beyond the maximum: no bar
    g.grid.Add(placedPeak(1, 3, 0, 8.0f, 50, PEAK_HIT | PEAK_FILTERED));
    Pane pane(4, 21, 4, 1);
    // Column 1 holds 10.0 and 5.0. The smaller wins and its bar covers pixels 0 to 5, so pixel 6
    // is already empty.
    peslice::filledRow(pane.bm, g.p, 0, 0, pane.spans);
    EXPECT_EQ(pane.at(0, 20), g.colour(20.0f)) << "a depth at the maximum reaches the last pixel";
    EXPECT_EQ(pane.at(1, 5), g.colour(5.0f));
    EXPECT_EQ(pane.at(1, 6), cscan::kEmpty);
    EXPECT_EQ(pane.at(2, 0), cscan::kEmpty);
    EXPECT_EQ(pane.at(3, 0), cscan::kEmpty) << "filtered records take no part";

    Pane empty(4, 21, 4, 1);
    // Row 1 has no records. The painter must still write every pixel, since the buffer did not
    // start out as kEmpty.
    peslice::filledRow(empty.bm, g.p, 1, 0, empty.spans);
    for (int x = 0; x < 4; ++x)
        for (int y = 0; y < 21; ++y)
            ASSERT_EQ(empty.at(x, y), cscan::kEmpty) << x << "," << y;

    // No depth axis: nothing is drawn and nothing divides by it.
    g.p.maxValue = 0.0f;
    Pane none(4, 21, 4, 1);
    peslice::filledRow(none.bm, g.p, 0, 0, none.spans);
    EXPECT_EQ(none.at(0, 0), cscan::kEmpty);
}

TEST(PeSlice, AVerticalBarThatRoundsToNothingLeavesItsLineWhite) {
    Grid g;
    g.grid.Add(placedPeak(1, 1, 0, 0.5f));  // 20 x 0.5 / 20 rounds to 0
    g.grid.Add(placedPeak(1, 1, 1, 10.0f)); // 10 pixels
    g.grid.Add(placedPeak(1, 1, 2, 20.0f));
    Pane pane(21, 6, 3, 2);
    peslice::filledColumn(pane.bm, g.p, 1, 0, pane.spans);
    EXPECT_EQ(pane.at(0, 0), cscan::kEmpty);
    EXPECT_EQ(pane.at(10, 3), g.colour(10.0f));
    EXPECT_EQ(pane.at(10, 2), g.colour(10.0f)) << "the bar fills every line of its span";
    EXPECT_EQ(pane.at(11, 3), cscan::kEmpty);
    EXPECT_EQ(pane.at(20, 5), g.colour(20.0f));
}

TEST(PeSlice, PointsOfAllVisibleRowsAppearInACompositePane) {
    Grid g;
    g.grid.Add(placedPeak(1, 0, 0, 4.0f));
    g.grid.Add(placedPeak(1, 0, 2, 12.0f));
    g.grid.Add(placedPeak(1, 2, 1, 25.0f)); // beyond the maximum
    Pane one(3, 21, 3, 1);
    // A last row of -1 asks for the first row alone, so the 12.0 stored in row 2 must not show.
    // The later call with 3 takes in all the rows.
    peslice::pointRows(one.bm, g.p, 0, -1, 0, one.spans);
    EXPECT_EQ(one.at(0, 4), g.colour(4.0f));
    EXPECT_EQ(one.at(0, 12), cscan::kEmpty) << "a single row shows its own records";
    Pane all(3, 21, 3, 1);
    peslice::pointRows(all.bm, g.p, 0, 3, 0, all.spans);
    EXPECT_EQ(all.at(0, 4), g.colour(4.0f));
    EXPECT_EQ(all.at(0, 12), g.colour(12.0f));
    // The depth of 25.0 lies beyond the maximum of 20 and is left out, not moved to the bottom
    // pixel.
    for (int y = 0; y < 21; ++y)
        EXPECT_EQ(all.at(2, y), cscan::kEmpty) << y;

    // Amplitude values count down from the top of the pane.
    g.p.valueMode = PE_MAX_AMP;
    g.p.maxValue = 100.0f;
    Pane amp(3, 101, 3, 1);
    peslice::pointRows(amp.bm, g.p, 0, -1, 0, amp.spans);
    // Only the value mode was changed, so amplitude sets the position while the colour still comes
    // from the depth of 4.0.
    EXPECT_EQ(amp.at(0, 50), g.colour(4.0f)) << "amplitude 50 sits halfway";
}

TEST(PeAscan, SamplesMapToRowsAndPercentsByRectification) {
    // This is the last row's index, not the height: 101 rows run from 0 at the top to 100.
    const int h1 = 100;
    struct Row {
        int sample, rectify, row;
    } rows[] = {{-128, 0, h1}, {127, 0, 0}, {-128, 3, 0}, {127, 3, 0}, {0, 3, h1}, {0, 0, h1 - 50}};
    // Type 0 puts the zero line in the middle, at row 50. Type 3 puts it at the bottom and sends
    // both -128 and 127 to the top.
    for (const Row& r : rows)
        EXPECT_EQ(peslice::traceRow(r.sample, r.rectify, h1), r.row) << r.sample << " type " << r.rectify;
    struct Percent {
        int v, rectify, percent;
    } percents[] = {{-64, 0, -50}, {-64, 3, 0}, {127, 3, 100}, {127, 0, 100}, {-64, 1, 50}, {-128, 0, -100}};
    // Type 0 keeps the sign, so -64 out of 128 is -50. Type 1 gives its magnitude, 50, and type 3
    // gives 0 for the same sample.
    for (const Percent& p : percents)
        EXPECT_EQ(peslice::amplitudePercent(p.v, p.rectify), p.percent) << p.v << " type " << p.rectify;
}

TEST(PeAscan, TheTraceIsConnectedBetweenSamples) {
    const int8_t samples[] = {-128, 127, 0};
    Pane pane(3, 101, 3, 1);
    pane.bm.fill(BYTE(cscan::kEmpty));
    // The samples land on rows 100, 0 and 50. The line that joins the first two stands wholly in
    // column 1, so column 0 is green at row 100 but empty at row 50.
    peslice::trace(pane.bm, samples, 3, 0, pane.spans, 0);
    EXPECT_EQ(pane.at(0, 100), cscan::kGreen);
    EXPECT_EQ(pane.at(1, 0), cscan::kGreen);
    EXPECT_EQ(pane.at(1, 50), cscan::kGreen) << "the rise is drawn in the second sample's column";
    EXPECT_EQ(pane.at(0, 50), cscan::kEmpty);
    // A position beyond the samples draws nothing.
    Pane beyond(3, 101, 3, 1);
    beyond.bm.fill(BYTE(cscan::kEmpty));
    // Position 3 is one past the last of the 3 samples, so no column has a sample to show.
    peslice::trace(beyond.bm, samples, 3, 3, beyond.spans, 0);
    for (int x = 0; x < 3; ++x)
        for (int y = 0; y <= 100; ++y)
            ASSERT_EQ(beyond.at(x, y), cscan::kEmpty);
}

} // namespace
