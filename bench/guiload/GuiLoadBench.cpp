// The GUI thread's processor time per second of wall time, in the two states the program rests in
// on the new user's road: the demo set-up's settings window with the live A-scan drawing traces
// from the pod simulator, and the TOFD view of a finished demo scan with the A-scan bar hidden.
// The program runs in hardware mode from the demo profile the run command writes, offscreen. Each
// iteration waits (blocking on events) for one second and reports the share of it the GUI thread
// spent on its processor, in the counter "gui_cpu_share" (1 = a whole core).
#include "tofd/CTofdView.h"

#include "shell/CMainFrame.h"
#include "shell/CVAXOApp.h"
#include "shell/ScanStart.h"

#include "setora/framework/CAscanDlgBar.h"
#include "setora/framework/CCfgView.h"

#include "testsupport/SimokapoProcess.h"
#include "platform/FileDialog.h"
#include "platform/MessageBox.h"
#include "platform/Profile.h"

#include "BenchRig.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <functional>
#include <memory>

namespace {

constexpr int kWindowMs = 1000;
constexpr int kScanLimitMs = 120000;

// Processes events, blocking between them, until done() holds or ms have passed.
bool waitFor(const std::function<bool()>& done, int ms) {
    const QDeadlineTimer deadline(ms);
    QTimer wake; // bounds each blocking wait
    wake.start(100);
    while (!done() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    return done();
}

// The GUI thread's processor seconds per wall second over one window of blocking event processing.
double guiShareOverOneWindow() {
    const double cpu0 = benchrig::threadCpuSeconds();
    const QDeadlineTimer deadline(kWindowMs);
    waitFor([&] { return deadline.hasExpired(); }, kWindowMs + 1000);
    return (benchrig::threadCpuSeconds() - cpu0) * 1000.0 / kWindowMs;
}

// The program on the demo, wired to a simulator of its own on a free port.
struct Rig {
    QTemporaryDir dir;
    SimokapoProcess sim;
    std::unique_ptr<CVAXOApp> vaxo;
    const char* error = nullptr;

    Rig() {
        if (!benchrig::privateProcess(dir, "bench_gui_load")) {
            error = "no temporary folder";
            return;
        }
        if (!sim.start()) {
            error = "the simulator did not start";
            return;
        }
        QProcess demo;
        demo.start(QStringLiteral(VAXO_MAKE_DEMO), {dir.filePath(QStringLiteral("demo"))});
        if (!demo.waitForFinished(30000) || demo.exitCode() != 0) {
            error = "the demo writer failed";
            return;
        }
        Profile::setPath(QString::fromLocal8Bit(demo.readAllStandardOutput()).trimmed());
        Profile::writeInt(QStringLiteral("Hw0"), QStringLiteral("Port"), sim.port());
        vaxo = std::make_unique<CVAXOApp>();
        if (!vaxo->InitInstance() || vaxo->IsOffline() || !frame()) {
            error = "the program did not start in hardware mode";
            return;
        }
        if (!dynamic_cast<CCfgView*>(frame()->GetActiveView()))
            error = "the demo set-up did not open";
    }
    ~Rig() {
        if (vaxo) {
            setMessageBoxResponder([](const MessageBoxCall&) { return IDNO; });
            vaxo->CloseAllDocuments(TRUE);
            delete vaxo->m_pMainWnd;
            vaxo.reset();
            setMessageBoxResponder({});
        }
        sim.kill();
        Profile::setPath({});
    }
    CMainFrame* frame() const { return vaxo ? dynamic_cast<CMainFrame*>(vaxo->m_pMainWnd) : nullptr; }

    // Scan > Start from the settings window, to its end (unattended: kept for analysis).
    bool scanOnce() {
        frame()->routeCommand(ID_SCAN_START);
        return waitFor(
            [&] {
                auto* view = dynamic_cast<CTofdView*>(frame()->GetActiveView());
                return view && view->GetEndChoice() != 0;
            },
            kScanLimitMs);
    }

};

// Each benchmark runs the program afresh and ends it in its teardown: windows closed at the end of the
// process would outlive the platform's input devices.
std::unique_ptr<Rig>& rigSlot() {
    static std::unique_ptr<Rig> slot;
    return slot;
}

Rig& rig() {
    if (!rigSlot())
        rigSlot() = std::make_unique<Rig>();
    return *rigSlot();
}

void endProgram(const benchmark::State&) {
    rigSlot().reset();
}

void measure(benchmark::State& state) {
    double total = 0;
    for (auto _ : state) {
        const double share = guiShareOverOneWindow();
        total += share;
        state.SetIterationTime(double(kWindowMs) / 1000.0);
    }
    state.counters["gui_cpu_share"] = total / double(state.iterations());
}

void BM_SettingsWindowWithLiveAscan(benchmark::State& state) {
    Rig& r = rig();
    if (r.error) {
        state.SkipWithError(r.error);
        return;
    }
    CAscanDlgBar* bar = r.frame()->GetAscanDlgBar();
    const qint64 before = bar->GetTracesDrawn();
    if (!waitFor([&] { return r.frame()->IsAscanBarVisible() && bar->GetTracesDrawn() > before + 5; }, 20000)) {
        state.SkipWithError("the live A-scan draws no traces");
        return;
    }
    const qint64 start = bar->GetTracesDrawn();
    measure(state);
    state.counters["traces_per_s"] = double(bar->GetTracesDrawn() - start) / double(state.iterations());
}

void BM_TofdViewAfterAScan(benchmark::State& state) {
    Rig& r = rig();
    if (r.error) {
        state.SkipWithError(r.error);
        return;
    }
    if (!r.scanOnce()) {
        state.SkipWithError("the demo scan did not end");
        return;
    }
    if (r.frame()->IsAscanBarVisible()) {
        state.SkipWithError("the A-scan bar shows beside the scan");
        return;
    }
    measure(state);
}

BENCHMARK(BM_SettingsWindowWithLiveAscan)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->Teardown(endProgram);
BENCHMARK(BM_TofdViewAfterAScan)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3)->Teardown(endProgram);

} // namespace
