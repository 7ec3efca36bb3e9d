// A line scan of 100,000 positions, 8 channels and 4 hits each: replaying its hit store into the
// column plots and painting all rows (target under 200 ms), and painting one screen of 1,000 rows
// (target under 5 ms); and the worker's peak records into the hit store and plots.
#include "linescan/CLineCscanPlot.h"
#include "linescan/CLineDoc.h"
#include "linescan/CLineEchodynamicPlot.h"
#include "linescan/CLineLossSignalPlot.h"
#include "linescan/CLinePeakPlot.h"
#include "linescan/CLineThicknessPlot.h"
#include "linescan/LineAcquisition.h"
#include "linescan/LineCsvExport.h"
#include "linescan/LinePlotHost.h"
#include "linescan/LineReplay.h"
#include "linescan/tests/LineScriptedHardware.h"
#include "linescan/tests/LineTestHost.h"

#include "outside/corvat/CUTContext.h"
#include "outside/corvat/CUTTofd.h"
#include "outside/vunlib/CVunDIB.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <thread>

#include <memory>
#include <vector>

namespace {

// Most benchmarks here share one synthetic scan, built on first use: a document with a filled hit
// store, an image, and a host that points to both. Each makes its own plots on that host and feeds
// them either by replaying the store or through the acquisition worker. The worker benchmark
// empties and refills the shared store, so it is registered after those that replay the synthetic
// hits. The CSV export uses a record of its own.
constexpr int kRows = 100000;
constexpr int kChannels = 8;
constexpr int kScreenRows = 1000;

struct Scan {
    Scan() {
        CUTContext& c = *doc.GetUTContext();
        c.SetupDefaults(UT_LINE_SCAN);
        // Tops the default channels up to eight.
        c.InsertChannel(5, kChannels - c.GetNumChannels());
        c.GetAmpColourTable()->SetPaletteOffset(42);
        c.GetDepthColourTable()->SetPaletteOffset(10);
        UTFn4& store = *doc.GetPeaks();
        store.SetInitSize(kRows);
        for (int r = 0; r < kRows; ++r) {
            std::vector<UTFn2>& row = store.Get(r)->Peaks();
            row.reserve(kChannels * 4);
            for (int ch = 1; ch <= kChannels; ++ch)
                for (int k = 0; k < 4; ++k) {
                    UTFn2 p{};
                    p.m_ChannelID = int8_t(ch);
                    // About one peak in 17 carries no signal, for example r = 16, k = 1.
                    p.m_Flags = (r + k) % 17 == 0 ? PEAK_NOSIGNAL : PEAK_HIT;
                    // The values stay inside the plots' ranges: amplitude 0 to 100, plate position
                    // -20 to 19, depth 0 to 24.5. For r = 10, k = 2, ch = 3 they are 99, 3 and 16.
                    p.m_Amplitude = uint8_t((r * 7 + k * 13 + ch) % 101);
                    p.m_PlateX = float((r + k * 5 + ch) % 40) - 20.0f;
                    p.m_Depth = float((r * 3 + k) % 50) * 0.5f;
                    row.push_back(p);
                }
        }
        image.Create(1200, kRows);
        host.doc = &doc;
        host.image = &image;
    }
    // Two peak, two echodynamic, two thickness, one loss-of-signal plot and the C-scan column.
    std::vector<std::unique_ptr<CLineBasePlot>> makePlots() {
        std::vector<std::unique_ptr<CLineBasePlot>> plots;
        // Indexed by channel less one. Channel 7 has mode 6 and falls through to the
        // loss-of-signal plot; channel 8 is a peak plot again.
        const int modes[kChannels] = {2, 2, 3, 3, 4, 4, 6, 2};
        for (int ch = 1; ch <= kChannels; ++ch) {
            const int mode = modes[ch - 1];
            std::unique_ptr<CLineBasePlot> p;
            if (mode == 2)
                p = std::make_unique<CLinePeakPlot>();
            else if (mode == 3)
                p = std::make_unique<CLineEchodynamicPlot>();
            else if (mode == 4)
                p = std::make_unique<CLineThicknessPlot>();
            else
                p = std::make_unique<CLineLossSignalPlot>();
            p->Attach(&host, kRows, ch, mode);
            // Mode 3 gets a scale that holds amplitudes up to 100; 25 holds the greatest depth,
            // 24.5.
            p->SetRange(0.0f, mode == 3 ? 100.0f : 25.0f);
            plots.push_back(std::move(p));
        }
        auto c = std::make_unique<CLineCscanPlot>();
        c->Attach(&host, kRows, -1, -1);
        c->SetRange(-20.0f, 20.0f);
        plots.push_back(std::move(c));
        int x = 0;
        for (auto& p : plots) {
            // Columns are 120 wide with a gap of 4. The ninth plot starts at 8 * 124 = 992 and
            // ends at 1112, inside the image's width of 1200.
            p->SetColumns(x, x + 120);
            x += 124;
        }
        return plots;
    }
    CLineDoc doc;
    CVunDIB image;
    LineTestHost host{1.0f};
};

Scan& scan() {
    static Scan s;
    return s;
}

// The pointers are borrowed: the vector passed in must outlive their use.
std::vector<CLineBasePlot*> raw(const std::vector<std::unique_ptr<CLineBasePlot>>& plots) {
    std::vector<CLineBasePlot*> out;
    for (auto& p : plots)
        out.push_back(p.get());
    return out;
}

void BM_ReplayAndPaintAllRows(benchmark::State& state) {
    Scan& s = scan();
    for (auto _ : state) {
        // Fresh plots in every iteration, so no replay meets rows left by the last one; making
        // them is part of the measured time.
        auto plots = s.makePlots();
        linereplay::ReplayHits(raw(plots), *s.doc.GetPeaks(), 0, kRows);
        int painted = 0;
        for (auto& p : plots)
            painted += p->RenderRows(0, kRows);
        benchmark::DoNotOptimize(painted);
    }
}
BENCHMARK(BM_ReplayAndPaintAllRows)->Unit(benchmark::kMillisecond);

void BM_PaintOneScreen(benchmark::State& state) {
    Scan& s = scan();
    auto plots = s.makePlots();
    // Replayed once before the loop, so that only painting is timed.
    linereplay::ReplayHits(raw(plots), *s.doc.GetPeaks(), 0, kRows);
    int first = 0;
    for (auto _ : state) {
        for (auto& p : plots)
            p->SetColumns(p->m_Left, p->m_Right); // every row to paint again
        int painted = 0;
        for (auto& p : plots)
            painted += p->RenderRows(first, first + kScreenRows);
        benchmark::DoNotOptimize(painted);
        // Moves on one screen each time: 0, 1000, up to 98000, then 99000 % 99000 = 0. The end of
        // the painted range thus stays within kRows.
        first = (first + kScreenRows) % (kRows - kScreenRows);
    }
}
BENCHMARK(BM_PaintOneScreen)->Unit(benchmark::kMillisecond);

} // namespace
namespace {

// The same replay without painting; the difference from BM_ReplayAndPaintAllRows is roughly the
// cost of painting.
void BM_ReplayOnly(benchmark::State& state) {
    Scan& s = scan();
    for (auto _ : state) {
        auto plots = s.makePlots();
        linereplay::ReplayHits(raw(plots), *s.doc.GetPeaks(), 0, kRows);
    }
}
BENCHMARK(BM_ReplayOnly)->Unit(benchmark::kMillisecond);
} // namespace

