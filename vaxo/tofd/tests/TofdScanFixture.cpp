/*
 * Builds contexts whose samples can be computed from their indices, writes them to scan files,
 * opens them in a complete program instance and operates its modal dialogs from timers.
 * makeContext and holdsPattern share patternSample and one layout, A-scan after A-scan with sample
 * r of A-scan c at c * N + r, so a scan can be checked after a save and load without stored
 * reference data.
 */
#include "TofdScanFixture.h"

#include "testsupport/QtTestSupport.h"
#include "tofd/CTofdView.h"

#include "shell/CVAXOApp.h"

#include "outside/corvat/CUTTofd.h"
#include "platform/MainFrame.h"

#include <QApplication>
#include <QTimer>

namespace tofdtest {

CUTContext makeContext(int M, int N) {
    CUTContext context;
    context.SetupDefaults(UT_TOFD);
    UTFn7* channel = context.GetChannel(context.GetChannelID(0));
    CUTTofd* record = channel->CreateTofdInfo();
    // With M or N at 0 the record still exists but AllocSamples is not called, which gives a TOFD
    // set-up without a pattern.
    if (M > 0 && N > 0 && record->AllocSamples(M, N)) {
        for (int c = 0; c < M; ++c)
            for (int r = 0; r < N; ++r)
                record->m_pData[c * N + r] = patternSample(c, r);
    }
    return context;
}

::testing::AssertionResult holdsPattern(const CUTContext& context, int M, int N) {
    const UTFn7* channel = context.GetChannel(context.GetChannelID(0));
    const CUTTofd* record = channel ? channel->GetTofdInfo() : nullptr;
    if (!record || !record->m_pData)
        return ::testing::AssertionFailure() << "no samples";
    // The sizes must match before the loop, which indexes by the caller's M and N: for 3 x 4 the
    // last index read is 2 * 4 + 3 = 11.
    if (record->m_NumAscans != M || record->m_NumSamples != N)
        return ::testing::AssertionFailure() << record->m_NumAscans << " x " << record->m_NumSamples;
    for (int c = 0; c < M; ++c)
        for (int r = 0; r < N; ++r)
            if (record->m_pData[c * N + r] != patternSample(c, r))
                return ::testing::AssertionFailure() << "sample " << c << "," << r;
    return ::testing::AssertionSuccess();
}

bool writeScanFile(const CUTContext& context, const QString& path) {
    return context.Save(path) != FALSE;
}

::testing::AssertionResult openInProgram(const CUTContext& context, const QString& file, int width,
                                         int height, std::unique_ptr<CVAXOApp>& app, MainFrame*& frame,
                                         CTofdView*& view) {
    if (!writeScanFile(context, file))
        return ::testing::AssertionFailure() << "the scan file was not written";
    app = std::make_unique<CVAXOApp>();
    app->setArguments({QStringLiteral("/offline"), file});
    if (!app->InitInstance())
        return ::testing::AssertionFailure() << "the program did not start";
    frame = dynamic_cast<MainFrame*>(app->m_pMainWnd);
    if (!frame)
        return ::testing::AssertionFailure() << "no main window";
    frame->resize(width, height);
    frame->show();
    view = dynamic_cast<CTofdView*>(frame->GetActiveView());
    if (!view)
        return ::testing::AssertionFailure() << "no TOFD view";
    if (!waitUntil([&] { return view->m_Plot.GetPlotRect().Width() > 50; }))
        return ::testing::AssertionFailure() << "the view was not laid out";
    return ::testing::AssertionSuccess();
}

void runWithDialogs(MainFrame& frame, UINT command, std::vector<DialogAct> acts, int ms) {
    // Shared rather than local, because with acts left over at the time limit a queued poll can
    // still fire after this function has returned.
    auto pending = std::make_shared<std::vector<DialogAct>>(std::move(acts));
    auto poll = std::make_shared<std::function<void()>>();
    // The function holds itself only weakly, as a strong capture would be a cycle that is never
    // freed; each queued timer carries the strong reference.
    std::weak_ptr<std::function<void()>> again = poll;
    *poll = [pending, again] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (dialog && dialog->isVisible() && !pending->empty() && pending->front()(*dialog))
            pending->erase(pending->begin());
        if (!pending->empty())
            if (auto next = again.lock())
                QTimer::singleShot(5, [next] { (*next)(); });
    };
    // Queued before the command is routed, since a modal dialog keeps routeCommand from returning
    // and the polls must run in that dialog's event loop.
    QTimer::singleShot(0, [poll] { (*poll)(); });
    // A dialog still open at the deadline is closed, so a test that misses one fails instead of hanging.
    QTimer deadline;
    deadline.setInterval(ms);
    // The timer repeats, so of two nested dialogs the inner is rejected at the first timeout and
    // the outer at the next.
    QObject::connect(&deadline, &QTimer::timeout, [] {
        if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget()))
            dialog->done(QDialog::Rejected);
    });
    deadline.start();
    frame.routeCommand(command);
    waitUntil([&] { return pending->empty() && !QApplication::activeModalWidget(); }, ms);
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
}

} // namespace tofdtest
