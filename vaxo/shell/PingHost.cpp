/*
 * Counts how many ICMP echo requests an IPv4 host answers. PingHost parses the address, opens a
 * channel, then alternates echo and pause until enough answers are in or its requests run out. The
 * socket channel keeps its descriptor, kind and identifier from open, so echo is valid only after
 * open has returned true. It sends one packet and reads datagrams until one passes isReply or the
 * time is up.
 */
#include "PingHost.h"

#include <QElapsedTimer>
#include <QThread>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/ip.h>
#include <netinet/ip_icmp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>

namespace {

// Request data: "Data Buffer" and zero bytes, 32 in all; the reply is looked for within 128 bytes.
constexpr int kDataSize = 32;
constexpr int kReplyBuffer = 128;
constexpr int kTimeToLive = 32;
constexpr int kRequestTimeoutMs = 100;
constexpr int kPauseMs = 100;

// The Internet checksum of data taken as big-endian 16-bit words, an odd last byte counting as the
// high half of a word. The bytes 08 00 00 00 00 01 00 01 add up to 0x0802 and give 0xF7FD.
uint16_t checksum(const unsigned char* data, size_t size) {
    uint32_t sum = 0;
    for (size_t i = 0; i + 1 < size; i += 2)
        sum += uint32_t(data[i]) << 8 | data[i + 1];
    if (size & 1)
        sum += uint32_t(data[size - 1]) << 8;
    while (sum >> 16)
        sum = (sum & 0xFFFF) + (sum >> 16);
    return uint16_t(~sum);
}

class SocketEchoChannel : public EchoChannel {
public:
    ~SocketEchoChannel() override {
        if (m_fd >= 0)
            close(m_fd);
    }
    bool open() override {
        m_fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, IPPROTO_ICMP);
        m_raw = false;
        // m_raw has to match the socket that opened, because isReply expects an IP header in front
        // of the ICMP data only on a raw one.
        if (m_fd < 0) {
            m_fd = socket(AF_INET, SOCK_RAW | SOCK_CLOEXEC, IPPROTO_ICMP);
            m_raw = true;
        }
        if (m_fd < 0)
            return false;
        const int ttl = kTimeToLive;
        setsockopt(m_fd, IPPROTO_IP, IP_TTL, &ttl, sizeof ttl);
        m_id = uint16_t(getpid() & 0xFFFF);
        return true;
    }
    bool echo(uint32_t address, int seq, int timeoutMs) override {
        unsigned char packet[8 + kDataSize] = {};
        packet[0] = ICMP_ECHO;
        packet[4] = uint8_t(m_id >> 8);
        packet[5] = uint8_t(m_id);
        packet[6] = uint8_t(seq >> 8);
        packet[7] = uint8_t(seq);
        memcpy(packet + 8, "Data Buffer", 11);
        // The checksum bytes are still zero here, as the sum requires, so the other fields have to
        // be filled in before this line.
        const uint16_t sum = checksum(packet, sizeof packet);
        packet[2] = uint8_t(sum >> 8);
        packet[3] = uint8_t(sum);
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_addr.s_addr = htonl(address);
        if (sendto(m_fd, packet, sizeof packet, 0, reinterpret_cast<sockaddr*>(&to), sizeof to) < 0)
            return false;
        QElapsedTimer clock;
        clock.start();
        for (;;) {
            // Unrelated datagrams use up the same time budget: with 100 ms allowed and one
            // arriving after 30, the next poll waits at most 70.
            const int left = timeoutMs - int(clock.elapsed());
            if (left <= 0)
                return false;
            pollfd p{m_fd, POLLIN, 0};
            if (poll(&p, 1, left) <= 0)
                return false;
            unsigned char reply[kReplyBuffer];
            sockaddr_in from{};
            socklen_t fromSize = sizeof from;
            const ssize_t n =
                recvfrom(m_fd, reply, sizeof reply, 0, reinterpret_cast<sockaddr*>(&from), &fromSize);
            if (n < 0)
                return false;
            if (from.sin_addr.s_addr == to.sin_addr.s_addr && isReply(reply, size_t(n), seq))
                return true;
        }
    }
    void pause(int ms) override { QThread::msleep(ulong(ms)); }

private:
    // An echo reply to this request (a raw socket also sees the IP header, other processes'
    // replies and, on the loop-back, the request itself).
    bool isReply(const unsigned char* data, size_t size, int seq) const {
        size_t offset = 0;
        if (m_raw) {
            if (size < 20)
                return false;
            // The low four bits give the header length in 32-bit words: 0x45 means 5 * 4 = 20
            // bytes.
            offset = size_t(data[0] & 0x0F) * 4;
        }
        if (offset < (m_raw ? 20u : 0u) || size < offset + 8)
            return false;
        const unsigned char* icmp = data + offset;
        if (icmp[0] != ICMP_ECHOREPLY)
            return false;
        // Not compared on a datagram socket, where Linux puts its own identifier in the request.
        if (m_raw && (uint16_t(icmp[4] << 8 | icmp[5]) != m_id))
            return false;
        return uint16_t(icmp[6] << 8 | icmp[7]) == uint16_t(seq);
    }

    int m_fd = -1;
    bool m_raw = false;
    uint16_t m_id = 0;
};

} // namespace

std::unique_ptr<EchoChannel> systemEchoChannel() {
    return std::make_unique<SocketEchoChannel>();
}

int PingHost(const char* host, int count, QString* error, EchoChannel* channel) {
    in_addr parsed{};
    if (!host || inet_pton(AF_INET, host, &parsed) != 1) {
        if (error)
            *error = QStringLiteral("Host not found: %1").arg(QString::fromLocal8Bit(host ? host : ""));
        return 0;
    }
    std::unique_ptr<EchoChannel> own;
    if (!channel) {
        own = systemEchoChannel();
        channel = own.get();
    }
    if (!channel->open())
        return 0;
    const uint32_t address = ntohl(parsed.s_addr);
    int answers = 0;
    // One spare request covers a single loss: with count 3 and the first unanswered, requests 2 to
    // 4 still give 3. A count of zero or less sends nothing.
    for (int request = 0; request <= count && answers < count; ++request) {
        if (channel->echo(address, request + 1, kRequestTimeoutMs))
            ++answers;
        if (answers < count)
            channel->pause(kPauseMs);
    }
    return answers;
}
