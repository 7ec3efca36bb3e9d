/*
 * Runs PodSession directly against a simulator, without the plug-in layer. The tests follow one
 * order: connect, configure with matching layouts and encoded channels, start, then take blocks of
 * records while the data hook reports that some are waiting. Traces and encoder reads share the
 * session with the running acquisition, and one test mixes them to show that no record is lost.
 * Others cover presets, a simulator that dies, and axes whose positions come from the process-wide
 * axis table instead of the pod.
 */
#include "PodChannelConfig.h"
#include "PodSession.h"
#include "SimAxisTable.h"
#include "testsupport/SimokapoProcess.h"

#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <set>
#include <thread>

namespace {
// At 100 MHz this is 30 µs, long enough to include the back wall at 25 µs, sample 2500.
constexpr int TraceSamples = 3000;

// Channel id 1 (index 0): the live trace gate first, then a peak gate over the first back-wall
// echo at 25 µs. Channel id 2 (index 1): a stored RF gate. Both at 100 MHz and 20 dB.
struct TwoChannels {
    // Layouts and encoded configurations describe the same channels and must stay in step: the
    // session is given both, and both are produced from one PodChannelConfig.
    PodLayout layout;
    std::vector<std::vector<uint8_t>> configs;
    TwoChannels() {
        for (int index = 0; index < 2; ++index) {
            PodChannelConfig c;
            c.index = index;
            c.channelId = short(index + 1);
            c.gainHundredths = 2000;
            PodChannelConfig::Gate g;
            g.layout.kind = PodGate::Sampled;
            g.layout.gateId = index == 0 ? -3 : 11;
            g.layout.stored = index == 1;
            // The stored gate is kept to 200 samples, a length the record tests below check for in
            // the A-scan payloads.
            g.layout.length = index == 0 ? TraceSamples : 200;
            c.gates.push_back(g);
            if (index == 0) {
                PodChannelConfig::Gate p;
                p.layout.gateId = 1;
                // Samples 2300 to 2700 are 23 to 27 µs, so the gate brackets the echo at sample
                // 2500.
                p.layout.start = 2300;
                p.layout.length = 400;
                p.levelTenths = 200;
                c.gates.push_back(p);
            }
            layout.channels[size_t(index)] = c.layout();
            configs.push_back(c.encode());
        }
    }
};

// Waits, bounded, for the session's data hook to say that blocks are waiting.
class DataWaiter {
public:
    // The hook captures this object, so the waiter must be destroyed before the session. Tests
    // keep it as a local while the session is a fixture member, which gives that order.
    explicit DataWaiter(PodSession& s) : m_session(s) {
        s.setDataHook([this](bool ready) {
            std::lock_guard lock(m_mutex);
            // The latest state is stored, not a one-time event: wait() returns at once while
            // blocks are waiting, and blocks again after the hook reports false.
            m_ready = ready;
            m_cv.notify_all();
        });
    }
    // Takes the hook out before the mutex and condition variable it uses are destroyed.
    ~DataWaiter() { m_session.setDataHook({}); }
    bool wait(int ms) {
        std::unique_lock lock(m_mutex);
        // Testing the flag covers both a spurious wake-up and a notification that came before the
        // wait began. The result is false if the time runs out.
        return m_cv.wait_for(lock, std::chrono::milliseconds(ms), [this] { return m_ready; });
    }

private:
    PodSession& m_session;
    std::mutex m_mutex;
    std::condition_variable m_cv;
    bool m_ready = false;
};

class PodSessionIt : public ::testing::Test {
protected:
    // The port is available after the simulator has started, so the order matters. On teardown the
    // session goes before the simulator because it is declared after it.
    void SetUp() override {
        ASSERT_TRUE(sim.start());
        ASSERT_TRUE(session.connect("127.0.0.1", sim.port()));
    }
    bool configure(bool compress) {
        return session.configure(setup.layout, setup.configs, 0xF, std::vector<uint8_t>(16, 0), compress);
    }
    SimokapoProcess sim;
    PodSession session;
    TwoChannels setup;
};
} // namespace

TEST_F(PodSessionIt, CapabilitiesComeFromThePod) {
    std::vector<uint8_t> caps;
    ASSERT_TRUE(session.capabilities(caps));
    ASSERT_EQ(caps.size(), 512u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(caps.data())).substr(0, 5), "Va-xo");
}

TEST_F(PodSessionIt, LiveTracesShowTheBackWallCompressedOrNot) {
    for (bool compress : {false, true}) {
        // The same connected session is configured twice, so this also covers switching
        // compression on without reconnecting.
        ASSERT_TRUE(configure(compress)) << compress;
        std::vector<uint8_t> trace;
        ASSERT_TRUE(session.readTrace(0, trace)) << compress;
        ASSERT_EQ(trace.size(), size_t(TraceSamples));
        // The back-wall echo at 25 µs stands far above the noise of ±2.5 x 20 / 20.
        EXPECT_GT(std::abs(int(int8_t(trace[2500]))), 40) << compress;
        // Sample 1000 lies at 10 µs, well ahead of the echo, and must show noise alone; this
        // catches a trace that is large everywhere.
        EXPECT_LT(std::abs(int(int8_t(trace[1000]))), 10) << compress;
        // Channel id 2 has only its stored gate, which is its trace.
        EXPECT_TRUE(session.readTrace(1, trace));
        EXPECT_FALSE(session.readTrace(7, trace)); // never configured
    }
}

TEST_F(PodSessionIt, ArmedThePodDeliversBlocksWhosePositionsAdvance) {
    ASSERT_TRUE(configure(false));
    DataWaiter waiter(session);
    ASSERT_TRUE(session.start(-1, -1));
    std::set<int> types;
    std::set<int32_t> positions;
    int records = 0;
    const QDeadlineTimer deadline(10000);
    // Both record types and three distinct positions are needed before the loop may end early;
    // otherwise the deadline ends it and the checks below report what is missing.
    while ((positions.size() < 3 || types.size() < 2) && !deadline.hasExpired()) {
        ASSERT_TRUE(waiter.wait(2000));
        PodSession::Block b;
        if (!session.takeBlock(1000, b))
            continue;
        // The number passed to takeBlock() is an upper limit on records, so a block may well hold
        // fewer.
        ASSERT_LE(b.records.size(), 1000u);
        for (const PodRecord& r : b.records) {
            ++records;
            types.insert(r.type);
            positions.insert(r.counts[0]);
            if (r.type == PodRecord::Ascan) {
                EXPECT_EQ(r.channelId, 2);
                EXPECT_EQ(r.gateId, 11);
                // A record holds an offset, not a pointer: its payload is found by adding that
                // offset to the block's bytes, so the block must outlive the use of p.
                const uint8_t* p = b.bytes->data() + r.payload;
                // An A-scan payload opens with its sample count, low byte first, so 200 is stored
                // as 200, 0.
                EXPECT_EQ(p[0] | p[1] << 8, 200);
            } else if (r.type == PodRecord::Peak) {
                EXPECT_EQ(r.channelId, 1);
                EXPECT_EQ(r.gateId, 1);
            }
        }
    }
    EXPECT_TRUE(types.count(PodRecord::Ascan));
    EXPECT_TRUE(types.count(PodRecord::Peak));
    EXPECT_GE(positions.size(), 3u) << "after " << records << " records";
    EXPECT_TRUE(session.stop(false));
    // Stopping must also leave no blocks behind, whatever the reader had queued by then.
    EXPECT_FALSE(session.hasBlocks());
}

TEST_F(PodSessionIt, AtFullSpeedNoRecordIsLostOrReorderedWhileOtherCommandsCutIn) {
    ASSERT_TRUE(configure(false));
    DataWaiter waiter(session);
    ASSERT_TRUE(session.start(-1, -1));
    // The pod fires its two channels in turn, so a lost or reordered reply breaks the alternation of
    // channel 1's peaks and channel 2's A-scans (a reply holds an odd number of records as often as
    // not); the pod's scanner moves in small steps, so positions never jump.
    int records = 0, ascans = 0, traces = 0;
    // Zero means that no record has been seen yet. The first one may come from either channel and
    // sets the phase of the alternation.
    int expectType = 0;
    uint32_t lastSequence = 0;
    // A value no position should take marks that there is no previous record, so the first
    // position is not compared with anything.
    int32_t lastPosition = INT32_MIN;
    std::set<int32_t> positions;
    const QDeadlineTimer deadline(60000);
    while (records < 40000 && !deadline.hasExpired()) {
        PodSession::Block b;
        // Taking comes before waiting, so a backlog is drained without pauses and the waiter is
        // used when nothing could be taken.
        if (!session.takeBlock(5000, b)) {
            ASSERT_TRUE(waiter.wait(2000));
            continue;
        }
        for (const PodRecord& r : b.records) {
            if (expectType == 0)
                expectType = r.type;
            ASSERT_EQ(r.type, expectType) << "record " << records;
            expectType = r.type == PodRecord::Peak ? PodRecord::Ascan : PodRecord::Peak;
            if (lastSequence != 0) {
                // Sequence numbers run on across block boundaries, because lastSequence lives
                // outside the loop: a block ending at 41 must be followed by one beginning at 42.
                ASSERT_EQ(r.sequence, lastSequence + 1) << "record " << records;
            }
            lastSequence = r.sequence;
            if (lastPosition != INT32_MIN) {
                ASSERT_LE(std::abs(r.counts[0] - lastPosition), 200) << "record " << records;
            }
            lastPosition = r.counts[0];
            positions.insert(r.counts[0]);
            if (r.type == PodRecord::Ascan) {
                ++ascans;
                ASSERT_EQ(r.channelId, 2);
                // The size covers the four-byte sample count and the 200 one-byte samples, 204 in
                // total.
                ASSERT_EQ(r.size, 4u + 200u);
                const uint8_t* p = b.bytes->data() + r.payload;
                ASSERT_EQ(p[0] | p[1] << 8 | p[2] << 16 | p[3] << 24, 200);
            } else {
                ASSERT_EQ(r.channelId, 1);
            }
            ++records;
        }
        // Live traces and encoder reads cut in between the reader's fetches; once the consumer
        // falls behind so that the reader waits for room.
        std::vector<uint8_t> trace;
        // A trace read may fail while the acquisition is running, and that is accepted as long as
        // the session records no error.
        if (session.readTrace(0, trace)) {
            ++traces;
            ASSERT_EQ(trace.size(), size_t(TraceSamples));
        } else {
            ASSERT_EQ(session.error(), 0) << "after " << traces;
        }
        std::array<int32_t, 8> counts{};
        ASSERT_TRUE(session.encoders(counts));
        // The pause applies to each pass that ends with the total between 10001 and 11999, and the
        // sequence checks on later passes then prove that the backlog cost no records.
        if (records > 10000 && records < 12000)
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
    }
    EXPECT_GE(records, 40000);
    // Strict alternation makes half of at least 40000 records A-scans, so about 20000 are expected
    // and 19000 leaves a margin.
    EXPECT_GT(ascans, 19000);
    EXPECT_GT(traces, 0);
    EXPECT_GT(positions.size(), 10u) << "the scanner moved";
    EXPECT_EQ(session.error(), 0);
    EXPECT_TRUE(session.stop(false));
}

