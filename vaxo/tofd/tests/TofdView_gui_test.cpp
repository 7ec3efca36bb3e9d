// The TOFD document and view on real scan files in an offscreen window: the first update, the image
// and its stride, the refresh hints, the layout, the colour table, the scan bitmap for others, the
// empty and unusable records, the new-scan branch, closing and the report fields.
#include "TofdScanFixture.h"
#include "testsupport/PrivateProfileTest.h"
#include "testsupport/QtTestSupport.h"

#include "tofd/CItemTofdOverlay.h"
#include "tofd/CTofdAscanSlice.h"
#include "tofd/CTofdColourSwatch.h"
#include "tofd/CTofdDoc.h"
#include "tofd/CTofdView.h"
#include "tofd/TofdImageRules.h"

#include "shell/VaxoMessages.h"

#include "outside/vunlib/CVunDIB.h"
#include "platform/MessageBox.h"
#include "platform/Profile.h"

#include <QCoreApplication>
#include <QScrollBar>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>
#include <thread>
#include <vector>

namespace {
// Created during static initialisation, because Qt needs its application object before any widget
// is built.
QApplication* const app = testQtApp();

class TofdViewTest : public PrivateProfileTest {
protected:
    // The view goes first because it still refers to the document, and both are gone before the
    // base fixture ends.
    void TearDown() override {
        view.reset();
        doc.reset();
        PrivateProfileTest::TearDown();
    }

    // Opens a scan file into a document and shows it in a view of w x h pixels.
    bool open(const CUTContext& context, int w = 400, int h = 300) {
        // The scan goes through a real file, so these tests cover reading the record as well as
        // showing it.
        const QString file = path("scan.scn");
        if (!tofdtest::writeScanFile(context, file))
            return false;
        doc = std::make_unique<CTofdDoc>();
        // The unique_ptr owns the document, so it must not delete itself when its last view goes.
        doc->m_bAutoDelete = FALSE;
        if (!doc->OnOpenDocument(file))
            return false;
        show(w, h);
        return true;
    }
    void show(int w, int h) {
        view = std::make_unique<CTofdView>();
        // Size and document must be set before the first update, which builds the image and lays
        // out the panes from them.
        view->resize(w, h);
        view->setDocument(doc.get());
        view->OnInitialUpdate();
    }
    const CUTTofd* record() const { return view->GetTofdRecord(); }
    // Shows the document, marked as a new scan, in a new view; answers the wParam of the end message
    // its first update posted, or -1.
    int showNewScan() {
        doc->SetScanStart(TRUE);
        view = std::make_unique<CTofdView>();
        // Reset so that a value from an earlier call can't pass for this one. It is a member, not
        // a local, because the handler lives as long as the view and can run after this function
        // returns.
        endParam = -1;
        view->onMessage(vaxomsg::TofdTerm, [this](WPARAM w, LPARAM) {
            endParam = int(w);
            return LRESULT(0);
        });
        view->resize(200, 200);
        view->setDocument(doc.get());
        view->OnInitialUpdate();
        // The end message is posted, not sent, so it reaches the handler only when the queue is
        // emptied here; without this the answer would stay -1.
        QCoreApplication::sendPostedEvents();
        return endParam;
    }

