/*
 * Drives the stall handler with a clock set by hand and checks the movement threshold it derives,
 * which axes it agrees to watch, when it reports a stall and what it asks the operator. A test
 * builds a Rig, describes manipulator axes and scan steps in its context, then calls init, which
 * hands both the context and the clock to the handler. Time moves when a test changes ticks, so
 * limits can be checked to the millisecond. The cases mostly sit in tables, with a new Rig for
 * each row so that no armed axis carries over.
 */
#include "shell/CMtrStallHandler.h"

#include "outside/corvat/CUTContext.h"
#include "platform/MessageBox.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// A context whose manipulator axis n has the given counts per mm, stall time and drive type; scan
// axis 0 is driven by manipulator axis 0 and scan axis 1 by axis 1.
struct Rig {
    // Members are destroyed in reverse order, so the handler goes before the context and the tick
    // count it was given.
    CUTContext context;
    DWORD ticks = 1000;
    CMtrStallHandler handler;

    // The calibration is stored as counts over a distance: countsPerMm 100 becomes 1000 counts
    // over 10 mm.
    UTFn6* axis(int n, int countsPerMm = 100, float stall = 1.0f, int drive = DRIVE_MOTOR) {
        UTFn15* manip = context.GetManip();
        // The axis list is grown but not cut, so setting up a low axis after a high one keeps the
        // high one.
        if (manip->GetNumAxes() <= n)
            manip->SetNumAxes(n + 1);
        UTFn6* a = manip->GetAxis(n);
        a->SetName(QStringLiteral("Axis%1").arg(n + 1));
        a->SetCalibEncoderCounts(countsPerMm * 10);
        a->SetCalibDistance(10.0f);
        a->SetAxisUnits(AXIS_MM);
        a->SetStall(stall);
        a->SetDriveType(drive);
        return a;
    }
    void step(int scanAxis, int axisNumber, float stepSize) {
        CUTScanAxis* s = context.GetScanInfo()->GetAxis(scanAxis);
        s->SetAxisNumber(axisNumber);
        s->SetStepSize(stepSize);
    }
    // The clock callback keeps the address of this Rig, so a Rig must stay where it was built once
    // init has run.
    void init() {
        handler.Init(&context, nullptr);
        handler.SetTickSource([this] { return ticks; });
    }
};

// The sign of the step is dropped and its size capped at 1 mm before halving. 0.2 mm at 100
// counts/mm is 20 counts, so the threshold is 10; 5 mm is cut to 1 mm and gives 50. At 2 counts/mm
// a step of 0.8 mm would give less than one count, so the minimum of 4 applies. A step that is not
// a number ends up like the 1 mm cap, not like a step of zero.
TEST(MtrStallHandler, ThresholdIsHalfTheStepInCountsAtLeastFour) {
    struct Case {
        const char* what;
        int countsPerMm;
        float step;
        LONG threshold;
    };
    const Case cases[] = {
        {"0.2 mm at 100 counts/mm", 100, 0.2f, 10},
        {"5 mm is taken as 1 mm", 100, 5.0f, 50},
        {"exactly 1 mm", 100, 1.0f, 50},
        {"a reverse scan stores a negative step", 100, -0.2f, 10},
        {"a reverse step beyond 1 mm", 100, -5.0f, 50},
        {"2 counts/mm gives the minimum", 2, 0.8f, 4},
        {"2 counts/mm, large step", 2, 5.0f, 4},
        {"no step", 100, 0.0f, 4},
        {"a step that is not a number", 100, std::nanf(""), 50},
    };
    for (const Case& c : cases) {
        Rig rig;
        rig.axis(0, c.countsPerMm);
        rig.step(0, 0, c.step);
        rig.init();
        EXPECT_TRUE(rig.handler.ArmAxis(0)) << c.what;
        EXPECT_EQ(rig.handler.GetThreshold(0), c.threshold) << c.what;
    }
    // The index axis's step, and a step of 1.0 for an axis that drives no scan axis.
    Rig rig;
    rig.axis(0);
    rig.axis(1);
    rig.axis(2);
    // Axis 0's step would give 25, so the 15 expected for axis 1 shows that an axis uses the step
    // of the scan axis it drives: 0.3 mm is 30 counts, halved.
    rig.step(0, 0, 0.5f);
    rig.step(1, 1, 0.3f);
    rig.init();
    ASSERT_TRUE(rig.handler.ArmAxis(1) && rig.handler.ArmAxis(2));
    EXPECT_EQ(rig.handler.GetThreshold(1), 15);
    EXPECT_EQ(rig.handler.GetThreshold(2), 50);
}

