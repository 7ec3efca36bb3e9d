// The pulse-echo scan worker against a scripted hardware object and a small image: the record rules
// (echo pairing, lost signal, colour rules, copies under a new channel, the line window, growth),
// the position poll, the stop during a block and a worker stopped before it was released.
#include "pulseecho/PeAcquisition.h"

#include "pulseecho/CPulseEchoDoc.h"
#include "pulseecho/CscanImage.h"

#include "tofd/tests/TofdAcquisitionWindow.h"
#include "testsupport/QtTestSupport.h"

#include "outside/corvat/CUTContext.h"
#include "outside/quibo/tests/plugins/StubQuibo.h"
#include "outside/vunlib/CVunDIB.h"
#include "outside/widgora/CMfcThreadComm.h"
#include "shell/VaxoMessages.h"

#include <gtest/gtest.h>

#include <QRecursiveMutex>

#include <cmath>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

// One scripted entry of a block. The tests fill it by position in braces, so the order of the
// fields must not change. Records with the same sequence number belong to one firing.
struct Record {
    int type = QUIBO_REC_PEAK;
    short channel = 1;
    // Several records may point at the same offset, as those without a peak value of their own do.
    int payload = 0; // offset into the block's bytes
    LONG x = 0, y = 0; // counts of encoders 0 and 1 (1 count per mm)
    int sequence = 1;
};

// A gate-peak payload at offset: amplitude, then the time at 4.
void putPeak(std::vector<BYTE>& bytes, int offset, int16_t amplitude, uint16_t time) {
    // The buffer grows in steps that hold a full 8-byte payload, and the bytes not written below
    // stay zero.
    if (bytes.size() < size_t(offset + 8))
        bytes.resize(size_t(offset + 8), 0);
    // Copying bytewise keeps this valid at any offset, aligned or not.
    std::memcpy(bytes.data() + offset, &amplitude, 2);
    std::memcpy(bytes.data() + offset + 4, &time, 2);
}

// Plays its records back one per call. It owns the payload bytes, so the pointers it hands out are
// good only as long as the block lives.
class ScriptedBlock : public CQuiboBlock {
public:
    ScriptedBlock(std::vector<Record> records, std::vector<BYTE> bytes, std::function<void(size_t)> onRecord)
        : m_records(std::move(records)), m_bytes(std::move(bytes)), m_onRecord(std::move(onRecord)) {}
    int GetNextRecord(short* channelId, int* second, BYTE** payload, LONG* counts) override {
        // Once the records are used up, every further call reports the end again.
        if (m_next >= m_records.size())
            return QUIBO_REC_END;
        // The hook runs on the reading thread before its record is handed out, so a stop requested
        // at record k still finds record k delivered.
        if (m_onRecord)
            m_onRecord(m_next);
        const Record& r = m_records[m_next++];
        *channelId = r.channel;
        *second = 1;
        *payload = m_bytes.data() + r.payload;
        // Only encoders 0 and 1 are written; the caller's other counts keep their values.
        counts[0] = r.x;
        counts[1] = r.y;
        SetSequence(r.sequence);
        // The size runs from the payload to the end of the block's bytes, not just over one peak:
        // with 16 bytes, the record at offset 8 reports 8 and the one at 0 reports 16.
        m_size = int(m_bytes.size()) - r.payload;
        return r.type;
    }
    int GetPayloadSize() const override { return m_size; }

private:
    std::vector<Record> m_records;
    std::vector<BYTE> m_bytes;
    std::function<void(size_t)> m_onRecord;
    size_t m_next = 0;
    int m_size = 0;
};

