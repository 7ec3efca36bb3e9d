// The line-scan view in an offscreen window: an opened scan built from its stored hits without
// acquiring, the strip painted by its plots, the scan bitmap made apart from the view's own image, the
// refusals of a new scan (no rows, no hardware), and a new scan acquired from a scripted hardware
// object through the worker into the hit store and the plots up to its end.
#include "linescan/CLineDoc.h"
#include "linescan/CLineEchodynamicPlot.h"
#include "linescan/CLinePeakPlot.h"
#include "linescan/CLineView.h"
#include "linescan/tests/LineScriptedHardware.h"

#include "testsupport/PrivateProfileTest.h"
#include "testsupport/QtTestSupport.h"

#include "outside/corvat/CUTContext.h"
#include "outside/corvat/CUTTofd.h"
#include "outside/vunlib/CVunDIB.h"
#include "platform/MessageBox.h"
#include "shell/VaxoMessages.h"

#include <QCoreApplication>
#include <QImage>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <memory>
#include <mutex>

namespace {
QApplication* const app = testQtApp();

// Channels 1 (peaks) and 2 (echodynamic) count gate 1 in µs at 1 MHz over 10..50; channel 3 is RF.
// The fast axis runs from 0 to 20 in steps of 1 on an encoder axis.
void setup(CUTContext& c) {
    c.SetupDefaults(UT_LINE_SCAN);
    for (int id = 1; id <= 2; ++id) {
        UTFn7* ch = c.GetChannel(id);
        ch->SetUnits(GATE_US);
        ch->SetDigFreq(1.0f);
        CUTProbe* rx = ch->GetRxProbeInfo();
        rx->SetShoeDelay(0.0f);
        rx->SetOffsetX(0.0f);
        rx->SetOffsetY(0.0f);
        rx->SetAngle(0.0f);
        CUTGate* g = ch->GetGate(1);
        g->SetGateStart(10.0f);
        g->SetGateWidth(40.0f);
        g->SetThreshold(0);
        g->SetDisplayMode(id == 1 ? 2 : 3);
    }
    c.GetChannel(3)->GetGate(1)->SetDisplayMode(1);
    c.GetChannel(4)->GetGate(1)->SetDisplayMode(7); // no column
    for (int id = 3; id <= 4; ++id)
        c.GetChannel(id)->GetRxProbeInfo()->SetOffsetY(0.0f);
    UTFn11* scan = c.GetScanInfo();
    scan->SetSlowAxisEnable(FALSE);
    CUTScanAxis* fast = scan->GetAxis(scan->GetFastAxisNumber());
    fast->SetStart(0.0f);
    fast->SetEnd(20.0f);
    fast->SetStepSize(1.0f);
    c.GetManip()->GetAxis(fast->GetAxisNumber())->SetDriveType(DRIVE_ENCODER);
}

class LineViewTest : public PrivateProfileTest {
protected:
    void TearDown() override {
        view.reset();
        doc.reset();
        PrivateProfileTest::TearDown();
    }
    void show(int w = 400, int h = 400) {
        view = std::make_unique<CLineView>();
        view->onMessage(vaxomsg::LineTerm, [this](WPARAM w, LPARAM l) {
            endParams.push_back(int(w));
            return w == 255 ? LRESULT(0) : view->OnLineTerm(w, l);
        });
        view->resize(w, h);
        view->setDocument(doc.get());
        if (hw)
            view->SetScanHardware(hw.get(), nullptr);
        view->OnInitialUpdate();
    }
    std::unique_ptr<CLineDoc> doc;
    std::unique_ptr<CLineView> view;
    std::unique_ptr<ScriptedQuibo> hw;
    std::vector<int> endParams;
};

} // namespace

