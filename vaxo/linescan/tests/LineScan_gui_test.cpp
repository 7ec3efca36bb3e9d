// The line-scan document and its column plots: hit conversion through the channel tables, which
// channels a set-up change marks, the plots' rows, titles, scales and read-outs painted into a real
// strip image, and a line scan file written, loaded and replayed into the plots.
#include "linescan/CLineCscanPlot.h"
#include "linescan/CLineDoc.h"
#include "linescan/CLineEchodynamicPlot.h"
#include "linescan/CLineLossSignalPlot.h"
#include "linescan/CLinePeakPlot.h"
#include "linescan/CLineRFPlot.h"
#include "linescan/CLineThicknessPlot.h"
#include "linescan/CLineTofdPlot.h"
#include "linescan/CLineView.h"
#include "linescan/LinePlotHost.h"
#include "linescan/LineReplay.h"
#include "linescan/tests/LineTestHost.h"
#include "linescan/tests/LineTestSetup.h"

#include "outside/corvat/CUTContext.h"
#include "outside/vunlib/CDC.h"
#include "outside/vunlib/CVunDIB.h"
#include "outside/vunlib/CVunScale.h"
#include "platform/MessageBox.h"
#include "platform/RegisteredMessage.h"
#include "shell/ScanStart.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <thread>

namespace {

// Qt keeps references to argc and argv for as long as the application lives, so both are static
// here, as is the pointer that makes later calls return the same object.
QApplication& qtApp() {
    static int argc = 1;
    static char name[] = "vaxo_linescan_test";
    static char* argv[] = {name, nullptr};
    static auto* app = new QApplication(argc, argv);
    return *app;
}
// Initialising this at namespace scope creates the QApplication before main runs a test, so the
// view and the painting tests find one in place.
const QApplication& g_app = qtApp();

// A line-scan set-up whose channel 1 counts gate 1 in µs at 1 MHz (a record's time in clocks is its
// converted depth), gate 10..50, threshold 20 %, probe at offset (2, 3); plate 10 thick.
void setup(CUTContext& c) {
    // Both channels get the same gate, 10 wide of the origin and 40 long, so a hit's channel alone
    // decides which later change affects it. Callers must run UpdateChannelTables afterwards,
    // because hits are converted through the tables and not through this context directly.
    c.SetupDefaults(UT_LINE_SCAN);
    c.GetGeometry()->SetPlateThickness(10.0f);
    c.GetDepthColourTable()->SetPaletteOffset(10);
    c.GetAmpColourTable()->SetPaletteOffset(42);
    for (int id = 1; id <= 2; ++id)
        microsecondGate(*c.GetChannel(id), 10.0f, 40.0f, 2, 20, 2.0f, 3.0f);
}

// Builds a record as the hardware delivers it: amplitude on a 0 to 127 scale and scan position (0,
// 20). With the probe offset (2, 3) that position becomes plate (2, 23). Fields not set here are
// zero.
UTFn2 raw(int8_t channel, uint16_t time, uint8_t amplitude = 127, uint8_t flags = PEAK_HIT) {
    UTFn2 p{};
    p.m_ChannelID = channel;
    p.m_Flags = flags;
    p.m_Amplitude = amplitude;
    p.m_Time = time;
    p.m_ScanX = 0.0f;
    p.m_ScanY = 20.0f;
    return p;
}

// Ties one document and one 64 x 8 strip image to a host that the plots draw through. The host
// only points at the other two, so it is declared last and destroyed first.
class LineScan : public ::testing::Test {
protected:
    void SetUp() override {
        setup(*doc.GetUTContext());
        // Without this call the tables would not yet hold the gates and offsets that setup has
        // just written.
        doc.UpdateChannelTables();
        image.Create(64, 8);
        // Index 107 everywhere lets a test tell a pixel no plot touched from an empty plot pixel,
        // which is 114.
        image.Fill(linerows::kBackground);
        host.doc = &doc;
        host.image = &image;
    }
    // Palette indices of image row r over the half-open range from..to, the same convention
    // SetColumns uses.
    std::vector<BYTE> row(int r, int from, int to) {
        std::vector<BYTE> out;
        for (int x = from; x < to; ++x)
            out.push_back(image.GetPixelIndex(x, r));
        return out;
    }
    // Expected indices come from the document's own colour tables, so the pixel checks hold for
    // whatever palette the tables produce. The argument is a converted percentage, not a raw
    // amplitude.
    BYTE amp(float v) { return BYTE(doc.GetUTContext()->GetAmpColourTable()->CalcColour(v)); }
    BYTE depth(float v) { return BYTE(doc.GetUTContext()->GetDepthColourTable()->CalcColour(v)); }

