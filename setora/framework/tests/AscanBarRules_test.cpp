/*
 * Checks the calculations behind the A-scan bar with plain numbers, without a window. The tests
 * follow the path of a trace: amplitudes become table rows, buildTrace turns samples and table
 * into lines or points, and the scale, gate, cursor and DAC functions place their marks in the
 * same pixel area. Most expected rows come from a height of 101, where the last row is 100 and a
 * percentage can be read off directly. The later tests cover the range check, the noise
 * statistics, which carry state from call to call, and the filters, which change the samples in
 * place.
 */
#include "setora/framework/AscanBarRules.h"

#include "outside/corvat/CUTCaps.h"
#include "outside/corvat/UTFn7.h"

#include <gtest/gtest.h>

#include <vector>

using namespace AscanBarRules;

namespace {

int rowOf(const AmplitudeTable& table, int sample) {
    // The table is indexed by the sample's byte, so -64 reads entry 192. Without the step through
    // uint8_t a negative sample would become a huge index.
    return table[static_cast<uint8_t>(static_cast<int8_t>(sample))];
}

} // namespace

TEST(AscanBarRules, AmplitudeRowsPerRectificationType) {
    // Height 101: h = 100, so rows read as percent from the top.
    struct Row {
        int type, bits;
        int atMin, atZero, atMax, atMinus64;
    };
    // The rows fit a level of 0 to 255 scaled by 100 / 255, cut to an integer and taken from 100.
    // Bipolar 0 is level 128, which gives 50 and row 50; as an unsigned level the byte 127 gives
    // 49 and row 51.
    const std::vector<Row> rows = {
        {0, 8, 100, 50, 0, 75},   // bipolar: -128 bottom, 127 top
        {1, 8, 100, 50, 0, 75},   //
        {2, 8, 100, 100, 0, 100}, // negatives on the bottom row
        {3, 8, 0, 100, 0, 50},    // full wave: -128 and 127 both reach the top
        {2, 12, 50, 100, 51, 25}, // more than 8 bits: the byte is an unsigned level
        {3, 12, 50, 100, 51, 25}, //
        {18, 8, 50, 100, 51, 25}, //
        {19, 8, 50, 100, 51, 25}, //
        {5, 8, 100, 100, 0, 100}, // an unknown type is drawn as type 2
        {5, 12, 50, 100, 51, 25}, // and as unsigned levels with more bits
    };
    for (const Row& r : rows) {
        const auto table = amplitudeTable(r.type, 101, r.bits);
        ASSERT_TRUE(table.has_value());
        EXPECT_EQ(rowOf(*table, -128), r.atMin) << "type " << r.type << " bits " << r.bits;
        EXPECT_EQ(rowOf(*table, 0), r.atZero) << "type " << r.type << " bits " << r.bits;
        EXPECT_EQ(rowOf(*table, 127), r.atMax) << "type " << r.type << " bits " << r.bits;
        EXPECT_EQ(rowOf(*table, -64), r.atMinus64) << "type " << r.type << " bits " << r.bits;
    }
    // A height of 0 has no rows and so no table, while a height of 1 is valid although its last
    // row is 0.
    EXPECT_FALSE(amplitudeTable(0, 0, 8).has_value());
    const auto one = amplitudeTable(3, 1, 8);
    ASSERT_TRUE(one.has_value());
    EXPECT_EQ(rowOf(*one, 127), 0) << "a one-row area puts every sample on row 0";
}

