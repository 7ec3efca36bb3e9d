// Registered messages posted from other threads, and window timers by identifier.
#include "platform/RegisteredMessage.h"
#include "platform/View.h"
#include "testsupport/QtTestSupport.h"

#include <gtest/gtest.h>

#include <QSet>
#include <QThread>

#include <thread>
#include <vector>

namespace {
// Keeps the identifiers in the order they arrive and does not pass them on to the base.
struct Window : View {
    std::vector<UINT_PTR> ticks;
    void OnTimer(UINT_PTR id) override { ticks.push_back(id); }
};

TEST(RegisteredMessage, SameNameSameNumberFromAnyThread) {
    const UINT term = registerWindowMessage("PeScan_ScanTerm");
    EXPECT_NE(term, 0u);
    EXPECT_EQ(registerWindowMessage("PeScan_ScanTerm"), term);
    EXPECT_NE(registerWindowMessage("PeScan_ScanUpdate"), term);
    EXPECT_EQ(registerWindowMessage(""), 0u);

    // Sized before the threads start, so each one writes to its own element and no lock is needed.
    // The values are read only after all threads have been joined.
    std::vector<UINT> seen(8);
    std::vector<std::thread> threads;
    for (size_t i = 0; i < seen.size(); ++i)
        threads.emplace_back([&seen, i] { seen[i] = registerWindowMessage("Vaxo_Concurrent"); });
    for (auto& t : threads)
        t.join();
    for (UINT id : seen)
        EXPECT_EQ(id, seen[0]);
    EXPECT_NE(seen[0], term);
}

TEST(RegisteredMessage, PostedFromWorkerArrivesOnGuiThreadWithParameters) {
    testQtApp();
    Window w;
    const UINT msg = registerWindowMessage("Vaxo_TofdTerm");
    struct Got {
        WPARAM w;
        LPARAM l;
        bool guiThread;
    };
    std::vector<Got> got;
    w.onMessage(msg, [&](WPARAM wp, LPARAM lp) -> LRESULT {
        // Compares the thread running the handler with the one the window belongs to. As the
        // handler runs only there, the list needs no lock.
        got.push_back({wp, lp, QThread::currentThread() == w.thread()});
        return 0;
    });
    std::thread worker([&] {
        for (int i = 0; i < 3; ++i)
            postMessage(&w, msg, 255 + i, -7 * i);
    });
    // Joined before any events are processed: the three messages wait in the queue and are handled
    // in the wait below, in the order they were posted.
    worker.join();
    ASSERT_TRUE(waitUntil([&] { return got.size() == 3; }));
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(got[i].w, WPARAM(255 + i));
        EXPECT_EQ(got[i].l, LPARAM(-7 * i));
        EXPECT_TRUE(got[i].guiThread);
    }
    // A message without a handler is answered by the default handling; sendMessage answers the result.
    w.onMessage(msg, [](WPARAM wp, LPARAM) -> LRESULT { return LRESULT(wp * 2); });
    // The handler set just above has replaced the first one, and its result comes straight back:
    // 21 * 2 = 42.
    EXPECT_EQ(sendMessage(&w, msg, 21), 42);
    EXPECT_EQ(sendMessage(&w, registerWindowMessage("Unhandled"), 1, 2), 0);
    // With no window to receive it, the message is refused instead of being queued.
    EXPECT_FALSE(postMessage(nullptr, msg));
}

TEST(WindowTimers, TicksCarryTheirIdentifierAndStopWhenKilled) {
    testQtApp();
    Window w;
    EXPECT_EQ(w.SetTimer(10128, 5), UINT_PTR(10128));
    EXPECT_EQ(w.SetTimer(7, 5), UINT_PTR(7));
    ASSERT_TRUE(waitUntil([&] {
        // The ticks of the two timers interleave and repeat, so they are gathered into a set and
        // the wait ends once both identifiers have been seen.
        const QSet<UINT_PTR> ids(w.ticks.begin(), w.ticks.end());
        return ids.contains(10128) && ids.contains(7);
    }));
    for (UINT_PTR id : w.ticks)
        EXPECT_TRUE(id == 10128 || id == 7);
    EXPECT_TRUE(w.KillTimer(7));
    // A timer that has already been stopped answers the same as one that was never set.
    EXPECT_FALSE(w.KillTimer(7));
    EXPECT_FALSE(w.KillTimer(99));
    EXPECT_TRUE(w.IsTimerSet(10128));
    // Setting an identifier again restarts it rather than adding a second timer.
    EXPECT_EQ(w.SetTimer(10128, 1000000), UINT_PTR(10128));
    // Ticks from the short interval are dropped. The restarted timer is not due for about 17
    // minutes, so the posted message is the only entry expected next.
    w.ticks.clear();
    // A timer message with identifier -1 posted from outside reaches OnTimer like a tick.
    std::thread([&] { postMessage(&w, WM_TIMER, WPARAM(-1)); }).join();
    ASSERT_TRUE(waitUntil([&] { return !w.ticks.empty(); }));
    EXPECT_EQ(w.ticks, std::vector<UINT_PTR>{UINT_PTR(-1)});
    EXPECT_TRUE(w.KillTimer(10128));
}
} // namespace
