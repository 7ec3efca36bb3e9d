// Sustained ReadBlock throughput of the pod plug-in from the simulator: records and payload bytes
// per second, for a peak-only set-up and one that also stores an RF A-scan with every firing.
#include "CHwNet.h"
#include "CUTContext.h"
#include "platform/PluginLoader.h"
#include "platform/Profile.h"
#include "testsupport/SimokapoProcess.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QTemporaryDir>

#include <memory>

namespace {
// Everything the benchmark writes (profile, simulator state) stays in a private folder.
struct Rig {
    int argc = 1;
    char name[16] = "quibo_pod_bench";
    char* argv[2] = {name, nullptr};
    QCoreApplication app{argc, argv}; // the plug-in and simulator folders are found from the program's
    QTemporaryDir dir;
    SimokapoProcess sim;
    std::unique_ptr<CHwNet> net;
    CQuibo* hw = nullptr;
    bool ok = false;

    // Each early return leaves ok false, which readBlocks turns into a skipped run. The order
    // matters: the folders and environment are set before the simulator starts, and the profile
    // gets the simulator's port before Init(0) runs, because that port is known only once the
    // simulator is up.
    Rig() {
        qputenv("XDG_RUNTIME_DIR", dir.filePath(QStringLiteral("run")).toLocal8Bit());
        qputenv("XDG_CONFIG_HOME", dir.filePath(QStringLiteral("config")).toLocal8Bit());
        qputenv("QT_QPA_PLATFORM", "offscreen");
        qputenv("VAXO_NONINTERACTIVE", "1");
        QDir(dir.path()).mkpath(QStringLiteral("run"));
        QFile::setPermissions(dir.filePath(QStringLiteral("run")),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        Profile::setPath(dir.filePath(QStringLiteral("Vaxo.ini")));
        if (!sim.start())
            return;
        Profile::writeInt(QStringLiteral("Hw0"), QStringLiteral("Port"), sim.port());
        auto create = PluginLoader::loadFunction<CreateHwNetFn>(QStringLiteral("POD"), "CreateHwNet");
        if (!create)
            return;
        net.reset(create());
        // The && chain stops at the first failure, so hw is fetched only from a network object
        // that exists and has initialised.
        ok = net && net->Init(0) && (hw = net->GetHw(0)) != nullptr;
    }
    ~Rig() {
        // The network object goes first, while the profile path still points into the folder and
        // the simulator is still running; sim and dir are destroyed only after this body.
        net.reset();
        Profile::setPath({});
    }
};

// Both benchmarks share one rig, built on first use, so start-up cost falls outside the timed
// loops.
Rig& rig() {
    static Rig r;
    return r;
}

std::unique_ptr<CUTContext> context(bool withAscan) {
    auto ctx = std::make_unique<CUTContext>();
    ctx->SetupDefaults(UT_PULSE_ECHO);
    // Each removal takes whichever channel is first, so no index goes stale, and only channels 1
    // to 4 built below remain.
    while (ctx->GetNumChannels() > 0)
        ctx->RemoveChannel(ctx->GetChannelID(0));
    for (int id = 1; id <= 4; ++id) {
        UTFn7 ch(id);
        ch.SetDigFreq(100.0f);
        ch.SetGain(20.0f);
        ch.SetUnits(GATE_US);
        CUTGate* g = ch.AddGate(1);
        g->SetGateType(GATE_PEAK);
        g->SetGateStart(23.0f);
        g->SetGateWidth(4.0f);
        // The RF gate covers the same 23 to 27 window as the peak gate, so the two set-ups differ
        // only in the stored A-scan.
        if (withAscan) {
            CUTGate* rf = ch.AddGate(11);
            rf->SetGateType(GATE_RF);
            rf->SetGateStart(23.0f);
            rf->SetGateWidth(4.0f);
        }
        ctx->SetChannelInfo(id, ch);
    }
    return ctx;
}

void readBlocks(benchmark::State& state, bool withAscan) {
    Rig& r = rig();
    if (!r.ok) {
        state.SkipWithError("no simulator or pod plug-in");
        return;
    }
    auto ctx = context(withAscan);
    if (!r.hw->ConfigureScan(ctx.get()) || !r.hw->Start(-1, -1, 1)) {
        state.SkipWithError("the pod refused the set-up");
        return;
    }
    int64_t records = 0;
    int64_t bytes = 0;
    for (auto _ : state) {
        r.hw->GetDataEvent()->wait(1000);
        CQuiboBlock* b = nullptr;
        // A wait that ends without a block still counts as an iteration and adds no records.
        if (!r.hw->ReadBlock(&b, 100000))
            continue;
        std::unique_ptr<CQuiboBlock> block(b);
        BYTE* payload = nullptr;
        while (block->GetNextRecord(nullptr, nullptr, &payload, nullptr) != QUIBO_REC_END) {
            ++records;
            bytes += block->GetPayloadSize();
        }
    }
    // The hardware outlives this run, so it is disarmed before the next benchmark configures it.
    r.hw->Disarm();
    state.counters["records/s"] = benchmark::Counter(double(records), benchmark::Counter::kIsRate);
    state.SetBytesProcessed(bytes);
}

void BM_ReadBlockPeaks(benchmark::State& state) {
    readBlocks(state, false);
}
void BM_ReadBlockPeaksAndAscans(benchmark::State& state) {
    readBlocks(state, true);
}
} // namespace

// Much of an iteration is spent waiting for data, so rates are taken against wall-clock time; CPU
// time would inflate them.
BENCHMARK(BM_ReadBlockPeaks)->UseRealTime();
BENCHMARK(BM_ReadBlockPeaksAndAscans)->UseRealTime();