TEST(AscanBarRules, ManySamplesAreDecimatedToJoinedMinMaxColumns) {
    const auto table = *amplitudeTable(0, 256, 8); // h = 255: row = 127 - c
    std::vector<int8_t> samples(1000);
    // Neighbouring samples jump between the two extremes, so a column that holds two or more of
    // them must span the full height.
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = (i % 2) ? 127 : -128;
    TracePath path;
    buildTrace(samples.data(), 1000, table, 400, 449, true, path);
    ASSERT_EQ(path.shape, TracePath::Columns);
    ASSERT_EQ(path.columns.size(), 401u) << "one line per pixel column 0 .. W";
    // y2 lies one below the lowest row covered: rows 0 to 255 give 0 and 256, and the single
    // sample 5 further down, on row 122, gives 122 and 123.
    for (const QLine& line : path.columns) {
        EXPECT_EQ(line.y1(), 0);
        EXPECT_EQ(line.y2(), 256);
    }

    // A ramp: each column starts from the previous sample's row, so neighbours overlap by one sample.
    std::vector<int8_t> ramp(1000);
    // i * 255 / 999 runs from 0 to 255, so the ramp rises from -128 to 127 and its rows go from
    // 255 up to 0.
    for (size_t i = 0; i < ramp.size(); ++i)
        ramp[i] = static_cast<int8_t>(-128 + int(i * 255 / 999));
    buildTrace(ramp.data(), 1000, table, 400, 449, true, path);
    ASSERT_EQ(path.columns.size(), 401u);
    // Because the ramp rises, y1 of column c - 1 is the row that column ends on, and y2 - 1 is the
    // row column c starts from.
    for (size_t c = 1; c < path.columns.size(); ++c) {
        EXPECT_EQ(path.columns[c].x1(), int(c));
        EXPECT_LE(path.columns[c].y2() - 1, path.columns[c - 1].y1()) << "column " << c << " joins";
    }

    // One sample in a bar of no width: no division by zero.
    const int8_t single = 5;
    buildTrace(&single, 1, table, 1, 0, true, path);
    ASSERT_EQ(path.columns.size(), 1u);
    EXPECT_EQ(path.columns[0], QLine(0, 122, 0, 123));
}

TEST(AscanBarRules, FewSamplesDrawAPolylineOrSteps) {
    const auto table = *amplitudeTable(2, 101, 8);
    // In type 2 a sample of 0 lies on the bottom row, 100, so the one sample of 127 is the only
    // point that leaves it.
    std::vector<int8_t> samples(100, 0);
    samples[10] = 127;
    TracePath path;
    buildTrace(samples.data(), 100, table, 350, 400, true, path);
    ASSERT_EQ(path.shape, TracePath::Polyline);
    // The polyline has a starting point and then one point per sample at the right end of its
    // column. Sample 10 is therefore point 11, at 11 * 350 / 100 = 38.
    ASSERT_EQ(path.points.size(), 101u);
    EXPECT_EQ(path.points[0], QPoint(0, 100));
    EXPECT_EQ(path.points[11], QPoint(11 * 350 / 100, 0)) << "sample 10 ends its column at the top";
    EXPECT_EQ(path.points[100], QPoint(350, 100));

    buildTrace(samples.data(), 100, table, 350, 400, false, path);
    ASSERT_EQ(path.shape, TracePath::Steps);
    // Steps take two points per sample, the left and right end of its level. Sample 10 is points
    // 20 and 21, from x = 35 to 38, and point 22 starts sample 11 at the same x.
    ASSERT_EQ(path.points.size(), 200u);
    EXPECT_EQ(path.points[20], QPoint(10 * 350 / 100, 0));
    EXPECT_EQ(path.points[21], QPoint(11 * 350 / 100, 0));
    EXPECT_EQ(path.points[22], QPoint(11 * 350 / 100, 100)) << "a vertical join to the next sample";

    // path still holds the 200 points of the call before, so this also shows that buildTrace
    // empties it when there is nothing to draw.
    buildTrace(samples.data(), 100, table, 0, 40, true, path);
    EXPECT_TRUE(path.points.empty() && path.columns.empty()) << "a trace width of 0 draws nothing";
}

TEST(AscanBarRules, AmplitudeScaleLabelsAndGrid) {
    // Each label pairs a value with its row. The bipolar scale covers 200 in steps of 50 and the
    // rectified one 100 in steps of 25, so both use the same five rows; the grid leaves out the
    // two edge rows.
    const VerticalScale bipolar = verticalScale(0, 50, 101);
    EXPECT_EQ(bipolar.gridRows, (std::vector<int>{75, 50, 25}));
    const std::vector<std::pair<int, int>> bipolarLabels = {
        {-100, 100}, {-50, 75}, {0, 50}, {50, 25}, {100, 0}};
    EXPECT_EQ(bipolar.labels, bipolarLabels);
    const VerticalScale unipolar = verticalScale(3, 50, 101);
    EXPECT_EQ(unipolar.gridRows, (std::vector<int>{75, 50, 25}));
    const std::vector<std::pair<int, int>> unipolarLabels = {
        {0, 100}, {25, 75}, {50, 50}, {75, 25}, {100, 0}};
    EXPECT_EQ(unipolar.labels, unipolarLabels);
    const VerticalScale flat = verticalScale(0, 50, 1);
    EXPECT_EQ(flat.labels.size(), 5u) << "a one-row area ends its labels at 100";
}

