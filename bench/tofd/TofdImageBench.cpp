// The B-scan image of 20,000 A-scans of 1,024 samples, and the interpolated fill magnifying
// 960 x 540 cells into 1920 x 1080 pixels.
#include "tofd/TofdFillRules.h"
#include "tofd/TofdImageRules.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

namespace {

// Each benchmark prepares its input and output buffers before the loop, so only the tofdimage or
// tofdfill call is timed. The image build turns M A-scans of N samples into N rows of M bytes, and
// 20,000 is already a multiple of 4, so M also serves as the row pitch.
void BM_BuildImage(benchmark::State& state) {
    const int M = 20000, N = 1024;
    std::vector<int8_t> samples(size_t(M) * N);
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = int8_t((i * 37) & 0xFF);
    std::vector<BYTE> bits(size_t(M) * N);
    for (auto _ : state) {
        tofdimage::buildImage(samples.data(), M, N, bits.data(), M);
        benchmark::DoNotOptimize(bits.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * M * N);
}
BENCHMARK(BM_BuildImage)->Unit(benchmark::kMillisecond);

void BM_InterpolatedFill(benchmark::State& state) {
    const int sw = 960, sh = 540, dw = 1920, dh = 1080;
    std::vector<BYTE> data(size_t(sw) * sh);
    // Values stay within 116 to 243: i = 10 gives 116 + 130 % 128 = 118.
    for (size_t i = 0; i < data.size(); ++i)
        data[i] = BYTE(116 + (i * 13) % 128);
    // Rounds the row length up to a multiple of 4 bytes: 1920 stays as it is, while 1918 would
    // become 1920.
    const int pitch = (dw + 3) & ~3;
    std::vector<BYTE> bits(size_t(pitch) * dh);
    tofdfill::Source src{data.data(), sw, 0, 0, sw, sh};
    tofdfill::Target dst{bits.data(), pitch, 0, 0, dw, dh, 0, 0, dw, dh};
    for (auto _ : state) {
        tofdfill::interpolatedFill(src, dst);
        benchmark::DoNotOptimize(bits.data());
    }
}
BENCHMARK(BM_InterpolatedFill)->Unit(benchmark::kMillisecond);

} // namespace
