/*
 * Runs each open serial port on a worker thread of its own. open_port checks the settings,
 * reserves the device name in a set shared by the whole program and starts the worker; sends and
 * receives hand it a function and block until it has run. m_mutex is held for the whole exchange,
 * so calls on one object take turns. close_port detaches the worker under that lock, ends its
 * thread and only then releases the name.
 */
#include "CSerinoClass.h"

#include "SerialPortMap.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QSerialPort>
#include <QThread>

#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <functional>
#include <set>

#include <sys/ioctl.h>

namespace {

// Guards the set below. heldDevices returns a bare reference, so every caller takes this lock
// first.
std::mutex g_heldMutex;
std::set<QString>& heldDevices() {
    static std::set<QString> devices;
    return devices;
}

struct PortSettings {
    QString device;
    int baud = 9600;
    QSerialPort::Parity parity = QSerialPort::NoParity;
    QSerialPort::StopBits stopBits = QSerialPort::OneStop;
    QSerialPort::DataBits dataBits = QSerialPort::Data8;
};

bool toSettings(int baud, int parity, int stopBits, int dataBits, PortSettings& s) {
    static const QSerialPort::Parity parities[] = {QSerialPort::NoParity, QSerialPort::OddParity,
                                                   QSerialPort::EvenParity, QSerialPort::MarkParity,
                                                   QSerialPort::SpaceParity};
    // The range check must come before parity is used as an index into the table. On refusal s is
    // left unchanged.
    if (baud <= 0 || parity < 0 || parity > 4 || (stopBits != 1 && stopBits != 2) || dataBits < 5 ||
        dataBits > 8)
        return false;
    s.baud = baud;
    s.parity = parities[parity];
    s.stopBits = stopBits == 2 ? QSerialPort::TwoStop : QSerialPort::OneStop;
    // The cast works because Qt's DataBits values are the bit counts 5 to 8 themselves.
    s.dataBits = static_cast<QSerialPort::DataBits>(dataBits);
    return true;
}

// Writes everything, waiting at most the reply time for it to go out.
bool writeAll(QSerialPort& port, const QByteArray& bytes) {
    port.clear(QSerialPort::Input);
    if (port.write(bytes) != bytes.size())
        return false;
    QElapsedTimer clock;
    clock.start();
    while (port.bytesToWrite() > 0) {
        // The time limit covers the whole write, not each wait: after 200 ms, the next wait may
        // last at most 300.
        const qint64 left = CSerinoClass::kReplyTimeoutMs - clock.elapsed();
        if (left <= 0 || !port.waitForBytesWritten(static_cast<int>(left)))
            break;
    }
    return port.bytesToWrite() == 0;
}

// Waits for more input: the rest of the reply time while nothing has come, else at most gapMs.
bool waitForMore(QSerialPort& port, const QElapsedTimer& clock, bool started, int gapMs) {
    const qint64 left = CSerinoClass::kReplyTimeoutMs - clock.elapsed();
    if (left <= 0)
        return false;
    // The gap never extends the total: with 480 ms gone and a gap of 50, the wait is 20 ms.
    const qint64 wait = started ? std::min<qint64>(left, gapMs) : left;
    return port.waitForReadyRead(static_cast<int>(wait));
}

} // namespace

// The thread that owns an open port: it opens the port, runs each exchange handed to it, and closes
// the port when told to finish.
class CSerinoClass::Worker : public QThread {
public:
    explicit Worker(PortSettings settings) : m_settings(std::move(settings)) {}
    // A QThread must not be destroyed while it runs, so the destructor ends the thread first,
    // while the members it uses still exist.
    ~Worker() override { finish(); }

