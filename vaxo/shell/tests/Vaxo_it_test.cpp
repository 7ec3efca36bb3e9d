// The main program as a process: a report run ends by itself with its exit code, and a second
// start beside a running hardware-mode instance is refused while an analysis-only one is not.
#include "platform/Profile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>

#include <gtest/gtest.h>

namespace {

QString program() {
    return QDir(qEnvironmentVariable("VAXO_BIN_DIR")).filePath(QStringLiteral("vaxo"));
}

// Reads the process's error output until it holds text or the process ends (bounded).
bool waitForError(QProcess& p, QString& all, const QString& text, int timeoutMs = 20000) {
    p.setReadChannel(QProcess::StandardError);
    while (!all.contains(text)) {
        if (!p.waitForReadyRead(timeoutMs))
            return all.contains(text);
        all += QString::fromLocal8Bit(p.readAllStandardError());
    }
    return true;
}

class VaxoProcessTest : public ::testing::Test {
protected:
    void SetUp() override {
        static int argc = 1;
        static char name[] = "vaxo_it_test";
        static char* argv[] = {name, nullptr};
        static QCoreApplication app(argc, argv);
        QFile::remove(Profile::path());
        Profile::writeInt("Settings", "RegisterFileTypes", 0);
    }
    void TearDown() override { QFile::remove(Profile::path()); }

    static void run(QProcess& p, const QStringList& args) {
        p.setProcessChannelMode(QProcess::SeparateChannels);
        p.start(program(), args);
        ASSERT_TRUE(p.waitForStarted(10000)) << program().toStdString();
    }
};

TEST_F(VaxoProcessTest, AReportRunOfAMissingFileEndsWithItsExitCode) {
    QProcess p;
    run(p, {"/r", QDir::current().filePath("missing.scn"), "report"});
    ASSERT_TRUE(p.waitForFinished(30000));
    EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(p.exitCode(), 100);
}

TEST_F(VaxoProcessTest, ASecondStartIsRefusedBesideAHardwareInstanceOnly) {
    Profile::writeString("Hardware", "Hw", "quibotest_hwnet");
    // The association question comes after the guard: once it shows, the first instance holds it.
    Profile::writeInt("Settings", "RegisterFileTypes", -1);
    QProcess first;
    run(first, {});
    QString firstErr;
    ASSERT_TRUE(waitForError(first, firstErr, "Do you want to associate")) << firstErr.toStdString();

    QProcess second;
    run(second, {});
    ASSERT_TRUE(second.waitForFinished(30000));
    const QString secondErr = QString::fromLocal8Bit(second.readAllStandardError());
    EXPECT_TRUE(secondErr.contains("Another copy of the software is already running!"))
        << secondErr.toStdString();
    EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);

    // Analysis-only: a scan file on the command line; the report run ends by itself.
    QProcess third;
    run(third, {"/r", QDir::current().filePath("missing.scn"), "report"});
    ASSERT_TRUE(third.waitForFinished(30000));
    const QString thirdErr = QString::fromLocal8Bit(third.readAllStandardError());
    EXPECT_FALSE(thirdErr.contains("Another copy")) << thirdErr.toStdString();
    EXPECT_EQ(third.exitCode(), 100);

    first.terminate();
    ASSERT_TRUE(first.waitForFinished(30000));
}

} // namespace
