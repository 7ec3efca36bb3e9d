/*
 * Checks PodLink over real loop-back TCP against a peer thread that the tests script. A request
 * goes from exchange() or post() through the socket to the peer's run(), which unpacks the header
 * and calls the script; the script's bytes come back and are matched to the request by tag. The
 * tests cover status and payload, posted replies collected out of order, faults that end a link,
 * and a refused connection. Each peer serves one connection, so a fresh peer and link are made for
 * each scenario.
 */
#include "PodLink.h"
#include "PodWire.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <functional>
#include <netinet/in.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace {
// A one-connection loop-back peer whose behaviour each test scripts: it reads one request frame and
// hands it to the script, which answers (or not) on the socket.
class ScriptedPeer {
public:
    using Script = std::function<void(int fd, uint32_t tag, uint16_t code)>;
    // The thread starts last, once the socket is listening and the port is known. A client may
    // connect before accept() runs, because the kernel queues the connection.
    explicit ScriptedPeer(Script script) : m_script(std::move(script)) {
        m_listen = ::socket(AF_INET, SOCK_STREAM, 0);
        // Zeroing the address leaves port 0, which lets the kernel choose a free port;
        // getsockname() then reads the choice back for port().
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(m_listen, reinterpret_cast<sockaddr*>(&a), sizeof a);
        socklen_t len = sizeof a;
        ::getsockname(m_listen, reinterpret_cast<sockaddr*>(&a), &len);
        m_port = ntohs(a.sin_port);
        ::listen(m_listen, 1);
        m_thread = std::thread([this] { run(); });
    }
    // The shutdown wakes an accept() that no client ever satisfied, so join() can return. With a
    // client connected, run() ends when that connection does, so tests declare the link after the
    // peer and it is destroyed first.
    ~ScriptedPeer() {
        ::shutdown(m_listen, SHUT_RDWR);
        ::close(m_listen);
        m_thread.join();
    }
    uint16_t port() const { return m_port; }

    static void reply(int fd, uint32_t tag, uint16_t code, uint16_t status,
                      const std::vector<uint8_t>& payload) {
        PodWriter w;
        // The length field counts the 12-byte header as well: a two-byte payload is announced as
        // 14.
        w.u32(uint32_t(12 + payload.size()));
        w.u32(tag);
        w.u16(code);
        w.u16(status);
        std::vector<uint8_t> bytes = w.take();
        bytes.insert(bytes.end(), payload.begin(), payload.end());
        ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    }

private:
    void run() {
        const int fd = ::accept(m_listen, nullptr, nullptr);
        if (fd < 0)
            return;
        for (;;) {
            uint8_t head[12];
            // MSG_WAITALL makes a short count mean that the connection ended or failed, not that a
            // header arrived in pieces.
            if (::recv(fd, head, sizeof head, MSG_WAITALL) != ssize_t(sizeof head))
                break;
            PodReader r(head, sizeof head);
            const uint32_t total = r.u32();
            const uint32_t tag = r.u32();
            const uint16_t code = r.u16();
            // A length of 12 or less means no payload, which also keeps the unsigned subtraction
            // from wrapping.
            std::vector<uint8_t> rest(total > 12 ? total - 12 : 0);
            if (!rest.empty() && ::recv(fd, rest.data(), rest.size(), MSG_WAITALL) != ssize_t(rest.size()))
                break;
            m_script(fd, tag, code);
        }
        ::close(fd);
    }
    Script m_script;
    int m_listen = -1;
    uint16_t m_port = 0;
    std::thread m_thread;
};
} // namespace

TEST(PodLink, RepliesComeBackWithTheirStatusAndPayload) {
    ScriptedPeer peer([](int fd, uint32_t tag, uint16_t code) {
        // The reply code is the request code with the top bit set, so 65 (0x41) is answered as
        // 0x8041.
        ScriptedPeer::reply(fd, tag, code | 0x8000, code == 64 ? 255 : 0, {uint8_t(code), 9});
    });
    PodLink link;
    ASSERT_TRUE(link.open("127.0.0.1", peer.port()));
    PodLink::Reply r;
    ASSERT_TRUE(link.exchange(65, {}, r));
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.payload, (std::vector<uint8_t>{65, 9}));
    // A non-zero status is an answer, not a link fault: exchange() still succeeds and the link
    // stays open.
    ASSERT_TRUE(link.exchange(64, {1, 0}, r));
    EXPECT_EQ(r.status, 255);
    EXPECT_TRUE(link.isOpen());
}

