#pragma once
// One TCP connection to a pod (or its simulator): sends a command and waits for the reply that
// carries its tag. Safe to call from several threads; exchanges are serialised. Any failure to
// send or to receive a complete, well-formed reply in time closes the connection, so a lost pod
// is reported to every later caller at once instead of hanging them.
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

class CMsg;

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
    int lastError() const { return m_error.load(); }

private:
    bool sendAll(const uint8_t* data, size_t size, int64_t deadlineMs);
    std::unique_ptr<CMsg> recvMessage(int64_t deadlineMs);
    void fail(Error e);

    std::mutex m_mutex;
    std::atomic<int> m_fd{-1};
    std::atomic<int> m_error{NotConnected};
    uint32_t m_nextTag = 1;
};
