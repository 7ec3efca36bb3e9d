// The TOFD scan worker against a scripted hardware object: record handling (index, samples, pixels,
// short and oversized records), simulation drive, the end of the scan, the stop paths, pause and
// resume, the reverse-direction state, the refresh period and the stall watch.
#include "tofd/TofdAcquisition.h"

#include "TofdAcquisitionWindow.h"
#include "testsupport/QtTestSupport.h"

#include "outside/corvat/CUTContext.h"
#include "outside/corvat/CUTTofd.h"
#include "outside/quibo/CMotor.h"
#include "outside/quibo/tests/plugins/StubQuibo.h"
#include "outside/widgora/CMfcThreadComm.h"
#include "shell/CMtrStallHandler.h"
#include "shell/VaxoMessages.h"
#include "tofd/TofdImageRules.h"

#include <QEventLoop>
#include <QTimer>

#include <gtest/gtest.h>

#include <condition_variable>
#include <cstring>
#include <deque>
#include <mutex>
#include <vector>

namespace {

// One record to be played back. The defaults describe an A-scan at count 0 with an empty payload,
// so a test fills in only what matters to it.
struct Record {
    int type = QUIBO_REC_ASCAN;
    LONG counts = 0;
    std::vector<BYTE> payload;
};

// An A-scan record payload: the count field, then the given samples.
std::vector<BYTE> ascan(int32_t count, const std::vector<int8_t>& samples) {
    std::vector<BYTE> p(4 + samples.size());
    std::memcpy(p.data(), &count, 4);
    std::memcpy(p.data() + 4, samples.data(), samples.size());
    return p;
}

// Plays back its records in order through the block interface. The vector is never resized after
// construction, so a payload pointer handed out stays valid until the block is destroyed.
class ScriptedBlock : public CQuiboBlock {
public:
    explicit ScriptedBlock(std::vector<Record> records) : m_records(std::move(records)) {}
    // Hands out the next record and advances. Outputs with a null pointer are skipped, and of
    // counts only the first element is written. Once the records are used up it returns
    // QUIBO_REC_END and leaves the outputs untouched.
    int GetNextRecord(short* channelId, int* second, BYTE** payload, LONG* counts) override {
        if (m_next >= m_records.size())
            return QUIBO_REC_END;
        Record& r = m_records[m_next++];
        if (channelId)
            *channelId = 1;
        if (second)
            *second = 0;
        if (payload)
            *payload = r.payload.data();
        if (counts)
            counts[0] = r.counts;
        // Remembered for GetPayloadSize, which therefore describes the record handed out last and
        // gives 0 before the first one.
        m_size = int(r.payload.size());
        return r.type;
    }
    int GetPayloadSize() const override { return m_size; }

private:
    std::vector<Record> m_records;
    size_t m_next = 0;
    int m_size = 0;
};

// A hardware object that hands out scripted blocks, then none; its encoder reads a set position.
// It counts the calls the worker makes and lets a test wait for them.
class ScriptedQuibo : public StubQuibo {
public:
    // With the event registered, push signals it and the worker can wait for data. Without it
    // GetDataEvent has nothing to signal and the worker has to poll, so tests choose here which of
    // the two paths they run.
    explicit ScriptedQuibo(bool withEvent) {
        if (withEvent)
            SetDataEvent(&event);
    }
    // Queues one block for ReadBlock. The tick becomes the object's current tick when the block is
    // read, not when it is pushed. An empty record list still makes a block: the read succeeds but
    // yields no record.
    void push(std::vector<Record> records, DWORD tick = 0) {
        std::lock_guard<std::mutex> g(m);
        blocks.push_back({std::move(records), tick});
        if (GetDataEvent())
            event.set();
    }
    BOOL ReadBlock(CQuiboBlock** block, int limit) override {
        std::lock_guard<std::mutex> g(m);
        EXPECT_EQ(limit, 100000);
        // Reads that find no block are counted too, and the count rises before the result is
        // known. A test that waits for read n therefore knows that the worker has finished with
        // whatever read n - 1 returned.
        ++reads;
        changed.notify_all();
        if (blocks.empty())
            return FALSE;
        *block = new ScriptedBlock(std::move(blocks.front().records));
        // Taken from the front entry before pop_front destroys it. The records were moved out just
        // above, but the tick is still intact.
        tick = blocks.front().tick;
        blocks.pop_front();
        // Signals again while blocks remain, so a worker that waits before each read is woken for
        // every queued block even if several pushes came before its first wait.
        if (!blocks.empty() && GetDataEvent())
            event.set();
        return TRUE;
    }
    BOOL GetEncoder(int encoder, LONG* counts) override {
        // The encoder number must be the one Scan puts into the plan.
        EXPECT_EQ(encoder, 2);
        *counts = encoderCounts;
        return TRUE;
    }
    // The tests never call Start themselves, so each start counted here comes from the worker.
    BOOL Start(int first, int last, int mode) override {
        EXPECT_EQ(first, -1);
        EXPECT_EQ(last, -1);
        EXPECT_EQ(mode, 1);
        return note(starts);
    }
    BOOL Pause() override { return note(pauses); }
    BOOL Disarm() override { return note(disarms); }
    // Waits (bounded) until counter reaches n.
    bool waitFor(const int& counter, int n) {
        std::unique_lock<std::mutex> g(m);
        return changed.wait_for(g, std::chrono::seconds(10), [&] { return counter >= n; });
    }

    QuiboEvent event;
    // Atomic because the test thread moves the encoder and the worker reads it without taking m.
    std::atomic<LONG> encoderCounts{0};
    std::atomic<DWORD> tick{0};
    int starts = 0, pauses = 0, disarms = 0, reads = 0;

private:
    // Counts a call under the mutex that waitFor holds while it tests its condition, so no wake-up
    // is lost between its check and its wait.
    BOOL note(int& counter) {
        std::lock_guard<std::mutex> g(m);
        ++counter;
        changed.notify_all();
        return TRUE;
    }
    struct Scripted {
        std::vector<Record> records;
        DWORD tick;
    };
    std::mutex m;
    std::condition_variable changed;
    std::deque<Scripted> blocks;
};

// Accepts every call and records the stops and gotos. The counters are atomic because the worker
// calls in from its own thread while the test reads them.
class CountingMotor : public CMotor {
public:
    BOOL Init() override { return TRUE; }
    BOOL Configure(CUTContext*, int) override { return TRUE; }
    BOOL GetPosition(int, LONG*) override { return TRUE; }
    BOOL SetPosition(int, LONG) override { return TRUE; }
    BOOL Jog(int, int) override { return TRUE; }
    BOOL Goto(int axis, LONG counts) override {
        // Axis and target are stored before the count rises, so a reader that sees the new count
        // also sees the values belonging to it.
        lastAxis = axis;
        lastTarget = counts;
        ++gotos;
        return TRUE;
    }
    BOOL Stop(int axis) override {
        lastAxis = axis;
        ++stops;
        return TRUE;
    }
    BOOL GetLimits(int, int*, int*) override { return TRUE; }
    BOOL IsStepDrive() const override { return FALSE; }
    std::atomic<int> gotos{0}, stops{0}, lastAxis{-1};
    std::atomic<LONG> lastTarget{0};
};

// A scan of M A-scans of N samples from 10 mm in 1 mm steps, 100 counts per mm, encoder 2.
struct Scan {
    static constexpr int M = 5, N = 4;
    // Declared first so that the application object exists before the window, a QObject that needs
    // it to receive events.
    QApplication* app = testQtApp();
    CUTContext context;
    CUTTofd record;
    std::vector<BYTE> pixels = std::vector<BYTE>(M * N, 0);
    std::recursive_mutex lock;
    Window window;
    TofdAcquisition::Config cfg;

    Scan(CQuibo* hw, int driveType = DRIVE_ENCODER) {
        EXPECT_TRUE(record.AllocSamples(M, N));
        cfg.hw = hw;
        cfg.context = &context;
        cfg.record = &record;
        cfg.pixels = pixels.data();
        // The image has one column per A-scan and one row per sample, so a row is M pixels wide.
        cfg.stride = M;
        cfg.target = &window;
        cfg.plan.driveType = driveType;
        cfg.plan.encoder = 2;
        cfg.plan.start = 10.0f;
        cfg.plan.step = 1.0f;
        cfg.plan.countsPerMm = 100.0f;
        cfg.plan.numAscans = M;
        cfg.plan.numSamples = N;
    }
    // Samples are stored A-scan by A-scan while pixels are stored row by row. Sample 2 of A-scan 3
    // is m_pData[3 * 4 + 2], element 14, but pixels[2 * 5 + 3], element 13.
    int8_t sample(int a, int s) const { return record.m_pData[a * N + s]; }
    BYTE pixel(int a, int s) const { return pixels[s * M + a]; }
};

// Encoder counts for a position at the fixture's 100 counts per mm. The cast truncates, which can
// lose one count (0.01 mm), so test positions keep clear of the index boundaries at half
// millimetres.
LONG countsAt(float mm) {
    return LONG(mm * 100.0f);
}

} // namespace

// The expected values match (p - start + step / 2) / step truncated toward zero. For 10.99 this is
// 1.99 / 2, giving 0, and for 11 it is 2 / 2, giving 1. Truncation makes A-scan 0 two steps wide,
// since quotients between -1 and 0 also give 0. A quotient too large for an int must give the
// largest int.
TEST(TofdAcquisition, PositionToIndex) {
    struct Case {
        float p;
        int index;
    };
    // Start 10, step 2: positions above 7 (S - 1.5d) and below 11 (S + 0.5d) land on A-scan 0;
    // 7 itself gives -1 (the quotient is exactly -1).
    const Case cases[] = {{7.01f, 0}, {7.0f, -1}, {9.0f, 0},   {10.99f, 0},
                          {11.0f, 1}, {6.9f, -1}, {29.0f, 10}, {1e30f, 0x7FFFFFFF}};
    for (const Case& c : cases)
        EXPECT_EQ(TofdAcquisition::PositionToIndex(c.p, 10.0f, 2.0f), c.index) << c.p;
}

// The number copied is the smallest of the record's count, the samples really in the payload and
// N, and never below 0. With count 9, six samples and N = 4 that is 4; with count 100 and two
// samples it is 2.
TEST(TofdAcquisition, CopyAscanBoundsTheCount) {
    struct Case {
        int32_t count;
        std::vector<int8_t> samples;
        int copied;
        std::vector<int8_t> expected;
    };
    const Case cases[] = {
        {4, {1, -2, 3, -4}, 4, {1, -2, 3, -4}},
        {2, {5, 6}, 2, {5, 6, 0, 0}},                 // short record: the rest is zero
        {9, {7, 8, 9, 10, 11, 12}, 4, {7, 8, 9, 10}}, // longer than N: N samples
        {100, {1, 2}, 2, {1, 2, 0, 0}},               // count beyond the payload: what it holds
        {-3, {1, 2, 3, 4}, 0, {0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        std::vector<BYTE> p = ascan(c.count, c.samples);
        // Filled with a value no case expects, so a sample that was neither copied nor set to zero
        // shows up.
        int8_t out[4] = {99, 99, 99, 99};
        // An image two columns wide, of which column 1 is written. Its pixels are the odd
        // elements, and the even ones must keep their 0.
        std::vector<BYTE> px(2 * 4, 0);
        EXPECT_EQ(TofdAcquisition::CopyAscan(p.data(), int(p.size()), out, 4, px.data(), 2, 1), c.copied);
        for (int j = 0; j < 4; ++j) {
            EXPECT_EQ(out[j], c.expected[j]) << c.count << " sample " << j;
            EXPECT_EQ(px[j * 2 + 1], tofdimage::sampleIndex(c.expected[j]));
            EXPECT_EQ(px[j * 2], 0) << "other columns untouched";
        }
    }
    int8_t out[4] = {9, 9, 9, 9};
    // Two bytes are too short even for the count field. Nothing is copied, but the output must
    // still be cleared, and the call has to cope without an image.
    const BYTE tiny[2] = {1, 0};
    EXPECT_EQ(TofdAcquisition::CopyAscan(tiny, 2, out, 4, nullptr, 0, 0), 0);
    EXPECT_EQ(out[3], 0);
}

// Column numbers such as 70000 and 1000000 do not fit in 16 bits, so the encoding must keep more
// than that for each of them. The position is compared exactly and has to survive the round trip
// unchanged.
TEST(TofdAcquisition, RefreshEncoding) {
    const TofdRefresh cases[] = {
        {true, 0, 1, 12.5f, false, false},
        {true, 70000, 1000000, -3.25f, false, true},
        {false, 0, 0, 5.0f, true, false},
    };
    for (const TofdRefresh& r : cases) {
        WPARAM w;
        LPARAM l;
        TofdAcquisition::EncodeRefresh(r, w, l);
        const TofdRefresh d = TofdAcquisition::DecodeRefresh(w, l);
        EXPECT_EQ(d.hasColumns, r.hasColumns);
        EXPECT_EQ(d.first, r.first);
        EXPECT_EQ(d.end, r.end);
        EXPECT_EQ(d.position, r.position);
        EXPECT_EQ(d.reverse, r.reverse);
        EXPECT_EQ(d.reverseCleared, r.reverseCleared);
    }
}

// Runs once with the data event and once by polling, with the same expected result. With start 10
// and step 1 the index is the truncated p - 9.5, so 12.1 gives 2, 8.0 gives -1 and 14.6 gives 5,
// which is past the last A-scan.
TEST(TofdAcquisition, RecordsFillSamplesAndPixelsAndThePassedEndStops) {
    for (bool withEvent : {true, false}) {
        ScriptedQuibo hw(withEvent);
        Scan s(&hw);
        hw.push({
            {QUIBO_REC_ASCAN, countsAt(10.2f), ascan(4, {1, 2, 3, 4})},      // A-scan 0
            {QUIBO_REC_OTHER, countsAt(11.0f), ascan(4, {9, 9, 9, 9})},      // not stored
            {QUIBO_REC_ASCAN, countsAt(12.1f), ascan(2, {-5, -6})},          // A-scan 2, short
            {QUIBO_REC_ASCAN, countsAt(8.0f), ascan(4, {7, 7, 7, 7})},       // negative index: not stored
            {QUIBO_REC_ASCAN, countsAt(13.8f), ascan(4, {-128, 127, 0, 1})}, // A-scan 4
        });
        hw.push({
            {QUIBO_REC_ASCAN, countsAt(14.6f), ascan(4, {3, 3, 3, 3})}, // index 5 = M: the end
            {QUIBO_REC_ASCAN, countsAt(11.0f), ascan(4, {8, 8, 8, 8})}, // dropped
        });
        TofdAcquisition acq(s.lock);
        ASSERT_TRUE(acq.Start(s.cfg));
        EXPECT_FALSE(acq.Start(s.cfg)) << "one worker at a time";
        acq.Release();
        ASSERT_TRUE(s.window.waitFor(vaxomsg::TofdTerm));
        acq.Stop();
        EXPECT_FALSE(acq.HasThread());
        // Rows 1 and 3 stay zero. The two records at 11.0 mm would both land on A-scan 1, but one
        // has another type and the other follows the end of the scan.
        const int8_t expected[Scan::M][Scan::N] = {
            {1, 2, 3, 4}, {0, 0, 0, 0}, {-5, -6, 0, 0}, {0, 0, 0, 0}, {-128, 127, 0, 1}};
        for (int a = 0; a < Scan::M; ++a)
            for (int j = 0; j < Scan::N; ++j) {
                EXPECT_EQ(s.sample(a, j), expected[a][j]) << a << "," << j;
                const bool written = a == 0 || a == 2 || a == 4;
                // The zeros that fill up a short A-scan still go through sampleIndex, whereas a
                // column without a record keeps the 0 the buffer started with.
                EXPECT_EQ(s.pixel(a, j), written ? tofdimage::sampleIndex(expected[a][j]) : 0)
                    << a << "," << j;
            }
        // The worker disarms the hardware when it ends by itself, and the later Stop must not do
        // so a second time.
        EXPECT_EQ(hw.disarms, 1);
        const Posted& last = s.window.posted.back();
        EXPECT_EQ(last.message, vaxomsg::TofdTerm);
        EXPECT_EQ(last.wParam, 0u);
    }
}

TEST(TofdAcquisition, ColumnsWrittenAgainOrOutOfOrderShowTheirLastAscan) {
    ScriptedQuibo hw(true);
    Scan s(&hw);
    // Within one block: forward, back inside the run, a jump, and back outside the run.
    hw.push({
        {QUIBO_REC_ASCAN, countsAt(11.0f), ascan(4, {1, 1, 1, 1})},     // A-scan 1
        {QUIBO_REC_ASCAN, countsAt(12.0f), ascan(4, {2, 2, 2, 2})},     // A-scan 2
        {QUIBO_REC_ASCAN, countsAt(11.1f), ascan(4, {-3, -3, -3, -3})}, // A-scan 1 again
        {QUIBO_REC_ASCAN, countsAt(12.2f), ascan(4, {4, 4, 4, 4})},     // A-scan 2 again
        {QUIBO_REC_ASCAN, countsAt(14.0f), ascan(4, {50, 50, 50, 50})}, // A-scan 4
        {QUIBO_REC_ASCAN, countsAt(11.9f), ascan(4, {-90, 0, 90, 127})}, // A-scan 2 once more
    });
    hw.push({{QUIBO_REC_ASCAN, countsAt(15.0f), ascan(4, {3, 3, 3, 3})}}); // the end
    TofdAcquisition acq(s.lock);
    ASSERT_TRUE(acq.Start(s.cfg));
    acq.Release();
    ASSERT_TRUE(s.window.waitFor(vaxomsg::TofdTerm));
    acq.Stop();
    // The last record for an A-scan wins. A-scan 2 is hit by the second, fourth and sixth records
    // and keeps the sixth, although A-scan 4 was written in between.
    const int8_t expected[Scan::M][Scan::N] = {
        {0, 0, 0, 0}, {-3, -3, -3, -3}, {-90, 0, 90, 127}, {0, 0, 0, 0}, {50, 50, 50, 50}};
    // No record falls on columns 0 and 3, so they must stay unpainted even though the written
    // columns lie around them.
    const std::vector<uint8_t> painted{0, 1, 1, 0, 1};
    EXPECT_EQ(acq.PaintedColumns(), painted);
    for (int a = 0; a < Scan::M; ++a)
        for (int j = 0; j < Scan::N; ++j) {
            EXPECT_EQ(s.sample(a, j), expected[a][j]) << a << "," << j;
            EXPECT_EQ(s.pixel(a, j), painted[size_t(a)] ? tofdimage::sampleIndex(expected[a][j]) : 0)
                << a << "," << j;
        }
}

// All records carry count 0, which by position would give a negative index and store nothing. The
// samples can only arrive if the index comes from the order of the records.
TEST(TofdAcquisition, SimulationTakesTheNextIndexForEveryRecord) {
    ScriptedQuibo hw(true);
    Scan s(&hw, DRIVE_SIMULATE);
    std::vector<Record> recs;
    for (int i = 0; i < 7; ++i)
        recs.push_back({i == 1 ? QUIBO_REC_PEAK : QUIBO_REC_ASCAN, 0, ascan(1, {int8_t(10 + i)})});
    hw.push(recs);
    TofdAcquisition acq(s.lock);
    ASSERT_TRUE(acq.Start(s.cfg));
    acq.Release();
    ASSERT_TRUE(s.window.waitFor(vaxomsg::TofdTerm));
    acq.Stop();
    const int8_t first[Scan::M] = {10, 0, 12, 13, 14};
    for (int a = 0; a < Scan::M; ++a)
        EXPECT_EQ(s.sample(a, 0), first[a]) << a;
}

TEST(TofdAcquisition, StopLeavesEveryWait) {
    struct Case {
        bool withEvent;
        bool release;
    };
    // Before its release, in the data wait, and polling without an event.
    const Case cases[] = {{true, false}, {true, true}, {false, true}};
    for (const Case& c : cases) {
        ScriptedQuibo hw(c.withEvent);
        Scan s(&hw);
        // A position on A-scan 1, so the reverse-direction state plays no part here.
        hw.encoderCounts = countsAt(11.0f);
        TofdAcquisition acq(s.lock);
        ASSERT_TRUE(acq.Start(s.cfg));
        if (c.release) {
            hw.push({}); // one empty block: the worker has passed its start-up and waits again
            acq.Release();
            ASSERT_TRUE(hw.waitFor(hw.reads, 1));
        }
        acq.Stop();
        EXPECT_FALSE(acq.HasThread());
        EXPECT_EQ(hw.disarms, 1);
        // The message may still be queued when Stop returns, because the window receives it only
        // while an event loop runs on this thread.
        ASSERT_TRUE(s.window.waitFor(vaxomsg::TofdTerm));
        EXPECT_EQ(s.window.count(vaxomsg::TofdTerm), 1);
    }
}

TEST(TofdAcquisition, PauseAndResumeTheHardwareAndTheMotor) {
    ScriptedQuibo hw(true);
    Scan s(&hw, DRIVE_MOTOR);
    CountingMotor motor;
    s.cfg.motor = &motor;
    s.cfg.motorAxis = 1;
    s.cfg.motorTarget = 1600;
    TofdAcquisition acq(s.lock);
    ASSERT_TRUE(acq.Start(s.cfg));
    hw.push({});
    acq.Release();
    ASSERT_TRUE(hw.waitFor(hw.reads, 1));
    EXPECT_TRUE(acq.IsRunning());
    acq.SetPause(true);
    // No block is queued, so this signal only wakes the worker from its data wait to notice the
    // pause.
    hw.event.set();
    ASSERT_TRUE(hw.waitFor(hw.pauses, 1));
    // The worker pauses the hardware and stops the motor under the view's lock: once the lock is free,
    // both have happened.
    { std::lock_guard<std::recursive_mutex> sync(s.lock); }
    EXPECT_EQ(motor.stops.load(), 1);
    EXPECT_EQ(motor.lastAxis.load(), 1);
    acq.SetPause(false);
    ASSERT_TRUE(hw.waitFor(hw.starts, 1));
    { std::lock_guard<std::recursive_mutex> sync(s.lock); }
    // Resuming sends the motor to the configured target again, since the pause stopped it on the
    // way.
    EXPECT_EQ(motor.gotos.load(), 1);
    EXPECT_EQ(motor.lastTarget.load(), 1600);
    EXPECT_TRUE(acq.IsRunning());
    acq.Stop();
    EXPECT_EQ(hw.pauses, 1) << "the hardware is paused once per pause";
    EXPECT_EQ(motor.stops.load(), 2) << "the abort stops the motor axis";
    EXPECT_EQ(hw.disarms, 1);
}

TEST(TofdAcquisition, APauseAskedForBeforeTheReleaseHolds) {
    ScriptedQuibo hw(true);
    Scan s(&hw);
    TofdAcquisition acq(s.lock);
    ASSERT_TRUE(acq.Start(s.cfg));
    acq.SetPause(true);
    // A block is ready and signalled, so a worker that looked at the pause only after its first
    // read would be caught by the read count.
    hw.push({});
    acq.Release();
    ASSERT_TRUE(hw.waitFor(hw.pauses, 1));
    acq.Stop();
    EXPECT_EQ(hw.reads, 0) << "nothing is read while paused";
    EXPECT_EQ(hw.starts, 0);
}

TEST(TofdAcquisition, ReverseDirectionAndItsEnd) {
    ScriptedQuibo hw(true);
    Scan s(&hw);
    // At 7.0 mm the quotient is 7 - 9.5 = -2.5, so the index is -2. No data is queued, so the
    // reverse state has to come from the encoder alone.
    hw.encoderCounts = countsAt(7.0f); // below S - 1.5d: a negative index
    TofdAcquisition acq(s.lock);
    ASSERT_TRUE(acq.Start(s.cfg));
    acq.Release();
    ASSERT_TRUE(s.window.waitFor(TofdAcquisition::RefreshMessage()));
    // The encoder moves before the record is pushed, so the refresh that follows the data cannot
    // report the old position.
    hw.encoderCounts = countsAt(10.0f);
    hw.push({{QUIBO_REC_ASCAN, countsAt(10.0f), ascan(4, {1, 1, 1, 1})}});
    // The next refresh after the data clears the banner and names column 0.
    for (;;) {
        // waitFor returns at once if a matching message is already recorded, so the list is
        // emptied to make it wait for a new one. Refreshes sent before the encoder moved may still
        // arrive and are skipped below.
        s.window.posted.clear();
        ASSERT_TRUE(s.window.waitFor(TofdAcquisition::RefreshMessage()));
        const TofdRefresh r = s.window.refreshes().back();
        if (r.reverse)
            continue;
        EXPECT_TRUE(r.reverseCleared);
        EXPECT_TRUE(r.hasColumns);
        EXPECT_EQ(r.first, 0);
        EXPECT_EQ(r.end, 1);
        EXPECT_FLOAT_EQ(r.position, 10.0f);
        break;
    }
    acq.Stop();
    const std::vector<TofdRefresh> rest = s.window.refreshes();
    for (const TofdRefresh& r : rest)
        EXPECT_FALSE(r.reverse);
}

TEST(TofdAcquisition, RefreshAtMostEvery500msWhileDataFlows) {
    ScriptedQuibo hw(false);
    Scan s(&hw);
    // The worker's clock is the tick of the block read last, so time advances only with the data
    // and the test does not depend on real time.
    s.cfg.ticks = [&hw] { return hw.tick.load(); };
    // Three blocks within the period: no refresh; the fourth at 500 ms refreshes all four columns.
    hw.push({{QUIBO_REC_ASCAN, countsAt(10.0f), ascan(1, {1})}}, 100);
    hw.push({{QUIBO_REC_ASCAN, countsAt(11.0f), ascan(1, {1})}}, 200);
    hw.push({{QUIBO_REC_ASCAN, countsAt(12.0f), ascan(1, {1})}}, 499);
    hw.push({{QUIBO_REC_ASCAN, countsAt(13.0f), ascan(1, {1})}}, 500);
    hw.encoderCounts = countsAt(13.0f);
    TofdAcquisition acq(s.lock);
    ASSERT_TRUE(acq.Start(s.cfg));
    // All four blocks are queued before the release. An empty read between them would bring a
    // refresh at once and hide the 500 ms rule.
    acq.Release();
    ASSERT_TRUE(s.window.waitFor(TofdAcquisition::RefreshMessage()));
    const TofdRefresh r = s.window.refreshes().front();
    EXPECT_TRUE(r.hasColumns);
    EXPECT_EQ(r.first, 0);
    // The end is exclusive: columns 0 to 3 were written since the start.
    EXPECT_EQ(r.end, 4);
    EXPECT_FLOAT_EQ(r.position, 13.0f);
    // Once a read comes back empty nothing more is pending: no refresh without data.
    ASSERT_TRUE(hw.waitFor(hw.reads, 6));
    // Four reads return the blocks and the fifth is empty. The start of the sixth shows that the
    // worker has finished with the empty one.
    acq.Stop();
    EXPECT_EQ(s.window.refreshes().size(), 1u);
}

TEST(TofdAcquisition, ARefreshFollowsAnEmptyReadAtOnce) {
    ScriptedQuibo hw(false);
    Scan s(&hw);
    // The clock stands still, so the refresh period can never run out and only the empty read
    // after the block can cause the refresh.
    s.cfg.ticks = [] { return DWORD(0); };
    hw.encoderCounts = countsAt(11.0f);
    TofdAcquisition acq(s.lock);
    ASSERT_TRUE(acq.Start(s.cfg));
    hw.push({{QUIBO_REC_ASCAN, countsAt(11.0f), ascan(1, {1})}});
    acq.Release();
    ASSERT_TRUE(s.window.waitFor(TofdAcquisition::RefreshMessage()));
    acq.Stop();
    const TofdRefresh r = s.window.refreshes().front();
    EXPECT_EQ(r.first, 1);
    EXPECT_EQ(r.end, 2);
}

TEST(TofdAcquisition, TheScanPositionGoesToPaneOneThroughTheStatusChannelWhileTheViewIsActive) {
    std::vector<std::pair<int, QString>> shown;
    // The sink is shared by the whole process and refers to the local list, so it is replaced by
    // an empty one at the end of the test.
    CMfcThreadComm::SetStatusSink([&](int pane, const QString& text) { shown.emplace_back(pane, text); });
    for (const bool active : {true, false}) {
        SCOPED_TRACE(active ? "active" : "not active");
        shown.clear();
        ScriptedQuibo hw(false);
        Scan s(&hw);
        CMfcThreadComm comm;
        comm.SetWnd(&s.window);
        s.cfg.status = &comm;
        s.cfg.ticks = [] { return DWORD(0); };
        hw.encoderCounts = countsAt(12.0f);
        TofdAcquisition acq(s.lock);
        // Set before Start so that the worker sees the right state from its first refresh. The
        // refresh itself is expected in both cases; only the status text depends on the view being
        // active.
        acq.SetViewActive(active);
        ASSERT_TRUE(acq.Start(s.cfg));
        hw.push({{QUIBO_REC_ASCAN, countsAt(12.0f), ascan(1, {1})}});
        acq.Release();
        ASSERT_TRUE(s.window.waitFor(TofdAcquisition::RefreshMessage()));
        acq.Stop();
        // Everything the worker posted has arrived; the window's handler hands the channel's texts to
        // the status bar on the GUI thread.
        QCoreApplication::processEvents();
        // The test window only records messages, so the call that the real window's handler would
        // make is made here by hand.
        comm.ProcessThreadCommMsg(0, 0);
        if (active) {
            EXPECT_GE(s.window.count(CMfcThreadComm::GetMessage()), 1);
            ASSERT_FALSE(shown.empty());
            EXPECT_EQ(shown.back(), std::make_pair(1, QStringLiteral("Scan Position: 12.0")));
        } else {
            EXPECT_TRUE(shown.empty()) << "another window's panes are left alone";
        }
    }
    CMfcThreadComm::SetStatusSink({});
}

TEST(TofdAcquisition, AStallStopsTheMotorPausesAndTellsTheView) {
    ScriptedQuibo hw(false);
    Scan s(&hw, DRIVE_MOTOR);
    // Two axes are needed because the motor axis configured below is number 1. The axis is set up
    // before Start, while no worker is using the context.
    s.context.GetManip()->SetNumAxes(2);
    UTFn6* manip = s.context.GetManip()->GetAxis(1);
    manip->SetDriveType(DRIVE_MOTOR);
    manip->SetStall(0.0f);
    CountingMotor motor;
    CMtrStallHandler stall;
    // A fixed clock together with a stall setting of 0 lets the stall be reported without any real
    // waiting.
    stall.SetTickSource([] { return DWORD(1000); });
    s.cfg.motor = &motor;
    s.cfg.motorAxis = 1;
    s.cfg.stall = &stall;
    hw.encoderCounts = countsAt(11.0f); // never moves
    TofdAcquisition acq(s.lock);
    ASSERT_TRUE(acq.Start(s.cfg));
    acq.Release();
    ASSERT_TRUE(s.window.waitFor(vaxomsg::TofdStall));
    EXPECT_TRUE(acq.IsPaused());
    // Only a lower bound, as the test does not fix how often the worker stops the axis before the
    // message arrives.
    EXPECT_GE(motor.stops.load(), 1);
    for (const Posted& p : s.window.posted) {
        if (p.message == vaxomsg::TofdStall) {
            EXPECT_EQ(p.wParam, 1u);
        }
    }
    acq.Stop();
}
