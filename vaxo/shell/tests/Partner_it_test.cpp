// A partner program talking to the running main program over its partner socket.
#include "PartnerTestPeer.h"

#include "platform/Profile.h"
#include "testsupport/QtTestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QProcess>

#include <gtest/gtest.h>

namespace {

TEST(PartnerProcess, ThePartnerIsAnsweredByTheRunningProgram) {
    testQtApp();
    QFile::remove(Profile::path());
    Profile::writeInt("Settings", "RegisterFileTypes", 0);
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    const QString socket = QDir(runtime).filePath("vaxo-partner");
    QFile::remove(socket);
    QFileSystemWatcher watcher({runtime}); // wakes the wait below when the socket appears

    QProcess vaxo;
    vaxo.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    vaxo.start(QDir(qEnvironmentVariable("VAXO_BIN_DIR")).filePath("vaxo"), {});
    ASSERT_TRUE(vaxo.waitForStarted(10000));
    ASSERT_TRUE(
        waitUntil([&] { return QFileInfo::exists(socket) || vaxo.state() == QProcess::NotRunning; }, 30000));
    ASSERT_EQ(vaxo.state(), QProcess::Running);

    PartnerTestPeer partner(socket);
    ASSERT_TRUE(partner.ok());
    EXPECT_EQ(partner.call(19747), 0x40004D23);
    EXPECT_EQ(partner.call(19741), 0x40004D1C);
    EXPECT_EQ(partner.call(19748), 0); // no orientation sensor: nothing measured
    EXPECT_EQ(partner.call(19744), 0);
    CopyDataBlock block;
    block.setPath(QDir::current().filePath("missing.scn"));
    // The document manager reports the failed open; the command is carried out all the same.
    EXPECT_EQ(partner.call(19743, QByteArray(reinterpret_cast<const char*>(&block), sizeof block)),
              0x40004D1F);
    EXPECT_EQ(partner.call(19743, QByteArray(16, '\0')), 0);

    vaxo.terminate();
    ASSERT_TRUE(vaxo.waitForFinished(30000));
    QFile::remove(Profile::path());
}

} // namespace
