// The single-instance guard: a lock file in the runtime folder, held against a second holder in this
// process and in another process, and freed when the holder goes.
#include "platform/NamedMutex.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>

#include <gtest/gtest.h>

#include <cstdlib>

namespace {
const char* kName = "Vaxo:1:8:2:0";

// Run as a child process: exits 0 when it got the mutex, 1 when it did not.
TEST(NamedMutexChild, TryOnce) {
    if (qEnvironmentVariableIsEmpty("NAMED_MUTEX_CHILD"))
        GTEST_SKIP() << "only as a child process";
    NamedMutex m;
    std::_Exit(m.lock(kName, 200) ? 0 : 1);
}

int runChild() {
    QProcess p;
    auto env = QProcessEnvironment::systemEnvironment();
    env.insert("NAMED_MUTEX_CHILD", "1");
    p.setProcessEnvironment(env);
    int argc = 0;
    (void)argc;
    p.start(QFileInfo("/proc/self/exe").symLinkTarget(), {"--gtest_filter=NamedMutexChild.TryOnce"});
    if (!p.waitForFinished(30000))
        return -1;
    return p.exitCode();
}

TEST(NamedMutex, SecondHolderRefusedHereAndInAnotherProcess) {
    NamedMutex first;
    ASSERT_TRUE(first.tryLock(kName));
    EXPECT_TRUE(first.isHeld());
    EXPECT_TRUE(first.tryLock(kName)); // the holder asking again
    const QString path = NamedMutex::lockFilePath(kName);
    EXPECT_TRUE(path.startsWith(qEnvironmentVariable("XDG_RUNTIME_DIR")));
    EXPECT_TRUE(QFileInfo::exists(path));

    NamedMutex second;
    EXPECT_FALSE(second.lock(kName, 250));
    EXPECT_EQ(runChild(), 1);

    first.release();
    EXPECT_FALSE(first.isHeld());
    EXPECT_EQ(runChild(), 0);
    EXPECT_TRUE(second.tryLock(kName));
}

TEST(NamedMutex, NamesStayInsideTheRuntimeFolder) {
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    for (const char* name : {"../../etc/passwd", "a/b", "", ".hidden", "Vaxo:7f:8"}) {
        const QFileInfo info(NamedMutex::lockFilePath(name));
        EXPECT_EQ(QDir(info.absolutePath()), QDir(runtime)) << name;
        EXPECT_FALSE(info.fileName().startsWith('.')) << name;
    }
}
} // namespace
