// One live A-scan tick of the bar: CAscanDlgBar::Fire asks the hardware object for a trace of n
// samples and draws it into a trace area of a given width. Every tick must end well inside the
// 20 ms frame period.
#include "setora/framework/CAscanDlgBar.h"
#include "setora/framework/CCfgApp.h"
#include "setora/framework/CCfgDoc.h"
#include "setora/framework/CCfgMainFrame.h"

#include "outside/corvat/CUTContext.h"
#include "outside/quibo/tests/plugins/StubQuibo.h"

#include "platform/ChildFrame.h"
#include "platform/DocTemplate.h"
#include "platform/Profile.h"
#include "platform/View.h"

#include <QApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

namespace {

// A hardware object whose every A-scan is the same noisy echo train.
class EchoHw : public StubQuibo {
public:
    QuiboTrace trace;
    BOOL ReadAscan(int, QuiboTrace& out) override {
        out = trace;
        return TRUE;
    }
};

class EchoNet : public StubHwNet {
public:
    CQuibo* GetHw(int i) override { return i == 0 ? &echo : nullptr; }
    EchoHw echo;
};

class BenchApp : public CCfgApp {
public:
    BenchApp() : CCfgApp(QStringLiteral("Bench")) {
        auto* net = new EchoNet;
        m_pHwNet = net;
        hw = &net->echo;
    }
    EchoHw* hw = nullptr;
};

QApplication& qtApp() {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "bench_ascanbar";
    static char* argv[] = {name, nullptr};
    static QApplication app(argc, argv);
    return app;
}

void BM_FireAndDraw(benchmark::State& state) {
    qtApp();
    QTemporaryDir dir;
    Profile::setPath(dir.filePath(QStringLiteral("Vaxo.ini")));
    {
        BenchApp app;
        auto* frame = new CCfgMainFrame;
        app.m_pMainWnd = frame;
        frame->OnCreate();
        DocTemplate* tmpl =
            DocTemplate::create<CCfgDoc, ChildFrame, View>(10128, QStringLiteral("\nSetup\nSetup\n\n.SET"));
        app.AddDocTemplate(tmpl);
        auto* doc = new CCfgDoc;
        tmpl->AddDocument(doc);
        UTFn7 channel(1);
        channel.AddGate(-3);
        doc->GetUTContext()->SetChannelInfo(1, channel);

        const int samples = static_cast<int>(state.range(0));
        app.hw->trace.resize(samples);
        for (int i = 0; i < samples; ++i) {
            const double echo = 100.0 * std::exp(-std::pow((i % 400) - 200, 2) / 200.0);
            app.hw->trace[i] =
                static_cast<int8_t>(std::lround(echo * std::sin(i * 0.7)) + (i * 7919) % 9 - 4);
        }
        CAscanDlgBar* bar = frame->GetAscanDlgBar();
        bar->resize(static_cast<int>(state.range(1)) + 49, 160);
        frame->OnViewAscanBar();
        frame->OnDocChange(doc);
        bar->Fire(); // takes the channel over: the ticks below only read and draw

        for (auto _ : state)
            benchmark::DoNotOptimize(bar->Fire());
        state.SetItemsProcessed(state.iterations() * samples);
        delete frame;
        app.m_pMainWnd = nullptr;
    }
    Profile::setPath(QString());
}

} // namespace

BENCHMARK(BM_FireAndDraw)
    ->ArgsProduct({{100, 1000, 10000, 65536}, {200, 800, 2000}})
    ->ArgNames({"samples", "pixels"})
    ->Unit(benchmark::kMicrosecond);
