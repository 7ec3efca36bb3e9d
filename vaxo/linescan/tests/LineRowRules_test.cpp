// The strip's pixel rules: resampling, the grey ramp, value columns, bar and dot rows kept inside
// their columns, skip folding, title choice, scale styles and the point slice's cross-section.
#include "linescan/LinePointSliceRules.h"
#include "linescan/LineRowRules.h"

#include "outside/corvat/CUTContext.h"
#include "outside/corvat/UTFn3.h"
#include "outside/vunlib/CVunDIB.h"

#include <gtest/gtest.h>

#include <vector>

using namespace linerows;

namespace {

std::vector<BYTE> resample(std::vector<BYTE> src, int m) {
    std::vector<BYTE> dst(size_t(m), 0xEE);
    EXPECT_EQ(ResampleMax(src.data(), int(src.size()), dst.data(), m), m);
    return dst;
}

// A strip image of w x h pixels, every pixel 107.
CVunDIB strip(int w, int h) {
    CVunDIB d;
    d.Create(w, h);
    d.Fill(kBackground);
    return d;
}

std::vector<BYTE> pixels(CVunDIB& d, int row, int from, int to) {
    std::vector<BYTE> out;
    for (int x = from; x < to; ++x)
        out.push_back(d.GetPixelIndex(x, row));
    return out;
}

} // namespace

TEST(LineRowRules, ResampleMaxKeepsTheLargestUnsignedByte) {
    EXPECT_EQ(resample({1, 9, 7, 3}, 2), (std::vector<BYTE>{9, 7}));
    EXPECT_EQ(resample({1, 2, 9, 4, 5}, 2), (std::vector<BYTE>{9, 5})) << "bytes 0-2, then 3-4";
    EXPECT_EQ(resample({4, 8}, 5), (std::vector<BYTE>{4, 4, 4, 8, 8}));
    EXPECT_EQ(resample({3, 1, 2}, 3), (std::vector<BYTE>{3, 1, 2}));
    EXPECT_EQ(resample({0x10, 0xF0}, 1), (std::vector<BYTE>{0xF0})) << "a negative sample outranks";
    BYTE b = 0;
    EXPECT_EQ(ResampleMax(&b, 0, &b, 1), 0);
    EXPECT_EQ(ResampleMax(&b, 1, &b, 0), 0);
}

TEST(LineRowRules, WaveformRowIsTheGreyRampAndStaysInItsColumns) {
    CVunDIB d = strip(12, 2);
    const int8_t samples[3] = {-128, 0, 127};
    paintWaveform(rowOf(&d, 1, 4, 7), samples, 3);
    EXPECT_EQ(pixels(d, 1, 3, 8), (std::vector<BYTE>{107, 116, 180, 243, 107}));
    EXPECT_EQ(pixels(d, 0, 0, 12), std::vector<BYTE>(12, 107)) << "other rows untouched";
    EXPECT_EQ(samplePercent(127), 100);
    EXPECT_EQ(samplePercent(-128), -100);
    EXPECT_EQ(samplePercent(64), 50);
    EXPECT_EQ(samplePercent(-64), -50);
}

TEST(LineRowRules, RowsAreClippedToTheImageAndNarrowColumnsSkipped) {
    CVunDIB d = strip(10, 3);
    EXPECT_FALSE(rowOf(&d, -1, 0, 10));
    EXPECT_FALSE(rowOf(&d, 3, 0, 10));
    EXPECT_FALSE(rowOf(&d, 0, 8, 10)) << "2 pixels";
    EXPECT_FALSE(rowOf(nullptr, 0, 0, 10));
    const Row r = rowOf(&d, 0, 6, 40);
    ASSERT_TRUE(r);
    EXPECT_EQ(r.w, 4);
    const Row l = rowOf(&d, 0, -5, 3);
    ASSERT_TRUE(l);
    EXPECT_EQ(l.w, 3);
}

