/*
 * Runs a dbus-daemon as a child process, points this process's system bus address at it and
 * answers there as logind. start() has to succeed before startLogind(), which connects to the
 * address read from the daemon, and announceSleep() sends over the connection startLogind()
 * opened. Inhibit() gives the caller the write end of a pipe and keeps the read end, from which
 * held() tells whether the caller has let go.
 */
#include "PrivateSystemBus.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusUnixFileDescriptor>

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

namespace {
const QString kConnection = QStringLiteral("test-logind");
}

TestLogind::~TestLogind() {
    for (const Inhibitor& i : m_inhibitors)
        if (i.watchEnd >= 0)
            close(i.watchEnd);
}

QDBusUnixFileDescriptor TestLogind::Inhibit(const QString& what, const QString& who, const QString& why,
                                            const QString& mode) {
    int fds[2];
    // O_CLOEXEC keeps both ends out of programs started later; an inherited write end would keep
    // held() true after the holder let go.
    if (pipe2(fds, O_CLOEXEC) != 0)
        return {};
    m_inhibitors.push_back({{what, who, why, mode}, fds[0]});
    // The reply carries its own copy of the holder's end.
    QDBusUnixFileDescriptor handed(fds[1]);
    // Left open, this end would keep held() true for good.
    close(fds[1]);
    return handed;
}

bool TestLogind::held(size_t i) const {
    if (i >= m_inhibitors.size())
        return false;
    // A hang-up is reported without being asked for, so 0 from a poll that does not wait means a
    // write end is still open.
    pollfd p{m_inhibitors[i].watchEnd, POLLIN, 0};
    // Every copy of the holder's end closed: the pipe hangs up.
    return poll(&p, 1, 0) == 0;
}

PrivateSystemBus::~PrivateSystemBus() {
    if (m_serving) {
        QDBusConnection bus(kConnection);
        bus.unregisterObject(QStringLiteral("/org/freedesktop/login1"));
        bus.unregisterService(QStringLiteral("org.freedesktop.login1"));
        QDBusConnection::disconnectFromBus(kConnection);
    }
    if (m_daemon.state() != QProcess::NotRunning) {
        m_daemon.kill();
        m_daemon.waitForFinished(5000);
    }
    if (m_hadAddress)
        qputenv("DBUS_SYSTEM_BUS_ADDRESS", m_oldAddress);
    else
        qunsetenv("DBUS_SYSTEM_BUS_ADDRESS");
}

bool PrivateSystemBus::start() {
    // Presence is saved apart from the value, so a variable set to nothing is not mistaken for an
    // unset one.
    m_hadAddress = qEnvironmentVariableIsSet("DBUS_SYSTEM_BUS_ADDRESS");
    m_oldAddress = qgetenv("DBUS_SYSTEM_BUS_ADDRESS");
    m_daemon.start(QStringLiteral("dbus-daemon"),
                   {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--nopidfile"),
                    QStringLiteral("--address=unix:tmpdir=/tmp"), QStringLiteral("--print-address=1")});
    if (!m_daemon.waitForStarted(10000))
        return false;
    // Waits for a whole line, as the address may arrive in pieces. The 10 seconds bound each wait,
    // not their sum.
    while (!m_daemon.canReadLine()) {
        if (!m_daemon.waitForReadyRead(10000))
            return false;
    }
    m_address = QString::fromLocal8Bit(m_daemon.readLine()).trimmed();
    if (m_address.isEmpty())
        return false;
    qputenv("DBUS_SYSTEM_BUS_ADDRESS", m_address.toLocal8Bit());
    return true;
}

bool PrivateSystemBus::startLogind() {
    QDBusConnection bus = QDBusConnection::connectToBus(m_address, kConnection);
    if (!bus.isConnected() || !bus.registerService(QStringLiteral("org.freedesktop.login1")))
        return false;
    m_serving = bus.registerObject(QStringLiteral("/org/freedesktop/login1"), &m_logind,
                                   QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllSignals);
    return m_serving;
}

bool PrivateSystemBus::announceSleep(bool start) {
    QDBusMessage signal = QDBusMessage::createSignal(QStringLiteral("/org/freedesktop/login1"),
                                                     QStringLiteral("org.freedesktop.login1.Manager"),
                                                     QStringLiteral("PrepareForSleep"));
    signal << start;
    // True means the signal was queued for sending, not that a listener has handled it.
    return QDBusConnection(kConnection).send(signal);
}