TEST(AscanBarRules, TraceRectangle) {
    struct Row {
        int clientWidth, right;
    };
    // The trace is 50 narrower than the client area, rounded up to an even width and never
    // negative: 51 leaves 1, which becomes 2 and a right edge of 30; 449 leaves 399, which becomes
    // 400 and 428.
    for (const Row& r : std::vector<Row>{{50, 28}, {40, 28}, {51, 30}, {52, 30}, {449, 428}, {450, 428}}) {
        const TraceRect rect = locateTrace(r.clientWidth, 110);
        EXPECT_EQ(rect.right, r.right) << r.clientWidth;
        EXPECT_EQ(rect.left, 28);
        EXPECT_EQ(rect.top, 7);
        EXPECT_EQ(rect.bottom, 96);
    }
}

TEST(AscanBarRules, GateLines) {
    // A-scan 0..100 over 400 x 101 pixels; gate 20..45 at 40 %.
    const auto bipolar = gateLine(0, 400, 101, 0, 100, 20, 25, 40);
    ASSERT_TRUE(bipolar.has_value());
    EXPECT_EQ(bipolar->x1, 80);
    EXPECT_EQ(bipolar->x2, 180);
    // In the bipolar display 40 % counts from the centre: 20 rows above level 50 is level 70, row
    // 30. The mirror line is at level 30, row 70. Rectified, 40 % counts from the bottom and there
    // is no mirror line.
    EXPECT_EQ(bipolar->y, 101 - 70 - 1);
    ASSERT_TRUE(bipolar->mirrorRow.has_value());
    EXPECT_EQ(*bipolar->mirrorRow, 101 - 30 - 1) << "mirrored about the centre";
    const auto rectified = gateLine(3, 400, 101, 0, 100, 20, 25, 40);
    ASSERT_TRUE(rectified.has_value());
    EXPECT_EQ(rectified->y, 101 - 40 - 1);
    EXPECT_FALSE(rectified->mirrorRow.has_value());
    EXPECT_FALSE(gateLine(0, 400, 101, 0, 0, 20, 25, 40).has_value()) << "an A-scan width of 0";
}

TEST(AscanBarRules, CursorsPlacesAndTexts) {
    // A bipolar 50 % is halfway between the centre and the top, level 75, which is row 25.
    EXPECT_EQ(amplitudeCursorRow(0, 50, 101), 101 - 75 - 1);
    EXPECT_EQ(amplitudeCursorRow(3, -50, 101), 101 - 50 - 1) << "rectified: the absolute value";
    EXPECT_EQ(timeCursorColumn(25, 0, 100, 400), 100);
    EXPECT_FALSE(timeCursorColumn(25, 0, 0, 400).has_value());

    const TraceRect trace{28, 7, 428, 108}; // 400 x 101
    // Mouse positions are in bar coordinates, so the trace's left edge goes off first: (128 - 28)
    // / 400 of 40 is 10, added to the start of 10.
    EXPECT_FLOAT_EQ(timeCursorValue(128, trace, 10, 40), 20.0f);
    EXPECT_FLOAT_EQ(amplitudeCursorValue(107, trace, 3), 0.0f);
    EXPECT_FLOAT_EQ(amplitudeCursorValue(7, trace, 3), 100.0f);
    EXPECT_FLOAT_EQ(amplitudeCursorValue(57, trace, 0), 0.0f);
    EXPECT_FLOAT_EQ(amplitudeCursorValue(-50, trace, 0), 100.0f) << "limited to 100";
    EXPECT_FLOAT_EQ(amplitudeCursorValue(200, trace, 0), -100.0f) << "limited to the base";
    const TraceRect oneRow{28, 7, 428, 8};
    EXPECT_FLOAT_EQ(amplitudeCursorValue(7, oneRow, 3), 0.0f) << "a height of 1 divides by nothing";

    // The value is cut to three decimals, not rounded, which would give 12.346; trailing zeros go,
    // as 20% shows.
    EXPECT_EQ(cursorValueText(12.34567f, " mm"), "12.345 mm");
    EXPECT_EQ(cursorValueText(20.0f, "%"), "20%");
    // The number counts within a pair: index 0 is the first of its pair and index 3 the second of
    // the other.
    EXPECT_EQ(cursorName(0), "#1");
    EXPECT_EQ(cursorName(3), "#2");
}

