/*
 * Starts the simulator on a port just found free and reports success once a TCP connection to it
 * goes through. A started process alone is not enough, because it may not be listening yet, so
 * start() keeps trying until it connects, the simulator exits or the time is up.
 */
#include "SimokapoProcess.h"

#include "FreePort.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QTcpSocket>

#include <csignal>
#include <sys/prctl.h>

SimokapoProcess::~SimokapoProcess() {
    kill();
}

bool SimokapoProcess::start() {
    m_port = freeLoopbackPort();
    if (!m_port)
        return false;
    QString dir = qEnvironmentVariable("VAXO_BIN_DIR");
    if (dir.isEmpty()) // a benchmark runs from its own folder beside bin/
        dir = QCoreApplication::applicationDirPath() + QStringLiteral("/../bin");
    const QString bin = dir + QStringLiteral("/simokapo");
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // A test that dies must not leave its simulator behind.
    m_process.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGKILL); });
    m_process.start(bin, {QStringLiteral("quiet"), QStringLiteral("/port=%1").arg(m_port)});
    if (!m_process.waitForStarted(10000))
        return false;
    // Checked between tries only, so one last round of connecting and pausing can run past the 15
    // seconds.
    const QDeadlineTimer deadline(15000);
    while (!deadline.hasExpired() && m_process.state() == QProcess::Running) {
        QTcpSocket s;
        s.connectToHost(QHostAddress::LocalHost, m_port);
        if (s.waitForConnected(500)) {
            s.disconnectFromHost();
            // Waiting is allowed only while the socket is not yet unconnected, and a quick close
            // may already be complete.
            if (s.state() != QAbstractSocket::UnconnectedState)
                s.waitForDisconnected(1000);
            return true;
        }
        m_process.waitForFinished(50); // returns early only if the simulator exits
    }
    return false;
}

// Does nothing once the process has ended, so the destructor can follow an explicit call. The wait
// lets QProcess collect the ended child.
void SimokapoProcess::kill() {
    if (m_process.state() != QProcess::NotRunning) {
        m_process.kill();
        m_process.waitForFinished(5000);
    }
}
