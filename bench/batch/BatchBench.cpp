// Scan to Bitmap over TOFD scans of 500 A-scans of 1,000 samples: each iteration is one file of the
// run (open the scan in its window, draw the bitmap, write it, close the document), the work the
// dialog does between its 100 ms ticks.
#include "batch/CDlgBatchScan2Bmp.h"
#include "shell/CVAXOApp.h"

#include "outside/corvat/CUTContext.h"
#include "outside/corvat/CUTTofd.h"
#include "platform/MessageBox.h"
#include "platform/Profile.h"

#include "BenchRig.h"

#include <benchmark/benchmark.h>

#include <QDir>
#include <QTemporaryDir>

#include <memory>

namespace {

// Twenty scan files with the same samples go into a temporary folder, and the application starts
// offline on a profile in that folder. All this happens before the timed loop, which hands the
// files in turn to one dialog's ProcessFile and ends at the first status other than "Ok". A
// responder answers message boxes, so none waits for a user.
constexpr int kFiles = 20;

bool writeScans(const QString& folder, QStringList& paths) {
    CUTContext context;
    context.SetupDefaults(UT_TOFD);
    CUTTofd* record = context.GetChannel(context.GetChannelID(0))->CreateTofdInfo();
    if (!record->AllocSamples(500, 1000))
        return false;
    // A-scan c begins at c * 1000. The remainder is 0 to 255, so taking off 128 fits a signed
    // byte: c = 1, r = 20 gives 257 % 256 - 128 = -127.
    for (int c = 0; c < 500; ++c)
        for (int r = 0; r < 1000; ++r)
            record->m_pData[c * 1000 + r] = int8_t(((c * 37 + r * 11) % 256) - 128);
    for (int i = 0; i < kFiles; ++i) {
        const QString path = QDir(folder).filePath(QStringLiteral("scan%1.scn").arg(i));
        if (!context.Save(path))
            return false;
        paths << path;
    }
    return true;
}

void BM_ScanToBitmapOneFile(benchmark::State& state) {
    QTemporaryDir dir;
    if (!benchrig::privateProcess(dir, "bench_batch")) {
        state.SkipWithError("no private folders");
        return;
    }
    Profile::setPath(dir.filePath(QStringLiteral("Vaxo.ini")));
    Profile::writeInt("Settings", "RegisterFileTypes", 0);
    setMessageBoxResponder([](const MessageBoxCall& c) { return messageBoxDefaultAnswer(c.type); });
    QStringList paths;
    if (!writeScans(dir.path(), paths)) {
        state.SkipWithError("could not write the scans");
        return;
    }
    auto app = std::make_unique<CVAXOApp>();
    app->setArguments({QStringLiteral("/offline")});
    if (!app->InitInstance()) {
        state.SkipWithError("the application did not start");
        return;
    }
    {
        CDlgBatchScan2Bmp dlg;
        dlg.OnInitDialog();
        int i = 0;
        for (auto _ : state) {
            // The index wraps: the 21st iteration has i = 20 and opens scan0 again.
            const QString status = dlg.ProcessFile(paths[i++ % kFiles], 0);
            if (status != QLatin1String("Ok")) {
                state.SkipWithError("a bitmap was not written");
                break;
            }
        }
    }
    // The responder stays in place until the documents, the main window and the application are
    // gone, so a question asked on closing still gets its answer.
    app->CloseAllDocuments(TRUE);
    delete app->m_pMainWnd;
    app.reset();
    setMessageBoxResponder({});
    Profile::setPath({});
}
BENCHMARK(BM_ScanToBitmapOneFile)->Unit(benchmark::kMillisecond);

} // namespace
