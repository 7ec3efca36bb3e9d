// The capture link on real UDP sockets over loop-back: which datagrams ask for a capture, whose
// are honoured, where "Completed" goes, a busy port, closing and opening again, and the log.
#include "setora/devices/K9ZTComs.h"

#include "platform/Profile.h"
#include "platform/View.h"
#include "platform/WinApp.h"
#include "testsupport/QtTestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <memory>
#include <string>

namespace {

// A UDP socket of the test peer, bound to address at a free port.
class Peer {
public:
    // Port 0, left by the zeroed address, lets the system choose a free port, which getsockname
    // then reads back. A failed bind is only recorded in m_bound, so a test can skip itself on a
    // host without the wanted address.
    explicit Peer(const char* address = "127.0.0.1") {
        m_fd = ::socket(AF_INET, SOCK_DGRAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        inet_pton(AF_INET, address, &a.sin_addr);
        m_bound = ::bind(m_fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
        socklen_t len = sizeof a;
        getsockname(m_fd, reinterpret_cast<sockaddr*>(&a), &len);
        m_port = ntohs(a.sin_port);
    }
    ~Peer() { ::close(m_fd); }
    bool bound() const { return m_bound; }
    uint16_t port() const { return m_port; }
    // The target is always 127.0.0.1. The datagram carries the address and port this socket is
    // bound to, and those are what the link judges and replies to.
    void send(const std::string& bytes, int toPort) const {
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_port = htons(static_cast<uint16_t>(toPort));
        to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::sendto(m_fd, bytes.data(), bytes.size(), 0, reinterpret_cast<sockaddr*>(&to), sizeof to);
    }
    // The next datagram, waiting at most ms; empty when none came.
    std::string receive(int ms) const {
        // Polling first keeps the blocking recv from hanging a test. A timeout, an error and a
        // datagram of no bytes all come back as an empty string.
        pollfd p{m_fd, POLLIN, 0};
        if (::poll(&p, 1, ms) <= 0)
            return {};
        char buf[2048];
        const ssize_t n = ::recv(m_fd, buf, sizeof buf, 0);
        return n > 0 ? std::string(buf, static_cast<size_t>(n)) : std::string();
    }
    // With a wait of 0 this sees only what has already arrived, so the tests call it after the
    // expected reply was received on another socket.
    bool pending() const {
        pollfd p{m_fd, POLLIN, 0};
        return ::poll(&p, 1, 0) > 0;
    }

private:
    int m_fd = -1;
    bool m_bound = false;
    uint16_t m_port = 0;
};

// A port that nobody holds at the moment.
int freePort() {
    Peer probe;
    // The number is copied out before the probe's destructor closes the socket, so the port is
    // free again when the caller gets it. Nothing reserves it.
    return probe.port();
}

// Stands in for the main window and counts capture messages. Only a message with both parameters 0
// counts, so one carrying other values leaves waitRequests waiting.
struct Window : View {
    int requests = 0;
    Window() {
        onMessage(K9ZT_CAPTURE_MSG, [this](WPARAM w, LPARAM l) -> LRESULT {
            if (w == 0 && l == 0)
                ++requests;
            return 0;
        });
    }
};

// Gives each test a fresh window, whose count starts at 0, and a port written to the profile for
// Open to read. The profile file and the logging switch outlive a test, so they are reset here.
class K9ZTComsTest : public ::testing::Test {
protected:
    void SetUp() override {
        testQtApp();
        m_window = std::make_unique<Window>();
        // Removing the whole file first drops keys such as Log or SetFile that another test wrote.
        // Only then is the port stored.
        QFile::remove(Profile::path());
        m_port = freePort();
        Profile::writeInt("K9ZT", "Port", m_port);
        // A plain pointer: the fixture keeps ownership, and m_window, declared after m_app, is
        // destroyed before it.
        m_app.m_pMainWnd = m_window.get();
    }
    void TearDown() override {
        // Logging is switched through a static call and belongs to no single link, so it would
        // stay on for the next test.
        K9ZTComs::Log(0);
        QFile::remove(Profile::path());
    }
    // The count runs from the start of the test and is never reset, so callers pass totals: 1,
    // then 2, then 3. Reaching more than n also ends the wait, hence the exact comparisons that
    // follow some calls.
    bool waitRequests(int n) {
        return waitUntil([&] { return m_window->requests >= n; });
    }

    WinApp m_app;
    std::unique_ptr<Window> m_window;
    int m_port = 0;
};

TEST(K9ZTComsText, CaptureWithoutRegardToCaseAndNothingAfterIt) {
    struct Case {
        const char* text;
        bool capture;
    } cases[] = {{"CAPTURE", true},   {"capture", true},   {"CaPtUrE", true}, {"CAPTURE\n", false},
                 {"CAPTURE ", false}, {" CAPTURE", false}, {"CAPTUR", false}, {"CAPTURES", false},
                 {"", false},         {"Completed", false}};
    for (const Case& c : cases)
        EXPECT_EQ(K9ZTComs::IsCaptureText(c.text), c.capture) << c.text;
    EXPECT_FALSE(K9ZTComs::IsCaptureText(nullptr));
}

TEST_F(K9ZTComsTest, DatagramsThatAskForACaptureAndThoseThatDoNot) {
    K9ZTComs link;
    ASSERT_TRUE(link.Open());
    ASSERT_NE(link.GetScanThread(), nullptr);
    EXPECT_EQ(link.GetPort(), m_port);
    // An open socket alone is not a connection; the flag turns true only once the peer has asked
    // for a capture.
    EXPECT_FALSE(link.IsConnected());

    Peer peer;
    // Datagrams reach the link in the order sent, so each request counted below is the one that
    // follows the texts that must not count.
    peer.send("CAPTURE\n", m_port);
    peer.send("CAPTURE ", m_port);
    peer.send("hello", m_port);
    peer.send("capture", m_port);
    ASSERT_TRUE(waitRequests(1));
    EXPECT_EQ(m_window->requests, 1);
    EXPECT_TRUE(link.IsConnected());
    EXPECT_TRUE(link.IsCapturing());

    // The length must be given, since a string built from the bare literal would end at the zero
    // byte: 7 letters, the zero and 4 more make 12. The link takes the text up to the zero, so
    // this counts as a request.
    peer.send(std::string("CAPTURE\0junk", 12), m_port);
    ASSERT_TRUE(waitRequests(2));
    peer.send(std::string(1500, 'x'), m_port); // longer than one read: ignored
    peer.send("CAPTURE", m_port);
    ASSERT_TRUE(waitRequests(3));
    EXPECT_EQ(m_window->requests, 3);
}

TEST_F(K9ZTComsTest, OnlyThePeerAddressIsHonoured) {
    Peer other("127.0.0.2");
    if (!other.bound())
        GTEST_SKIP() << "no second loop-back address";
    K9ZTComs link;
    ASSERT_TRUE(link.Open());
    Peer peer;

    // Sent first, so the link has already passed over this one when the peer's request is counted.
    other.send("CAPTURE", m_port);
    peer.send("CAPTURE", m_port);
    ASSERT_TRUE(waitRequests(1));
    EXPECT_EQ(m_window->requests, 1);

    // Another address moves neither the reply port nor the flags.
    link.Capture(0);
    other.send("CAPTURE", m_port);
    peer.send("hello", m_port);
    peer.send("CAPTURE", m_port);
    ASSERT_TRUE(waitRequests(2));
    EXPECT_EQ(m_window->requests, 2);
    EXPECT_EQ(link.GetPeerPort(), peer.port());
    EXPECT_TRUE(link.Complete());
    EXPECT_EQ(peer.receive(5000), "Completed");
    EXPECT_FALSE(other.pending());
}

TEST_F(K9ZTComsTest, RepliesGoToThePortThePeerLastSentFrom) {
    K9ZTComs link;
    ASSERT_TRUE(link.Open());
    Peer first;
    Peer second;
    ASSERT_NE(first.port(), m_port);

    // Without a capture request there is no port to reply to, so Complete returns false.
    EXPECT_FALSE(link.Complete()); // nothing before a capture
    first.send("CAPTURE", m_port);
    ASSERT_TRUE(waitRequests(1));
    link.Capture(0);
    EXPECT_TRUE(link.Complete());
    EXPECT_EQ(first.receive(5000), "Completed");
    EXPECT_TRUE(link.IsConnected()); // a later capture starts the next round
    EXPECT_FALSE(link.IsCapturing());

    // The reply port moves with this request, so the next text goes to second although first was
    // served before.
    second.send("CAPTURE", m_port);
    ASSERT_TRUE(waitRequests(2));
    EXPECT_TRUE(link.Tx("Completed"));
    EXPECT_EQ(second.receive(5000), "Completed");
    EXPECT_FALSE(first.pending());
}

// The holder lives to the end of the test, so its port stays taken while Open tries to bind it. A
// failed Open must leave no scan thread behind.
TEST_F(K9ZTComsTest, ABusyPortFailsWithoutAThread) {
    Peer holder; // holds a loop-back port
    Profile::writeInt("K9ZT", "Port", holder.port());
    K9ZTComs link;
    EXPECT_FALSE(link.Open());
    EXPECT_EQ(link.GetScanThread(), nullptr);

    // Ports end at 65535. Cut to 16 bits, 70000 would become 4464 and a wrong port could open, so
    // the value has to be refused as a whole.
    Profile::writeInt("K9ZT", "Port", 70000);
    EXPECT_FALSE(link.Open());
    EXPECT_EQ(link.GetScanThread(), nullptr);
}

TEST_F(K9ZTComsTest, CloseThenOpenListensAgain) {
    K9ZTComs link;
    ASSERT_TRUE(link.Open());
    Peer peer;
    peer.send("CAPTURE", m_port);
    ASSERT_TRUE(waitRequests(1));

    // The thread is waiting in its receive; Close ends it and frees the port.
    EXPECT_TRUE(link.Close());
    EXPECT_EQ(link.GetScanThread(), nullptr);
    EXPECT_FALSE(link.IsConnected());
    EXPECT_TRUE(link.IsCapturing()); // left as it was
    // Complete fails although the capturing flag is still set: the closed connection decides, not
    // that flag.
    EXPECT_FALSE(link.Complete());
    EXPECT_TRUE(link.Close()); // twice is harmless

    ASSERT_TRUE(link.Open());
    ASSERT_NE(link.GetScanThread(), nullptr);
    peer.send("capture", m_port);
    ASSERT_TRUE(waitRequests(2));
    // Both openings use the same port, so the first socket has to be released before the second
    // can bind.
    ASSERT_TRUE(link.Open()); // open again while open: closes first
    peer.send("capture", m_port);
    ASSERT_TRUE(waitRequests(3));
}

TEST_F(K9ZTComsTest, LogRecordsSendsInTheStateFolderAndFollowsNoLink) {
    const QString path = K9ZTComs::LogPath();
    EXPECT_TRUE(path.endsWith("/Vaxo/K9ZT.log"));
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile::remove(path);

    Profile::writeInt("K9ZT", "Log", 1);
    // The constructor picks up the Log value, so the profile must be written before the link is
    // made.
    K9ZTComs link; // reads the flag
    EXPECT_TRUE(K9ZTComs::IsLogging());
    // The link was never opened, so the send fails, yet the attempt is logged with its result: the
    // =0 in the line matched below.
    EXPECT_FALSE(link.Complete());
    QFile log(path);
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QString line = QString::fromLatin1(log.readAll());
    log.close();
    // The 240 is matched literally, so changing the tag that Tx prints also means changing this
    // pattern. The anchors allow exactly one line.
    EXPECT_TRUE(QRegularExpression(R"(^\d\d/\d\d/\d{4} \d\d:\d\d:\d\d K9ZTComs\(240\) Tx: 'Completed'=0\n$)")
                    .match(line)
                    .hasMatch())
        << line.toStdString();

    // A link planted in place of the log is not written through.
    QFile::remove(path);
    // The target must not exist beforehand: an ordinary open for writing would follow the link and
    // create it, and its absence afterwards is the proof.
    const QString target = QFileInfo(path).absolutePath() + "/elsewhere.txt";
    QFile::remove(target);
    ASSERT_TRUE(QFile::link(target, path));
    K9ZTComs::Log("%s", "x\n");
    EXPECT_FALSE(QFileInfo::exists(target));
    QFile::remove(path);

    K9ZTComs::Log(0);
    // After Log(0) even a direct call writes nothing, so the file removed above does not come
    // back.
    K9ZTComs::Log("%s", "y\n");
    EXPECT_FALSE(QFileInfo::exists(path));
}

} // namespace

namespace {

TEST(K9ZTComsFiles, VariablesAreExpandedAndTheDefaultsLieInDocuments) {
    qputenv("K9ZT_TEST_DIR", "/data/cap");
    // Unset so that the USERPROFILE case tests the fallback to the home folder, whatever the
    // environment holds.
    qunsetenv("USERPROFILE");
    const struct {
        const char* in;
        QString out;
    } cases[] = {{"%K9ZT_TEST_DIR%\\auto.set", "/data/cap/auto.set"},
                 {"${K9ZT_TEST_DIR}/a.scn", "/data/cap/a.scn"},
                 {"$K9ZT_TEST_DIR/a.scn", "/data/cap/a.scn"},
                 {"%USERPROFILE%\\Documents\\K9ZT\\auto.set", QDir::homePath() + "/Documents/K9ZT/auto.set"},
                 {"%K9ZT_UNKNOWN_NAME%/x", "%K9ZT_UNKNOWN_NAME%/x"},
                 {"/plain/100%.set", "/plain/100%.set"},
                 {"", ""}};
    // Beyond the three spellings of a variable, the cases fix that backslashes become slashes,
    // that an unknown name stays as written, and that a single percent sign is kept.
    for (const auto& c : cases)
        EXPECT_EQ(K9ZTComs::ExpandPath(QString::fromLatin1(c.in)), c.out) << c.in;

    QFile::remove(Profile::path());
    EXPECT_TRUE(K9ZTComs::GetSetFile().endsWith("/K9ZT/auto.set"));
    EXPECT_TRUE(K9ZTComs::GetScanFile().endsWith("/K9ZT/auto.scn"));
    EXPECT_FALSE(K9ZTComs::GetSetFile().contains('%'));
    Profile::writeString("K9ZT", "SetFile", "%K9ZT_TEST_DIR%\\run.set");
    EXPECT_EQ(K9ZTComs::GetSetFile(), "/data/cap/run.set");
    // A key that is present but empty is not a missing key: it yields an empty path, not the
    // default.
    Profile::writeString("K9ZT", "SetFile", "");
    EXPECT_EQ(K9ZTComs::GetSetFile(), "");
    QFile::remove(Profile::path());
}

} // namespace
