/*
 * Holds logind's delay lock as an open file descriptor. The constructor connects, subscribes to
 * the sleep signal and asks for the lock; the descriptor arrives later in onInhibitReply. Before
 * sleep the callback runs and the descriptor is closed, and after the wake-up a new one is
 * requested.
 */
#include "platform/SleepWatcher.h"

#include <QAtomicInt>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusUnixFileDescriptor>

#include <fcntl.h>
#include <unistd.h>

namespace {

const QString kService = QStringLiteral("org.freedesktop.login1");
const QString kPath = QStringLiteral("/org/freedesktop/login1");
const QString kInterface = QStringLiteral("org.freedesktop.login1.Manager");

// Numbers the connection names, so each watcher has its own connection and destroying one does not
// disconnect another.
QAtomicInt g_connections;

} // namespace

SleepWatcher::SleepWatcher(std::function<void()> beforeSleep, QObject* parent)
    : QObject(parent), m_beforeSleep(std::move(beforeSleep)),
      m_connectionName(QStringLiteral("vaxo-sleep-watch-%1").arg(g_connections.fetchAndAddRelaxed(1))) {
    // The address is read on every start: the bus library keeps the first one it saw for the process.
    const QString address = qEnvironmentVariable("DBUS_SYSTEM_BUS_ADDRESS");
    QDBusConnection bus = address.isEmpty()
                              ? QDBusConnection::connectToBus(QDBusConnection::SystemBus, m_connectionName)
                              : QDBusConnection::connectToBus(address, m_connectionName);
    m_connected = bus.isConnected();
    if (!m_connected)
        return;
    // The slot is looked up by this text at run time, so its name and parameter must match the
    // declaration.
    bus.connect(kService, kPath, kInterface, QStringLiteral("PrepareForSleep"), this,
                SLOT(onPrepareForSleep(bool)));
    takeDelayLock();
}

SleepWatcher::~SleepWatcher() {
    releaseDelayLock();
    QDBusConnection::disconnectFromBus(m_connectionName);
}

void SleepWatcher::takeDelayLock() {
    // At most one lock or one pending request exists; a second descriptor would overwrite m_fd and
    // leave the first open, still delaying sleep.
    if (!m_connected || m_asking || m_fd >= 0)
        return;
    QDBusMessage call =
        QDBusMessage::createMethodCall(kService, kPath, kInterface, QStringLiteral("Inhibit"));
    call << QStringLiteral("sleep") << QStringLiteral("Vaxo")
         << QStringLiteral("The acquisition hardware is powered down first") << QStringLiteral("delay");
    // Asked without waiting, so a slow or missing logind never holds the program up.
    auto* watcher = new QDBusPendingCallWatcher(QDBusConnection(m_connectionName).asyncCall(call), this);
    m_asking = true;
    connect(watcher, &QDBusPendingCallWatcher::finished, this, &SleepWatcher::onInhibitReply);
}

void SleepWatcher::onInhibitReply(QDBusPendingCallWatcher* call) {
    // Cleared before the error check, so a refused request does not block the next try, which
    // comes with the next wake-up.
    m_asking = false;
    QDBusPendingReply<QDBusUnixFileDescriptor> reply = *call;
    call->deleteLater();
    if (reply.isError() || !reply.value().isValid())
        return;
    // The reply's descriptor closes with the reply; the lock lives as long as this copy.
    m_fd = fcntl(reply.value().fileDescriptor(), F_DUPFD_CLOEXEC, 0);
}

void SleepWatcher::releaseDelayLock() {
    // Closing the descriptor is what gives the lock back to logind. The -1 afterwards makes a
    // repeated call do nothing.
    if (m_fd >= 0)
        close(m_fd);
    m_fd = -1;
}

void SleepWatcher::onPrepareForSleep(bool start) {
    if (!start) {
        takeDelayLock();
        return;
    }
    // The callback must finish its work before it returns: anything it only queues runs after the
    // lock is gone.
    if (m_beforeSleep)
        m_beforeSleep();
    releaseDelayLock();
}
