// The pulse-echo document: peak conversion, scan extent, grid size, thickness statistics, the offline
// filter with its progress window, refusing to close while scanning, and a scan file holding a record
// of a channel its set-up lacks, loaded, rendered and saved back.
#include "PeakFixture.h"

#include "pulseecho/CPulseEchoDoc.h"
#include "pulseecho/CPulseEchoView.h"
#include "pulseecho/CscanImage.h"

#include "shell/ScanStart.h"

#include "outside/corvat/CUTContext.h"
#include "outside/vunlib/CVunDIB.h"
#include "outside/widgora/CMfcProgressWnd.h"
#include "platform/MessageBox.h"
#include "platform/RegisteredMessage.h"

#include <QApplication>
#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <thread>

namespace {

// QApplication keeps references to argc and argv, so they are static and outlive it. The object is
// created once and not deleted, which avoids tearing down Qt during the destruction of statics.
QApplication& qtApp() {
    static int argc = 1;
    static char name[] = "vaxo_pulseecho_doc_test";
    static char* argv[] = {name, nullptr};
    static auto* app = new QApplication(argc, argv);
    return *app;
}

// Forces the application object into being during static initialisation, before the first test
// creates a view or a progress window.
const QApplication& g_app = qtApp();

// A single-channel corrosion set-up whose channel 1 counts gate 1 in µs at 1 MHz, so a record's time
// in clocks is its converted time; receive probe at offset (2, 3); plate 10 thick.
void setupChannel(CUTContext& c, int technique = UT_CORR_ENC) {
    // The defaults come first so that the settings below replace them and not the other way round.
    c.SetupDefaults(technique);
    c.GetGeometry()->SetPlateThickness(10.0f);
    UTFn7* ch = c.GetChannel(1);
    ch->SetUnits(GATE_US);
    ch->SetDigFreq(1.0f);
    CUTProbe* rx = ch->GetRxProbeInfo();
    rx->SetShoeDelay(0.0f);
    rx->SetOffsetX(2.0f);
    rx->SetOffsetY(3.0f);
    rx->SetAngle(0.0f);
    CUTGate* g = ch->GetGate(1);
    g->SetGateStart(0.0f);
    g->SetGateWidth(100.0f);
    g->SetDisplayMode(2);
}

// A record as the scanner delivers it, not yet converted. At scan position (10, 20), the probe
// offset of (2, 3) puts it at plate position (12, 23) when the probe has no angle. The default
// amplitude of 127 converts to 100.
UTFn2 raw(int8_t channel, uint16_t time, uint8_t amplitude = 127, uint8_t flags = PEAK_HIT) {
    UTFn2 p{};
    p.m_ChannelID = channel;
    p.m_Flags = flags;
    p.m_Amplitude = amplitude;
    p.m_Time = time;
    p.m_ScanX = 10.0f;
    p.m_ScanY = 20.0f;
    return p;
}

constexpr float kS45 = 7.0710678f; // sin 45° x 10

// Notes WM_COMMAND messages posted to a window.
class CommandSpy : public QObject {
public:
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == WinMessageEvent::eventType()) {
            auto* m = static_cast<WinMessageEvent*>(e);
            if (m->message == WM_COMMAND)
                commands.push_back(UINT(m->wParam));
        }
        // The message is only noted; answering false lets the view handle it as usual.
        return false;
    }
    std::vector<UINT> commands;
};

} // namespace

