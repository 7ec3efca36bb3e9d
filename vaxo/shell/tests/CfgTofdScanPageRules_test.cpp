/*
 * Checks the arithmetic behind the scan page without opening a window: how the end field, steps,
 * drive type and reversal turn typed values into stored ones and back. Most cases run in both
 * directions, so that what is stored shows again as it was typed. The undo record is tested on a
 * real context, which it writes through and later restores, and the last test maps technique
 * numbers to pages.
 */
#include "shell/CustomPageRules.h"
#include "shell/TofdScanPageRules.h"
#include "shell/TofdScanPageUndo.h"

#include "outside/corvat/CUTContext.h"

#include <gtest/gtest.h>

using namespace TofdScanRules;

namespace {

// In stop mode the field is the end itself; in length mode the end is start plus field, so 100
// with -50 ends at 50. Each row is checked both ways.
TEST(TofdScanRules, EndFieldInStopAndLengthMode) {
    struct Case {
        int mode;
        float start, field, end;
    };
    const Case cases[] = {
        {EndStop, 100, 400, 400},
        {EndLength, 100, 50, 150},
        {EndLength, 100, -50, 50},
        {EndLength, -20, 20, 0},
    };
    for (const Case& c : cases) {
        EXPECT_FLOAT_EQ(endFromField(c.mode, c.start, c.field), c.end) << c.mode << " " << c.field;
        EXPECT_FLOAT_EQ(endField(c.mode, c.start, c.end), c.field) << c.mode << " " << c.field;
    }
    // Changing the mode keeps the end and converts the field: 400 - 100 = 300, and 100 + 300 =
    // 400. With the same mode on both sides the field is left alone.
    EXPECT_FLOAT_EQ(switchEndField(EndStop, EndLength, 100, 400), 300);
    EXPECT_FLOAT_EQ(switchEndField(EndLength, EndStop, 100, 300), 400);
    EXPECT_FLOAT_EQ(switchEndField(EndLength, EndLength, 100, 300), 300);
}

TEST(TofdScanRules, StepSignsFollowTheDirection) {
    // The scan step takes its sign from the direction alone, so 5 from 100 down to 0 is stored as
    // -5. Equal start and end count as forward.
    EXPECT_FLOAT_EQ(storedScanStep(5, 100, 0), -5);
    EXPECT_FLOAT_EQ(storedScanStep(5, 0, 100), 5);
    EXPECT_FLOAT_EQ(storedScanStep(5, 10, 10), 5);
    // The index step keeps its typed sign relative to start -> end, and shows back what was typed.
    struct Case {
        float typed, start, end, stored;
    };
    // A typed 5 from 100 to 0 is stored as -5, and a typed -5 over the same stretch as 5. Applying
    // the same sign again on display gives back the typed number.
    const Case cases[] = {{5, 0, 100, 5}, {5, 100, 0, -5}, {-5, 0, 100, -5}, {-5, 100, 0, 5}, {0, 100, 0, 0}};
    for (const Case& c : cases) {
        const float stored = storedIndexStep(c.typed, c.start, c.end);
        EXPECT_FLOAT_EQ(stored, c.stored) << c.typed << " " << c.start << " " << c.end;
        EXPECT_FLOAT_EQ(shownIndexStep(stored, c.start, c.end), c.typed) << c.typed << " " << c.start;
    }
}

// The limit applies to the distance in either direction and is itself allowed: -12500 to 12500 is
// exactly 25000 and does not count as very long.
TEST(TofdScanRules, VeryLongScans) {
    EXPECT_FALSE(IsVeryLong(0, 25000));
    EXPECT_TRUE(IsVeryLong(0, 25000.5f));
    EXPECT_TRUE(IsVeryLong(25000.5f, 0));
    EXPECT_FALSE(IsVeryLong(-12500, 12500));
}

TEST(TofdScanRules, DriveTypeKeepsAMotorisedAxisMotorised) {
    struct Case {
        BOOL motorised;
        int seen;
        int mode;
        int stored;
    };
    // An axis counts as motorised if it was so before or is seen so now. That memory matters in
    // the third row: the axis is found free running, but going back to encoder mode stores
    // motorised again. Free run mode wins over it.
    const Case cases[] = {
        {FALSE, DriveMotorised, ModeFreeRun, DriveFreeRunning},
        {FALSE, DriveFreeRunning, ModeEncoder, DriveEncoder},
        {TRUE, DriveFreeRunning, ModeEncoder, DriveMotorised},
        {FALSE, DriveMotorised, ModeEncoder, DriveMotorised},
        {FALSE, DriveEncoder, ModeEncoder, DriveEncoder},
    };
    for (const Case& c : cases)
        EXPECT_EQ(driveTypeToStore(c.mode, motorisedAfter(c.motorised, c.seen)), c.stored)
            << c.motorised << " " << c.seen << " " << c.mode;
    EXPECT_EQ(scanModeFor(DriveFreeRunning), ModeFreeRun);
    EXPECT_EQ(scanModeFor(DriveMotorised), ModeEncoder);
    EXPECT_EQ(scanModeFor(DriveEncoder), ModeEncoder);
}

// The new start is the old end, and the field is recomputed to reach the old start: length 50 from
// 100 becomes start 150 with length -50.
TEST(TofdScanRules, ReverseRunsTheSameStretchBackAndTwiceIsTheIdentity) {
    struct Case {
        int mode;
        float start, field, rStart, rField;
    };
    const Case cases[] = {
        {EndStop, 0, 500, 500, 0}, {EndLength, 100, 50, 150, -50}, {EndLength, 0, -30, -30, 30}};
    for (const Case& c : cases) {
        const StartAndField r = reversed(c.mode, c.start, c.field);
        EXPECT_FLOAT_EQ(r.start, c.rStart);
        EXPECT_FLOAT_EQ(r.field, c.rField);
        EXPECT_FLOAT_EQ(endFromField(c.mode, r.start, r.field), c.start);
        const StartAndField back = reversed(c.mode, r.start, r.field);
        EXPECT_FLOAT_EQ(back.start, c.start);
        EXPECT_FLOAT_EQ(back.field, c.field);
    }
    EXPECT_EQ(invertedDirection(-1), 1);
    EXPECT_EQ(invertedDirection(1), -1);
    // Without an axis there is no direction to show, whatever number is passed. Direction 1 shows
    // as checked and -1 as clear.
    EXPECT_EQ(invertState(FALSE, 1), InvertIndeterminate);
    EXPECT_EQ(invertState(TRUE, 1), InvertChecked);
    EXPECT_EQ(invertState(TRUE, -1), InvertClear);
}

TEST(TofdScanPageUndo, PutsBackTheFirstValuesOnly) {
    CUTContext ctx;
    ctx.GetScanInfo()->GetAxis(0)->SetAxisNumber(0);
    ctx.GetManip()->GetAxis(1)->SetDirection(1);
    TofdScanPageUndo undo;
    // The axis number is already 0, so this write changes nothing and leaves no record.
    undo.SetAxisNumber(ctx, 0, 0);
    EXPECT_TRUE(undo.IsEmpty());
    // The 0 found before this write is what gets recorded. The two writes after it must not
    // replace it, or Restore() would put back a value the page itself had set.
    undo.SetAxisNumber(ctx, 0, 1);
    undo.SetAxisNumber(ctx, 0, 0);
    undo.SetAxisNumber(ctx, 0, 1);
    undo.SetDirection(ctx, 1, -1);
    undo.SetDirection(ctx, 1, 1);
    undo.SetDirection(ctx, 1, -1);
    undo.SetDirection(ctx, 7, -1);               // no such axis
    ctx.GetScanInfo()->GetAxis(0)->SetStart(42); // not the page's to undo
    EXPECT_EQ(ctx.GetScanInfo()->GetAxis(0)->GetAxisNumber(), 1);
    EXPECT_EQ(ctx.GetManip()->GetAxis(1)->GetDirection(), -1);
    undo.Restore(ctx);
    EXPECT_EQ(ctx.GetScanInfo()->GetAxis(0)->GetAxisNumber(), 0);
    EXPECT_EQ(ctx.GetManip()->GetAxis(1)->GetDirection(), 1);
    EXPECT_FLOAT_EQ(ctx.GetScanInfo()->GetAxis(0)->GetStart(), 42);
    EXPECT_TRUE(undo.IsEmpty());

    undo.SetDirection(ctx, 1, -1);
    // Forgets the old values without writing them, so the Restore() that follows has nothing to
    // put back and -1 stays.
    undo.Clear();
    undo.Restore(ctx);
    EXPECT_EQ(ctx.GetManip()->GetAxis(1)->GetDirection(), -1);
}

TEST(CustomPageRules, EveryTechniqueGetsOnePage) {
    using CustomPageRules::TechniquePage;
    // Runs past the known numbers on both sides, because an unknown or negative technique has to
    // fall back to the TofdScan page.
    for (int t = -1; t <= 32; ++t) {
        TechniquePage expected = TechniquePage::TofdScan;
        if (t == 1)
            expected = TechniquePage::PeScan;
        else if (t == 3 || t == 4 || t == 10 || t == 11 || t == 13)
            expected = TechniquePage::EncScan;
        else if (t == 5 || t == 12)
            expected = TechniquePage::VTScan;
        EXPECT_EQ(CustomPageRules::pageFor(t), expected) << t;
    }
    EXPECT_EQ(CustomPageRules::pageFor(INT32_MIN), CustomPageRules::TechniquePage::TofdScan);
}

} // namespace
