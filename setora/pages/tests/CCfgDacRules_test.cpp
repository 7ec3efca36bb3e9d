/*
 * Checks the rules behind a DAC curve's points with plain values and without any page or dialog.
 * Two tests run tables through free functions: finding a falling range and wording its message,
 * then units, curve numbers and copied rows. The last test builds a channel context and asks which
 * channel uses a given curve. Nothing is shared between the tests, so they can run in any order.
 */
#include "setora/pages/CCfgDacRules.h"

#include "outside/corvat/CUTContext.h"

#include <gtest/gtest.h>

using namespace DacRules;

namespace {

// Gives each point the second value 0, since the range alone decides these cases.
std::vector<CUTDACPoint> ranges(std::initializer_list<float> r) {
    std::vector<CUTDACPoint> points;
    for (float v : r)
        points.emplace_back(v, 0.0f);
    return points;
}

} // namespace

TEST(DacRules, FallingRangesAreFoundAndNamedOneBased) {
    struct Case {
        std::vector<CUTDACPoint> points;
        int falling;
        const char* names;
    };
    // The expected number is the zero-based index of the point that falls below its predecessor,
    // or -1 for none. For 10, 20, 15 that is index 2, which the message names one-based as #2 and
    // #3. Equal neighbours do not count as falling, and when several fall the earliest is
    // reported.
    const Case cases[] = {
        {ranges({10, 20, 15}), 2, "Points #2 (20.0) and #3 (15.0) need correcting"},
        {ranges({10, 10, 10}), -1, ""},
        {ranges({5}), -1, ""},
        {ranges({30, 20, 10}), 1, "Points #1 (30.0) and #2 (20.0) need correcting"},
        {ranges({1.25f, 2, 2, 1.9f}), 3, "Points #3 (2.0) and #4 (1.9) need correcting"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(firstFallingPoint(c.points), c.falling) << c.names;
        // A fall needs a predecessor, so index 0 cannot occur, and -1 has no message to check.
        if (c.falling > 0) {
            const QString text = fallingMessage(c.points, c.falling);
            EXPECT_TRUE(text.startsWith(QStringLiteral("Please enter the DAC points so that the ranges are ascending!")));
            EXPECT_TRUE(text.endsWith(QString::fromLatin1(c.names))) << text.toStdString();
        }
    }
}

TEST(DacRules, UnitsCurveNumbersAndCopiedRows) {
    EXPECT_EQ(rangeUnits(DAC_MM).text, QStringLiteral("mm"));
    EXPECT_EQ(rangeUnits(DAC_MM).decimals, 0);
    EXPECT_EQ(rangeUnits(DAC_INCH).text, QStringLiteral("\""));
    EXPECT_EQ(rangeUnits(DAC_INCH).decimals, 1);
    EXPECT_EQ(rangeUnits(DAC_US).text, QStringLiteral("\u00b5s"));
    EXPECT_EQ(rangeUnits(0).decimals, 1);
    EXPECT_EQ(newCurveUnits(GATE_INCH), DAC_INCH);
    EXPECT_EQ(newCurveUnits(GATE_MM), DAC_MM);
    EXPECT_EQ(newCurveUnits(GATE_US), DAC_MM);

    struct Curve {
        int freeId, hardware;
        bool ok;
    };
    // A usable number lies from 1 to one below the hardware count: 3 of 4 passes, while 4 of 4 and
    // 0 are refused.
    for (const Curve c : {Curve{1, 4, true}, Curve{3, 4, true}, Curve{4, 4, false}, Curve{0, 16, false}})
        EXPECT_EQ(canUseCurveNumber(c.freeId, c.hardware), c.ok) << c.freeId << " of " << c.hardware;

    struct Row {
        int row, points;
        bool enabled, copies;
    };
    // A row copies the one above while it is disabled, has a row above it and lies inside the
    // table. Row 0 fails the second condition, and row 6 of 6 points fails the third.
    for (const Row r : {Row{4, 6, false, true}, Row{4, 6, true, false}, Row{0, 6, false, false},
                        Row{6, 6, false, false}})
        EXPECT_EQ(copiesRowAbove(r.row, r.points, r.enabled), r.copies) << r.row;
}

TEST(DacRules, TheLastChannelUsingACurveIsNamed) {
    CUTContext ctx;
    ctx.SetupDefaults(UT_PULSE_ECHO);
    while (ctx.GetNumChannels() < 4)
        ctx.InsertChannel(ctx.GetNumChannels() + 1, 1);
    // Clears the curve of each channel, so that the users found below are those set here. A result
    // of 0 then means that no channel uses the curve.
    for (UTFn7& c : ctx.Channels())
        c.SetDACCurveID(0);
    EXPECT_EQ(lastUser(ctx, 1), 0);
    ctx.GetChannel(2)->SetDACCurveID(1);
    ctx.GetChannel(3)->SetDACCurveID(1);
    ctx.GetChannel(4)->SetDACCurveID(2);
    // Channels 2 and 3 both use curve 1, and the higher of them is the answer.
    EXPECT_EQ(lastUser(ctx, 1), 3);
    EXPECT_EQ(lastUser(ctx, 2), 4);
}