// One peak at a time goes through the conversion: amplitude scaled to percent, time turned into a
// depth, the gate checked, and the probe's offset, angle and skew applied to the position.
TEST(CPulseEchoDoc, PeakToPlateConvertsByProbeAndGate) {
    struct Case {
        const char* name;
        float angle, skew;
        BOOL skip;
        int mode;
        float gateStart, gateWidth;
        UTFn2 in;
        bool accepted;
        float plateX, plateY, depth;
        int amplitude;
    };
    // With a plate 10 thick, the skip fold turns 15 into 20 - 15 = 5 and 25 into 25 - 20 = 5,
    // while 10 stays. A gate of 20 with width 30 accepts 20 and 50 but not 19 or 51. In display
    // mode 5 the time is measured against the width alone, so 0 to 30 pass. A skew that is no
    // multiple of 90 falls to the one below: 45 acts as 0 and 180.9 as 180.
    const Case cases[] = {
        {"0-degree probe", 0, 0, FALSE, 2, 0, 100, raw(1, 7), true, 12, 23, 7, 100},
        {"45 degrees, skew 90", 45, 90, FALSE, 2, 0, 100, raw(1, 10), true, 12, 23 + kS45, kS45, 100},
        {"45 degrees, skew 45 as skew 0", 45, 45, FALSE, 2, 0, 100, raw(1, 10), true, 12 + kS45, 23, kS45, 100},
        {"45 degrees, skew 180", 45, 180.9f, FALSE, 2, 0, 100, raw(1, 10), true, 12 - kS45, 23, kS45, 100},
        {"45 degrees, skew 270", 45, 270, FALSE, 2, 0, 100, raw(1, 10), true, 12, 23 - kS45, kS45, 100},
        {"skip fold of 15", 0, 0, TRUE, 2, 0, 100, raw(1, 15), true, 12, 23, 5, 100},
        {"skip fold of 25", 0, 0, TRUE, 2, 0, 100, raw(1, 25), true, 12, 23, 5, 100},
        {"skip: 10 is not folded", 0, 0, TRUE, 2, 0, 100, raw(1, 10), true, 12, 23, 10, 100},
        {"no signal", 0, 0, FALSE, 2, 20, 30, raw(1, 500, 90, PEAK_NOSIGNAL), true, 12, 23, -1, 124},
        {"diff mode: time 0", 0, 0, FALSE, 5, 20, 30, raw(1, 0), true, 12, 23, 0, 100},
        {"diff mode: the gate length", 0, 0, FALSE, 5, 20, 30, raw(1, 30), true, 12, 23, 30, 100},
        {"diff mode: beyond the gate length", 0, 0, FALSE, 5, 20, 30, raw(1, 31), false, 0, 0, 0, 100},
        {"before the gate", 0, 0, FALSE, 2, 20, 30, raw(1, 19, 64), false, 0, 0, 0, 50},
        {"at the gate start", 0, 0, FALSE, 2, 20, 30, raw(1, 20, 64), true, 12, 23, 20, 50},
        {"at the gate end", 0, 0, FALSE, 2, 20, 30, raw(1, 50), true, 12, 23, 50, 100},
        {"after the gate", 0, 0, FALSE, 2, 20, 30, raw(1, 51), false, 0, 0, 0, 100},
        {"a channel the set-up lacks", 0, 0, FALSE, 2, 0, 100, raw(9, 7), false, 0, 0, 0, 127},
    };
    for (const Case& c : cases) {
        CPulseEchoDoc doc;
        setupChannel(*doc.GetUTContext());
        UTFn7* ch = doc.GetUTContext()->GetChannel(1);
        ch->GetRxProbeInfo()->SetAngle(c.angle);
        ch->GetRxProbeInfo()->SetSkew(c.skew);
        ch->SetFlags(c.skip ? 1 : 0);
        ch->GetGate(1)->SetDisplayMode(c.mode);
        ch->GetGate(1)->SetGateStart(c.gateStart);
        ch->GetGate(1)->SetGateWidth(c.gateWidth);
        // The conversion reads tables built from the set-up, so they are built after the last
        // channel setting; a later change would not show without a rebuild.
        ASSERT_TRUE(doc.BuildSpeedUps());
        UTFn2 p = c.in;
        EXPECT_EQ(doc.PeakToPlate(p), c.accepted ? TRUE : FALSE) << c.name;
        // Refused peaks are checked here too. One outside the gate has its amplitude scaled
        // already (64 becomes 50), while one of an unknown channel keeps its raw 127.
        EXPECT_EQ(p.m_Amplitude, c.amplitude) << c.name;
        EXPECT_EQ(p.m_Time, c.in.m_Time) << c.name;
        EXPECT_EQ(p.m_Flags, c.in.m_Flags) << c.name;
        // A refused peak has no defined position to compare.
        if (!c.accepted)
            continue;
        EXPECT_NEAR(p.m_PlateX, c.plateX, 1e-4) << c.name;
        EXPECT_NEAR(p.m_PlateY, c.plateY, 1e-4) << c.name;
        EXPECT_NEAR(p.m_Depth, c.depth, 1e-4) << c.name;
    }
}

// Records hold the channel ID in a signed byte, so channel 200 arrives as -56. Used as an index
// without conversion to unsigned it would point before the start of the table.
TEST(CPulseEchoDoc, ChannelIdsIndexAsUnsignedBytes) {
    CPulseEchoDoc doc;
    CUTContext& c = *doc.GetUTContext();
    setupChannel(c);
    UTFn7 high = *c.GetChannel(1);
    // The copy differs from channel 1 only in its X offset, so the expected 10 + 40 = 50 shows
    // that the tables of channel 200 were used.
    high.GetRxProbeInfo()->SetOffsetX(40.0f);
    ASSERT_TRUE(c.SetChannelInfo(200, high));
    doc.BuildSpeedUps();
    UTFn2 p = raw(int8_t(uint8_t(200)), 7);
    ASSERT_TRUE(doc.PeakToPlate(p));
    EXPECT_FLOAT_EQ(p.m_PlateX, 50.0f);
    EXPECT_EQ(doc.SpeedUp(int8_t(-56)), doc.SpeedUp(int8_t(uint8_t(200))));
    EXPECT_EQ(doc.SpeedUp(5), nullptr);

    // On an array axis the first plate coordinate is the channel ID.
    c.GetManip()->GetAxis(0)->SetDriveType(DRIVE_ARRAY);
    doc.BuildSpeedUps();
    EXPECT_TRUE(doc.m_bArrayAxis);
    // The conversion changes the record in place, so a fresh one is needed for the second run.
    p = raw(int8_t(uint8_t(200)), 7);
    ASSERT_TRUE(doc.PeakToPlate(p));
    EXPECT_FLOAT_EQ(p.m_PlateX, 200.0f);

    // A rebuild forgets channels the set-up no longer has.
    ASSERT_TRUE(c.RemoveChannel(200));
    doc.BuildSpeedUps();
    EXPECT_EQ(doc.SpeedUp(int8_t(uint8_t(200))), nullptr);
}

// The planned axes, shifted by the probe offset, become the frame of the grid, with one step added
// past the end. In X, 0 to 100 with offset 2 gives 2 to 103, or 101 columns. In Y, 0 to 50 with
// offset 3 gives 3 to 53, which widens to the step multiples 2 and 54 and ends at 56: 54 / 2 = 27
// rows.
TEST(CPulseEchoDoc, ScanExtentFramesThePlannedScan) {
    struct Case {
        const char* name;
        float x0, x1, xStep, y0, y1, yStep;
        int firstUnits;
        float offsetX;
        float xs, xe, ys, ye;
        int columns, rows;
    };
    // Axes in degrees stay within 0 to 360. Offset -5 moves the start to -5, which is clipped to
    // 0, and the end to 360 - 5 + 1 = 356. Offset 5 would end at 366 and is clipped to 360,
    // leaving 355 columns. Reversed axes keep a negative step, so the extra step lies below the
    // end: 0 + 2 - 1 = 1.
    const Case cases[] = {
        {"millimetres", 0, 100, 1, 0, 50, 2, AXIS_MM, 2, 2, 103, 2, 56, 101, 27},
        {"degrees, start clipped", 0, 360, 1, 0, 50, 2, AXIS_DEGREES, -5, 0, 356, 2, 56, 356, 27},
        {"degrees, end clipped", 0, 360, 1, 0, 50, 2, AXIS_DEGREES, 5, 5, 360, 2, 56, 355, 27},
        {"reversed first axis", 100, 0, -1, 0, 50, 2, AXIS_MM, 2, 102, 1, 2, 56, 101, 27},
        {"reversed degrees", 360, 0, -1, 0, 50, 2, AXIS_DEGREES, 5, 360, 4, 2, 56, 356, 27},
        {"reversed second axis", 0, 100, 1, 50, 0, -2, AXIS_MM, 2, 2, 103, 54, 0, 101, 27},
    };
    for (const Case& c : cases) {
        CPulseEchoDoc doc;
        CUTContext& ctx = *doc.GetUTContext();
        setupChannel(ctx);
        ctx.GetChannel(1)->GetRxProbeInfo()->SetOffsetX(c.offsetX);
        ctx.GetManip()->GetAxis(0)->SetAxisUnits(c.firstUnits);
        CUTScanAxis* ax = ctx.GetScanInfo()->GetAxis(0);
        CUTScanAxis* ay = ctx.GetScanInfo()->GetAxis(1);
        ax->SetStart(c.x0);
        ax->SetEnd(c.x1);
        ax->SetStepSize(c.xStep);
        ay->SetStart(c.y0);
        ay->SetEnd(c.y1);
        ay->SetStepSize(c.yStep);
        doc.BuildSpeedUps();
        // A null frame means the document's own grid receives the extent; the next test passes a
        // frame of its own instead.
        ASSERT_TRUE(doc.CalcScanExtent(nullptr)) << c.name;
        const UTFn4& g = *doc.GetPeaks();
        EXPECT_FLOAT_EQ(g.m_XStart, c.xs) << c.name;
        EXPECT_FLOAT_EQ(g.m_XEnd, c.xe) << c.name;
        EXPECT_FLOAT_EQ(g.m_XStep, c.xStep) << c.name;
        EXPECT_FLOAT_EQ(g.m_YStart, c.ys) << c.name;
        EXPECT_FLOAT_EQ(g.m_YEnd, c.ye) << c.name;
        EXPECT_FLOAT_EQ(g.m_YStep, c.yStep) << c.name;
        int size[2];
        EXPECT_EQ(doc.GetGridSize(size), c.columns * c.rows) << c.name;
        EXPECT_EQ(size[0], c.columns) << c.name;
        EXPECT_EQ(size[1], c.rows) << c.name;
    }
}

