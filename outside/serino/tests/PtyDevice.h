#pragma once
// Serial test peers on real pseudo-terminals: SerialFolder gives the process a private folder of COM
// links (every number hidden until linked), and PtyDevice is a pseudo-terminal pair whose device side
// a port opens while a scripted device answers on the other side, byte for byte.
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <deque>
#include <functional>
#include <initializer_list>
#include <map>
#include <mutex>
#include <thread>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

// The bytes of a list of values (each taken modulo 256), for writing protocol bytes in tests.
inline QByteArray bytes(std::initializer_list<int> values) {
    QByteArray b;
    for (int v : values)
        b.append(static_cast<char>(v));
    return b;
}

class SerialFolder {
public:
    SerialFolder() {
        const QByteArray previous = qgetenv("VAXO_SERIAL_DIR");
        m_hadPrevious = qEnvironmentVariableIsSet("VAXO_SERIAL_DIR");
        m_previous = previous;
        for (int com = 1; com <= 255; ++com)
            hide(com);
        qputenv("VAXO_SERIAL_DIR", QFile::encodeName(m_dir.path()));
    }
    ~SerialFolder() {
        if (m_hadPrevious)
            qputenv("VAXO_SERIAL_DIR", m_previous);
        else
            qunsetenv("VAXO_SERIAL_DIR");
    }
    SerialFolder(const SerialFolder&) = delete;
    SerialFolder& operator=(const SerialFolder&) = delete;

    QString path() const { return m_dir.path(); }
    QString entry(int com) const { return m_dir.path() + QStringLiteral("/COM") + QString::number(com); }
    // COMn leads to target.
    void link(int com, const QString& target) {
        QFile::remove(entry(com));
        QFile::link(target, entry(com));
    }
    // COMn leads nowhere.
    void hide(int com) { link(com, m_dir.path() + QStringLiteral("/none")); }
    // No entry: COMn falls back to the machine's device.
    void unlink(int com) { QFile::remove(entry(com)); }

private:
    QTemporaryDir m_dir;
    QByteArray m_previous;
    bool m_hadPrevious = false;
};

class PtyDevice {
public:
    PtyDevice() {
        char name[256] = {};
        if (::openpty(&m_master, &m_slave, name, nullptr, nullptr) != 0)
            std::abort();
        m_path = QString::fromLocal8Bit(name);
        termios raw{};
        ::tcgetattr(m_slave, &raw);
        ::cfmakeraw(&raw);
        ::tcsetattr(m_slave, TCSANOW, &raw);
        if (::pipe(m_wake) != 0)
            std::abort();
        m_thread = std::thread([this] { serve(); });
    }
    ~PtyDevice() {
        {
            std::lock_guard lock(m_mutex);
            m_stop = true;
        }
        const char c = 0;
        (void)::write(m_wake[1], &c, 1);
        m_thread.join();
        ::close(m_wake[0]);
        ::close(m_wake[1]);
        ::close(m_slave);
        ::close(m_master);
    }
    PtyDevice(const PtyDevice&) = delete;
    PtyDevice& operator=(const PtyDevice&) = delete;

    // The device side, which the port under test opens.
    QString path() const { return m_path; }

    // Each time request arrives, the device sends the next reply queued for it; the last one queued
    // answers every later request.
    void answer(const QByteArray& request, const QByteArray& reply) {
        std::lock_guard lock(m_mutex);
        m_script[request].push_back(reply);
    }
    void clearScript() {
        std::lock_guard lock(m_mutex);
        m_script.clear();
    }
    // A text device instead: each line that arrives (up to its carriage return, which is not passed
    // on) is answered with what respond gives back, nothing when that is empty.
    void answerLines(std::function<QByteArray(const QByteArray&)> respond) {
        std::lock_guard lock(m_mutex);
        m_respond = std::move(respond);
    }
    // Sends bytes unasked.
    void send(const QByteArray& bytes) {
        std::lock_guard lock(m_mutex);
        writeOut(bytes);
    }
    // Every byte the device has received.
    QByteArray received() const {
        std::lock_guard lock(m_mutex);
        return m_received;
    }
    void clearReceived() {
        std::lock_guard lock(m_mutex);
        m_received.clear();
    }
    // Waits until the device has received at least count bytes (bounded); true when it has.
    bool waitForReceived(int count) {
        std::unique_lock lock(m_mutex);
        return m_cv.wait_for(lock, std::chrono::seconds(10), [&] { return m_received.size() >= count; });
    }
    // True while the terminal refuses further opens.
    bool isExclusive() const {
        int exclusive = 0;
        return ::ioctl(m_slave, TIOCGEXCL, &exclusive) == 0 && exclusive != 0;
    }

private:
    void serve() {
        QByteArray pending;
        for (;;) {
            pollfd fds[2] = {{m_master, POLLIN, 0}, {m_wake[0], POLLIN, 0}};
            if (::poll(fds, 2, -1) < 0)
                continue;
            std::lock_guard lock(m_mutex);
            if (m_stop)
                return;
            if (!(fds[0].revents & POLLIN))
                continue;
            char buffer[4096];
            const ssize_t n = ::read(m_master, buffer, sizeof buffer);
            if (n <= 0)
                continue;
            m_received.append(buffer, static_cast<int>(n));
            pending.append(buffer, static_cast<int>(n));
            answerPending(pending);
            m_cv.notify_all();
        }
    }
    // Answers every complete request at the start of pending; drops bytes no request starts with.
    void answerPending(QByteArray& pending) {
        if (m_respond) {
            for (qsizetype end = pending.indexOf('\r'); end >= 0; end = pending.indexOf('\r')) {
                const QByteArray reply = m_respond(pending.left(end));
                pending.remove(0, end + 1);
                writeOut(reply);
            }
            return;
        }
        while (!pending.isEmpty()) {
            bool waiting = false;
            bool answered = false;
            for (auto& [request, replies] : m_script) {
                if (pending.startsWith(request)) {
                    writeOut(replies.front());
                    if (replies.size() > 1)
                        replies.pop_front();
                    pending.remove(0, request.size());
                    answered = true;
                    break;
                }
                if (request.startsWith(pending))
                    waiting = true;
            }
            if (answered)
                continue;
            if (waiting)
                return;
            pending.remove(0, 1);
        }
    }
    void writeOut(const QByteArray& bytes) {
        qsizetype done = 0;
        while (done < bytes.size()) {
            const ssize_t n =
                ::write(m_master, bytes.constData() + done, static_cast<size_t>(bytes.size() - done));
            if (n <= 0)
                return;
            done += n;
        }
    }

    int m_master = -1;
    int m_slave = -1;
    int m_wake[2] = {-1, -1};
    QString m_path;
    mutable std::mutex m_mutex;
    std::condition_variable m_cv;
    std::map<QByteArray, std::deque<QByteArray>> m_script;
    std::function<QByteArray(const QByteArray&)> m_respond;
    QByteArray m_received;
    bool m_stop = false;
    std::thread m_thread;
};
