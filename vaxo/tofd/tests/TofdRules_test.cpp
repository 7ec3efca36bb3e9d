// The TOFD view's pure rules: image indexes and stride, colour table, interpolated fill, slice traces,
// layout splits, axes and sample times.
#include "tofd/TofdAcquisition.h"
#include "tofd/TofdFillRules.h"
#include "tofd/TofdImageRules.h"
#include "tofd/TofdLayoutRules.h"
#include "tofd/TofdSliceRules.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

// The 256 sample values share 128 palette entries, 116 to 243, two to an entry: 116 + (s + 128) /
// 2 in integers. So -1 gives 116 + 127 / 2 = 179, while 0 and 1 both give 116 + 64 = 180.
TEST(TofdImage, SampleIndexes) {
    struct {
        int s;
        int index;
    } const cases[] = {{-128, 116}, {-127, 116}, {-1, 179}, {0, 180}, {1, 180}, {126, 243}, {127, 243}};
    for (const auto& c : cases)
        EXPECT_EQ(tofdimage::sampleIndex(c.s), c.index) << c.s;
}

// The samples lie A-scan after A-scan (c * N + r) and the image lies row after row (r * stride +
// c), so building the image is a transpose. With M = 5, a stride rounded up to 8 would put row 1
// at byte 8 instead of byte 5.
TEST(TofdImage, RowStrideIsExactlyTheAscanCountWhenMIsNotAMultipleOfFour) {
    const int M = 5, N = 3;
    std::vector<int8_t> s(M * N);
    for (int c = 0; c < M; ++c)
        for (int r = 0; r < N; ++r)
            s[c * N + r] = int8_t(c * 40 - 100 + r);
    // The buffer has 24 bytes and the image needs 15, which leaves 9 guard bytes. The samples run
    // from -100 to 62, so their indexes stay between 130 and 211 and cannot be mistaken for the
    // guard value 0xEE (238).
    std::vector<BYTE> bits(8 * N, 0xEE);
    ASSERT_TRUE(tofdimage::buildImage(s.data(), M, N, bits.data(), M));
    for (int c = 0; c < M; ++c)
        for (int r = 0; r < N; ++r)
            EXPECT_EQ(bits[r * M + c], tofdimage::sampleIndex(c * 40 - 100 + r)) << c << "," << r;
    // Nothing beyond M x N bytes is written.
    for (size_t i = M * N; i < bits.size(); ++i)
        EXPECT_EQ(bits[i], 0xEE);

    // A padded copy uses its own stride and leaves the padding alone.
    std::vector<BYTE> padded(8 * N, 0xEE);
    ASSERT_TRUE(tofdimage::buildImage(s.data(), M, N, padded.data(), 8));
    // Row 1, column 4 holds sample 4 * 40 - 100 + 1 = 61, index 116 + 189 / 2 = 210. The byte
    // after it is the first padding byte of that row.
    EXPECT_EQ(padded[8 + 4], tofdimage::sampleIndex(4 * 40 - 100 + 1));
    EXPECT_EQ(padded[8 + 5], 0xEE);
}

TEST(TofdImage, TheImageIsEverySamplesIndexWhateverTheShape) {
    // Shapes below, at and beyond the blocks the image is built in, with rows wider than the image.
    struct Shape {
        int M, N, stride;
    } const shapes[] = {{1, 1, 1},   {15, 15, 15},  {16, 16, 16}, {17, 17, 20},
                        {33, 40, 33}, {100, 31, 105}, {64, 1024, 64}, {130, 48, 131}};
    for (const Shape& shape : shapes) {
        SCOPED_TRACE(::testing::Message() << shape.M << " x " << shape.N << " / " << shape.stride);
        std::vector<int8_t> s(size_t(shape.M) * shape.N);
        for (size_t i = 0; i < s.size(); ++i)
            s[i] = int8_t(uint8_t(i * 53 + i / 7)); // every value from -128 to 127 comes up
        // The eight bytes after the last row are guards: a write that runs past the final row
        // shows up there, even for shapes whose stride equals M.
        std::vector<BYTE> bits(size_t(shape.stride) * shape.N + 8, 0xEE);
        ASSERT_TRUE(tofdimage::buildImage(s.data(), shape.M, shape.N, bits.data(), shape.stride));
        for (int r = 0; r < shape.N; ++r) {
            // The loop runs over the stride and not over M, so the padding is checked in each row
            // as well. For 17 x 17 with stride 20, columns 17 to 19 must still hold 0xEE.
            for (int c = 0; c < shape.stride; ++c) {
                const BYTE want = c < shape.M ? tofdimage::sampleIndex(s[size_t(c) * shape.N + r]) : BYTE(0xEE);
                ASSERT_EQ(bits[size_t(r) * shape.stride + c], want) << c << "," << r;
            }
        }
        for (size_t i = size_t(shape.stride) * shape.N; i < bits.size(); ++i)
            ASSERT_EQ(bits[i], 0xEE);
    }
}

