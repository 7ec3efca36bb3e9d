#pragma once
// Tells the program that the computer is about to sleep, so it can power its hardware down first.
// On the system bus ($DBUS_SYSTEM_BUS_ADDRESS, else the system's), logind's PrepareForSleep(true)
// runs the given function on this object's thread; a "delay" sleep inhibitor, held from the start,
// is released once the function has returned, so the machine sleeps only after it. After the
// wake-up (PrepareForSleep(false)) the inhibitor is taken again. Without a bus or logind nothing
// happens. The work that must keep the computer awake holds a "block" inhibitor (systemawake).
#include <QObject>
#include <QString>

#include <functional>

class QDBusPendingCallWatcher;

class SleepWatcher : public QObject {
    Q_OBJECT
public:
    explicit SleepWatcher(std::function<void()> beforeSleep, QObject* parent = nullptr);
    ~SleepWatcher() override;

    // Connected to a system bus.
    bool isWatching() const { return m_connected; }
    // The delay inhibitor is held.
    bool holdsDelayLock() const { return m_fd >= 0; }

private slots:
    void onPrepareForSleep(bool start);

private:
    void takeDelayLock();
    void releaseDelayLock();
    void onInhibitReply(QDBusPendingCallWatcher* call);

    std::function<void()> m_beforeSleep;
    QString m_connectionName;
    bool m_connected = false;
    bool m_asking = false;
    int m_fd = -1;
};