TEST(AscanBarRules, TrimLabel) {
    struct Row {
        const char* in;
        const char* out;
    };
    // Zeros are removed only behind a decimal point, and the point goes with the last of them;
    // "10" has none and keeps its zero.
    for (const Row& r : std::vector<Row>{{"1.500", "1.5"}, {"2.000", "2"}, {"10", "10"}, {"0.0", "0"}}) {
        QString s = QString::fromLatin1(r.in);
        TrimLabel(s);
        EXPECT_EQ(s, QString::fromLatin1(r.out)) << r.in;
    }
    EXPECT_EQ(gateValueText(12.5f, " mm"), "12.5 mm");
}

TEST(AscanBarRules, DacCurveLine) {
    // Probe delay 10 µs at 5080 m/s: 25.4 mm, or 1 inch.
    const std::vector<DacPoint> curve = {{30.0f, 10.0f}, {50.0f, 20.0f}, {80.0f, 5.0f}};
    // The line has two points more than the curve, one at the left edge and one at the right.
    // Curve point i is therefore points[i + 1], while maxIndex counts in the curve itself.
    const DacLine mm = dacLine(curve, 20.0f, 1, 10.0f, 5080.0f, 0, 100, 400, 101);
    ASSERT_EQ(mm.points.size(), 5u);
    EXPECT_EQ(mm.points[0], QPoint(0, 100)) << "range 0 on the bottom row";
    EXPECT_EQ(mm.points[1].x(), int((30.0 - 25.4) * 4));
    EXPECT_EQ(mm.points[2], QPoint(int((50.0 - 25.4) * 4), 101 - 80 - 1)) << "largest gain at 80 %";
    EXPECT_EQ(mm.points[4], QPoint(400, mm.points[3].y())) << "ends at the right edge";
    EXPECT_EQ(mm.maxIndex, 1);

    // The unit argument decides the delay correction: 1 takes it off in mm, 2 in inches, and 0
    // leaves the range as it is.
    const DacLine inch = dacLine({{2.0f, 10.0f}}, 10.0f, 2, 10.0f, 5080.0f, 0, 4, 400, 101);
    EXPECT_EQ(inch.points[1].x(), 100) << "the delay distance in inches: 2 - 1 = 1 of 4";
    const DacLine us = dacLine({{2.0f, 10.0f}}, 10.0f, 0, 10.0f, 5080.0f, 0, 4, 400, 101);
    EXPECT_EQ(us.points[1].x(), 200) << "no correction in µs";
    const DacLine early = dacLine({{10.0f, 10.0f}}, 10.0f, 1, 10.0f, 5080.0f, 0, 100, 400, 101);
    EXPECT_EQ(early.points[1].x(), 0) << "never below 0";

    const DacLine flat = dacLine(curve, 0.0f, 1, 0.0f, 5080.0f, 0, 100, 400, 101);
    for (const QPoint& p : flat.points)
        EXPECT_EQ(p.y(), 100) << "a largest gain of 0 leaves the curve on the bottom row";
    EXPECT_TRUE(dacLine(curve, 20.0f, 1, 0, 5080, 0, 0, 400, 101).points.empty());
}

TEST(AscanBarRules, ZoomScrollAndReset) {
    float width = zoomWidth(40.0f, 50);
    EXPECT_FLOAT_EQ(width, 20.0f);
    // Scrolling moves by a percentage of the current width, not of the start: 25 % of 20 is 5.
    EXPECT_FLOAT_EQ(scrollStart(10.0f, width, 25), 15.0f);
    EXPECT_FLOAT_EQ(scrollStart(10.0f, width, -25), 5.0f);
    EXPECT_FLOAT_EQ(zoomWidth(20.0f, 200), 40.0f);
    EXPECT_FLOAT_EQ(kResetStart, 0.0f);
    EXPECT_FLOAT_EQ(kResetWidth, 100.0f);
}