TEST(CPulseEchoDoc, ScanExtentRefusesAZeroStepOrAnEndlessAxis) {
    const float inf = std::numeric_limits<float>::infinity();
    // A step of zero, a step that is not a number and an infinite end each have no usable cell
    // count. The frame's marker value of 7 must survive, so a refusal writes no start into it.
    const struct {
        float xEnd, xStep, yStep;
    } cases[] = {{100, 0, 1}, {100, 1, 0}, {inf, 1, 1}, {100, std::nanf(""), 1}};
    for (const auto& c : cases) {
        CPulseEchoDoc doc;
        CUTContext& ctx = *doc.GetUTContext();
        setupChannel(ctx);
        ctx.GetScanInfo()->GetAxis(0)->SetEnd(c.xEnd);
        ctx.GetScanInfo()->GetAxis(0)->SetStepSize(c.xStep);
        ctx.GetScanInfo()->GetAxis(1)->SetStepSize(c.yStep);
        doc.BuildSpeedUps();
        UTGridFrame frame;
        frame.m_XStart = 7.0f;
        EXPECT_FALSE(doc.CalcScanExtent(&frame)) << c.xEnd << " " << c.xStep << " " << c.yStep;
        EXPECT_EQ(frame.m_XStart, 7.0f);
    }
}

// A part cell counts as a whole one: 10.5 at step 1 makes 11 columns. A Y axis that runs down
// against a positive step still gives 5 rows, but an X axis that does so gives an empty grid. So
// does a cell count too large for an int, such as 5000 x 1000000.
TEST(CPulseEchoDoc, GridSizeOfOddFramesIsEmpty) {
    const float nan = std::nanf("");
    const struct {
        float xs, xe, xStep, ys, ye, yStep;
        int columns, rows;
    } cases[] = {
        {0, 10, 1, 0, 5, 1, 10, 5},    {0, 10.5f, 1, 0, 5, 1, 11, 5}, {0, 10, 1, 5, 0, 1, 10, 5},
        {0, 10, 0, 0, 5, 1, 0, 0},     {0, 10, 1, 0, 5, 0, 0, 0},     {10, 0, 1, 0, 5, 1, 0, 0},
        {0, 10, nan, 0, 5, 1, 0, 0},   {0, 1e30f, 1e-3f, 0, 5, 1, 0, 0}, {0, 5000, 1, 0, 1e6f, 1, 0, 0},
    };
    for (const auto& c : cases) {
        CPulseEchoDoc doc;
        UTFn4& g = *doc.GetPeaks();
        g.m_XStart = c.xs;
        g.m_XEnd = c.xe;
        g.m_XStep = c.xStep;
        g.m_YStart = c.ys;
        g.m_YEnd = c.ye;
        g.m_YStep = c.yStep;
        // Starting at -1 shows that the sizes are really written, as zeros, for an unusable frame.
        int size[2] = {-1, -1};
        EXPECT_EQ(doc.GetGridSize(size), c.columns * c.rows) << c.xe << " " << c.ye;
        EXPECT_EQ(size[0], c.columns) << c.xe;
        EXPECT_EQ(size[1], c.rows) << c.ye;
    }
}

TEST(CPulseEchoDoc, ThicknessStatsOverTheCellsSmallestDepths) {
    CPulseEchoDoc doc;
    UTFn4& g = *doc.GetPeaks();
    g.m_XStart = 0.0f;
    g.m_XEnd = 3.0f;
    g.m_YEnd = 2.0f;
    // Marker values, since with an empty grid the outputs must stay as the caller left them.
    float lo = -7.0f, hi = -7.0f, mean = -7.0f;
    doc.GetThicknessStats(&lo, &hi, &mean);
    EXPECT_EQ(lo, -7.0f) << "an empty grid writes nothing";
    EXPECT_EQ(hi, -7.0f);
    EXPECT_EQ(mean, -7.0f);

    // Three cells count. Cell 0 of row 0 holds 6 and 4 and gives 4; cell 1 gives 8; cell 0 of row
    // 1 gives 5, as its depth of 0 is passed over. The filtered peak, the one without signal and
    // the one at X 3.5 add nothing. The mean is (4 + 8 + 5) / 3, taken over cells and not over
    // peaks.
    g.Add(placedPeak(1, 0.2f, 0.0f, 6.0f));
    g.Add(placedPeak(1, 0.5f, 0.0f, 4.0f));
    g.Add(placedPeak(2, 1.5f, 0.0f, 8.0f, 50, PEAK_HIT2));
    g.Add(placedPeak(1, 2.5f, 0.0f, 1.0f, 50, PEAK_HIT | PEAK_FILTERED));
    g.Add(placedPeak(1, 0.1f, 1.0f, 0.0f));
    g.Add(placedPeak(1, 0.3f, 1.0f, 5.0f));
    g.Add(placedPeak(1, 2.1f, 1.0f, -1.0f, 124, PEAK_NOSIGNAL));
    g.Add(placedPeak(1, 3.5f, 1.0f, 2.0f)); // beyond the last column
    doc.GetThicknessStats(&lo, &hi, &mean);
    EXPECT_FLOAT_EQ(lo, 4.0f);
    EXPECT_FLOAT_EQ(hi, 8.0f);
    EXPECT_FLOAT_EQ(mean, 17.0f / 3.0f);
    // Each output is optional, so a call without any must simply return.
    doc.GetThicknessStats(nullptr, nullptr, nullptr);
}

// A request can set the filtered mark or clear it, so a peak that passes now loses a mark from an
// earlier run. Peaks of a channel without a request keep whatever mark they have.
TEST(CPulseEchoDoc, FilterPeaksMarksWhatTheRequestsReject) {
    CPulseEchoDoc doc;
    CUTContext& c = *doc.GetUTContext();
    setupChannel(c, UT_CORR_MULTI_ENC);
    // setupChannel prepares channel 1 only; the other channels need the same clock and units for
    // their times to read as depths.
    for (int id = 2; id <= 4; ++id) {
        UTFn7* ch = c.GetChannel(id);
        ch->SetUnits(GATE_US);
        ch->SetDigFreq(1.0f);
        ch->GetRxProbeInfo()->SetShoeDelay(0.0f);
    }
    UTFn4& g = *doc.GetPeaks();
    g.m_XEnd = 10.0f;
    g.m_YEnd = 1.0f;
    struct Rec {
        int8_t ch;
        uint8_t amp;
        uint16_t time;
        uint8_t flags;
        uint8_t after;
    };
    const Rec recs[] = {
        {1, 10, 5, PEAK_HIT, PEAK_HIT | PEAK_FILTERED},         // below the threshold
        {1, 20, 5, PEAK_HIT | PEAK_FILTERED, PEAK_HIT},         // at the threshold: cleared
        {2, 90, 9, PEAK_HIT, PEAK_HIT | PEAK_FILTERED},         // before the depth window
        {2, 90, 15, PEAK_HIT | PEAK_FILTERED, PEAK_HIT},        // inside it: cleared
        {2, 90, 21, PEAK_HIT, PEAK_HIT | PEAK_FILTERED},        // after it
        {3, 10, 5, PEAK_HIT | PEAK_FILTERED, PEAK_HIT | PEAK_FILTERED}, // no request for channel 3
        {9, 10, 5, PEAK_HIT, PEAK_HIT},                         // a channel the set-up lacks
    };
    for (int i = 0; i < int(std::size(recs)); ++i) {
        // All records are stored with depth 1, yet the window of 10 to 20 on channel 2 accepts the
        // one with time 15. The window is therefore judged by the converted time and not by the
        // stored depth.
        UTFn2 p = placedPeak(recs[i].ch, float(i), 0.0f, 1.0f, recs[i].amp, recs[i].flags);
        p.m_Time = recs[i].time;
        ASSERT_NE(g.Add(p), nullptr);
    }
    // The requests are indexed by channel ID. Bit 0x01 asks for the amplitude threshold and bit
    // 0x02 for the depth window.
    PEDISPLAYINFO info;
    info.Gates[1].m_Flags = 0x01;
    info.Gates[1].m_Threshold = 20;
    info.Gates[2].m_Flags = 0x02;
    info.Gates[2].m_Start = 10.0f;
    info.Gates[2].m_End = 20.0f;
    // Amplitude 10 is far below 100, so the record of channel 9 would be marked if a request for a
    // channel outside the set-up were obeyed.
    info.Gates[9].m_Flags = 0x01;
    info.Gates[9].m_Threshold = 100;
    clearMessageBoxCalls();
    EXPECT_TRUE(doc.FilterPeaks(info));
    UTFn3* row = g.Get(0);
    ASSERT_EQ(row->GetNumPeaks(), int(std::size(recs)));
    for (int i = 0; i < int(std::size(recs)); ++i)
        EXPECT_EQ(row->Get(i)->m_Flags, recs[i].after) << "record " << i;
    // The filter uses up the requests: a caller that wants another run has to set the flags again.
    for (const PEGATEINFO& gate : info.Gates)
        ASSERT_EQ(gate.m_Flags, 0);
    EXPECT_TRUE(messageBoxCalls().empty());
    EXPECT_EQ(doc.FilterProgress(), nullptr);
}