TEST_F(LineViewTest, AnOpenedScanIsBuiltFromItsHitsAndNeverAcquires) {
    const QString file = path("line.scn");
    {
        CLineDoc scan;
        setup(*scan.GetUTContext());
        scan.UpdateChannelTables();
        UTFn4& store = *scan.GetPeaks();
        store.m_YStart = 0.0f;
        store.m_YEnd = 20.0f;
        store.m_YStep = 1.0f;
        store.SetInitSize(20);
        for (int r = 0; r < 20; ++r) {
            UTFn2 h{};
            h.m_ChannelID = 2;
            h.m_Flags = PEAK_HIT;
            h.m_Amplitude = uint8_t(5 * r);
            h.m_Time = 20;
            h.m_ScanY = float(r);
            ASSERT_TRUE(scan.TransformHit(&h, FALSE));
            store.Get(r)->Insert(h);
        }
        CUTTofd* t = scan.GetUTContext()->GetChannel(3)->GetTofdInfo();
        ASSERT_TRUE(t && t->AllocSamples(20, 8));
        ASSERT_TRUE(scan.SaveFile(file));
    }
    doc = std::make_unique<CLineDoc>();
    doc->m_bAutoDelete = FALSE;
    ASSERT_TRUE(doc->OnOpenDocument(file));
    hw = std::make_unique<ScriptedQuibo>();
    show();
    EXPECT_FALSE(view->HasScanThread()) << "an opened file never starts the hardware";
    ASSERT_EQ(view->GetPlots().size(), 4u) << "peaks, echodynamic, RF and the C-scan column";
    EXPECT_EQ(view->GetPlots()[3]->m_Channel, -1);
    EXPECT_TRUE(view->m_bHasWaveform);
    auto* echo = dynamic_cast<CLineEchodynamicPlot*>(view->GetPlots()[1]);
    ASSERT_TRUE(echo);
    ASSERT_EQ(echo->m_pValues.size(), 20u);
    EXPECT_EQ(echo->m_pValues[19], 95);
    ASSERT_TRUE(view->m_pImage);
    EXPECT_EQ(view->m_pImage->DibPixelHeight(), 20);

    view->show();
    const QImage shot = view->grab().toImage();
    EXPECT_FALSE(shot.isNull());
    // The rows in view are painted by the plots: the echodynamic column's last row in its colour.
    EXPECT_TRUE(echo->IsRendered(view->m_Strip.GetViewRect().top));
    EXPECT_NE(view->m_pImage->GetPixelIndex(echo->m_Left, 19), linerows::kBackground);

    CVunDIB* own = view->m_pImage;
    std::unique_ptr<CVunDIB> bitmap(view->CreateScanBitmap(0));
    ASSERT_TRUE(bitmap);
    EXPECT_EQ(bitmap->DibWidth(), 200);
    EXPECT_EQ(bitmap->DibPixelHeight(), 20);
    EXPECT_EQ(view->m_pImage, own) << "the view keeps its image";
    EXPECT_EQ(view->GetPlots().size(), 4u);
}

TEST_F(LineViewTest, ANewScanWithoutRowsOrHardwareEndsAtOnce) {
    std::vector<QString> shown;
    setMessageBoxResponder([&](const MessageBoxCall& c) {
        shown.push_back(c.text);
        return IDOK;
    });
    doc = std::make_unique<CLineDoc>();
    doc->m_bAutoDelete = FALSE;
    setup(*doc->GetUTContext());
    doc->SetScanStart(TRUE);
    UTFn11* scan = doc->GetUTContext()->GetScanInfo();
    scan->GetAxis(scan->GetFastAxisNumber())->SetStepSize(0.0f);
    show();
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(endParams, std::vector<int>{255});
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_TRUE(shown[0].contains(QStringLiteral("no positions")));

    view.reset();
    endParams.clear();
    shown.clear();
    scan->GetAxis(scan->GetFastAxisNumber())->SetStepSize(1.0f);
    show(); // no hardware object: a clean refusal without a message
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(endParams, std::vector<int>{255});
    EXPECT_TRUE(shown.empty());
    EXPECT_FALSE(view->HasScanThread());
    setMessageBoxResponder({});
}

TEST_F(LineViewTest, ANewScanAcquiresHitsIntoTheStoreAndThePlotsToItsEnd) {
    doc = std::make_unique<CLineDoc>();
    doc->m_bAutoDelete = FALSE;
    CUTContext& c = *doc->GetUTContext();
    setup(c);
    doc->SetScanStart(TRUE);
    hw = std::make_unique<ScriptedQuibo>();
    UTFn11* scan = c.GetScanInfo();
    const UTFn6* manip = c.GetManip()->GetAxis(scan->GetAxis(scan->GetFastAxisNumber())->GetAxisNumber());
    auto countsAt = [&](float mm) { return LONG(std::lround(manip->RealToQp(mm))); };
    show();
    ASSERT_TRUE(view->HasScanThread());
    // Positions 0 to 19: a peak of channel 1 and an echo of channel 2 at each; then the end.
    std::vector<Record> records;
    for (int i = 0; i < 20; ++i) {
        records.push_back(
            {QUIBO_REC_PEAK, 1, countsAt(float(i)), peakPayload(int16_t(127), uint16_t(20 + i))});
        records.push_back({QUIBO_REC_PEAK, 2, countsAt(float(i)), peakPayload(int16_t(64), uint16_t(30))});
    }
    records.push_back({QUIBO_REC_PEAK, 1, countsAt(20.0f), peakPayload(10, 20)});
    hw->push(records);
    ASSERT_TRUE(waitUntil([&] { return !endParams.empty(); }, 10000));
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(endParams, std::vector<int>{0});
    EXPECT_FALSE(view->HasScanThread());
    int stored = 0;
    for (int r = 0; r < int(doc->GetPeaks()->m_NumRows); ++r)
        if (UTFn3* row = doc->GetPeaks()->Get(r))
            stored += row->GetNumPeaks();
    EXPECT_EQ(stored, 40) << "the record at the end position is not stored";
    EXPECT_TRUE(doc->HasPeaks());
    ASSERT_GE(view->GetPlots().size(), 2u);
    auto* echo = dynamic_cast<CLineEchodynamicPlot*>(view->GetPlots()[1]);
    ASSERT_TRUE(echo);
    ASSERT_GE(echo->m_pValues.size(), 20u);
    EXPECT_EQ(echo->m_pValues[size_t(echo->m_RowOffset + 7)], 50) << "replayed after the line";
}