    CLineDoc doc;
    CVunDIB image;
    // Rows lie 0.5 mm apart, so row 3 reads as 1.5 mm in the status texts.
    LineTestHost host{0.5f};
};

} // namespace

// A hardware amplitude is scaled from 127 to 100 %, so 64 gives 50, and is then tested against the
// gate, whose start counts as inside and whose end does not. A stored amplitude is already a
// percentage: it stays as it is and has to reach the threshold of 20, the limit included.
TEST_F(LineScan, TransformHitConvertsAndRejectsByTheChannelTables) {
    // The no-signal case has time 0, outside the gate, yet passes: such a record gets amplitude
    // 124 and depth -1 in place of a measured value, while its plate position is still computed.
    const struct Case {
        const char* name;
        UTFn2 in;
        BOOL fromHardware;
        bool accepted;
        int amplitude;
        float depth, plateX, plateY;
    } cases[] = {
        {"gate start is inside", raw(1, 10), TRUE, true, 100, 10.0f, 2.0f, 23.0f},
        {"gate end is outside", raw(1, 50), TRUE, false, 100, 0, 0, 0},
        {"before the gate", raw(1, 9, 64), TRUE, false, 50, 0, 0, 0},
        {"64 becomes 50", raw(1, 30, 64), TRUE, true, 50, 30.0f, 2.0f, 23.0f},
        {"no signal", raw(1, 0, 127, PEAK_NOSIGNAL), TRUE, true, 124, -1.0f, 2.0f, 23.0f},
        {"stored above the threshold", raw(1, 30, 20), FALSE, true, 20, 30.0f, 2.0f, 23.0f},
        {"stored below the threshold", raw(1, 30, 19), FALSE, false, 19, 0, 0, 0},
        {"hardware record of no channel", raw(9, 30), TRUE, false, 127, 0, 0, 0},
        {"stored record of no channel is kept", raw(-3, 30, 40), FALSE, true, 40, 0, 0, 0},
    };
    for (const Case& c : cases) {
        // TransformHit converts in place, so each case works on a copy.
        UTFn2 h = c.in;
        EXPECT_EQ(doc.TransformHit(&h, c.fromHardware) != FALSE, c.accepted) << c.name;
        // The amplitude is checked for rejected hits too: the record at time 9 is refused, yet its
        // 64 has already become 50.
        EXPECT_EQ(h.m_Amplitude, c.amplitude) << c.name;
        // Positions are compared only where a channel table supplied them; the stored record of
        // channel -3 is kept without one.
        if (c.accepted && c.in.m_ChannelID > 0) {
            EXPECT_FLOAT_EQ(h.m_Depth, c.depth) << c.name;
            EXPECT_FLOAT_EQ(h.m_PlateX, c.plateX) << c.name;
            EXPECT_FLOAT_EQ(h.m_PlateY, c.plateY) << c.name;
        }
    }
}

