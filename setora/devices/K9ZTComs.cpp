/*
 * Listens on a UDP socket for a capture request from one configured peer, passes it to the main
 * window and sends text answers back. Open reads the settings, binds the socket and starts the
 * thread that runs ScanThreadMultiple; datagrams go on to OnDatagram, which posts the window
 * message by way of the application's thread. Tx sends nothing until a first request has been
 * accepted, and Close ends the thread before it releases the socket. The socket, the stop signal
 * and the connection state are shared between the threads.
 */
#include "K9ZTComs.h"

#include "platform/Profile.h"
#include "platform/WinApp.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QMetaObject>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QWidget>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <mutex>

namespace {

const QString kSection = QStringLiteral("K9ZT");
const QString kLoopback = QStringLiteral("127.0.0.1");

timeval toTimeval(UINT ms) {
    timeval tv{};
    tv.tv_sec = static_cast<time_t>(ms / 1000);
    // The microseconds must stay below one million, so whole seconds are split off: 2500 ms
    // becomes 2 s and 500000 us.
    tv.tv_usec = static_cast<suseconds_t>((ms % 1000) * 1000);
    return tv;
}

std::mutex& logMutex() {
    static std::mutex m;
    return m;
}

} // namespace

std::atomic<bool> K9ZTComs::m_fLog{false};

K9ZTComs::K9ZTComs() {
    m_fLog = Profile::getInt(kSection, QStringLiteral("Log"), 0) != 0;
}

K9ZTComs::~K9ZTComs() {
    // The thread uses this object, so it has to be joined before the members go.
    K9ZTComs::Close();
}

BOOL K9ZTComs::Open() {
    if (m_pThread || m_socket.load() >= 0)
        Close();
    // A stop signal left set would end the new thread at once.
    Terminate(0);

    const int port = Profile::getInt(kSection, QStringLiteral("Port"), m_nPort);
    if (port < 1 || port > 65535)
        return FALSE;
    m_nPort = port;

    // An address that does not parse matches no sender, so nothing is honoured.
    const QString address = Profile::getString(kSection, QStringLiteral("Address"), kLoopback);
    // Kept in host order, the form OnDatagram compares and in which the shift by 24 below yields
    // the first number of the address.
    in_addr peer{};
    m_nPeerAddress =
        inet_pton(AF_INET, address.toLatin1().constData(), &peer) == 1 ? ntohl(peer.s_addr) : INADDR_NONE;
    m_nPeerPort = static_cast<uint16_t>(port);

    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, IPPROTO_UDP);
    if (fd < 0)
        return FALSE;
    sockaddr_in local{};
    local.sin_family = AF_INET;
    local.sin_port = htons(static_cast<uint16_t>(port));
    // A loop-back peer (or none that can ever match) needs nothing beyond the loop-back interface.
    const bool loopbackOnly = (m_nPeerAddress >> 24) == 127 || m_nPeerAddress == INADDR_NONE;
    local.sin_addr.s_addr = htonl(loopbackOnly ? INADDR_LOOPBACK : INADDR_ANY);
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&local), sizeof local) != 0) {
        ::close(fd);
        return FALSE;
    }
    // Stored only once bound, so a failed bind leaves no descriptor behind; SetTimeout needs it
    // here to reach the socket.
    m_socket = fd;
    SetTimeout(m_nTimeout);
    WinApp* app = WinApp::instance();
    m_hMainWnd = app ? static_cast<QObject*>(app->GetMainWnd()) : nullptr;

    if (!m_pThread) {
        QPointer<QObject> mainWnd = m_hMainWnd;
        m_pThread = std::make_unique<std::thread>([this, mainWnd] { ScanThreadMultiple(mainWnd); });
        std::this_thread::yield();
    }
    return TRUE;
}

BOOL K9ZTComs::Close() {
    // The thread must be gone before the descriptor is closed, or it could receive on a number the
    // system has since given to another file.
    KillScanThread();
    CloseSocket();
    Terminate(0);
    m_bConnected = false;
    return TRUE;
}

