// The pulse-echo scan start's arithmetic and the worker's rules: snapping, the camera grid, the
// overshoot, the refusals, the loop plan, the raster state machine, echo pairing, the pixel rule and
// the growth rule.
#include "pulseecho/PeScanRules.h"

#include "pulseecho/CscanImage.h"

#include "outside/corvat/CUTContext.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace pescan;

// The fast end is rounded down to a whole step, 99.5 to 99, and the slow end up, 10.2 to 11; an
// end already on a step stays. The camera grid keeps whole blocks only: 500 / 16 gives 31 columns,
// 31 x 16 = 496 pixels wide, and 300 / 16 gives 18 rows, 288 high.
TEST(PeScanRules, AxesSnapToWholeStepsAndTheCameraGridToWholeBlocks) {
    EXPECT_FLOAT_EQ(SnapFastEnd(0.0f, 99.5f, 1.0f), 99.0f);
    EXPECT_FLOAT_EQ(SnapSlowEnd(0.0f, 10.2f, 1.0f), 11.0f);
    EXPECT_FLOAT_EQ(SnapFastEnd(5.0f, 5.0f, 0.5f), 5.0f);
    EXPECT_FLOAT_EQ(SnapSlowEnd(0.0f, 10.0f, 2.5f), 10.0f);

    CameraGrid g;
    ASSERT_TRUE(MakeCameraGrid(500, 300, 16, g));
    EXPECT_EQ(g.columns, 31);
    EXPECT_EQ(g.rows, 18);
    EXPECT_EQ(g.widthX, 496);
    EXPECT_EQ(g.widthY, 288);
    EXPECT_FALSE(MakeCameraGrid(500, 300, 0, g)) << "a block size of 0";
    EXPECT_FALSE(MakeCameraGrid(10, 300, 16, g)) << "no whole block across";
}

// The arguments are start, end and overshoot. A scan from 100 down to 0 approaches from 105, one
// from 0 up to 100 from -5.
TEST(PeScanRules, OvershootLiesBeforeTheStartInTheScanDirection) {
    EXPECT_FLOAT_EQ(OvershootTarget(100.0f, 0.0f, 5.0f), 105.0f);
    EXPECT_FLOAT_EQ(OvershootTarget(0.0f, 100.0f, 5.0f), -5.0f);
}

TEST(PeScanRules, RefusalsOfAStart) {
    EXPECT_EQ(CheckStep(0.0f, true), kZeroStep);
    // NaN compares unequal to 0, so a plain test for zero would let it through.
    EXPECT_EQ(CheckStep(NAN, false), kZeroStep);
    EXPECT_EQ(CheckStep(-1.0f, true), kReversedAxis);
    EXPECT_EQ(CheckStep(-1.0f, false), kOk) << "the corrosion maps take reversed axes";
    EXPECT_EQ(CheckStep(0.5f, true), kOk);
    EXPECT_EQ(CheckGrid(0, 5), kEmptyGrid);
    EXPECT_EQ(CheckGrid(5, -1), kEmptyGrid);
    EXPECT_EQ(CheckGrid(1, 1), kOk);
    // The list is written out by hand, so a new refusal must be added here to have its message
    // checked.
    for (Refusal r : {kZeroStep, kReversedAxis, kZeroBlock, kEmptyGrid, kZeroUnits, kNoAxis})
        EXPECT_FALSE(RefusalMessage(r).isEmpty()) << int(r);
    EXPECT_TRUE(RefusalMessage(kOk).isEmpty());
}