// In mode 5 both ends of the window count, so 40 passes and 41 fails. Skip correction folds depth
// at the plate's faces: with thickness 10, 25 is 5 into the third leg and reads 5, 15 is on the
// way back and reads 20 - 15 = 5, and exactly 10 stays 10.
TEST_F(LineScan, DisplayModeFiveSkipsAndDisabledChannels) {
    CUTContext& c = *doc.GetUTContext();
    c.GetChannel(1)->GetGate(1)->SetDisplayMode(5); // the window is 0 to the gate width (40)
    c.GetChannel(2)->SetFlags(1);                   // skip correction, plate 10
    // With the gate starting at 0, a folded depth of 5 lies inside it as well as the raw times 15
    // and 25, so only the folding is under test.
    c.GetChannel(2)->GetGate(1)->SetGateStart(0.0f);
    doc.UpdateChannelTables();
    const struct {
        int8_t channel;
        uint16_t time;
        bool accepted;
        float depth;
    } cases[] = {
        {1, 0, true, 0.0f},  {1, 40, true, 40.0f}, {1, 41, false, 0},
        {2, 25, true, 5.0f}, {2, 15, true, 5.0f},  {2, 10, true, 10.0f},
    };
    for (const auto& k : cases) {
        UTFn2 h = raw(k.channel, k.time);
        EXPECT_EQ(doc.TransformHit(&h, TRUE) != FALSE, k.accepted) << int(k.channel) << " at " << k.time;
        if (k.accepted) {
            EXPECT_FLOAT_EQ(h.m_Depth, k.depth) << int(k.channel) << " at " << k.time;
        }
    }

    // Without a plate thickness no folding happens.
    c.GetGeometry()->SetPlateThickness(0.0f);
    // The thickness is held in the tables, so the change takes effect only after this call.
    doc.UpdateChannelTables();
    UTFn2 deep = raw(2, 25);
    ASSERT_TRUE(doc.TransformHit(&deep, TRUE));
    EXPECT_FLOAT_EQ(deep.m_Depth, 25.0f);

    // A disabled or undefined channel is always rejected, in mode 5 too; no-signal records still pass.
    c.GetChannel(1)->Enable(FALSE);
    c.GetChannel(2)->Define(FALSE);
    doc.UpdateChannelTables();
    for (int8_t ch : {int8_t(1), int8_t(2)}) {
        UTFn2 h = raw(ch, 0);
        EXPECT_FALSE(doc.TransformHit(&h, TRUE)) << int(ch);
        // Time and amplitude are both 0 here; the no-signal flag alone lets the record through.
        UTFn2 n = raw(ch, 0, 0, PEAK_NOSIGNAL);
        EXPECT_TRUE(doc.TransformHit(&n, TRUE)) << int(ch);
    }
}

// Each UpdateChannelTables call compares the set-up with the tables left by the call before it and
// sets m_Changed afresh. A mark therefore lasts until the next update, and a caller has to act on
// it before then.
TEST_F(LineScan, SetupChangesMarkTheChannelsToTransformAgain) {
    CUTContext& c = *doc.GetUTContext();
    // Nothing has changed since SetUp built the tables, so this second call leaves both channels
    // unmarked.
    doc.UpdateChannelTables();
    EXPECT_FALSE(doc.Channel(1)->m_Changed);
    EXPECT_FALSE(doc.Channel(2)->m_Changed);

    c.GetChannel(2)->SetFlags(1);
    doc.UpdateChannelTables();
    EXPECT_FALSE(doc.Channel(1)->m_Changed);
    EXPECT_TRUE(doc.Channel(2)->m_Changed);

    c.GetGeometry()->SetPlateThickness(12.0f); // only the skip-corrected channel depends on it
    doc.UpdateChannelTables();
    EXPECT_FALSE(doc.Channel(1)->m_Changed);
    EXPECT_TRUE(doc.Channel(2)->m_Changed);
    EXPECT_FLOAT_EQ(doc.GetThickness(), 12.0f);

    c.GetChannel(1)->GetGate(1)->SetDisplayMode(3); // the mode alone
    doc.UpdateChannelTables();
    EXPECT_TRUE(doc.Channel(1)->m_Changed);
    // Channel 2 was marked by the previous update; its settings have not moved since, so the mark
    // is gone.
    EXPECT_FALSE(doc.Channel(2)->m_Changed);

    // A fast axis stepping backwards negates the probe's Y offset.
    UTFn11* scan = c.GetScanInfo();
    // The offset of 3 turns into -3, which changes converted positions, so the channel is marked
    // as well.
    scan->GetAxis(scan->GetFastAxisNumber())->SetStepSize(-1.0f);
    doc.UpdateChannelTables();
    EXPECT_FLOAT_EQ(doc.Channel(1)->m_ProbeOffsetY, -3.0f);
    EXPECT_TRUE(doc.Channel(1)->m_Changed);
}

