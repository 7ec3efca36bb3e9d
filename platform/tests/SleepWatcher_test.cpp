/*
 * Plays going to sleep and waking up against a private message bus with a test login service,
 * leaving the machine's own bus alone. The watcher takes a delay lock at the start, runs its
 * callback when sleep is announced, lets the lock go afterwards and asks for a new one on waking.
 * The second test leaves out first the login service and then the bus.
 */
#include "platform/SleepWatcher.h"

#include "testsupport/PrivateSystemBus.h"
#include "testsupport/QtTestSupport.h"

#include <gtest/gtest.h>

namespace {

TEST(SleepWatcherTest, TheHardwareGoesDownBeforeTheDelayLockIsReleasedAndTheLockIsTakenAgainAfterWaking) {
    testQtApp();
    PrivateSystemBus bus;
    if (!bus.start())
        GTEST_SKIP() << "dbus-daemon does not start here";
    ASSERT_TRUE(bus.startLogind());
    TestLogind& logind = bus.logind();

    int downs = 0;
    bool heldWhileDown = false;
    SleepWatcher watcher([&] {
        ++downs;
        // Sampled inside the callback, because by the time the test can look, the lock may already
        // be released.
        heldWhileDown = logind.held(0);
    });
    ASSERT_TRUE(watcher.isWatching());
    // The lock is granted by a reply over the bus, so it is not there yet when the constructor
    // returns.
    ASSERT_TRUE(waitUntil([&] { return watcher.holdsDelayLock(); }));
    ASSERT_EQ(logind.inhibitors().size(), 1u);
    EXPECT_EQ(logind.inhibitors()[0].args,
              (QStringList{"sleep", "Vaxo", "The acquisition hardware is powered down first", "delay"}));
    EXPECT_TRUE(logind.held(0));

    ASSERT_TRUE(bus.announceSleep(true));
    ASSERT_TRUE(waitUntil([&] { return downs == 1 && !logind.held(0); }));
    EXPECT_TRUE(heldWhileDown) << "the machine waits until the hardware is down";
    EXPECT_FALSE(watcher.holdsDelayLock());

    ASSERT_TRUE(bus.announceSleep(false));
    // The test service keeps the released lock in its list, so the new one is the second entry,
    // with index 1.
    ASSERT_TRUE(waitUntil([&] { return logind.inhibitors().size() == 2 && watcher.holdsDelayLock(); }));
    EXPECT_TRUE(logind.held(1));
    EXPECT_EQ(downs, 1) << "waking powers nothing down";
}

TEST(SleepWatcherTest, WithoutLogindOrWithoutABusNothingHappens) {
    testQtApp();
    {
        PrivateSystemBus bus;
        if (!bus.start())
            GTEST_SKIP() << "dbus-daemon does not start here";
        int downs = 0;
        SleepWatcher watcher([&] { ++downs; });
        // A reachable bus is enough to be watching, even though nobody there can grant a lock.
        EXPECT_TRUE(watcher.isWatching());
        // The refused question comes back; no lock is held and nothing runs.
        waitUntil([] { return false; }, 300);
        EXPECT_FALSE(watcher.holdsDelayLock());
        EXPECT_EQ(downs, 0);
    }
    qputenv("DBUS_SYSTEM_BUS_ADDRESS", "unix:path=/nonexistent/vaxo-no-bus");
    SleepWatcher watcher([] {});
    EXPECT_FALSE(watcher.isWatching());
    EXPECT_FALSE(watcher.holdsDelayLock());
    // Cleared so that later tests in this process do not look for a socket that does not exist.
    qunsetenv("DBUS_SYSTEM_BUS_ADDRESS");
}

} // namespace