// Hands out scripted blocks, then none; notes the order of block reads ('B'), empty reads ('-') and
// position polls ('P').
class ScriptedQuibo : public StubQuibo {
public:
    ScriptedQuibo() { SetDataEvent(&event); }
    void push(std::vector<Record> records, std::vector<BYTE> bytes, std::function<void(size_t)> onRecord = {}) {
        // Tests push while the worker may be reading, so the queue is changed under the mutex.
        std::lock_guard<std::mutex> g(m);
        blocks.push_back(std::make_unique<ScriptedBlock>(std::move(records), std::move(bytes), std::move(onRecord)));
        // The event is set after the block is queued, so a worker woken by it finds the block.
        event.set();
    }
    BOOL ReadBlock(CQuiboBlock** block, int) override {
        std::lock_guard<std::mutex> g(m);
        if (blocks.empty()) {
            note('-');
            return FALSE;
        }
        *block = blocks.front().release();
        blocks.pop_front();
        note('B');
        // One signal may stand for several pushes, so it is raised again while blocks remain;
        // otherwise the next block could wait until a timeout.
        if (!blocks.empty())
            event.set();
        return TRUE;
    }
    BOOL GetPositions(DWORD, LONG* counts) override {
        std::lock_guard<std::mutex> g(m);
        counts[0] = posX;
        counts[1] = posY;
        note('P');
        return TRUE;
    }
    BOOL Disarm() override {
        std::lock_guard<std::mutex> g(m);
        ++disarms;
        changed.notify_all();
        return TRUE;
    }
    // Waits (bounded) until the log holds n block reads and one more read or poll after the last.
    bool waitForBlocks(int n) {
        // The predicate reads the log, so it must run under the same mutex that note's callers
        // hold.
        std::unique_lock<std::mutex> g(m);
        return changed.wait_for(g, std::chrono::seconds(10), [&] {
            int b = 0;
            size_t last = 0;
            for (size_t i = 0; i < log.size(); ++i)
                if (log[i] == 'B' && ++b == n)
                    last = i;
            // An entry after the nth 'B' shows that the worker has come back for more and is done
            // with that block. In "-B-" the first block is at index 1 and the size of 3 exceeds 2,
            // so the wait for one block ends.
            return b >= n && log.size() > last + 1;
        });
    }
    std::string events() {
        // Returns a copy taken under the mutex, which stays fixed while the worker goes on
        // logging.
        std::lock_guard<std::mutex> g(m);
        return log;
    }
    // Milliseconds between log entries i and j.
    long long msBetween(size_t i, size_t j) {
        std::lock_guard<std::mutex> g(m);
        // The indices are those of the log string, as each entry has its time at the same
        // position; an index past the end throws.
        return std::chrono::duration_cast<std::chrono::milliseconds>(times.at(j) - times.at(i)).count();
    }

    QuiboEvent event;
    // The counts a position poll reports, in place of a record's own.
    LONG posX = 0, posY = 0;
    int disarms = 0;
    std::string log;
    std::vector<std::chrono::steady_clock::time_point> times;

private:
    // Must be called with the mutex held; it adds to both lists together to keep them in step,
    // then wakes waitForBlocks.
    void note(char c) {
        log.push_back(c);
        times.push_back(std::chrono::steady_clock::now());
        changed.notify_all();
    }
    std::mutex m;
    std::condition_variable changed;
    std::deque<std::unique_ptr<ScriptedBlock>> blocks;
};

// A 10 x 5 image over the grid X 0 ... 10, Y 0 ... 5 (step 1); the scan's slow axis runs to 10, so a
// peak may lie below the image. Growth extends grid and image as the view does, unless capped.
class Host : public PeAcquisitionHost {
public:
    explicit Host(UTFn4& grid) : m_grid(grid) {
        image.Create(10, 5);
        image.Fill(BYTE(cscan::kEmpty));
    }
    CVunDIB* ScanImage() override { return &image; }
    CRect VisibleCells() override { return CRect(0, 0, 10, 5); }
    // A request is counted even when capped, so a test can tell a refused growth from one never
    // asked for.
    void GrowScanImage(float yEnd) override {
        ++growths;
        if (capped)
            return;
        // The grid grows first, because the image takes its new height from the grid's row count.
        m_grid.Expand(m_grid.m_YStart, yEnd);
        image.Expand(int(m_grid.m_NumRows), BYTE(cscan::kEmpty));
    }
    // Rows are DibWidth bytes apart and not 10, since the rows of a DIB are padded to a multiple
    // of 4 bytes.
    BYTE pixel(int c, int r) const { return image.GetBitsAddress()[r * image.DibWidth() + c]; }
    CVunDIB image;
    int growths = 0;
    bool capped = false;

private:
    // Refers to the document's grid, which must outlive the host.
    UTFn4& m_grid;
};

// A complete scan setup in which a count is a millimetre, a column and a row all at once. Members
// are destroyed in reverse order, so acq goes before the window, hardware, host and document that
// its configuration points to, and after the application object everything else goes.
struct Scan {
    QApplication* app = testQtApp();
    CPulseEchoDoc doc;
    std::recursive_mutex lock;
    Window window;
    ScriptedQuibo hw;
    std::unique_ptr<Host> host;
    PeAcquisition acq{lock};
    PeAcquisition::Config cfg;

    // The display mode selects how gate 1 treats echoes, 5 being the pairing one. Colour mode 1
    // lets the shallowest peak of a cell decide its colour.
    explicit Scan(int displayMode = 2, int colourMode = 1) {
        CUTContext& c = *doc.GetUTContext();
        c.SetupDefaults(UT_PULSE_ECHO);
        UTFn7* ch = c.GetChannel(1);
        ch->SetUnits(GATE_US);
        // With this frequency, no delay and no angle, a time of 20 in a payload is a depth of 20,
        // which is why tests pass times as depths to depthIndex.
        ch->SetDigFreq(1.0f);
        ch->GetRxProbeInfo()->SetShoeDelay(0.0f);
        // Without probe offsets a peak lands in the cell its encoder counts name.
        ch->GetRxProbeInfo()->SetOffsetX(0.0f);
        ch->GetRxProbeInfo()->SetOffsetY(0.0f);
        ch->GetRxProbeInfo()->SetAngle(0.0f);
        CUTGate* g = ch->GetGate(1);
        g->SetGateStart(0.0f);
        g->SetGateWidth(100.0f);
        g->SetDisplayMode(displayMode);
        UTFn15* manip = c.GetManip();
        manip->SetNumAxes(2);
        for (int a = 0; a < 2; ++a) {
            UTFn6* axis = manip->GetAxis(a);
            axis->SetEncoder(short(a));
            axis->SetDriveType(DRIVE_ENCODER);
            // 10 counts over a distance of 10 make one count per millimetre.
            axis->SetCalibEncoderCounts(10);
            axis->SetCalibDistance(10.0f);
            CUTScanAxis* s = c.GetScanInfo()->GetAxis(a);
            s->SetAxisNumber(a);
            s->SetStart(0.0f);
            s->SetEnd(10.0f);
            s->SetStepSize(1.0f);
        }
        // Called once the channel, gate and axes are set. The checks in here are EXPECT, because
        // GoogleTest's ASSERT macros cannot return from a constructor.
        EXPECT_TRUE(doc.BuildSpeedUps());
        // Depths 1 to 100 (the gate) have colours.
        UTFn9* depth = c.GetDepthColourTable();
        // Spreads the thresholds from 1 to 100, so the times used by the tests get a colour
        // instead of falling off the table.
        depth->ValueScale(0, 1.0f, depth->GetNumEntries() - 1, 100.0f);
        UTFn4& grid = *doc.GetPeaks();
        grid.m_XStart = 0.0f;
        grid.m_XEnd = 10.0f;
        grid.m_XStep = 1.0f;
        grid.m_YStart = 0.0f;
        grid.m_YEnd = 5.0f;
        grid.m_YStep = 1.0f;
        grid.SetInitSize(5);
        host = std::make_unique<Host>(grid);
        // A copy of the grid's frame, so the longer Y end below reaches the plan without changing
        // the 5-row grid.
        UTGridFrame extent = grid;
        extent.m_YEnd = 10.0f;
        // The plan depends on the axes, the grid and the extent, so it comes after all of them.
        EXPECT_EQ(pescan::MakeLoopPlan(c, grid, extent, 0.0f, cfg.plan), pescan::kOk);
        cfg.extent = extent;
        cfg.hw = &hw;
        cfg.doc = &doc;
        cfg.host = host.get();
        cfg.target = &window;
        cfg.colourMode = colourMode;
        cfg.depthTable = c.GetDepthColourTable();
        cfg.ampTable = c.GetAmpColourTable();
    }
    void run() {
        ASSERT_TRUE(acq.Start(cfg));
        // A started worker reads nothing until it is released.
        acq.Release();
    }
    // The channel IDs and times of the peaks stored at a cell.
    std::vector<std::pair<int, int>> peaksAt(int column, int row) {
        // The worker adds peaks under this lock. It is held for the whole walk, because the grid
        // itself remembers where the search begun by FindPeaksAtPoint stands.
        std::lock_guard<std::recursive_mutex> g(lock);
        std::vector<std::pair<int, int>> out;
        for (UTFn2* p = doc.GetPeaks()->FindPeaksAtPoint(column, row, 0); p; p = doc.GetPeaks()->NextPeaksAtPoint())
            out.emplace_back(p->m_ChannelID, p->m_Time);
        return out;
    }
    BYTE depthIndex(float depth) { return cscan::calcPaletteIndex(depth, *cfg.depthTable); }
};