    // Starts the thread; true when the port opened.
    bool begin() {
        start();
        std::unique_lock lock(m_mutex);
        // run sets m_started whether or not the port opened, so this wait also ends on failure.
        m_cv.wait(lock, [this] { return m_started; });
        return m_opened;
    }
    // Runs task on the port's thread and waits for it.
    void call(const std::function<void(QSerialPort&)>& task) {
        std::unique_lock lock(m_mutex);
        // If the port is not open or is closing, the task is skipped and the caller's preset
        // result, false or empty, stands as the failure.
        if (!m_opened || m_quit)
            return;
        // Only a pointer is passed. The task stays alive because this call does not return until
        // the worker has set the pointer back to null.
        m_task = &task;
        m_cv.notify_all();
        m_cv.wait(lock, [this] { return m_task == nullptr; });
    }
    void finish() {
        {
            std::lock_guard lock(m_mutex);
            m_quit = true;
        }
        m_cv.notify_all();
        wait();
    }

protected:
    void run() override {
        // The port is created here, not in the constructor, so that it belongs to the thread that
        // uses it.
        QSerialPort port;
        port.setPortName(m_settings.device);
        // The chain stops at the first failure. The exclusive lock comes last because it needs an
        // open handle; if it fails, the port's destructor closes the device.
        const bool opened = port.setBaudRate(m_settings.baud) && port.setParity(m_settings.parity) &&
                            port.setStopBits(m_settings.stopBits) && port.setDataBits(m_settings.dataBits) &&
                            port.setFlowControl(QSerialPort::NoFlowControl) &&
                            port.open(QIODevice::ReadWrite) &&
                            ::ioctl(port.handle(), TIOCEXCL) == 0; // no other program opens it meanwhile
        std::unique_lock lock(m_mutex);
        m_opened = opened;
        m_started = true;
        m_cv.notify_all();
        if (!opened)
            return;
        for (;;) {
            m_cv.wait(lock, [this] { return m_quit || m_task; });
            // A waiting task is run even when m_quit is set; the loop ends on the next round.
            // Otherwise its caller would wait forever.
            if (!m_task)
                break;
            const auto* task = m_task;
            // The lock is released while the task runs, so finish can set m_quit without waiting
            // for the exchange.
            lock.unlock();
            (*task)(port);
            lock.lock();
            m_task = nullptr;
            m_cv.notify_all();
        }
        lock.unlock();
        port.close();
    }

private:
    PortSettings m_settings;
    std::mutex m_mutex;
    std::condition_variable m_cv;
    const std::function<void(QSerialPort&)>* m_task = nullptr;
    bool m_started = false;
    bool m_opened = false;
    bool m_quit = false;
};

CSerinoClass::CSerinoClass() = default;

CSerinoClass::~CSerinoClass() {
    close_port();
}

int CSerinoClass::open_port(int index, int baud, int parity, int stopBits, int dataBits) {
    // The current port is closed even if the new settings are then refused.
    close_port();
    PortSettings settings;
    if (!toSettings(baud, parity, stopBits, dataBits, settings))
        return 0;
    const int com = index + 1;
    settings.device = SerialPortMap::device(com);
    if (settings.device.isEmpty())
        return 0;
    {
        std::lock_guard lock(g_heldMutex);
        // The name is reserved before the device is touched; insert reports false when another
        // object already holds it.
        if (!heldDevices().insert(settings.device).second)
            return 0;
    }
    auto worker = std::make_unique<Worker>(settings);
    if (!worker->begin()) {
        // The thread is ended before the name is released, so nobody can reserve the device while
        // this worker still has it.
        worker.reset();
        std::lock_guard lock(g_heldMutex);
        heldDevices().erase(settings.device);
        return 0;
    }
    std::lock_guard lock(m_mutex);
    m_worker = std::move(worker);
    m_device = settings.device;
    m_nPort = com;
    return 1;
}

