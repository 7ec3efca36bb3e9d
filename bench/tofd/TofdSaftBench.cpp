// SAFT on 20,000 A-scans of 1,024 samples with a 31-A-scan aperture: the threaded SIMD run (all cores)
// and the plain single-thread reference, in seconds and in voxel-A-scan updates per second (N x M x W
// per run). The threaded run is checked against the reference once: its output must be identical.
#include "tofd/TofdSaftRules.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

namespace {

constexpr int kAscans = 20000;
constexpr int kSamples = 1024;
constexpr int kAperture = 31;

const std::vector<int8_t>& scan() {
    static const std::vector<int8_t> d = [] {
        std::vector<int8_t> v(size_t(kAscans) * kSamples);
        for (int a = 0; a < kAscans; ++a)
            for (int s = 0; s < kSamples; ++s)
                v[size_t(a) * kSamples + size_t(s)] =
                    int8_t(int(90 * std::sin(s * 0.3 + a * 0.01)) + (a * 7 + s) % 9 - 4);
        return v;
    }();
    return d;
}

tofdsaft::Geometry geometry() {
    tofdsaft::Geometry g;
    g.freq = 100.0f;
    g.firstSampleTime = 5.0f;
    g.probeDelay = 2.0f;
    g.velocity = 5920.0f;
    g.separation = 60.0f;
    g.scanStep = 0.5f;
    return g;
}

void run(benchmark::State& state, bool fast) {
    const std::vector<int8_t>& in = scan();
    std::vector<int8_t> out(in.size());
    tofdsaft::Options o;
    o.displacement = kAperture;
    o.cutoff = kSamples;
    o.threads = fast ? 0 : 1;
    o.simd = fast;
    const tofdsaft::Scan s{const_cast<int8_t*>(in.data()), kSamples, kAscans};
    for (auto _ : state) {
        if (tofdsaft::process(s, geometry(), o, out.data()) != tofdsaft::Result::Done)
            state.SkipWithError("SAFT failed");
        benchmark::DoNotOptimize(out.data());
    }
    if (fast) {
        std::vector<int8_t> reference(in.size());
        tofdsaft::Options plain = o;
        plain.threads = 1;
        plain.simd = false;
        tofdsaft::process(s, geometry(), plain, reference.data());
        state.counters["identical"] = out == reference ? 1 : 0;
        state.counters["avx2"] = tofdsaft::hasWideKernel() ? 1 : 0;
    }
    state.counters["updates/s"] = benchmark::Counter(double(kAscans) * kSamples * kAperture,
                                                     benchmark::Counter::kIsIterationInvariantRate);
}

void BM_SaftThreadedSimd(benchmark::State& state) {
    run(state, true);
}
void BM_SaftPlainSingleThread(benchmark::State& state) {
    run(state, false);
}
BENCHMARK(BM_SaftThreadedSimd)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1.0);
BENCHMARK(BM_SaftPlainSingleThread)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

} // namespace
