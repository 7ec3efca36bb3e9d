// The thumbnail browser over a folder of 200 TOFD scans of 500 A-scans of 1,000 samples: each
// iteration is one loading step (open the file invisibly, draw its scan bitmap, scale it, close the
// document), the work the browser does per file between its 10 ms ticks. The counter "thumbnails_per_s"
// counts the files a second of that work loads; the step's time is the work beyond the tick.
#include "shell/CBrowseView.h"
#include "shell/CMainFrame.h"
#include "shell/CVAXOApp.h"

#include "outside/corvat/CUTContext.h"
#include "outside/corvat/CUTTofd.h"
#include "platform/FileDialog.h"
#include "platform/MessageBox.h"
#include "platform/Profile.h"

#include "BenchRig.h"

#include <benchmark/benchmark.h>

#include <QDir>
#include <QTemporaryDir>

#include <memory>

namespace {

constexpr int kFiles = 200;
constexpr int kAscans = 500;
constexpr int kSamples = 1000;

// The folder of scans, written once.
bool writeFolder(const QString& folder) {
    CUTContext context;
    context.SetupDefaults(UT_TOFD);
    CUTTofd* record = context.GetChannel(context.GetChannelID(0))->CreateTofdInfo();
    if (!record->AllocSamples(kAscans, kSamples))
        return false;
    for (int c = 0; c < kAscans; ++c)
        for (int r = 0; r < kSamples; ++r)
            record->m_pData[c * kSamples + r] = int8_t(((c * 37 + r * 11) % 256) - 128);
    for (int i = 0; i < kFiles; ++i) {
        if (!context.Save(QDir(folder).filePath(QStringLiteral("scan%1.scn").arg(i, 3, 10, QLatin1Char('0')))))
            return false;
    }
    return true;
}

void BM_BrowseOneFile(benchmark::State& state) {
    QTemporaryDir dir;
    if (!benchrig::privateProcess(dir, "bench_browse")) {
        state.SkipWithError("no private folders");
        return;
    }
    Profile::setPath(dir.filePath(QStringLiteral("Vaxo.ini")));
    Profile::writeInt("Settings", "RegisterFileTypes", 0);
    setMessageBoxResponder([](const MessageBoxCall& c) { return messageBoxDefaultAnswer(c.type); });
    const QString folder = dir.filePath(QStringLiteral("scans"));
    if (!QDir().mkpath(folder) || !writeFolder(folder)) {
        state.SkipWithError("could not write the scans");
        return;
    }
    auto app = std::make_unique<CVAXOApp>();
    app->setArguments({QStringLiteral("/offline")});
    if (!app->InitInstance()) {
        state.SkipWithError("the application did not start");
        return;
    }
    // An empty folder opens the browser; the steps then run over the scans by hand.
    const QString empty = dir.filePath(QStringLiteral("empty"));
    QDir().mkpath(empty);
    setFileDialogResponder([empty](FileDialogCall& call) {
        call.fileName = empty;
        return true;
    });
    app->OnFileBrowse();
    auto* main = dynamic_cast<CMainFrame*>(app->m_pMainWnd);
    auto* view = main ? dynamic_cast<CBrowseView*>(main->GetActiveView()) : nullptr;
    if (!view) {
        state.SkipWithError("no browse window");
        return;
    }
    view->StopLoader();
    bool more = false;
    for (auto _ : state) {
        more = more ? view->LoadNextFile() : view->LoadNextFile(folder);
    }
    state.counters["thumbnails_per_s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    setFileDialogResponder({});
    app->CloseAllDocuments(TRUE);
    delete app->m_pMainWnd;
    app.reset();
    setMessageBoxResponder({});
    Profile::setPath({});
}
BENCHMARK(BM_BrowseOneFile)->Unit(benchmark::kMillisecond);

} // namespace
