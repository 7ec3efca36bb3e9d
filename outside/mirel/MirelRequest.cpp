/*
 * Carries requests over a local socket as four-byte numbers, each answered by a four-byte result.
 * The client blocks in send until the answer, a lost connection or the deadline, and connects on
 * demand. The server runs on Qt signals, calls its handler for each request and writes the result
 * back at once. Both ends check that the other belongs to the same user before any data is
 * exchanged. Requests carry no identifier, so answers are matched by order alone.
 */
#include "MirelRequest.h"

#include "CMIRELBoard.h"

#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>

#include <cerrno>
#include <chrono>
#include <cstring>

#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {
// The kernel supplies these credentials, so the other process cannot choose the user id it
// reports.
bool peerIsThisUser(int fd) {
    ucred cred{};
    socklen_t length = sizeof cred;
    return ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &length) == 0 && length == sizeof cred &&
           cred.uid == ::geteuid();
}

// Fixes the byte order on the wire whatever the machine's own: 0x01020304 is sent as 04 03 02 01.
void putLe32(unsigned char* p, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<unsigned char>(v >> (8 * i));
}
uint32_t le32(const unsigned char* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
} // namespace

MirelRequestClient::~MirelRequestClient() {
    close();
}

void MirelRequestClient::close() {
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
}

// Closing matters after a timeout: a late answer on the old connection would otherwise be taken
// for the answer to the next request. The next send connects again.
bool MirelRequestClient::fail(Error e) {
    m_error = e;
    close();
    return false;
}

bool MirelRequestClient::connectTo(const std::string& path) {
    close();
    // The path is kept so that send can reconnect to the same place; an empty one selects the
    // default socket.
    m_path = path.empty() ? CMIRELBoard::RequestSocketPath() : path;
    sockaddr_un addr{};
    // The path must fit together with its terminating zero, so a length equal to the array size is
    // already too long.
    if (m_path.empty() || m_path.size() >= sizeof addr.sun_path)
        return fail(NoSimulator);
    addr.sun_family = AF_UNIX;
    std::memcpy(addr.sun_path, m_path.c_str(), m_path.size() + 1);
    m_fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (m_fd < 0)
        return fail(NoSimulator);
    // A local connect completes or fails at once; it never waits for the listener to accept.
    if (::connect(m_fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) != 0 || !peerIsThisUser(m_fd))
        return fail(NoSimulator);
    m_error = None;
    return true;
}

bool MirelRequestClient::send(uint32_t kind, int32_t* result, int timeoutMs) {
    if (m_fd < 0 && !connectTo(m_path))
        return false;
    unsigned char out[4];
    putLe32(out, kind);
    // MSG_NOSIGNAL turns a write to a closed connection into an error; without it SIGPIPE could
    // end the program.
    if (::send(m_fd, out, sizeof out, MSG_NOSIGNAL) != ssize_t(sizeof out))
        return fail(ConnectionLost);
    using Clock = std::chrono::steady_clock;
    // One deadline covers the whole answer. With 500 ms allowed and two bytes arriving after 300
    // ms, the other two have about 200 ms left.
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    unsigned char in[4];
    size_t got = 0;
    while (got < sizeof in) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0)
            return fail(Timeout);
        pollfd p{m_fd, POLLIN, 0};
        const int ready = ::poll(&p, 1, int(left));
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready == 0)
            return fail(Timeout);
        // A poll error is turned into -1 and ends as a lost connection, as does 0, which means
        // that the other side has closed.
        const ssize_t n = ready > 0 ? ::recv(m_fd, in + got, sizeof in - got, 0) : -1;
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return fail(ConnectionLost);
        got += size_t(n);
    }
    if (result)
        *result = int32_t(le32(in));
    m_error = None;
    return true;
}

MirelRequestServer::MirelRequestServer(Handler handler, QObject* parent)
    : QObject(parent), m_handler(std::move(handler)) {}

MirelRequestServer::~MirelRequestServer() {
    if (m_server)
        m_server->close();
}

bool MirelRequestServer::listen(const std::string& path) {
    const std::string where = path.empty() ? CMIRELBoard::RequestSocketPath() : path;
    if (where.empty())
        return false;
    // The single-instance guard holds: a socket already there is a stale one.
    QLocalServer::removeServer(QString::fromStdString(where));
    auto* server = new QLocalServer(this);
    server->setSocketOptions(QLocalServer::UserAccessOption);
    struct stat st {};
    // The socket is checked and narrowed to 0600 before the server is stored, so m_server is set
    // only after every step has succeeded.
    if (!server->listen(QString::fromStdString(where)) || ::lstat(where.c_str(), &st) != 0 ||
        !S_ISSOCK(st.st_mode) || st.st_uid != ::geteuid() || ::chmod(where.c_str(), S_IRUSR | S_IWUSR) != 0) {
        delete server;
        return false;
    }
    m_server = server;
    m_path = where;
    connect(m_server, &QLocalServer::newConnection, this, &MirelRequestServer::onNewConnection);
    return true;
}

void MirelRequestServer::onNewConnection() {
    // Takes all waiting connections, since more than one may be queued when the signal arrives.
    while (QLocalSocket* s = m_server->nextPendingConnection()) {
        if (!peerIsThisUser(int(s->socketDescriptor()))) {
            s->abort();
            s->deleteLater();
            continue;
        }
        connect(s, &QLocalSocket::readyRead, this, [this, s] { onReadyRead(s); });
        // The socket deletes itself on disconnecting, at a time when no handler is still using it.
        connect(s, &QLocalSocket::disconnected, s, &QObject::deleteLater);
    }
}

void MirelRequestServer::onReadyRead(QLocalSocket* s) {
    // Ten waiting bytes give two answers, and the last two stay buffered until the rest of that
    // request arrives.
    while (s->bytesAvailable() >= 4) {
        unsigned char in[4];
        if (s->read(reinterpret_cast<char*>(in), 4) != 4)
            return;
        // The handler runs inside this slot while the client waits, so a slow one uses up the
        // client's timeout. Without a handler the answer is 0.
        const int32_t result = m_handler ? m_handler(le32(in)) : 0;
        unsigned char out[4];
        putLe32(out, uint32_t(result));
        s->write(reinterpret_cast<const char*>(out), 4);
        s->flush();
    }
}
