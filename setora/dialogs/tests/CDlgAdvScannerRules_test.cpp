/*
 * Checks the plain rules behind the advanced scanner settings with tables of inputs and results,
 * so no window or application object is needed. The drive type picks the labels and upper limits
 * of the terms, a micro-step value is matched to a list entry and read back from it, and counts
 * are scaled between motor and display.
 */
#include "setora/dialogs/CDlgAdvScannerRules.h"

#include <gtest/gtest.h>

using namespace AdvScannerRules;

TEST(AdvScannerRules, AStepDriveRenamesAndLimitsItsTerms) {
    const DriveTerms servo = driveTerms(false);
    EXPECT_EQ(servo.labels[0], QStringLiteral("P (Proportional)"));
    EXPECT_EQ(servo.labels[2], QStringLiteral("D (Derivitive)"));
    EXPECT_EQ(servo.maxFirst, 32000);
    EXPECT_EQ(servo.maxSecond, 4);
    const DriveTerms step = driveTerms(true);
    EXPECT_EQ(step.labels[0], QStringLiteral("Current (%)"));
    EXPECT_EQ(step.labels[1], QStringLiteral("Pulse Divisor"));
    EXPECT_EQ(step.labels[2], QStringLiteral("Micro-steps"));
    EXPECT_EQ(step.maxFirst, 100);
    EXPECT_EQ(step.maxSecond, 13);
}

TEST(AdvScannerRules, TheNearestMicroStepIsChosen) {
    struct Case {
        float d;
        const char* item;
        float stored;
    };
    // 1 lies halfway between Off (0) and 2, and 24 halfway between 16 and 32: a tie takes the
    // lower entry. Values past either end take the end entry.
    const Case cases[] = {
        {0, "Off", 0},  {1, "Off", 0},  {1.5f, "2", 2},    {3, "2", 2},        {20, "16", 16},
        {24, "16", 16}, {25, "32", 32}, {256, "256", 256}, {9999, "256", 256}, {-5, "Off", 0},
    };
    for (const Case& c : cases) {
        const int index = nearestMicroStep(c.d);
        EXPECT_EQ(microStepItems().value(index), QString::fromUtf8(c.item)) << c.d;
        EXPECT_EQ(microStepValue(index), c.stored) << c.d;
    }
}

TEST(AdvScannerRules, AStepDriveCountsFourTimesFiner) {
    struct Case {
        LONG motor;
        bool step;
        LONG shown;
        LONG stored;
    };
    // 1 << 30 times four does not fit in 32 bits, so the shown count stops at 2147483647. A
    // quarter of that is 536870911, so this row does not get its motor count back.
    const Case cases[] = {
        {1000, true, 4000, 1000},
        {1000, false, 1000, 1000},
        {-3, true, -12, -3},
        {1 << 30, true, 2147483647, 536870911},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(shownCounts(c.motor, c.step), c.shown) << c.motor;
        EXPECT_EQ(storedCounts(c.shown, c.step), c.stored) << c.motor;
    }
    EXPECT_EQ(storedCounts(3, true), 0); // fewer than four shown counts store nothing
}