namespace {

// Two manipulator axes 100 counts per mm on encoders fast and slow; scan axis 0 over 0 ... 4, axis 1
// over 0 ... 2 in steps of 1.
CUTContext rasterContext(int fastDrive, int linear, int fastEncoder = 0, int slowEncoder = 1) {
    // Calibration is 1000 counts over 10 mm, hence 100 per mm. Only the fast axis takes the drive
    // type under test; the slow one is a motor throughout.
    CUTContext c;
    c.SetupDefaults(UTTechniqueType(3));
    UTFn15* manip = c.GetManip();
    manip->SetNumAxes(2);
    for (int a = 0; a < 2; ++a) {
        UTFn6* axis = manip->GetAxis(a);
        axis->SetEncoder(short(a == 0 ? fastEncoder : slowEncoder));
        axis->SetDriveType(a == 0 ? fastDrive : DRIVE_MOTOR);
        axis->SetCalibEncoderCounts(1000);
        axis->SetCalibDistance(10.0f);
        axis->SetAxisUnits(AXIS_MM);
    }
    manip->GetAxis(0)->SetLinearState(linear);
    UTFn11* scan = c.GetScanInfo();
    for (int a = 0; a < 2; ++a) {
        CUTScanAxis* s = scan->GetAxis(a);
        // Scan axis and manipulator axis share a number here, while the encoders can differ. This
        // lets the tests tell axis numbers from encoder numbers.
        s->SetAxisNumber(a);
        s->SetStart(0.0f);
        s->SetEnd(a == 0 ? 4.0f : 2.0f);
        s->SetStepSize(1.0f);
    }
    return c;
}

UTGridFrame frameOf(CUTContext& c) {
    UTGridFrame f;
    const CUTScanAxis* x = c.GetScanInfo()->GetAxis(0);
    const CUTScanAxis* y = c.GetScanInfo()->GetAxis(1);
    f.m_XStart = x->GetStart();
    f.m_XEnd = x->GetEnd();
    f.m_XStep = x->GetStepSize();
    f.m_YStart = y->GetStart();
    f.m_YEnd = y->GetEnd();
    f.m_YStep = y->GetStepSize();
    return f;
}

} // namespace

TEST(PeScanRules, TheLoopPlanTakesCountsPerUnitEncodersAndTheOvershootTargets) {
    CUTContext c = rasterContext(DRIVE_MOTOR, 0, 3, 1);
    UTGridFrame f = frameOf(c);
    LoopPlan plan;
    // Encoders 3 and 1 set bits 3 and 1 of the mask, 8 + 2 = 0xA. With an overshoot of 2.0 the
    // targets are (0 - 2) x 100 = -200 and (4 + 2) x 100 = 600 counts.
    ASSERT_EQ(MakeLoopPlan(c, f, f, 2.0f, plan), kOk);
    EXPECT_FLOAT_EQ(plan.cX, 100.0f);
    EXPECT_FLOAT_EQ(plan.cY, 100.0f);
    EXPECT_EQ(plan.fastIndex, 1) << "encoder 3 reports after encoder 1";
    EXPECT_EQ(plan.slowIndex, 0);
    EXPECT_EQ(plan.encoderMask, DWORD(0xA));
    EXPECT_EQ(plan.before, -200);
    EXPECT_EQ(plan.after, 600);

    c.GetManip()->GetAxis(1)->SetCalibEncoderCounts(0);
    EXPECT_EQ(MakeLoopPlan(c, f, f, 0.0f, plan), kZeroUnits) << "a slow axis without counts per unit";
    // The slow axis still has no counts per unit, yet the answer is now kNoAxis: the missing fast
    // axis is reported first.
    c.GetScanInfo()->GetAxis(0)->SetAxisNumber(7);
    EXPECT_EQ(MakeLoopPlan(c, f, f, 0.0f, plan), kNoAxis);

    int fi, si;
    // When both axes name the same encoder, the slow one takes index 0 and the fast one index 1.
    CountIndices(2, 2, fi, si);
    EXPECT_EQ(fi, 1);
    EXPECT_EQ(si, 0);
}

