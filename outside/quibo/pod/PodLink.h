#pragma once
// One TCP connection to a pod (or its simulator): sends commands and waits for the replies that
// carry their tags. Safe to call from several threads. Commands may be posted ahead of their replies
// (a reader keeps its next fetch in flight while it decodes the last); the pod answers in order, and
// a reply that arrives while another thread waits for its own is kept for its poster. Each reply is
// received once, straight into the buffer handed back. Any failure to send or to receive a complete,
// well-formed reply in time closes the connection, so a lost pod is reported to every later caller
// at once instead of hanging them.
#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

class PodLink {
public:
    enum Error : int {
        NoError = 0,
        NotConnected = 1,
        ConnectFailed = 2,
        Timeout = 3,
        ConnectionLost = 4,
        BadReply = 5,
    };
    struct Reply {
        uint16_t status = 0;
        std::vector<uint8_t> payload;
    };
    // A reply as received: the whole frame (leading word, tag, code, status), the payload from
    // payloadAt on.
    struct Frame {
        uint16_t status = 0;
        std::vector<uint8_t> bytes;
        size_t payloadAt = 0;
    };
    // Capacity beyond a frame of n bytes to give its buffer, for what its reader will append.
    using Spare = std::function<size_t(size_t)>;

    static constexpr int ConnectTimeoutMs = 2000;
    static constexpr int ReplyTimeoutMs = 3000;
    static constexpr uint16_t ReplyBit = 0x8000;
    // Largest reply accepted; the pod's largest replies (display and record data) stay well below.
    static constexpr uint32_t MaxMessageBytes = 4u << 20;

    PodLink() = default;
    ~PodLink();
    PodLink(const PodLink&) = delete;
    PodLink& operator=(const PodLink&) = delete;

    // Connects to host:port (numeric address or name). False when nothing answers in time.
    bool open(const std::string& host, uint16_t port, int timeoutMs = ConnectTimeoutMs);
    void close();
    bool isOpen() const { return m_fd.load() >= 0; }

    // Sends the command with its payload and waits for its reply.
    bool exchange(uint16_t command, const std::vector<uint8_t>& payload, Reply& reply,
                  int timeoutMs = ReplyTimeoutMs);
    // Sends the command without waiting for its reply; answers its tag, 0 on failure. Every posted
    // command's reply must be taken with receive or given up with abandon.
    uint32_t post(uint16_t command, const std::vector<uint8_t>& payload, Spare spare = {},
                  int timeoutMs = ReplyTimeoutMs);
    // Waits for the reply to a posted command.
    bool receive(uint32_t tag, Frame& reply, int timeoutMs = ReplyTimeoutMs);
    // The reply to a posted command is not wanted: it is dropped when it comes.
    void abandon(uint32_t tag);
    int lastError() const { return m_error.load(); }

private:
    struct Pending {
        uint32_t tag = 0;
        uint16_t command = 0;
        Spare spare;
        bool wanted = true;
    };
    bool sendAll(const uint8_t* data, size_t size, int64_t deadlineMs);
    bool recvAll(uint8_t* data, size_t size, int64_t deadlineMs);
    // Receives the reply to the oldest pending command; m_mutex is held.
    bool recvNext(int64_t deadlineMs);
    void fail(Error e);

    std::mutex m_mutex;
    std::atomic<int> m_fd{-1};
    std::atomic<int> m_error{NotConnected};
    uint32_t m_nextTag = 1;
    std::deque<Pending> m_pending;     // posted, reply not yet received, in the order sent
    std::map<uint32_t, Frame> m_arrived; // received, not yet taken by its poster
};
