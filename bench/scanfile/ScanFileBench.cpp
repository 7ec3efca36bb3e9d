// Save and load of a large scan: 1,000,000 peak records and 10,000 A-scans of 512 samples.
// Reports MB/s of the file written or read and the process's peak resident memory against the data size.
#include "shell/CVAXODocScanFile.h"

#include "CUTContext.h"
#include "UTFn1.h"
#include "UTFn4.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <memory>
#include <sys/resource.h>
#include <unistd.h>

namespace {

// Times scanfile::save and scanfile::loadBlocks against plain system reads and writes of the same
// file. Each benchmark builds its own BigScan and works in its own temporary folder; the three
// that need an existing file save one before their timed loop. The save and load runs also report
// memory, while the plain runs give only a rate to compare with.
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
            // Integer division moves to the next row after 1,000 peaks: i = 12,345 lands at X 345,
            // Y 12, with depth 45.
            p.m_PlateY = float(i / 1000);
            p.m_Depth = float(i % 50);
            peaks.Add(p);
        }
        // Add can return null, in which case that A-scan is passed over and the fill goes on.
        for (int i = 0; i < kAscans; ++i)
            if (AscanRecord* r = ascans.Add(kSamples))
                r->m_ChannelID = 1;
    }
};

// Counts 32 bytes per peak and 20 plus the samples per A-scan: 32,000,000 + 5,320,000 bytes, so
// data_MB shows 37.32.
double dataBytes() { return double(kPeaks) * 32.0 + double(kAscans) * (20.0 + kSamples); }

void reportMemory(benchmark::State& state) {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    // Linux gives ru_maxrss in kilobytes. It is a high-water mark for the whole process and never
    // falls, so it also includes the set-up and any benchmark that ran earlier in the same
    // process.
    state.counters["peak_RSS_MB"] = double(usage.ru_maxrss) / 1024.0;
    state.counters["data_MB"] = dataBytes() / 1e6;
}

void BM_SaveScan(benchmark::State& state) {
    BigScan scan;
    QTemporaryDir dir;
    const QString path = dir.filePath("big.scn");
    for (auto _ : state) {
        // SaveToBytes runs on each pass, so turning the context into bytes is timed together with
        // the file write.
        const BOOL ok = scanfile::save(path, scan.context.SaveToBytes(), scan.peaks, scan.ascans);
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
        // The inner scope destroys the source scan before the timed loop, so it is not held beside
        // the copies being loaded.
        BigScan scan;
        scanfile::save(path, scan.context.SaveToBytes(), scan.peaks, scan.ascans);
    }
    for (auto _ : state) {
        CUTContext context;
        UTFn4 peaks;
        UTFn1 ascans;
        // The two calls report in opposite senses: Load returns true on success, loadBlocks
        // returns non-zero on failure. The blocks are read only once the context has loaded.
        if (!context.Load(path) || scanfile::loadBlocks(path, peaks, ascans))
            state.SkipWithError("load failed");
    }
    state.SetBytesProcessed(state.iterations() * QFileInfo(path).size());
    reportMemory(state);
}

// The same bytes written by a plain writer: one write into a new file, synced, renamed over the old.
void BM_PlainWriteSync(benchmark::State& state) {
    QTemporaryDir dir;
    const QString path = dir.filePath("big.scn");
    {
        BigScan scan;
        scanfile::save(path, scan.context.SaveToBytes(), scan.peaks, scan.ascans);
    }
    QByteArray bytes;
    {
        QFile f(path);
        f.open(QIODevice::ReadOnly);
        bytes = f.readAll();
    }
    const QByteArray temp = QFile::encodeName(path + ".new");
    for (auto _ : state) {
        // The rename below takes the temporary name away, so each successful pass creates this
        // file afresh.
        const int fd = ::open(temp.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        // The checks stop at the first failure, and a short write counts as one. Syncing before
        // the rename puts the data on disk before the final name points to it.
        const bool ok = fd >= 0 && ::write(fd, bytes.constData(), size_t(bytes.size())) == bytes.size() &&
                        ::fsync(fd) == 0;
        if (fd >= 0)
            ::close(fd);
        if (!ok || ::rename(temp.constData(), QFile::encodeName(path).constData()) != 0)
            state.SkipWithError("write failed");
    }
    state.SetBytesProcessed(state.iterations() * bytes.size());
}

// A plain read of the whole file into memory.
void BM_PlainRead(benchmark::State& state) {
    QTemporaryDir dir;
    const QString path = dir.filePath("big.scn");
    {
        BigScan scan;
        scanfile::save(path, scan.context.SaveToBytes(), scan.peaks, scan.ascans);
    }
    const qint64 size = QFileInfo(path).size();
    for (auto _ : state) {
        // new char[] leaves the buffer uninitialised, so no time goes into zeroing it before the
        // read; the allocation itself is timed.
        std::unique_ptr<char[]> buf(new char[size_t(size)]);
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly) || f.read(buf.get(), size) != size)
            state.SkipWithError("read failed");
        benchmark::DoNotOptimize(buf.get());
    }
    state.SetBytesProcessed(state.iterations() * size);
}

} // namespace

// Three fixed passes replace the library's own choice of iteration count, which keeps these heavy
// disk runs short.
BENCHMARK(BM_PlainWriteSync)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_PlainRead)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_SaveScan)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_LoadScan)->Unit(benchmark::kMillisecond)->Iterations(3);
