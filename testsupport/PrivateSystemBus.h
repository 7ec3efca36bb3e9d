#pragma once
// A private D-Bus daemon made the system bus of this process ($DBUS_SYSTEM_BUS_ADDRESS), with a
// test logind on it: it hands out sleep inhibitors (one end of a pipe each, so the test sees when the
// holder lets go) and announces sleep and wake-up.
#include <QDBusUnixFileDescriptor>
#include <QObject>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <vector>

class TestLogind : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.login1.Manager")
public:
    ~TestLogind() override;

    struct Inhibitor {
        QStringList args; // what, who, why, mode
        int watchEnd = -1;
    };
    const std::vector<Inhibitor>& inhibitors() const { return m_inhibitors; }
    // Whether the holder of inhibitor i still holds it.
    bool held(size_t i) const;

public slots:
    QDBusUnixFileDescriptor Inhibit(const QString& what, const QString& who, const QString& why,
                                    const QString& mode);

private:
    std::vector<Inhibitor> m_inhibitors;
};

class PrivateSystemBus {
public:
    ~PrivateSystemBus();
    // Starts the daemon and points $DBUS_SYSTEM_BUS_ADDRESS at it; false when dbus-daemon does not start.
    bool start();
    // Serves logind's name and object on the bus; false when the name cannot be had.
    bool startLogind();
    // Sends PrepareForSleep(start).
    bool announceSleep(bool start);
    TestLogind& logind() { return m_logind; }
    const QString& address() const { return m_address; }

private:
    QProcess m_daemon;
    QString m_address;
    QByteArray m_oldAddress;
    bool m_hadAddress = false;
    TestLogind m_logind;
    bool m_serving = false;
};