TEST(PodLink, PostedCommandsAreAnsweredToTheirPostersInAnyOrderOfCollection) {
    ScriptedPeer peer([](int fd, uint32_t tag, uint16_t code) {
        // Size and fill byte both derive from the code, so 70 gives 70000 bytes of value 70 and a
        // mixed-up reply shows at once.
        ScriptedPeer::reply(fd, tag, code | 0x8000, 0, std::vector<uint8_t>(size_t(code) * 1000, uint8_t(code)));
    });
    PodLink link;
    ASSERT_TRUE(link.open("127.0.0.1", peer.port()));
    size_t asked = 0;
    // The callback records the frame length it is given and returns 500 as the spare capacity
    // wanted behind the frame.
    const uint32_t a = link.post(70, {}, [&asked](size_t n) { return asked = n, size_t(500); });
    const uint32_t b = link.post(71, {});
    const uint32_t c = link.post(72, {});
    ASSERT_TRUE(a && b && c);
    // The peer still answers this request, so its 71000 bytes have to be read past and dropped for
    // later replies to stay aligned.
    link.abandon(b);
    // An exchange of another caller reads past the posted replies and keeps them.
    PodLink::Reply r;
    ASSERT_TRUE(link.exchange(5, {}, r));
    EXPECT_EQ(r.payload, std::vector<uint8_t>(5000, 5));
    PodLink::Frame fc, fa;
    ASSERT_TRUE(link.receive(c, fc));
    ASSERT_TRUE(link.receive(a, fa));
    EXPECT_EQ(fa.payloadAt, 12u);
    EXPECT_EQ(fa.bytes.size(), 12u + 70000u);
    EXPECT_EQ(asked, 12u + 70000u) << "the spare room is asked for with the frame's length";
    EXPECT_GE(fa.bytes.capacity(), fa.bytes.size() + 500);
    EXPECT_EQ(std::vector<uint8_t>(fa.bytes.begin() + 12, fa.bytes.end()), std::vector<uint8_t>(70000, 70));
    EXPECT_EQ(std::vector<uint8_t>(fc.bytes.begin() + 12, fc.bytes.end()), std::vector<uint8_t>(72000, 72));
    PodLink::Frame gone;
    EXPECT_FALSE(link.receive(b, gone)) << "an abandoned reply is dropped";
    EXPECT_FALSE(link.receive(a, gone)) << "a reply is taken once";
    EXPECT_TRUE(link.isOpen());
}

TEST(PodLink, FaultsCloseTheLinkAndAreReported) {
    struct Case {
        const char* what;
        ScriptedPeer::Script script;
        int error;
    };
    const Case cases[] = {
        {"peer closes instead of answering", [](int fd, uint32_t, uint16_t) { ::shutdown(fd, SHUT_RDWR); },
         PodLink::ConnectionLost},
        {"reply to another tag",
         [](int fd, uint32_t tag, uint16_t code) { ScriptedPeer::reply(fd, tag + 1, code | 0x8000, 0, {}); },
         PodLink::BadReply},
        {"reply without the reply bit",
         [](int fd, uint32_t tag, uint16_t code) { ScriptedPeer::reply(fd, tag, code, 0, {}); },
         PodLink::BadReply},
        {"frame length beyond the bound",
         [](int fd, uint32_t, uint16_t) {
             PodWriter w;
             // Four bytes are sent and nothing more, so BadReply is expected from the length
             // alone, without waiting for the rest.
             w.u32(PodLink::MaxMessageBytes + 1);
             ::send(fd, w.bytes().data(), w.size(), MSG_NOSIGNAL);
         },
         PodLink::BadReply},
        {"reply cut short then silence",
         [](int fd, uint32_t, uint16_t) {
             PodWriter w;
             // The frame promises 100 bytes but 8 arrive, so the wait has to end by the 300 ms
             // limit given to exchange().
             w.u32(100);
             w.u32(1);
             ::send(fd, w.bytes().data(), w.size(), MSG_NOSIGNAL);
         },
         PodLink::Timeout},
    };
    for (const Case& c : cases) {
        ScriptedPeer peer(c.script);
        PodLink link;
        ASSERT_TRUE(link.open("127.0.0.1", peer.port())) << c.what;
        PodLink::Reply r;
        EXPECT_FALSE(link.exchange(65, {}, r, 300)) << c.what;
        EXPECT_EQ(link.lastError(), c.error) << c.what;
        EXPECT_FALSE(link.isOpen()) << c.what;
        // Later calls fail at once instead of waiting.
        EXPECT_FALSE(link.exchange(65, {}, r)) << c.what;
        link.close();
    }
}

TEST(PodLink, NothingListeningIsAFailedConnection) {
    // Borrowing the port of a peer that has already been destroyed gives a number on which nothing
    // listens.
    uint16_t port;
    {
        ScriptedPeer gone([](int, uint32_t, uint16_t) {});
        port = gone.port();
    }
    PodLink link;
    EXPECT_FALSE(link.open("127.0.0.1", port, 500));
    EXPECT_EQ(link.lastError(), PodLink::ConnectFailed);
    PodLink::Reply r;
    EXPECT_FALSE(link.exchange(0, {}, r));
}
