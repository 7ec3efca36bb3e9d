// The TOFD scan start's arithmetic and refusals.
#include "tofd/TofdScanSetup.h"

#include "outside/corvat/CUTContext.h"
#include "outside/corvat/CUTTofd.h"
#include "outside/corvat/UTFn7.h"

#include <gtest/gtest.h>

#include <functional>

using namespace tofdscan;

namespace {

// A context whose fast axis is scan axis 1, driven by manipulator axis 1 (100 counts per mm), from
// 10 mm to 20 mm in 0.5 mm steps; channel 1 samples at 100 MHz and its gate 1 is 10 µs wide.
struct ScanSet {
    // Members are public and each test builds its own set, so a change made for one case never
    // reaches another.
    CUTContext context;
    UTFn7 channel{1};

    // The numbers the tests expect follow from these: (20 - 10) / 0.5 gives 20 A-scans, and 10 µs
    // at 100 MHz gives 1000 samples. Changing a value here changes the expected results in several
    // tests below.
    ScanSet() {
        UTFn11* scan = context.GetScanInfo();
        scan->SetFastAxisNumber(1);
        CUTScanAxis* axis = scan->GetAxis(1);
        axis->SetAxisNumber(1);
        axis->SetStart(10.0f);
        axis->SetEnd(20.0f);
        axis->SetStepSize(0.5f);
        context.GetManip()->SetNumAxes(2);
        UTFn6* manip = context.GetManip()->GetAxis(1);
        // 1000 counts over 10 mm make the 100 counts per mm that turn positions into encoder
        // counts.
        manip->SetCalibEncoderCounts(1000);
        manip->SetCalibDistance(10.0f);
        manip->SetDriveType(DRIVE_MOTOR);
        // Differs from the axis number 1, so a plan that mixed up the two would be noticed.
        manip->SetEncoder(3);
        channel.SetDigFreq(100.0f);
        channel.SetVelocity(6000.0f);
        channel.SetUnits(GATE_US);
        // Half the probe separation, with its sign: FillRecord is expected to give 50 mm from -25.
        channel.GetTxProbeInfo()->SetOffsetX(-25.0f);
        CUTGate* g = channel.AddGate(1);
        g->SetGateStart(4.0f);
        g->SetGateWidth(10.0f);
        context.GetGeometry()->SetThickness(30.0f);
    }
    // Stays on axis 1 even when a case names another fast axis.
    CUTScanAxis* axis() { return context.GetScanInfo()->GetAxis(1); }
};

} // namespace

