// End-to-end TOFD acquisition: the TOFD view scans A-scans of 1,024 samples from the pod simulator
// through the pod plug-in, its worker filling the record and the live B-scan image while the GUI
// thread refreshes and paints the plot. One iteration is one whole scan, from the view's start to
// its end-of-scan choice. Reports A-scans per second of wall time, the share of that time the GUI
// thread spent on its processor (and the share while the worker acquires, after the start's set-up),
// the GUI thread's work at the end of the scan beside a whole rebuild of the image, and the live
// refreshes that brought new columns per scan.
#include "tofd/CTofdDoc.h"
#include "tofd/CTofdView.h"

#include "shell/CDlgEndOfScan.h"
#include "shell/VaxoMessages.h"

#include "outside/corvat/CUTContext.h"
#include "outside/corvat/CUTTofd.h"
#include "outside/quibo/CHwNet.h"
#include "outside/quibo/CQuibo.h"
#include "outside/quibo/instrument/PodChannelConfig.h"
#include "outside/quibo/instrument/PodWire.h"
#include "outside/quibo/pod/PodCommands.h"
#include "outside/quibo/pod/PodSession.h"
#include "platform/PluginLoader.h"
#include "platform/Profile.h"
#include "testsupport/SimokapoProcess.h"

#include "BenchRig.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <ctime>
#include <memory>

namespace {

constexpr int kSamples = 1024;
constexpr float kDigFreqMHz = 100.0f;
// A document window of a usual size, so the live plot paints a realistic area.
constexpr int kViewWidth = 1200;
constexpr int kViewHeight = 800;
// Bound of one scan, far above what any working set-up needs.
constexpr int kScanLimitMs = 300000;

// One TOFD channel at kDigFreqMHz whose gate 1 spans kSamples samples, scanned in 1 mm steps over
// 0 ... ascans mm of a simulated axis: every record the hardware delivers takes the next A-scan.
CUTContext makeContext(int ascans) {
    CUTContext ctx;
    ctx.SetupDefaults(UT_TOFD);
    while (ctx.GetNumChannels() > 0)
        ctx.RemoveChannel(ctx.GetChannelID(0));
    UTFn7 ch(1);
    ch.SetDigFreq(kDigFreqMHz);
    ch.SetGain(20.0f);
    ch.SetUnits(GATE_US);
    CUTGate* g = ch.AddGate(1);
    g->SetGateType(GATE_TOFD);
    g->SetGateStart(0.0f);
    g->SetGateWidth(float(kSamples) / kDigFreqMHz);
    ch.CreateTofdInfo();
    ctx.SetChannelInfo(1, ch);
    UTFn15* manip = ctx.GetManip();
    manip->SetNumAxes(1);
    UTFn6* axis = manip->GetAxis(0);
    axis->SetEncoder(0);
    axis->SetDriveType(DRIVE_SIMULATE);
    axis->SetCalibEncoderCounts(1000);
    axis->SetCalibDistance(10.0f);
    UTFn11* scan = ctx.GetScanInfo();
    scan->SetFastAxisNumber(0);
    CUTScanAxis* fast = scan->GetAxis(0);
    fast->SetAxisNumber(0);
    fast->SetStart(0.0f);
    fast->SetEnd(float(ascans));
    fast->SetStepSize(1.0f);
    return ctx;
}

// The process-wide set-up: a private profile and runtime folder, the offscreen application, the
// simulator on a free port and the pod plug-in's hardware object connected to it.
struct Rig {
    QTemporaryDir dir;
    SimokapoProcess sim;
    std::unique_ptr<CHwNet> net;
    CQuibo* hw = nullptr;
    const char* error = nullptr;