// Two routes must end in the same bytes. On one, CopyAscan stores each A-scan in the record and
// paints its column, then buildUnpaintedColumns completes the image; on the other, buildImage
// makes the whole image from the finished record.
TEST(TofdImage, AnImagePaintedColumnByColumnAndCompletedEqualsTheRebuild) {
    // Shapes: widths that are and are not multiples of four, one row, painted runs at either end, in
    // the middle and none at all, and A-scans shorter than N (their rest is zero).
    struct Shape {
        const char* name;
        int M, N;
        // The order matters where a column comes twice: in "gaps-and-a-reversal" column 6 is
        // written fifth and again ninth, and the image must show the second A-scan.
        std::vector<int> painted; // columns, in the order the worker wrote them
    } const shapes[] = {
        {"all", 7, 5, {0, 1, 2, 3, 4, 5, 6}},
        {"none", 9, 3, {}},
        {"one-row", 70, 1, {3, 4, 5, 69}},
        {"head", 130, 17, {0, 1, 2, 3, 4, 5, 6, 7}},
        {"gaps-and-a-reversal", 200, 64, {0, 1, 2, 5, 6, 9, 8, 7, 6, 150, 199}},
        {"tail", 66, 9, {60, 61, 62, 63, 64, 65}},
    };
    for (const Shape& shape : shapes) {
        SCOPED_TRACE(shape.name);
        const int M = shape.M, N = shape.N;
        // The record starts at zero, so columns that are never painted hold zero samples. Their
        // image bytes must therefore become sampleIndex(0), 180, and not stay at the fill value.
        std::vector<int8_t> record(size_t(M) * N, 0);
        std::vector<BYTE> painted(size_t(M), 0);
        // The buffer is sized for rows rounded up to four bytes, but the stride passed on is M.
        // For 7 x 5 that is 40 bytes with 35 in use, and the last 5 must keep the fill value.
        std::vector<BYTE> image(size_t((M + 3) & ~3) * N, BYTE(tofdimage::kRampLast));
        // The pass number goes into both the payload length and its values, so a column written
        // twice gets different data: the two writes of column 6 are passes 4 and 8, whose bytes
        // differ by 4 * 13 = 52.
        int pass = 0;
        for (int c : shape.painted) {
            // A payload of fewer samples than N now and then; a rewritten column takes the new A-scan.
            const int n = (c + pass) % 3 == 0 ? N / 2 : N;
            // A payload is a four-byte sample count followed by that many samples. In "one-row" N
            // / 2 is 0, so columns 3 and 69 arrive as a bare count with no samples at all.
            std::vector<BYTE> payload(4 + size_t(n));
            std::memcpy(payload.data(), &n, 4);
            for (int j = 0; j < n; ++j)
                payload[4 + size_t(j)] = BYTE(c * 31 + j * 7 + pass * 13);
            TofdAcquisition::CopyAscan(payload.data(), int(payload.size()), record.data() + size_t(c) * N, N,
                                       image.data(), M, c);
            // The flag must be set for each column CopyAscan has written, since the flags are how
            // buildUnpaintedColumns learns which columns are still missing.
            painted[size_t(c)] = 1;
            ++pass;
        }
        ASSERT_TRUE(tofdimage::buildUnpaintedColumns(record.data(), M, N, image.data(), M, painted.data()));
        // The rebuild starts from the same fill value as the painted image. The comparison covers
        // the whole buffers, so the bytes beyond M x N have to match too.
        std::vector<BYTE> rebuilt(image.size(), BYTE(tofdimage::kRampLast));
        ASSERT_TRUE(tofdimage::buildImage(record.data(), M, N, rebuilt.data(), M));
        EXPECT_TRUE(image == rebuilt);
    }
    std::vector<int8_t> s(4);
    std::vector<BYTE> bits(4), flags(2, 0);
    // The flags are required, and the stride must be at least M: null flags are refused, and so is
    // a stride of 1 for a width of 2.
    EXPECT_FALSE(tofdimage::buildUnpaintedColumns(s.data(), 2, 2, bits.data(), 2, nullptr));
    EXPECT_FALSE(tofdimage::buildUnpaintedColumns(s.data(), 2, 2, bits.data(), 1, flags.data()));
}

