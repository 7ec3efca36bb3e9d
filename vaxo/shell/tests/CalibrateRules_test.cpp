/*
 * Drives the plate and pipe calibration rules without a dialog or hardware, then checks the
 * calibration texts and the encoded scan page's number rules. The fixture builds a two-axis polar
 * scanner, and the rules see it through two fakes: one holds the running timers, the other holds
 * encoder counts that a preset overwrites. A test sets counts with at(), calls Tick() by hand in
 * place of a timer message, and reads back the texts and enabled flags. Counts become text through
 * the axis calibration, and a successful calibration writes its reference into the scan map and
 * context that the fixture shares with the rules.
 */
#include "shell/CalibrateRules.h"
#include "shell/EncScanPageRules.h"

#include "pulseecho/CKivMapScan.h"

#include "outside/corvat/CUTContext.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>
#include <vector>

// GoogleTest finds this through argument-dependent lookup, so it has to stand in the global
// namespace beside QString. Moved into the unnamed namespace below, it would not be found when a
// comparison fails and its strings are printed.
void PrintTo(const QString& s, std::ostream* os) {
    *os << s.toStdString();
}

namespace {

// Nothing fires by itself: a timer is just an entry from id to period. Setting a running id
// replaces its period, and killing an id that is not running does nothing.
class StepTimers : public CalibrateTimers {
public:
    void setTimer(UINT id, UINT ms) override { running[id] = ms; }
    void killTimer(UINT id) override { running.erase(id); }
    std::map<UINT, UINT> running;
};

// Encoder counts by encoder number; presets are recorded.
class ScriptedEncoders : public CalibrateEncoders {
public:
    // Values are packed in rising encoder number, not placed at the encoder's index: for a mask
    // with bits 2 and 5, out[0] is encoder 2 and out[1] is encoder 5. The caller's array needs one
    // slot for each set bit. An encoder that was never given a count reads 0.
    BOOL GetEncoders(DWORD mask, LONG* out) override {
        // A failed read leaves the caller's array untouched.
        if (fail)
            return FALSE;
        int i = 0;
        for (int e = 0; e < 32; ++e) {
            if (mask & (DWORD(1) << e))
                out[i++] = counts[e];
        }
        return TRUE;
    }
    // Unpacks in the same order as GetEncoders() packs. The mask is recorded once per call, so the
    // size of presets counts calls and not encoders.
    BOOL PresetEncoders(DWORD mask, const LONG* values) override {
        presets.push_back(mask);
        int i = 0;
        for (int e = 0; e < 32; ++e) {
            if (mask & (DWORD(1) << e))
                counts[e] = values[i++];
        }
        return TRUE;
    }
    std::map<int, LONG> counts;
    std::vector<DWORD> presets;
    bool fail = false;
};

// A polar scanner: scan axis 0 on the angular axis 1 (encoder 5, 10 counts per degree), scan axis 1
// on the linear axis 0 (encoder 2, 100 counts per millimetre).
class Calibration : public ::testing::Test {
protected:
    // Scan axes and manipulator axes are numbered crosswise here, so code that mistakes one number
    // for the other reads the wrong encoder and the wrong units.
    void SetUp() override {
        ctx.SetupDefaults(UT_CORR_POLAR);
        ctx.GetManip()->SetNumAxes(2);
        axis(0, AXIS_MM, 2, 100, 1);
        axis(1, AXIS_DEGREES, 5, 10, 1);
        ctx.GetScanInfo()->GetAxis(0)->SetAxisNumber(1);
        ctx.GetScanInfo()->GetAxis(1)->SetAxisNumber(0);
        map.m_pContext = &ctx;
    }
    // A position is counts times distance over calibration counts: with 100 counts for a distance
    // of 1, a reading of 500 is 5.0.
    void axis(int n, int units, short encoder, LONG counts, float distance) {
        UTFn6* a = ctx.GetManip()->GetAxis(n);
        a->SetAxisUnits(units);
        a->SetEncoder(encoder);
        a->SetCalibEncoderCounts(counts);
        a->SetCalibDistance(distance);
    }
    void at(LONG linearCounts, LONG angleCounts) {
        enc.counts[2] = linearCounts;
        enc.counts[5] = angleCounts;
    }
    // Looks the id up with count(), because operator[] would insert the missing id and make the
    // timer seem to run.
    bool timer(UINT id) const { return timers.running.count(id) == 1; }