TEST(MtrStallHandler, WatchesOnlyMotorisedAxesOfTheContext) {
    struct Case {
        const char* what;
        int drive;
        int axis;
        bool context;
        BOOL armed;
    };
    const Case cases[] = {
        {"motorised", DRIVE_MOTOR, 0, true, TRUE},     {"encoder", DRIVE_ENCODER, 0, true, FALSE},
        {"simulated", DRIVE_SIMULATE, 0, true, FALSE}, {"array", DRIVE_ARRAY, 0, true, FALSE},
        {"no such axis", DRIVE_MOTOR, 5, true, FALSE}, {"no context", DRIVE_MOTOR, 0, false, FALSE},
        {"axis 8", DRIVE_MOTOR, 8, true, FALSE},       {"axis 9", DRIVE_MOTOR, 9, true, FALSE},
        {"axis -1", DRIVE_MOTOR, -1, true, FALSE},     {"huge axis", DRIVE_MOTOR, 100000, true, FALSE},
    };
    for (const Case& c : cases) {
        Rig rig;
        rig.axis(0, 100, 1.0f, c.drive);
        rig.init();
        // A second Init replaces the context, which leaves the handler with no axes to look up.
        if (!c.context)
            rig.handler.Init(nullptr, nullptr);
        EXPECT_EQ(rig.handler.ArmAxis(c.axis), c.armed) << c.what;
        EXPECT_EQ(rig.handler.IsArmed(c.axis), c.armed) << c.what;
        // Never watched: no check reports a stall, however long it stands.
        for (int i = 0; i < 3; ++i) {
            rig.ticks += 100000;
            // The armed condition lets the motorised axis report its stall here. For the others
            // the loop also shows that a check, which arms a suitable axis by itself, does not arm
            // one that was refused.
            EXPECT_FALSE(rig.handler.CheckStall(c.axis, 0) && !c.armed) << c.what;
        }
    }
}

TEST(MtrStallHandler, ReportsAStallAfterTheStallTimeWithoutMovement) {
    Rig rig;
    rig.axis(0, 100, 1.0f);
    rig.step(0, 0, 0.2f); // threshold 10
    rig.init();
    ASSERT_TRUE(rig.handler.ArmAxis(0));
    // The axis holds its stall time in seconds and the handler works in milliseconds.
    EXPECT_EQ(rig.handler.GetStallTime(0), 1000u);
    struct Step {
        DWORD advance;
        LONG counts;
        BOOL stalled;
    };
    // Each row first advances the clock, then reports a position. The reference is taken at tick
    // 1000, so the stall comes at 2000. At 2100 the position -10 is exactly 10 from 0, and
    // reaching the threshold counts as movement, which starts the time again. The position -1 is 9
    // from -10, so the next stall falls at 3100.
    const Step steps[] = {
        {0, 0, FALSE},     // reference
        {500, 9, FALSE},   // below the threshold, 500 ms
        {499, 9, FALSE},   // 999 ms
        {1, 5, TRUE},      // 1000 ms since the reference
        {100, -10, FALSE}, // a jump of 10 back counts as movement
        {999, -1, FALSE},  //
        {1, -1, TRUE},     //
        {10, 10, FALSE},   // forward again
    };
    for (const Step& s : steps) {
        rig.ticks += s.advance;
        EXPECT_EQ(rig.handler.CheckStall(0, s.counts), s.stalled)
            << "at " << rig.ticks << " counts " << s.counts;
    }
}

// The elapsed time has to be an unsigned 32-bit difference: across the wrap the later tick is the
// smaller number, yet the difference is still 1000. One tick less gives 999 and no stall. A stall
// time of 0.0019 s is 1.9 ms, cut to 1, so one tick is enough.
TEST(MtrStallHandler, EdgesOfTheClock) {
    struct Case {
        const char* what;
        float stall;
        DWORD start;
        DWORD later;
        BOOL stalled;
    };
    const Case cases[] = {
        {"stall time 0: the second check", 0.0f, 5000, 5000, TRUE},
        {"across the tick counter's wrap", 1.0f, 0xFFFFFF00u, 0x2E8u, TRUE}, // 256 + 744 = 1000 ms later
        {"across the wrap, too early", 1.0f, 0xFFFFFF00u, 0x2E7u, FALSE},
        {"stall time truncated", 0.0019f, 5000, 5001, TRUE},
    };
    for (const Case& c : cases) {
        Rig rig;
        rig.axis(0, 100, c.stall);
        rig.init();
        // Arming happens at tick 1000, before the start tick is set. The reference time comes from
        // the first check, which is why that check reports nothing even with a stall time of 0.
        rig.handler.ArmAxis(0);
        rig.ticks = c.start;
        EXPECT_FALSE(rig.handler.CheckStall(0, 100)) << c.what;
        rig.ticks = c.later;
        EXPECT_EQ(rig.handler.CheckStall(0, 100), c.stalled) << c.what;
    }
}