void K9ZTComs::CloseSocket() {
    const int fd = m_socket.exchange(-1);
    if (fd >= 0)
        ::close(fd);
}

// Must not be called from the scan thread, which would then wait for itself.
void K9ZTComs::KillScanThread() {
    if (!m_pThread)
        return;
    // The receive waits at most the time-out, and the shut-down socket ends it at once, so the
    // thread always comes back to its test of the signal.
    Terminate(1);
    if (m_pThread->joinable())
        m_pThread->join();
    m_pThread.reset();
}

void K9ZTComs::Terminate(int on) {
    if (!on) {
        m_bTerminate = false;
        return;
    }
    // The signal is set before the shutdown so that the woken thread finds it and leaves its loop.
    m_bTerminate = true;
    const int fd = m_socket.load();
    if (fd >= 0)
        ::shutdown(fd, SHUT_RDWR);
}

void K9ZTComs::SetTimeout(UINT ms) {
    // Remembered even without a socket, for Open to apply. Zero means waiting without a limit.
    m_nTimeout = ms;
    const int fd = m_socket.load();
    if (fd < 0)
        return;
    const timeval tv = toTimeval(ms);
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
}

BOOL K9ZTComs::Tx(const char* text) {
    BOOL result = FALSE;
    const int fd = m_socket.load();
    if (m_bConnected.load() && fd >= 0 && text) {
        sockaddr_in peer{};
        peer.sin_family = AF_INET;
        peer.sin_port = htons(m_nPeerPort.load());
        peer.sin_addr.s_addr = htonl(m_nPeerAddress);
        // The terminating zero is not sent, and anything but a full send counts as failure.
        const size_t length = std::strlen(text);
        const ssize_t sent =
            ::sendto(fd, text, length, MSG_NOSIGNAL, reinterpret_cast<const sockaddr*>(&peer), sizeof peer);
        result = sent == static_cast<ssize_t>(length) ? TRUE : FALSE;
    }
    Log("Tx: '%s'=%d\n", text ? text : "", result);
    return result;
}

BOOL K9ZTComs::Complete() {
    return Tx("Completed");
}

bool K9ZTComs::IsCaptureText(const char* text) {
    // The whole text must match, in upper or lower case: "capture" passes, "CAPTURE" followed by a
    // line end does not.
    return text && ::strcasecmp(text, "CAPTURE") == 0;
}

void K9ZTComs::ScanThreadMultiple(QPointer<QObject> mainWnd) {
    // The extra byte and the clearing keep the text zero-terminated even when a datagram fills the
    // buffer; a longer one is cut.
    char buffer[kMaxDatagram + 1];
    while (!m_bTerminate.load()) {
        std::memset(buffer, 0, sizeof buffer);
        sockaddr_in sender{};
        socklen_t senderLength = sizeof sender;
        const ssize_t n = ::recvfrom(m_socket.load(), buffer, kMaxDatagram, 0,
                                     reinterpret_cast<sockaddr*>(&sender), &senderLength);
        // A shut-down socket can answer 0 like an empty datagram, so the sender and the signal are
        // tested too. A time-out gives -1 and just loops.
        if (n >= 0 && senderLength >= sizeof sender && sender.sin_family == AF_INET && !m_bTerminate.load())
            OnDatagram(buffer, ntohl(sender.sin_addr.s_addr), ntohs(sender.sin_port), mainWnd);
    }
}

void K9ZTComs::OnDatagram(const char* text, uint32_t senderAddress, uint16_t senderPort,
                          const QPointer<QObject>& mainWnd) {
    if (senderAddress != m_nPeerAddress)
        return;
    // Answers go to the port last used by the peer, even when its text was not a request.
    m_nPeerPort = senderPort;
    if (!IsCaptureText(text))
        return;
    m_bConnected = true;
    m_bCapturing = true;
    // Posted from the application's thread, where the window is known still to exist.
    if (QCoreApplication* app = QCoreApplication::instance()) {
        QMetaObject::invokeMethod(
            app,
            [mainWnd] {
                if (mainWnd)
                    postMessage(mainWnd.data(), K9ZT_CAPTURE_MSG, 0, 0);
            },
            Qt::QueuedConnection);
    }
}

