/*
 * Tests the arithmetic and text rules for edit fields without creating a widget. Readers take the
 * leading number of a text and return a status, writing the output only on success. Formatters and
 * grid functions then turn a value into what is shown. Most checks run through tables of cases,
 * and the marker values placed in the outputs beforehand reveal an unwanted write.
 */
#include <gtest/gtest.h>

#include <clocale>

#include "setora/controls/EditRules.h"

using namespace EditRules;

// A text with no leading number gives NoNumber, while one that reads as a number no finite float
// can hold gives OutOfRange. 1e39 is above the float maximum of about 3.4e38. 1e-50 is too small
// for a float but is accepted as 0.
TEST(EditRules, ReadsLeadingFloat) {
    struct Case {
        const char* text;
        ReadStatus status;
        float value;
    } cases[] = {
        {"10.3", ReadStatus::Ok, 10.3f},
        {"  -2.5 dB", ReadStatus::Ok, -2.5f},
        {"25 mm", ReadStatus::Ok, 25.0f},
        {"+7", ReadStatus::Ok, 7.0f},
        {".5", ReadStatus::Ok, 0.5f},
        {"1e2Hz", ReadStatus::Ok, 100.0f},
        {"", ReadStatus::NoNumber, 0},
        {"dB 10", ReadStatus::NoNumber, 0},
        {"-", ReadStatus::NoNumber, 0},
        {"+-3", ReadStatus::NoNumber, 0},
        {"nan", ReadStatus::OutOfRange, 0},
        {"inf", ReadStatus::OutOfRange, 0},
        {"-infinity", ReadStatus::OutOfRange, 0},
        {"1e39", ReadStatus::OutOfRange, 0},
        {"1e-50", ReadStatus::Ok, 0.0f},
    };
    for (const Case& c : cases) {
        float v = -999;
        EXPECT_EQ(readFloat(QString::fromLatin1(c.text), &v), c.status) << c.text;
        if (c.status == ReadStatus::Ok)
            EXPECT_FLOAT_EQ(v, c.value) << c.text;
        else
            EXPECT_EQ(v, -999) << c.text;
    }
}

TEST(EditRules, ReadsFloatInTheCLocaleWhateverTheUserLocale) {
    // A comma locale must not turn "10.5" into 10.
    const char* old = std::setlocale(LC_NUMERIC, nullptr);
    // The copy is needed because a later setlocale call may overwrite the string that the returned
    // pointer refers to.
    std::string saved = old ? old : "C";
    if (!std::setlocale(LC_NUMERIC, "de_DE.UTF-8"))
        GTEST_SKIP() << "no comma locale installed";
    float v = 0;
    EXPECT_EQ(readFloat("10.5", &v), ReadStatus::Ok);
    EXPECT_FLOAT_EQ(v, 10.5f);
    EXPECT_EQ(formatFloat(10.5f, 1), "10.5");
    // The locale belongs to the whole process, so it must be put back for the tests that follow.
    // The checks above use EXPECT, which continues after a failure and still reaches this line.
    std::setlocale(LC_NUMERIC, saved.c_str());
}

TEST(EditRules, ReadsIntegersWithinTheirTypeOnly) {
    struct Case {
        const char* text;
        ReadStatus status;
        int value;
    } shorts[] = {
        {"32767", ReadStatus::Ok, 32767},     {"-32768", ReadStatus::Ok, -32768},
        {"70000", ReadStatus::OutOfRange, 0}, {"32768", ReadStatus::OutOfRange, 0},
        {"12 V", ReadStatus::Ok, 12},         {"abc", ReadStatus::NoNumber, 0},
        {"", ReadStatus::NoNumber, 0},        {"99999999999999999999999", ReadStatus::OutOfRange, 0},
        {"12.9", ReadStatus::Ok, 12},
    };
    for (const Case& c : shorts) {
        short v = -1;
        EXPECT_EQ(readShort(QString::fromLatin1(c.text), &v), c.status) << c.text;
        // On any status but Ok, the -1 set before the call must survive.
        EXPECT_EQ(v, c.status == ReadStatus::Ok ? c.value : -1) << c.text;
    }
    LONG l = 0;
    EXPECT_EQ(readLong("70000", &l), ReadStatus::Ok);
    EXPECT_EQ(l, 70000);
    // One above the largest 32-bit value is refused, while the smallest, -2147483648, still fits.
    EXPECT_EQ(readLong("2147483648", &l), ReadStatus::OutOfRange);
    EXPECT_EQ(readLong("-2147483648", &l), ReadStatus::Ok);
    EXPECT_EQ(l, INT32_MIN);
}