    std::unique_ptr<CTofdDoc> doc;
    std::unique_ptr<CTofdView> view;
    int endParam = -1; // wParam of the last end message showNewScan's view received
};

TEST_F(TofdViewTest, OpenedScanImageHoldsTheIndexesWithAStrideOfM) {
    // With 7 columns a padded DIB row would take 8 bytes, so a wrong stride shows from the second
    // row on: cell (2, 1) is at 1 * 7 + 2 = 9, not at 10.
    const int M = 7, N = 9; // M not a multiple of 4
    ASSERT_TRUE(open(tofdtest::makeContext(M, N)));
    ASSERT_NE(view->m_pImage, nullptr);
    ASSERT_EQ(view->m_pImage->DibWidth(), M);
    const BYTE* bits = view->m_pImage->GetBitsAddress();
    for (int c = 0; c < M; ++c)
        for (int r = 0; r < N; ++r)
            ASSERT_EQ(bits[r * M + c], tofdimage::sampleIndex(tofdtest::patternSample(c, r)))
                << c << "," << r;
    // The plot reads the image itself, M x N.
    EXPECT_EQ(view->m_Plot.GetPlotAddress(), bits);
    EXPECT_EQ(view->m_Plot.PlotWidth(), M);
    EXPECT_EQ(view->m_Plot.PlotHeight(), N);
    // Channels count from 1, and the view and the document must agree on the one shown.
    EXPECT_EQ(view->GetChannel(), 1);
    EXPECT_EQ(doc->GetAnalysisChannel(), 1);
    // Colour table: fixed entries and the TOFD table from 116.
    const RGBQUAD* table = view->m_pImage->GetClrTabAddress();
    EXPECT_EQ(table[107].rgbRed, 255);
    EXPECT_EQ(table[108].rgbGreen, 140);
    const COLORREF first = doc->GetUTContext()->GetTofdColourTable()->GetColorRef(0);
    EXPECT_EQ(table[116].rgbRed, GetRValue(first));
    // Sample -128 has index 116 and sample 127 has index 243, so the table needs the entries 0 to
    // 243, which makes 244.
    EXPECT_EQ(view->m_pImage->GetBitmapInfoAddress()->bmiHeader.biClrUsed, 244u);
    // Units after the first update and the first-update edits do not count as changes.
    EXPECT_EQ(view->m_nHorzUnits, 3);
    EXPECT_FALSE(doc->IsModified());
    EXPECT_EQ(view->GetIndicators(), (std::vector<UINT>{0, 62400, 62406}));
}

// Counts the paint events of one window.
class PaintCounter : public QObject {
public:
    int paints = 0;
    bool eventFilter(QObject*, QEvent* e) override {
        // The comparison adds 1 for a paint event and 0 for any other.
        paints += e->type() == QEvent::Paint;
        // False lets the event go on to the view, which must really paint for the test to mean
        // anything.
        return false;
    }
};

TEST_F(TofdViewTest, AViewWithScrollBarsStopsPaintingWhenNothingChanges) {
    // A scan far wider than the window: the plot shows its horizontal scroll bar.
    ASSERT_TRUE(open(tofdtest::makeContext(4000, 50), 400, 300));
    view->show();
    QScrollBar* bar = view->m_Plot.GetHorzScrollBar();
    ASSERT_NE(bar, nullptr);
    // Without a visible scroll bar the test would pass without covering the case it is named for.
    ASSERT_TRUE(bar->isVisible());
    PaintCounter counter;
    view->installEventFilter(&counter);
    // Asks for one repaint; whatever follows must come from the painting itself.
    view->update();
    // Each round handles what the last paint asked for: a paint that schedules the next would show
    // up once per round.
    for (int round = 0; round < 50; ++round) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
    view->removeEventFilter(&counter);
    // The lower bound proves that the counter sees paints at all. The upper one leaves room for a
    // few that were still pending after the show, while a paint that schedules the next would
    // reach about 50.
    EXPECT_GE(counter.paints, 1);
    EXPECT_LE(counter.paints, 3);
}

TEST_F(TofdViewTest, HintZeroKeepsTheImageAndOtherHintsRebuildIt) {
    const int M = 5, N = 4;
    ASSERT_TRUE(open(tofdtest::makeContext(M, N)));
    // This is the record the view draws from, so writing to its samples changes the data without
    // telling the view.
    CUTTofd* rec = view->GetTofdRecord();
    rec->m_pData[0] = 127;
    view->OnUpdate(nullptr, 0, nullptr);
    EXPECT_EQ(view->m_pImage->GetBitsAddress()[0], tofdimage::sampleIndex(tofdtest::patternSample(0, 0)));
    // The two hints write opposite extremes, so the second round can't pass on what the first one
    // left in the image.
    for (LPARAM hint : {1, 2}) {
        rec->m_pData[0] = int8_t(hint == 1 ? 127 : -128);
        view->OnUpdate(nullptr, hint, nullptr);
        // The ends of the sample range: 127 gives the last colour entry, 243, and -128 the first,
        // 116.
        EXPECT_EQ(view->m_pImage->GetBitsAddress()[0], hint == 1 ? 243 : 116) << hint;
        // The plot reads the image's memory directly, so after a rebuild it must point at the
        // current bits or it would draw from an old buffer.
        EXPECT_EQ(view->m_Plot.GetPlotAddress(), view->m_pImage->GetBitsAddress());
    }
}

TEST_F(TofdViewTest, LayoutSplitsSwatchAndSlices) {
    ASSERT_TRUE(open(tofdtest::makeContext(50, 40), 400, 300));
    // The panes are set directly, without the menu commands, so only the layout is under test.
    // Hint 0 then places them and leaves the image as it is.
    view->m_pSwatch = new CTofdColourSwatch(&view->m_Plot);
    view->m_pHorzSlice = new CTofdAscanSlice(1, CTofdAscanSlice::ModeAscan);
    view->m_pVertSlice = new CTofdAscanSlice(0, CTofdAscanSlice::ModeEchodynamic);
    view->OnUpdate(nullptr, 0, nullptr);
    // The swatch takes the bottom 30 of the 300 pixels. The panes above end at 265, which leaves a
    // gap of 5.
    EXPECT_EQ(view->m_pSwatch->GetRect(), CRect(0, 270, 400, 300));
    // Plot and slices share the rest 70 to 30 in whole pixels: 265 * 70 / 100 is 185 and 400 * 70
    // / 100 is 280. Each slice starts where the plot ends.
    EXPECT_EQ(view->m_Plot.GetCtrlRect().bottom, 265 * 70 / 100);
    EXPECT_EQ(view->m_Plot.GetCtrlRect().right, 400 * 70 / 100);
    EXPECT_EQ(view->m_pHorzSlice->GetCtrlRect().top, 265 * 70 / 100);
    EXPECT_EQ(view->m_pHorzSlice->GetCtrlRect().bottom, 265);
    EXPECT_EQ(view->m_pVertSlice->GetCtrlRect().left, 280);
    EXPECT_EQ(view->m_pVertSlice->GetCtrlRect().right, 400);
    // Each slice shares one axis with the plot: the horizontal one has its 50 columns, the
    // vertical one its 40 samples.
    EXPECT_EQ(view->m_pHorzSlice->PlotWidth(), 50);
    EXPECT_EQ(view->m_pVertSlice->PlotHeight(), 40);
    EXPECT_EQ(view->m_pVertSlice->GetTitle(), QStringLiteral("Echodynamic - Max (%)"));
    // The view paints every pane.
    view->show();
    // Renders the view at once, so a fault in any pane's drawing shows here without waiting for
    // the event loop.
    view->grab();
    view->CalcFrameMargins();
    EXPECT_GT(view->GetExtraHeight(), 35);
}

TEST_F(TofdViewTest, ContrastRecoloursThePlotOnlyAndScanBitmapIsSeparate) {
    const int M = 6, N = 3;
    ASSERT_TRUE(open(tofdtest::makeContext(M, N)));
    CVunDIB* image = view->m_pImage;
    // Copied by value, so the later comparison is with the old colour and not with the live table.
    const RGBQUAD before = image->GetClrTabAddress()[150];
    view->ApplyPalette(0, 100);
    // The plot shares the image's pixels but has a colour table of its own. Full brightness turns
    // entry 150 white there and leaves the image's entry alone.
    EXPECT_EQ(view->m_Plot.GetClrTabAddress()[150].rgbRed, 255);
    EXPECT_EQ(image->GetClrTabAddress()[150].rgbRed, before.rgbRed);
    EXPECT_EQ(view->GetContrast(), 0);
    EXPECT_EQ(view->GetBrightness(), 100);

    // The caller owns the returned bitmap, hence the unique_ptr.
    std::unique_ptr<CVunDIB> copy(view->CreateScanBitmap(0));
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy.get(), image);
    // Making the copy must not replace the view's image or move the plot to other bits.
    EXPECT_EQ(view->m_pImage, image);
    EXPECT_EQ(view->m_Plot.GetPlotAddress(), image->GetBitsAddress());
    // The copy uses the DIB's padded rows and the current brightness.
    const int pitch = copy->BytesPerLine();
    // DIB rows are padded to a multiple of 4 bytes, so 6 columns take 8.
    EXPECT_EQ(pitch, 8);
    // Row 2, column 5 is byte 2 * 8 + 5 = 21 here, while the view's unpadded image has it at 2 * 6
    // + 5 = 17.
    EXPECT_EQ(copy->GetBitsAddress()[2 * pitch + 5], tofdimage::sampleIndex(tofdtest::patternSample(5, 2)));
    EXPECT_EQ(copy->GetClrTabAddress()[150].rgbGreen, 255);
    // The next rebuild returns to contrast and brightness 0.
    view->OnUpdate(nullptr, 1, nullptr);
    EXPECT_EQ(view->GetBrightness(), 0);
    EXPECT_EQ(view->m_Plot.GetClrTabAddress()[150].rgbRed, view->m_pImage->GetClrTabAddress()[150].rgbRed);
}

TEST_F(TofdViewTest, RecordWithoutSamplesIsShownEmptyAndStartsNothing) {
    int term = -1;
    ASSERT_TRUE(open(tofdtest::makeContext(0, 0)));
    // Set after the first update but before the queue is emptied, so a message posted by that
    // update would still arrive here.
    view->onMessage(vaxomsg::TofdTerm, [&](WPARAM w, LPARAM) {
        term = int(w);
        return LRESULT(0);
    });
    QCoreApplication::sendPostedEvents();
    // A file opened for viewing is not a new scan, so no end message comes, unlike the 255 of a
    // new scan that can't start.
    EXPECT_EQ(term, -1);
    EXPECT_EQ(view->m_Plot.GetPlotAddress(), nullptr);
    // Updating, resizing and painting must all cope with a plot that has no data.
    view->OnUpdate(nullptr, 1, nullptr);
    view->resize(300, 200);
    view->show();
    view->grab();
    std::unique_ptr<CVunDIB> copy(view->CreateScanBitmap(0));
    EXPECT_EQ(copy, nullptr);
}

TEST_F(TofdViewTest, NewScanThatDoesNotStartPostsTheEndWith255) {
    // No file here: the context is put straight into the document, as for a scan still to be made.
    doc = std::make_unique<CTofdDoc>();
    doc->m_bAutoDelete = FALSE;
    *doc->GetUTContext() = tofdtest::makeContext(0, 0);
    EXPECT_EQ(showNewScan(), 255);
    EXPECT_EQ(view->m_pImage, nullptr);
}