// A null sample pointer, a zero width, a zero height and a stride below the width each make
// buildImage return false, so callers have to check the result before they use the image.
TEST(TofdImage, RefusesEmptyOrNarrowInput) {
    std::vector<int8_t> s(4);
    std::vector<BYTE> bits(4);
    EXPECT_FALSE(tofdimage::buildImage(nullptr, 2, 2, bits.data(), 2));
    EXPECT_FALSE(tofdimage::buildImage(s.data(), 0, 2, bits.data(), 2));
    EXPECT_FALSE(tofdimage::buildImage(s.data(), 2, 0, bits.data(), 2));
    EXPECT_FALSE(tofdimage::buildImage(s.data(), 2, 2, bits.data(), 1));
}

TEST(TofdPalette, ContrastAndBrightnessAtTheirLimits) {
    std::vector<COLORREF> grey(128);
    // Each channel follows its own formula, so a swap of red and blue between COLORREF and RGBQUAD
    // would show. At j = 10 the colour is (20, 21, 235).
    for (int j = 0; j < 128; ++j)
        grey[j] = RGB(j * 2, j * 2 + 1, 255 - j * 2);
    RGBQUAD table[256] = {};
    table[112].rgbRed = 9; // left alone
    // With contrast and brightness both 0 the colours reach entries 116 to 243 unchanged.
    tofdimage::buildColourTable(table, grey.data(), 128, 0, 0);
    for (int j = 0; j < 128; ++j) {
        EXPECT_EQ(table[116 + j].rgbRed, j * 2) << j;
        EXPECT_EQ(table[116 + j].rgbGreen, j * 2 + 1) << j;
        EXPECT_EQ(table[116 + j].rgbBlue, 255 - j * 2) << j;
    }
    // Entries below the ramp are fixed colours that the slice strips draw with: 107 is their
    // background, 108 the RF trace, 109 the grid dots, 110 the echodynamic line and 111 its fill.
    // Changing an index here means changing the slice rules too.
    EXPECT_EQ(table[107].rgbRed, 255);
    EXPECT_EQ(table[108].rgbGreen, 140);
    EXPECT_EQ(table[109].rgbBlue, 160);
    EXPECT_EQ(table[110].rgbBlue, 128);
    EXPECT_EQ(table[111].rgbBlue, 192);
    EXPECT_EQ(table[115].rgbRed, 0);
    EXPECT_EQ(table[112].rgbRed, 9);

    // Contrast 100 behaves as 99: a steep slope of about 127.
    EXPECT_NEAR(tofdimage::contrastSlope(99), 127.3f, 0.5f);
    EXPECT_EQ(tofdimage::contrastSlope(100), tofdimage::contrastSlope(99));
    RGBQUAD hard[256] = {};
    tofdimage::buildColourTable(hard, grey.data(), 128, 100, 0);
    EXPECT_EQ(hard[116 + 10].rgbRed, 0);    // 20 -> far below 127
    EXPECT_EQ(hard[116 + 100].rgbRed, 255); // 200 -> far above
    // Contrast -100 flattens everything to 127.
    RGBQUAD flat[256] = {};
    // The two entries checked start far apart, red 0 at entry 116 and blue 255 - 254 = 1 at entry
    // 243, and both must land on 127.
    tofdimage::buildColourTable(flat, grey.data(), 128, -100, 0);
    EXPECT_EQ(flat[116].rgbRed, 127);
    EXPECT_EQ(flat[243].rgbBlue, 127);
    // Brightness +100 adds 255: all white; -100 all black.
    RGBQUAD white[256] = {}, black[256] = {};
    tofdimage::buildColourTable(white, grey.data(), 128, 0, 100);
    tofdimage::buildColourTable(black, grey.data(), 128, 0, -100);
    for (int j = 116; j <= 243; ++j) {
        // A channel is a byte, so the sum reaches 765 only if all three are 255, and in the black
        // table it is 0 only if all three are 0.
        EXPECT_EQ(white[j].rgbRed + white[j].rgbGreen + white[j].rgbBlue, 3 * 255) << j;
        EXPECT_EQ(black[j].rgbRed + black[j].rgbGreen + black[j].rgbBlue, 0) << j;
    }
    // Brightness truncates toward zero: 1 % is 2.
    EXPECT_EQ(tofdimage::adjustChannel(100, 1.0f, 1), 102);
    EXPECT_EQ(tofdimage::adjustChannel(100, 1.0f, -1), 98);
}