// Bar plots keep one value per row and paint it as a bar from the column's left edge, with 114 for
// the remainder. The three plots share the image side by side: 0 to 50, 50 to 60 and 60 to 64.
TEST_F(LineScan, BarDotAndLossRowsAsPixels) {
    CLineEchodynamicPlot echo;
    echo.Attach(&host, 8, 1, 3);
    echo.SetRange(0, 100);
    echo.SetColumns(0, 50);
    CLineThicknessPlot thick;
    thick.Attach(&host, 8, 1, 4);
    thick.SetRange(10, 20);
    thick.SetColumns(50, 60);
    CLineLossSignalPlot loss;
    loss.Attach(&host, 8, 1, 6);
    loss.SetColumns(60, 64);

    UTFn2 h = raw(1, 0, 1);
    h.m_Depth = 25.0f; // beyond the thickness range's end
    for (CLineBasePlot* p : std::initializer_list<CLineBasePlot*>{&echo, &thick})
        p->AddHit(&h, 1);
    // The same record is altered and added again before anything is painted, so AddHit has to take
    // the values at once; row 1 must still show amplitude 1 and depth 25 afterwards.
    h.m_Amplitude = 100;
    h.m_Depth = 5.0f; // below the range: one pixel
    for (CLineBasePlot* p : std::initializer_list<CLineBasePlot*>{&echo, &thick})
        p->AddHit(&h, 2);
    UTFn2 lost = raw(1, 0, 124, PEAK_NOSIGNAL);
    loss.AddHit(&lost, 3);
    // The filtered flag outweighs the hit flag, so row 4 stays at amplitude 0.
    UTFn2 filtered = raw(1, 0, 60, PEAK_HIT | PEAK_FILTERED);
    echo.AddHit(&filtered, 4);

    // Every row starts out unpainted, so each plot reports all 8, including rows that never
    // received a hit.
    for (CLineBasePlot* p : std::initializer_list<CLineBasePlot*>{&echo, &thick, &loss})
        EXPECT_EQ(p->RenderRows(0, 8), 8);
    EXPECT_EQ(row(0, 0, 50), std::vector<BYTE>(50, 114)) << "amplitude 0";
    EXPECT_EQ(row(1, 0, 2), (std::vector<BYTE>{amp(1), 114})) << "amplitude 1: one pixel";
    EXPECT_EQ(row(2, 0, 50), std::vector<BYTE>(50, amp(100))) << "100 fills the column";
    EXPECT_EQ(row(4, 0, 50), std::vector<BYTE>(50, 114)) << "a filtered hit is ignored";
    // The range 10 to 20 is 10 pixels wide; depth 25 lies past its end and stops at 9, leaving the
    // last pixel empty.
    std::vector<BYTE> nine(9, depth(25));
    nine.push_back(114);
    EXPECT_EQ(row(1, 50, 60), nine) << "beyond the end: w - 1 pixels";
    EXPECT_EQ(row(2, 50, 52), (std::vector<BYTE>{depth(5), 114}));
    EXPECT_EQ(row(3, 60, 64), std::vector<BYTE>(4, 112)) << "No Signal";
    EXPECT_EQ(row(0, 60, 64), std::vector<BYTE>(4, 113)) << "no hit: Coupling";

    // Painted rows are not painted again until they change or the columns move.
    EXPECT_EQ(echo.RenderRows(0, 8), 0);
    // Clearing a row drops its value and marks just that row for painting, hence the count of 1.
    echo.ClearRow(2);
    EXPECT_EQ(echo.RenderRows(0, 8), 1);
    EXPECT_EQ(row(2, 0, 50), std::vector<BYTE>(50, 114));
    // Setting the columns marks all rows again even when the limits are the same as before.
    echo.SetColumns(0, 50);
    EXPECT_EQ(echo.RenderRows(0, 8), 8);
    EXPECT_EQ(echo.RenderRows(-5, 100), 0) << "rows outside are ignored";

    // Pixel 61 lies in the loss column, and row 3 holds the no-signal record.
    CPoint p(61, 3);
    loss.ShowStatus(&p, FALSE);
    EXPECT_EQ(loss.m_AmpText, "No Signal");
    EXPECT_EQ(loss.m_PosText, "Pos: 1.5mm");
    p.y = 0;
    loss.ShowStatus(&p, FALSE);
    EXPECT_EQ(loss.m_AmpText, "Coupling");
}

