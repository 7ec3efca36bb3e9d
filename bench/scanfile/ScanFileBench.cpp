// Save and load of a large scan: 1,000,000 peak records and 10,000 A-scans of 512 samples.
// Reports MB/s of the file written or read and the process's peak resident memory against the data size.
#include "shell/CVAXODocScanFile.h"

#include "CUTContext.h"
#include "UTFn1.h"
#include "UTFn4.h"

#include <QFileInfo>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <sys/resource.h>

namespace {

constexpr int kPeaks = 1000000;
constexpr int kAscans = 10000;
constexpr int kSamples = 512;

struct BigScan {
    CUTContext context;
    UTFn4 peaks;
    UTFn1 ascans;
    BigScan() {
        context.SetupDefaults(11);
        peaks.m_XEnd = 1000.0f;
        peaks.m_YEnd = 1000.0f;
        for (int i = 0; i < kPeaks; ++i) {
            UTFn2 p{};
            p.m_ChannelID = 1;
            p.m_Flags = 0x01;
            p.m_PlateX = float(i % 1000);
            p.m_PlateY = float(i / 1000);
            p.m_Depth = float(i % 50);
            peaks.Add(p);
        }
        for (int i = 0; i < kAscans; ++i)
            if (AscanRecord* r = ascans.Add(kSamples))
                r->m_ChannelID = 1;
    }
};

double dataBytes() { return double(kPeaks) * 32.0 + double(kAscans) * (20.0 + kSamples); }

void reportMemory(benchmark::State& state) {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    state.counters["peak_RSS_MB"] = double(usage.ru_maxrss) / 1024.0;
    state.counters["data_MB"] = dataBytes() / 1e6;
}

void BM_SaveScan(benchmark::State& state) {
    BigScan scan;
    QTemporaryDir dir;
    const QString path = dir.filePath("big.scn");
    for (auto _ : state) {
        const BOOL ok = scanfile::save(path, [&](const QString& p) { return scan.context.Save(p); }, scan.peaks,
                                       scan.ascans);
        if (!ok)
            state.SkipWithError("save failed");
    }
    state.SetBytesProcessed(state.iterations() * QFileInfo(path).size());
    reportMemory(state);
}

void BM_LoadScan(benchmark::State& state) {
    QTemporaryDir dir;
    const QString path = dir.filePath("big.scn");
    {
        BigScan scan;
        scanfile::save(path, [&](const QString& p) { return scan.context.Save(p); }, scan.peaks, scan.ascans);
    }
    for (auto _ : state) {
        CUTContext context;
        UTFn4 peaks;
        UTFn1 ascans;
        if (!context.Load(path) || scanfile::loadBlocks(path, peaks, ascans))
            state.SkipWithError("load failed");
    }
    state.SetBytesProcessed(state.iterations() * QFileInfo(path).size());
    reportMemory(state);
}

} // namespace

BENCHMARK(BM_SaveScan)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_LoadScan)->Unit(benchmark::kMillisecond)->Iterations(3);