TEST(TofdScanSetup, CountsWholeSteps) {
    struct Case {
        float start, end, step;
        int count;
    };
    // A part step is dropped: 10.25 / 1 gives 10. A negative step is valid when the end lies below
    // the start: -10 / -2 gives 5. A zero step, a step leading away from the end and a quotient
    // too large for an int (1e40) all give 0.
    const Case cases[] = {
        {10.0f, 20.0f, 0.5f, 20}, {0.0f, 10.25f, 1.0f, 10}, {20.0f, 10.0f, -2.0f, 5}, {0.0f, 0.9f, 1.0f, 0},
        {0.0f, 10.0f, 0.0f, 0},   {0.0f, -5.0f, 1.0f, 0},   {0.0f, 1e30f, 1e-10f, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CountAscans(c.start, c.end, c.step), c.count) << c.start << " " << c.end << " " << c.step;
}

TEST(TofdScanSetup, Refusals) {
    struct Case {
        const char* what;
        std::function<void(ScanSet&)> change;
        PlanResult result;
    };
    // Each row starts from the sound set-up and spoils it. Ending at 10.2 leaves 0.4 of a step, so
    // no A-scan; a gate of 0.001 µs at 100 MHz is 0.1 of a sample, so no sample.
    const Case cases[] = {
        {"sound set-up", [](ScanSet&) {}, kOk},
        {"no fast axis", [](ScanSet& s) { s.context.GetScanInfo()->SetFastAxisNumber(5); }, kNoFastAxis},
        {"no manipulator axis", [](ScanSet& s) { s.axis()->SetAxisNumber(7); }, kNoManipAxis},
        {"step 0", [](ScanSet& s) { s.axis()->SetStepSize(0.0f); }, kZeroStep},
        {"no A-scan", [](ScanSet& s) { s.axis()->SetEnd(10.2f); }, kNoAscans},
        {"no sample", [](ScanSet& s) { s.channel.GetGate(1)->SetGateWidth(0.001f); }, kNoSamples},
        {"no gate 1", [](ScanSet& s) { s.channel.RemoveGate(1); }, kNoSamples},
        // 2,000,000 A-scans of 2,000 samples: 4e9 bytes, beyond 32 bits.
        {"too large",
         [](ScanSet& s) {
             s.axis()->SetEnd(10.0f + 0.5f * 2000000.0f);
             s.channel.GetGate(1)->SetGateWidth(20.0f);
         },
         kTooLarge},
        // Counts at 100 per mm: 2.2e9 is beyond 32 bits.
        {"start beyond the counts",
         [](ScanSet& s) {
             s.axis()->SetStart(2.2e7f);
             // The end moves along with the start to keep ten A-scans of 4 mm; with the end left
             // at 20 the count would be 0. Near 2.2e7 a float resolves only 2 mm, so the usual 0.5
             // mm step would be lost.
             s.axis()->SetEnd(2.2e7f + 40.0f);
             s.axis()->SetStepSize(4.0f);
         },
         kAxisOutOfRange},
        {"negative start beyond the counts",
         [](ScanSet& s) {
             s.axis()->SetStart(-2.2e7f);
             s.axis()->SetEnd(-2.2e7f + 40.0f);
             s.axis()->SetStepSize(4.0f);
         },
         kAxisOutOfRange},
        {"end beyond the counts",
         [](ScanSet& s) {
             s.axis()->SetEnd(2.2e7f);
             // A coarse step keeps the scan small, about 22,000 A-scans of 1000 samples. At 0.5 mm
             // it would be 44 million A-scans, too large in its own right.
             s.axis()->SetStepSize(1000.0f);
         },
         kAxisOutOfRange},
        {"gate wider than the samples", [](ScanSet& s) { s.channel.GetGate(1)->SetGateWidth(1e12f); },
         kGateOutOfRange},
        {"gate starting beyond the samples", [](ScanSet& s) { s.channel.GetGate(1)->SetGateStart(1e12f); },
         kGateOutOfRange},
    };
    for (const Case& c : cases) {
        ScanSet s;
        c.change(s);
        TofdScanPlan plan;
        EXPECT_EQ(MakePlan(s.context, &s.channel, plan), c.result) << c.what;
        // Only kOk has an empty message, so every refusal in the table has something to show the
        // user.
        EXPECT_EQ(PlanMessage(c.result).isEmpty(), c.result == kOk) << c.what;
    }
    // The table's loop always passes a channel, so the null one is tried here.
    ScanSet s;
    TofdScanPlan plan;
    EXPECT_EQ(MakePlan(s.context, nullptr, plan), kNoChannel);
}

TEST(TofdScanSetup, PlanOfASoundSetup) {
    ScanSet s;
    s.axis()->SetEnd(20.3f); // not a whole number of steps: the end is brought back to 20
    TofdScanPlan plan;
    ASSERT_EQ(MakePlan(s.context, &s.channel, plan), kOk);
    EXPECT_EQ(plan.scanAxis, 1) << "the position check takes the scan-axis index";
    EXPECT_EQ(plan.manipAxis, 1);
    EXPECT_EQ(plan.encoder, 3);
    EXPECT_TRUE(plan.IsMotorised());
    EXPECT_FALSE(plan.IsSimulated());
    EXPECT_EQ(plan.numAscans, 20);
    EXPECT_EQ(plan.numSamples, 1000);
    // One byte per sample: 20 x 1000.
    EXPECT_EQ(plan.sampleBytes, 20000);
    EXPECT_FLOAT_EQ(plan.end, 20.0f);
    EXPECT_FLOAT_EQ(plan.countsPerMm, 100.0f);
    // The start in counts: 10 mm x 100.
    EXPECT_EQ(plan.presetCounts, 1000);
    // (20 + 0.5) mm x 100 counts.
    EXPECT_EQ(plan.motorTarget, 2050) << "one step beyond the end";

    // A separate step after a successful plan: it writes the shortened end and the A-scan count
    // back to the context's axis.
    ApplyToAxis(s.context, plan);
    EXPECT_FLOAT_EQ(s.axis()->GetEnd(), 20.0f);
    EXPECT_EQ(s.axis()->GetNumBins(), 20);
}

TEST(TofdScanSetup, FillsTheRecord) {
    struct Case {
        int units;
        float gateStart;
        float firstSampleTime;
    };
    // 6000 m/s: 3 mm of depth is 1 µs.
    const Case cases[] = {{GATE_US, 4.0f, 4.0f}, {GATE_MM, 3.0f, 1.0f}};
    // The first sample's time is expected in µs whatever the gate's units: sound covers 3 mm down
    // and 3 mm back at 6 mm/µs in 1 µs.
    for (const Case& c : cases) {
        ScanSet s;
        s.channel.SetUnits(c.units);
        s.channel.GetGate(1)->SetGateStart(c.gateStart);
        TofdScanPlan plan;
        ASSERT_EQ(MakePlan(s.context, &s.channel, plan), kOk);
        CUTTofd t;
        // Leftovers of an earlier evaluation, set to non-zero values so that FillRecord is seen to
        // clear them.
        t.m_ProcessFlags = 0x3;
        t.m_LateralWaveTime = t.m_BackWallTime = t.m_ProbeDelay = t.m_DepthStart = t.m_DepthEnd = 7.0f;
        FillRecord(t, plan, s.channel, s.context);
        EXPECT_EQ(t.m_NumAscans, plan.numAscans);
        EXPECT_EQ(t.m_NumSamples, plan.numSamples);
        EXPECT_FLOAT_EQ(t.m_ScanStart, 10.0f);
        EXPECT_FLOAT_EQ(t.m_ScanStep, 0.5f);
        EXPECT_FLOAT_EQ(t.m_ScanEnd, 20.0f);
        EXPECT_FLOAT_EQ(t.m_DigFreq, 100.0f);
        EXPECT_FLOAT_EQ(t.m_Velocity, 6000.0f);
        EXPECT_NEAR(t.m_FirstSampleTime, c.firstSampleTime, 1e-5);
        EXPECT_FLOAT_EQ(t.m_ProbeSeparation, 50.0f);
        EXPECT_FLOAT_EQ(t.m_Thickness, 30.0f);
        EXPECT_EQ(t.m_ProcessFlags, 0u);
        // Any one of the five left alone would add 7 to the sum.
        EXPECT_EQ(t.m_LateralWaveTime + t.m_BackWallTime + t.m_ProbeDelay + t.m_DepthStart + t.m_DepthEnd,
                  0.0f);
    }
}

TEST(TofdScanSetup, HardwareErrorMessages) {
    struct Case {
        int error;
        const char* text;
        const char* message;
    };
    // Only the low 16 bits count as the error: 0x10000 is no error and 0x30007 is 7. Without an
    // error the text is dropped; with one, a null or empty text falls back to the general wording.
    const Case cases[] = {
        {0, "ignored", ""},
        {0x10000, "high bits only", ""},
        {12, "Pod not answering", "Pod not answering (12)"},
        {0x30007, nullptr, "Hardware Setup error code: 7"},
        {9, "", "Hardware Setup error code: 9"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(HardwareErrorMessage(c.error, c.text), QString::fromLatin1(c.message)) << c.error;
}

TEST(TofdScanSetup, LiveAscanGatesAreDisabledOnEveryChannel) {
    CUTContext context;
    for (int id : {1, 2, 3}) {
        UTFn7 ch(id);
        // Channel 2 goes without the A-scan gate, so the call also meets a channel that has
        // nothing to disable.
        if (id != 2)
            ch.AddGate(kGateAscan)->Enable(TRUE);
        ch.AddGate(1)->Enable(TRUE);
        context.SetChannelInfo(id, ch);
    }
    DisableLiveAscanGates(context);
    for (int id : {1, 2, 3}) {
        // Read back through the context, since the channels built above ended with their loop.
        const UTFn7* ch = context.GetChannel(id);
        ASSERT_NE(ch, nullptr);
        if (id != 2) {
            EXPECT_FALSE(ch->GetGate(kGateAscan)->IsEnabled()) << id;
        }
        EXPECT_TRUE(ch->GetGate(1)->IsEnabled()) << "other gates stay";
    }
}