// Column limits and row counts come from the layout and may exceed the image, so painting has to
// clip both.
TEST_F(LineScan, ColumnsStayInsideTheImageAndNarrowOrEmptyRangesAreSafe) {
    CLineEchodynamicPlot wide; // reaches beyond the image on the right
    wide.Attach(&host, 8, 1, 3);
    wide.SetRange(0, 100);
    // Only pixels 60 to 63 exist; amplitude 100 fills them all.
    wide.SetColumns(60, 200);
    UTFn2 h = raw(1, 0, 100);
    wide.AddHit(&h, 0);
    EXPECT_EQ(wide.RenderRows(0, 8), 8);
    EXPECT_EQ(row(0, 60, 64), std::vector<BYTE>(4, amp(100)));

    CLineEchodynamicPlot narrow;
    narrow.Attach(&host, 8, 1, 3);
    // A column needs at least 3 pixels. Here no row is painted, so the count is 0 and the
    // background's 107 remains, not the plot's 114.
    narrow.SetColumns(10, 12);
    narrow.AddHit(&h, 0);
    EXPECT_EQ(narrow.RenderRows(0, 8), 0) << "2 pixels are skipped";
    EXPECT_EQ(row(0, 10, 12), std::vector<BYTE>(2, 107));

    CLineThicknessPlot empty; // an empty value range
    empty.Attach(&host, 20, 1, 4);
    // With equal limits there is no scale to divide by, so no bar is drawn even though the depth
    // equals the limit; the rows are still painted as empty.
    empty.SetRange(5, 5);
    empty.SetColumns(0, 10);
    h.m_Depth = 5.0f;
    empty.AddHit(&h, 0);
    EXPECT_EQ(empty.RenderRows(0, 20), 8) << "only the image's rows";
    EXPECT_EQ(row(0, 0, 10), std::vector<BYTE>(10, 114));
}

// Unlike the bar plots, these two get no AddHit call: they look up the hits in the document's
// store, reached through the host, whenever they paint or answer a read-out.
TEST_F(LineScan, DotPlotsReadTheHitStore) {
    UTFn4& store = *doc.GetPeaks();
    store.SetInitSize(4);
    // Stores an already converted hit in row r, with its plate position and depth given directly,
    // so TransformHit is not involved.
    auto place = [&](int r, int8_t ch, float x, float d, uint8_t a) {
        UTFn2 p = raw(ch, 0, a);
        p.m_PlateX = x;
        p.m_PlateY = float(r);
        p.m_Depth = d;
        store.Get(r)->Insert(p);
    };
    place(1, 1, 0.0f, 12.0f, 90); // at the C-scan minimum and the peak range's minimum
    place(1, 2, 0.0f, 30.0f, 30); // a weaker dot on the same C-scan centre
    place(2, 1, 50.0f, 14.0f, 60);
    CLinePeakPlot peaks;
    peaks.Attach(&host, 4, 1, 2);
    // 40 units over 40 pixels, so one pixel is one unit of depth.
    peaks.SetRange(12, 52);
    peaks.SetColumns(0, 40);
    CLineCscanPlot cscan;
    // The C-scan is attached without a channel and takes the hits of both.
    cscan.Attach(&host, 4, -1, -1);
    cscan.SetColumns(40, 60);
    const float lo = cscan.m_Min;
    cscan.SetRange(lo, lo + 20.0f);
    EXPECT_EQ(peaks.RenderRows(0, 4), 4);
    EXPECT_EQ(cscan.RenderRows(0, 4), 4);
    EXPECT_EQ(row(1, 0, 4), (std::vector<BYTE>{amp(90), amp(90), amp(90), 114}))
        << "at the minimum: pixels 0-2";
    EXPECT_EQ(row(0, 0, 40), std::vector<BYTE>(40, 114));
    // The default minimum is read from the plot, and the expected column is worked out with the
    // same rule the plot uses; 40 is the left edge of its column.
    const int cx = 40 + linerows::columnOf(0.0f, lo, lo + 20.0f, 20);
    EXPECT_EQ(image.GetPixelIndex(cx, 1), std::max(amp(90), amp(30))) << "the larger index stays";

    CPoint p(cx, 1);
    cscan.ShowStatus(&p, FALSE);
    EXPECT_EQ(cscan.m_AmpText, "Amp: 90%");
    // Row 3 has no hits, so the label stays without a value.
    p.y = 3;
    cscan.ShowStatus(&p, FALSE);
    EXPECT_EQ(cscan.m_AmpText, "Amp:");
    // Pixel 1 is one unit above the minimum, so the position reads 13.0, while the amplitude is
    // that of the hit at 12, whose dot covers pixels 0 to 2.
    p = CPoint(1, 1);
    peaks.ShowStatus(&p, FALSE);
    EXPECT_EQ(peaks.m_AmpText, "Amp: 90%");
    EXPECT_EQ(peaks.m_PosText, "Pos: 13.0, 0.5mm");

    EXPECT_EQ(peaks.TitleCandidates().first(), "Chan 1 - Peaks 12mm");
    CLinePeakPlot none;
    // Channel 3 has no stored hits, so its title carries no depth.
    none.Attach(&host, 4, 3, 2);
    EXPECT_EQ(none.TitleCandidates().first(), "Chan 3 - Peaks");
    EXPECT_EQ(none.TitleCandidates().last(), "#3");
    place(0, 1, 0.0f, 11.5f, 50);
    EXPECT_EQ(peaks.TitleCandidates().first(), "Chan 1 - Peaks 12mm") << "kept until Reset";
    // The depth in the title is kept after its first use; Reset drops it, and the next request
    // reads the store again.
    peaks.Reset();
    EXPECT_EQ(peaks.TitleCandidates().first(), "Chan 1 - Peaks 11.5mm");
}

