// A-scans through the card plug-in from the card simulator: one channel of 1,024 samples, read as
// the live A-scan reads them (one display request each) and as a scan reads them (blocks while the
// card is armed). Reports A-scans per second and the samples' bytes per second.
#include "CHwNet.h"
#include "CUTContext.h"
#include "SimmirelProcess.h"
#include "platform/PluginLoader.h"
#include "platform/Profile.h"

#include "BenchRig.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {
// Both benchmarks share one Rig, built on first use, which starts the simulator, loads the plug-in
// and configures the hardware object for one channel. The live benchmark makes one ReadAscan call
// per iteration. The scan benchmark arms the card, waits for its data event, takes a block and
// counts the A-scan records in it, then disarms.
constexpr int Samples = 1024;

struct Rig {
    QTemporaryDir dir;
    SimmirelProcess sim;
    std::unique_ptr<CHwNet> net;
    CQuibo* hw = nullptr;
    std::unique_ptr<CUTContext> context;
    bool ok = false;

    // Each early return leaves ok false, which the benchmarks test before they touch hw.
    Rig() {
        if (!benchrig::privateProcess(dir, "bench_card_read"))
            return;
        Profile::setPath(dir.filePath(QStringLiteral("Vaxo.ini")));
        if (!sim.start())
            return;
        auto create = PluginLoader::loadFunction<CreateHwNetFn>(QStringLiteral("MIREL"), "CreateHwNet");
        if (!create)
            return;
        net.reset(create());
        context = makeContext();
        // The order matters: Init comes before GetHw, and hw is assigned inside the chain so that
        // Configure runs only on a non-null object.
        ok = net && net->Init(0) && (hw = net->GetHw(0)) != nullptr && hw->Configure(context.get());
    }
    ~Rig() {
        // The net goes first, while the simulator and the temporary folder still exist; hw is not
        // usable after this.
        net.reset();
        Profile::setPath({});
    }

    // Channel 1: one A-scan gate and its store of 1,024 samples at 100 MHz.
    static std::unique_ptr<CUTContext> makeContext() {
        auto ctx = std::make_unique<CUTContext>();
        ctx->SetupDefaults(UT_TOFD);
        // The default channels are removed from the front until none is left, so channel 1 below
        // is the only one.
        while (ctx->GetNumChannels() > 0)
            ctx->RemoveChannel(ctx->GetChannelID(0));
        UTFn7 ch(1);
        ch.SetDigFreq(100.0f);
        ch.SetGain(20.0f);
        ch.SetUnits(GATE_US);
        for (int id : {kGateAscan, 11}) {
            CUTGate* g = ch.AddGate(id);
            g->SetGateType(GATE_RF);
            g->SetGateStart(10.0f);
            // 1,024 samples at 100 per microsecond make a gate 10.24 us wide.
            g->SetGateWidth(float(Samples) / 100.0f);
        }
        ctx->SetChannelInfo(1, ch);
        return ctx;
    }
};

Rig& rig() {
    static Rig r;
    return r;
}

void BM_LiveAscans(benchmark::State& state) {
    Rig& r = rig();
    if (!r.ok) {
        state.SkipWithError("no card simulator or card plug-in");
        return;
    }
    int64_t ascans = 0;
    QuiboTrace trace;
    for (auto _ : state)
        if (r.hw->ReadAscan(0, trace) && trace.size() == size_t(Samples))
            ++ascans;
    state.counters["A-scans/s"] = benchmark::Counter(double(ascans), benchmark::Counter::kIsRate);
    state.SetBytesProcessed(ascans * Samples);
}

void BM_ScanBlocks(benchmark::State& state) {
    Rig& r = rig();
    // The library may call this function several times with growing iteration counts, so every
    // call sets up and arms the card anew.
    if (!r.ok || !r.hw->ConfigureScan(r.context.get()) || !r.hw->Start(-1, -1, 1)) {
        state.SkipWithError("the card refused the set-up");
        return;
    }
    int64_t ascans = 0;
    for (auto _ : state) {
        // The wait's result is not used: ReadBlock decides whether there is data, and an iteration
        // without a block adds no A-scans.
        r.hw->GetDataEvent()->wait(1000);
        CQuiboBlock* b = nullptr;
        if (!r.hw->ReadBlock(&b, 100000))
            continue;
        // Owns the block, so it is freed at the end of the iteration.
        std::unique_ptr<CQuiboBlock> block(b);
        for (int t; (t = block->GetNextRecord(nullptr, nullptr, nullptr, nullptr)) != QUIBO_REC_END;)
            ascans += t == QUIBO_REC_ASCAN ? 1 : 0;
    }
    r.hw->Disarm();
    state.counters["A-scans/s"] = benchmark::Counter(double(ascans), benchmark::Counter::kIsRate);
    state.SetBytesProcessed(ascans * Samples);
}
} // namespace

// Rates are taken over wall time, because a thread waiting for the card uses little processor
// time.
BENCHMARK(BM_LiveAscans)->UseRealTime();
BENCHMARK(BM_ScanBlocks)->UseRealTime();
