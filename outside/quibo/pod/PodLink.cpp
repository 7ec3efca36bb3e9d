/*
 * Carries tagged requests to the pod over one TCP socket and pairs each with its reply. post sends
 * a frame and notes its tag in m_pending; receive reads frames in the order sent, parking those
 * meant for other callers in m_arrived until its own turns up. m_mutex serialises open, post,
 * receive and abandon, and a receiving thread holds it while it waits. The socket is non-blocking,
 * so sends and reads run against a deadline, and a failure partway closes the connection because
 * the frame boundary is lost.
 */
#include "PodLink.h"

#include "PodWire.h"

#include "MsgFramer.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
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
        // Writable only means that the attempt has ended; SO_ERROR tells whether it succeeded.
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
    m_pending.clear();
    m_arrived.clear();
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* list = nullptr;
    const std::string service = std::to_string(port);
    if (::getaddrinfo(host.c_str(), service.c_str(), &hints, &list) != 0 || !list) {
        m_error = ConnectFailed;
        return false;
    }
    // One deadline serves all addresses of the name, so a silent first address leaves less time
    // for the rest. The name lookup above is not counted.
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
    // Swapping in -1 lets only one caller close the descriptor, and a repeated call does nothing.
    // No lock is taken here, since fail calls this with m_mutex already held.
    if (const int fd = m_fd.exchange(-1); fd >= 0) {
        ::shutdown(fd, SHUT_RDWR);
        ::close(fd);
    }
}

void PodLink::fail(Error e) {
    // Called with m_mutex held: nothing pending can be answered any more.
    m_error = e;
    close();
    m_pending.clear();
    m_arrived.clear();
}

bool PodLink::sendAll(const uint8_t* data, size_t size, int64_t deadlineMs) {
    const int fd = m_fd.load();
    while (size > 0) {
        // Without MSG_NOSIGNAL a connection closed by the pod would raise SIGPIPE, which by
        // default ends the process.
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

bool PodLink::recvAll(uint8_t* data, size_t size, int64_t deadlineMs) {
    const int fd = m_fd.load();
    while (size > 0) {
        const ssize_t n = ::recv(fd, data, size, 0);
        if (n > 0) {
            data += n;
            size -= size_t(n);
        } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) {
            if (!waitReady(fd, POLLIN, deadlineMs)) {
                fail(Timeout);
                return false;
            }
        } else {
            fail(ConnectionLost); // orderly close (0) or a socket error
            return false;
        }
    }
    return true;
}

bool PodLink::recvNext(int64_t deadlineMs) {
    // The frame is read exactly: its leading word first, then the rest straight into its buffer.
    uint8_t word[4];
    if (!recvAll(word, 4, deadlineMs))
        return false;
    // The length is little-endian and counts the whole frame including this word: the hex bytes 14
    // 00 00 00 mean 20, a 12-byte head and 8 bytes of payload.
    const uint32_t length = uint32_t(word[0]) | uint32_t(word[1]) << 8 | uint32_t(word[2]) << 16 |
                            uint32_t(word[3]) << 24;
    constexpr uint32_t kHead = 12; // leading word, tag, code, status
    // The upper limit stops a bad length from causing a huge allocation, and a frame that nobody
    // asked for is an error too.
    if (length < kHead || length > MaxMessageBytes || m_pending.empty()) {
        fail(BadReply);
        return false;
    }
    Pending expected = std::move(m_pending.front());
    m_pending.pop_front();
    Frame frame;
    // Reserving before resizing lets the reader append its spare bytes without moving the frame to
    // a new buffer.
    frame.bytes.reserve(length + (expected.spare ? expected.spare(length) : 0));
    frame.bytes.resize(length);
    std::memcpy(frame.bytes.data(), word, 4);
    if (!recvAll(frame.bytes.data() + 4, length - 4, deadlineMs))
        return false;
    PodReader r(frame.bytes.data() + 4, kHead - 4);
    const uint32_t tag = r.u32();
    const uint16_t code = r.u16();
    frame.status = r.u16();
    frame.payloadAt = kHead;
    // The pod answers in the order it was asked.
    if (tag != expected.tag || code != (expected.command | ReplyBit)) {
        fail(BadReply);
        return false;
    }
    // An abandoned reply is still read in full, or its bytes would be taken for the start of the
    // next frame.
    if (expected.wanted)
        m_arrived[tag] = std::move(frame);
    return true;
}

uint32_t PodLink::post(uint16_t command, const std::vector<uint8_t>& payload, Spare spare, int timeoutMs) {
    std::lock_guard lock(m_mutex);
    if (m_fd.load() < 0) {
        if (m_error == NoError)
            m_error = NotConnected;
        return 0;
    }
    uint32_t tag = m_nextTag++;
    // Tag 0 means failure to callers, so it is skipped when the counter wraps round.
    if (tag == 0)
        tag = m_nextTag++;
    PodWriter head;
    head.u32(tag);
    head.u16(command);
    head.u16(0);
    std::vector<unsigned char> body = head.take();
    body.insert(body.end(), payload.begin(), payload.end());
    const QByteArray request = MsgFramer::frame(CMsg(std::move(body)));
    if (!sendAll(reinterpret_cast<const uint8_t*>(request.constData()), size_t(request.size()),
                 nowMs() + timeoutMs))
        return 0;
    // Queued under the same lock as the send, so the order here is the order on the wire, which
    // recvNext relies on.
    m_pending.push_back(Pending{tag, command, std::move(spare), true});
    return tag;
}

bool PodLink::receive(uint32_t tag, Frame& reply, int timeoutMs) {
    std::lock_guard lock(m_mutex);
    const int64_t deadline = nowMs() + timeoutMs;
    for (;;) {
        if (auto it = m_arrived.find(tag); it != m_arrived.end()) {
            reply = std::move(it->second);
            m_arrived.erase(it);
            return true;
        }
        if (m_fd.load() < 0) {
            if (m_error == NoError)
                m_error = NotConnected;
            return false;
        }
        const bool posted = std::any_of(m_pending.begin(), m_pending.end(),
                                        [tag](const Pending& p) { return p.tag == tag && p.wanted; });
        // A tag that was never posted, was abandoned or was already taken has no reply to wait
        // for, so it fails at once and leaves the connection open.
        if (!posted)
            return false;
        // With tags 7 and 8 outstanding, a wait for 8 first reads 7, keeps it in m_arrived and
        // goes round again for 8.
        if (!recvNext(deadline))
            return false;
    }
}

void PodLink::abandon(uint32_t tag) {
    std::lock_guard lock(m_mutex);
    m_arrived.erase(tag);
    for (Pending& p : m_pending)
        if (p.tag == tag)
            p.wanted = false;
}

bool PodLink::exchange(uint16_t command, const std::vector<uint8_t>& payload, Reply& reply, int timeoutMs) {
    // The limit applies to sending and to waiting separately, so a call can take twice timeoutMs
    // even when the lock is free.
    const uint32_t tag = post(command, payload, {}, timeoutMs);
    Frame frame;
    if (tag == 0 || !receive(tag, frame, timeoutMs))
        return false;
    reply.status = frame.status;
    reply.payload.assign(frame.bytes.begin() + std::ptrdiff_t(frame.payloadAt), frame.bytes.end());
    return true;
}
