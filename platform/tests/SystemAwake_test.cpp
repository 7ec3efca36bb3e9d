// Holding the system awake runs the inhibitor program found on the search path around a command that
// lasts until the last release; here a stand-in inhibitor records its arguments and runs the command.
#include "platform/SystemAwake.h"
#include "platform/tests/InhibitorStandIn.h"

#include <QDir>
#include <gtest/gtest.h>

namespace {

class SystemAwakeTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(inhibitor.valid()); }
    void TearDown() override {
        while (systemawake::IsHeld())
            systemawake::Release();
    }
    static bool alive(long pid) { return InhibitorStandIn::alive(pid); }
    QByteArray recorded() const { return inhibitor.recorded(); }

    InhibitorStandIn inhibitor;
};

TEST_F(SystemAwakeTest, TheFirstHoldStartsTheInhibitorAndTheLastReleaseEndsIt) {
    EXPECT_FALSE(systemawake::IsHeld());
    systemawake::Hold("A scan is running");
    ASSERT_TRUE(systemawake::IsHeld());
    const long pid = systemawake::InhibitorPid();
    EXPECT_EQ(recorded(),
              QByteArray("--what=sleep:idle\n--who=Vaxo\n--why=A scan is running\n--mode=block\ncat\n"));
    EXPECT_TRUE(alive(pid)) << "the inhibited command lasts while held";

    systemawake::Hold("another");
    EXPECT_EQ(systemawake::InhibitorPid(), pid) << "one inhibitor for every hold";
    systemawake::Release();
    EXPECT_TRUE(systemawake::IsHeld());
    EXPECT_TRUE(alive(pid));
    systemawake::Release();
    EXPECT_FALSE(systemawake::IsHeld());
    EXPECT_FALSE(alive(pid)) << "ended and reaped at the last release";
    systemawake::Release(); // one too many is harmless
    EXPECT_FALSE(systemawake::IsHeld());
}

TEST_F(SystemAwakeTest, WithoutAnInhibitorHoldingDoesNothing) {
    qputenv("PATH", QFile::encodeName(QDir(inhibitor.folder()).filePath(QStringLiteral("empty"))));
    systemawake::Hold("A scan is running");
    EXPECT_FALSE(systemawake::IsHeld());
    systemawake::Release();
    EXPECT_FALSE(systemawake::IsHeld());
}

} // namespace