TEST(LineRowRules, ValueColumnsAndBars) {
    const struct {
        float v, lo, hi;
        int w, x;
    } cases[] = {
        {50, 0, 100, 50, 25},  {0, 0, 100, 50, 1},      {-10, 0, 100, 50, 1}, {1.5f, 0, 100, 50, 1},
        {100, 0, 100, 50, 50}, {1e30f, 0, 100, 50, 50}, {5, 5, 5, 50, -1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(columnOf(c.v, c.lo, c.hi, c.w), c.x) << c.v << " in " << c.lo << ".." << c.hi;

    CVunDIB d = strip(8, 1);
    paintBar(rowOf(&d, 0, 0, 8), 3, 50);
    EXPECT_EQ(pixels(d, 0, 0, 8), (std::vector<BYTE>{50, 50, 50, 114, 114, 114, 114, 114}));
    paintBar(rowOf(&d, 0, 0, 8), 99, 60);
    EXPECT_EQ(pixels(d, 0, 0, 8), std::vector<BYTE>(8, 60));
}

TEST(LineRowRules, DotsAtTheColumnEdgesAndTheLargestIndexAtTheCentre) {
    CVunDIB d = strip(12, 1);
    const Row r = rowOf(&d, 0, 2, 8); // 6 pixels
    r.fill(kEmpty);
    paintDot(r, 1, 60, true); // a value at the minimum sits at column 1: pixels 0 to 2
    EXPECT_EQ(pixels(d, 0, 1, 9), (std::vector<BYTE>{107, 60, 60, 60, 114, 114, 114, 107}));
    paintDot(r, 5, 61, true); // the last column: only itself and its left neighbour
    EXPECT_EQ(pixels(d, 0, 6, 9), (std::vector<BYTE>{61, 61, 107}));
    paintDot(r, 2, 55, true); // lower index at the same centre: the centre keeps 60, the neighbours change
    EXPECT_EQ(pixels(d, 0, 2, 6), (std::vector<BYTE>{60, 55, 60, 55}));
    paintDot(r, 2, 55, false); // the peak plot overwrites
    EXPECT_EQ(pixels(d, 0, 3, 5), (std::vector<BYTE>{55, 55}));
}

TEST(LineRowRules, SkipFoldingOnlyInsideAPositiveThickness) {
    EXPECT_FLOAT_EQ(foldSkip(25.0f, 10.0f), 5.0f);
    EXPECT_FLOAT_EQ(foldSkip(15.0f, 10.0f), 5.0f);
    EXPECT_FLOAT_EQ(foldSkip(14.0f, 10.0f), 6.0f);
    EXPECT_FLOAT_EQ(foldSkip(10.0f, 10.0f), 10.0f);
    EXPECT_FLOAT_EQ(foldSkip(25.0f, 0.0f), 25.0f);
    EXPECT_FLOAT_EQ(foldSkip(25.0f, -3.0f), 25.0f);
}

TEST(LineRowRules, TitlesScalesAndSuffixes) {
    auto width = [](const QString& t) { return int(t.size()) * 10; };
    EXPECT_EQ(chooseTitle({"Chan 3 - Peaks", "#3 - Pks", "#3"}, width, 100), "#3 - Pks");
    EXPECT_EQ(chooseTitle({"Chan 3 - Peaks", "#3"}, width, 5), "#3") << "the last one anyway";
    EXPECT_EQ(chooseTitle({}, width, 5), QString());
    int digits = 0;
    EXPECT_EQ(scaleStyle(200, 0, 100, &digits), 0x481u);
    EXPECT_EQ(digits, 2);
    EXPECT_EQ(scaleStyle(200, 0, 4, &digits), 0x4A1u);
    EXPECT_EQ(digits, 4);
    EXPECT_EQ(scaleEndText(0, "%"), "0%");
    EXPECT_EQ(scaleEndText(100, "%"), "100%");
    EXPECT_EQ(scaleEndText(12.34f, "mm"), "12.3mm");
    EXPECT_EQ(depthSuffix(12.0f), " 12mm");
    EXPECT_EQ(depthSuffix(12.3f), " 12.3mm");
    EXPECT_EQ(depthSuffix(0.0f), QString());
}

namespace {

// A context whose amplitude colours start at palette index 42; channel 2 has skip correction.
CUTContext sliceContext() {
    CUTContext c;
    c.SetupDefaults(UT_LINE_SCAN);
    c.GetAmpColourTable()->SetPaletteOffset(42);
    c.GetGeometry()->SetThickness(10.0f);
    c.GetChannel(2)->SetFlags(1);
    return c;
}

UTFn2 hit(int8_t channel, float x, float depth, uint8_t amplitude) {
    UTFn2 p{};
    p.m_ChannelID = channel;
    p.m_Flags = PEAK_HIT;
    p.m_Amplitude = amplitude;
    p.m_PlateX = x;
    p.m_Depth = depth;
    return p;
}

} // namespace

TEST(LinePointSliceRules, PeaksFoldByTheSkipAndTheLargestIndexWins) {
    CUTContext c = sliceContext();
    CVunDIB d;
    d.Create(20, 20); // plate X 0..20 and depth 0..20: one pixel per unit
    const linepoint::Ranges r{0.0f, 20.0f, 0.0f, 20.0f};
    UTFn3 row;
    row.Insert(hit(2, 5.0f, 14.0f, 90));  // folded to 6
    row.Insert(hit(2, 12.0f, 25.0f, 90)); // folded to 5
    row.Insert(hit(1, 0.0f, 3.0f, 30));   // at the minimum: column 0 and 1
    row.Insert(hit(1, 19.5f, 8.0f, 30));  // the last column: itself and its left neighbour
    linepoint::paintRow(d, nullptr, 0, &row, &c, r);
    const BYTE high = BYTE(c.GetAmpColourTable()->CalcColour(90));
    const BYTE low = BYTE(c.GetAmpColourTable()->CalcColour(30));
    ASSERT_GT(high, low);
    EXPECT_EQ(d.GetPixelIndex(5, 6), high);
    EXPECT_EQ(d.GetPixelIndex(5, 7), high) << "a dot is two rows high";
    EXPECT_EQ(d.GetPixelIndex(5, 8), kEmpty);
    EXPECT_EQ(d.GetPixelIndex(12, 5), high);
    EXPECT_EQ(d.GetPixelIndex(0, 3), low);
    EXPECT_EQ(d.GetPixelIndex(1, 3), low);
    EXPECT_EQ(d.GetPixelIndex(2, 3), kEmpty);
    EXPECT_EQ(d.GetPixelIndex(19, 8), low);
    EXPECT_EQ(d.GetPixelIndex(18, 8), low);
    EXPECT_EQ(d.GetPixelIndex(17, 8), kEmpty);

    // A weaker peak on the same pixel leaves the stronger index at the centre.
    row.Insert(hit(1, 5.0f, 6.0f, 30));
    linepoint::paintRow(d, nullptr, 0, &row, &c, r);
    EXPECT_EQ(d.GetPixelIndex(5, 6), high);

    // Without a depth range no peak is placed (the division is guarded), only the background.
    linepoint::paintRow(d, nullptr, 0, &row, &c, {0.0f, 20.0f, 0.0f, 0.0f});
    EXPECT_EQ(d.GetPixelIndex(5, 6), kEmpty);
    linepoint::paintRow(d, nullptr, 0, &row, &c, {4.0f, 4.0f, 0.0f, 20.0f});
    EXPECT_EQ(d.GetPixelIndex(5, 6), kEmpty);
}

TEST(LinePointSliceRules, WeldProfileSkipsTheTopSegmentAndIsClipped) {
    CVunDIB d;
    d.Create(20, 20);
    const linepoint::Ranges r{0.0f, 20.0f, 0.0f, 20.0f};
    // Top edge (0,0)-(10,0), down to (10,10), far off to the right, and a fourth vertex at depth 15.
    const float v[8] = {0, 0, 10, 0, 10, 10, 5000, 15};
    int px[24] = {};
    const int n = linepoint::overlayPixels(v, 8, r, 20, 20, px);
    ASSERT_EQ(n, 8);
    EXPECT_EQ(px[6], 5000);
    EXPECT_EQ(px[7], 15);
    linepoint::paintRow(d, px, n, nullptr, nullptr, r);
    EXPECT_EQ(d.GetPixelIndex(5, 0), kEmpty) << "the top segment is not drawn";
    EXPECT_EQ(d.GetPixelIndex(10, 5), kOverlay);
    EXPECT_EQ(d.GetPixelIndex(19, 10), kOverlay) << "clipped at the display's edge";
    EXPECT_EQ(d.GetPixelIndex(0, 15), kOverlay) << "the fourth vertex's line crosses the display";
    EXPECT_EQ(d.GetPixelIndex(19, 15), kOverlay);
    EXPECT_EQ(linepoint::overlayPixels(v, 8, {0, 0, 0, 20}, 20, 20, px), 0) << "no X range";
}
