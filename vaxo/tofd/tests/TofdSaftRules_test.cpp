// SAFT focusing as pure code: a point reflector's hyperbola comes out focused at its apex, the delay
// tables follow their closed forms, the threaded SIMD run equals the plain single-thread reference bit
// for bit, Cancel stops it, and the edge cases of the aperture, the cut-off, the factor and the
// subtractions.
#include "tofd/TofdSaftRules.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <random>
#include <vector>

namespace {

using namespace tofdsaft;

Geometry geometry(bool parallel) {
    Geometry g;
    g.freq = 50.0f;
    g.firstSampleTime = 1.0f;
    g.probeDelay = 1.0f;
    g.velocity = 6000.0f;
    g.separation = 20.0f;
    g.scanStep = 0.5f;
    g.parallel = parallel;
    return g;
}

// The closed-form arrival sample of the echo seen at row s of the centre A-scan, offset x metres.
double arrival(const Geometry& g, int s, double x) {
    const double t0 = (g.firstSampleTime - g.probeDelay) / 1e6, f = g.freq * 1e6;
    const double ts = s / f + t0, v = g.velocity, S = g.separation / 1000.0;
    double tau;
    if (g.parallel) {
        const double a = v * ts / 2, q = x * x + a * a, c = x * S;
        tau = (std::sqrt(q - c) + std::sqrt(q + c)) / v - t0;
    } else {
        tau = std::sqrt(ts * ts + (2 * x / v) * (2 * x / v)) - t0;
    }
    return f * tau;
}

TEST(Saft, DelayTablesFollowTheirClosedFormsAndAreMirrored) {
    for (bool parallel : {false, true}) {
        const Geometry g = geometry(parallel);
        const int W = 31, h = W / 2 + 1, cutoff = 600;
        std::vector<uint16_t> table(size_t(W + 1) * size_t(cutoff));
        ASSERT_TRUE(delayTable(g, cutoff, h, table.data()));
        for (int s : {0, 1, 100, 235, 599}) {
            for (int j = 0; j < W; ++j) {
                const double x = (j - (h - 1)) * g.scanStep / 1000.0;
                const double expected = std::round(arrival(g, s, x));
                // Where the parallel form has no real path the entry is never used.
                if (std::isnan(expected))
                    EXPECT_EQ(table[size_t(s) * W + size_t(j)], kNoSample) << "row " << s << " column " << j;
                else
                    EXPECT_NEAR(table[size_t(s) * W + size_t(j)], expected, 1.0)
                        << (parallel ? "parallel" : "non-parallel") << " row " << s << " column " << j;
                EXPECT_EQ(table[size_t(s) * W + size_t(j)], table[size_t(s) * W + size_t(W - 1 - j)]);
            }
            EXPECT_EQ(table[size_t(s) * W + size_t(h - 1)], s) << "the centre arrives at its own row";
        }
    }
    Geometry none = geometry(false);
    none.velocity = 0.0f;
    std::vector<uint16_t> table(64);
    EXPECT_FALSE(delayTable(none, 10, 2, table.data()));
    none = geometry(false);
    none.freq = 0.0f;
    EXPECT_FALSE(delayTable(none, 10, 2, table.data()));
    // Arrivals beyond 65535 samples are never used.
    Geometry far = geometry(false);
    far.scanStep = 1e6f;
    std::vector<uint16_t> wide(size_t(4) * 5);
    ASSERT_TRUE(delayTable(far, 5, 2, wide.data()));
    EXPECT_EQ(wide[0], kNoSample);
    EXPECT_EQ(wide[1], 0);
}

// A scan of M x N holding the hyperbola of a point reflector whose apex is row apex of A-scan c.
std::vector<int8_t> reflector(const Geometry& g, int M, int N, int c, int apex) {
    std::vector<int8_t> d(size_t(M) * size_t(N), 0);
    for (int a = 0; a < M; ++a) {
        const int r = int(std::lround(arrival(g, apex, (a - c) * g.scanStep / 1000.0)));
        for (int k = -1; k <= 1; ++k)
            if (r + k >= 0 && r + k < N)
                d[size_t(a) * N + size_t(r + k)] = int8_t(k == 0 ? 100 : 60);
    }
    return d;
}

// Columns around c in row r at or above half the largest value there.
int halfHeightWidth(const std::vector<int8_t>& d, int M, int N, int r) {
    int peak = 0;
    for (int a = 0; a < M; ++a)
        peak = std::max(peak, int(d[size_t(a) * N + size_t(r)]));
    int width = 0;
    for (int a = 0; a < M; ++a)
        width += 2 * d[size_t(a) * N + size_t(r)] >= peak ? 1 : 0;
    return width;
}

TEST(Saft, APointReflectorIsFocusedAtItsApex) {
    for (bool parallel : {false, true}) {
        const Geometry g = geometry(parallel);
        const int M = 121, N = 500, c = 60, apex = 236;
        std::vector<int8_t> in = reflector(g, M, N, c, apex);
        std::vector<int8_t> out(in.size());
        Options run;
        run.displacement = 31;
        run.cutoff = N;
        ASSERT_EQ(process({in.data(), N, M}, g, run, out.data()), Result::Done);
        const int before = halfHeightWidth(in, M, N, apex), after = halfHeightWidth(out, M, N, apex);
        EXPECT_LT(after, before) << (parallel ? "parallel" : "non-parallel");
        EXPECT_LE(after, 9);
        // The focused column peaks at the apex row with the full amplitude.
        int best = 0;
        for (int r = 0; r < N; ++r)
            if (out[size_t(c) * N + size_t(r)] > out[size_t(c) * N + size_t(best)])
                best = r;
        EXPECT_EQ(best, apex);
        EXPECT_GE(out[size_t(c) * N + size_t(apex)], 95);
    }
}

TEST(Saft, TheThreadedSimdRunEqualsThePlainSingleThreadReferenceBitForBit) {
    std::mt19937 rng(7);
    struct Case {
        int M, N, W, cutoff;
        float factor;
        bool parallel;
    } cases[] = {{300, 500, 31, 450, 1.0f, false},
                 {257, 333, 11, 333, 0.5f, true},
                 {400, 200, 301, 190, 2.5f, false},
                 {5, 64, 5, 60, 1.0f, false},
                 {1, 40, 1, 40, 3.0f, true}};
    for (const Case& k : cases) {
        std::vector<int8_t> in(size_t(k.M) * size_t(k.N));
        for (int8_t& v : in)
            v = int8_t(int(rng() % 256) - 128);
        const Geometry g = geometry(k.parallel);
        std::vector<int8_t> reference(in.size()), fast(in.size());
        Options plain;
        plain.displacement = k.W;
        plain.cutoff = k.cutoff;
        plain.factor = k.factor;
        plain.threads = 1;
        plain.simd = false;
        ASSERT_EQ(process({in.data(), k.N, k.M}, g, plain, reference.data()), Result::Done);
        Options quick = plain;
        quick.threads = 8;
        quick.simd = true;
        std::atomic<int> done{0};
        quick.done = &done;
        ASSERT_EQ(process({in.data(), k.N, k.M}, g, quick, fast.data()), Result::Done);
        EXPECT_EQ(done.load(), k.M);
        EXPECT_EQ(fast, reference) << k.M << " x " << k.N << " W " << k.W;
        // The reference is the per-A-scan rule itself.
        const int W = oddDisplacement(float(k.W), k.M), h = W / 2 + 1;
        std::vector<uint16_t> table(size_t(W + 1) * size_t(k.N));
        ASSERT_TRUE(delayTable(g, k.cutoff, h, table.data()));
        std::vector<int8_t> one(size_t(k.N));
        processAscan({in.data(), k.N, k.M}, k.M / 2, h, k.cutoff, table.data(), k.factor, one.data());
        EXPECT_TRUE(std::equal(one.begin(), one.end(), reference.begin() + std::ptrdiff_t(k.M / 2) * k.N));
    }
}

TEST(Saft, CancelStopsTheWorkersBetweenBands) {
    const int M = 2000, N = 300;
    std::vector<int8_t> in(size_t(M) * N, 5), out(in.size(), 0);
    std::atomic<bool> cancel{true};
    std::atomic<int> done{0};
    Options run;
    run.displacement = 31;
    run.cutoff = N;
    run.cancel = &cancel;
    run.done = &done;
    EXPECT_EQ(process({in.data(), N, M}, geometry(false), run, out.data()), Result::Cancelled);
    EXPECT_EQ(done.load(), 0);
    EXPECT_EQ(in, std::vector<int8_t>(in.size(), 5)) << "the input is only read";
}

TEST(Saft, EdgeCasesOfApertureCutoffFactorAndSubtraction) {
    // The displacement field.
    struct {
        float value;
        int M, W;
    } widths[] = {{10, 100, 11}, {0, 100, 1}, {-3, 100, 1}, {11, 100, 11}, {20, 21, 19},
                  {50, 21, 21},  {3, 2, 1},   {3, 1, 1},    {NAN, 50, 1},  {4, 5, 3}};
    for (const auto& w : widths)
        EXPECT_EQ(oddDisplacement(w.value, w.M), w.W) << w.value << " of " << w.M;
    EXPECT_EQ(clampCutoff(70000.0f, 100000), 65535);
    EXPECT_EQ(clampCutoff(500.0f, 300), 300);
    EXPECT_EQ(clampCutoff(-4.0f, 300), 0);

    // A flat scan of value 10: every processed sample is 10 x factor; beyond the cut-off copied.
    const int M = 9, N = 40, cutoff = 30;
    std::vector<int8_t> in(size_t(M) * N, 10);
    for (int a = 0; a < M; ++a)
        for (int r = cutoff; r < N; ++r)
            in[size_t(a) * N + size_t(r)] = int8_t(a * 3 + r);
    Geometry g = geometry(false);
    std::vector<int8_t> out(in.size());
    for (auto [factor, expected] : {std::pair{1.0f, 10}, std::pair{0.5f, 5}, std::pair{2.7f, 27},
                                    std::pair{0.0f, 0}, std::pair{10.0f, 100}}) {
        Options run;
        run.displacement = 5;
        run.cutoff = cutoff;
        run.factor = factor;
        ASSERT_EQ(process({in.data(), N, M}, g, run, out.data()), Result::Done);
        for (int a = 0; a < M; ++a) {
            for (int r = 0; r < cutoff; ++r)
                ASSERT_EQ(out[size_t(a) * N + size_t(r)], expected)
                    << "factor " << factor << " at " << a << "," << r;
            for (int r = cutoff; r < N; ++r)
                ASSERT_EQ(out[size_t(a) * N + size_t(r)], int8_t(a * 3 + r));
        }
    }
    // The first A-scans use only the A-scans that exist: A-scan 0 of a ramp across the scan averages
    // A-scans 0..2 (W 5), not 5 of them.
    std::vector<int8_t> ramp(size_t(M) * N);
    for (int a = 0; a < M; ++a)
        for (int r = 0; r < N; ++r)
            ramp[size_t(a) * N + size_t(r)] = int8_t(a * 10);
    g.scanStep = 0.0f; // no curvature: every arrival is the row itself
    Options run;
    run.displacement = 5;
    run.cutoff = N;
    ASSERT_EQ(process({ramp.data(), N, M}, g, run, out.data()), Result::Done);
    EXPECT_EQ(out[0], 10) << "(0 + 10 + 20) / 3";
    EXPECT_EQ(out[size_t(1) * N], 15) << "(0 + ... + 30) / 4";
    EXPECT_EQ(out[size_t(4) * N], 40);
    EXPECT_EQ(out[size_t(8) * N], 70) << "(60 + 70 + 80) / 3";
    // A hyperbola leaving the processed range: only the arrivals below the cut-off count, none is 0.
    g = geometry(false);
    g.scanStep = 40.0f;
    std::vector<int8_t> flat(size_t(M) * N, 20);
    run.displacement = 9;
    run.cutoff = 20;
    ASSERT_EQ(process({flat.data(), N, M}, g, run, out.data()), Result::Done);
    EXPECT_EQ(out[size_t(4) * N + 19], 20) << "the centre arrival alone";

    // "Mean" over an area of 3 lowers every sample by 3, held at -128.
    std::vector<int8_t> s(size_t(M) * N, 3);
    s[size_t(8) * N + 39] = -127;
    Scan scan{s.data(), N, M};
    EXPECT_FALSE(subtractMean(scan, 0, 0, 0, 10)) << "one A-scan wide";
    EXPECT_FALSE(subtractMean(scan, 0, 0, 5, 0)) << "one sample high";
    ASSERT_TRUE(subtractMean(scan, 0, 0, 3, 10));
    EXPECT_EQ(s[0], 0);
    EXPECT_EQ(s[size_t(8) * N + 39], -128);
    // "Average": the mean profile of the area's rows, rounded half away from zero.
    std::vector<int8_t> p(size_t(M) * N, 0);
    for (int a = 0; a < M; ++a)
        p[size_t(a) * N + 5] = int8_t(a % 2 ? 4 : 1); // A-scans 0..3: 1, 4, 1, 4 -> 2.5 -> 3
    Scan ps{p.data(), N, M};
    ASSERT_TRUE(subtractAverage(ps, 0, 4, 3, 6));
    EXPECT_EQ(p[5], 1 - 3);
    EXPECT_EQ(p[size_t(1) * N + 5], 4 - 3);
    EXPECT_EQ(p[size_t(8) * N + 6], 0) << "rows of a zero profile keep their value";
}

} // namespace
