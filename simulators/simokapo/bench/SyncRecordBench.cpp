// SYNC_RECORD round trips from a client on loop-back against the simokapo program, dwSize 64 KiB,
// with four 8-bit channels of 4096 samples each.
#include "CBaseSocket.h"
#include "CSimOkapoDoc.h"
#include "OkapoProtocol.h"
#include "OkapoRequests.h"
#include "testsupport/FreePort.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QProcess>
#include <QTemporaryDir>

namespace {

void BM_SyncRecord64K(benchmark::State& state) {
    // QCoreApplication keeps references to argc and argv, so they must live as long as the static
    // application. Being static, it is built once even when the benchmark function is entered
    // again.
    static int argc = 1;
    static char name[] = "simokapo_bench";
    static char* argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);

    QTemporaryDir runtime;
    const quint16 port = freeLoopbackPort();
    QProcess sim;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("XDG_RUNTIME_DIR", runtime.path());
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("VAXO_NONINTERACTIVE", "1");
    sim.setProcessEnvironment(env);
    const QString bin = qEnvironmentVariable("VAXO_BIN_DIR", QCoreApplication::applicationDirPath() + "/../bin");
    sim.start(bin + "/simokapo", {"quiet", QStringLiteral("/port=%1").arg(port)});
    sim.waitForStarted(5000);

    CBaseSocket client;
    client.SetMaxMsgSize(kOkapoMaxReply + kOkapoRecordRoom + 64);
    bool connected = false;
    // The program needs time to open its port, so a refused connection is retried up to 100 times.
    // Waiting for the process to finish serves as a pause of up to 50 ms.
    for (int i = 0; i < 100 && !connected; ++i) {
        connected = client.ConnectTo(QHostAddress::LocalHost, port, 1000);
        if (!connected)
            sim.waitForFinished(50);
    }
    if (!connected) {
        state.SkipWithError("simokapo did not start");
        return;
    }
    // Each reply is awaited before the next request goes out, so that no configuration reply is
    // left to be taken for a data reply in the timed loop.
    for (std::uint16_t c = 0; c < 4; ++c) {
        client.TxMsg(okapoRequest(OKAPO_CMDCODE_CHAN_CONFIG,
                                  okapoChannelConfig(c, 8, 2000, 100000000, {{0, 0, 0, 4096}, {4, 200, 0, 2048}})));
        client.WaitForMsg(5000);
    }
    std::vector<unsigned char> start(12, 0);
    le::put16(&start[0], 0);
    le::put16(&start[2], 3);
    client.TxMsg(okapoRequest(OKAPO_CMDCODE_START_UT, start));
    client.WaitForMsg(5000);

    // A record here is 20 + 4096 + 140 = 4256 bytes. Sixteen of them are needed to reach 65536,
    // which makes a frame of 16 + 16 * 4256 = 68112 bytes.
    const CMsg request = okapoRequest(OKAPO_CMDCODE_SYNC_RECORD, okapoWords({65536}));
    std::int64_t bytes = 0;
    for (auto _ : state) {
        client.TxMsg(request);
        auto reply = client.WaitForMsg(5000);
        if (!reply) {
            state.SkipWithError("no reply");
            break;
        }
        // The client's message includes the leading word, so the throughput covers whole frames.
        bytes += reply->length();
    }
    state.SetBytesProcessed(bytes);
    sim.kill();
    sim.waitForFinished(5000);
}
BENCHMARK(BM_SyncRecord64K)->Unit(benchmark::kMicrosecond)->UseRealTime();

} // namespace

namespace {

// Building one 64 KiB SYNC_RECORD reply in the server, without the socket.
void BM_SyncRecordBuild64K(benchmark::State& state) {
    CSimOkapoDoc doc;
    std::size_t bytes = 0;
    // The sender stands in for the socket: it counts the reply body, without a leading word, and
    // reports success.
    doc.SetSender([&bytes](const CMsg& m) {
        bytes += std::size_t(m.length());
        return true;
    });
    for (std::uint16_t c = 0; c < 4; ++c)
        doc.HandleMessage(okapoFrame(OKAPO_CMDCODE_CHAN_CONFIG,
                                     okapoChannelConfig(c, 8, 2000, 100000000, {{0, 0, 0, 4096}, {4, 200, 0, 2048}})));
    std::vector<unsigned char> start(12, 0);
    le::put16(&start[2], 3);
    doc.HandleMessage(okapoFrame(OKAPO_CMDCODE_START_UT, start));
    const CMsg request = okapoFrame(OKAPO_CMDCODE_SYNC_RECORD, okapoWords({65536}));
    // The setup replies were counted too, so the total starts again from zero before the timed
    // loop.
    bytes = 0;
    for (auto _ : state)
        doc.HandleMessage(request);
    state.SetBytesProcessed(std::int64_t(bytes));
}
BENCHMARK(BM_SyncRecordBuild64K)->Unit(benchmark::kMicrosecond);

} // namespace