    CUTContext ctx;
    // Keeps a plain pointer to ctx, which is declared first and therefore destroyed after it.
    CKivMapScan map;
    StepTimers timers;
    ScriptedEncoders enc;
};

TEST_F(Calibration, ThePlateDialogStepsThroughItsStates) {
    PlateCalibrateRules r(map, timers, &enc);
    ctx.GetGeometry()->SetGeomType(2);
    // The type was set to 2 just before, so the 1 below shows that Start() wrote it.
    ASSERT_TRUE(r.Start());
    EXPECT_EQ(ctx.GetGeometry()->GetGeomType(), 1);
    EXPECT_EQ(map.m_LinearAxis, 0);
    EXPECT_EQ(map.m_AngularAxis, 1);
    struct Shown {
        BOOL first, second, length, calibrate, position, accept, timer;
    };
    // Compares the complete set of flags for a state, so a control left enabled from the state
    // before is noticed too.
    const auto check = [&](const Shown& s, const char* what) {
        SCOPED_TRACE(what);
        EXPECT_EQ(r.FirstEnabled(), s.first);
        EXPECT_EQ(r.SecondEnabled(), s.second);
        EXPECT_EQ(r.LengthEnabled(), s.length);
        EXPECT_EQ(r.CalibrateEnabled(), s.calibrate);
        EXPECT_EQ(r.PositionEnabled(), s.position);
        EXPECT_EQ(r.AcceptEnabled(), s.accept);
        EXPECT_EQ(timer(PlateCalibrateRules::TimerId), s.timer != 0);
    };
    check({1, 0, 0, 0, 0, 0, 1}, "waiting for the first datum");
    EXPECT_EQ(timers.running[PlateCalibrateRules::TimerId], 100u);
    // 500 counts at 100 per millimetre give 5.0 mm, and 70 counts at 10 per degree give 7.0
    // degrees. The position stays uncalibrated since there is no reference yet.
    at(500, 70);
    r.Tick();
    EXPECT_EQ(r.LinearText(), "5.0  mm");
    EXPECT_EQ(r.AngleText(), QString::fromUtf8("7.0 \xC2\xB0 "));
    EXPECT_EQ(r.PositionText(), "Uncalibrated");

    r.FirstDatum();
    check({0, 1, 0, 0, 0, 0, 1}, "first datum set");
    // Both encoders are zeroed by a single preset; its mask is 4 + 32 = 36.
    ASSERT_EQ(enc.presets, std::vector<DWORD>{(1u << 2) | (1u << 5)});
    EXPECT_EQ(enc.counts[2], 0);
    EXPECT_EQ(enc.counts[5], 0);

    // The second point: 123.46 mm and 20.04 degrees, shown with one decimal.
    at(12346, 200);
    r.Tick();
    EXPECT_EQ(r.LinearText(), "123.5  mm");
    r.SecondDatum();
    check({0, 0, 1, 1, 0, 0, 0}, "second datum set");
    // The timer is already stopped in this state, yet a late tick could still arrive; it must not
    // replace the point that was taken.
    at(99999, 999);
    r.Tick();
    EXPECT_EQ(r.LinearText(), "123.5  mm") << "frozen at the second datum";

    // Null means success; a failure returns the message to show.
    EXPECT_EQ(r.Calibrate(200.0f), nullptr);
    check({0, 0, 0, 0, 1, 1, 1}, "calibrated");
    // The reference is the rounded value on display, 123.5, and not the 123.46 that the counts
    // stand for.
    EXPECT_FLOAT_EQ(map.m_RefLinear, 123.5f);
    EXPECT_FLOAT_EQ(map.m_RefAngle, 20.0f);
    EXPECT_FLOAT_EQ(ctx.GetGeometry()->GetPlateThickness(), 123.5f) << "stored by the calibration";
    // 12350 counts are 123.5 mm, the reference point itself, so the expected text can be worked
    // out from the same two numbers.
    at(12350, 200);
    r.Tick();
    float x = 0, y = 0;
    map.PolarToPlate(123.5f, 20.0f, &x, &y);
    EXPECT_EQ(r.PositionText(), CalibrateText::Position(x, y));
    r.Stop();
    EXPECT_FALSE(timer(PlateCalibrateRules::TimerId));
}

// With both read-outs at zero there is no usable reference point. The failed calibration leaves
// the state at the second datum, so the length can be changed and tried again, and the timer stays
// off.
TEST_F(Calibration, APlateCalibrationErrorReturnsToTheSecondDatum) {
    PlateCalibrateRules r(map, timers, &enc);
    ASSERT_TRUE(r.Start());
    r.FirstDatum();
    at(0, 0);
    r.Tick();
    r.SecondDatum();
    EXPECT_STREQ(r.Calibrate(100.0f), "Bad reference point");
    EXPECT_EQ(r.GetState(), PlateCalibrateRules::SecondSet);
    EXPECT_TRUE(r.LengthEnabled());
    EXPECT_TRUE(r.CalibrateEnabled());
    EXPECT_FALSE(r.AcceptEnabled());
    EXPECT_FALSE(timer(PlateCalibrateRules::TimerId));
    // A point the length cannot reach.
    at(50000, 100);
    r.FirstDatum();
    // FirstDatum() has just preset both counts to zero, so the point must be set again before the
    // tick. 50000 counts are 500 mm, far more than the length of 10 can reach.
    at(50000, 100);
    r.Tick();
    r.SecondDatum();
    EXPECT_STREQ(r.Calibrate(10.0f), "Bad reference point");
    EXPECT_EQ(r.GetState(), PlateCalibrateRules::SecondSet);
}

// The reference lives in the scan map, not in the rules object, so a new object picks up an
// earlier calibration as soon as it starts.
TEST_F(Calibration, AnObjectWithAReferenceShowsThePositionFromTheStart) {
    map.m_RefLinear = 100;
    map.m_RefAngle = 20;
    map.m_RefLength = 200;
    PlateCalibrateRules r(map, timers, &enc);
    ASSERT_TRUE(r.Start());
    EXPECT_TRUE(r.PositionEnabled());
}

// Axis pairs the dialogs refuse: no linear/polar pair, equal, negative and too large encoder numbers.
TEST_F(Calibration, UnusableAxisPairsAreRefusedAfterTheGeometryTypeIsSet) {
    struct Case {
        const char* what;
        int linearUnits;
        short linearEncoder, angularEncoder;
    };
    // Encoder numbers become bits of a 32-bit mask, so 31 is the last usable one and 32 the first
    // without a bit.
    const Case cases[] = {
        {"two linear axes", AXIS_MM, 2, 5}, {"equal encoders", AXIS_MM, 5, 5},
        {"negative", AXIS_MM, -1, 5},       {"32", AXIS_MM, 2, 32},
        {"usable", AXIS_MM, 2, 31},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        axis(0, c.linearUnits, c.linearEncoder, 100, 1);
        // The case name doubles as data: it selects the second axis's units here and the expected
        // result below, so renaming a case changes what it tests.
        axis(1, std::string(c.what) == "two linear axes" ? AXIS_MM : AXIS_DEGREES, c.angularEncoder, 10, 1);
        const bool usable = std::string(c.what) == "usable";
        // Set to 0 for each case, so that the 1 below proves the plate's Start() wrote the type
        // even where it refused the axes.
        ctx.GetGeometry()->SetGeomType(0);
        PlateCalibrateRules plate(map, timers, &enc);
        EXPECT_EQ(plate.Start(), usable ? TRUE : FALSE);
        EXPECT_EQ(ctx.GetGeometry()->GetGeomType(), 1);
        EXPECT_EQ(timer(PlateCalibrateRules::TimerId), usable);
        // Both rules objects share one set of timers, so each is stopped before the next is
        // started.
        plate.Stop();
        PipeCalibrateRules pipe(map, timers, &enc);
        EXPECT_EQ(pipe.Start(), usable ? TRUE : FALSE);
        EXPECT_EQ(ctx.GetGeometry()->GetGeomType(), 2);
        EXPECT_EQ(timer(PipeCalibrateRules::TimerId), usable);
        pipe.Stop();
    }
}

// Without encoders the dialogs still start and step on, but the read-outs stay empty. The plate
// takes its reference from those read-outs and is refused; the pipe calibrates from typed
// parameters and succeeds.
TEST_F(Calibration, WithoutHardwareNothingIsReadOrZeroed) {
    PlateCalibrateRules r(map, timers, nullptr);
    ASSERT_TRUE(r.Start());
    r.Tick();
    EXPECT_TRUE(r.LinearText().isEmpty());
    EXPECT_EQ(r.PositionText(), "Uncalibrated");
    r.FirstDatum();
    r.SecondDatum();
    EXPECT_STREQ(r.Calibrate(100.0f), "Bad reference point");
    PipeCalibrateRules p(map, timers, nullptr);
    ASSERT_TRUE(p.Start());
    EXPECT_EQ(p.ResetCalibrate(250, 50, 100, 20), nullptr);
    p.Tick();
    EXPECT_TRUE(p.LinearText().isEmpty());
    // A failing read leaves the read-outs as they were.
    PlateCalibrateRules q(map, timers, &enc);
    ASSERT_TRUE(q.Start());
    at(100, 10);
    q.Tick();
    // The last good reading was 100 counts, 1.0 mm. The 900 counts set next must not show up as
    // 9.0.
    enc.fail = true;
    at(900, 90);
    q.Tick();
    EXPECT_EQ(q.LinearText(), "1.0  mm");
}

TEST_F(Calibration, ThePipeStaysUncalibratedUntilResetAndCalibrate) {
    ctx.GetGeometry()->SetCylInnerRadius(300.7f);
    ctx.GetGeometry()->SetCylOuterRadius(100);
    ctx.GetGeometry()->SetCylThickness(50);
    ctx.GetGeometry()->SetCylWeldPosition(20);
    ctx.GetGeometry()->SetGeomType(2);
    PipeCalibrateRules r(map, timers, &enc);
    ASSERT_TRUE(r.Start());
    // The map holds whole numbers: 300.7 is cut to 300, not rounded to 301.
    EXPECT_EQ(map.m_PipeRadius, 300) << "loaded from the context";
    EXPECT_EQ(r.LinearAxis(), 0);
    EXPECT_EQ(r.AngularAxis(), 1);
    at(1000, 50);
    r.Tick();
    EXPECT_EQ(r.LinearText(), "10.0 mm");
    EXPECT_EQ(r.AngleText(), QString::fromUtf8("5.0 \xC2\xB0"));
    EXPECT_EQ(r.PositionText(), "Uncalibrated");
    EXPECT_FALSE(r.AcceptEnabled());

    // Fractions are cut here as well, so 250.9 becomes 250 and 20.9 becomes 20. The arguments are
    // pipe radius, probe height, positioner height and calibration distance, in that order.
    EXPECT_EQ(r.ResetCalibrate(250.9f, 50.5f, 100.2f, 20.9f), nullptr);
    EXPECT_EQ(map.m_PipeRadius, 250);
    EXPECT_EQ(map.m_ProbeHeight, 50);
    EXPECT_EQ(map.m_PositionerHeight, 100);
    EXPECT_EQ(map.m_CalDistance, 20);
    ASSERT_EQ(enc.presets.size(), 1u);
    EXPECT_EQ(enc.counts[2], 0);
    EXPECT_TRUE(r.AcceptEnabled());
    EXPECT_TRUE(r.PositionEnabled());
    r.Tick();
    EXPECT_NE(r.PositionText(), "Uncalibrated");
    EXPECT_TRUE(r.PositionText().endsWith(" mm")) << r.PositionText().toStdString();

    // Parameters the model cannot place (no circle for the probe): an error, and uncalibrated again.
    EXPECT_STREQ(r.ResetCalibrate(0, 0, 0, 0), "Calibration Error - Invalid combination of parameters");
    // A refused combination also takes back the earlier success, so an old calibration cannot be
    // accepted together with the new parameters.
    EXPECT_FALSE(r.AcceptEnabled());
    r.Tick();
    EXPECT_EQ(r.PositionText(), "Uncalibrated");
    r.Reset();
    // One preset came from the successful call; the refused call and Reset() account for the other
    // two.
    EXPECT_EQ(enc.presets.size(), 3u);
}

// A coordinate that is not finite turns the whole position into the uncalibrated text. Number()
// goes the other way: it reads the leading number of a read-out, ignores the unit behind it, and
// gives 0 for empty text.
TEST(CalibrateText, PositionsAndNumbers) {
    const float inf = std::numeric_limits<float>::infinity();
    EXPECT_EQ(CalibrateText::Position(1.24f, -3.04f), "1.2, -3.0 mm");
    EXPECT_EQ(CalibrateText::Position(std::nanf(""), 0), "Uncalibrated");
    EXPECT_EQ(CalibrateText::Position(0, inf), "Uncalibrated");
    EXPECT_FLOAT_EQ(CalibrateText::Number("123.5  mm"), 123.5f);
    EXPECT_FLOAT_EQ(CalibrateText::Number(QString::fromUtf8("-7.0 \xC2\xB0 ")), -7.0f);
    EXPECT_FLOAT_EQ(CalibrateText::Number(""), 0.0f);
}

TEST(EncScanRules, LimitsUnitsTypeAndExtents) {
    using namespace EncScanRules;
    EXPECT_FLOAT_EQ(axisLimits(AXIS_INCH).range, 1000);
    EXPECT_FLOAT_EQ(axisLimits(AXIS_INCH).step, 0.1f);
    for (int u : {AXIS_MM, AXIS_DEGREES, AXIS_COUNTS}) {
        EXPECT_FLOAT_EQ(axisLimits(u).range, 99999);
        EXPECT_FLOAT_EQ(axisLimits(u).step, 1);
    }
    const QString deg = QString::fromUtf8("\xC2\xB0");
    EXPECT_EQ(unitsText(11, deg), "mm");
    EXPECT_EQ(unitsText(13, deg), "mm");
    EXPECT_EQ(unitsText(10, deg), deg);
    EXPECT_EQ(unitsText(4, deg), deg);
    struct Case {
        int technique, index, encodedStores, polarStores;
    };
    // Techniques switch in pairs, 3 with 13 and 10 with 11, so changing the scanner type of 13 to
    // encoded stores 3. Technique 4 counts as polar but is stored as 10 or 11.
    for (const Case& c : {Case{3, 0, 3, 13}, Case{10, 0, 10, 11}, Case{4, 1, 10, 11}, Case{11, 1, 10, 11},
                          Case{13, 1, 3, 13}}) {
        SCOPED_TRACE(c.technique);
        EXPECT_EQ(scannerTypeIndex(c.technique), c.index);
        EXPECT_EQ(techniqueToStore(kEncoded, c.technique), c.encodedStores);
        EXPECT_EQ(techniqueToStore(kPolar, c.technique), c.polarStores);
    }
    EXPECT_TRUE(extentValid(100, 0, 5));
    EXPECT_FALSE(extentValid(7, 7, 5));
    EXPECT_FALSE(extentValid(7, 7, 0));
    EXPECT_TRUE(extentValid(0, 1e-3f, 1));
    // As a quotient, 1e-30 over 1e30 would be 1e-60, far below the smallest float of about
    // 1.4e-45, and so becomes zero.
    EXPECT_FALSE(extentValid(0, 1e-30f, 1e30f)) << "vanishes in single precision";
}

} // namespace