// The colour count limits how much of the ramp is filled. One colour reaches entry 116, and entry
// 117 still reads 0 rather than something taken from beyond the array.
TEST(TofdPalette, ShortTableLeavesTheRestBlack) {
    const COLORREF one[1] = {RGB(10, 20, 30)};
    RGBQUAD table[256] = {};
    tofdimage::buildColourTable(table, one, 1, 0, 0);
    EXPECT_EQ(table[116].rgbGreen, 20);
    EXPECT_EQ(table[117].rgbGreen, 0);
}

TEST(TofdTime, SampleToTimeAndGateStart) {
    // Samples divided by MHz give microseconds, to which the start time is added: 250 / 100 + 3 =
    // 5.5.
    EXPECT_FLOAT_EQ(tofdimage::sampleToTime(250.0f, 100.0f, 3.0f), 5.5f);
    EXPECT_FLOAT_EQ(tofdimage::sampleToTime(0.5f, 50.0f, 0.0f), 0.01f);
    EXPECT_FLOAT_EQ(tofdimage::sampleToTime(10.0f, 0.0f, 2.0f), 2.0f); // no frequency: no division
    // A gate start in mm is turned into a there-and-back time: 2 * 5.92 mm at 5.92 mm per µs is 2
    // µs. A velocity of 0 gives 0 instead of a division by zero.
    EXPECT_FLOAT_EQ(tofdimage::gateStartToTime(5.92f, 5920.0f), 2.0f);
    EXPECT_FLOAT_EQ(tofdimage::gateStartToTime(5.0f, 0.0f), 0.0f);
    // Full scale is 127 and the result is cut toward zero: -128 * 100 / 127 is -100.8, giving
    // -100, and -1 gives 0 rather than -1.
    EXPECT_EQ(tofdimage::amplitudePercent(127), 100);
    EXPECT_EQ(tofdimage::amplitudePercent(-128), -100);
    EXPECT_EQ(tofdimage::amplitudePercent(-1), 0);
    EXPECT_EQ(tofdimage::amplitudePercent(64), 50);
}

// Column i (from 1) ends at i * pixels / columns, rounded up. For 4 columns in 10 pixels, 2.5, 5,
// 7.5 and 10 become 3, 5, 8 and 10, so the widths are 3, 2, 3 and 2 and the last end is the full
// width.
TEST(TofdFill, ColumnShareOutRoundsRemaindersUp) {
    EXPECT_EQ(tofdfill::columnEnds(3, 7), (std::vector<int>{3, 5, 7}));
    EXPECT_EQ(tofdfill::columnEnds(2, 2), (std::vector<int>{1, 2}));
    EXPECT_EQ(tofdfill::columnEnds(4, 10), (std::vector<int>{3, 5, 8, 10}));
    EXPECT_TRUE(tofdfill::columnEnds(0, 10).empty());
}