namespace {

// Peak records through the worker into the hit store and the plots: 1,000,000 records of 8 channels
// over 100,000 positions in one block (target at least 200,000 records per second).
void BM_WorkerPeakRecords(benchmark::State& state) {
    // QCoreApplication keeps references to argc and argv, so they are static and live as long as
    // it does. An application that already exists is used as it is.
    static int argc = 1;
    static char name[] = "bench_linescan";
    static char* argv[] = {name, nullptr};
    static QCoreApplication* app = QCoreApplication::instance() ? nullptr : new QCoreApplication(argc, argv);
    (void)app;
    Scan& s = scan();
    std::vector<Record> records;
    records.reserve(size_t(kRows) * 10);
    // Ten records per position over eight channels: ch = 9 and 10 wrap to channels 1 and 2, which
    // therefore get two peaks at each position.
    for (int r = 0; r < kRows; ++r)
        for (int ch = 1; ch <= 10; ++ch)
            records.push_back(
                {QUIBO_REC_PEAK, short(((ch - 1) % kChannels) + 1), LONG(r), peakPayload(100, 20)});
    // One record lies just past the last row, 99,999, and brings the items per iteration to
    // 1,000,001.
    records.push_back({QUIBO_REC_PEAK, 1, LONG(kRows), peakPayload(100, 20)});
    for (auto _ : state) {
        // Emptying the store, making the plots and starting the worker stay off the clock.
        state.PauseTiming();
        s.doc.GetPeaks()->DeleteContents();
        s.doc.GetPeaks()->m_YStart = 0.0f;
        s.doc.GetPeaks()->m_YEnd = float(kRows);
        s.doc.GetPeaks()->m_YStep = 1.0f;
        s.doc.GetPeaks()->SetInitSize(kRows);
        s.doc.UpdateChannelTables();
        auto plots = s.makePlots();
        ScriptedQuibo hw;
        std::recursive_mutex lock;
        std::atomic<int> pause{0}, stop{0};
        // Declared after the plots, the hardware, the lock and the flags it works with, so it is
        // destroyed before them.
        LineAcquisition acq(lock, pause, stop);
        LineAcquisition::Config cfg;
        cfg.hw = &hw;
        cfg.doc = &s.doc;
        cfg.context = s.doc.GetUTContext();
        cfg.plots = raw(plots);
        cfg.plan.start = 0.0f;
        cfg.plan.end = float(kRows);
        cfg.plan.step = 1.0f;
        cfg.plan.qpu = 1.0f;
        cfg.plan.positions = kRows;
        cfg.plan.channels = kChannels;
        acq.Start(cfg);
        acq.Release();
        // push takes its vector by move, so each iteration gives away a copy, made while the clock
        // is stopped, and keeps the original.
        std::vector<Record> copy = records;
        state.ResumeTiming();
        hw.push(std::move(copy));
        // The clock runs until the worker side sets stop; yielding leaves the processor to other
        // threads meanwhile.
        while (stop.load() == 0)
            std::this_thread::yield();
        acq.Stop();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(records.size()));
}
BENCHMARK(BM_WorkerPeakRecords)->Unit(benchmark::kMillisecond)->Iterations(2);

} // namespace

namespace {

// Export All Chans to CSV of 8 waveform channels of 10,000 A-scans x 1,024 samples (82 M values;
// target under 3 s).
void BM_ExportCsv(benchmark::State& state) {
    CUTTofd record;
    record.AllocSamples(10000, 1024);
    // 37 is odd, so the low byte passes through all 256 values before it repeats, and the export
    // meets every sample value: i = 4 gives 148, stored as -108.
    for (int64_t i = 0; i < record.GetSampleBytes(); ++i)
        record.m_pData[i] = int8_t((i * 37) & 0xFF);
    QTemporaryDir dir;
    for (auto _ : state) {
        // The same record is written to eight channel paths, 8 * 10,000 * 1,024 = 81,920,000
        // values in all.
        for (int ch = 1; ch <= 8; ++ch)
            benchmark::DoNotOptimize(
                linecsv::WriteChannel(linecsv::ChannelPath(dir.filePath("scan.csv"), ch), record));
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * 8 * 10000 * 1024);
}
BENCHMARK(BM_ExportCsv)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace
