/*
 * Tests the framing alone and then the sockets over the local TCP interface. The framer tests feed
 * hand-built streams in varied pieces and compare the frames that come out. The socket tests run
 * an echo server on the test's thread, where its events are served, while runClient runs blocking
 * client code on a second thread. The server takes port 0, so the client asks GetPort for the port
 * actually chosen.
 */
#include "CBaseSocket.h"
#include "CListenSocket.h"
#include "CServerSocket.h"
#include "MsgFramer.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QTcpSocket>
#include <QTimer>

#include <atomic>
#include <functional>
#include <thread>

namespace {

QCoreApplication& app() {
    // QCoreApplication keeps references to argc and argv, so both must live as long as it does.
    static int argc = 1;
    static char name[] = "netora_test";
    static char* argv[] = {name, nullptr};
    static QCoreApplication a(argc, argv);
    return a;
}

std::vector<unsigned char> frameOf(std::vector<unsigned char> body) {
    const QByteArray f = MsgFramer::frame(CMsg(std::move(body)));
    return std::vector<unsigned char>(f.begin(), f.end());
}

TEST(MsgFramer, SplitsAndJoinsFrames) {
    auto a = frameOf({1, 2, 3});
    auto b = frameOf({});
    EXPECT_EQ(a, (std::vector<unsigned char>{7, 0, 0, 0, 1, 2, 3}));
    std::vector<unsigned char> stream = a;
    stream.insert(stream.end(), b.begin(), b.end());
    stream.insert(stream.end(), a.begin(), a.end());

    MsgFramer f(100);
    // One byte at a time sends every frame, leading word included, through the pending buffer: 7 +
    // 4 + 7 = 18 calls.
    for (size_t i = 0; i < stream.size(); ++i)
        ASSERT_TRUE(f.feed(reinterpret_cast<const char*>(&stream[i]), 1));
    auto m1 = f.take(), m2 = f.take(), m3 = f.take();
    ASSERT_TRUE(m1 && m2 && m3);
    EXPECT_EQ(m1->bytes(), a) << "received messages keep their leading word";
    // An empty body still gives a message, made of the leading word only.
    EXPECT_EQ(m2->length(), 4);
    EXPECT_EQ(m3->bytes(), a);
    EXPECT_FALSE(f.take());
}

TEST(MsgFramer, AnyCuttingOfTheStreamGivesTheSameFrames) {
    std::vector<std::vector<unsigned char>> frames;
    std::vector<unsigned char> stream;
    // Small bodies put several frames in one piece, while those of 65536 and 70000 bytes span
    // many. With nine leading words the stream is 135651 + 36 = 135687 bytes.
    for (size_t body : {0u, 1u, 3u, 4u, 5u, 100u, 70000u, 2u, 65536u}) {
        std::vector<unsigned char> b(body);
        // The pattern depends on position and body size, so shifted or exchanged bytes show up in
        // the comparison.
        for (size_t i = 0; i < body; ++i)
            b[i] = static_cast<unsigned char>(i * 7 + body);
        frames.push_back(frameOf(b));
        stream.insert(stream.end(), frames.back().begin(), frames.back().end());
    }
    // Pieces of every size from one byte to the whole stream, and pieces that end inside a leading word.
    for (size_t piece : {size_t(1), size_t(2), size_t(3), size_t(5), size_t(4096), size_t(65537), stream.size()}) {
        SCOPED_TRACE(piece);
        MsgFramer f(1 << 20);
        for (size_t at = 0; at < stream.size(); at += piece)
            ASSERT_TRUE(f.feed(reinterpret_cast<const char*>(stream.data() + at),
                               qsizetype(std::min(piece, stream.size() - at))));
        for (const auto& frame : frames) {
            auto m = f.take();
            ASSERT_TRUE(m);
            // Compared as a plain truth value, so a failure does not print tens of thousands of
            // bytes.
            EXPECT_TRUE(m->bytes() == frame);
        }
        EXPECT_FALSE(f.take());
    }
    // A bad length after whole frames, whether it comes in the same piece or split over two.
    std::vector<unsigned char> bad = stream;
    // A length of 2 is below the minimum of 4, as the word counts itself.
    bad.insert(bad.end(), {2, 0, 0, 0});
    // The second split ends two bytes into the bad word, so the first feed cannot see the error
    // yet and the second must report it.
    for (size_t split : {bad.size(), bad.size() - 2}) {
        MsgFramer f(1 << 20);
        const bool first = f.feed(reinterpret_cast<const char*>(bad.data()), qsizetype(split));
        // With everything in one piece there is no second feed; true stands in for it, so the
        // first must fail.
        const bool second = split == bad.size() ||
                            f.feed(reinterpret_cast<const char*>(bad.data() + split), qsizetype(bad.size() - split));
        EXPECT_FALSE(first && second) << split;
    }
}

TEST(MsgFramer, RefusesBadLengths) {
    // With a bound of 100, these are lengths below 4, the first one above the bound and the
    // largest possible.
    for (unsigned len : {0u, 1u, 3u, 101u, 0xFFFFFFFFu}) {
        MsgFramer f(100);
        const unsigned char w[4] = {static_cast<unsigned char>(len), static_cast<unsigned char>(len >> 8),
                                    static_cast<unsigned char>(len >> 16), static_cast<unsigned char>(len >> 24)};
        EXPECT_FALSE(f.feed(reinterpret_cast<const char*>(w), 4)) << len;
        EXPECT_FALSE(f.hasMessage());
        // These 8 bytes form a valid frame, refused only because of the earlier error.
        EXPECT_FALSE(f.feed("\x08\0\0\0abcd", 8)) << "a broken stream stays broken";
    }
    MsgFramer f(100);
    // 0x64 is 100. The length is accepted although the other 96 bytes have not come, so no message
    // is ready yet.
    EXPECT_TRUE(f.feed("\x64\0\0\0", 4)) << "exactly the bound is accepted";
}

// Echoes every body back, one connection at a time.
class EchoListener : public CListenSocket {
public:
    int accepts = 0;

protected:
    void OnAccept() override;
};

class EchoConnection : public CServerSocket {
public:
    using CServerSocket::CServerSocket;

protected:
    void OnMessage() override {
        // Within OnMessage this is the message being delivered, so it is not null.
        auto m = RxMsg();
        // The received message includes its leading word and TxMsg adds a new one, so the first 4
        // bytes are left out.
        TxMsg(CMsg(m->length() - 4, m->data() + 4));
    }
};

void EchoListener::OnAccept() {
    // Returning without Accept leaves the request pending; the listener offers it again after the
    // release.
    if (GetConnection())
        return;
    auto* s = new EchoConnection(this);
    if (Accept(*s)) {
        SetConnection(s);
        ++accepts;
    } else {
        // Accept found nothing pending, so the connection object was never attached or held.
        delete s;
    }
}

// Runs work on a thread of its own while this thread serves events; bounded by a time limit.
void runClient(const std::function<void()>& work) {
    // Set by the client thread and polled here every 5 ms. A failed ASSERT inside work only
    // returns from work, so the flag is still set.
    std::atomic<bool> done{false};
    std::thread t([&] {
        work();
        done = true;
    });
    QEventLoop loop;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (done)
            loop.quit();
    });
    poll.start(5);
    // Ends only the event loop; join still waits for work to return, so work must bound its own
    // waits.
    QTimer::singleShot(20000, &loop, &QEventLoop::quit);
    loop.exec();
    t.join();
}