TEST(TofdFill, VerticalRampFromThePreviousSampleRow) {
    // Two columns x two rows into 4 x 6 pixels: rows [0, 3) for row 0, [3, 6) ramp toward row 1.
    const BYTE data[] = {120, 200, 180, 100};
    std::vector<BYTE> bits(8 * 6, 0);
    tofdfill::Source src{data, 2, 0, 0, 2, 2};
    // The window starts at x = 1 and is 4 wide, so source column 0 covers pixels 1 and 2, and
    // column 1 covers pixels 3 and 4. The clip is the whole bitmap, so pixels 0 and 5 stay 0
    // because of the window alone.
    tofdfill::Target dst{bits.data(), 8, 1, 0, 4, 6, 0, 0, 8, 6};
    tofdfill::interpolatedFill(src, dst);
    auto px = [&](int x, int y) { return int(bits[y * 8 + x]); };
    for (int y = 0; y < 3; ++y) {
        EXPECT_EQ(px(1, y), 120);
        EXPECT_EQ(px(3, y), 200);
    }
    // Column 0: 120 + k x 60 / 3; column 1: 200 + k x (-100) / 3, toward zero.
    EXPECT_EQ(px(1, 3), 120);
    // In the second band k runs from 0 to 2, so the ramp starts at the previous row's value and
    // stops short of its own: 120, 140, 160, with 180 not reached.
    EXPECT_EQ(px(2, 4), 140);
    EXPECT_EQ(px(1, 5), 160);
    EXPECT_EQ(px(3, 3), 200);
    // 200 - 100 / 3 is 200 - 33 = 167, and one row lower 200 - 200 / 3 is 200 - 66 = 134. The step
    // is cut before it is added.
    EXPECT_EQ(px(4, 4), 167);
    EXPECT_EQ(px(3, 5), 134);
    EXPECT_EQ(px(0, 0), 0); // left of the window
    EXPECT_EQ(px(5, 0), 0); // right of the window
}

TEST(TofdFill, ClipAndSourceOffset) {
    const BYTE data[] = {1, 2, 3, 4, 5, 6, 7, 8, 9}; // 3 x 3
    std::vector<BYTE> bits(4 * 4, 0);
    // Cells (1..2, 1..2) magnified into 4 x 4, only pixel columns [2, 4) and rows [0, 2) written.
    tofdfill::Source src{data, 3, 1, 1, 2, 2};
    tofdfill::Target dst{bits.data(), 4, 0, 0, 4, 4, 2, 0, 4, 2};
    tofdfill::interpolatedFill(src, dst);
    // Pixel columns 2 and 3 show source column 2, and pixel rows 0 and 1 show source row 1, whose
    // value is 6. The first visible row is flat: it does not ramp from the 3 in the source row
    // above it.
    EXPECT_EQ(bits[0 * 4 + 2], 6);
    EXPECT_EQ(bits[1 * 4 + 3], 6);
    EXPECT_EQ(bits[0 * 4 + 1], 0);
    EXPECT_EQ(bits[2 * 4 + 2], 0);
}

// Builds adjoining half-open pixel spans, one for each A-scan or sample from first onwards:
// spansOf(0, 3, 4) gives [0, 4), [4, 8) and [8, 12).
tofdslice::Trace spansOf(int first, int count, int width) {
    tofdslice::Trace t;
    t.first = first;
    for (int i = 0; i < count; ++i)
        t.spans.push_back({i * width, (i + 1) * width});
    return t;
}

// A strip of palette indexes for the slice functions to draw into, filled with the background 107.
// The bitmap bm points into bits, so bits must not be resized while bm is in use.
struct Strip {
    int w, h;
    std::vector<BYTE> bits;
    tofdslice::Bitmap bm;
    Strip(int width, int height) : w(width), h(height), bits(size_t(width * height), 107) {
        bm = {bits.data(), w, h, w};
    }
    int at(int x, int y) const { return bits[size_t(y * w + x)]; }
    // Searches from the top, so for a vertical run of one colour it returns the upper end; -1
    // means that the column does not contain the colour.
    int rowOf(int x, int colour) const {
        for (int y = 0; y < h; ++y)
            if (at(x, y) == colour)
                return y;
        return -1;
    }
    int columnOf(int y, int colour) const {
        for (int x = 0; x < w; ++x)
            if (at(x, y) == colour)
                return x;
        return -1;
    }
};