// Peaks of one firing at consecutive payloads (8 bytes apart), all at (x, y).
std::vector<Record> firing(std::vector<BYTE>& bytes, const std::vector<uint16_t>& times, LONG x, LONG y,
                           int16_t amplitude = 100) {
    std::vector<Record> out;
    for (size_t k = 0; k < times.size(); ++k) {
        // The offset is the buffer's size before the payload is appended, so several calls can
        // share one buffer.
        const int offset = int(bytes.size());
        putPeak(bytes, offset, amplitude, times[k]);
        // All peaks get sequence 1 and so count as one firing; a test that needs separate firings
        // changes the number afterwards.
        out.push_back({QUIBO_REC_PEAK, 1, offset, x, y, 1});
    }
    return out;
}

} // namespace

// Peaks are taken two by two within the firing: 10 and 30 store 20, 40 and 40 store nothing, 50
// and 75 store 25.
TEST(PeAcquisition, DisplayMode5PairsEchoesAndStoresTheirDifference) {
    Scan s(5);
    std::vector<BYTE> bytes;
    {
        auto records = firing(bytes, {10, 30, 40, 40, 50, 75}, 2, 1);
        s.hw.push(records, bytes);
    }
    s.run();
    // Without this wait the stop could end the block before all of its records were handled.
    ASSERT_TRUE(s.hw.waitForBlocks(1));
    s.acq.Stop();
    // Window messages are posted events and no event loop runs here, so they are delivered by hand
    // before being counted.
    QCoreApplication::sendPostedEvents(&s.window);
    EXPECT_EQ(s.peaksAt(2, 1), (std::vector<std::pair<int, int>>{{1, 20}, {1, 25}}))
        << "the first of each pair set aside; equal times store nothing";
    EXPECT_EQ(s.window.count(vaxomsg::PeScanTerm), 1);
}

TEST(PeAcquisition, LostSignalColourRulesAndCopiesUnderANewChannel) {
    Scan s;
    std::vector<BYTE> bytes;
    std::vector<Record> r;
    r.push_back({QUIBO_REC_LOST, 1, 0, 2, 1, 1}); // empty pixel: 106
    // Fills the first 8 bytes, which all records without a peak of their own point to; the firings
    // below append after them.
    putPeak(bytes, 0, 0, 0);
    // Each time gets its own sequence number (52, 12, 82), so the three are separate firings on
    // one cell.
    for (uint16_t t : {50, 10, 80}) { // deeper, shallower (replaces), deeper (does not)
        auto f = firing(bytes, {t}, 3, 1);
        f[0].sequence = 2 + t;
        r.push_back(f[0]);
    }
    r.push_back({QUIBO_REC_LOST, 1, 0, 3, 1, 100}); // a painted pixel keeps its colour
    r.push_back({QUIBO_REC_PEAK2, 2, 0, 3, 1, 100});
    r.push_back({7, 3, 0, 3, 1, 100});
    // A record of this type stores no peak, so the channel list below has no entry for it.
    r.push_back({QUIBO_REC_OTHER, 1, 0, 3, 1, 100});
    s.hw.push(r, bytes);
    s.run();
    ASSERT_TRUE(s.hw.waitForBlocks(1));
    s.acq.Stop();
    EXPECT_EQ(s.host->pixel(2, 1), cscan::kNoSignal);
    // 10 is the shallowest of 50, 10 and 80, and the later lost signal does not replace its
    // colour.
    EXPECT_EQ(s.host->pixel(3, 1), s.depthIndex(10.0f));
    const auto lost = s.peaksAt(2, 1);
    ASSERT_EQ(lost.size(), 1u);
    // Held while raw peak pointers are read below.
    std::lock_guard<std::recursive_mutex> g(s.lock);
    UTFn2* p = s.doc.GetPeaks()->FindPeaksAtPoint(2, 1, 0);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->m_Amplitude, 124);
    EXPECT_EQ(p->m_Flags, PEAK_NOSIGNAL);
    std::vector<int> channels;
    for (UTFn2* q = s.doc.GetPeaks()->FindPeaksAtPoint(3, 1, 0); q; q = s.doc.GetPeaks()->NextPeaksAtPoint())
        channels.push_back(q->m_ChannelID);
    // Three firings and the lost signal give four entries on channel 1; the two copies follow with
    // the channels of their own records.
    EXPECT_EQ(channels, (std::vector<int>{1, 1, 1, 1, 2, 3})) << "type 2 and type 7 copy the last peak";
}

// The line window includes its start and excludes its end. A block from which nothing was stored
// is followed by a position poll at once, so the display still gets a position.
TEST(PeAcquisition, ABlockOutsideTheLineWindowStoresNothingAndPollsInTheSamePass) {
    Scan s;
    std::vector<BYTE> bytes;
    {
        auto records = firing(bytes, {20, 30}, 10, 1);
        s.hw.push(records, bytes);
    } // x = xEnd: outside [0, 10)
    s.run();
    ASSERT_TRUE(s.hw.waitForBlocks(1));
    std::string log = s.hw.events();
    // The wait above guarantees an entry after the 'B', so two characters can be compared.
    EXPECT_EQ(log.substr(log.find('B'), 2), "BP");
    std::vector<BYTE> more;
    {
        auto records = firing(more, {20}, 4, 1);
        s.hw.push(records, more);
    } // stored: no poll after it in that pass
    ASSERT_TRUE(s.hw.waitForBlocks(2));
    s.acq.Stop();
    log = s.hw.events();
    // Looks for the second 'B', since empty reads and polls may lie between the two blocks.
    const size_t second = log.find('B', log.find('B') + 1);
    ASSERT_NE(second, std::string::npos);
    ASSERT_GT(log.size(), second + 1);
    // A block that stored peaks is followed by the next data wait (1 s here), not by a poll.
    EXPECT_GE(s.hw.msBetween(second, second + 1), 500);
    // A peak at x = 10 must not be pulled into the last column either.
    EXPECT_TRUE(s.peaksAt(9, 1).empty());
    EXPECT_EQ(s.peaksAt(4, 1).size(), 1u);
}

TEST(PeAcquisition, APeakOnTheRowBelowTheImageGrowsItFirstUnlessTheGrowthIsCapped) {
    // Both runs send the same peak; only the host's willingness to grow differs.
    for (bool capped : {false, true}) {
        Scan s;
        s.host->capped = capped;
        std::vector<BYTE> bytes;
        {
        auto records = firing(bytes, {20}, 4, 5);
        s.hw.push(records, bytes);
    } // row 5 of a 5-row image
        s.run();
        ASSERT_TRUE(s.hw.waitForBlocks(1));
        s.acq.Stop();
        QCoreApplication::sendPostedEvents(&s.window);
        // Growth is asked for once, even if the host does not grow the image.
        EXPECT_EQ(s.host->growths, 1);
        if (capped) {
            EXPECT_TRUE(s.peaksAt(4, 5).empty()) << "beyond a capped image nothing is stored";
            EXPECT_EQ(s.host->image.DibPixelHeight(), 5);
            continue;
        }
        // The peak is on row 5 and half of the 5 visible rows is 2, so row 7 becomes the last one
        // and the height 8.
        EXPECT_EQ(s.host->image.DibPixelHeight(), 8) << "half the visible rows beyond the peak";
        EXPECT_EQ(s.peaksAt(4, 5).size(), 1u);
        EXPECT_EQ(s.host->pixel(4, 5), s.depthIndex(20.0f));
        EXPECT_EQ(s.host->pixel(4, 7), cscan::kEmpty);
        EXPECT_GE(s.window.count(vaxomsg::PeScanUpdate), 1) << "the view follows the grown image";
    }
}

TEST(PeAcquisition, AStopDuringABlockEndsItAfterTheCurrentRecord) {
    Scan s;
    std::vector<BYTE> bytes;
    std::vector<Record> r;
    for (LONG x = 0; x < 8; ++x) {
        auto f = firing(bytes, {20}, x, 2);
        // Each record is a firing of its own, so a stop after one of them leaves no firing half
        // read.
        f[0].sequence = int(x) + 1;
        r.push_back(f[0]);
    }
    // The hook runs on the worker's own thread, so it only requests the stop; Stop itself is
    // called from the test once the worker has reported its end.
    s.hw.push(r, bytes, [&](size_t k) {
        if (k == 3)
            s.acq.SetStop();
    });
    s.run();
    ASSERT_TRUE(s.window.waitFor(vaxomsg::PeScanTerm));
    s.acq.Stop();
    // The stop comes while record 3 is being fetched. That record is still stored, so columns 0 to
    // 3 have a peak and 4 to 7 none.
    for (int x = 0; x < 8; ++x)
        EXPECT_EQ(s.peaksAt(x, 2).size(), x <= 3 ? 1u : 0u) << "column " << x;
    // Two stop requests still lead to a single disarm.
    EXPECT_EQ(s.hw.disarms, 1);
}

TEST(PeAcquisition, AWorkerNeverReleasedEndsThroughTheStopPass) {
    Scan s;
    std::vector<BYTE> bytes;
    {
        auto records = firing(bytes, {20}, 4, 1);
        s.hw.push(records, bytes);
    }
    ASSERT_TRUE(s.acq.Start(s.cfg));
    // Stop must also wake a worker that is still waiting for its release, or it would wait for a
    // thread that never ends.
    s.acq.Stop(); // the view went before its first layout
    EXPECT_FALSE(s.acq.HasThread());
    // The hardware is disarmed and the end is reported even though the loop never read a block.
    EXPECT_EQ(s.hw.disarms, 1);
    EXPECT_EQ(s.hw.events().find('B'), std::string::npos) << "nothing read";
    QCoreApplication::sendPostedEvents(&s.window);
    EXPECT_EQ(s.window.count(vaxomsg::PeScanTerm), 1);
}

TEST(PeAcquisition, RefreshesNameTheCellsPainted) {
    Scan s;
    std::vector<BYTE> bytes;
    auto a = firing(bytes, {20}, 1, 1);
    auto b = firing(bytes, {30}, 6, 3);
    // A different sequence number makes this a second firing, at another cell.
    b[0].sequence = 2;
    s.hw.push({a[0], b[0]}, bytes);
    s.run();
    ASSERT_TRUE(s.window.waitFor(PeAcquisition::RefreshMessage()));
    // The worker adds to the pending refresh, so it is taken under the shared lock.
    std::lock_guard<std::recursive_mutex> g(s.lock);
    const PeRefresh r = s.acq.TakeRefresh();
    EXPECT_TRUE(r.hasCells);
    // The rectangle spans both cells, (1, 1) and (6, 3), and its right and bottom edges are
    // exclusive: 6 + 1 = 7 and 3 + 1 = 4.
    EXPECT_EQ(r.cells, CRect(1, 1, 7, 4));
    EXPECT_FALSE(s.acq.TakeRefresh().hasCells) << "taken once";
}

namespace {

// A hardware object of the corrosion tests: SetChannelGain notes the gain and whether another thread
// could take the frame's lock meanwhile.
class GainQuibo : public ScriptedQuibo {
public:
    BOOL SetChannelGain(CUTContext* context, int, int channel) override {
        // The hardware counts channels from 0 and the context from 1.
        gains.push_back(context->GetChannel(channel + 1)->GetGain());
        bool free = false;
        // The attempt needs another thread, because a recursive mutex lets the thread that already
        // holds it lock it again.
        std::thread t([&] {
            free = frameLock->tryLock();
            if (free)
                frameLock->unlock();
        });
        // Joining first makes it valid to read the result without a lock.
        t.join();
        // Stays set once the lock was found free, so one unprotected gain change among several is
        // enough to fail the test.
        frameFree = frameFree || free;
        return TRUE;
    }
    // Must be set before the worker starts, as SetChannelGain uses it without a check.
    QRecursiveMutex* frameLock = nullptr;
    std::vector<float> gains;
    bool frameFree = false;
};

} // namespace

