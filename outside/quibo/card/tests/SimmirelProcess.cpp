/*
 * Runs the simulator as a child process and counts it as started only once it answers a request,
 * because a running process may not have its socket ready yet. mirelRequest() then makes raw
 * exchanges, building and reading the block by hand so that tests can look at the head itself.
 */
#include "SimmirelProcess.h"

#include "CMIRELBoard.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QTcpServer>

#include <csignal>
#include <sys/prctl.h>

SimmirelProcess::~SimmirelProcess() {
    kill();
}

QString SimmirelProcess::program() {
    QString dir = qEnvironmentVariable("VAXO_BIN_DIR");
    if (dir.isEmpty()) // a benchmark runs from its own folder beside bin/
        dir = QCoreApplication::applicationDirPath() + QStringLiteral("/../bin");
    return dir + QStringLiteral("/simmirel");
}

bool SimmirelProcess::start() {
    {
        QTcpServer probe;
        // Port 0 lets the system pick a free port. The inner scope closes the probe, so the
        // simulator can take that port itself.
        if (!probe.listen(QHostAddress::LocalHost, 0))
            return false;
        m_port = probe.serverPort();
    }
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // A test that dies must not leave its simulator behind.
    m_process.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGKILL); });
    m_process.start(program(), {QStringLiteral("quiet"), QStringLiteral("/port=%1").arg(m_port)});
    if (!m_process.waitForStarted(10000))
        return false;
    const QDeadlineTimer deadline(15000);
    // Ends early if the simulator exits, rather than waiting out the full 15 seconds.
    while (!deadline.hasExpired() && m_process.state() == QProcess::Running) {
        MirelRequestClient probe;
        int32_t result = 0;
        // A request kind the simulator does not know is answered with 0 and changes nothing.
        if (probe.connectTo() && probe.send(0, &result, 500))
            return true;
        m_process.waitForFinished(50); // returns early only if the simulator exits
    }
    return false;
}

void SimmirelProcess::kill() {
    if (m_process.state() != QProcess::NotRunning) {
        m_process.kill();
        m_process.waitForFinished(5000);
    }
}

bool mirelRequest(MirelRequestClient& client, uint32_t code, const std::vector<uint8_t>& payload,
                  size_t replyBytes, MirelExchange& out) {
    std::vector<uint8_t> block(8 + payload.size());
    for (int i = 0; i < 4; ++i) {
        // The lowest byte goes first: code 0x0102 is stored as 02 01 00 00.
        block[size_t(i)] = uint8_t(code >> (8 * i));
        block[size_t(4 + i)] = uint8_t(payload.size() >> (8 * i));
    }
    std::copy(payload.begin(), payload.end(), block.begin() + 8);
    const std::string path = CMIRELBoard::SharedMemoryPath();
    if (!CMIRELBoard::WriteSharedMemory(path.c_str(), block.data(), block.size()))
        return false;
    if (!client.send(msgMIREL_IPC, &out.result))
        return false;
    // At least 8 bytes are read even when no payload is wanted, because status and length are
    // taken from them.
    out.reply.assign(std::max<size_t>(replyBytes, 8), 0);
    if (!CMIRELBoard::ReadSharedMemory(path.c_str(), out.reply.data(), out.reply.size()))
        return false;
    const auto u32 = [&](size_t at) {
        return uint32_t(out.reply[at]) | uint32_t(out.reply[at + 1]) << 8 | uint32_t(out.reply[at + 2]) << 16 |
               uint32_t(out.reply[at + 3]) << 24;
    };
    out.status = u32(0);
    out.length = u32(4);
    // True means only that the exchange took place; the caller still has to judge result and
    // status.
    return true;
}
