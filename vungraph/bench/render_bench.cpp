// Rendering cost of the bitmap plot: full refills of a 1920 x 1080 display by shrinking and by
// stretching, and a partial fill of ten newly written columns.
#include "CVunPlot.h"

#include <benchmark/benchmark.h>
#include <vector>

namespace {
constexpr int kDisplayW = 1920;
constexpr int kDisplayH = 1080;

// Bits 24 to 31 of i times an odd constant give scattered yet repeatable cells: 0 for i = 0, 158
// for i = 1, 60 for i = 2.
std::vector<unsigned char> pattern(int w, int h) {
    std::vector<unsigned char> data(static_cast<size_t>(w) * static_cast<size_t>(h));
    for (size_t i = 0; i < data.size(); ++i)
        data[i] = static_cast<unsigned char>((i * 2654435761u) >> 24);
    return data;
}

void fullRefill(benchmark::State& state, int w, int h, VUNSTRETCH stretch) {
    std::vector<unsigned char> data = pattern(w, h);
    CVunPlot plot;
    CRect window(0, 0, kDisplayW, kDisplayH);
    // The plot is created before the timed loop, so the loop measures the refills alone.
    plot.Create(data.data(), w, h, &window, stretch, 0);
    for (auto _ : state) {
        plot.FillPlot();
        benchmark::DoNotOptimize(plot.GetBitsAddress());
    }
    // The cost is shared over the larger side: 81,920,000 cells against 2,073,600 pixels when
    // shrinking 4096 x 20000, but the pixels when stretching 200 x 100 (20,000 cells).
    long long cells = static_cast<long long>(w) * h;
    long long pixels = static_cast<long long>(kDisplayW) * kDisplayH;
    // An inverted rate is time divided by the count, here the total over the iterations.
    state.counters["ns_per_cell"] =
        benchmark::Counter(static_cast<double>(std::max(cells, pixels)) * state.iterations(),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_ShrinkLargest(benchmark::State& state) {
    fullRefill(state, 4096, 20000, 0);
}
void BM_ShrinkSmallestNonZero(benchmark::State& state) {
    fullRefill(state, 4096, 20000, 1);
}
void BM_Stretch(benchmark::State& state) {
    fullRefill(state, 200, 100, 0);
}

void BM_PartialTenColumns(benchmark::State& state) {
    const int w = 4096, h = 2000;
    std::vector<unsigned char> data = pattern(w, h);
    CVunPlot plot;
    CRect window(0, 0, kDisplayW, kDisplayH);
    plot.Create(data.data(), w, h, &window, 0, 0);
    // One full fill comes first, so the loop times only the partial refills.
    plot.FillPlot();
    for (auto _ : state) {
        // Columns 2000 to 2009: the right edge is exclusive, so each pass refills 10 x 2000 =
        // 20,000 cells.
        CRect cells(2000, 0, 2010, h);
        plot.FillPartialPlot(cells);
        benchmark::DoNotOptimize(plot.GetBitsAddress());
    }
    state.counters["ns_per_cell"] = benchmark::Counter(
        10.0 * h * state.iterations(), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
} // namespace

BENCHMARK(BM_ShrinkLargest)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ShrinkSmallestNonZero)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Stretch)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PartialTenColumns)->Unit(benchmark::kMicrosecond);