// A waveform plot paints one A-scan per row straight from the sample record. The grey index is 180
// plus half the sample, so 64 gives 180 + 32 = 212.
TEST_F(LineScan, WaveformRowsAndReadOuts) {
    CUTTofd tofd;
    ASSERT_TRUE(tofd.AllocSamples(3, 4)); // three A-scans of four samples
    const int8_t samples[12] = {-128, 0, 127, 64, -64, -64, -64, -64, 1, 1, 1, 1};
    std::memcpy(tofd.m_pData, samples, sizeof samples);
    CLineTofdPlot plot;
    plot.Attach(&host, 8, 3, 0);
    plot.m_pTofd = &tofd;
    plot.SetRange(0, 8);
    plot.SetUnitsText(QStringLiteral("us"));
    // Four pixels for four samples, so each pixel shows exactly one sample and no resampling blurs
    // the expected values.
    plot.SetColumns(4, 8);
    EXPECT_EQ(plot.RenderRows(0, 8), 8);
    EXPECT_EQ(row(0, 4, 8), (std::vector<BYTE>{116, 180, 243, 212}));
    for (int r = 3; r < 8; ++r)
        EXPECT_EQ(row(r, 4, 8), std::vector<BYTE>(4, 114)) << "row " << r << " beyond the A-scan count";

    const struct {
        int x, y;
        const char* amp;
    } reads[] = {{4, 0, "Amp: -100%"}, {6, 0, "Amp: +100%"}, {7, 0, "Amp: +50%"}, {4, 1, "Amp: -50%"}};
    for (const auto& r : reads) {
        CPoint p(r.x, r.y);
        plot.ShowStatus(&p, FALSE);
        EXPECT_EQ(plot.m_AmpText, r.amp) << r.x << "," << r.y;
    }
    // The range 0 to 8 us over 4 pixels makes 2 us per pixel, so x = 6, the third pixel, reads
    // 4.00 us.
    CPoint p(6, 0);
    plot.ShowStatus(&p, FALSE);
    EXPECT_EQ(plot.m_PosText, "Pos: 4.00us, 0.0mm");
    p.y = 5;
    plot.ShowStatus(&p, FALSE);
    EXPECT_TRUE(plot.m_AmpText.isEmpty()) << "no read-out beyond the A-scan count";

    // The plot has to cope with a record whose samples were never allocated: rows are painted
    // empty and the read-out stays blank.
    CLineRFPlot empty; // a record without samples
    CUTTofd none;
    empty.Attach(&host, 8, 4, 1);
    empty.m_pTofd = &none;
    empty.SetColumns(10, 20);
    EXPECT_EQ(empty.RenderRows(0, 8), 8);
    EXPECT_EQ(row(0, 10, 20), std::vector<BYTE>(10, 114));
    p = CPoint(12, 0);
    empty.ShowStatus(&p, FALSE);
    EXPECT_TRUE(empty.m_AmpText.isEmpty());
}

