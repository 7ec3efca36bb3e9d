// The card simulator as a process: each request with its reply bytes through the real request socket
// and shared-memory file of the test's private runtime folder.
#include "CMIRELBoard.h"
#include "MirelRequests.h"
#include "SimmirelProcess.h"

#include <gtest/gtest.h>

#include <QProcess>
#include <QTcpSocket>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
// Filler for the shared memory before each request. written() takes trailing bytes of this value
// as untouched, so a reply that really ended in 0xA5 would measure short.
constexpr uint8_t Fill = 0xA5;

// Stores the low 16 bits at byte offset at, low byte first, growing the buffer with zeros when it
// is too short. Payloads can so be built from an empty vector, and skipped bytes read as 0.
void put16(std::vector<uint8_t>& b, size_t at, uint32_t v) {
    if (b.size() < at + 2)
        b.resize(at + 2);
    b[at] = uint8_t(v);
    b[at + 1] = uint8_t(v >> 8);
}
// The first call passes the whole value because put16 drops the high half. Negative arguments
// arrive as their two's complement: -20 is stored as EC FF FF FF.
void put32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
    put16(b, at, v);
    put16(b, at + 2, v >> 16);
}
// No bounds check: at + 3 must lie within b. Each byte is widened before its shift, since a top
// byte of 0x80 or more shifted as int would reach the sign bit.
uint32_t u32(const std::vector<uint8_t>& b, size_t at) {
    return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 | uint32_t(b[at + 3]) << 24;
}
uint16_t u16(const std::vector<uint8_t>& b, size_t at) {
    return uint16_t(b[at] | b[at + 1] << 8);
}

// A channel configuration: one sampled gate (start, length) at the given sample width.
std::vector<uint8_t> channelConfig(int index, int width, int32_t gateStart, int32_t gateLength) {
    // A header of 56 bytes and one gate entry of 24, 80 bytes in all. The gate count at offset 52
    // has to fit this: a count of 2 would need 104 bytes.
    std::vector<uint8_t> c(56 + 24, 0);
    put16(c, 0, uint32_t(index));
    put16(c, 2, uint32_t(width));
    put16(c, 18, 2000); // 20 dB
    put32(c, 36, 100000000);
    put16(c, 52, 1);
    c[56] = 0; // sampled
    put32(c, 56 + 8, uint32_t(gateStart));
    put32(c, 56 + 12, uint32_t(gateLength));
    return c;
}

std::vector<uint8_t> range(int16_t start, int16_t end) {
    std::vector<uint8_t> p;
    put16(p, 0, uint16_t(start));
    put16(p, 2, uint16_t(end));
    return p;
}

// Makes the file unwritable (or writable again): by its mode, or for root, who writes whatever the
// mode says, by the file system's immutable flag. False when neither can be set here.
bool setUnwritable(const std::string& path, bool on) {
    if (::geteuid() != 0)
        return ::chmod(path.c_str(), on ? S_IRUSR : S_IRUSR | S_IWUSR) == 0;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    int flags = 0;
    // The flags are read first because the set call replaces all of them. When opening or reading
    // fails, ok stays false and the zero in flags is not written back.
    bool ok = fd >= 0 && ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    flags = on ? flags | FS_IMMUTABLE_FL : flags & ~FS_IMMUTABLE_FL;
    ok = ok && ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    if (fd >= 0)
        ::close(fd);
    return ok;
}

// googletest builds a new fixture for each test, so each has its own simulator process and client,
// and no state carries over. The process must run before the client connects, and ASSERT in SetUp
// keeps the test body from running when either fails.
class SimMirelIt : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(sim.start());
        ASSERT_TRUE(client.connectTo());
        path = CMIRELBoard::SharedMemoryPath();
    }

    // Fills, sends and reads back in one go, so that what this request wrote stands out from the
    // pattern. EXPECT is used since a function with a return value cannot hold ASSERT; after a
    // failed exchange the caller still gets x.
    MirelExchange request(uint32_t code, const std::vector<uint8_t>& payload = {}, size_t read = 1024) {
        fill();
        MirelExchange x;
        EXPECT_TRUE(mirelRequest(client, code, payload, read, x)) << std::hex << code;
        return x;
    }
    // The shared memory pre-filled, so that what a reply or display leaves alone shows.
    void fill() {
        const std::vector<uint8_t> pattern(4096, Fill);
        ASSERT_TRUE(CMIRELBoard::WriteSharedMemory(path.c_str(), pattern.data(), pattern.size()));
    }
    // Scans back from the end, so the result is the offset just past the last changed byte, and 0
    // when nothing was written. The number of bytes read back caps it.
    static size_t written(const std::vector<uint8_t>& b) {
        size_t n = b.size();
        while (n > 0 && b[n - 1] == Fill)
            --n;
        return n;
    }
    // A display request; the shared memory as it is afterwards.
    std::vector<uint8_t> display(size_t read = 4096) {
        fill();
        int32_t result = -1;
        EXPECT_TRUE(client.send(msgMIREL_Display, &result));
        EXPECT_EQ(result, 0);
        std::vector<uint8_t> b(read);
        EXPECT_TRUE(CMIRELBoard::ReadSharedMemory(path.c_str(), b.data(), b.size()));
        return b;
    }
    // Takes the count at offset 8 and the values from offset 12. This is no plain read: the
    // request moves a stopped simulator on by a step, so two calls in a row can differ.
    std::vector<int32_t> encoders() {
        const MirelExchange x = request(IOCTL_VAXO_GET_ENCODERS);
        std::vector<int32_t> v;
        for (uint16_t k = 0; k < u16(x.reply, 8); ++k)
            v.push_back(int32_t(u32(x.reply, 12 + 4 * size_t(k))));
        return v;
    }

    SimmirelProcess sim;
    MirelRequestClient client;
    std::string path;
};

TEST_F(SimMirelIt, RepliesCarryTheirPayloadsAndTheirWrittenSizes) {
    MirelExchange caps = request(IOCTL_VAXO_GET_CAPABILITIES);
    EXPECT_EQ(caps.result, 1);
    EXPECT_EQ(caps.status, 0u);
    EXPECT_EQ(caps.length, 520u);
    // Eight bytes lead, then come 520 of payload and 4 more: 8 + 520 + 4 = 532. The encoder reply
    // below ends at 8 + 20 = 28, without the extra 4.
    EXPECT_EQ(written(caps.reply), 532u);
    EXPECT_STREQ(reinterpret_cast<const char*>(caps.reply.data() + 8), "Va-xo PCI Card Simulator");
    EXPECT_EQ(u32(caps.reply, 8 + 408), 2u);
    EXPECT_EQ(u32(caps.reply, 8 + 116), 175000000u);

    MirelExchange enc = request(IOCTL_VAXO_GET_ENCODERS);
    EXPECT_EQ(enc.length, 20u);
    EXPECT_EQ(u16(enc.reply, 8), 4u);
    EXPECT_EQ(written(enc.reply), 28u);

    MirelExchange flash = request(IOCTL_VAXO_GET_FLASH);
    EXPECT_EQ(flash.length, 24u);
    EXPECT_EQ(written(flash.reply), 36u);

    MirelExchange stop = request(IOCTL_VAXO_STOP_UT);
    EXPECT_EQ(stop.result, 1);
    EXPECT_EQ(written(stop.reply), 12u);

    MirelExchange unknown = request(0xA8CA6FF0u);
    EXPECT_EQ(unknown.result, 0);
    EXPECT_EQ(unknown.status, uint32_t(MIREL_STATUS_UNKNOWN));
}

TEST_F(SimMirelIt, EncodersAreSetByMaskAndReported) {
    std::vector<uint8_t> axis6;
    put16(axis6, 0, 0x40);
    put32(axis6, 4, 777);
    EXPECT_EQ(request(IOCTL_VAXO_SET_ENCODERS, axis6).status, 0u);
    EXPECT_EQ(encoders().at(2), 777) << "axis 6 moves the bump, which axis 2 reports";

    struct Case {
        const char* what;
        uint16_t mask;
        size_t bytes;
        uint32_t status;
    } cases[] = {
        {"a bit above 7", 0x140, 12, MIREL_STATUS_INVALID_AXIS},
        {"a value missing", 0x05, 8, MIREL_STATUS_REFUSED},
    };
    // Mask 0x140 has bits 6 and 8, and its 12 bytes hold both values, so only the bit above 7 can
    // cause the refusal. Mask 0x05 needs 4 + 2 * 4 = 12 bytes and gets 8. A stored 999 would show
    // in entry 2 through axis 6, or in entry 0 through axis 0, hence both checks.
    for (const Case& c : cases) {
        std::vector<uint8_t> p(c.bytes, 0);
        put16(p, 0, c.mask);
        put32(p, 4, 999);
        EXPECT_EQ(request(IOCTL_VAXO_SET_ENCODERS, p).status, c.status) << c.what;
        const std::vector<int32_t> e = encoders();
        EXPECT_EQ(e.at(2), 777) << c.what << ": nothing stored";
        EXPECT_NE(e.at(0), 999) << c.what;
    }

    std::vector<uint8_t> axes01;
    put16(axes01, 0, 0x3);
    put32(axes01, 4, 5000);
    put32(axes01, 8, -20);
    EXPECT_EQ(request(IOCTL_VAXO_SET_ENCODERS, axes01).status, 0u);
    // Stopped, each request first takes one raster step: axis 0 is held at 1000, then axis 1 climbs.
    const std::vector<int32_t> e = encoders();
    EXPECT_EQ(e.at(0), 1000);
    EXPECT_EQ(e.at(1), -20);
    EXPECT_EQ(encoders().at(1), -19);
}

TEST_F(SimMirelIt, ChannelConfigurationIsCheckedAndDisplayedAsEightBitRecords) {
    struct Case {
        const char* what;
        std::vector<uint8_t> config;
        uint32_t status;
        int samples; // of channel 0's record afterwards
    } cases[] = {
        {"16-bit width", channelConfig(0, 16, 0, 100), 0, 100},
        {"negative gate start", channelConfig(0, 8, -10, 50), MIREL_STATUS_NEGATIVE_GATE, 50},
        {"index 40", channelConfig(40, 8, 0, 300), MIREL_STATUS_REFUSED, 50},
        {"rate 0", [] { auto c = channelConfig(0, 8, 0, 300); put32(c, 36, 0); return c; }(),
         MIREL_STATUS_REFUSED, 50},
        {"17 gates", [] { auto c = channelConfig(0, 8, 0, 300); put16(c, 52, 17); return c; }(),
         MIREL_STATUS_REFUSED, 50},
        {"gates beyond the payload", [] { auto c = channelConfig(0, 8, 0, 300); put16(c, 52, 2); return c; }(),
         MIREL_STATUS_REFUSED, 50},
    };
    // The cases share one simulator and depend on their order: the first leaves 100 samples, the
    // second 50 although its status reports the negative gate, and the refused ones ask for 300
    // and must leave 50.
    for (const Case& c : cases) {
        EXPECT_EQ(request(IOCTL_VAXO_CHAN_CONFIG, c.config).status, c.status) << c.what;
        EXPECT_EQ(request(IOCTL_VAXO_START_UT, range(-1, -1)).status, 0u);
        const std::vector<uint8_t> d = display();
        EXPECT_EQ(u32(d, 4), MirelBlock::RecordMarker) << c.what;
        // The leading word does not count itself: 100 samples give 4 + 16 + 100 + 140 = 260, and
        // 264 bytes written. The 16-bit case, too, is displayed with one byte per sample.
        EXPECT_EQ(u32(d, 0), 4u + 16u + uint32_t(c.samples) + 140u) << c.what;
        EXPECT_EQ(written(d), 4u + u32(d, 0)) << c.what << ": one record, highest index unchanged";
        EXPECT_EQ(u32(d, 8), 0u) << c.what;
    }
}

TEST_F(SimMirelIt, DisplayWritesRecordsOfTheRangeWhileRunningOnly) {
    for (int ch = 0; ch < 3; ++ch)
        ASSERT_EQ(request(IOCTL_VAXO_CHAN_CONFIG, channelConfig(ch, 8, 0, 10 + ch)).status, 0u);
    EXPECT_EQ(written(display()), 0u) << "not running";

    EXPECT_EQ(request(IOCTL_VAXO_START_UT, range(1, 40)).status, 0u);
    std::vector<uint8_t> d = display();
    size_t at = 0;
    for (uint32_t ch = 1; ch <= 2; ++ch) {
        EXPECT_EQ(u32(d, at + 4), MirelBlock::RecordMarker);
        EXPECT_EQ(u32(d, at + 8), ch) << "ascending, the end clamped to the highest index";
        // The word at the start of a record leaves itself out, so the next record begins 4 bytes
        // further than it says.
        at += 4 + u32(d, at);
    }
    EXPECT_EQ(written(d), at);
    const int32_t before = int32_t(u32(d, 12));
    d = display();
    EXPECT_GT(int32_t(u32(d, 12)), before) << "each display takes one motion step";

    EXPECT_EQ(request(IOCTL_VAXO_START_UT, range(3, 1)).status, 0u);
    EXPECT_EQ(written(display()), 0u) << "start 3, end 1";
    EXPECT_EQ(request(IOCTL_VAXO_STOP_UT).status, 0u);
    EXPECT_EQ(written(display()), 0u) << "stopped";
}

TEST_F(SimMirelIt, VideoFramesComeInTwoFields) {
    std::vector<uint8_t> video(30, 0);
    put16(video, 6, 768);
    put16(video, 8, 576);
    put16(video, 14, 64);
    put16(video, 16, 5);
    EXPECT_EQ(request(IOCTL_VAXO_VIDEO_CONFIG, video).status, 0u);
    std::vector<uint8_t> led;
    put16(led, 0, 250);
    EXPECT_EQ(request(IOCTL_VAXO_SET_LED, led).status, 0u);
    EXPECT_EQ(request(IOCTL_VAXO_START_VC).status, 0u);
    const std::vector<uint8_t> d = display();
    ASSERT_EQ(written(d), 16u + 64u * 4u);
    EXPECT_EQ(u32(d, 0), 12u + 256u);
    EXPECT_EQ(u32(d, 4), MirelBlock::VideoMarker);
    EXPECT_EQ(u16(d, 10), 64u);
    EXPECT_EQ(u16(d, 12), 4u) << "an odd height leaves the last line out";
    EXPECT_EQ(d[14], 8u);
    // The bump's centre lies on line 0 at x 10 and fades with each line: lines 0 and 2 (first field)
    // come before lines 1 and 3.
    const auto pixel = [&](int row) { return d[16 + size_t(row) * 64 + 10]; };
    EXPECT_GT(pixel(0), pixel(2));
    EXPECT_GT(pixel(2), pixel(1));
    EXPECT_GT(pixel(1), pixel(3));
    EXPECT_GT(pixel(3), 0);

    struct Case {
        const char* what;
        int16_t w, h;
    } refused[] = {{"negative width", -64, 5}, {"negative height", 64, -1}, {"beyond the shared memory", 2000, 600}};
    for (const Case& c : refused) {
        put16(video, 14, uint16_t(c.w));
        put16(video, 16, uint16_t(c.h));
        EXPECT_EQ(request(IOCTL_VAXO_VIDEO_CONFIG, video).status, uint32_t(MIREL_STATUS_REFUSED)) << c.what;
    }
    EXPECT_EQ(written(display()), 16u + 64u * 4u) << "the refused sizes changed nothing";
}

TEST_F(SimMirelIt, ShortRequestsAndFailedRepliesAreRefused) {
    EXPECT_EQ(request(IOCTL_VAXO_START_UT, {1, 0}).status, uint32_t(MIREL_STATUS_REFUSED));
    EXPECT_EQ(written(display()), 0u) << "the short START_UT did not start";

    // The reply cannot be written: the handler answers 0.
    std::vector<uint8_t> block(8, 0);
    // This request is laid out by hand because request() would first refill the file, which must
    // fail once it is unwritable.
    put32(block, 0, IOCTL_VAXO_STOP_UT);
    ASSERT_TRUE(CMIRELBoard::WriteSharedMemory(path.c_str(), block.data(), block.size()));
    if (!setUnwritable(path, true))
        GTEST_SKIP() << "the shared-memory file cannot be made unwritable here";
    int32_t result = -1;
    EXPECT_TRUE(client.send(msgMIREL_IPC, &result));
    EXPECT_EQ(result, 0);
    ASSERT_TRUE(setUnwritable(path, false));
    EXPECT_EQ(request(IOCTL_VAXO_STOP_UT).result, 1);
}

TEST_F(SimMirelIt, ItsTcpPortIsTheOneItWasGiven) {
    QTcpSocket s;
    s.connectToHost(QHostAddress::LocalHost, sim.port());
    EXPECT_TRUE(s.waitForConnected(5000));
    EXPECT_EQ(request(IOCTL_VAXO_STOP_UT).result, 1) << "a TCP client changes nothing";
}

TEST_F(SimMirelIt, ASecondSimulatorIsRefusedAndAVanishedOneIsAnError) {
    QProcess second;
    second.start(SimmirelProcess::program(), {QStringLiteral("quiet")});
    ASSERT_TRUE(second.waitForFinished(15000));
    EXPECT_EQ(second.exitCode(), 1);
    EXPECT_EQ(request(IOCTL_VAXO_STOP_UT).result, 1) << "the first still answers";

    sim.kill();
    int32_t result = 0;
    EXPECT_FALSE(client.send(msgMIREL_IPC, &result));
    EXPECT_FALSE(client.send(msgMIREL_IPC, &result));
    // The error is read only after a second failed send, so the client must keep failing and end
    // with NoSimulator once the process is gone.
    EXPECT_EQ(client.lastError(), MirelRequestClient::NoSimulator);
}
} // namespace
