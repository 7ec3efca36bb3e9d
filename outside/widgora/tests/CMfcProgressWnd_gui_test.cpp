// The progress window: a worker on another thread steps it and honours Cancel, it closes itself
// at the end of its range, every way of cancelling only asks, and the text shows the percentage.
#include "CMfcProgressWnd.h"

#include "testsupport/QtTestSupport.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <gtest/gtest.h>
#include <thread>

namespace {

class ProgressWindow : public ::testing::Test {
protected:
    // Reads the window's first label, so the tests see the text the operator sees rather than the
    // stored position.
    QString shown() const { return wnd.findChild<QLabel*>()->text(); }
    // Waits, pumping events, until done holds (bounded, so a fault fails instead of hanging).
    static bool waitFor(const std::function<bool()>& done) { return QTest::qWaitFor(done, 30000); }
    QApplication* app = testQtApp(); // before the window
    CMfcProgressWnd wnd;
};

TEST_F(ProgressWindow, WorkerStepsItFromAnotherThreadAndStopsAtCancel) {
    ASSERT_TRUE(
        wnd.GoModal(nullptr, 0, 1000, QStringLiteral("%d%% Complete"), QStringLiteral("Searching...")));
    EXPECT_EQ(wnd.windowTitle(), QStringLiteral("Searching..."));
    EXPECT_EQ(shown(), QStringLiteral("0% Complete"));
    EXPECT_TRUE(wnd.isModal());

    // Stays -1 unless the worker sees the cancel, so a run that steps to the end can't pass for
    // one that stopped.
    std::atomic<int> stoppedAt{-1};
    std::thread worker([&] {
        // Bounds the wait below: if the click never registers, the worker goes on stepping and
        // ends, and the checks fail instead of join hanging.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        for (int i = 0; i < 1000; ++i) {
            if (wnd.Cancelled()) {
                stoppedAt = i;
                return;
            }
            // After the step at i = 99 the position is 100, a tenth of 1000. The worker then holds
            // still until the cancel, so the check that sees it is the one at the top of i = 100.
            // Without this pause the stopping point would depend on thread timing.
            wnd.StepIt();
            // A tenth of the way, the worker waits for the operator.
            while (i == 99 && !wnd.Cancelled() && std::chrono::steady_clock::now() < deadline)
                std::this_thread::yield();
        }
    });
    // Waiting pumps the GUI thread's events, which lets the label catch up with the worker before
    // the click.
    ASSERT_TRUE(waitFor([&] { return shown() == QStringLiteral("10% Complete"); })) << shown().toStdString();
    QTest::mouseClick(wnd.findChild<QPushButton*>(), Qt::LeftButton);
    worker.join();
    EXPECT_EQ(stoppedAt, 100);
    EXPECT_EQ(wnd.GetPos(), 100);
    EXPECT_TRUE(wnd.Cancelled());
    EXPECT_TRUE(wnd.isVisible()) << "the work closes the window after it sees the cancel";
    wnd.Close();
    EXPECT_FALSE(wnd.isVisible());
}

TEST_F(ProgressWindow, ClosesItselfAtTheEndOfItsRange) {
    ASSERT_TRUE(wnd.GoModal(nullptr, 0, 499, QStringLiteral("Filtering...")));
    // The GUI thread sits in join and handles no events while the worker steps, so StepIt must not
    // wait for the GUI thread, or both would stop for good. The window is seen to close only in
    // the wait that follows.
    std::thread worker([&] {
        for (int i = 0; i < 499; ++i)
            wnd.StepIt();
    });
    worker.join();
    ASSERT_TRUE(waitFor([&] { return !wnd.isVisible(); }));
    EXPECT_EQ(wnd.GetPos(), 499);
    EXPECT_FALSE(wnd.Cancelled());
}

// Cancel and Escape leave the window on screen until Close, while closing it hides it at once; in
// all three cases the next poll returns true. Each way gets its own window, so no cancel carries
// over to the next.
TEST_F(ProgressWindow, EveryWayOfCancellingIsSeenAtTheNextPoll) {
    struct Way {
        const char* name;
        std::function<void(CMfcProgressWnd&)> cancel;
        bool staysOpen;
    } ways[] = {
        {"Cancel", [](CMfcProgressWnd& w) { QTest::mouseClick(w.findChild<QPushButton*>(), Qt::LeftButton); },
         true},
        {"Escape", [](CMfcProgressWnd& w) { QTest::keyClick(&w, Qt::Key_Escape); }, true},
        {"closing the window", [](CMfcProgressWnd& w) { w.close(); }, false},
    };
    for (const Way& way : ways) {
        CMfcProgressWnd w;
        ASSERT_TRUE(w.GoModal(nullptr, 0, 10, QStringLiteral("%d%%")));
        EXPECT_FALSE(w.PeekPumpStepCancel()) << way.name;
        way.cancel(w);
        EXPECT_TRUE(w.PeekPumpStepCancel()) << way.name;
        EXPECT_EQ(w.isVisible(), way.staysOpen) << way.name;
        // PeekPumpStepCancel was called twice, and both calls stepped, including the one that
        // reported the cancel: 0 to 2.
        EXPECT_EQ(w.GetPos(), 2) << way.name;
        w.Close();
        EXPECT_FALSE(w.isVisible()) << way.name;
    }
}

TEST_F(ProgressWindow, NeverHoldsTheProgramOpen) {
    ASSERT_TRUE(wnd.GoModal(nullptr, 0, 10, QStringLiteral("Filtering...")));
    // The program's quit first closes every window; one that refused would hold it open.
    QTimer::singleShot(0, [] { QCoreApplication::quit(); });
    // A guard: if the quit is refused, this timer ends the loop after 30 seconds with code 1, and
    // the check for 0 fails instead of the test hanging.
    QTimer bound;
    bound.setSingleShot(true);
    QObject::connect(&bound, &QTimer::timeout, [] { QCoreApplication::exit(1); });
    bound.start(30000);
    EXPECT_EQ(QCoreApplication::exec(), 0) << "the quit was held up";
    EXPECT_FALSE(wnd.isVisible());
    EXPECT_TRUE(wnd.Cancelled());
}

TEST_F(ProgressWindow, TextShowsThePercentageDone) {
    // Positions outside the range are clamped: 15 in 0..10 gives 100 and -3 gives 0. The lower
    // bound is taken off first, so 150 in 100..200 is 50. An empty range (7..7) counts as done.
    // The last case gives 95 (95.2 cut down) and would overflow a 32-bit int if the position were
    // multiplied by 100 in that type.
    struct Case {
        int pos, lower, upper, percent;
    } cases[] = {{0, 0, 10, 0},  {5, 0, 10, 50},      {10, 0, 10, 100}, {15, 0, 10, 100},
                 {-3, 0, 10, 0}, {150, 100, 200, 50}, {7, 7, 7, 100},   {2000000000, 0, 2100000000, 95}};
    for (const Case& c : cases)
        EXPECT_EQ(CMfcProgressWnd::Percent(c.pos, c.lower, c.upper), c.percent) << c.pos << " " << c.upper;
    EXPECT_EQ(CMfcProgressWnd::FormatText(QStringLiteral("%d%% Complete"), 42),
              QStringLiteral("42% Complete"));
    EXPECT_EQ(CMfcProgressWnd::FormatText(QStringLiteral("Filtering..."), 42),
              QStringLiteral("Filtering..."));
    // A percent sign in a text without %d stays as it is.
    EXPECT_EQ(CMfcProgressWnd::FormatText(QStringLiteral("100%"), 1), QStringLiteral("100%"));
}

} // namespace