// A set-up whose scan start lies beyond 32-bit encoder counts (2.2e7 mm at 100 counts per mm) opens,
// but Scan > Start refuses it with its message instead of presetting a wrapped count.
TEST_F(TofdViewTest, NewScanBeyondTheEncoderCountsIsRefusedWithItsMessage) {
    doc = std::make_unique<CTofdDoc>();
    doc->m_bAutoDelete = FALSE;
    CUTContext& context = *doc->GetUTContext();
    context = tofdtest::makeContext(0, 0);
    UTFn11* scan = context.GetScanInfo();
    scan->SetFastAxisNumber(1);
    CUTScanAxis* axis = scan->GetAxis(1);
    axis->SetAxisNumber(1);
    // 2.2e7 mm at 100 counts per mm is 2.2e9 counts, above the 32-bit signed limit of 2147483647.
    axis->SetStart(2.2e7f);
    // Floats of this size are 2 apart, so the 40 mm range and the 4 mm step are still exact.
    axis->SetEnd(2.2e7f + 40.0f);
    axis->SetStepSize(4.0f);
    context.GetManip()->SetNumAxes(2);
    UTFn6* manip = context.GetManip()->GetAxis(1);
    // 1000 counts over 10 mm give the 100 counts per mm.
    manip->SetCalibEncoderCounts(1000);
    manip->SetCalibDistance(10.0f);
    // Drops earlier messages, so the first one recorded below comes from this start.
    clearMessageBoxCalls();
    // The refusal ends the same way as any scan that doesn't start; only the message tells why.
    EXPECT_EQ(showNewScan(), 255);
    const auto calls = messageBoxCalls();
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(calls.front().text,
              QStringLiteral("The scan cannot start: the scan axis reaches beyond the encoder's counts."));
}

