// Write and read of a scan of 2,000 A-scans of 1,024 samples (about 10 MB of text) as a scan-plan CSV
// file. Reports MB/s of the file written or read; each way should take well under a second.
#include "CSweeporaObject.h"

#include "outside/corvat/CUTContext.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

// Both benchmarks start from the same synthetic context made by bigScan and go through a
// CSweeporaObject. Its Import writes the context out to the file and its Export reads the file
// into a context, and both return non-zero on failure. The read benchmark writes its file once
// before the loop, so only reading is timed.
constexpr int kAscans = 2000;
constexpr int kSamples = 1024;

CUTContext bigScan() {
    CUTContext context;
    context.SetupDefaults(UT_TOFD);
    CUTTofd* tofd = context.GetChannel(context.GetChannelID(0))->CreateTofdInfo();
    tofd->AllocSamples(kAscans, kSamples);
    // The values cover the whole int8_t range: i = 1, j = 2 gives 59 - 128 = -69. Since 11 is odd,
    // each A-scan holds every value from -128 to 127 exactly four times.
    for (int i = 0; i < kAscans; ++i)
        for (int j = 0; j < kSamples; ++j)
            tofd->m_pData[qsizetype(i) * kSamples + j] = int8_t((i * 37 + j * 11) % 256 - 128);
    return context;
}

void reportRate(benchmark::State& state, const QString& path) {
    // The size is taken after the file has been written, and one file's size stands for every
    // pass.
    const double bytes = double(QFileInfo(path).size());
    state.SetBytesProcessed(int64_t(bytes) * int64_t(state.iterations()));
    state.counters["file_MB"] = bytes / 1e6;
}

void BM_WriteScanPlan(benchmark::State& state) {
    CUTContext context = bigScan();
    QTemporaryDir dir;
    const QByteArray path = QFile::encodeName(dir.filePath("big.csv"));
    CSweeporaObject filter;
    for (auto _ : state) {
        if (filter.Import(path.constData(), &context, 1, nullptr, nullptr))
            state.SkipWithError("write failed");
    }
    reportRate(state, QString::fromUtf8(path));
}

void BM_ReadScanPlan(benchmark::State& state) {
    CUTContext written = bigScan();
    QTemporaryDir dir;
    const QByteArray path = QFile::encodeName(dir.filePath("big.csv"));
    CSweeporaObject filter;
    if (filter.Import(path.constData(), &written, 1, nullptr, nullptr))
        state.SkipWithError("write failed");
    for (auto _ : state) {
        CUTContext context;
        if (filter.Export(path.constData(), &context, nullptr, nullptr))
            state.SkipWithError("read failed");
        // The filter object is reused, so its contents are dropped after each read; this clearing
        // is inside the timed loop.
        filter.DeleteContents();
        benchmark::DoNotOptimize(context.GetChannel(1));
    }
    reportRate(state, QString::fromUtf8(path));
}

BENCHMARK(BM_WriteScanPlan)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadScanPlan)->Unit(benchmark::kMillisecond);

} // namespace
