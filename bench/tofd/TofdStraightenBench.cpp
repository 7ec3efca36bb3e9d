// Straighten (Auto) with delta shifts on (16 times the sample rate, resampling included) over 20,000
// A-scans of 1,024 samples: training 100 A-scans x 64 rows, effect all A-scans x 128 rows. Should take
// about a second; the unit tests check that the workers' result equals a one-A-scan-at-a-time run.
#include "tofd/TofdProcessRules.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

constexpr int kAscans = 20000;
constexpr int kSamples = 1024;

std::vector<int8_t> wanderingWave() {
    std::vector<int8_t> d(size_t(kAscans) * kSamples);
    for (int a = 0; a < kAscans; ++a) {
        const int c = 300 + int(20 * std::sin(a * 0.01));
        for (int s = 0; s < kSamples; ++s) {
            const int x = s - c;
            d[size_t(a) * kSamples + size_t(s)] = int8_t(x < -8 || x > 8 ? (a * 7 + s) % 5 - 2 : int(100 * std::cos(x * 0.4)));
        }
    }
    return d;
}

void BM_StraightenDeltaShifts(benchmark::State& state) {
    const std::vector<int8_t> source = wanderingWave();
    auto* data = static_cast<int8_t*>(std::malloc(source.size()));
    for (auto _ : state) {
        state.PauseTiming();
        std::memcpy(data, source.data(), source.size());
        state.ResumeTiming();
        tofdproc::Samples s{data, kSamples, kAscans, 100.0f};
        if (!tofdproc::straighten(s, 4, WinRect(0, 270, 100, 334), WinRect(0, 240, kAscans, 368), {}))
            state.SkipWithError("out of memory");
        benchmark::DoNotOptimize(data[0]);
    }
    std::free(data);
    state.SetItemsProcessed(int64_t(state.iterations()) * kAscans);
}
BENCHMARK(BM_StraightenDeltaShifts)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace
