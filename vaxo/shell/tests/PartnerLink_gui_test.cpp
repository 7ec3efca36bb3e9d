// The partner transport on a real local socket: the socket file, commands and replies, the
// program's own message to the partner with a command crossing it, a partner that goes, frames
// that end the connection, peers of another user and a second instance.
#include "shell/PartnerLink.h"

#include "testsupport/QtTestSupport.h"

#include "PartnerTestPeer.h"

#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <thread>
#include <vector>

namespace {

using Partner = PartnerTestPeer;

// One command as the handler saw it. Size tells a missing block, -1, from an empty one, 0.
struct Received {
    HPARTNER sender;
    DWORD code;
    qsizetype size; // -1 without a block
};

// The partner blocks in its reads on a second thread while the link is served on the test's
// thread. The test therefore has to wait in waitUntil, and may join the thread only once it has
// finished, or neither side would get on.
class PartnerLinkTest : public ::testing::Test {
protected:
    // The Qt application has to exist before the link listens. Unless onCommand is set, the
    // handler answers 0x40000000 plus the code for whatever code arrives.
    void SetUp() override {
        testQtApp();
        ASSERT_TRUE(link.Listen());
        link.SetCommandHandler([this](HPARTNER sender, DWORD code, const QByteArray* data) -> LRESULT {
            received.push_back({sender, code, data ? data->size() : -1});
            return onCommand ? onCommand(sender, code) : static_cast<LRESULT>(0x40000000 + code);
        });
        link.SetGoneHandler([this](HPARTNER partner) { gone.push_back(partner); });
    }
    // Runs body on a partner thread while the program serves; true when it finished.
    bool run(const std::function<void(Partner&)>& body) {
        // Set even when the connection fails, so a true result means that the thread ended;
        // whether body ran shows in the replies it collected. The partner object outlives this
        // flag, so its disconnect may reach the link after run has returned, and tests wait for
        // gone separately.
        std::atomic<bool> finished{false};
        std::thread t([&] {
            Partner p;
            if (p.connect(link.ServerPath()))
                body(p);
            finished = true;
        });
        const bool ok = waitUntil([&] { return finished.load(); }, 20000);
        t.join();
        return ok;
    }

