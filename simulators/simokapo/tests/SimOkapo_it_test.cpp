// The simokapo program on loop-back: started as a process, spoken to by a real TCP client.
#include "CBaseSocket.h"
#include "OkapoProtocol.h"
#include "OkapoRequests.h"
#include "platform/Profile.h"
#include "testsupport/FreePort.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

namespace {

// Created on first use and kept until the process ends, because the Qt classes used here expect
// one application object. The argument variables are static since Qt keeps references to them.
QCoreApplication& app() {
    static int argc = 1;
    static char name[] = "simokapo_it_test";
    static char* argv[] = {name, nullptr};
    static QCoreApplication a(argc, argv);
    return a;
}

QString simokapoPath() { return qEnvironmentVariable("VAXO_BIN_DIR") + QStringLiteral("/simokapo"); }

// Runs a separate simulator process on a free port for each test, so a test can end the program or
// upset its connection without touching the next.
class SimOkapoProcess : public ::testing::Test {
protected:
    void SetUp() override {
        app();
        port = freeLoopbackPort();
        start({QStringLiteral("/port=%1").arg(port)});
    }
    void TearDown() override {
        sim.kill();
        sim.waitForFinished(5000);
    }
    void start(const QStringList& args) {
        sim.start(simokapoPath(), args);
        // A failed assertion here leaves just this helper, not the test that called it.
        ASSERT_TRUE(sim.waitForStarted(5000));
    }
    // Connects, retrying while the program starts up.
    bool connect(CBaseSocket& s, quint16 p) {
        // The limit has to hold the largest reply asked for plus the record that may run past it.
        s.SetMaxMsgSize(kOkapoMaxReply + kOkapoRecordRoom + 64);
        for (int i = 0; i < 200; ++i) {
            if (s.ConnectTo(QHostAddress::LocalHost, p, 1000))
                return true;
            // Waits up to 25 ms between attempts, and gives up at once if the program has ended,
            // since no later attempt could succeed.
            if (sim.waitForFinished(25))
                return false;
        }
        return false;
    }
    std::unique_ptr<CMsg> ask(CBaseSocket& s, std::uint16_t code, const std::vector<unsigned char>& payload = {}) {
        EXPECT_TRUE(s.TxMsg(okapoRequest(code, payload, 0x0A0B0C0D)));
        return s.WaitForMsg(10000);
    }