TEST(TofdSlice, RfTracesOfTheExtremes) {
    // Three A-scans of one sample: -128, 0, +127.
    const int8_t s[] = {-128, 0, 127};
    tofdslice::Samples samples{s, 3, 1};
    Strip row(12, 21);
    // The 256 amplitudes are spread over rows 20 to 0 as 20 - (s + 128) * 20 / 255. A zero sample
    // therefore lies at row 10, and the join at x = 4 runs between rows 20 and 10, through row 15.
    tofdslice::drawRowTrace(row.bm, samples, 0, spansOf(0, 3, 4));
    EXPECT_EQ(row.at(1, 20), 108); // -128 at the bottom row
    EXPECT_EQ(row.at(9, 0), 108);  // +127 at the top row
    EXPECT_EQ(row.at(5, 20 - 128 * 20 / 255), 108);
    EXPECT_EQ(row.at(4, 15), 108); // joined vertically at the span start
    EXPECT_EQ(row.at(5, 15), 107);

    // One A-scan down three samples: -128 at the left edge, +127 at the right edge.
    tofdslice::Samples down{s, 1, 3};
    for (bool interpolate : {false, true}) {
        // Here amplitude runs across the 21 columns and the samples run down, four rows each. The
        // end values must reach the edge columns with and without interpolation.
        Strip col(21, 12);
        auto t = spansOf(0, 3, 4);
        t.interpolate = interpolate;
        tofdslice::drawAscanTrace(col.bm, down, 0, t);
        EXPECT_EQ(col.at(0, 1), 108) << interpolate;
        EXPECT_EQ(col.at(20, 11), 108) << interpolate;
    }
}

TEST(TofdSlice, EchodynamicOfZerosLiesOnTheBaseline) {
    std::vector<int8_t> zeros(4 * 5, 0);
    tofdslice::Samples samples{zeros.data(), 4, 5};
    for (bool interpolate : {false, true}) {
        Strip h(16, 10);
        auto t = spansOf(0, 4, 4);
        t.interpolate = interpolate;
        // An echodynamic plots magnitude from a baseline, not signed amplitude, so zero lies on
        // the bottom row here and in column 0 in the depth strip, not in the middle as in an RF
        // trace.
        tofdslice::drawScanEchodynamic(h.bm, samples, 0, 5, false, t);
        for (int x = 0; x < 16; ++x)
            EXPECT_EQ(h.rowOf(x, 110), 9) << x << " " << interpolate;
        Strip v(10, 20);
        auto tv = spansOf(0, 5, 4);
        tv.interpolate = interpolate;
        tofdslice::drawDepthEchodynamic(v.bm, samples, 0, 4, false, tv);
        for (int y = 0; y < 20; ++y)
            EXPECT_EQ(v.columnOf(y, 110), 0) << y << " " << interpolate;
    }
}

TEST(TofdSlice, EchodynamicMaximumOverTheVisibleRowsOnly) {
    // A-scan 0: samples {10, -128, 0}; A-scan 1: {64, 0, 0}.
    const int8_t s[] = {10, -128, 0, 64, 0, 0};
    tofdslice::Samples samples{s, 2, 3};
    // The magnitude is scaled to size - 1 and cut: 64 * 10 / 127 is 5, and 128 * 10 / 127 is still
    // 10, so -128 stays inside a strip of 11.
    EXPECT_EQ(tofdslice::echoValue(-128, 11), 10);
    EXPECT_EQ(tofdslice::echoValue(127, 11), 10);
    EXPECT_EQ(tofdslice::echoValue(64, 11), 5);
    Strip h(4, 11);
    tofdslice::drawScanEchodynamic(h.bm, samples, 0, 3, false, spansOf(0, 2, 2));
    EXPECT_EQ(h.rowOf(0, 110), 0); // full scale from -128
    EXPECT_EQ(h.rowOf(3, 110), 5);
    Strip visible(4, 11);
    // The sample range is half-open, so [0, 1) leaves out the -128 in row 1. The maximum is then
    // 10, and 10 * 10 / 127 = 0 puts the line on the bottom row.
    tofdslice::drawScanEchodynamic(visible.bm, samples, 0, 1, false, spansOf(0, 2, 2));
    EXPECT_EQ(visible.rowOf(0, 110), 10 - 10 * 10 / 127);
    // Filled: the span is filled from y down to the bottom.
    Strip filled(4, 11);
    tofdslice::drawScanEchodynamic(filled.bm, samples, 0, 3, true, spansOf(0, 2, 2));
    EXPECT_EQ(filled.at(3, 4), 107);
    EXPECT_EQ(filled.at(3, 5), 111);
    EXPECT_EQ(filled.at(3, 10), 111);
    EXPECT_EQ(filled.at(0, 0), 111);
    // Filled with interpolation: everything beneath the line.
    Strip line(4, 11);
    auto t = spansOf(0, 2, 2);
    t.interpolate = true;
    tofdslice::drawScanEchodynamic(line.bm, samples, 0, 3, true, t);
    EXPECT_EQ(line.at(3, 10), 111);
    EXPECT_EQ(line.at(3, 5), 111);
    EXPECT_EQ(line.at(3, 3), 107);
    // Read-out of the largest magnitude.
    EXPECT_EQ(tofdslice::maxPercentAtColumn(samples, 0, 0, 3), 100);
    EXPECT_EQ(tofdslice::maxPercentAtRow(samples, 0, 0, 2), 50);
}

