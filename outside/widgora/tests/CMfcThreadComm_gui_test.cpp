// The worker status channel: texts set on a worker thread reach the status bar on the GUI thread
// through the bound window's registered message, in order, the last text of a pane winning; texts
// dropped by DeleteContents never arrive; without a sink of its own they land in the main
// window's panes.
#include "CMfcThreadComm.h"

#include "platform/MainFrame.h"
#include "platform/WinApp.h"

#include "testsupport/QtTestSupport.h"

#include <QApplication>
#include <QTest>
#include <QThread>

#include <gtest/gtest.h>
#include <map>
#include <thread>
#include <vector>

namespace {

// A window that hands the channel's message to the channel, as a scan view does.
struct Window : QObject, MessageTarget {
    // Only a reference to the channel is kept, so the channel must outlive the window.
    explicit Window(CMfcThreadComm& comm) : MessageTarget(this) {
        onMessage(CMfcThreadComm::GetMessage(),
                  [&comm](WPARAM w, LPARAM l) { return comm.ProcessThreadCommMsg(w, l); });
    }
    // The registered message is tried first; whatever it doesn't handle goes on to QObject.
    bool event(QEvent* e) override { return handleWindowEvent(e) || QObject::event(e); }
};

// One call of the sink, with the thread it ran on, so a test can tell a GUI-thread delivery from
// one made directly by the worker.
struct Delivered {
    int pane;
    QString text;
    QThread* thread;
};

// The member order matters: window binds to comm, so comm is declared first and destroyed after
// it. The sink is static and captures this fixture, so TearDown removes it before the fixture
// goes.
class ThreadComm : public ::testing::Test {
protected:
    void SetUp() override {
        testQtApp();
        comm.SetWnd(&window);
        CMfcThreadComm::SetStatusSink([this](int pane, const QString& text) {
            delivered.push_back({pane, text, QThread::currentThread()});
        });
    }
    void TearDown() override { CMfcThreadComm::SetStatusSink({}); }
    static bool waitFor(const std::function<bool()>& done) { return QTest::qWaitFor(done, 30000); }

    CMfcThreadComm comm;
    Window window{comm};
    std::vector<Delivered> delivered;
};

TEST_F(ThreadComm, WorkerTextsArriveOnTheGuiThreadInOrder) {
    EXPECT_NE(CMfcThreadComm::GetMessage(), 0u);
    std::thread worker([&] {
        for (int i = 0; i <= 200; ++i) {
            comm.SetStatusBarText(1, QStringLiteral("Scan Position: %1.0").arg(i));
            comm.SetStatusBarText(2, QStringLiteral("Amp: +%1%").arg(i % 100));
        }
        comm.SetStatusBarText(0, QStringLiteral("Scan complete"));
    });
    worker.join();
    // The worker has finished, but this thread has run no events since it began, so any delivery
    // by now would have been made on the worker's thread.
    EXPECT_TRUE(delivered.empty()) << "nothing before the GUI thread takes the message";
    // This text is set last, so once it is at the back all earlier ones have been delivered or
    // replaced.
    ASSERT_TRUE(waitFor(
        [&] { return !delivered.empty() && delivered.back().text == QStringLiteral("Scan complete"); }));

    std::map<int, QString> last;
    int previousPosition = -1;
    for (const Delivered& d : delivered) {
        EXPECT_EQ(d.thread, QCoreApplication::instance()->thread());
        last[d.pane] = d.text;
        if (d.pane == 1) {
            // In "Scan Position: 57.0" the spaces split off sections 0 and 1, leaving "57.0" as
            // section 2.
            const int position = d.text.section(QLatin1Char(' '), 2).toDouble();
            // Strictly greater allows for positions skipped because a newer text replaced them,
            // but not for a repeat or a step back.
            EXPECT_GT(position, previousPosition) << "in the order set";
            previousPosition = position;
        }
    }
    EXPECT_EQ(last[1], QStringLiteral("Scan Position: 200.0"));
    // The last value of i is 200, and 200 % 100 is 0.
    EXPECT_EQ(last[2], QStringLiteral("Amp: +0%"));
    EXPECT_EQ(last[0], QStringLiteral("Scan complete"));
}

TEST_F(ThreadComm, DroppedTextsNeverArriveAndAnUnboundChannelHoldsItsTexts) {
    std::thread([&] { comm.SetStatusBarText(1, QStringLiteral("stale")); }).join();
    // The text is dropped after the worker set it but before this thread ran any events, so a
    // message already on its way must find nothing to deliver.
    comm.DeleteContents();
    QCoreApplication::processEvents();
    EXPECT_TRUE(delivered.empty());

    comm.SetWnd(nullptr);
    std::thread([&] { comm.SetStatusBarText(3, QStringLiteral("held")); }).join();
    QCoreApplication::processEvents();
    EXPECT_TRUE(delivered.empty());
    // Binding a window again is enough to send the held text; no further SetStatusBarText is
    // needed.
    comm.SetWnd(&window);
    ASSERT_TRUE(waitFor([&] { return !delivered.empty(); }));
    EXPECT_EQ(delivered.back().text, QStringLiteral("held"));
}

TEST_F(ThreadComm, WithoutASinkTextsLandInTheMainWindowsPanes) {
    CMfcThreadComm::SetStatusSink({});
    WinApp app(QStringLiteral("Test"));
    MainFrame main;
    app.m_pMainWnd = &main;
    // SetStatusBarText takes a pane's index, not its id: index 2 below is the pane with id 1002.
    const UINT panes[] = {0, 1001, 1002};
    main.SetIndicators(panes, 3);
    std::thread([&] { comm.SetStatusBarText(2, QStringLiteral("Amp: +50%")); }).join();
    ASSERT_TRUE(waitFor([&] { return main.paneText(2) == QStringLiteral("Amp: +50%"); }))
        << main.paneText(2).toStdString();
    // main is declared after app and so is destroyed first; clearing the pointer keeps app from
    // holding a window that is gone.
    app.m_pMainWnd = nullptr;
}

} // namespace
