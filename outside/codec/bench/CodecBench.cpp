// Throughput of the sample codec on 1 MiB of A-scan-like data (a decaying burst with noise).
#include "VaxoCodec.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <vector>

namespace {

std::vector<unsigned char> ascanData() {
    std::vector<unsigned char> v(1 << 20);
    // The fixed seed gives both benchmarks the same samples on every run, so their timings
    // compare.
    std::mt19937 rng(7);
    for (size_t i = 0; i < v.size(); ++i) {
        const double t = double(i % 2500) / 100.0;
        // The burst fills the first 100 of every 2500 samples, five cycles of 20 samples each.
        const double burst = t < 1.0 ? -100.0 * std::cos(2 * M_PI * 5 * t) : 0.0;
        const double noise = double(rng() % 6) - 2.5;
        // The sum stays within ±102.5, so it fits a signed char; truncation toward zero leaves -2
        // to 2 between bursts.
        v[i] = static_cast<unsigned char>(static_cast<signed char>(burst + noise));
    }
    return v;
}

void BM_Compress(benchmark::State& state) {
    const auto in = ascanData();
    for (auto _ : state) {
        unsigned char* out = nullptr;
        int n = 0;
        VAXOCompress(in.data(), int(in.size()), &out, &n);
        benchmark::DoNotOptimize(out);
        // Each call allocates a new buffer, so it is freed inside the loop and that cost is timed
        // too.
        VAXOCompressFreeBuffer(out, n);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(in.size()));
}
BENCHMARK(BM_Compress)->Unit(benchmark::kMillisecond);

void BM_Decompress(benchmark::State& state) {
    const auto in = ascanData();
    unsigned char* z = nullptr;
    int n = 0;
    // Compressed once, ahead of the timed loop; z must live until the loop ends.
    VAXOCompress(in.data(), int(in.size()), &z, &n);
    std::vector<unsigned char> out(in.size());
    for (auto _ : state) {
        benchmark::DoNotOptimize(VAXODecompress(z, n, out.data(), int(out.size())));
        benchmark::ClobberMemory();
    }
    VAXOCompressFreeBuffer(z, n);
    // Counts the expanded bytes, not the n compressed ones, so the rate compares with BM_Compress.
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(in.size()));
}
BENCHMARK(BM_Decompress)->Unit(benchmark::kMillisecond);

} // namespace