TEST(MtrStallHandler, AnUnarmedAxisIsArmedByItsFirstCheckAndInitClearsEverything) {
    Rig rig;
    // With a stall time of 0 the clock need not move: the check after the reference reports the
    // stall at once.
    rig.axis(0, 100, 0.0f);
    rig.init();
    EXPECT_FALSE(rig.handler.CheckStall(0, 0)); // arms
    EXPECT_TRUE(rig.handler.IsArmed(0));
    EXPECT_FALSE(rig.handler.CheckStall(0, 0)); // reference
    EXPECT_TRUE(rig.handler.CheckStall(0, 0));
    // The same context is given again, so what is lost here is the handler's own state. The
    // sequence of arming, then reference, has to start over.
    rig.handler.Init(&rig.context, nullptr);
    EXPECT_FALSE(rig.handler.IsArmed(0));
    EXPECT_EQ(rig.handler.GetThreshold(0), 0);
    EXPECT_FALSE(rig.handler.CheckStall(0, 0));
    EXPECT_FALSE(rig.handler.CheckStall(0, 0));
}

// The wording and buttons follow the number of armed axes, not the axis that stalled. Yes and No
// become TRUE and FALSE, Retry and Ignore come back as 4 and 5, and Abort becomes 0, so a caller
// can treat zero as stop in both forms.
TEST(MtrStallHandler, PromptAsksByTheNumberOfWatchedAxes) {
    struct Case {
        const char* what;
        int watched;
        int answer;
        int result;
        const char* text;
    };
    const char* single = "Scanner Axis #2 Axis2 Stalled!\n\nDo you want to continue scanning ?";
    const char* raster =
        "Scanner Axis #2 Axis2 Stalled!\n\nDo you want to RETRY scanning on the same raster or "
        "IGNORE and move onto the next raster";
    const Case cases[] = {
        {"one axis, Yes", 1, IDYES, TRUE, single},  {"one axis, No", 1, IDNO, FALSE, single},
        {"no axis armed", 0, IDYES, TRUE, single},  {"raster, Retry", 2, IDRETRY, 4, raster},
        {"raster, Ignore", 2, IDIGNORE, 5, raster}, {"raster, Abort", 2, IDABORT, 0, raster},
    };
    for (const Case& c : cases) {
        Rig rig;
        rig.axis(0);
        rig.axis(1);
        rig.init();
        // Axes are armed from 0 upwards, so with one watched axis the prompt names axis 1 although
        // that one is not armed.
        for (int a = 0; a < c.watched; ++a)
            rig.handler.ArmAxis(a);
        UINT type = 0;
        setMessageBoxResponder([&](const MessageBoxCall& call) {
            EXPECT_EQ(call.text.toStdString(), c.text) << c.what;
            type = call.type;
            return c.answer;
        });
        EXPECT_EQ(rig.handler.PromptStall(1), c.result) << c.what;
        // The responder refers to locals of this loop pass, so it must be removed before they go
        // out of scope.
        setMessageBoxResponder({});
        EXPECT_EQ(type, (c.watched < 2 ? MB_YESNO : MB_ABORTRETRYIGNORE) | MB_ICONQUESTION) << c.what;
    }
    // An axis the context lacks is named by its number only.
    Rig rig;
    rig.init();
    QString text;
    setMessageBoxResponder([&](const MessageBoxCall& call) {
        text = call.text;
        return IDNO;
    });
    // Axis indexes count from 0 and the text counts from 1, so 7 is shown as #8.
    EXPECT_EQ(rig.handler.PromptStall(7), FALSE);
    setMessageBoxResponder({});
    EXPECT_TRUE(text.startsWith(QStringLiteral("Scanner Axis #8 Stalled!"))) << text.toStdString();
}

} // namespace