TEST_F(LineScan, TitlesAndScalesDrawnOnADeviceContext) {
    QImage surface(600, 60, QImage::Format_RGB32);
    surface.fill(Qt::white);
    QPainter painter(&surface);
    CDC dc(&painter, &surface);
    const CRect band(0, 0, 600, 19);

    CLineEchodynamicPlot echo;
    echo.Attach(&host, 8, 3, 3);
    echo.SetRange(0, 100);
    echo.SetUnitsText(QStringLiteral("%"));
    echo.SetColumns(0, 200);
    echo.ShowScale(TRUE);
    echo.DrawScale(&dc, &band);
    ASSERT_TRUE(echo.GetScale());
    // Kind and flags together form the style word. A range of 100 over 200 pixels gives 0x481 with
    // 2 digits; the range of 4 below gives 0x4A1 with 4 digits.
    EXPECT_EQ(UINT(echo.GetScale()->GetKind()) | echo.GetScale()->GetFlags(), 0x481u);
    EXPECT_EQ(echo.GetScale()->GetDigits(), 2);

    CLineThicknessPlot thick;
    thick.Attach(&host, 8, 3, 4);
    thick.SetRange(0, 4);
    thick.SetColumns(300, 500);
    thick.ShowScale(TRUE);
    thick.DrawScale(&dc, &band);
    EXPECT_EQ(UINT(thick.GetScale()->GetKind()) | thick.GetScale()->GetFlags(), 0x4A1u);
    EXPECT_EQ(thick.GetScale()->GetDigits(), 4);
    thick.ShowScale(FALSE);
    EXPECT_FALSE(thick.GetScale());
    thick.DrawScale(&dc, &band); // without a scale: the two end texts
    echo.DrawTitle(&dc, &band);
    // Painting has to be finished before the image's pixels are read below.
    painter.end();

    // Something was drawn in both columns.
    auto inked = [&](int x0, int x1) {
        for (int y = 0; y < 19; ++y)
            for (int x = x0; x < x1; ++x)
                if (surface.pixel(x, y) != qRgb(255, 255, 255))
                    return true;
        return false;
    };
    EXPECT_TRUE(inked(0, 200));
    EXPECT_TRUE(inked(300, 500));
    // Candidates run from longest to shortest, because the title is the first one that fits the
    // column and the last one serves when none does.
    EXPECT_EQ(echo.TitleCandidates(),
              (QStringList{"Chan 3 - Echodynamic", "#3 - Echodynamic", "#3 - ED", "#3"}));
    CLineLossSignalPlot loss;
    loss.Attach(&host, 8, 4, 6);
    EXPECT_EQ(loss.TitleCandidates(), (QStringList{"#4 - LS", "#4", "4"}));
    CLineCscanPlot cscan;
    cscan.m_Channel = -1;
    EXPECT_EQ(cscan.TitleCandidates(), QStringList{"C-scan"});
}

// The scan is built in an inner block and destroyed before loading, so whatever the second
// document shows has come through the file.
TEST_F(LineScan, AScanFileLoadsAndReplaysIntoThePlots) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("line.scn"));
    {
        CLineDoc scan;
        setup(*scan.GetUTContext());
        CUTContext& c = *scan.GetUTContext();
        c.GetChannel(2)->GetGate(1)->SetDisplayMode(3);
        scan.UpdateChannelTables();
        UTFn4& store = *scan.GetPeaks();
        // Start 0, end 10 and step 1 describe ten rows, matching the size set below.
        store.m_YStart = 0.0f;
        store.m_YEnd = 10.0f;
        store.m_YStep = 1.0f;
        store.SetInitSize(10);
        for (int r = 0; r < 10; ++r) {
            for (int8_t ch : {int8_t(1), int8_t(2)}) {
                UTFn2 h = raw(ch, uint16_t(20 + r), uint8_t(10 * r));
                h.m_ScanY = float(r);
                // Converted as hardware records, the weak hits pass although they lie under the 20
                // % threshold: row 2 has raw 20, which is 15 %.
                ASSERT_TRUE(scan.TransformHit(&h, TRUE));
                store.Get(r)->Insert(h);
            }
        }
        CUTTofd* t = c.GetChannel(3)->GetTofdInfo();
        ASSERT_TRUE(t);
        ASSERT_TRUE(t->AllocSamples(10, 16));
        // Values run from -80 to 79, so the last sample shows after loading whether the full block
        // and its signs survived.
        for (int i = 0; i < 160; ++i)
            t->m_pData[i] = int8_t(i - 80);
        EXPECT_TRUE(scan.HasPeaks());
        ASSERT_TRUE(scan.SaveFile(path));
    }

    CLineDoc loaded;
    // A null result means the file was loaded.
    ASSERT_EQ(loaded.LoadFile(path, TRUE, TRUE), nullptr);
    EXPECT_EQ(loaded.GetUTContext()->GetTechnique(), UT_LINE_SCAN);
    // Loading brings back the set-up; the channel tables still have to be derived from it.
    loaded.UpdateChannelTables();
    EXPECT_TRUE(loaded.HasPeaks());
    host.doc = &loaded;

    CLinePeakPlot peaks;
    peaks.Attach(&host, 10, 1, 2);
    CLineEchodynamicPlot echo;
    echo.Attach(&host, 10, 2, 3);
    CLineTofdPlot wave;
    wave.Attach(&host, 10, 3, 0);
    wave.m_pTofd = loaded.GetUTContext()->GetChannel(3)->GetTofdInfo();
    ASSERT_TRUE(wave.m_pTofd && wave.m_pTofd->m_pData);
    EXPECT_EQ(wave.m_pTofd->m_pData[159], 79);
    const std::vector<CLineBasePlot*> plots{&peaks, &echo, &wave};
    // Ten rows with two hits each give 20. The count is of hits, not of plots reached, and
    // includes those of amplitude 0.
    EXPECT_EQ(linereplay::ReplayHits(plots, *loaded.GetPeaks(), 0, 10), 20);
    ASSERT_EQ(echo.m_pValues.size(), 10u);
    // 90 x 100 / 127 is 70.9, cut to 70. The value was scaled before saving and must not be scaled
    // again on replay.
    EXPECT_EQ(echo.m_pValues[9], 70) << "90 raw -> 70 %";
    EXPECT_EQ(echo.m_pValues[0], 0);

    // Only waveform, loss-of-signal or zero-amplitude records: no peaks.
    CLineDoc plain;
    setup(*plain.GetUTContext());
    plain.GetUTContext()->GetChannel(2)->GetGate(1)->SetDisplayMode(6);
    plain.UpdateChannelTables();
    EXPECT_FALSE(plain.HasPeaks()) << "an empty store";
    plain.GetPeaks()->SetInitSize(2);
    plain.GetPeaks()->Get(0)->Insert(raw(1, 20, 0));
    plain.GetPeaks()->Get(1)->Insert(raw(2, 20, 50));
    plain.GetPeaks()->Get(1)->Insert(raw(3, 20, 50));
    EXPECT_FALSE(plain.HasPeaks());
    plain.GetPeaks()->Get(1)->Insert(raw(1, 20, 1));
    EXPECT_TRUE(plain.HasPeaks());
}