TEST(PeCorrosionLoop, DegreesWrapAndPositionsFallInTheCellOfTheirExactDistance) {
    EXPECT_FLOAT_EQ(PeAcquisition::WrapDegrees(-10.0f), 350.0f);
    EXPECT_FLOAT_EQ(PeAcquisition::WrapDegrees(725.0f), 5.0f);
    // Near 1e9 neighbouring floats are 64 apart, so taking off 360 again and again would round
    // each time; the result has to be the exact remainder.
    EXPECT_FLOAT_EQ(PeAcquisition::WrapDegrees(1.0e9f), std::fmod(1.0e9f, 360.0f));

    PeAcquisition::Config cfg;
    cfg.technique = 10;
    // 100 counts per unit turn the counts 270 and 150 into 2.7 and 1.5.
    cfg.plan.cX = 100.0f;
    cfg.plan.cY = 100.0f;
    cfg.plan.fastIndex = 0;
    cfg.plan.slowIndex = 1;
    UTGridFrame g;
    g.m_XStart = 0.0f;
    g.m_XStep = 0.5f;
    g.m_YStart = 0.0f;
    g.m_YStep = 1.0f;
    LONG counts[QUIBO_MAX_ENCODERS] = {270, 150};
    PeAcquisition::Point p = PeAcquisition::CorrosionPoint(cfg, g, counts);
    // 2.7 / 0.5 is 5.4, so column 5. Positions are cut down and not rounded, which row 1 for a
    // position of 1.5 confirms.
    EXPECT_EQ(p.column, 5) << "2.7 at steps of 0.5 from 0";
    EXPECT_EQ(p.row, 1);
    // A reversed axis counts down from its start.
    g.m_XStart = 10.0f;
    // The distance and the step are both negative, so the column is positive: (2.7 - 10) / -0.5 =
    // 14.6, column 14.
    g.m_XStep = -0.5f;
    p = PeAcquisition::CorrosionPoint(cfg, g, counts);
    EXPECT_EQ(p.column, 14);
    EXPECT_EQ(p.rawX, 7);
    counts[0] = 1100; // beyond the start of the reversed axis
    // 11.0 lies two steps before the start, yet the result is -1: it marks a point off the grid
    // and is not a computed column.
    EXPECT_EQ(PeAcquisition::CorrosionPoint(cfg, g, counts).column, -1);
    // The scale is a divisor, so zero must be caught before it is used.
    cfg.plan.cX = 0.0f; // no counts per unit: nowhere
    EXPECT_EQ(PeAcquisition::CorrosionPoint(cfg, g, counts).column, -1);

    cfg.technique = 5;
    // Camera counts are divided by the block size, not by the counts per unit: 100 / 16 gives
    // column 6 and 40 / 16 gives row 2.
    cfg.blockSize = 16;
    LONG camera[QUIBO_MAX_ENCODERS] = {1023, 40};
    p = PeAcquisition::CorrosionPoint(cfg, g, camera);
    EXPECT_EQ(p.column, -1);
    // The row is invalid too, although 40 alone would be a usable count.
    EXPECT_EQ(p.row, -1) << "a camera count of 1023 is no spot";
    camera[0] = 100;
    p = PeAcquisition::CorrosionPoint(cfg, g, camera);
    EXPECT_EQ(p.column, 6);
    EXPECT_EQ(p.row, 2);
}

TEST(PeCorrosionLoop, DrawsAreThrottledToOneIn40MsWhileTheSingleChannelLoopRuns) {
    // The switch is static and shared by the whole process, so the test turns it off again below.
    PeDrawThrottle::SetOn(true);
    int allowed = 0;
    // 40 draws are tried. At one per 40 ms those at 1000, 1040, 1080, 1120 and 1160 pass, which
    // makes 5; the lower limit of 4 allows for a first draw held back by an earlier one.
    for (DWORD t = 1000; t < 1200; t += 5)
        allowed += PeDrawThrottle::Allowed(true, t) ? 1 : 0;
    EXPECT_LE(allowed, 5) << "200 ms of draws every 5 ms";
    EXPECT_GE(allowed, 4);
    EXPECT_TRUE(PeDrawThrottle::Allowed(false, 1201)) << "a view without a scan thread draws";
    PeDrawThrottle::SetOn(false);
    // With the switch off, a view with a scan thread draws again at once.
    EXPECT_TRUE(PeDrawThrottle::Allowed(true, 1202));
}

TEST(PeCorrosionLoop, GainStepsApplyOnceUnderTheFramesLockAndAStopEndsTheLoop) {
    Scan s;
    // These objects are declared after s and so are destroyed before it; the worker uses them and
    // must be stopped before the test returns.
    GainQuibo hw;
    QRecursiveMutex frame;
    hw.frameLock = &frame;
    CUTContext& c = *s.doc.GetUTContext();
    c.GetChannel(1)->SetGain(30.0f);
    std::atomic<int> overwrite{0}, del{0};
    // Each step is 1 dB, so a gain of 30 becomes 32.
    int gainStep = 2; // Gain Up twice before the worker's first pass
    s.cfg.hw = &hw;
    s.cfg.procedure = PeAcquisition::Corrosion;
    s.cfg.technique = 10;
    s.cfg.context = &c;
    s.cfg.overwrite = &overwrite;
    s.cfg.deletePoint = &del;
    s.cfg.gainStep = &gainStep;
    s.cfg.frameLock = &frame;
    ASSERT_TRUE(s.acq.Start(s.cfg));
    s.acq.Release();
    // Two log entries show that the loop is running and has passed the point where it applies gain
    // steps.
    ASSERT_TRUE(waitUntil([&] { return hw.events().size() >= 2; }, 10000));
    EXPECT_TRUE(PeDrawThrottle::IsOn());
    s.acq.Stop();
    EXPECT_FALSE(PeDrawThrottle::IsOn()) << "cleared at the loop's end";
    EXPECT_EQ(hw.gains, std::vector<float>{32.0f}) << "+2 dB once on every enabled channel";
    EXPECT_FALSE(hw.frameFree) << "the frame's lock is held while gains change";
    // The worker takes the steps and sets the counter back to 0; otherwise the next pass would
    // apply them again.
    EXPECT_EQ(gainStep, 0);
    EXPECT_EQ(hw.disarms, 1);
    QCoreApplication::sendPostedEvents(&s.window);
    EXPECT_EQ(s.window.count(vaxomsg::PeScanTerm), 1);
}

TEST(PeCorrosionLoop, ACameraPollWithoutASpotShowsNoPositionAndNoLight) {
    Scan s;
    // Set before the start: 1023 is the camera's "no spot" value, and the valid Y count must not
    // produce a position by itself.
    s.hw.posX = 1023;
    s.hw.posY = 40;
    CUTContext& c = *s.doc.GetUTContext();
    std::atomic<int> overwrite{0}, del{0};
    std::vector<std::pair<int, QString>> texts;
    CMfcThreadComm status;
    status.SetWnd(&s.window);
    // The address of texts also serves as the key under which the sink is removed. The sink refers
    // to this local list, so it must be removed before the test ends.
    CMfcThreadComm::SetStatusSink([&](int pane, const QString& text) { texts.emplace_back(pane, text); }, &texts);
    s.cfg.procedure = PeAcquisition::Corrosion;
    s.cfg.technique = 5;
    s.cfg.blockSize = 1;
    s.cfg.context = &c;
    s.cfg.overwrite = &overwrite;
    s.cfg.deletePoint = &del;
    s.cfg.status = &status;
    s.cfg.plan.simulated = false;
    ASSERT_TRUE(s.acq.Start(s.cfg));
    s.acq.Release();
    ASSERT_TRUE(s.window.waitFor(CMfcThreadComm::GetMessage()));
    s.acq.Stop();
    // Handled after the stop, so no further text can arrive while the panes are checked.
    status.ProcessThreadCommMsg(0, 0);
    CMfcThreadComm::RemoveStatusSink(&texts);
    // A pane may be written several times, so the last text counts; a pane never written gives an
    // empty string.
    auto shown = [&](int pane) {
        QString last;
        for (const auto& t : texts)
            if (t.first == pane)
                last = t.second;
        return last;
    };
    // The labels appear without a value, so a missing spot shows neither an old position nor a
    // made-up one.
    EXPECT_EQ(shown(5), QStringLiteral("Pos:"));
    EXPECT_EQ(shown(2), QStringLiteral("Led:"));
    // The overwrite flag is 0, which the pane shows as insert mode.
    EXPECT_EQ(shown(1), QStringLiteral("Insert"));
    EXPECT_EQ(shown(3), QStringLiteral("Depth:"));
}