TEST(Sockets, RoundTripAndOnePendingClient) {
    app();
    EchoListener server;
    ASSERT_TRUE(server.Create(0));
    ASSERT_TRUE(server.Listen());
    const quint16 port = server.GetPort();

    runClient([&] {
        CBaseSocket first, second;
        ASSERT_TRUE(first.ConnectTo(QHostAddress::LocalHost, port, 5000));
        // With its word the frame is 300004 bytes, more than the 64 KiB a pending socket may
        // buffer, so the echo needs several reads.
        const std::vector<unsigned char> big(300000, 0x5A);
        ASSERT_TRUE(first.TxMsg(CMsg(big)));
        auto r = first.WaitForMsg(5000);
        ASSERT_TRUE(r);
        EXPECT_EQ(r->length(), 300004);
        EXPECT_EQ(r->data()[4], 0x5A);

        ASSERT_TRUE(second.ConnectTo(QHostAddress::LocalHost, port, 5000)) << "TCP-level connect";
        ASSERT_TRUE(second.TxMsg(CMsg({9, 9})));
        // The server does not read this client while the first is held, so the wait runs its full
        // 300 ms.
        EXPECT_FALSE(second.WaitForMsg(300)) << "held pending: no reply";
        ASSERT_TRUE(first.TxMsg(CMsg({1})));
        ASSERT_TRUE(first.WaitForMsg(5000)) << "the held client is still served";

        // The server then sees the disconnect, releases the first connection and accepts the
        // second, whose request was sent long before and is now answered.
        first.Close();
        auto late = second.WaitForMsg(5000);
        ASSERT_TRUE(late) << "accepted once the first connection is released";
        EXPECT_EQ(late->bytes(), frameOf({9, 9}));
    });
    // One accept for each client; an offer made while a connection is held does not count.
    EXPECT_EQ(server.accepts, 2);
}

TEST(Sockets, FramingErrorDropsTheConnection) {
    app();
    EchoListener server;
    ASSERT_TRUE(server.Create(0));
    ASSERT_TRUE(server.Listen());
    runClient([&] {
        QTcpSocket raw;
        raw.connectToHost(QHostAddress::LocalHost, server.GetPort());
        ASSERT_TRUE(raw.waitForConnected(5000));
        // A length of 2 makes the server's framer fail, upon which the server aborts the
        // connection.
        raw.write("\x02\0\0\0", 4);
        raw.waitForBytesWritten(5000);
        bool closed = raw.state() != QAbstractSocket::ConnectedState;
        // At most 100 waits of 100 ms, about 10 s; waiting also lets this socket notice the
        // disconnect without an event loop.
        for (int i = 0; i < 100 && !closed; ++i) {
            raw.waitForReadyRead(100);
            closed = raw.state() != QAbstractSocket::ConnectedState;
        }
        EXPECT_TRUE(closed);
    });
}

} // namespace