TEST(AscanBarRules, RangeCutRefusalsAndThroughput) {
    // 100 MHz at 5920 m/s in mm: 0.0296 mm per sample; no probe delay.
    UTFn7 channel;
    channel.SetUnits(1);
    channel.AddGate(-3);
    CUTCaps caps;
    caps.SetDefaults();
    caps.Record().MaxPoints = 1000; // 29.6 mm
    // A limit of 0 switches the through-put comparison off: the 20 mm below are about 675 samples
    // at 100 Hz and still pass.
    caps.Record().ThruPut = 0;

    RangeCheck in = checkRange(&channel, &caps, 100, 5, 20);
    EXPECT_EQ(in.result, RangeCheck::Accepted);
    EXPECT_FALSE(in.cut);
    EXPECT_FLOAT_EQ(in.width, 20.0f);

    // 5 + 40 lies past 29.6 mm, so the width is cut to 29.6 - 5 = 24.6 and the range is still
    // accepted.
    RangeCheck cut = checkRange(&channel, &caps, 100, 5, 40);
    EXPECT_EQ(cut.result, RangeCheck::Accepted);
    EXPECT_TRUE(cut.cut);
    EXPECT_FLOAT_EQ(cut.width, 24.6f) << "cut at the largest length, on the 0.1 grid";

    // 29.5 is the last start that leaves one step of 0.1 mm before the end at 29.6 mm.
    const QString refusal = QString::fromUtf8("Please enter an A-scan Start between 0.0 mm and 29.5 mm");
    RangeCheck past = checkRange(&channel, &caps, 100, 29.55f, 10);
    EXPECT_EQ(past.result, RangeCheck::WidthRefused) << "the cut leaves no width";
    EXPECT_EQ(past.message, refusal);
    RangeCheck typed = checkRange(&channel, &caps, 100, 5, 0);
    EXPECT_EQ(typed.result, RangeCheck::WidthRefused) << "a typed width of 0";
    EXPECT_EQ(typed.message, refusal);

    // 100 MHz at 10000 Hz: 10000 samples per pulse; an end at 9000 samples or more is refused.
    caps.Record().MaxPoints = 100000;
    // 266 mm are about 8986 samples and 267 mm about 9020, so the two widths lie on either side of
    // 9000.
    EXPECT_EQ(checkRange(&channel, &caps, 10000, 0, 266).result, RangeCheck::Accepted);
    RangeCheck fast = checkRange(&channel, &caps, 10000, 0, 267);
    EXPECT_EQ(fast.result, RangeCheck::ThroughputRefused);
    EXPECT_EQ(fast.message, throughputMessage());
    // Through-put: 337 samples (10 mm) x 1000 Hz against 300000.
    caps.Record().ThruPut = 300000;
    // 8 mm are about 270 samples, or 270000 per second, which is under the limit; 10 mm make
    // 337000.
    EXPECT_EQ(checkRange(&channel, &caps, 1000, 0, 8).result, RangeCheck::Accepted);
    EXPECT_EQ(checkRange(&channel, &caps, 1000, 0, 10).result, RangeCheck::ThroughputRefused);
}

TEST(AscanBarRules, NoiseStatisticsReportOncePerSecond) {
    NoiseStats stats;
    const std::vector<int8_t> flat(100, 0);
    std::vector<int8_t> noisy(100, 0);
    // The trace spans -10 to 10, a p/p of 20; averaged with the flat trace's 0 this gives the 10
    // of the report.
    noisy[0] = 10;
    noisy[1] = -10;
    EXPECT_EQ(stats.add(flat.data(), 100, 0),
              "RMS=0.000 p/p=0 (AVG lvl=0.0 AVG rms=0.000 AVG p/p=0 MAX p/p=0 cnt=1");
    stats.add(noisy.data(), 100, 500);
    const QString report = stats.add(flat.data(), 100, 1000);
    EXPECT_EQ(report, "RMS=0.000 p/p=0 (AVG lvl=128.0 AVG rms=0.003 AVG p/p=10 MAX p/p=20 cnt=3")
        << "the averages of the two traces before the report; the reporting trace is not added";
    // The count and the maximum run on past a report instead of starting again.
    EXPECT_TRUE(stats.add(noisy.data(), 100, 1500).endsWith("MAX p/p=20 cnt=4"));
}

TEST(AscanBarRules, TraceFilters) {
    std::vector<int8_t> impulse(5, 0);
    impulse[0] = 100;
    FilterAscanHP(impulse.data(), 5);
    // 100 / 1.0010698 is 99.89, stored as 99. The filter goes on with the unrounded value; with 99
    // the next sample would come to -1.998 and be stored as -1.
    EXPECT_EQ(impulse[0], 99);
    EXPECT_EQ(impulse[1], 0) << "(-200 / 1.0010698 + 1.9978619 x 99.89) truncates to 0";

    std::vector<int8_t> zeros(10, 0);
    FilterAscanLPSub(zeros.data(), 10, 3);
    EXPECT_EQ(zeros, std::vector<int8_t>(10, 0));
    std::vector<int8_t> step(10, 100);
    FilterAscanLPSub(step.data(), 10, 0);
    EXPECT_EQ(step[0], 100) << "the low-pass copy has hardly begun";
}