TEST(CPulseEchoDoc, FilterPeaksCancelledKeepsItsMarksAndClearsTheRequests) {
    CPulseEchoDoc doc;
    setupChannel(*doc.GetUTContext());
    UTFn4& g = *doc.GetPeaks();
    g.m_XEnd = 1.0f;
    const int rows = 40;
    g.m_YEnd = float(rows);
    // One peak per row, each with amplitude 5 under the threshold of 20, so the marks show exactly
    // which rows were walked.
    for (int r = 0; r < rows; ++r)
        ASSERT_NE(g.Add(placedPeak(1, 0.0f, float(r), 1.0f, 5)), nullptr);
    PEDISPLAYINFO info;
    info.Gates[1].m_Flags = 0x01;
    info.Gates[1].m_Threshold = 20;

    // The operator presses Cancel once the walk has passed a few rows.
    int cancelledAt = -1;
    // With an interval of 0 the timer fires whenever events are processed, which happens while the
    // filter keeps its progress window alive.
    QTimer operatorHand;
    operatorHand.setInterval(0);
    QObject::connect(&operatorHand, &QTimer::timeout, [&] {
        CMfcProgressWnd* w = doc.FilterProgress();
        // Waits for the window to appear and reach position 5, and presses Cancel just once.
        if (!w || cancelledAt >= 0 || w->GetPos() < 5)
            return;
        EXPECT_EQ(w->windowTitle(), QStringLiteral("Progress"));
        cancelledAt = w->GetPos();
        if (auto* cancel = w->findChild<QPushButton*>())
            cancel->click();
    });
    operatorHand.start();
    clearMessageBoxCalls();
    // Cancelling is not a failure: the call still answers TRUE, and the message box tells the
    // operator.
    EXPECT_TRUE(doc.FilterPeaks(info));
    operatorHand.stop();

    // Without this check a filter that ran to its end, with no press of Cancel, would be blamed on
    // the marks below.
    ASSERT_GE(cancelledAt, 5);
    int marked = 0;
    for (int r = 0; r < rows; ++r) {
        const bool filtered = (g.Get(r)->Get(0)->m_Flags & PEAK_FILTERED) != 0;
        if (filtered) {
            // The count of marks so far must equal the row number. Marks on rows 0, 1 and 2 pass;
            // a mark on row 4 after a gap at row 3 compares 3 with 4 and fails.
            EXPECT_EQ(marked++, r) << "the marks are those of the rows walked before the cancel";
        }
    }
    EXPECT_GT(marked, 0);
    EXPECT_LT(marked, rows);
    EXPECT_EQ(info.Gates[1].m_Flags, 0);
    const auto calls = messageBoxCalls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].text, QStringLiteral("Process Cancelled"));
    EXPECT_EQ(doc.FilterProgress(), nullptr);
}

TEST(CPulseEchoDoc, CloseAndSavePromptWaitForTheScanToStop) {
    CPulseEchoDoc doc;
    setupChannel(*doc.GetUTContext());
    doc.m_bAutoDelete = FALSE; // the test owns both
    CPulseEchoView view;
    doc.AddView(&view);
    CommandSpy spy;
    view.installEventFilter(&spy);

    // Without a scan the framework decides: here its save prompt, answered No.
    setMessageBoxResponder([](const MessageBoxCall&) { return IDNO; });
    EXPECT_TRUE(doc.CanCloseFrame(nullptr));
    setMessageBoxResponder({});
    EXPECT_EQ(view.m_bPause.load(), 1);
    EXPECT_EQ(view.m_bStop.load(), 1);

    // The thread has nothing to do; the document only has to see that the view holds one.
    std::thread scan([] {});
    view.m_pScanThread = &scan;
    // Set back to 0 so that a direct change by the document would show.
    view.m_bStop = 0;
    EXPECT_FALSE(doc.CanCloseFrame(nullptr));
    EXPECT_FALSE(doc.SaveModified());
    EXPECT_EQ(view.m_bStop.load(), 0) << "a running scan is asked to stop, not flagged";
    // The stop commands are posted, not sent, and no event loop is running here, so they must be
    // delivered by hand before the spy can see them.
    QCoreApplication::sendPostedEvents(&view);
    // One command for each refused call: the first from CanCloseFrame, the second from
    // SaveModified.
    EXPECT_EQ(spy.commands, (std::vector<UINT>{ID_SCAN_STOP, ID_SCAN_STOP}));
    // A std::thread that is still joinable when destroyed ends the program, so it is joined, and
    // the view's pointer to it cleared, before the test leaves.
    scan.join();
    view.m_pScanThread = nullptr;
    doc.RemoveView(&view);
}