namespace {
// A line view that notes the commands posted to it.
class StopSpyView : public CLineView {
public:
    // The event type is checked before the cast, as other events are not WinMessageEvent objects.
    // The command is noted and then handed on, so the view still behaves as usual.
    bool event(QEvent* e) override {
        if (e->type() == WinMessageEvent::eventType() &&
            static_cast<WinMessageEvent*>(e)->message == WM_COMMAND)
            commands.push_back(UINT(static_cast<WinMessageEvent*>(e)->wParam));
        return CLineView::event(e);
    }
    // Command ids in order of arrival.
    std::vector<UINT> commands;
};
} // namespace

// A document whose view has a scan thread refuses to close or to prompt for saving, and posts a
// stop command to the view instead. Without a scan, closing goes ahead and the pause and stop
// flags are set directly.
TEST(CLineDoc, CloseAndSavePromptWaitForTheScanToStop) {
    CLineDoc doc;
    setup(*doc.GetUTContext());
    doc.m_bAutoDelete = FALSE; // the test owns both
    StopSpyView view;
    doc.AddView(&view);

    setMessageBoxResponder([](const MessageBoxCall&) { return IDNO; });
    EXPECT_TRUE(doc.CanCloseFrame(nullptr)) << "no scan: the framework's save prompt decides";
    setMessageBoxResponder({});
    EXPECT_EQ(view.m_bPause.load(), 1);
    EXPECT_EQ(view.m_nStop.load(), 1);

    // The thread does nothing; a non-null m_pScanThread is what counts as a running scan.
    std::thread scan([] {});
    view.m_pScanThread = &scan;
    // The close above left the flag at 1; it is cleared so that the check below can show it was
    // not set again.
    view.m_nStop = 0;
    EXPECT_FALSE(doc.CanCloseFrame(nullptr));
    EXPECT_FALSE(doc.SaveModified());
    EXPECT_EQ(view.m_nStop.load(), 0) << "a running scan is asked to stop, not flagged";
    // The commands are posted, not sent, so they reach the view only when its event queue is
    // processed. Two refusals have left two stop commands.
    QCoreApplication::sendPostedEvents(&view);
    EXPECT_EQ(view.commands, (std::vector<UINT>{ID_SCAN_STOP, ID_SCAN_STOP}));
    // A std::thread must be joined before it is destroyed, or the program terminates.
    scan.join();
    view.m_pScanThread = nullptr;
    // The view is destroyed before the document, so it is taken off the document's list first.
    doc.RemoveView(&view);
}
