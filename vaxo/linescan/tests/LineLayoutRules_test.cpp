// The line-scan view's arithmetic: rows and row offsets with probe Y offsets, positions, column
// widths, the strip palette with contrast and brightness, and the zoom and wheel rules.
#include "linescan/LineLayoutRules.h"

#include "outside/corvat/CUTContext.h"
#include "outside/corvat/UTFn4.h"

#include <gtest/gtest.h>

using namespace linelayout;

namespace {

// A line scan from start to end in steps of step with receive probes at the Y offsets given.
CUTContext scanOf(float start, float end, float step, std::initializer_list<float> offsets) {
    CUTContext c;
    c.SetupDefaults(UT_LINE_SCAN);
    UTFn11* scan = c.GetScanInfo();
    CUTScanAxis* fast = scan->GetAxis(scan->GetFastAxisNumber());
    fast->SetStart(start);
    fast->SetEnd(end);
    fast->SetStepSize(step);
    // IDs start at 1, so the counter is raised before each use. The second loop carries on from
    // the last ID given and zeroes the other channels, which keeps default offsets from widening
    // the rows.
    int id = 0;
    for (float y : offsets) {
        ++id;
        c.GetChannel(id)->GetRxProbeInfo()->SetOffsetY(y);
    }
    for (++id; id <= c.GetNumChannels(); ++id)
        c.GetChannel(id)->GetRxProbeInfo()->SetOffsetY(0.0f);
    return c;
}

} // namespace

// The 100 positions gain 5 rows for the offset of -5 and 10 for the offset of 10, giving 115. A
// row offset adds the rows before the start, so position 10 lands on row 15 and position -5 on row
// 0.
TEST(LineLayoutRules, RowsWidenByTheProbeOffsets) {
    CUTContext c = scanOf(0, 100, 1, {-5, 10});
    RowCount r = CalcRowCount(c, nullptr);
    EXPECT_EQ(r.before, 5);
    EXPECT_EQ(r.after, 10);
    EXPECT_EQ(r.rows, 115);
    EXPECT_EQ(RowOffset(10.0f, 1.0f, r.before), 15);
    EXPECT_EQ(RowOffset(-5.0f, 1.0f, r.before), 0);

    CUTContext back = scanOf(100, 0, -1, {-5, 10}); // scanned from the larger end
    r = CalcRowCount(back, nullptr);
    EXPECT_EQ(r.rows, 115);
    EXPECT_EQ(r.before, 5);
    EXPECT_EQ(r.after, 10);

    UTGridFrame frame; // a stored frame gives the count
    // The frame spans 50 units in steps of 0.5, hence 100 rows whatever the context's own axis
    // says.
    frame.m_YStart = -5.0f;
    frame.m_YEnd = 45.0f;
    frame.m_YStep = 0.5f;
    r = CalcRowCount(c, &frame);
    EXPECT_EQ(r.rows, 100);
    EXPECT_EQ(r.before, 5) << "still written";

    // A step of zero must give no rows instead of a division by zero.
    CUTContext zero = scanOf(0, 100, 0, {});
    EXPECT_EQ(CalcRowCount(zero, nullptr).rows, 0);
}

// Part steps are dropped: 0.95 / 0.1 is 9.5 and counts 9. A step that points away from the end, a
// zero step or an excessive count gives 0.
TEST(LineLayoutRules, PositionsAreWholeSteps) {
    EXPECT_EQ(CountPositions(0.0f, 0.95f, 0.1f), 9);
    EXPECT_EQ(CountPositions(0.0f, 100.5f, 1.0f), 100);
    EXPECT_EQ(CountPositions(100.0f, 0.0f, -1.0f), 100);
    EXPECT_EQ(CountPositions(0.0f, 100.0f, 0.0f), 0);
    EXPECT_EQ(CountPositions(0.0f, 1e30f, 1.0f), 0) << "beyond the limit";
    EXPECT_EQ(CountPositions(10.0f, 0.0f, 1.0f), 0);
}