QString K9ZTComs::LogPath() {
    QString base = qEnvironmentVariable("XDG_STATE_HOME");
    if (base.isEmpty() || QDir::isRelativePath(base))
        base = QDir::homePath() + QStringLiteral("/.local/state");
    return base + QStringLiteral("/Vaxo/K9ZT.log");
}

void K9ZTComs::Log(const char* format, ...) {
    if (!m_fLog.load() || !format)
        return;
    char message[2048];
    va_list args;
    va_start(args, format);
    std::vsnprintf(message, sizeof message, format, args);
    va_end(args);

    const QDateTime now = QDateTime::currentDateTime();
    const QDate d = now.date();
    const QTime t = now.time();
    char stamp[64];
    std::snprintf(stamp, sizeof stamp, "%02d/%02d/%02d %02d:%02d:%02d", d.day(), d.month(), d.year(),
                  t.hour(), t.minute(), t.second());
    char line[2200];
    const int length = std::snprintf(line, sizeof line, "%s %s(%d) %s", stamp, "K9ZTComs", 240, message);
    if (length <= 0)
        return;

    const QString path = LogPath();
    QDir().mkpath(QFileInfo(path).absolutePath());
    std::lock_guard<std::mutex> guard(logMutex());
    // Never through a link planted in the folder.
    const int fd = ::open(QFile::encodeName(path).constData(),
                          O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_CLOEXEC, S_IRUSR | S_IWUSR);
    if (fd < 0)
        return;
    // snprintf answers the length the line would have needed, so the cap keeps the write inside
    // the buffer and leaves out the terminating zero.
    const size_t size = std::min(static_cast<size_t>(length), sizeof line - 1);
    [[maybe_unused]] const ssize_t written = ::write(fd, line, size);
    ::close(fd);
}

QString K9ZTComs::ExpandPath(const QString& path) {
    static const QRegularExpression variable(QStringLiteral(
        R"(%([A-Za-z_][A-Za-z0-9_]*)%|\$\{([A-Za-z_][A-Za-z0-9_]*)\}|\$([A-Za-z_][A-Za-z0-9_]*))"));
    QString out;
    qsizetype last = 0;
    // Only the original path is searched, so an inserted value is not expanded again. With
    // USERPROFILE unset and a home of /home/u, "%USERPROFILE%\K9ZT" becomes "/home/u/K9ZT".
    for (auto it = variable.globalMatch(path); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        out += path.mid(last, m.capturedStart() - last);
        last = m.capturedEnd();
        QString name = m.captured(1);
        if (name.isEmpty())
            name = m.captured(2);
        if (name.isEmpty())
            name = m.captured(3);
        // A variable that is set but empty is replaced by nothing; an unknown one stays as
        // written.
        if (qEnvironmentVariableIsSet(name.toLocal8Bit().constData()))
            out += qEnvironmentVariable(name.toLocal8Bit().constData());
        else if (name.compare(QStringLiteral("USERPROFILE"), Qt::CaseInsensitive) == 0)
            out += QDir::homePath();
        else
            out += m.captured(0);
    }
    out += path.mid(last);
    out.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return out;
}

namespace {

QString k9ztFile(const QString& key, const QString& name) {
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    const QString def = documents + QStringLiteral("/K9ZT/") + name;
    // The default passes through ExpandPath as well, so variables and backslashes are treated
    // alike in both.
    return K9ZTComs::ExpandPath(Profile::getString(kSection, key, def));
}

} // namespace

QString K9ZTComs::GetSetFile() {
    return k9ztFile(QStringLiteral("SetFile"), QStringLiteral("auto.set"));
}

QString K9ZTComs::GetScanFile() {
    return k9ztFile(QStringLiteral("ScanFile"), QStringLiteral("auto.scn"));
}
