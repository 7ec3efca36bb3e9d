// The line-scan worker against a scripted hardware object: the position index of a record, display
// mode 5's reference echo, over-write clearing, the record-counting "Simulate" drive, waveform rows,
// the reverse banner, the stall pause, and the stop paths (end of the axis, a stop request, an abort).
#include "linescan/CLineDoc.h"
#include "linescan/CLineEchodynamicPlot.h"
#include "linescan/CLinePeakPlot.h"
#include "linescan/CLineRFPlot.h"
#include "linescan/LineAcquisition.h"
#include "linescan/tests/LineScriptedHardware.h"
#include "linescan/tests/LineTestHost.h"
#include "linescan/tests/LineTestSetup.h"
#include "tofd/tests/TofdAcquisitionWindow.h"

#include "testsupport/QtTestSupport.h"

#include "outside/corvat/CUTContext.h"
#include "outside/corvat/CUTTofd.h"
#include "outside/quibo/CMotor.h"
#include "shell/CMtrStallHandler.h"
#include "shell/VaxoMessages.h"

#include <gtest/gtest.h>

#include <memory>

namespace {
// Initialised at namespace scope, so the application is obtained before main runs the tests.
QApplication* const app = testQtApp();

// A motor that answers success to every command and moves nothing; GetPosition leaves its output
// untouched. Only Goto and Stop are counted, in atomics, because the worker can call them while
// the test thread reads the counts.
class StopMotor : public CMotor {
public:
    BOOL Init() override { return TRUE; }
    BOOL Configure(CUTContext*, int) override { return TRUE; }
    BOOL GetPosition(int, LONG*) override { return TRUE; }
    BOOL SetPosition(int, LONG) override { return TRUE; }
    BOOL Jog(int, int) override { return TRUE; }
    BOOL Goto(int, LONG) override {
        ++gotos;
        return TRUE;
    }
    BOOL Stop(int) override {
        ++stops;
        return TRUE;
    }
    BOOL GetLimits(int, int*, int*) override { return TRUE; }
    BOOL IsStepDrive() const override { return FALSE; }
    std::atomic<int> gotos{0}, stops{0};
};

// A line scan from 10 in steps of 1 over 10 positions at 100 counts per unit: channel 1 peaks and
// channel 2 echodynamic (gate 1 in µs at 1 MHz over 0..100), channel 3 an RF column of 4 samples.
class Worker : public ::testing::Test {
protected:
    // Builds the document first, then the plots, then the worker's configuration that points at
    // both. Nothing is started here, so a test can still change cfg or the gates before it calls
    // run().
    void SetUp() override {
        CUTContext& c = *doc.GetUTContext();
        c.SetupDefaults(UT_LINE_SCAN);
        microsecondGate(*c.GetChannel(1), 0.0f, 100.0f, 2);
        microsecondGate(*c.GetChannel(2), 0.0f, 100.0f, 3);
        c.GetChannel(3)->GetGate(1)->SetDisplayMode(1);
        c.GetChannel(4)->GetGate(1)->SetDisplayMode(7);
        // The channel tables are refreshed after the gates are set; a test that changes a display
        // mode before run() has to refresh them again.
        doc.UpdateChannelTables();
        UTFn4& store = *doc.GetPeaks();
        store.m_YStart = 10.0f;
        store.m_YEnd = 20.0f;
        store.m_YStep = 1.0f;
        store.SetInitSize(10);
        host.doc = &doc;
        peaks.Attach(&host, 10, 1, 2);
        echo.Attach(&host, 10, 2, 3);
        rf.Attach(&host, 10, 3, 1);
        // Reuses the channel's waveform record when the defaults already made one, and creates it
        // otherwise. It holds 10 rows of 4 samples, one row for each position.
        CUTTofd* tofd = c.GetChannel(3)->GetTofdInfo() ? c.GetChannel(3)->GetTofdInfo()
                                                       : c.GetChannel(3)->CreateTofdInfo();
        ASSERT_TRUE(tofd && tofd->AllocSamples(10, 4));
        rf.m_pTofd = tofd;
        cfg.hw = &hw;
        cfg.doc = &doc;
        cfg.context = &c;
        cfg.plots = {&peaks, &echo, &rf};
        cfg.target = &window;
        cfg.plan.start = 10.0f;
        cfg.plan.end = 20.0f;
        cfg.plan.step = 1.0f;
        cfg.plan.qpu = 100.0f;
        cfg.plan.positions = 10;
        cfg.plan.channels = 4;
        // The worker's clock is the tick member, so time passes for it only when a test raises the
        // value.
        cfg.ticks = [this] { return tick.load(); };
    }
    // Stops the worker before the fixture's members are destroyed, since the configuration points
    // at the plots, the window and the hardware object held here.
    void TearDown() override { acq.Stop(); }
    // A failed ASSERT_TRUE leaves only this helper, so Release is skipped but the calling test
    // goes on.
    void run() {
        ASSERT_TRUE(acq.Start(cfg));
        acq.Release();
    }
    // Waits for the end message; the worker has joined its hardware calls then.
    bool ended() {
        if (!window.waitFor(vaxomsg::LineTerm))
            return false;
        acq.Stop();
        return true;
    }
    std::vector<LineRefresh> refreshes() const {
        std::vector<LineRefresh> r;
        for (const Posted& p : window.posted)
            if (p.message == LineAcquisition::RefreshMessage())
                r.push_back(LineAcquisition::DecodeRefresh(p.wParam, p.lParam));
        return r;
    }
    // A row that the store does not hand out counts as empty, so tests can ask for a position
    // without checking for null.
    int storedAt(int row) {
        UTFn3* r = doc.GetPeaks()->Get(row);
        return r ? r->GetNumPeaks() : 0;
    }
    // Converts a position to encoder counts: 10.5 becomes 1050. Rounding keeps a float product
    // just below a whole number from losing a count.
    LONG at(float position) { return LONG(std::lround(position * 100.0f)); }

