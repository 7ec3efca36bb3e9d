/*
 * Fills in the missing timing parameters of a record and turns arrival times into depths. A
 * parameter of zero counts as not given; each solver reads the record in SI units, takes the first
 * equation whose inputs are given and writes its answer back in the record's own units. solve
 * picks at most two solvers, and the second reads the first one's answer from the record, so their
 * order matters. Both depth functions end in the same right-triangle step, depthOfPath.
 */
#include "TofdSolverRules.h"

#include "outside/corvat/CUTTofd.h"

#include <cmath>

namespace tofdsolve {

namespace {

// The record's geometry in SI units.
struct Geometry {
    float S;  // probe separation, m
    float R;  // half the back-wall path, m
    float D;  // probe delay, s
    float TL; // lateral-wave time, s
    float TB; // back-wall time, s
    float v;  // velocity, m/s
};

// Lengths go from mm to m and times from µs to s; the velocity is taken unchanged. R is one leg of
// the V-shaped back-wall path: a separation of 80 mm and a thickness of 30 mm give sqrt(40² + 30²)
// = 50 mm.
Geometry geometryOf(const CUTTofd& t) {
    Geometry g;
    g.S = t.m_ProbeSeparation / 1000.0f;
    const float T = t.m_Thickness / 1000.0f;
    g.R = std::sqrt(g.S * g.S / 4.0f + T * T);
    g.D = t.m_ProbeDelay / 1e6f;
    g.TL = t.m_LateralWaveTime / 1e6f;
    g.TB = t.m_BackWallTime / 1e6f;
    g.v = t.m_Velocity;
    return g;
}

// A depth from a sound path L (m) against the half separation h (m); 0 for a path not longer than
// the separation.
float depthOfPath(float L, float h) {
    // The negated comparison also sends a NaN path to 0.
    if (!(L > 2.0f * h))
        return 0.0f;
    const float x = L * L * 0.25f - h * h;
    return x > 0.0f ? std::sqrt(x) : 0.0f;
}

} // namespace

UINT solveVelocity(CUTTofd& t) {
    const Geometry g = geometryOf(t);
    if (g.TL != 0.0f && g.TL <= g.D)
        return IDS_LATERAL_ORDER;
    if (g.TB != 0.0f && g.TB <= g.TL)
        return IDS_BACKWALL_ORDER;
    // The lateral wave is preferred: 60 mm covered between a delay of 2 µs and an arrival at 12 µs
    // gives 6000 m/s. Without a delay, the two arrivals are subtracted, which cancels it.
    if (g.TL != 0.0f && g.D != 0.0f && g.TL > g.D)
        t.m_Velocity = g.S / (g.TL - g.D);
    else if (g.TB != 0.0f && g.TL != 0.0f && g.TB > g.TL)
        t.m_Velocity = (2.0f * g.R - g.S) / (g.TB - g.TL);
    else if (g.TB != 0.0f && g.D != 0.0f && g.TB > g.D)
        t.m_Velocity = 2.0f * g.R / (g.TB - g.D);
    else
        return IDS_INSUFFICIENT;
    return 0;
}

UINT solveProbeDelay(CUTTofd& t) {
    const Geometry g = geometryOf(t);
    if (g.TL != 0.0f && g.v != 0.0f)
        t.m_ProbeDelay = (g.TL - g.S / g.v) * 1e6f;
    else if (g.TB != 0.0f && g.v != 0.0f)
        t.m_ProbeDelay = (g.TB - 2.0f * g.R / g.v) * 1e6f;
    else
        return IDS_INSUFFICIENT;
    return 0;
}

UINT solveLateralTime(CUTTofd& t) {
    const Geometry g = geometryOf(t);
    // Without a delay, the time is counted back from the back-wall echo by the path difference 2R
    // - S. Mask 6 in solve depends on this branch, since it finds the delay only afterwards.
    if (g.v != 0.0f && g.D != 0.0f)
        t.m_LateralWaveTime = (g.D + g.S / g.v) * 1e6f;
    else if (g.v != 0.0f && g.TB != 0.0f)
        t.m_LateralWaveTime = (g.TB - (2.0f * g.R - g.S) / g.v) * 1e6f;
    else
        return IDS_INSUFFICIENT;
    return 0;
}

UINT solveBackwallTime(CUTTofd& t) {
    const Geometry g = geometryOf(t);
    if (g.D != 0.0f && g.v != 0.0f)
        t.m_BackWallTime = (g.D + 2.0f * g.R / g.v) * 1e6f;
    else if (g.TL != 0.0f && g.v != 0.0f)
        t.m_BackWallTime = (g.TL + (2.0f * g.R - g.S) / g.v) * 1e6f;
    else
        return IDS_INSUFFICIENT;
    return 0;
}

// On an error the record keeps what an earlier step has already written; the mask is stored before
// anything can fail.
UINT solve(CUTTofd& t, uint8_t* mask) {
    uint8_t m = 0;
    if (t.m_LateralWaveTime != 0.0f)
        m |= GivenLateral;
    if (t.m_BackWallTime != 0.0f)
        m |= GivenBackwall;
    if (t.m_Velocity != 0.0f)
        m |= GivenVelocity;
    if (t.m_ProbeDelay != 0.0f)
        m |= GivenDelay;
    if (mask)
        *mask = m;
    using Solver = UINT (*)(CUTTofd&);
    struct Step {
        Solver first;
        Solver second;
    };
    // Indexed by the mask: the solvers to run in order; fewer than two parameters given run none.
    static const Step steps[16] = {
        {nullptr, nullptr},                      // 0
        {nullptr, nullptr},                      // 1
        {nullptr, nullptr},                      // 2
        {&solveVelocity, &solveProbeDelay},      // 3 lateral, back wall
        {nullptr, nullptr},                      // 4
        {&solveProbeDelay, &solveBackwallTime},  // 5 lateral, velocity
        {&solveLateralTime, &solveProbeDelay},   // 6 back wall, velocity
        {&solveProbeDelay, nullptr},             // 7
        {nullptr, nullptr},                      // 8
        {&solveVelocity, &solveBackwallTime},    // 9 lateral, delay
        {&solveVelocity, &solveLateralTime},     // 10 back wall, delay
        {&solveVelocity, nullptr},               // 11
        {&solveLateralTime, &solveBackwallTime}, // 12 velocity, delay
        {&solveBackwallTime, nullptr},           // 13
        {&solveLateralTime, nullptr},            // 14
        {nullptr, nullptr},                      // 15 all four
    };
    const Step& step = steps[m & 0xF];
    // With all four given no solver runs, but the order checks below still apply.
    if (m != 0xF && !step.first)
        return IDS_INSUFFICIENT;
    for (Solver s : {step.first, step.second}) {
        if (!s)
            continue;
        if (const UINT error = s(t))
            return error;
    }
    // These checks cover computed times as well as given ones; a time of zero is left out.
    if (t.m_BackWallTime != 0.0f && t.m_BackWallTime <= t.m_LateralWaveTime)
        return IDS_BACKWALL_ORDER;
    if (t.m_LateralWaveTime != 0.0f && t.m_LateralWaveTime <= t.m_ProbeDelay)
        return IDS_LATERAL_ORDER;
    return 0;
}

float timeToDepth(const CUTTofd& t, int sample) {
    const float f = t.m_DigFreq;
    if (f == 0.0f)
        return 0.0f;
    // The sample time is in µs, so the division by 1e6 gives metres. At 100 MHz, 5000 m/s and no
    // offsets, sample 2000 is 20 µs or a 100 mm path; a separation of 80 mm then gives sqrt(50² -
    // 40²) = 30 mm.
    const float L = (float(sample) / f + t.m_FirstSampleTime - t.m_ProbeDelay) * t.m_Velocity / 1e6f;
    const float h = t.m_ProbeSeparation * 0.5f / 1000.0f;
    return 1000.0f * depthOfPath(L, h);
}

} // namespace tofdsolve

float TofdTimeToDepth(const CUTTofd* t, float time) {
    if (!t)
        return 0.0f;
    // The time is on the same axis as the probe delay, so neither the sampling frequency nor the
    // first-sample time enters here.
    const float s = t->m_ProbeSeparation * 0.001f * 0.5f;
    const float L = (time - t->m_ProbeDelay) * 1e-6f * t->m_Velocity;
    return 1000.0f * tofdsolve::depthOfPath(L, s);
}