TEST(CPulseEchoDoc, ScanFileWithAForeignChannelLoadsRendersAndSavesBackUnchanged) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString first = dir.filePath(QStringLiteral("plate.scn"));
    const QString second = dir.filePath(QStringLiteral("again.scn"));
    // Channel 77 is not in the set-up. The record has to pass through loading, filtering, drawing
    // and saving without a changed byte.
    UTFn2 foreign = placedPeak(77, 2.0f, 1.0f, 8.0f, 50);
    foreign.m_Time = 123;
    {
        CPulseEchoDoc doc;
        CUTContext& c = *doc.GetUTContext();
        setupChannel(c, UT_CORR_MULTI_ENC);
        // The palette offsets are set to what loading would give, because they are part of the
        // comparison of the two files at the end.
        c.GetDepthColourTable()->SetPaletteOffset(cscan::kDepthOffset);
        c.GetAmpColourTable()->SetPaletteOffset(cscan::kAmpOffset);
        c.GetTofdColourTable()->SetPaletteOffset(116); // where loading places the TOFD colours
        UTFn4& g = *doc.GetPeaks();
        g.m_XStart = 0.0f;
        g.m_XEnd = 4.0f;
        g.m_YEnd = 2.0f;
        ASSERT_NE(g.Add(placedPeak(1, 0.0f, 0.0f, 5.0f)), nullptr);
        ASSERT_NE(g.Add(placedPeak(2, 1.0f, 0.0f, 15.0f)), nullptr);
        ASSERT_NE(g.Add(foreign), nullptr);
        ASSERT_TRUE(doc.SaveFile(first));
    }

    CPulseEchoDoc doc;
    ASSERT_EQ(doc.LoadFile(first, TRUE, TRUE), nullptr);
    EXPECT_EQ(doc.SpeedUp(77), nullptr);
    EXPECT_NE(doc.SpeedUp(1), nullptr) << "loading builds the tables";
    UTFn3* row = doc.GetPeaks()->Get(1);
    ASSERT_NE(row, nullptr);
    ASSERT_EQ(row->GetNumPeaks(), 1);
    // The whole record is compared, so a field touched by a conversion on loading would be found.
    EXPECT_EQ(std::memcmp(row->Get(0), &foreign, sizeof(UTFn2)), 0);

    // The filter leaves it alone even when asked to treat its ID.
    PEDISPLAYINFO info;
    info.Gates[77].m_Flags = 0x01;
    // The amplitude of 50 lies under this threshold, so an obeyed request would set the filtered
    // mark.
    info.Gates[77].m_Threshold = 100;
    EXPECT_TRUE(doc.FilterPeaks(info));
    EXPECT_EQ(row->Get(0)->m_Flags, PEAK_HIT);

    doc.m_bAutoDelete = FALSE; // the test owns both
    CPulseEchoView view;
    doc.AddView(&view);
    CVunDIB image;
    ASSERT_TRUE(view.RenderImage(&image, PE_MIN_DEPTH, FALSE));
    ASSERT_EQ(image.DibWidth(), 4);
    ASSERT_EQ(image.DibPixelHeight(), 2);
    const UTFn9& depth = *doc.GetUTContext()->GetDepthColourTable();
    const BYTE* bits = image.GetBitsAddress();
    // The image has one pixel per grid cell, row by row: pixel 1 is column 1 of row 0, and pixel 6
    // is 1 x 4 + 2, the foreign peak, which is coloured by its depth like the others. Cells
    // without a peak show index 107. A width of 4 needs no padding at the end of a bitmap row, so
    // the bytes can be read straight through.
    const BYTE want[8] = {cscan::calcPaletteIndex(5.0f, depth), cscan::calcPaletteIndex(15.0f, depth), 107, 107,
                          107, 107, cscan::calcPaletteIndex(8.0f, depth), 107};
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(bits[i], want[i]) << "pixel " << i;
    // The depth colours take up indices 10 to 41; the test would prove little if both sides gave
    // an index outside them.
    EXPECT_GE(want[0], 10);
    EXPECT_LT(want[0], 42);
    EXPECT_EQ(image.GetBitmapInfoAddress()->bmiHeader.biClrUsed, 245u);
    doc.RemoveView(&view);

    ASSERT_TRUE(doc.SaveFile(second));
    QFile a(first), b(second);
    ASSERT_TRUE(a.open(QIODevice::ReadOnly));
    ASSERT_TRUE(b.open(QIODevice::ReadOnly));
    // Equal bytes show that neither the filter nor the drawing changed anything that is saved.
    EXPECT_EQ(a.readAll(), b.readAll());
}

TEST(CPulseEchoDoc, CameraCalibrationRescalesTheGridAndRemapsThePeaks) {
    // Markers at camera blocks (0, 0) and (96, 72) of a 96 x 72 block image lie at (10, 20) and (106, 92).
    auto cameraScan = [](CPulseEchoDoc& doc, int technique, int blockSize) {
        CUTContext& c = *doc.GetUTContext();
        c.SetupDefaults(technique);
        c.GetVidTrk()->SetBlockSize(blockSize);
        // Each marker gives its block position and then its place in units. From 10 to 106 is 96
        // units over 96 blocks, so the scale is 1 and only the origin moves.
        const float at[2][4] = {{0, 0, 10, 20}, {96, 72, 106, 92}};
        for (const auto& a : at) {
            CUTMarker m;
            m.Define(TRUE);
            m.SetShape(2);
            m.SetPixX(a[0]);
            m.SetPixY(a[1]);
            m.SetUnitX(a[2]);
            m.SetUnitY(a[3]);
            c.SetMarkerEntry(-1, m);
        }
        UTFn4& g = *doc.GetPeaks();
        g.m_XEnd = 96.0f;
        g.m_YEnd = 72.0f;
        UTFn2 p = placedPeak(1, 5.0f, 3.0f, 4.0f);
        p.m_ScanX = 5.0f;
        p.m_ScanY = 3.0f;
        g.Add(p);
    };
    auto units = [](CPulseEchoDoc& doc) {
        // Packs both axis units into one number, the first as the tens, so that a single
        // comparison covers them.
        return doc.GetUTContext()->GetManip()->GetAxis(0)->GetAxisUnits() * 10 +
               doc.GetUTContext()->GetManip()->GetAxis(1)->GetAxisUnits();
    };

    CPulseEchoDoc doc;
    cameraScan(doc, UT_CORR_VT, 8);
    // The answer 2 means that the grid was rescaled; a second call finds nothing left to move and
    // answers 1.
    ASSERT_EQ(doc.CalibrateVideoTracking(FALSE), 2);
    const UTFn4& g = *doc.GetPeaks();
    EXPECT_NEAR(g.m_XStart, 10.0f, 1e-3);
    EXPECT_NEAR(g.m_XEnd, 106.0f, 1e-3);
    EXPECT_NEAR(g.m_XStep, 1.0f, 1e-4);
    EXPECT_NEAR(g.m_YStart, 20.0f, 1e-3);
    EXPECT_NEAR(g.m_YEnd, 92.0f, 1e-3);
    EXPECT_NEAR(g.m_YStep, 1.0f, 1e-4);
    // The peak moves with the grid, from (5, 3) to (10 + 5, 20 + 3), and is still found in row 3
    // because the Y start moved by the same 20.
    const UTFn2* p = doc.GetPeaks()->Get(3)->Get(0);
    EXPECT_NEAR(p->m_PlateX, 15.0f, 1e-3);
    EXPECT_NEAR(p->m_PlateY, 23.0f, 1e-3);
    EXPECT_EQ(units(doc), AXIS_MM * 10 + AXIS_MM);
    // Once calibrated the rectangle equals the grid: the context's result, nothing changed.
    EXPECT_EQ(doc.CalibrateVideoTracking(FALSE), 1);

    // A block size of 0 calibrates nothing, and leaves the axes uncalibrated.
    CPulseEchoDoc zero;
    cameraScan(zero, UT_CORR_VT, 0);
    // Both this case and the next answer 0 and keep the grid, but they differ in the axes: here
    // the units drop to 0, there they stay in millimetres.
    EXPECT_EQ(zero.CalibrateVideoTracking(FALSE), 0);
    EXPECT_EQ(zero.GetPeaks()->m_XEnd, 96.0f);
    EXPECT_EQ(units(zero), 0);

    // Only the single-channel camera technique is calibrated.
    CPulseEchoDoc multi;
    cameraScan(multi, UT_CORR_MULTI_VT, 8);
    EXPECT_EQ(multi.CalibrateVideoTracking(FALSE), 0);
    EXPECT_EQ(multi.GetPeaks()->m_XEnd, 96.0f);
    EXPECT_EQ(units(multi), AXIS_MM * 10 + AXIS_MM);
}

// Loading a polar scan must bind the map to the document's context and read the pipe dimensions
// from its geometry. The radius of 150.7 arrives as 150, since the map holds whole numbers, and
// the weld position serves as the calibration distance.
TEST(CPulseEchoDoc, PolarScanReadsItsGeometryOnLoad) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("pipe.scn"));
    {
        CVAXODoc doc;
        CUTContext& c = *doc.GetUTContext();
        c.SetupDefaults(UT_CORR_POLAR);
        c.GetGeometry()->SetGeomType(2);
        c.GetGeometry()->SetCylInnerRadius(150.7f);
        c.GetGeometry()->SetCylWeldPosition(42);
        doc.GetPeaks()->Add(placedPeak(1, 0.0f, 0.0f, 3.0f));
        ASSERT_TRUE(doc.SaveFile(path));
    }
    CPulseEchoDoc doc;
    ASSERT_EQ(doc.LoadFile(path, TRUE, TRUE), nullptr);
    EXPECT_EQ(doc.m_MapScan.m_pContext, doc.GetUTContext());
    EXPECT_EQ(doc.m_MapScan.m_PipeRadius, 150);
    EXPECT_EQ(doc.m_MapScan.m_CalDistance, 42);
    // A missing file passes the loader's text through.
    EXPECT_NE(doc.LoadFile(dir.filePath(QStringLiteral("none.scn")), TRUE, TRUE), nullptr);
}
