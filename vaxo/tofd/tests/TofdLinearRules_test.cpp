// Linearisation to depth: every output row holds the input sample whose depth range covers the row's
// depth, against the depth of a sample row; the one-step table, a first sample after the lateral
// wave, and the clean failures that leave the record as it was.
#include "tofd/TofdLinearRules.h"
#include "tofd/TofdSolverRules.h"

#include "outside/corvat/CUTTofd.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

constexpr int M = 3, N = 250;

// 20 MHz from 0 µs, no delay, 6000 m/s, 60 mm apart: the lateral wave at 10 µs, sample 200. Sample s
// of every A-scan holds s - 128, so an output row names its input sample.
void fill(CUTTofd& t) {
    ASSERT_TRUE(t.AllocSamples(M, N));
    for (int a = 0; a < M; ++a)
        for (int s = 0; s < N; ++s)
            t.m_pData[a * N + s] = int8_t(s - 128);
    t.m_DigFreq = 20.0f;
    t.m_FirstSampleTime = 0.0f;
    t.m_ProbeDelay = 0.0f;
    t.m_Velocity = 6000.0f;
    t.m_ProbeSeparation = 60.0f;
}

TEST(TofdLinear, OutputRowsFollowTheDepthOfTheirInputSamples) {
    CUTTofd t;
    fill(t);
    const CUTTofd before = t;
    EXPECT_EQ(tofdlinear::lateralSample(t), 200);
    const int cutoff = 240;
    int steps = 0;
    ASSERT_TRUE(tofdlinear::linearise(t, cutoff, [&] { ++steps; }));
    EXPECT_EQ(steps, M);
    const float zc = tofdsolve::timeToDepth(before, cutoff), zb = tofdsolve::timeToDepth(before, cutoff - 1);
    const float k = 1.0f / (zc - zb);
    EXPECT_EQ(t.m_NumSamples, int(1 + std::trunc(zc * k + 0.5f)));
    EXPECT_EQ(t.m_DepthStart, 0.0f);
    EXPECT_NEAR(t.m_DepthEnd, zc, 0.5f / k);
    for (int a = 0; a < M; ++a) {
        for (int r = 0; r + 1 < t.m_NumSamples; ++r) {
            const int s = t.m_pData[a * t.m_NumSamples + r] + 128;
            ASSERT_GE(s, 200);
            ASSERT_LT(s, cutoff);
            // Row r lies at depth r / k, between the depths of its sample and the next one.
            EXPECT_LE(tofdsolve::timeToDepth(before, s), (float(r) + 0.5f) / k + 1e-3f) << "row " << r;
            EXPECT_GE(tofdsolve::timeToDepth(before, s + 1), (float(r) - 0.5f) / k - 1e-3f) << "row " << r;
        }
        EXPECT_EQ(t.m_pData[a * t.m_NumSamples + t.m_NumSamples - 1], int8_t(cutoff - 128))
            << "the last row is the cut-off sample";
    }
}

TEST(TofdLinear, OneStepTableAndAFirstSampleAfterTheLateralWave) {
    CUTTofd t;
    fill(t);
    const CUTTofd before = t;
    // n = 1: two table entries.
    ASSERT_TRUE(tofdlinear::linearise(t, 201));
    const float z0 = tofdsolve::timeToDepth(before, 200), z1 = tofdsolve::timeToDepth(before, 201);
    const float k = 1.0f / (z1 - z0);
    EXPECT_EQ(t.m_NumSamples, int(1 + std::trunc(z1 * k + 0.5f)));
    EXPECT_EQ(t.m_pData[t.m_NumSamples - 1], int8_t(201 - 128));

    // The first sample at 12 µs lies after the lateral wave (10 µs): s0 = 0, and the first rows repeat
    // the first input sample down to its depth.
    CUTTofd late;
    fill(late);
    late.m_FirstSampleTime = 12.0f;
    EXPECT_EQ(tofdlinear::lateralSample(late), 0);
    ASSERT_TRUE(tofdlinear::linearise(late, 100));
    const float zFirst = tofdsolve::timeToDepth(late, 1);
    EXPECT_GT(zFirst, 0.0f);
    EXPECT_EQ(late.m_pData[0], int8_t(0 - 128));
    EXPECT_EQ(late.m_pData[1], int8_t(0 - 128));
}

TEST(TofdLinear, FailuresLeaveTheRecordAsItWas) {
    struct Case {
        const char* why;
        void (*change)(CUTTofd&);
        int cutoff;
    } cases[] = {
        {"zero frequency", [](CUTTofd& t) { t.m_DigFreq = 0.0f; }, 240},
        {"cut-off at the lateral wave", [](CUTTofd&) {}, 200},
        {"cut-off above the lateral wave", [](CUTTofd&) {}, 150},
        {"cut-off outside the A-scan", [](CUTTofd&) {}, N},
        {"negative cut-off", [](CUTTofd&) {}, -1},
        {"lateral wave outside the A-scan", [](CUTTofd& t) { t.m_ProbeSeparation = 600.0f; }, 240},
        {"lateral wave far beyond the A-scan", [](CUTTofd& t) { t.m_ProbeDelay = 1e6f; }, 240},
        {"a depth table that does not rise (no velocity)", [](CUTTofd& t) { t.m_Velocity = 0.0f; }, 240},
    };
    for (const Case& c : cases) {
        CUTTofd t;
        fill(t);
        c.change(t);
        const CUTTofd before = t;
        EXPECT_FALSE(tofdlinear::linearise(t, c.cutoff)) << c.why;
        EXPECT_EQ(t.m_NumSamples, N) << c.why;
        EXPECT_EQ(t.m_DepthEnd, before.m_DepthEnd) << c.why;
        EXPECT_EQ(std::vector<int8_t>(t.m_pData, t.m_pData + M * N),
                  std::vector<int8_t>(before.m_pData, before.m_pData + M * N))
            << c.why;
    }
}

} // namespace