TEST(PeScanRules, ASimulatedFastAxisStepsOutAndBackThenTheSlowAxisByFifths) {
    CUTContext c = rasterContext(DRIVE_SIMULATE, 0);
    UTGridFrame f = frameOf(c);
    LoopPlan plan;
    ASSERT_EQ(MakeLoopPlan(c, f, f, 0.0f, plan), kOk);
    // With a simulated drive, Step itself moves x and y, so the test feeds each result back in. A
    // turn needs a call of its own: x reaches 5, beyond the end at 4, and only the next call
    // changes the state.
    Raster raster(plan, f, false);
    float x = 0.0f, y = 0.0f;
    raster.Step(x, y); // start
    EXPECT_EQ(raster.GetState(), Raster::Forward);
    std::vector<float> xs;
    for (int k = 0; k < 5; ++k) {
        raster.Step(x, y);
        xs.push_back(x);
    }
    EXPECT_EQ(xs, (std::vector<float>{1, 2, 3, 4, 5}));
    raster.Step(x, y); // beyond the end: back (not linear)
    EXPECT_EQ(raster.GetState(), Raster::Return);
    xs.clear();
    for (int k = 0; k < 5; ++k) {
        raster.Step(x, y);
        xs.push_back(x);
    }
    EXPECT_EQ(xs, (std::vector<float>{4, 3, 2, 1, 0}));
    raster.Step(x, y);
    EXPECT_FLOAT_EQ(x, -1.0f);
    raster.Step(x, y); // below the start: slow step
    EXPECT_EQ(raster.GetState(), Raster::SlowStep);
    EXPECT_FLOAT_EQ(raster.GetNextY(), 1.0f);
    std::vector<float> ys;
    // The size limit ends the loop if the state never changes. The slow axis moves 0.2 per call;
    // 0.6 is the first value less than half a step from row 1.0, as 0.4 is still 0.6 away.
    while (raster.GetState() == Raster::SlowStep && ys.size() < 10) {
        raster.Step(x, y);
        ys.push_back(y);
    }
    ASSERT_GE(ys.size(), 3u);
    EXPECT_NEAR(ys[0], 0.2f, 1e-5);
    EXPECT_NEAR(ys[1], 0.4f, 1e-5);
    EXPECT_NEAR(ys.back(), 0.6f, 1e-5) << "within half a step of the next row";
    EXPECT_EQ(raster.GetState(), Raster::Forward) << "the line starts again from the start";
}

TEST(PeScanRules, AMotorisedRasterCommandsTheAxesByTheirNumbers) {
    CUTContext c = rasterContext(DRIVE_MOTOR, 1, 5, 6);
    UTGridFrame f = frameOf(c);
    LoopPlan plan;
    ASSERT_EQ(MakeLoopPlan(c, f, f, 0.0f, plan), kOk);
    // Here the test plays the encoders: it sets x and y by hand, and Step answers with motor
    // commands in counts, so the end at 4.0 becomes 400.
    Raster raster(plan, f, true);
    float x = 0.0f, y = 0.0f;
    Raster::Pass p = raster.Step(x, y);
    ASSERT_EQ(p.commands.size(), 1u);
    EXPECT_EQ(p.commands[0], (MotorCommand{MotorCommand::Goto, 0, 400})) << "axis number, not encoder";
    EXPECT_EQ(raster.GetMoving(), 0);
    x = 4.5f; // beyond the end: linear (serpentine), so a slow step at once
    // The fast axis is stopped before the slow one is sent to the next row, 1.0 x 100 = 100
    // counts. The order of the commands is part of what is checked.
    p = raster.Step(x, y);
    ASSERT_EQ(p.commands.size(), 2u);
    EXPECT_EQ(p.commands[0], (MotorCommand{MotorCommand::Stop, 0, 0}));
    EXPECT_EQ(p.commands[1], (MotorCommand{MotorCommand::Goto, 1, 100}));
    EXPECT_TRUE(p.paneRefresh);
    // 0.9 is within half a step of row 1.0 and counts as arrived, so the slow axis is stopped and
    // the fast one sent back to 0.
    y = 0.9f; // arrived: back towards the start, the line scanned the other way
    p = raster.Step(x, y);
    ASSERT_EQ(p.commands.size(), 2u);
    EXPECT_EQ(p.commands[0], (MotorCommand{MotorCommand::Stop, 1, 0}));
    EXPECT_EQ(p.commands[1], (MotorCommand{MotorCommand::Goto, 0, 0}));
    EXPECT_EQ(raster.GetState(), Raster::Return);
    x = -0.5f;
    y = 2.5f; // beyond the last row
    p = raster.Step(x, y);
    EXPECT_TRUE(p.stop);

    // A passive raster gets the same position that has just ended the other one, and neither
    // commands the motors nor asks for a stop.
    Raster passive(plan, f, true, true);
    p = passive.Step(x, y);
    EXPECT_TRUE(p.commands.empty());
    EXPECT_FALSE(p.stop);
}