    CLineDoc doc;
    LineTestHost host{1.0f};
    CLinePeakPlot peaks;
    CLineEchodynamicPlot echo;
    CLineRFPlot rf;
    ScriptedQuibo hw;
    Window window;
    // The lock and the two flags stand before acq because its constructor takes them. Members are
    // destroyed in reverse order, so acq also goes before them.
    std::recursive_mutex lock;
    std::atomic<int> pause{0}, stop{0};
    std::atomic<DWORD> tick{0};
    LineAcquisition acq{lock, pause, stop};
    LineAcquisition::Config cfg;
};

} // namespace

TEST_F(Worker, RecordsBecomeHitsAndWaveformRowsAtTheirPositionIndex) {
    run();
    hw.push({{QUIBO_REC_PEAK, 1, at(10.5f), peakPayload(-127, 20)}, // start + step/2: index 1
             {QUIBO_REC_PEAK, 2, at(10.5f), peakPayload(64, 20)},
             {QUIBO_REC_ASCAN, 3, at(12.0f), ascanPayload({5, -6})}, // short: the rest zero-filled
             {QUIBO_REC_PEAK, 1, at(20.0f), peakPayload(10, 20)}});  // index 10: the end
    // The record at 20.0 has index (20 - 10) / 1 = 10, one past the last of the 10 positions, and
    // that ends the scan without a stop request from the test.
    ASSERT_TRUE(ended());
    EXPECT_EQ(stop.load(), 1);
    EXPECT_EQ(storedAt(1), 2) << "both peaks of position 1";
    EXPECT_EQ(storedAt(0), 0);
    ASSERT_EQ(echo.m_pValues.size(), 10u);
    // Amplitude 64 of 127 is 50 percent, truncated.
    EXPECT_EQ(echo.m_pValues[1], 50);
    // Row 2 starts at element 2 * 4 = 8. The payload carried two samples, so element 10 must read
    // zero.
    EXPECT_EQ(rf.m_pTofd->m_pData[2 * 4 + 0], 5);
    EXPECT_EQ(rf.m_pTofd->m_pData[2 * 4 + 1], -6);
    EXPECT_EQ(rf.m_pTofd->m_pData[2 * 4 + 2], 0);
    EXPECT_FALSE(rf.IsRendered(2));
    EXPECT_GE(hw.disarms.load(), 1);
    EXPECT_EQ(acq.RowsReached(), 0x7FFFFFFF) << "every row may be painted once the scan ended";
}

TEST_F(Worker, DisplayModeFiveTakesTheFirstRecordOfAFiringAsItsReference) {
    doc.GetUTContext()->GetChannel(1)->GetGate(1)->SetDisplayMode(5);
    // The mode was changed after SetUp had built the tables, so they are built again before the
    // worker starts.
    doc.UpdateChannelTables();
    run();
    hw.push({{QUIBO_REC_PEAK, 1, at(11.0f), peakPayload(100, 100)}, // reference of the firing
             {QUIBO_REC_PEAK, 2, at(11.0f), peakPayload(100, 130)},
             {QUIBO_REC_PEAK, 1, at(12.0f), peakPayload(100, 100)}, // a firing with its reference only
             {QUIBO_REC_PEAK, 1, at(20.0f), peakPayload(100, 100)},
             {QUIBO_REC_PEAK, 2, at(20.0f), peakPayload(10, 120)}});
    ASSERT_TRUE(ended());
    // Two records were pushed at 11.0 but one hit is stored: the first, at time 100, serves as the
    // reference, and the second, at 130, is stored as 130 - 100 = 30.
    ASSERT_EQ(storedAt(1), 1);
    EXPECT_EQ(doc.GetPeaks()->Get(1)->Get(0)->m_Time, 30) << "the time after the reference echo";
    // The firing at 12.0 had nothing after its reference, so its row stays empty.
    EXPECT_EQ(storedAt(2), 0);
}

TEST_F(Worker, OverwriteForgetsAPositionScannedAgain) {
    acq.SetOverwrite(true);
    run();
    hw.push({{QUIBO_REC_PEAK, 2, at(12.0f), peakPayload(127, 20)},
             {QUIBO_REC_PEAK, 2, at(13.0f), peakPayload(127, 20)},
             {QUIBO_REC_PEAK, 2, at(12.0f), peakPayload(64, 20)}, // back over position 2
             {QUIBO_REC_PEAK, 1, at(20.0f), peakPayload(10, 20)}});
    ASSERT_TRUE(ended());
    // The first pass left 100 percent here. Reading 50 shows that the lower second amplitude
    // replaced it and was not held back by the larger one.
    EXPECT_EQ(echo.m_pValues[2], 50) << "the old amplitude was cleared first";
    // Position 3 was passed once, so going back over position 2 must leave its value alone.
    EXPECT_EQ(echo.m_pValues[3], 100);
    UTFn3* row = doc.GetPeaks()->Get(2);
    ASSERT_TRUE(row);
    // Over-writing does not remove the earlier hit from the row: both are still stored, and the
    // flag tells them apart.
    ASSERT_EQ(row->GetNumPeaks(), 2);
    int filtered = 0;
    for (const UTFn2& p : row->Peaks())
        filtered += (p.m_Flags & PEAK_FILTERED) ? 1 : 0;
    EXPECT_EQ(filtered, 1) << "the first pass's hit is filtered, the new one kept";
}

TEST_F(Worker, SimulateCountsRecordsIntoPositions) {
    cfg.plan.simulate = true;
    // Records 0 to 3 belong to position 0, 4 to 7 to position 1 and 8 to 11 to position 2.
    cfg.plan.countingChannel = 0; // every N = 4 records advance one position
    run();
    std::vector<Record> records;
    for (int i = 0; i < 12; ++i) // each record its own firing (apart in the buffer)
        records.push_back({QUIBO_REC_PEAK, 2, LONG(i), peakPayload(127, 20)});
    hw.push(records);
    // The wait can end on the first hit of position 2, so the exact counts are read only after
    // Stop.
    ASSERT_TRUE(waitUntil([&] { return storedAt(2) > 0; }, 5000));
    acq.Stop();
    EXPECT_EQ(storedAt(0), 4);
    EXPECT_EQ(storedAt(1), 4);
    EXPECT_EQ(storedAt(2), 4);

    EXPECT_EQ(LineAcquisition::CountingChannel(*doc.GetUTContext()), 3) << "the lowest waveform channel";
    // With channel 4 in mode 7 the answer was channel 3. In mode 0 channel 4 qualifies itself and
    // is preferred over the lower channel.
    doc.GetUTContext()->GetChannel(4)->GetGate(1)->SetDisplayMode(0);
    EXPECT_EQ(LineAcquisition::CountingChannel(*doc.GetUTContext()), 4) << "channel N when it is one";
}

TEST_F(Worker, BehindTheStartShowsReverseAndStoresNothing) {
    // 5.0 lies before the start at 10.0, and the encoder is set before run() so the worker begins
    // in reverse.
    hw.encoder = at(5.0f);
    run();
    hw.push({{QUIBO_REC_PEAK, 2, at(5.0f), peakPayload(127, 20)}});
    ASSERT_TRUE(waitUntil(
        [&] {
            for (const LineRefresh& r : refreshes())
                if (r.reverse)
                    return true;
            return false;
        },
        5000));
    // Encoder and record move into the scan before the clock is advanced, so the repaint that
    // falls due can already report the reverse as cleared.
    hw.encoder = at(11.0f);
    hw.push({{QUIBO_REC_PEAK, 2, at(11.0f), peakPayload(127, 20)}});
    tick += 1000; // the next repaint is due
    ASSERT_TRUE(waitUntil(
        [&] {
            for (const LineRefresh& r : refreshes())
                if (r.reverseCleared)
                    return true;
            return false;
        },
        5000));
    acq.Stop();
    EXPECT_EQ(storedAt(1), 1) << "only the record after the reverse";
    // Position 11.0 is index 1; the neighbouring rows must not have caught the record taken at
    // 5.0.
    for (int r : {0, 2, 3})
        EXPECT_EQ(storedAt(r), 0);
}

TEST_F(Worker, PauseStallAndAbort) {
    StopMotor motor;
    CMtrStallHandler stall;
    doc.GetUTContext()->GetManip()->GetAxis(0)->SetDriveType(DRIVE_MOTOR);
    // The clock gets its starting value before the stall handler and the worker first read it.
    tick = 1000;
    stall.SetTickSource([this] { return tick.load(); });
    cfg.motor = &motor;
    cfg.motorAxis = 0;
    cfg.stall = &stall;
    run();
    // The axis never moves: after the stall time the worker pauses and posts the stall.
    for (int i = 0; i < 200 && window.count(vaxomsg::LineStall) == 0; ++i) {
        // Each round adds 1000 ticks but waits at most 50 ms of real time, and the loop gives up
        // after 200 rounds.
        tick += 1000;
        window.waitFor(vaxomsg::LineStall, 50);
    }
    ASSERT_GE(window.count(vaxomsg::LineStall), 1);
    EXPECT_EQ(pause.load(), 1);
    ASSERT_TRUE(waitUntil([&] { return hw.pauses.load() >= 1; }, 5000)) << "the hardware is paused";
    EXPECT_GE(motor.stops.load(), 1);
    // An abort: the motor is stopped, not driven to the end.
    const int gotos = motor.gotos.load();
    // The abort value is set before Wake, so the paused worker finds it when it looks again.
    stop = 2;
    acq.Wake();
    ASSERT_TRUE(ended());
    // The count taken before the abort must not grow, which shows that no drive to the end was
    // started.
    EXPECT_EQ(motor.gotos.load(), gotos);
    EXPECT_EQ(stop.load(), 2) << "the stop request keeps the abort";
}

TEST_F(Worker, AStopRequestEndsTheScanAndDrivesTheMotorToTheEnd) {
    StopMotor motor;
    cfg.motor = &motor;
    cfg.motorAxis = 0;
    run();
    ASSERT_TRUE(waitUntil([&] { return motor.gotos.load() >= 0 && acq.IsRunning(); }, 5000));
    acq.Stop();
    EXPECT_EQ(window.count(vaxomsg::LineTerm), 0) << "posted, not yet delivered";
    // Stop has returned with the end message still in the queue; delivering the window's events by
    // hand makes it countable.
    QCoreApplication::sendPostedEvents(&window);
    EXPECT_EQ(window.count(vaxomsg::LineTerm), 1);
    EXPECT_GE(motor.gotos.load(), 1) << "a normal stop finishes at the end position";
    EXPECT_GE(motor.stops.load(), 1);
}