    std::vector<Received> received;
    std::vector<HPARTNER> gone;
    std::function<LRESULT(HPARTNER, DWORD)> onCommand;
    PartnerLink link; // last: its destructor still calls the handlers, which use the members above
};

TEST_F(PartnerLinkTest, SocketInTheRuntimeFolderForThisUserOnly) {
    EXPECT_EQ(link.ServerPath(), qEnvironmentVariable("XDG_RUNTIME_DIR") + "/vaxo-partner");
    struct stat st {};
    // lstat does not follow a symbolic link, so the type and mode checked are those of the file at
    // the path itself.
    ASSERT_EQ(::lstat(QFile::encodeName(link.ServerPath()).constData(), &st), 0);
    EXPECT_TRUE(S_ISSOCK(st.st_mode));
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    link.Close();
    EXPECT_FALSE(QFileInfo::exists(qEnvironmentVariable("XDG_RUNTIME_DIR") + "/vaxo-partner"));
}

// All three commands are sent before a reply is read, so the replies have to come back in the
// order of sending. The link passes on blocks of 1040 and of 3 bytes alike; judging their shape is
// left to the command table.
TEST_F(PartnerLinkTest, CommandsAreAnsweredInOrderWithTheirBlocks) {
    std::vector<int64_t> replies;
    ASSERT_TRUE(run([&](Partner& p) {
        p.command(19741);
        p.command(19743, QByteArray(1040, '\0'));
        p.command(19747, QByteArray(3, 'x'));
        for (int i = 0; i < 3; ++i)
            replies.push_back(p.readReply());
    }));
    // These are the fixture handler's replies, so 19741 gives 0x40004D1D here, not the 0x40004D1C
    // of the command table.
    EXPECT_EQ(replies, (std::vector<int64_t>{0x40004D1D, 0x40004D1F, 0x40004D23}));
    ASSERT_EQ(received.size(), 3u);
    EXPECT_EQ(received[0].size, -1);
    EXPECT_EQ(received[1].size, 1040);
    EXPECT_EQ(received[2].size, 3);
    EXPECT_EQ(received[0].sender, received[2].sender);
    EXPECT_NE(received[0].sender, 0u);
    // The partner's end closed: it is forgotten.
    ASSERT_TRUE(waitUntil([&] { return !gone.empty(); }));
    EXPECT_EQ(gone[0], received[0].sender);
    EXPECT_FALSE(link.IsConnected(received[0].sender));
}

// Two exchanges cross on one connection: the program waits for the answer to 19746 while the
// partner first sends 19747. The link must hold that command back, return the partner's reply to
// the waiting call, and only then hand the command to the handler.
TEST_F(PartnerLinkTest, SendCopyDataWaitsForThePartnersReplyWhileItsCommandWaits) {
    // The plain variables are written by the thread and read here only after the join. What this
    // thread polls earlier is atomic.
    HPARTNER partner = 0;
    std::atomic<bool> remembered{false};
    uint32_t gotKind = 0, gotCode = 0;
    QByteArray gotBlock;
    int64_t laterReply = -1;
    std::atomic<bool> finished{false};
    std::thread t([&] {
        Partner p;
        if (!p.connect(link.ServerPath()))
            return void(finished = true);
        p.command(19741);
        p.readReply();
        // Set after the reply has arrived, which means the handler has run and received.at(0)
        // exists.
        remembered = true;
        if (p.read(gotKind, gotCode, gotBlock)) {
            p.command(19747); // a command of its own before answering
            p.reply(0x40004D22);
            laterReply = p.readReply();
        }
        finished = true;
    });
    ASSERT_TRUE(waitUntil([&] { return remembered.load(); }));
    partner = received.at(0).sender;

    CopyDataBlock block;
    block.nCode = 19746;
    block.setPath("/data/line.scn");
    EXPECT_EQ(link.SendCopyData(partner, 19746, &block, sizeof block), 0x40004D22);
    EXPECT_EQ(received.size(), 1u); // the partner's command is answered after the reply
    // The held command is served during this wait, which lets the partner's last readReply return.
    ASSERT_TRUE(waitUntil([&] { return finished.load(); }, 20000));
    t.join();
    EXPECT_EQ(gotKind, PartnerLink::kCommand);
    EXPECT_EQ(gotCode, 19746u);
    ASSERT_EQ(gotBlock.size(), 1040);
    EXPECT_EQ(std::memcmp(gotBlock.constData(), &block, sizeof block), 0);
    EXPECT_EQ(laterReply, 0x40004D23);
    ASSERT_EQ(received.size(), 2u);
    EXPECT_EQ(received[1].code, 19747u);

    EXPECT_EQ(link.SendCopyData(0, 19746, &block, sizeof block), 0); // no partner
}

TEST_F(PartnerLinkTest, APartnerThatGoesWhileTheProgramWaitsAnswersNothing) {
    std::atomic<bool> ready{false};
    std::atomic<bool> finished{false};
    std::thread t([&] {
        Partner p;
        if (p.connect(link.ServerPath())) {
            p.command(19740);
            p.readReply();
            ready = true;
            uint32_t kind, word;
            QByteArray data;
            // Reading the message first makes sure that the program has already sent it and is
            // waiting when the connection closes.
            p.read(kind, word, data);
            p.close(); // goes without answering
        }
        finished = true;
    });
    ASSERT_TRUE(waitUntil([&] { return ready.load(); }));
    const HPARTNER partner = received.at(0).sender;
    // The lost connection ends the wait with 0, the same result as for a missing partner. The gone
    // handler still reports the loss.
    EXPECT_EQ(link.SendCopyData(partner, 19746, nullptr, 0), 0);
    ASSERT_TRUE(waitUntil([&] { return finished.load(); }));
    t.join();
    ASSERT_TRUE(waitUntil([&] { return !gone.empty(); }));
    EXPECT_EQ(gone[0], partner);
}

TEST_F(PartnerLinkTest, MalformedFramesEndTheConnection) {
    // The first frame has kind 3, the second is a reply with data attached. The third keeps eight
    // bytes of a command and continues with ff ff ff 7f, which is 2147483647 read low byte first,
    // with nothing behind it.
    const QByteArray bad[] = {
        PartnerLink::Frame(3, 19741),
        PartnerLink::Frame(PartnerLink::kReply, 0, "x"),
        PartnerLink::Frame(PartnerLink::kCommand, 19743).left(8) + QByteArray("\xff\xff\xff\x7f", 4),
    };
    // Each frame gets a connection of its own, so the later rounds also show that the link still
    // accepts partners after dropping one.
    for (const QByteArray& frame : bad) {
        bool closed = false;
        ASSERT_TRUE(run([&](Partner& p) {
            p.send(frame);
            closed = p.closedByPeer();
        }));
        EXPECT_TRUE(closed);
    }
    EXPECT_TRUE(received.empty());
    // A reply nobody waits for is dropped; the connection stays.
    int64_t reply = -1;
    ASSERT_TRUE(run([&](Partner& p) {
        p.reply(5);
        p.command(19747);
        reply = p.readReply();
    }));
    EXPECT_EQ(reply, 0x40004D23);
}

TEST_F(PartnerLinkTest, APeerOfAnotherUserIsDropped) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs a second user";
    // Open the file to everyone, so only the peer check stands in the way.
    const QByteArray path = QFile::encodeName(link.ServerPath());
    ASSERT_EQ(::chmod(path.constData(), 0666), 0);
    // Another user needs search permission on the folder to reach the socket in it; without this
    // the child would fail at connect and never meet the peer check.
    ASSERT_EQ(::chmod(QFile::encodeName(qEnvironmentVariable("XDG_RUNTIME_DIR")).constData(), 0711), 0);
    const QByteArray command = PartnerLink::Frame(PartnerLink::kCommand, 19747);
    const pid_t child = ::fork();
    if (child == 0) {
        // The group has to change first, since after setuid the process no longer has the right to
        // change it. The child leaves by _exit so that it does not run the parent's test and Qt
        // cleanup. Its exit code names the step that failed: 3 the identity, 4 the connection, 5
        // not being dropped.
        if (::setgid(65534) != 0 || ::setuid(65534) != 0)
            ::_exit(3);
        Partner p;
        if (!p.connect(path.constData()))
            ::_exit(4);
        p.send(command);
        ::_exit(p.closedByPeer() ? 0 : 5);
    }
    int status = -1;
    bool reaped = false;
    // The wait polls with WNOHANG because this process must go on serving the link for the child
    // to be dropped. Once reaped is set, waitpid is not called again, as it would fail for a child
    // already collected.
    ASSERT_TRUE(
        waitUntil([&] { return reaped || (reaped = ::waitpid(child, &status, WNOHANG) == child); }, 20000));
    ::chmod(QFile::encodeName(qEnvironmentVariable("XDG_RUNTIME_DIR")).constData(), 0700);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_TRUE(received.empty());
}

// Listen has to tell a socket file with a live program behind it, which it must leave alone, from
// one that nobody serves, which it may replace.
TEST_F(PartnerLinkTest, ASecondInstanceLeavesTheFirstAloneAndAStaleSocketIsReplaced) {
    PartnerLink second;
    EXPECT_FALSE(second.Listen());
    EXPECT_TRUE(link.IsListening());

    // A socket file left by a program that ended.
    link.Close();
    const QString stalePath = PartnerLink::DefaultPath();
    {
        // bind creates the file and close does not remove it, so what remains is a path on which
        // no one listens.
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un a{};
        a.sun_family = AF_UNIX;
        std::strcpy(a.sun_path, QFile::encodeName(stalePath).constData());
        ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
        ::close(fd);
    }
    ASSERT_TRUE(QFileInfo::exists(stalePath));
    EXPECT_TRUE(second.Listen());
    int64_t reply = -1;
    std::atomic<bool> finished{false};
    std::thread t([&] {
        Partner p;
        if (p.connect(stalePath)) {
            p.command(19747);
            reply = p.readReply();
        }
        finished = true;
    });
    ASSERT_TRUE(waitUntil([&] { return finished.load(); }));
    t.join();
    EXPECT_EQ(reply, 0); // the second link has no handler: default processing
}

} // namespace
