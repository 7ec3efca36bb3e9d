// Load, save and CRC of a 64-channel inspection context.
#include "CUTContext.h"
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {
CUTContext makeContext() {
    CUTContext ctx;
    ctx.SetupDefaults(UT_CORR_MULTI_ENC);
    // The 60 channels added from number 5 make 64 only if the technique's defaults supply four.
    ctx.InsertChannel(5, 60);
    for (UTFn7& ch : ctx.Channels())
        ch.AddGate(2)->m_Start = 10.0f;
    return ctx;
}

void BM_Crc(benchmark::State& state) {
    const CUTContext ctx = makeContext();
    // DoNotOptimize keeps the compiler from dropping a result nobody reads.
    for (auto _ : state)
        benchmark::DoNotOptimize(ctx.CRC());
}

void BM_Save(benchmark::State& state) {
    const CUTContext ctx = makeContext();
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("bench.set"));
    // Every pass writes the same path, so from the second on it replaces an existing file.
    for (auto _ : state)
        benchmark::DoNotOptimize(ctx.Save(path));
}

void BM_Load(benchmark::State& state) {
    const CUTContext ctx = makeContext();
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("bench.set"));
    ctx.Save(path);
    // One context serves all passes, so after the first each load also replaces a full context.
    CUTContext loaded;
    for (auto _ : state)
        benchmark::DoNotOptimize(loaded.Load(path));
}
} // namespace

BENCHMARK(BM_Crc)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Save)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Load)->Unit(benchmark::kMillisecond);