TEST_F(TofdViewTest, FileWithoutAUsableChannelIsRefused) {
    CUTContext context = tofdtest::makeContext(0, 0);
    context.InsertChannel(2, 1); // two channels, neither with samples
    // The count matters: a file with a single empty channel opens, as the test of a record without
    // samples shows, but with two empty ones the document refuses it.
    ASSERT_EQ(context.GetNumChannels(), 2);
    ASSERT_TRUE(tofdtest::writeScanFile(context, path("two.scn")));
    CTofdDoc d;
    // The document is on the stack and must never delete itself.
    d.m_bAutoDelete = FALSE;
    EXPECT_FALSE(d.OnOpenDocument(path("two.scn")));
    auto calls = messageBoxCalls();
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(calls.back().text, QStringLiteral("No TOFD channel in this scan"));
}

TEST_F(TofdViewTest, MissingValuesComeFromTheGateAndTheFastAxis) {
    CUTContext context = tofdtest::makeContext(4, 4);
    CUTTofd* rec = context.GetChannel(1)->GetTofdInfo();
    // Zeros stand for missing values, which the first update fills in from the gate and the fast
    // axis.
    rec->m_DepthStart = rec->m_DepthEnd = 0.0f;
    rec->m_ScanStart = rec->m_ScanEnd = rec->m_ScanStep = 0.0f;
    rec->m_Velocity = 5920.0f;
    UTFn7* ch = context.GetChannel(1);
    // With the gate in millimetres its start and width are depths, so the range becomes 5.92 to
    // 5.92 + 10 = 15.92 mm.
    ch->SetUnits(GATE_MM);
    ch->GetGate(1)->SetGateStart(5.92f);
    ch->GetGate(1)->SetGateWidth(10.0f);
    CUTScanAxis* fast = context.GetScanInfo()->GetAxis(context.GetScanInfo()->GetFastAxisNumber());
    fast->SetStart(10.0f);
    fast->SetEnd(50.0f);
    fast->SetStepSize(2.0f);
    ASSERT_TRUE(open(context));
    EXPECT_FLOAT_EQ(record()->m_DepthStart, 5.92f);
    EXPECT_FLOAT_EQ(record()->m_DepthEnd, 15.92f);
    EXPECT_TRUE(record()->m_ProcessFlags & 0x100);
    // The way to 5.92 mm and back at 5920 m/s takes 2 * 5.92 / 5.92 = 2 microseconds.
    EXPECT_FLOAT_EQ(record()->m_FirstSampleTime, 2.0f);
    EXPECT_EQ(view->m_nVertUnits, 3);
    EXPECT_EQ(view->GetVertCaption(), QStringLiteral("Distance (mm)"));
    EXPECT_FLOAT_EQ(record()->m_ScanStart, 10.0f);
    EXPECT_FLOAT_EQ(record()->m_ScanEnd, 50.0f);
    EXPECT_FLOAT_EQ(record()->m_ScanStep, 2.0f);
    EXPECT_FLOAT_EQ(view->m_Plot.GetMinRealX(), 10.0f);
    EXPECT_FLOAT_EQ(view->m_Plot.GetMaxRealX(), 50.0f);
    // As many samples as the frequency in MHz last 1 microsecond, which is added to the first
    // sample's 2.
    EXPECT_FLOAT_EQ(view->SampleToTime(record()->m_DigFreq), 3.0f);
}

TEST_F(TofdViewTest, TimeUnitsWhenTheDepthIsUnknown) {
    CUTContext context = tofdtest::makeContext(4, 100);
    CUTTofd* rec = context.GetChannel(1)->GetTofdInfo();
    rec->m_DepthStart = rec->m_DepthEnd = 0.0f;
    rec->m_FirstSampleTime = 4.0f;
    rec->m_DigFreq = 50.0f;
    rec->m_ScanStart = 1.0f;
    // A gate in microseconds gives no depth, so the vertical axis falls back to time.
    context.GetChannel(1)->SetUnits(GATE_US);
    ASSERT_TRUE(open(context));
    EXPECT_EQ(view->m_nVertUnits, 2);
    EXPECT_EQ(view->m_strVertUnit, QString::fromUtf8("\u00b5s"));
    EXPECT_EQ(view->m_nVertDecimals, 3);
    EXPECT_FLOAT_EQ(view->m_Plot.GetMinRealY(), 4.0f);
    // 100 samples at 50 MHz last 2 microseconds, so the axis runs from 4 to 6.
    EXPECT_FLOAT_EQ(view->m_Plot.GetMaxRealY(), 6.0f);
    EXPECT_FLOAT_EQ(record()->m_ScanStart, 1.0f); // its own values kept
}

TEST_F(TofdViewTest, ClosingWithoutAScanSetsPauseAndStop) {
    ASSERT_TRUE(open(tofdtest::makeContext(3, 3)));
    EXPECT_TRUE(doc->CanCloseFrame(nullptr));
    // With no scan thread the close itself sets both flags. While a thread exists, closing leaves
    // the stop flag alone and posts the stop command.
    EXPECT_EQ(view->m_bPause.load(), 1);
    EXPECT_EQ(view->m_bStop.load(), 1);
}

// A view that records the commands it is sent.
class RecordingView : public CTofdView {
public:
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override {
        // The low word holds the command number; the high word can carry a notification code.
        commands.push_back(UINT(wParam & 0xFFFF));
        // Passed on so that the stop command still has its real effect.
        return CTofdView::OnCommand(wParam, lParam);
    }
    std::vector<UINT> commands;
};

TEST_F(TofdViewTest, ClosingOrSavingDuringAScanStopsItInstead) {
    const QString file = path("scan.scn");
    ASSERT_TRUE(tofdtest::writeScanFile(tofdtest::makeContext(3, 3), file));
    doc = std::make_unique<CTofdDoc>();
    doc->m_bAutoDelete = FALSE;
    ASSERT_TRUE(doc->OnOpenDocument(file));
    // Built by hand because open() makes a plain CTofdView. The raw pointer keeps the derived type
    // in reach, while the fixture's unique_ptr owns the view.
    auto* recording = new RecordingView;
    view.reset(recording);
    view->setDocument(doc.get());
    view->OnInitialUpdate();
    // The thread's body is empty, yet the view counts as scanning until StopScanThread clears the
    // pointer. That call is also needed because destroying a std::thread that was never joined
    // ends the program.
    view->m_pScanThread = new std::thread([] {});
    doc->SetModifiedFlag(TRUE);
    EXPECT_FALSE(doc->CanCloseFrame(nullptr));
    EXPECT_FALSE(doc->SaveModified());
    // Still 0, because the stop command is only waiting in the queue.
    EXPECT_EQ(view->m_bStop.load(), 0);
    QCoreApplication::sendPostedEvents();
    // One stop command for each refused call, the close and the save.
    EXPECT_EQ(recording->commands, (std::vector<UINT>{ID_SCAN_STOP, ID_SCAN_STOP}));
    // Once the thread has ended the base rules apply again.
    view->StopScanThread();
    EXPECT_FALSE(view->HasScanThread());
    // The modified flag and the stored checksum must both match the context, or the close would
    // still find unsaved changes.
    doc->SetModifiedFlag(FALSE);
    doc->SetCRC(doc->GetUTContext()->CRC());
    EXPECT_TRUE(doc->CanCloseFrame(nullptr));
}