TEST_F(PodSessionIt, PresetEncodersReadBackIncludingTwoAndThree) {
    const int32_t counts[4] = {100, -200, 3000, -4000};
    ASSERT_TRUE(session.presetEncoders(0xF, counts));
    std::array<int32_t, 8> got{};
    ASSERT_TRUE(session.encoders(got));
    EXPECT_EQ(got[0], 100);
    EXPECT_EQ(got[1], -200);
    EXPECT_EQ(got[2], 3000);
    EXPECT_EQ(got[3], -4000);
    // The pod's own scanner moves on with every read; encoders 2 and 3 stay where they were set.
    ASSERT_TRUE(session.encoders(got));
    EXPECT_NE(got[0], 100);
    EXPECT_EQ(got[2], 3000);
    EXPECT_EQ(got[3], -4000);
}

TEST_F(PodSessionIt, APodThatDiesMidReadIsAnErrorNotAHang) {
    ASSERT_TRUE(configure(false));
    DataWaiter waiter(session);
    ASSERT_TRUE(session.start(-1, -1));
    ASSERT_TRUE(waiter.wait(5000));
    sim.kill();
    // Leaves room for two full reply timeouts plus two seconds, so a call that hangs beyond its
    // own limit shows up as an expired deadline.
    const QDeadlineTimer deadline(2 * PodLink::ReplyTimeoutMs + 2000);
    std::vector<uint8_t> trace;
    // The result of the read is ignored on purpose: what counts is that the session notices the
    // loss and disarms itself.
    while (session.isArmed() && !deadline.hasExpired())
        session.readTrace(0, trace);
    EXPECT_FALSE(session.isArmed());
    EXPECT_FALSE(deadline.hasExpired());
    EXPECT_NE(session.error() & 0xFFFF, 0);
    std::array<int32_t, 8> got{};
    // The failure is lasting: later commands are refused and the session cannot simply be started
    // again.
    EXPECT_FALSE(session.encoders(got));
    EXPECT_FALSE(session.start(-1, -1));
}

TEST_F(PodSessionIt, AxesTheMotorDrivesAreWhatEncodersAndRecordsReport) {
    SimAxisTable& axes = SimAxisTable::instance();
    // The axis is marked as driven before its encoder is preset, so the origin applies to the
    // driven axis and the move to 2000 starts from 0.
    axes.setDriven(0, true, 20000.0);
    const int32_t origin[1] = {0};
    ASSERT_TRUE(session.presetEncoders(0x1, origin));
    ASSERT_TRUE(configure(false));
    DataWaiter waiter(session);
    ASSERT_TRUE(session.start(-1, -1));
    ASSERT_TRUE(axes.moveTo(0, 2000));

    // Records follow the motor: counts only rise towards the target, never the pod's own raster.
    int32_t last = -1;
    bool reached = false;
    const QDeadlineTimer deadline(10000);
    while (!reached && !deadline.hasExpired()) {
        ASSERT_TRUE(waiter.wait(2000));
        PodSession::Block b;
        if (!session.takeBlock(100000, b))
            continue;
        for (const PodRecord& r : b.records) {
            EXPECT_GE(r.counts[0], last);
            EXPECT_LE(r.counts[0], 2000);
            last = r.counts[0];
        }
        std::array<int32_t, 8> got{};
        ASSERT_TRUE(session.encoders(got));
        // Both sources must agree on the target. Records are queued and can lag behind a direct
        // encoder read, so reaching 2000 in one of them is not enough.
        reached = got[0] == 2000 && last == 2000;
    }
    EXPECT_TRUE(reached) << "last record count " << last;
    // The axis table outlives the fixture; an axis left driven would replace the pod's own scanner
    // positions in tests that run later.
    axes.releaseAll();
}
