// End-to-end pulse-echo acquisition: the pulse-echo view scans a Multi-PE raster of one channel's
// back-wall peaks from the pod simulator through the pod plug-in, on a simulated fast axis that
// steps one cell per firing, its worker storing every peak into the grid and painting the C-scan
// image while the GUI thread refreshes and paints. One iteration is one whole scan, from the view's
// start to its end. Reports peak records stored per second of wall time and the share of that time
// the GUI thread spent on its processor.
#include "pulseecho/CPulseEchoDoc.h"
#include "pulseecho/CPulseEchoView.h"

#include "outside/corvat/CUTContext.h"
#include "outside/quibo/CHwNet.h"
#include "outside/quibo/CQuibo.h"
#include "platform/PluginLoader.h"
#include "platform/Profile.h"
#include "testsupport/SimokapoProcess.h"

#include "BenchRig.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDeadlineTimer>
#include <QTemporaryDir>
#include <QTimer>

#include <chrono>
#include <memory>

namespace {

constexpr int kColumns = 200;
constexpr int kViewWidth = 1200;
constexpr int kViewHeight = 800;
constexpr int kScanLimitMs = 300000;

// Channel 1 at 100 MHz with a peak gate over the simulator's back wall at 25 us; a Multi-PE scan of
// kColumns x rows cells of 1 mm on a simulated fast axis and an encoder slow axis.
CUTContext makeContext(int rows) {
    CUTContext ctx;
    ctx.SetupDefaults(UTTechniqueType(3));
    while (ctx.GetNumChannels() > 0)
        ctx.RemoveChannel(ctx.GetChannelID(0));
    UTFn7 ch(1);
    ch.SetDigFreq(100.0f);
    ch.SetGain(20.0f);
    ch.SetUnits(GATE_US);
    CUTGate* g = ch.AddGate(1);
    g->SetGateType(GATE_PEAK);
    g->SetGateStart(23.0f);
    g->SetGateWidth(4.0f);
    g->SetThreshold(20);
    ctx.SetChannelInfo(1, ch);
    ctx.GetDepthColourTable()->ValueScale(0, 20.0f, ctx.GetDepthColourTable()->GetNumEntries() - 1, 30.0f);
    UTFn15* manip = ctx.GetManip();
    manip->SetNumAxes(2);
    for (int a = 0; a < 2; ++a) {
        UTFn6* axis = manip->GetAxis(a);
        axis->SetEncoder(short(a));
        axis->SetDriveType(a == 0 ? DRIVE_SIMULATE : DRIVE_ENCODER);
        axis->SetCalibEncoderCounts(1000);
        axis->SetCalibDistance(10.0f);
        CUTScanAxis* s = ctx.GetScanInfo()->GetAxis(a);
        s->SetAxisNumber(a);
        s->SetStart(0.0f);
        s->SetEnd(a == 0 ? float(kColumns) : float(rows));
        s->SetStepSize(1.0f);
    }
    return ctx;
}

struct Rig {
    QTemporaryDir dir;
    SimokapoProcess sim;
    std::unique_ptr<CHwNet> net;
    CQuibo* hw = nullptr;
    const char* error = nullptr;

    Rig() {
        if (!benchrig::privateProcess(dir, "bench_pe_acquire")) {
            error = "no temporary folder";
            return;
        }
        Profile::setPath(dir.filePath(QStringLiteral("Vaxo.ini")));
        if (!sim.start()) {
            error = "the simulator did not start";
            return;
        }
        Profile::writeString(QStringLiteral("Hw0"), QStringLiteral("Address"), QStringLiteral("-1"));
        Profile::writeInt(QStringLiteral("Hw0"), QStringLiteral("Port"), sim.port());
        auto create = PluginLoader::loadFunction<CreateHwNetFn>(QStringLiteral("POD"), "CreateHwNet");
        if (!create) {
            error = "no pod plug-in";
            return;
        }
        net.reset(create());
        hw = net && net->Init(0) ? net->GetHw(0) : nullptr;
        if (!hw)
            error = "the pod plug-in did not connect";
    }
    ~Rig() {
        net.reset();
        sim.kill();
        Profile::setPath({});
    }
};

Rig& rig() {
    static Rig r;
    return r;
}

struct ScanRun {
    double wallSeconds = 0;
    double guiCpuSeconds = 0;
    long long peaks = 0;
    const char* error = nullptr;
};

ScanRun scan(CQuibo* hw, int rows) {
    ScanRun run;
    auto doc = std::make_unique<CPulseEchoDoc>();
    doc->m_bAutoDelete = FALSE;
    *doc->GetUTContext() = makeContext(rows);
    doc->SetScanStart(TRUE);
    auto view = std::make_unique<CPulseEchoView>();
    view->resize(kViewWidth, kViewHeight);
    view->setDocument(doc.get());
    view->SetScanHardware(hw, nullptr);
    view->show();
    QCoreApplication::processEvents();

    const double cpu0 = benchrig::threadCpuSeconds();
    const auto t0 = std::chrono::steady_clock::now();
    view->OnInitialUpdate();
    if (!view->HasScanThread()) {
        run.error = "the view did not start the scan";
        return run;
    }
    const QDeadlineTimer deadline(kScanLimitMs);
    QTimer wake;
    wake.start(100);
    while (view->HasScanThread() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    const auto t1 = std::chrono::steady_clock::now();
    run.guiCpuSeconds = benchrig::threadCpuSeconds() - cpu0;
    run.wallSeconds = std::chrono::duration<double>(t1 - t0).count();
    if (view->HasScanThread()) {
        run.error = "the scan did not end";
    } else {
        UTFn4& grid = *doc->GetPeaks();
        for (int r = 0; UTFn3* row = grid.Get(r); ++r)
            run.peaks += row->GetNumPeaks();
        if (run.peaks < (long long)(kColumns) * (rows - 1))
            run.error = "the grid is not filled";
    }
    view.reset();
    doc.reset();
    QCoreApplication::processEvents();
    return run;
}

void BM_PeAcquire(benchmark::State& state) {
    Rig& r = rig();
    if (r.error) {
        state.SkipWithError(r.error);
        return;
    }
    const int rows = int(state.range(0));
    double wall = 0, cpu = 0;
    long long peaks = 0;
    for (auto _ : state) {
        const ScanRun run = scan(r.hw, rows);
        if (run.error) {
            state.SkipWithError(run.error);
            return;
        }
        state.SetIterationTime(run.wallSeconds);
        wall += run.wallSeconds;
        cpu += run.guiCpuSeconds;
        peaks += run.peaks;
    }
    state.counters["peaks_per_s"] = wall > 0 ? double(peaks) / wall : 0.0;
    state.counters["gui_cpu_fraction"] = wall > 0 ? cpu / wall : 0.0;
    state.counters["peaks"] = double(peaks) / double(state.iterations());
}

} // namespace

// A short scan, where the start and end dominate, and one of 1,000,000 cells.
BENCHMARK(BM_PeAcquire)->Arg(100)->Arg(5000)->UseManualTime()->Unit(benchmark::kMillisecond);