    QProcess sim;
    quint16 port = 0;
};

TEST_F(SimOkapoProcess, AnswersTheCommandTable) {
    CBaseSocket c;
    ASSERT_TRUE(connect(c, port));

    auto caps = ask(c, OKAPO_CMDCODE_GET_CAPABILITIES);
    ASSERT_TRUE(caps);
    ASSERT_EQ(caps->length(), 4 + 8 + 512);
    EXPECT_EQ(le::u32(caps->data()), 524u) << "the leading word is the frame length";
    EXPECT_EQ(le::u32(caps->data() + 4), 0x0A0B0C0Du);
    EXPECT_EQ(le::u16(caps->data() + 8), 0x8000);
    // The client sees the leading word as well, so the payload starts at +12 here, not at +8 as in
    // a reply body.
    EXPECT_EQ(le::u16(caps->data() + 12 + kOkapoChannelCountOffset), 16);

    // No reply to an unknown code: the next reply is that of the following request.
    ASSERT_TRUE(c.TxMsg(okapoRequest(200)));
    auto mac = ask(c, OKAPO_CMDCODE_GET_MAC_ADDRESS);
    ASSERT_TRUE(mac);
    // Replies come in request order, so an answer to code 200 would have arrived first and shown
    // its own code here.
    EXPECT_EQ(le::u16(mac->data() + 8), 0x8000 | OKAPO_CMDCODE_GET_MAC_ADDRESS);
    EXPECT_EQ(std::vector<unsigned char>(mac->data() + 12, mac->data() + 20),
              (std::vector<unsigned char>{0, 1, 2, 3, 4, 5, 0, 0}));

    auto diags = ask(c, OKAPO_CMDCODE_DIAGS, okapoWords({256, 1}));
    ASSERT_TRUE(diags);
    EXPECT_EQ(diags->length(), 4 + 8 + 999988);

    // Refused size: no reply, the connection stays usable.
    ASSERT_TRUE(c.TxMsg(okapoRequest(OKAPO_CMDCODE_SYNC_RECORD, okapoWords({kOkapoMaxReply + 1}))));
    ASSERT_TRUE(c.TxMsg(okapoRequest(OKAPO_CMDCODE_CHAN_CONFIG,
                                     okapoChannelConfig(0, 8, 2000, 100000000, {{0, 0, 0, 64}}))));
    auto cfg = c.WaitForMsg(10000);
    ASSERT_TRUE(cfg);
    EXPECT_EQ(le::u16(cfg->data() + 8), 0x8000 | OKAPO_CMDCODE_CHAN_CONFIG);

    std::vector<unsigned char> startUt(12, 0);
    ASSERT_TRUE(ask(c, OKAPO_CMDCODE_START_UT, startUt));
    auto rec = ask(c, OKAPO_CMDCODE_SYNC_RECORD, okapoWords({65536}));
    ASSERT_TRUE(rec);
    EXPECT_GE(rec->length(), 65536);
    // The last record may run past the requested size, but by less than its own length of 224
    // bytes.
    EXPECT_LT(rec->length(), 65536 + 20 + 64 + 140);
    const std::uint32_t count = le::u32(rec->data() + 12);
    // The division rounds up: 65520 bytes are left after the 16 in front, 292 records give 65408,
    // so 293 are needed.
    EXPECT_EQ(count, std::uint32_t((65536 - 16 + 223) / 224));
}

TEST_F(SimOkapoProcess, SecondClientStaysPending) {
    CBaseSocket first, second;
    ASSERT_TRUE(connect(first, port));
    // The completed exchange proves that the server has accepted the first client before the
    // second one connects.
    ASSERT_TRUE(ask(first, OKAPO_CMDCODE_STOP_UT));
    // The system completes the TCP connection while the server has not yet taken it up, so
    // connecting and sending both succeed and the request waits in the socket.
    ASSERT_TRUE(second.ConnectTo(QHostAddress::LocalHost, port, 5000));
    ASSERT_TRUE(second.TxMsg(okapoRequest(OKAPO_CMDCODE_GET_MAC_ADDRESS)));
    EXPECT_FALSE(second.WaitForMsg(300)) << "no reply while the first client is held";
    EXPECT_TRUE(ask(first, OKAPO_CMDCODE_GET_FLASH_PARAMS));
    first.Close();
    auto late = second.WaitForMsg(10000);
    ASSERT_TRUE(late) << "served once the first client has gone";
    EXPECT_EQ(le::u16(late->data() + 8), 0x8000 | OKAPO_CMDCODE_GET_MAC_ADDRESS);
}

TEST_F(SimOkapoProcess, OversizedFrameDropsTheClient) {
    CBaseSocket bad, next;
    ASSERT_TRUE(connect(bad, port));
    ASSERT_TRUE(bad.TxMsg(CMsg(std::vector<unsigned char>(2u << 20, 0))));
    // No message comes because the server closes the connection on the 2 MiB frame; the next check
    // tells this apart from a mere timeout.
    EXPECT_FALSE(bad.WaitForMsg(10000));
    EXPECT_FALSE(bad.IsConnected());
    ASSERT_TRUE(connect(next, port));
    EXPECT_TRUE(ask(next, OKAPO_CMDCODE_STOP_UT)) << "the next client is accepted";
}

TEST_F(SimOkapoProcess, OneInstancePerUser) {
    CBaseSocket c;
    // The first program must be serving before the second starts, or the second could become the
    // one that holds the instance.
    ASSERT_TRUE(connect(c, port)); // the first instance is up
    for (bool quiet : {false, true}) {
        QProcess second;
        // The second program gets a port of its own, so its exit cannot come from a port already
        // in use.
        QStringList args{QStringLiteral("/port=%1").arg(freeLoopbackPort())};
        if (quiet)
            args << QStringLiteral("quiet");
        second.start(simokapoPath(), args);
        ASSERT_TRUE(second.waitForFinished(20000));
        EXPECT_EQ(second.exitCode(), 1);
        const QString err = QString::fromLocal8Bit(second.readAllStandardError());
        EXPECT_EQ(err.contains(QStringLiteral("SimOkapo is already running!")), !quiet) << err.toStdString();
    }
}

TEST_F(SimOkapoProcess, ProfileNamesThePort) {
    // SetUp has already started a program with a port argument. It must be gone before the new
    // start, which would otherwise end as a second instance.
    sim.kill();
    sim.waitForFinished(5000);
    const quint16 p = freeLoopbackPort();
    const QString path = Profile::userProfilePath(QStringLiteral("SimOkapo"));
    QDir().mkpath(QFileInfo(path).path());
    QFile ini(path);
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ini.write(QStringLiteral("[server]\r\naddress=127.0.0.1\r\nPORT=%1\r\n").arg(p).toLatin1());
    ini.close();
    // Without a port argument the program has to take the port from the profile, so a connection
    // on p proves that the file was read.
    start({});
    CBaseSocket c;
    const bool ok = connect(c, p);
    // The file is removed before the assertion, so a failed connection does not leave the profile
    // behind for later runs.
    QFile::remove(ini.fileName());
    ASSERT_TRUE(ok);
    EXPECT_TRUE(ask(c, OKAPO_CMDCODE_STOP_UT));
}

} // namespace