void CSerinoClass::close_port() {
    std::unique_ptr<Worker> worker;
    QString device;
    {
        // Taking this lock waits for an exchange in progress. The worker is then ended outside it,
        // so other callers already find the port closed.
        std::lock_guard lock(m_mutex);
        worker = std::move(m_worker);
        device = m_device;
        m_device.clear();
        m_nPort = 0;
    }
    if (!worker)
        return;
    worker.reset(); // closes the port and ends its thread
    std::lock_guard lock(g_heldMutex);
    heldDevices().erase(device);
}

bool CSerinoClass::isOpen() const {
    // This can block behind a running exchange, as can portNumber.
    std::lock_guard lock(m_mutex);
    return m_worker != nullptr;
}

int CSerinoClass::portNumber() const {
    std::lock_guard lock(m_mutex);
    return m_nPort;
}

int CSerinoClass::send_buf(const void* data, int length) {
    if (!data || length <= 0)
        return 0;
    const QByteArray bytes(static_cast<const char*>(data), length);
    std::lock_guard lock(m_mutex);
    if (!m_worker)
        return 0;
    bool sent = false;
    m_worker->call([&](QSerialPort& port) { sent = writeAll(port, bytes); });
    return sent ? 1 : 0;
}

int CSerinoClass::send_string(const char* text, char terminator) {
    if (!text)
        return 0;
    QByteArray bytes(text);
    if (terminator)
        bytes.append(terminator);
    // send_buf takes m_mutex itself, and the mutex is not recursive, so it must not be held here.
    // An empty text with no terminator has length 0 and returns 0.
    return send_buf(bytes.constData(), static_cast<int>(bytes.size()));
}

int CSerinoClass::receive_buf(void* buffer, int maxLength, int gapMs) {
    if (!buffer || maxLength <= 0)
        return 0;
    std::lock_guard lock(m_mutex);
    if (!m_worker)
        return 0;
    QByteArray received;
    m_worker->call([&](QSerialPort& port) {
        QElapsedTimer clock;
        clock.start();
        while (received.size() < maxLength) {
            if (port.bytesAvailable() > 0) {
                // Reads no more than still fits, which keeps the later copy within the buffer.
                // Further bytes stay in the port for the next receive.
                received.append(port.read(maxLength - received.size()));
                continue;
            }
            // A negative gap is raised to 0, because Qt takes -1 as a wait without limit.
            if (!waitForMore(port, clock, !received.isEmpty(), std::max(gapMs, 0)))
                break;
        }
    });
    std::memcpy(buffer, received.constData(), static_cast<size_t>(received.size()));
    return static_cast<int>(received.size());
}

int CSerinoClass::receive_string(QByteArray& text, int maxLength) {
    text.clear();
    const int limit = maxLength > 0 ? maxLength : kDefaultTextLength;
    std::lock_guard lock(m_mutex);
    if (!m_worker)
        return 0;
    m_worker->call([&](QSerialPort& port) {
        QElapsedTimer clock;
        clock.start();
        while (text.size() < limit) {
            char c = 0;
            if (port.bytesAvailable() > 0 && port.getChar(&c)) {
                if (c == '\r' || c == '\n') {
                    // Skipping leading line ends also deals with CR LF: "OK\r\n" returns at the
                    // CR, and the LF left behind is dropped by the next call. A blank line is
                    // therefore never returned, and 0 means no text came.
                    if (text.isEmpty())
                        continue;
                    break;
                }
                text.append(c);
                continue;
            }
            if (!waitForMore(port, clock, !text.isEmpty(), kTextGapMs))
                break;
        }
    });
    return static_cast<int>(text.size());
}

bool CSerinoClass::isHeld(int com) {
    const QString entry = SerialPortMap::path(com);
    if (entry.isEmpty())
        return false;
    // Links are resolved first, so different names for one device compare equal. A path that does
    // not exist gives an empty string and counts as not held.
    const QString device = QFileInfo(entry).canonicalFilePath();
    std::lock_guard lock(g_heldMutex);
    return !device.isEmpty() && heldDevices().count(device) > 0;
}