TEST(TofdSlice, SpansBeyondTheBitmapDrawNothing) {
    const int8_t s[] = {127, 127};
    tofdslice::Samples samples{s, 2, 1};
    Strip h(8, 8);
    tofdslice::Trace t;
    t.first = 0;
    // The bitmap is 8 wide, so a span starting at 8 lies just outside it. Such spans must be
    // skipped, because byte 8 of a row is already the start of the next one.
    t.spans = {{8, 12}, {12, 16}};
    tofdslice::drawRowTrace(h.bm, samples, 0, t);
    tofdslice::drawScanEchodynamic(h.bm, samples, 0, 1, true, t);
    for (BYTE b : h.bits)
        EXPECT_EQ(b, 107);
}

TEST(TofdSlice, GridDots) {
    Strip h(20, 9);
    // The first list holds x positions and the second y positions. The dots of the two directions
    // start at different offsets: column 5 has dots at rows 0 and 4, and row 6 has them at columns
    // 2 and 10.
    tofdslice::gridAlongScan(h.bm, {0, 5}, {0, 6});
    EXPECT_EQ(h.at(5, 0), 109);
    EXPECT_EQ(h.at(5, 4), 109);
    EXPECT_EQ(h.at(5, 1), 107);
    EXPECT_EQ(h.at(0, 0), 107); // tick 0 draws nothing
    EXPECT_EQ(h.at(2, 6), 109);
    EXPECT_EQ(h.at(10, 6), 109);
    EXPECT_EQ(h.at(3, 6), 107);
    Strip v(9, 20);
    // The lists are still x, then y, but the offsets change sides: row 5 now has dots at columns 0
    // and 4, and column 6 at rows 1 and 9.
    tofdslice::gridAlongDepth(v.bm, {0, 6}, {0, 5});
    EXPECT_EQ(v.at(0, 5), 109);
    EXPECT_EQ(v.at(4, 5), 109);
    EXPECT_EQ(v.at(6, 1), 109);
    EXPECT_EQ(v.at(6, 9), 109);
    EXPECT_EQ(v.at(6, 2), 107);
}

TEST(TofdLayout, SwatchAndSliceSplits) {
    const CRect client(0, 0, 1000, 800);
    auto none = tofdlayout::split(client, false, false, false);
    EXPECT_EQ(none.plot, client);
    EXPECT_TRUE(none.swatch.IsRectEmpty());
    auto all = tofdlayout::split(client, true, true, true);
    // The swatch takes the bottom 30 pixels and a gap of 5 follows, so the client area ends at
    // 765. The plot shares are taken from that reduced area: 765 * 70 / 100 is 535.
    EXPECT_EQ(all.swatch, CRect(0, 770, 1000, 800));
    EXPECT_EQ(all.client, CRect(0, 0, 1000, 765));
    EXPECT_EQ(all.plot, CRect(0, 0, 700, 765 * 70 / 100));
    auto horz = tofdlayout::split(CRect(0, 0, 333, 101), false, true, false);
    // The horizontal slice takes only height and the vertical one only width, each leaving 70 %
    // cut to whole pixels: 101 gives 70 and 333 gives 233.
    EXPECT_EQ(horz.plot, CRect(0, 0, 333, 70));
    auto vert = tofdlayout::split(CRect(0, 0, 333, 101), false, false, true);
    EXPECT_EQ(vert.plot, CRect(0, 0, 233, 101));
}