TEST_F(TofdViewTest, ReportFieldsOfTheAnalysisChannel) {
    CUTContext context = tofdtest::makeContext(3, 3);
    context.GetChannel(1)->SetGain(42.5f);
    // A negative probe angle is reported without its sign.
    context.GetChannel(1)->GetRxProbeInfo()->SetAngle(-60.0f);
    // The separation is rounded to whole millimetres, so 81.6 gives 82.
    context.GetChannel(1)->GetTofdInfo()->m_ProbeSeparation = 81.6f;
    context.GetGeometry()->SetThickness(25.0f);
    ASSERT_TRUE(open(context));
    UTFn16* report = doc->GetUTContext()->GetReport();
    EXPECT_EQ(report->GetTextAt(120), QStringLiteral("42.5 dB"));
    EXPECT_EQ(report->GetTextAt(108), QString::fromUtf8("60.0\u00b0"));
    EXPECT_EQ(report->GetTextAt(104), QStringLiteral("82 mm"));
    EXPECT_EQ(report->GetTextAt(96), QStringLiteral("25.0 mm"));
    EXPECT_FALSE(report->GetTextAt(76).isEmpty()); // processing text filled

    // A channel number that names no channel: velocities and thickness only.
    report->SetTextAt(120, QString());
    doc->SetAnalysisChannel(9);
    context.GetGeometry()->SetThickness(30.0f);
    doc->GetUTContext()->GetGeometry()->SetThickness(30.0f);
    // The answer is false because channel 9 doesn't exist, but the thickness, which belongs to the
    // geometry and not to a channel, is still written.
    EXPECT_FALSE(doc->FillReportVelocities());
    // The gain field was emptied beforehand, so it would hold text again if the call had written
    // it.
    EXPECT_TRUE(report->GetTextAt(120).isEmpty());
    EXPECT_EQ(report->GetTextAt(96), QStringLiteral("30.0 mm"));
    EXPECT_FALSE(report->GetTextAt(112).isEmpty());
}

TEST_F(TofdViewTest, OverlaysLoadFromDefinedMarkersOnly) {
    CUTContext context = tofdtest::makeContext(10, 10);
    CUTMarker text;
    text.SetUnitX(2.0f);
    text.SetUnitY(3.0f);
    text.SetComment(QStringLiteral("crack"));
    text.SetFlags(0x4); // text, "Top-Left", size 0
    // The same content as the text marker, so only the missing definition can keep it from
    // loading.
    CUTMarker gone = text;
    gone.Define(FALSE);
    CUTMarker line;
    line.SetFlags(0x1);
    line.SetUnitX(1.0f);
    line.SetUnitY(1.0f);
    line.SetUnitX2(5.0f);
    line.SetUnitY2(6.0f);
    // An entry number of -1 appends, so the three markers get the indexes 0, 1 and 2.
    context.SetMarkerEntry(-1, text);
    context.SetMarkerEntry(-1, gone);
    context.SetMarkerEntry(-1, line);
    ASSERT_TRUE(open(context));
    CItemList& items = view->m_Plot.GetItemList();
    // Items are numbered by their marker's index, not packed together: the undefined marker leaves
    // a gap at 1, and the line stays at 2.
    ASSERT_EQ(items.GetCount(), 2);
    ASSERT_NE(items.Get(0), nullptr);
    EXPECT_EQ(items.Get(1), nullptr);
    ASSERT_NE(items.Get(2), nullptr);
    // The text overlay is loaded but starts hidden.
    EXPECT_FALSE(items.Get(0)->GetVisible());
    EXPECT_EQ(items.Get(2)->GetDataRect(), CFloatRect(1, 1, 5, 6));
    // Tool items are removed, overlays stay.
    auto* tool = new CItemTofdOverlay(1070, 6, 0, 0);
    items.Add(tool);
    // The first call removes the tool item and answers true; the second finds none left. The count
    // of 2 shows that both overlays survived.
    EXPECT_TRUE(view->DeleteToolItems());
    EXPECT_FALSE(view->DeleteToolItems());
    EXPECT_EQ(items.GetCount(), 2);
}

} // namespace
