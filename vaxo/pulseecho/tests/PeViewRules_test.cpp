// The pulse-echo view's zoom, scrolling, read-out, highlight, thickness, A-scan removal and 3-D
// surface rules.
#include "PeakFixture.h"
#include "pulseecho/PeViewRules.h"

#include "outside/corvat/UTFn3.h"
#include "outside/corvat/UTFn4.h"
#include "outside/corvat/UTFn9.h"

#include <gtest/gtest.h>

using namespace peview;

namespace {

// Only the far edges are set. The start and step keep the values of a new grid, and the tests rely
// on these giving cells one unit wide that begin at 0, so a peak's plate position is also its
// cell.
UTFn4 gridOf(int columns, int rows) {
    UTFn4 g;
    g.m_XEnd = float(columns);
    g.m_YEnd = float(rows);
    return g;
}

TEST(PeViewRules, ZoomStepsAndTheirBounds) {
    // Each side moves in by a quarter of its length in whole numbers: 7 / 4 = 1 takes 0 ... 7 to 1
    // ... 6, and 8 / 4 = 2 takes 0 ... 8 to 2 ... 6.
    EXPECT_EQ(zoomIn(CRect(0, 0, 7, 8), 100, 100, false), CRect(1, 2, 6, 6)) << "7 / 4 = 1";
    EXPECT_EQ(zoomIn(CRect(4, 0, 7, 8), 100, 100, false), CRect(4, 2, 7, 6)) << "3 columns: nothing across";
    EXPECT_EQ(zoomIn(CRect(0, 0, 100, 100), 100, 100, false), CRect(25, 25, 75, 75));
    // A view may start left of the grid. Its 140 columns move in by 35 to -5 ... 65, which is then
    // cut to 0 ... 59. The last argument set to true leaves the result uncut.
    EXPECT_EQ(zoomIn(CRect(-40, 0, 100, 40), 60, 40, false), CRect(0, 10, 59, 30)) << "clamped to width - 1";
    EXPECT_EQ(zoomIn(CRect(-40, 0, 100, 40), 60, 40, true), CRect(-5, 10, 65, 30));
    // Zooming out adds half the length on both sides, so 20 columns grow by 10 each way and 10
    // rows by 5. In the next case 0 ... 90 becomes -45 ... 135 and is cut to 0 ... 100.
    EXPECT_EQ(zoomOut(CRect(20, 20, 40, 30), 100, 100), CRect(10, 15, 50, 35));
    EXPECT_EQ(zoomOut(CRect(0, 0, 90, 60), 100, 100), CRect(0, 0, 100, 90))
        << "clamped to width, not width - 1";
}

TEST(PeViewRules, EdgeScrollMovesAtLeastOneUnit) {
    // A view 3 units wide: a quarter is 0, the step 1.
    EXPECT_EQ(edgeStep(10, 10, 409, 5, 8, 100), -1);
    EXPECT_EQ(edgeStep(409, 10, 409, 5, 8, 100), 1);
    // At the right edge of the plot a view 40 units wide scrolls by a quarter, 10. The sign
    // follows the edge, and the step drops to 0 once the view touches that end of the data.
    EXPECT_EQ(edgeStep(409, 10, 409, 0, 40, 100), 10);
    EXPECT_EQ(edgeStep(200, 10, 409, 5, 8, 100), 0) << "inside the plot";
    EXPECT_EQ(edgeStep(10, 10, 409, 0, 8, 100), 0) << "already at the first unit";
    EXPECT_EQ(edgeStep(409, 10, 409, 92, 100, 100), 0) << "already at the last unit";
}

TEST(PeViewRules, ReadOutTexts) {
    // 12.25 is exact in binary, so rounding to one decimal meets a true tie and gives the even
    // digit, 12.2. The same holds for 4.25 as 4.2 and 0.375 as 0.38 below.
    EXPECT_EQ(positionText(12.25f, 3.0f, "mm", "mm"), QStringLiteral("Pos: 12.2, 3.0mm"))
        << "the unit once, after Y";
    EXPECT_EQ(positionText(12.0f, 3.0f, "deg", "mm"), QStringLiteral("Pos: 12.0deg, 3.0mm"));
    // The cursor at (10, 4) is measured against the one at (4, 1): 10 - 4 = 6 across, 4 - 1 = 3
    // down and 6 x 3 = 18 for the area.
    const CursorTexts t = cursorTexts(2, 10.0f, 4.0f, 4.0f, 1.0f, "mm", "mm");
    EXPECT_EQ(t.pos, QStringLiteral("#2 Pos: 10.0, 4.0mm"));
    EXPECT_EQ(t.diff, QStringLiteral("Diff: 6.0,3.0mm"));
    EXPECT_EQ(t.area, QStringLiteral("Area: 18mm") + QChar(0x00B2));
    // A first argument of 0 leaves the bare label, whatever value comes with it. A channel of -1
    // is not treated as 0 and is printed.
    EXPECT_EQ(depthText(0, 4.0f, 1, "mm"), QStringLiteral("Depth:"));
    EXPECT_EQ(ampText(0, 50), QStringLiteral("Amp:"));
    EXPECT_EQ(chanText(0), QStringLiteral("Chan:"));
    EXPECT_EQ(depthText(3, 4.25f, 1, "mm"), QStringLiteral("Depth: 4.2mm"));
    EXPECT_EQ(depthText(3, 0.375f, 2, "in"), QStringLiteral("Depth: 0.38in"));
    EXPECT_EQ(ampText(3, 57), QStringLiteral("Amp: 57%"));
    EXPECT_EQ(chanText(-1), QStringLiteral("Chan: -1"));
    // An average of 0 blanks the minimum and maximum too, although both are given here.
    EXPECT_EQ(statsTexts(2.0f, 9.0f, 0.0f, 1, "mm"), (std::vector<QString>{"Min:", "Max:", "Avg:"}));
    EXPECT_EQ(statsTexts(2.0f, 9.0f, 5.5f, 1, ""),
              (std::vector<QString>{"Min: 2.0mm", "Max: 9.0mm", "Avg: 5.5mm"}));
}

TEST(PeViewRules, HighlightMarksInclusiveDepthRange) {
    UTFn3 line;
    line.Insert(placedPeak(1, 0.0f, 0.0f, 12.5f));
    line.Insert(placedPeak(1, 1.0f, 0.0f, 10.0f));
    line.Insert(placedPeak(1, 2.0f, 0.0f, 12.5f, 50, PEAK_HIT | PEAK_FILTERED));
    line.Insert(placedPeak(1, 3.0f, 0.0f, 12.5f, 50, PEAK_NOSIGNAL));
    line.Insert(placedPeak(1, 9.0f, 0.0f, 12.5f)); // beyond the view's columns
    // Four marks stand for columns 0 ... 3. The peak at 9 lies within the plate range 0 ... 10 but
    // past the last mark, so it must be skipped. The vector is reused, so each call also has to
    // clear the marks of the one before.
    std::vector<uint8_t> marks(4);
    EXPECT_TRUE(highlightMarks(line, 0.0f, 10.0f, 1.0f, 12.5f, 12.5f, marks));
    EXPECT_EQ(marks, (std::vector<uint8_t>{1, 0, 0, 0}))
        << "exact depth only; filtered and no-signal peaks skipped";
    EXPECT_TRUE(highlightMarks(line, 0.0f, 10.0f, 1.0f, 10.0f, 12.5f, marks));
    EXPECT_EQ(marks, (std::vector<uint8_t>{1, 1, 0, 0})) << "both bounds inclusive";
    EXPECT_TRUE(highlightMarks(line, 0.0f, 10.0f, 1.0f, 12.5f, 10.0f, marks));
    EXPECT_EQ(marks, (std::vector<uint8_t>{0, 0, 0, 0})) << "lower above upper marks nothing";
}

TEST(PeViewRules, AdjustThicknessNeverGoesBelowZero) {
    UTFn4 g = gridOf(2, 1);
    ASSERT_NE(g.Add(placedPeak(1, 0, 0, 0.2f)), nullptr);
    ASSERT_NE(g.Add(placedPeak(1, 1, 0, 5.0f)), nullptr);
    ASSERT_NE(g.Add(placedPeak(2, 1, 0, -1.0f, 124, PEAK_NOSIGNAL)), nullptr);
    // The return value counts changed depths: 0.2 is held at 0 and 5.0 becomes 4.7, while the
    // no-signal peak is left out.
    EXPECT_EQ(adjustThickness(g, 2, 1, -0.3f), 2);
    EXPECT_EQ(g.FindPeaksAtPoint(0, 0, PEAK_FILTERED)->m_Depth, 0.0f) << "0, not -0.1";
    EXPECT_FLOAT_EQ(g.FindPeaksAtPoint(1, 0, 0x80)->m_Depth, 4.7f);
    EXPECT_EQ(adjustThickness(g, 2, 1, -0.3f), 1) << "a depth already 0 does not change";
    EXPECT_TRUE(adjustApplies(float(std::atof("0.05")))) << "the single-precision 0.05 lies above 0.05";
    EXPECT_TRUE(adjustApplies(-0.3f));
    EXPECT_FALSE(adjustApplies(0.04f));
    EXPECT_FALSE(adjustApplies(0.0f));
}

TEST(PeViewRules, DeleteAllAscansRemovesPeaksThatOnlyHeldOne) {
    UTFn4 g = gridOf(3, 1);
    UTFn2 hit = placedPeak(1, 0, 0, 4.0f, 50, PEAK_HIT | PEAK_ASCAN);
    // A non-zero offset lets the last check show that it is cleared together with the A-scan flag.
    hit.m_AscanOffset = 40;
    UTFn2 only = placedPeak(1, 1, 0, 0.0f, 0, PEAK_ASCAN);
    only.m_AscanOffset = 80;
    // The filtered flag alone does not keep a reading: without its A-scan this peak goes as well.
    UTFn2 filteredOnly = placedPeak(1, 2, 0, 0.0f, 0, PEAK_ASCAN | PEAK_FILTERED);
    filteredOnly.m_AscanOffset = 120;
    ASSERT_TRUE(g.Add(hit) && g.Add(only) && g.Add(filteredOnly));
    deleteAllAscans(g, 1);
    UTFn3* line = g.Get(0);
    ASSERT_NE(line, nullptr);
    ASSERT_EQ(line->GetNumPeaks(), 1);
    EXPECT_EQ(line->Get(0)->m_Flags, PEAK_HIT);
    EXPECT_EQ(line->Get(0)->m_AscanOffset, 0u);
}

TEST(PeViewRules, SurfaceOfTheVisibleGrid) {
    UTFn9 depth;
    depth.SetNumEntries(4);
    depth.ValueScale(0, 2.0f, 3, 20.0f);
    depth.SetPaletteOffset(10);
    std::vector<COLORREF> colours(256, 0x123456);
    UTFn4 g = gridOf(4, 3);
    // Only a no-signal point: no coloured point, a flat surface at 0.
    ASSERT_NE(g.Add(placedPeak(1, 1, 1, -1.0f, 124, PEAK_NOSIGNAL)), nullptr);
    Surface flat = surface(g, CRect(0, 0, 4, 3), depth, colours);
    EXPECT_EQ(flat.minDepth, 0.0f);
    EXPECT_EQ(flat.maxDepth, 0.0f);
    ASSERT_EQ(flat.points.size(), 12u);
    for (const SurfacePoint& p : flat.points)
        EXPECT_EQ(p.colour, 0xFFFFFFu);

    ASSERT_NE(g.Add(placedPeak(1, 1, 0, 6.0f)), nullptr);
    ASSERT_NE(g.Add(placedPeak(1, 2, 0, 12.0f)), nullptr);
    ASSERT_NE(g.Add(placedPeak(2, 2, 0, 8.0f)), nullptr); // the shallower reading of the point counts
    // A zoomed view: columns 1 and 2, row 0 only.
    Surface s = surface(g, CRect(1, 0, 3, 1), depth, colours);
    ASSERT_EQ(s.points.size(), 2u);
    EXPECT_EQ(s.minDepth, 6.0f);
    EXPECT_EQ(s.maxDepth, 8.0f);
    EXPECT_EQ(s.points[0].colour, 0x123456u);
    EXPECT_EQ(s.points[0].x, -0.5f);
    EXPECT_EQ(s.points[1].x, 0.5f);
    EXPECT_LT(s.points[0].y, s.points[1].y);

    // Every coloured point at one depth keeps the scale 1; points without depth lie at that level.
    Surface even = surface(g, CRect(0, 0, 2, 1), depth, colours);
    EXPECT_EQ(even.minDepth, 6.0f);
    EXPECT_EQ(even.points[0].y, even.points[1].y) << "the empty cell lies flat at the least depth";
}

TEST(PeViewRules, TheSurfaceWindowIsFoundByItsWholeTitle) {
    EXPECT_EQ(surfaceTitle(QStringLiteral("Plate1 *")), QStringLiteral("Plate1 - 3-D"));
    EXPECT_TRUE(isSurfaceOf(QStringLiteral("Plate1 - 3-D"), QStringLiteral("Plate1*")));
    EXPECT_TRUE(isSurfaceOf(QStringLiteral("Plate1 - 3-D *"), QStringLiteral("Plate1")));
    // Matching by the start of the title would take Plate10's window for Plate1's. Both titles
    // lose their modified mark before they are compared.
    EXPECT_FALSE(isSurfaceOf(QStringLiteral("Plate10 - 3-D"), QStringLiteral("Plate1")));
    EXPECT_FALSE(isSurfaceOf(QStringLiteral("Plate1 - 3-D"), QStringLiteral("Plate10")));
}

} // namespace