TEST(TofdLayout, AxesOfEachUnitMode) {
    tofdlayout::AxisInputs in;
    in.ascans = 200;
    in.samples = 500;
    in.scanStart = 10.0f;
    in.scanEnd = 210.0f;
    in.firstSampleTime = 4.0f;
    // The time axis ends at the first sample time plus samples / frequency: 4 + 500 / 50 = 14 µs.
    in.digFreq = 50.0f;
    in.depthStart = 2.0f;
    in.depthEnd = 30.0f;
    struct {
        bool horizontal;
        int mode;
        float min, max;
        const char* caption;
        const char* unit;
        int decimals, digits;
    } const cases[] = {
        {true, 0, 0, 200, "Lines", "line", 0, 0},       {true, 3, 10, 210, "Distance (mm)", "mm", 1, 5},
        {false, 1, 0, 500, "Samples", "samp", 0, 0},    {false, 2, 4, 14, "Time (\u00b5s)", "\u00b5s", 3, 5},
        {false, 3, 2, 30, "Distance (mm)", "mm", 1, 5},
    };
    for (const auto& c : cases) {
        auto a = c.horizontal ? tofdlayout::horizontalAxis(c.mode, in) : tofdlayout::verticalAxis(c.mode, in);
        EXPECT_TRUE(a.valid);
        EXPECT_FLOAT_EQ(a.min, c.min) << c.caption;
        EXPECT_FLOAT_EQ(a.max, c.max) << c.caption;
        EXPECT_EQ(a.caption, QString::fromUtf8(c.caption));
        EXPECT_EQ(a.unit, QString::fromUtf8(c.unit));
        EXPECT_EQ(a.decimals, c.decimals);
        EXPECT_EQ(a.digits, c.digits);
    }
    // The mode numbers are shared by both axes but not all fit both: samples (1) has no horizontal
    // axis and lines (0) no vertical one. Callers must check valid before using the range.
    EXPECT_FALSE(tofdlayout::horizontalAxis(1, in).valid);
    EXPECT_FALSE(tofdlayout::verticalAxis(0, in).valid);
}

TEST(TofdLayout, ScanMarkerInTheUnitsOfTheHorizontalScale) {
    tofdlayout::AxisInputs in;
    in.ascans = 200;
    in.scanStart = 10.0f;
    in.scanEnd = 110.0f; // 0.5 mm per A-scan
    EXPECT_FLOAT_EQ(tofdlayout::scanMarkerValue(tofdlayout::UnitLines, in, 35.0f), 50.0f);
    EXPECT_FLOAT_EQ(tofdlayout::scanMarkerValue(tofdlayout::UnitDistance, in, 35.0f), 35.0f);
    in.scanEnd = in.scanStart; // no scan range: no division by zero
    EXPECT_FLOAT_EQ(tofdlayout::scanMarkerValue(tofdlayout::UnitLines, in, 35.0f), 0.0f);
}

TEST(TofdLayout, ScaleColoursAndSwatchEntries) {
    // A value above the second argument is red, one below it is blue, and an equal one is black.
    EXPECT_EQ(tofdlayout::scaleColour(200, 100), RGB(224, 0, 0));
    EXPECT_EQ(tofdlayout::scaleColour(50, 100), RGB(0, 0, 224));
    EXPECT_EQ(tofdlayout::scaleColour(100, 100), RGB(0, 0, 0));
    EXPECT_EQ(tofdlayout::swatchEntry(0, 1), 116);
    EXPECT_EQ(tofdlayout::swatchEntry(0, 129), 116);
    EXPECT_EQ(tofdlayout::swatchEntry(128, 129), 243);
    // The swatch spreads the 128 ramp entries over its width, with both ends exact. Position 64 of
    // 129 falls on 64 * 127 / 128 = 63.5, which rounds up to entry 180. A width of 1 gives the
    // first entry, although width - 1 is then 0.
    EXPECT_EQ(tofdlayout::swatchEntry(64, 129), 180);
    EXPECT_EQ(tofdlayout::swatchEntry(1, 2), 243);
}

} // namespace