TEST(EditRules, FormatsAndStripsDecimals) {
    EXPECT_EQ(formatFloat(25.0f, 1), "25");
    EXPECT_EQ(formatFloat(25.2f, 1), "25.2");
    EXPECT_EQ(formatFloat(12.346f, 2), "12.35");
    EXPECT_EQ(formatFloat(120.0f, 0), "120");
    EXPECT_EQ(formatFloat(2.50f, 2), "2.5");
    EXPECT_EQ(decimalsOfStep(0.25f), 2);
    EXPECT_EQ(decimalsOfStep(1.0f), 0);
    EXPECT_EQ(decimalsOfStep(0.1f), 1);
    EXPECT_EQ(decimalsOfStep(0.001f), 3);
}

// Rounding is floor(v * f + 0.49) / f, followed by the limits. 25.26 gives floor(253.09) and so
// 25.3. For -0.004, floor(-0.4 + 0.49) is 0, which is in range, so no clamping is reported. A
// factor of 0 turns the grid off.
TEST(EditRules, GridRoundingUsesTheBias) {
    struct Case {
        float v;
        double f;
        float lo, hi;
        float out;
        int clamped;
    } cases[] = {
        {10.3f, 2, -10, 80, 10.5f, 0},   // gain grid 0.5
        {81.0f, 2, -10, 80, 80.0f, 1},   // above the gain limit
        {25.25f, 10, 0, 3000, 25.2f, 0}, // floor(252.99) = 252
        {25.26f, 10, 0, 3000, 25.3f, 0},      {2500, 10, 0, 1000, 1000, 1},
        {-0.004f, 100, 0, 199.99f, 0, 0}, // rounding alone moves it into range
        {1e30f, 100, 0, 199.99f, 199.99f, 1}, {-1e30f, 100, 0, 199.99f, 0, 1},
        {7.7f, 0, 0, 250, 7.7f, 0}, // no grid
    };
    for (const Case& c : cases) {
        // constrainFloat changes its argument in place, so it works on a copy and the table entry
        // stays intact for the failure message.
        float v = c.v;
        EXPECT_EQ(constrainFloat(&v, c.f, c.lo, c.hi), c.clamped) << c.v;
        EXPECT_NEAR(v, c.out, 1e-4) << c.v;
    }
}

// The size of the position picks the step and its sign the direction: 2 or 10 takes the big step
// and 1 the small one. Zero counts as downward.
TEST(EditRules, StepsByScrollPosition) {
    EXPECT_EQ(stepDelta(10, 0.5f, 6), 6);
    EXPECT_EQ(stepDelta(2, 0.5f, 6), 6);
    EXPECT_EQ(stepDelta(1, 0.5f, 6), 0.5f);
    EXPECT_EQ(stepDelta(0, 0.5f, 6), -0.5f);
    EXPECT_EQ(stepDelta(-1, 0.5f, 6), -0.5f);
    EXPECT_EQ(stepDelta(-10, 0.5f, 6), -6);
}

TEST(EditRules, SnapsPixelsAndVoltages) {
    short v = 13;
    EXPECT_EQ(constrainPixel(&v, 4, 0, 100), 0);
    EXPECT_EQ(v, 12);
    v = 15;
    EXPECT_EQ(constrainPixel(&v, 4, 0, 100), 0);
    EXPECT_EQ(v, 16);
    // The nearest multiple of 4 to 103 is 104, above the limit 102. The result must be on the grid
    // and in range, so it is 100, with 1 returned for clamping.
    v = 103;
    EXPECT_EQ(constrainPixel(&v, 4, 0, 102), 1);
    EXPECT_EQ(v, 100);
    // Cutting goes down to a multiple: 130 / 25 is 5 in whole numbers, giving 125. A resolution of
    // 1 changes nothing.
    EXPECT_EQ(cutToResolution(130, 25), 125);
    EXPECT_EQ(cutToResolution(400, 25), 400);
    EXPECT_EQ(cutToResolution(131, 1), 131);
}
