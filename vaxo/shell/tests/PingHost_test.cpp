/*
 * Runs PingHost against a scripted channel that records requests and pauses, so its counting rules
 * are checked without a network. A table of answer patterns fixes the result and the number of
 * requests and pauses, and further cases pass hosts that are no dotted address and a channel that
 * refuses to open. The last test uses the system's own channel and skips itself when that cannot
 * open.
 */
#include "shell/PingHost.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Answers the requests whose place is listed, and counts requests and pauses.
class ScriptedChannel : public EchoChannel {
public:
    ScriptedChannel(std::vector<bool> replies, bool opens = true)
        : m_replies(std::move(replies)), m_opens(opens) {}
    bool open() override { return m_opens; }
    // The address is stored before the checks, so the list's size is the expected sequence number,
    // starting at 1. Requests past the end of the script go unanswered.
    bool echo(uint32_t address, int seq, int timeoutMs) override {
        addresses.push_back(address);
        EXPECT_EQ(seq, int(addresses.size()));
        EXPECT_EQ(timeoutMs, 100);
        const size_t i = addresses.size() - 1;
        return i < m_replies.size() && m_replies[i];
    }
    void pause(int ms) override { pauses.push_back(ms); }

    std::vector<uint32_t> addresses;
    std::vector<int> pauses;

private:
    std::vector<bool> m_replies;
    bool m_opens;
};

// A pause follows a request unless that request brought the last answer needed. Count 2 with yes,
// no, yes returns 2 after three requests and two pauses; count 3 with no answers stops at the
// fourth request, so the scripted fifth is never reached.
TEST(PingHostTest, RequestsStopAtTheCountthAnswerAndAtCountPlusOne) {
    struct Case {
        int count;
        std::vector<bool> replies;
        int result;
        size_t requests;
        size_t pauses;
    } cases[] = {
        {1, {true}, 1, 1, 0},
        {1, {false, true}, 1, 2, 1},
        {1, {false, false, true}, 0, 2, 2},
        {2, {true, false, true}, 2, 3, 2},
        {3, {false, false, false, false, true}, 0, 4, 4},
    };
    for (const Case& c : cases) {
        ScriptedChannel channel(c.replies);
        QString error;
        EXPECT_EQ(PingHost("10.2.3.4", c.count, &error, &channel), c.result) << c.count;
        EXPECT_EQ(channel.addresses.size(), c.requests);
        EXPECT_EQ(channel.pauses.size(), c.pauses);
        for (uint32_t a : channel.addresses)
            EXPECT_EQ(a, 0x0A020304u);
        for (int p : channel.pauses)
            EXPECT_EQ(p, 100);
        EXPECT_TRUE(error.isEmpty());
    }
}

TEST(PingHostTest, AHostThatIsNotADottedAddressIsNotFoundAndAClosedChannelFindsNothing) {
    for (const char* host : {"pod.local", "", "1.2.3", "256.1.1.1", "10.0.0.1 "}) {
        ScriptedChannel channel({true});
        QString error;
        EXPECT_EQ(PingHost(host, 1, &error, &channel), 0) << host;
        EXPECT_EQ(error, QStringLiteral("Host not found: %1").arg(host));
        EXPECT_TRUE(channel.addresses.empty()) << host;
    }
    ScriptedChannel closed({true}, false);
    QString error;
    EXPECT_EQ(PingHost("127.0.0.1", 1, &error, &closed), 0);
    EXPECT_TRUE(closed.addresses.empty());
}

TEST(PingHostTest, TheLoopBackAnswersTheSystemsEchoRequests) {
    if (!systemEchoChannel()->open())
        GTEST_SKIP() << "neither a datagram nor a raw ICMP socket opens for this user";
    QString error;
    EXPECT_EQ(PingHost("127.0.0.1", 1, &error), 1);
    EXPECT_EQ(PingHost("127.0.0.1", 2, &error), 2);
    EXPECT_TRUE(error.isEmpty());
}

} // namespace
