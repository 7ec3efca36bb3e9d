// The TOFD parameter solver over every mask of given parameters, and the depth of a sample or a time
// against its closed form.
#include "tofd/CDlgTofd2of4.h"
#include "tofd/TofdSolverRules.h"

#include "outside/corvat/CUTTofd.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>

namespace {

// Separation 60 mm, thickness 20 mm: the consistent set is TL 15, TB 17.0185, D 5, v 6000.
constexpr float kTL = 15.0f, kD = 5.0f, kV = 6000.0f;
const float kR = std::sqrt(0.03f * 0.03f + 0.02f * 0.02f);
const float kTB = kD + 2.0f * kR / kV * 1e6f;

CUTTofd record(uint8_t mask) {
    CUTTofd t;
    t.m_ProbeSeparation = 60.0f;
    t.m_Thickness = 20.0f;
    t.m_LateralWaveTime = (mask & 1) ? kTL : 0.0f;
    t.m_BackWallTime = (mask & 2) ? kTB : 0.0f;
    t.m_Velocity = (mask & 4) ? kV : 0.0f;
    t.m_ProbeDelay = (mask & 8) ? kD : 0.0f;
    return t;
}

TEST(TofdSolver, EveryMaskGivesTheConsistentSetOrTooFewParameters) {
    EXPECT_NEAR(kTB, 17.0185f, 1e-3f);
    for (int m = 0; m < 16; ++m) {
        CUTTofd t = record(uint8_t(m));
        uint8_t mask = 0xFF;
        const UINT error = CDlgTofd2of4::Solve(t, &mask);
        EXPECT_EQ(mask, m);
        const int given = std::popcount(unsigned(m));
        if (given < 2) {
            EXPECT_EQ(error, tofdsolve::IDS_INSUFFICIENT) << "mask " << m;
            continue;
        }
        EXPECT_EQ(error, 0u) << "mask " << m;
        EXPECT_NEAR(t.m_LateralWaveTime, kTL, 2e-3f) << "mask " << m;
        EXPECT_NEAR(t.m_BackWallTime, kTB, 2e-3f) << "mask " << m;
        EXPECT_NEAR(t.m_ProbeDelay, kD, 2e-3f) << "mask " << m;
        EXPECT_NEAR(t.m_Velocity, kV, 1.0f) << "mask " << m;
    }
}

TEST(TofdSolver, TheWorkedExamplesOfTheDialog) {
    CUTTofd t = record(9); // lateral and delay
    EXPECT_EQ(CDlgTofd2of4::Solve(t), 0u);
    EXPECT_FLOAT_EQ(t.m_Velocity, 0.06f / 1e-5f);
    EXPECT_NEAR(t.m_BackWallTime, 17.0185f, 1e-3f);

    CUTTofd u = record(0);
    u.m_BackWallTime = 17.0185f;
    u.m_ProbeDelay = 5.0f; // mask 10
    EXPECT_EQ(CDlgTofd2of4::Solve(u), 0u);
    EXPECT_NEAR(u.m_Velocity, 6000.0f, 1.0f);
    EXPECT_NEAR(u.m_LateralWaveTime, 15.0f, 1e-3f);
}

TEST(TofdSolver, InconsistentTimesNameTheirFault) {
    struct Case {
        float TL, TB, D, v;
        UINT error;
        const char* why;
    } cases[] = {
        {4.0f, 0.0f, 5.0f, 0.0f, tofdsolve::IDS_LATERAL_ORDER, "velocity solver: lateral before delay"},
        {15.0f, 12.0f, 0.0f, 0.0f, tofdsolve::IDS_BACKWALL_ORDER,
         "velocity solver: back wall before lateral"},
        {15.0f, 12.0f, 20.0f, 0.0f, tofdsolve::IDS_LATERAL_ORDER, "velocity solver checks the lateral first"},
        // All four given: no solver runs, the order check does; both faults give the back-wall one.
        {4.0f, 3.0f, 5.0f, 6000.0f, tofdsolve::IDS_BACKWALL_ORDER, "both faults"},
        {4.0f, 17.0f, 5.0f, 6000.0f, tofdsolve::IDS_LATERAL_ORDER, "lateral before delay"},
        {15.0f, 14.0f, 5.0f, 6000.0f, tofdsolve::IDS_BACKWALL_ORDER, "back wall before lateral"},
        // Velocity and delay alone: the computed times follow the delay.
        {0.0f, 0.0f, 5.0f, 6000.0f, 0u, "mask 12"},
    };
    for (const Case& c : cases) {
        CUTTofd t = record(0);
        t.m_LateralWaveTime = c.TL;
        t.m_BackWallTime = c.TB;
        t.m_ProbeDelay = c.D;
        t.m_Velocity = c.v;
        EXPECT_EQ(CDlgTofd2of4::Solve(t), c.error) << c.why;
    }
    // A solver without what it needs.
    CUTTofd none = record(0);
    EXPECT_EQ(CDlgTofd2of4::SolveVelocity(none), tofdsolve::IDS_INSUFFICIENT);
    EXPECT_EQ(CDlgTofd2of4::SolveProbeDelay(none), tofdsolve::IDS_INSUFFICIENT);
    EXPECT_EQ(CDlgTofd2of4::SolveLateralTime(none), tofdsolve::IDS_INSUFFICIENT);
    EXPECT_EQ(CDlgTofd2of4::SolveBackwallTime(none), tofdsolve::IDS_INSUFFICIENT);
}

TEST(TofdDepth, SampleAndTimeDepthsFollowTheClosedFormAndAreZeroUpToTheSeparation) {
    CUTTofd t = record(0xF);
    t.m_DigFreq = 50.0f;
    t.m_FirstSampleTime = 2.0f;
    const float h = 0.03f;
    for (int s : {0, 100, 500, 650, 651, 700, 900, 1500, 3000}) {
        const float time = float(s) / 50.0f + 2.0f;
        const float L = (time - kD) * kV / 1e6f;
        const float expected = L > 2.0f * h ? 1000.0f * std::sqrt(L * L / 4.0f - h * h) : 0.0f;
        EXPECT_NEAR(tofdsolve::timeToDepth(t, s), expected, 1e-3f) << "sample " << s;
        EXPECT_NEAR(TofdTimeToDepth(&t, time), expected, 1e-3f) << "time " << time;
    }
    // The lateral wave itself arrives at depth 0, the back wall at the thickness.
    EXPECT_NEAR(TofdTimeToDepth(&t, kTL), 0.0f, 0.05f);
    EXPECT_NEAR(TofdTimeToDepth(&t, kTB), 20.0f, 1e-2f);
    // Long before the probe delay the path is negative: still depth 0, not a mirrored depth.
    EXPECT_EQ(TofdTimeToDepth(&t, -40.0f), 0.0f);
    EXPECT_EQ(tofdsolve::timeToDepth(t, -4000), 0.0f);
    EXPECT_EQ(TofdTimeToDepth(nullptr, 30.0f), 0.0f);
    t.m_DigFreq = 0.0f;
    EXPECT_EQ(tofdsolve::timeToDepth(t, 900), 0.0f);
}

} // namespace