    Rig() {
        if (!benchrig::privateProcess(dir, "bench_tofd_acquire")) {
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

// What one scan took.
struct ScanRun {
    double wallSeconds = 0;
    double guiCpuSeconds = 0;
    int refreshes = 0;
    // The GUI thread's work at the end of the scan, and what rebuilding the whole image takes after it.
    double endCpuSeconds = 0;
    double rebuildCpuSeconds = 0;
    // While the worker acquires: from the view's start having returned to the end message.
    double acquiringWallSeconds = 0;
    double acquiringCpuSeconds = 0;
    const char* error = nullptr;
};

// Scans `ascans` A-scans with a new view, from its first update to its end-of-scan choice.
ScanRun scan(CQuibo* hw, int ascans) {
    ScanRun run;
    auto doc = std::make_unique<CTofdDoc>();
    doc->m_bAutoDelete = FALSE;
    *doc->GetUTContext() = makeContext(ascans);
    doc->SetScanStart(TRUE);
    auto view = std::make_unique<CTofdView>();
    view->resize(kViewWidth, kViewHeight);
    view->setDocument(doc.get());
    view->SetScanHardware(hw, nullptr);
    CTofdView* v = view.get();
    view->onMessage(vaxomsg::TofdTerm, [v, &run](WPARAM w, LPARAM l) {
        const double c0 = benchrig::threadCpuSeconds();
        run.acquiringCpuSeconds = c0 - run.acquiringCpuSeconds;
        run.acquiringWallSeconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count() -
            run.acquiringWallSeconds;
        const LRESULT result = v->OnScanTerm(w, l);
        run.endCpuSeconds = benchrig::threadCpuSeconds() - c0;
        return result;
    });
    view->show();
    QCoreApplication::processEvents();

    const double cpu0 = benchrig::threadCpuSeconds();
    const auto t0 = std::chrono::steady_clock::now();
    view->OnInitialUpdate();
    run.acquiringCpuSeconds = benchrig::threadCpuSeconds();
    run.acquiringWallSeconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
    const CUTTofd* record = view->GetTofdRecord();
    if (!view->HasScanThread() || !record) {
        run.error = "the view did not start the scan";
        return run;
    }
    if (record->m_NumSamples != kSamples || record->m_NumAscans != ascans) {
        run.error = "the scan's plan is not ascans x 1,024 samples";
        return run;
    }
    // A blocking wait, so that the GUI thread's time counts only its work; the timer bounds each wait.
    // (The overload of processEvents with a time limit never blocks: it would spin.)
    const QDeadlineTimer deadline(kScanLimitMs);
    QTimer wake;
    wake.start(100);
    while (view->GetEndChoice() == 0 && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    const auto t1 = std::chrono::steady_clock::now();
    run.guiCpuSeconds = benchrig::threadCpuSeconds() - cpu0;
    run.wallSeconds = std::chrono::duration<double>(t1 - t0).count();
    run.refreshes = view->GetColumnRefreshes();

    if (view->GetEndChoice() != CDlgEndOfScan::IDC_ANALYSIS) {
        run.error = "the scan did not end";
    } else {
        // Every A-scan must hold the simulator's signal, or the rate counts empty columns.
        const int8_t* s = record->m_pData;
        for (int a = 0; a < ascans && !run.error; ++a, s += kSamples)
            if (std::none_of(s, s + kSamples, [](int8_t v) { return v != 0; }))
                run.error = "an A-scan of the scan is empty";
        const double c0 = benchrig::threadCpuSeconds();
        view->BuildImage(FALSE);
        run.rebuildCpuSeconds = benchrig::threadCpuSeconds() - c0;
    }
    view.reset();
    doc.reset();
    QCoreApplication::processEvents();
    return run;
}

void BM_TofdAcquire(benchmark::State& state) {
    Rig& r = rig();
    if (r.error) {
        state.SkipWithError(r.error);
        return;
    }
    const int ascans = int(state.range(0));
    double wall = 0, cpu = 0, end = 0, rebuild = 0, acquiringWall = 0, acquiringCpu = 0;
    int refreshes = 0;
    for (auto _ : state) {
        const ScanRun run = scan(r.hw, ascans);
        if (run.error) {
            state.SkipWithError(run.error);
            return;
        }
        state.SetIterationTime(run.wallSeconds);
        wall += run.wallSeconds;
        cpu += run.guiCpuSeconds;
        end += run.endCpuSeconds;
        acquiringWall += run.acquiringWallSeconds;
        acquiringCpu += run.acquiringCpuSeconds;
        rebuild += run.rebuildCpuSeconds;
        refreshes += run.refreshes;
    }
    const double scans = double(state.iterations());
    state.counters["end_gui_ms"] = end * 1000.0 / scans;
    state.counters["gui_cpu_fraction_acquiring"] = acquiringWall > 0 ? acquiringCpu / acquiringWall : 0.0;
    state.counters["whole_rebuild_ms"] = rebuild * 1000.0 / scans;
    state.counters["ascans_per_s"] = wall > 0 ? scans * ascans / wall : 0.0;
    state.counters["gui_cpu_fraction"] = wall > 0 ? cpu / wall : 0.0;
    state.counters["refreshes"] = refreshes / scans;
    state.SetBytesProcessed(int64_t(scans * ascans * kSamples));
}

// One TOFD channel of kSamples stored 8-bit samples, as the pod takes it, for the direct readers below.
struct PodChannelSetup {
    PodLayout layout;
    std::vector<std::vector<uint8_t>> configs;
    PodChannelSetup() {
        PodChannelConfig c;
        c.index = 0;
        c.channelId = 1;
        c.gainHundredths = 2000;
        PodChannelConfig::Gate g;
        g.layout.kind = PodGate::Sampled;
        g.layout.gateId = 1;
        g.layout.stored = true;
        g.layout.length = kSamples;
        c.gates.push_back(g);
        layout.channels[0] = c.layout();
        configs.push_back(c.encode());
    }
};

// A second simulator, with a runtime folder of its own so that its single-instance guard lets it run
// beside the first.
bool startBeside(SimokapoProcess& sim) {
    static QTemporaryDir runtime;
    QFile::setPermissions(runtime.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const QByteArray was = qgetenv("XDG_RUNTIME_DIR");
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()));
    const bool started = sim.start();
    qputenv("XDG_RUNTIME_DIR", was);
    return started;
}

// A session of its own, on a simulator of its own, configured for the channel above.
struct DirectRig {
    SimokapoProcess sim;
    PodSession session;
    PodChannelSetup setup;
    const char* error = nullptr;
    DirectRig() {
        if (rig().error)
            error = rig().error;
        else if (!startBeside(sim))
            error = "the simulator did not start";
        else if (!session.connect("127.0.0.1", sim.port()))
            error = "the session did not connect";
        else if (!session.configure(setup.layout, setup.configs, 0xF, std::vector<uint8_t>(16, 0), false))
            error = "the pod refused the channel";
    }
};

// The simulator served to a plain client: fetches back to back, the record count read, nothing decoded.
void BM_SimulatorPlainClient(benchmark::State& state) {
    DirectRig r;
    if (r.error) {
        state.SkipWithError(r.error);
        return;
    }
    const int ascans = int(state.range(0));
    PodWriter req;
    req.u32(PodSession::FetchBytes);
    for (auto _ : state) {
        int got = 0;
        while (got < ascans) {
            std::vector<uint8_t> reply;
            if (!r.session.command(PodCmd::SyncRecord, req.bytes(), &reply) || reply.size() < 4) {
                state.SkipWithError("a fetch failed");
                return;
            }
            got += int(PodReader(reply.data(), 4).u32());
        }
    }
    state.counters["ascans_per_s"] =
        benchmark::Counter(double(ascans) * double(state.iterations()), benchmark::Counter::kIsRate);
    state.SetBytesProcessed(int64_t(state.iterations()) * ascans * kSamples);
}

// The pod plug-in's session without the view: its reader fetches and decodes, this thread takes blocks.
void BM_SessionReader(benchmark::State& state) {
    DirectRig r;
    if (r.error) {
        state.SkipWithError(r.error);
        return;
    }
    const int ascans = int(state.range(0));
    std::mutex mutex;
    std::condition_variable ready;
    bool waiting = false;
    r.session.setDataHook([&](bool any) {
        std::lock_guard lock(mutex);
        waiting = any;
        ready.notify_all();
    });
    for (auto _ : state) {
        if (!r.session.start(0, 0)) {
            state.SkipWithError("the session did not start");
            break;
        }
        int got = 0;
        while (got < ascans) {
            PodSession::Block block;
            if (!r.session.takeBlock(1 << 20, block)) {
                std::unique_lock lock(mutex);
                if (!ready.wait_for(lock, std::chrono::seconds(5), [&] { return waiting; })) {
                    state.SkipWithError("no blocks came");
                    break;
                }
                continue;
            }
            for (const PodRecord& rec : block.records)
                got += rec.type == PodRecord::Ascan;
        }
        r.session.stop(false);
    }
    r.session.setDataHook({});
    state.counters["ascans_per_s"] =
        benchmark::Counter(double(ascans) * double(state.iterations()), benchmark::Counter::kIsRate);
    state.SetBytesProcessed(int64_t(state.iterations()) * ascans * kSamples);
}

} // namespace

// Side by side: the simulator to a plain client, the plug-in's session alone, and the whole road.
BENCHMARK(BM_SimulatorPlainClient)->Arg(20000)->Arg(80000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SessionReader)->Arg(20000)->Arg(80000)->Unit(benchmark::kMillisecond)->UseRealTime();

// A short scan, where the start and end dominate, a long one of 20,000 A-scans, and one of 80,000 whose
// end of scan (end_gui_ms) must stay within a frame.
BENCHMARK(BM_TofdAcquire)->Arg(2000)->Arg(20000)->Arg(80000)->UseManualTime()->Unit(benchmark::kMillisecond);