TEST(PeScanRules, EchoPairingSetsAsideTheFirstOfEachPair) {
    // Only the addresses matter here. A record exactly 8 bytes after the remembered one completes
    // its pair and is not remembered itself, so the record at 16 is measured from 0 and starts a
    // new pair.
    BYTE bytes[64] = {};
    EchoPairing pairing;
    std::vector<bool> aside;
    for (int k = 0; k < 4; ++k)
        aside.push_back(pairing.SetAside(bytes + 8 * k));
    EXPECT_EQ(aside, (std::vector<bool>{true, false, true, false}));
    EXPECT_EQ(pairing.Remembered(), bytes + 16);
    EXPECT_TRUE(pairing.SetAside(bytes + 40)) << "more than 8 bytes on: a new firing";
    // The next record lies 8 bytes after the one at 40 and would pass for its partner; the reset
    // makes it a first again.
    pairing.Reset();
    EXPECT_TRUE(pairing.SetAside(bytes + 48)) << "a block starts with nothing remembered";
}

TEST(PeScanRules, PixelRuleByColourMode) {
    CUTContext c;
    c.SetupDefaults(UTTechniqueType(3));
    const UTFn9& depth = *c.GetDepthColourTable();
    const UTFn9& amp = *c.GetAmpColourTable();
    const BYTE shallow = cscan::calcPaletteIndex(1.0f, depth);
    const float deepest = depth.GetValue(depth.GetNumEntries() - 1);
    const BYTE deep = cscan::calcPaletteIndex(deepest, depth);
    // Guards the cases below: if both depths shared one palette index, they could not show which
    // reading won.
    ASSERT_LT(shallow, deep);
    const BYTE weak = cscan::calcPaletteIndex(10.0f, amp);
    const BYTE strong = cscan::calcPaletteIndex(95.0f, amp);
    ASSERT_LT(weak, strong);
    struct Case {
        const char* name;
        BYTE old;
        float depth, amplitude;
        int mode;
        BYTE expected;
    } cases[] = {
        {"lost signal on an empty pixel", 107, -1.0f, 124.0f, 1, 106},
        {"lost signal elsewhere", deep, -1.0f, 124.0f, 1, deep},
        {"lost signal elsewhere, amplitude", weak, -1.0f, 124.0f, 4, weak},
        {"shallower replaces", deep, 1.0f, 50.0f, 1, shallow},
        {"deeper does not", shallow, deepest, 50.0f, 1, shallow},
        {"stronger replaces", weak, 5.0f, 95.0f, 4, strong},
        {"weaker does not", strong, 5.0f, 10.0f, 4, strong},
        {"any on 106", 106, 5.0f, 10.0f, 5, weak},
        {"any on 107", 107, 5.0f, 10.0f, 5, weak},
    };
    // A depth of -1 is a lost signal: it turns an empty 107 into 106 and leaves other pixels
    // alone. Its amplitude of 124 must not count either, though in mode 4 it would beat the weak
    // pixel. On 106 or 107 a real reading goes in without comparison.
    for (const Case& k : cases)
        EXPECT_EQ(PixelFor(k.old, k.depth, k.amplitude, k.mode, depth, amp), k.expected) << k.name;
}

TEST(PeScanRules, GrowthReachesHalfAViewBeyondButNeverPastTheExtent) {
    // Half of 21 rows is taken as 10 whole rows, so 10 + 10 x 0.5 = 15; with 10.5 rows it would be
    // 15.25. In the second call 98 + 10 = 108 is cut to the extent of 100.
    EXPECT_FLOAT_EQ(GrowthYEnd(10.0f, 21, 0.5f, 100.0f), 15.0f);
    EXPECT_FLOAT_EQ(GrowthYEnd(98.0f, 20, 1.0f, 100.0f), 100.0f);
}