TEST(LineLayoutRules, ColumnWidths) {
    // Reduces a layout to its widths so that a whole row of columns can be compared at once.
    auto widths = [](std::vector<Kind> kinds, int W) {
        std::vector<int> w;
        for (const Column& c : LayOutColumns(kinds, W))
            w.push_back(c.right - c.left);
        return w;
    };
    // RF, two Peaks and the C-scan in 600 pixels.
    const std::vector<Kind> mixed{Kind::Wave, Kind::Number, Kind::Number, Kind::Cscan};
    // The widths add up to 588, and three gaps of 4 pixels fill the 600.
    EXPECT_EQ(widths(mixed, 600), (std::vector<int>{244, 50, 50, 244}));
    const auto cols = LayOutColumns(mixed, 600);
    // Column 0 is 244 wide and the gap is 4, so column 1 starts at 248.
    EXPECT_EQ(cols[1].left, 248);
    EXPECT_EQ(cols[3].right, 600);
    EXPECT_TRUE(cols[0].scale);
    EXPECT_FALSE(cols[1].scale) << "with a waveform only the waveform and C-scan columns have scales";
    EXPECT_TRUE(cols[3].scale);
    // Only loss-of-signal columns: (W - 4n + 4) / n each.
    EXPECT_EQ(widths({Kind::Loss, Kind::Loss, Kind::Loss}, 308), (std::vector<int>{100, 100, 100}));
    // Numbers and a C-scan without waveforms: all scales, wide C-scan.
    const auto num = LayOutColumns({Kind::Number, Kind::Cscan, Kind::Loss}, 400);
    EXPECT_TRUE(num[0].scale && num[1].scale && num[2].scale);
    EXPECT_EQ(num[2].right - num[2].left, 4) << "scaled down with the others until the total fits";
    EXPECT_EQ(num[2].right, 398);
    // Too narrow a window scales every width down until the total fits.
    const auto tight = LayOutColumns(mixed, 100);
    // Only the upper bound is checked, because scaled widths are cut to whole pixels.
    EXPECT_LE(tight.back().right, 100);
    EXPECT_TRUE(LayOutColumns({}, 100).empty());
}

TEST(LineLayoutRules, PaletteWithContrastAndBrightness) {
    CUTContext c;
    c.SetupDefaults(UT_LINE_SCAN);
    c.SetDefaultTofdColours(128);
    RGBQUAD table[256] = {};
    // Three different background components show that red and blue are not swapped on their way
    // into entry 107.
    BuildPalette(table, c, 0, 0, RGB(250, 251, 252));
    EXPECT_EQ(c.GetAmpColourTable()->GetPaletteOffset(), 42);
    EXPECT_EQ(c.GetDepthColourTable()->GetPaletteOffset(), 10);
    const COLORREF amp0 = c.GetAmpColourTable()->GetColorRef(0);
    EXPECT_EQ(table[42].rgbRed, GetRValue(amp0));
    EXPECT_EQ(table[107].rgbRed, 250);
    EXPECT_EQ(table[107].rgbBlue, 252);
    EXPECT_EQ(table[112].rgbRed, 240);
    EXPECT_EQ(table[113].rgbGreen, 196);
    EXPECT_EQ(table[114].rgbRed, 224);
    EXPECT_EQ(table[115].rgbRed, 0);
    EXPECT_EQ(table[0].rgbRed, 0) << "entry 0 (the weld profile) stays black";
    // Entry 180 is the grey of a zero sample, (128 >> 1) + 116, and serves as the base for the
    // brightness check.
    const int mid = table[180].rgbRed;
    BuildPalette(table, c, 0, 20, RGB(255, 255, 255));
    // 20 percent of 255 is 51, and the sum is limited to 255.
    EXPECT_EQ(table[180].rgbRed, std::min(255, mid + 51)) << "brightness 20 % adds 51";
    BuildPalette(table, c, 50, 0, RGB(255, 255, 255));
    // Entries 116 and 243 are the two ends of the waveform ramp and must still reach black and
    // white.
    EXPECT_EQ(table[116].rgbRed, 0) << "contrast steepens the ramp";
    EXPECT_EQ(table[243].rgbRed, 255);
}

TEST(LineLayoutRules, ZoomRulerColourAndWheel) {
    // Zooming in halves the 400 rows about their centre at 200, giving 100 to 300; zooming out
    // doubles them again within the limit.
    EXPECT_EQ(ZoomIn(CRect(0, 0, 10, 400), 401), CRect(0, 100, 10, 300));
    EXPECT_EQ(ZoomOut(CRect(0, 100, 10, 300), 400), CRect(0, 0, 10, 400));
    EXPECT_EQ(ZoomPercent(400, 200), 200);
    // The sign of the height is ignored: 400 pixels for 800 rows is 50 percent.
    EXPECT_EQ(ZoomPercent(-400, 800), 50);
    EXPECT_EQ(ZoomColour(50), RGB(224, 0, 0));
    EXPECT_EQ(ZoomColour(100), RGB(0, 0, 0));
    EXPECT_EQ(ZoomColour(150), RGB(0, 0, 224));
    // One wheel notch moves a fifth of the visible rows, 20 of 100, and a positive turn moves
    // towards row 0.
    EXPECT_EQ(WheelRows(120, CRect(0, 30, 10, 130), 400), -20);
    // Moving up from row 10 by 20 is refused outright, not shortened to 10.
    EXPECT_EQ(WheelRows(120, CRect(0, 10, 10, 110), 400), 0) << "would pass row 0";
    // A fifth of 390 would be 78 rows, but only 10 remain below.
    EXPECT_EQ(WheelRows(-120, CRect(0, 0, 10, 390), 400), 10) << "limited to the rows below";
}
