#include "PodLink.h"

#include "PodWire.h"

#include "MsgFramer.h"

#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {
int64_t nowMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// Waits until the socket is ready for the given events or the deadline passes.
bool waitReady(int fd, short events, int64_t deadlineMs) {
    for (;;) {
        const int64_t left = deadlineMs - nowMs();
        if (left <= 0)
            return false;
        pollfd p{fd, events, 0};
        const int r = ::poll(&p, 1, int(std::min<int64_t>(left, 1000)));
        if (r > 0)
            return true;
        if (r < 0 && errno != EINTR)
            return false;
    }
}

int connectOne(const addrinfo* ai, int64_t deadlineMs) {
    int fd = ::socket(ai->ai_family, ai->ai_socktype | SOCK_CLOEXEC | SOCK_NONBLOCK, ai->ai_protocol);
    if (fd < 0)
        return -1;
    if (::connect(fd, ai->ai_addr, ai->ai_addrlen) != 0) {
        if (errno != EINPROGRESS || !waitReady(fd, POLLOUT, deadlineMs)) {
            ::close(fd);
            return -1;
        }
        int err = 0;
        socklen_t len = sizeof err;
        if (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &err, &len) != 0 || err != 0) {
            ::close(fd);
            return -1;
        }
    }
    const int one = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    return fd;
}
} // namespace

PodLink::~PodLink() {
    close();
}

bool PodLink::open(const std::string& host, uint16_t port, int timeoutMs) {
    std::lock_guard lock(m_mutex);
    if (const int old = m_fd.exchange(-1); old >= 0)
        ::close(old);
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* list = nullptr;
    const std::string service = std::to_string(port);
    if (::getaddrinfo(host.c_str(), service.c_str(), &hints, &list) != 0 || !list) {
        m_error = ConnectFailed;
        return false;
    }
    const int64_t deadline = nowMs() + timeoutMs;
    int fd = -1;
    for (const addrinfo* ai = list; ai && fd < 0; ai = ai->ai_next)
        fd = connectOne(ai, deadline);
    ::freeaddrinfo(list);
    if (fd < 0) {
        m_error = ConnectFailed;
        return false;
    }
    m_fd = fd;
    m_error = NoError;
    return true;
}

void PodLink::close() {
    if (const int fd = m_fd.exchange(-1); fd >= 0) {
        ::shutdown(fd, SHUT_RDWR);
        ::close(fd);
    }
}

void PodLink::fail(Error e) {
    m_error = e;
    close();
}

bool PodLink::sendAll(const uint8_t* data, size_t size, int64_t deadlineMs) {
    const int fd = m_fd.load();
    while (size > 0) {
        const ssize_t n = ::send(fd, data, size, MSG_NOSIGNAL);
        if (n > 0) {
            data += n;
            size -= size_t(n);
        } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) {
            if (!waitReady(fd, POLLOUT, deadlineMs)) {
                fail(Timeout);
                return false;
            }
        } else {
            fail(ConnectionLost);
            return false;
        }
    }
    return true;
}

std::unique_ptr<CMsg> PodLink::recvMessage(int64_t deadlineMs) {
    const int fd = m_fd.load();
    MsgFramer framer(MaxMessageBytes);
    char buffer[64 * 1024];
    while (!framer.hasMessage()) {
        const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
        if (n > 0) {
            if (!framer.feed(buffer, n)) {
                fail(BadReply);
                return nullptr;
            }
        } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) {
            if (!waitReady(fd, POLLIN, deadlineMs)) {
                fail(Timeout);
                return nullptr;
            }
        } else {
            fail(ConnectionLost); // orderly close (0) or a socket error
            return nullptr;
        }
    }
    // One request is outstanding at a time, so nothing may follow its reply.
    std::unique_ptr<CMsg> msg = framer.take();
    if (framer.hasMessage()) {
        fail(BadReply);
        return nullptr;
    }
    return msg;
}

bool PodLink::exchange(uint16_t command, const std::vector<uint8_t>& payload, Reply& reply, int timeoutMs) {
    std::lock_guard lock(m_mutex);
    if (m_fd.load() < 0) {
        if (m_error == NoError)
            m_error = NotConnected;
        return false;
    }
    const uint32_t tag = m_nextTag++;
    const int64_t deadline = nowMs() + timeoutMs;
    PodWriter head;
    head.u32(tag);
    head.u16(command);
    head.u16(0);
    std::vector<unsigned char> body = head.take();
    body.insert(body.end(), payload.begin(), payload.end());
    const QByteArray request = MsgFramer::frame(CMsg(std::move(body)));
    if (!sendAll(reinterpret_cast<const uint8_t*>(request.constData()), size_t(request.size()), deadline))
        return false;

    // A failed exchange closes the link, so no reply to an earlier request can be pending.
    const std::unique_ptr<CMsg> msg = recvMessage(deadline);
    if (!msg)
        return false;
    PodReader r(msg->data(), size_t(msg->length()));
    r.u32(); // the socket layer's leading word
    const uint32_t gotTag = r.u32();
    const uint16_t gotCode = r.u16();
    reply.status = r.u16();
    if (!r.ok() || gotTag != tag || gotCode != (command | ReplyBit)) {
        fail(BadReply);
        return false;
    }
    const unsigned char* end = msg->data() + msg->length();
    reply.payload.assign(r.here(), end);
    return true;
}
