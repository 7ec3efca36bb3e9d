// The weld overlay's rules: the outline of every kind, the kinds' own heights, and the heights check.
#include "setora/pages/CCfgWeldRules.h"

#include <cmath>

#include <gtest/gtest.h>

namespace {

using namespace WeldRules;

// Points 0 to 3 run down the left side and 4 to 7 back up the right, so i and 7 - i face each
// other. Points 8 and 9 are the top and bottom of the centre line at the offset. Ten points of x
// and y fill 20 floats.
TEST(WeldOutline, EveryKindGivesTenPointsFromTheTopEdgeRoundToTheTopEdge) {
    for (int kind = 0; kind < kKinds; ++kind) {
        Dims d;
        float v[20];
        ASSERT_EQ(Vertices(kind, d, v, 20), 20) << kind;
        for (int i : {0, 7, 8})
            EXPECT_EQ(v[2 * i + 1], 0.0f) << "kind " << kind << " vertex " << i;
        for (int i : {3, 4, 9})
            EXPECT_EQ(v[2 * i + 1], d.thickness) << "kind " << kind << " vertex " << i;
        EXPECT_EQ(v[16], d.offset) << kind;
        EXPECT_EQ(v[18], d.offset) << kind;
        // The left side never lies right of the right side.
        for (int i = 0; i < 4; ++i)
            EXPECT_LE(v[2 * i], v[2 * (7 - i)]) << "kind " << kind << " vertex " << i;
    }
}

TEST(WeldOutline, ASingleVWithAGapOpensAtTheBevelAngles) {
    Dims d;
    d.width = 4;
    d.offset = 100;
    d.thickness = 20;
    d.angle[0] = d.angle[1] = 30;
    float v[20];
    ASSERT_EQ(Vertices(1, d, v, 20), 20);
    // The gap of 4 around 100 puts the root at 98 and 102. Each bevel runs out by 20 * tan 30 =
    // 11.55 over the thickness, so the top edges lie at 86.45 and 113.55.
    const float run = 20 * std::tan(30 * 3.14159265f / 180);
    EXPECT_NEAR(v[0], 98 - run, 1e-3);
    EXPECT_EQ(v[1], 0);
    EXPECT_NEAR(v[14], 102 + run, 1e-3);
    EXPECT_FLOAT_EQ(v[2], 98);
    EXPECT_FLOAT_EQ(v[3], 20);
    EXPECT_FLOAT_EQ(v[12], 102);
    EXPECT_FLOAT_EQ(v[13], 20);
    // Vertices changes the dimensions it is given: it applies the kind's own heights and sets
    // those the kind does not use to 0, so a caller must not expect its input back.
    EXPECT_EQ(d.upper, 20) << "the kind's rule: the upper height is the thickness";
    EXPECT_EQ(d.lower, 0);
    EXPECT_EQ(d.centre, 0) << "not used by the kind";
    EXPECT_EQ(d.angle[2], 0);
}

TEST(WeldOutline, SizesThicknessesAndKindsWithoutAProfile) {
    // A size is refused when it is given but too small for 20 floats; size 0 counts as no limit,
    // and a larger one still yields 20.
    const struct {
        const char* what;
        int kind;
        float thickness;
        int size;
        int result;
    } cases[] = {
        {"size 10", 8, 100, 10, 0},    {"size 19", 8, 100, 19, 0},   {"size 0", 8, 100, 0, 20},
        {"size 396", 8, 100, 396, 20}, {"thickness 0", 8, 0, 20, 0}, {"negative thickness", 8, -5, 20, 0},
        {"kind 19", 19, 100, 20, 0},   {"kind -1", -1, 100, 20, 0},  {"kind 1000", 1000, 100, 20, 0},
    };
    for (const auto& c : cases) {
        Dims d;
        d.thickness = c.thickness;
        float v[20];
        // -7 cannot be mistaken for a coordinate of these outlines, so finding it afterwards shows
        // that the refusal left the buffer alone.
        std::fill(std::begin(v), std::end(v), -7.0f);
        EXPECT_EQ(Vertices(c.kind, d, v, c.size), c.result) << c.what;
        if (c.result == 0) {
            EXPECT_EQ(v[0], -7.0f) << c.what << ": nothing written";
        }
    }
    Dims d;
    EXPECT_EQ(Vertices(0, d, nullptr, 20), 0);
}

TEST(WeldOutline, AnglesTurnIntoRuns) {
    EXPECT_EQ(TanDegrees(0), 0);
    EXPECT_NEAR(TanDegrees(45), 1, 1e-6);
    EXPECT_NEAR(TanDegrees(89), 57.29, 0.01);
    // The real tangent is used at 89 degrees, but the fixed run already applies at 89.5, where the
    // tangent would be about 114.6.
    EXPECT_EQ(TanDegrees(90), 10000) << "a vertical bevel drawn as a run of 10000 per unit height";
    EXPECT_EQ(TanDegrees(89.5f), 10000);
}

// The default dimensions are heights of 40, 20 and 40 in a thickness of 100. Kinds 0 to 3 put the
// whole thickness into one height; the others shown only clear what they do not use. The rest is
// not rebalanced: kind 10 is left with 40 + 40 out of 100.
TEST(WeldKinds, EachKindSetsItsOwnHeights) {
    const struct {
        int kind;
        float upper, centre, lower;
    } cases[] = {
        {0, 100, 0, 0}, {1, 100, 0, 0}, {2, 0, 0, 100},  {3, 0, 0, 100},  {4, 40, 20, 0},  {5, 40, 20, 0},
        {6, 0, 20, 40}, {7, 0, 20, 40}, {8, 40, 20, 40}, {10, 40, 0, 40}, {12, 40, 0, 40}, {15, 40, 20, 40},
    };
    for (const auto& c : cases) {
        Dims d;
        FillInGeomInfo(c.kind, d);
        EXPECT_EQ(d.upper, c.upper) << c.kind;
        EXPECT_EQ(d.centre, c.centre) << c.kind;
        EXPECT_EQ(d.lower, c.lower) << c.kind;
    }
}

TEST(WeldKinds, TheUsedHeightsMustMakeUpTheThicknessWithinOnePercent) {
    // The margin is 1 on the default thickness of 100, in both directions and with the limit
    // included: sums of 99 and 101 pass, 98.9 and 101.2 do not. A value of 99 marks a height the
    // kind must ignore.
    const struct {
        int kind;
        float upper, centre, lower;
        bool pass;
    } cases[] = {
        {8, 40, 20, 40, true},     {8, 40, 20, 39, true},  {8, 40, 20, 38.9f, false}, {8, 40, 20, 41, true},
        {8, 40, 20, 41.2f, false}, {10, 60, 99, 40, true}, // the centre height is not used by kind 10
        {4, 60, 40, 99, true},     {6, 99, 50, 50, true},  {6, 99, 50, 40, false},
    };
    for (const auto& c : cases) {
        Dims d;
        d.upper = c.upper;
        d.centre = c.centre;
        d.lower = c.lower;
        EXPECT_EQ(HeightsAddUp(c.kind, d), c.pass) << c.kind << ": " << HeightsSum(c.kind, d);
    }
    // Kinds 0 and 3 take their height from the thickness, so there is nothing to add up; a kind
    // outside the table answers false too.
    EXPECT_FALSE(UsesHeights(0));
    EXPECT_FALSE(UsesHeights(3));
    EXPECT_TRUE(UsesHeights(4));
    EXPECT_FALSE(UsesHeights(19));
}

// The names keep the order from top to bottom, with "and" before the last one; a kind without
// heights to check gives an empty string.
TEST(WeldKinds, HeightNamesJoinAsASentence) {
    EXPECT_EQ(HeightNames(8), QStringLiteral("upper, centre and lower"));
    EXPECT_EQ(HeightNames(10), QStringLiteral("upper and lower"));
    EXPECT_EQ(HeightNames(4), QStringLiteral("upper and centre"));
    EXPECT_EQ(HeightNames(6), QStringLiteral("centre and lower"));
    EXPECT_EQ(HeightNames(0), QString());
}

} // namespace
