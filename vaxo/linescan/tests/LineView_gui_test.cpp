// The line-scan view in an offscreen window: an opened scan built from its stored hits without
// acquiring, the strip painted by its plots, the scan bitmap made apart from the view's own image, the
// refusals of a new scan (no rows, no hardware), and a new scan acquired from a scripted hardware
// object through the worker into the hit store and the plots up to its end.
#include "linescan/CLineDoc.h"
#include "linescan/CLineEchodynamicPlot.h"
#include "linescan/CLinePeakPlot.h"
#include "linescan/CLineView.h"
#include "linescan/LineCsvExport.h"
#include "linescan/tests/LineScriptedHardware.h"
#include "linescan/tests/LineTestSetup.h"
#include "outside/docuvo/CReportHelper.h"
#include "platform/PrintInfo.h"
#include "platform/PrintLoop.h"
#include "pulseecho/CPeAscanSlice.h"
#include "tofd/CTofdDoc.h"
#include "vungraph/CItemList.h"
#include "vungraph/CPlotItem.h"

#include "testsupport/PrivateProfileTest.h"
#include "testsupport/QtTestSupport.h"

#include "outside/corvat/CUTContext.h"
#include "outside/corvat/CUTTofd.h"
#include "outside/vunlib/CVunDIB.h"
#include "platform/MessageBox.h"
#include "shell/VaxoMessages.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QMenu>
#include <QPainter>
#include <QPdfWriter>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <memory>
#include <mutex>

namespace {
// Qt needs the application object before a widget is built, so it is made at static
// initialisation, ahead of the tests.
QApplication* const app = unattendedTestQtApp();

// Channels 1 (peaks) and 2 (echodynamic) count gate 1 in µs at 1 MHz over 10..50; channel 3 is RF.
// The fast axis runs from 0 to 20 in steps of 1 on an encoder axis.
void setup(CUTContext& c) {
    // The defaults come first, since the calls below overwrite single settings of them.
    c.SetupDefaults(UT_LINE_SCAN);
    microsecondGate(*c.GetChannel(1), 10.0f, 40.0f, 2);
    microsecondGate(*c.GetChannel(2), 10.0f, 40.0f, 3);
    c.GetChannel(3)->GetGate(1)->SetDisplayMode(1);
    c.GetChannel(4)->GetGate(1)->SetDisplayMode(7); // no column
    // microsecondGate already puts the receive probes of channels 1 and 2 at offset 0; channels 3
    // and 4 do not pass through it and get the same Y offset here.
    for (int id = 3; id <= 4; ++id)
        c.GetChannel(id)->GetRxProbeInfo()->SetOffsetY(0.0f);
    // This gives 20 positions, 0 to 19. The end value 20 is no row of its own, which the
    // acquisition test relies on.
    fastAxis(c, 0.0f, 20.0f, 1.0f);
    UTFn11* scan = c.GetScanInfo();
    c.GetManip()
        ->GetAxis(scan->GetAxis(scan->GetFastAxisNumber())->GetAxisNumber())
        ->SetDriveType(DRIVE_ENCODER);
}

// The fixture owns the document, the view and the scripted hardware. A test sets doc, and hw if it
// wants one, before show() builds the view on them. endParams gathers the end codes the view
// reports.
class LineViewTest : public PrivateProfileTest {
protected:
    void TearDown() override {
        // The view was given raw pointers to the document and the hardware, so it goes first. hw
        // is left to the fixture's own destruction, which comes later.
        view.reset();
        doc.reset();
        PrivateProfileTest::TearDown();
    }
    void show(int w = 400, int h = 400) {
        view = std::make_unique<CLineView>();
        // The handler is in place before OnInitialUpdate, so an end reported from there is caught
        // too. Code 255, a refused start, is recorded and stops here; other codes go on to
        // OnLineTerm, which finishes the line.
        view->onMessage(vaxomsg::LineTerm, [this](WPARAM w, LPARAM l) {
            endParams.push_back(int(w));
            return w == 255 ? LRESULT(0) : view->OnLineTerm(w, l);
        });
        view->resize(w, h);
        view->setDocument(doc.get());
        // The hardware must be known before OnInitialUpdate, because a new scan starts its thread
        // there. Without hw the view gets none, and a new scan is refused.
        if (hw)
            view->SetScanHardware(hw.get(), nullptr);
        view->OnInitialUpdate();
    }
    std::unique_ptr<CLineDoc> doc;
    std::unique_ptr<CLineView> view;
    std::unique_ptr<ScriptedQuibo> hw;
    std::vector<int> endParams;

    // Writes a 20-position line scan (echodynamic hits, an RF waveform of 8 samples) and opens it.
    void openScan() {
        const QString file = path("Weld.scn");
        {
            // The scan is written by a document of its own that is gone before the file is opened,
            // so what the tests see comes from the file and not from memory.
            CLineDoc scan;
            setup(*scan.GetUTContext());
            scan.UpdateChannelTables();
            UTFn4& store = *scan.GetPeaks();
            // The store's range repeats the fast axis of setup(): 0 to 20 in steps of 1, hence 20
            // rows.
            store.m_YStart = 0.0f;
            store.m_YEnd = 20.0f;
            store.m_YStep = 1.0f;
            store.SetInitSize(20);
            for (int r = 0; r < 20; ++r) {
                UTFn2 h{};
                h.m_ChannelID = 2;
                h.m_Flags = PEAK_HIT;
                // Amplitude is 5 times the row, so a test can tell a row by its value: row 5 holds
                // 25, row 15 holds 75 and row 19 holds 95.
                h.m_Amplitude = uint8_t(5 * r);
                h.m_Time = 20;
                h.m_ScanY = float(r);
                // The hit is transformed before it is inserted, because Insert gets the finished
                // record.
                ASSERT_TRUE(scan.TransformHit(&h, FALSE));
                store.Get(r)->Insert(h);
            }
            CUTTofd* t = scan.GetUTContext()->GetChannel(3)->GetTofdInfo();
            // 20 A-scans of 8 samples make 160 values from -80 to 79. No value occurs twice, so a
            // shifted or swapped sample shows up when the data is compared.
            ASSERT_TRUE(t && t->AllocSamples(20, 8));
            for (int i = 0; i < 160; ++i)
                t->m_pData[i] = int8_t(i - 80);
            ASSERT_TRUE(scan.SaveFile(file));
        }
        doc = std::make_unique<CLineDoc>();
        // The unique_ptr owns the document. With auto-delete on, the document would also delete
        // itself when its last view closes, and be freed twice.
        doc->m_bAutoDelete = FALSE;
        ASSERT_TRUE(doc->OnOpenDocument(file));
        // The title is set by hand because MakeChannelTitle builds its names from it.
        doc->SetTitle(QStringLiteral("Weld.scn"));
        show();
    }
    // Starts a new scan on the scripted hardware.
    void startScan() {
        doc = std::make_unique<CLineDoc>();
        doc->m_bAutoDelete = FALSE;
        setup(*doc->GetUTContext());
        // This flag makes the document a new scan rather than an opened one, and must be set
        // before show().
        doc->SetScanStart(TRUE);
        hw = std::make_unique<ScriptedQuibo>();
        show();
        ASSERT_TRUE(view->HasScanThread());
    }
    // Tests compare this count before and after a write instead of expecting zero, since the
    // shared temporary folder may hold matching folders from elsewhere.
    static int tempFolders() {
        return int(QDir(QDir::tempPath())
                       .entryList({QStringLiteral("zq*")}, QDir::Dirs | QDir::NoDotAndDotDot)
                       .size());
    }
};

} // namespace

TEST_F(LineViewTest, AnOpenedScanIsBuiltFromItsHitsAndNeverAcquires) {
    // Hardware is offered on purpose: without it, the missing scan thread would prove nothing.
    hw = std::make_unique<ScriptedQuibo>();
    openScan();
    EXPECT_FALSE(view->HasScanThread()) << "an opened file never starts the hardware";
    ASSERT_EQ(view->GetPlots().size(), 4u) << "peaks, echodynamic, RF and the C-scan column";
    // Channel -1 marks the column that belongs to no single channel.
    EXPECT_EQ(view->GetPlots()[3]->m_Channel, -1);
    EXPECT_TRUE(view->m_bHasWaveform);
    auto* echo = dynamic_cast<CLineEchodynamicPlot*>(view->GetPlots()[1]);
    ASSERT_TRUE(echo);
    ASSERT_EQ(echo->m_pValues.size(), 20u);
    // Row 19 was stored with amplitude 5 * 19 = 95.
    EXPECT_EQ(echo->m_pValues[19], 95);
    ASSERT_TRUE(view->m_pImage);
    // The strip image has one pixel row per scan position.
    EXPECT_EQ(view->m_pImage->DibPixelHeight(), 20);

    view->show();
    // Grabbing the window makes it paint, and painting is what renders the rows. The checks on
    // rendered rows below must therefore come after it.
    const QImage shot = view->grab().toImage();
    EXPECT_FALSE(shot.isNull());
    // The rows in view are painted by the plots: the echodynamic column's last row in its colour.
    EXPECT_TRUE(echo->IsRendered(view->m_Strip.GetViewRect().top));
    EXPECT_NE(view->m_pImage->GetPixelIndex(echo->m_Left, 19), linerows::kBackground);

    // The pointer is kept to show that CreateScanBitmap neither replaces the view's image nor
    // leaves its own in its place. The bitmap it returns belongs to the caller.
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
    // The responder holds a reference to this local list, so it has to be cleared before the test
    // returns.
    setMessageBoxResponder([&](const MessageBoxCall& c) {
        shown.push_back(c.text);
        return IDOK;
    });
    doc = std::make_unique<CLineDoc>();
    doc->m_bAutoDelete = FALSE;
    setup(*doc->GetUTContext());
    doc->SetScanStart(TRUE);
    UTFn11* scan = doc->GetUTContext()->GetScanInfo();
    // A step of 0 yields no positions, which is checked while there is no hardware either: the
    // message shows that the missing rows are reported first.
    scan->GetAxis(scan->GetFastAxisNumber())->SetStepSize(0.0f);
    show();
    // The refusal arrives as a posted message, so endParams stays empty until posted events are
    // delivered.
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(endParams, std::vector<int>{255});
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_TRUE(shown[0].contains(QStringLiteral("no positions")));

    // The first view and its records are dropped so that the second half counts its own results
    // alone.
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
    // Positions in mm become encoder counts through the same manipulator axis the scan uses,
    // rounded to the nearest count.
    auto countsAt = [&](float mm) { return LONG(std::lround(manip->RealToQp(mm))); };
    show();
    ASSERT_TRUE(view->HasScanThread());
    // Positions 0 to 19: a peak of channel 1 and an echo of channel 2 at each; then the end.
    std::vector<Record> records;
    // Both records of a position carry the same counts, so the block lays them out as one firing.
    // The times 20 to 39 and 30 lie inside the gate of 10 to 50.
    for (int i = 0; i < 20; ++i) {
        records.push_back(
            {QUIBO_REC_PEAK, 1, countsAt(float(i)), peakPayload(int16_t(127), uint16_t(20 + i))});
        records.push_back({QUIBO_REC_PEAK, 2, countsAt(float(i)), peakPayload(int16_t(64), uint16_t(30))});
    }
    // This record sits at the end of the axis: reaching it ends the line, and without it the test
    // would wait in vain for an end.
    records.push_back({QUIBO_REC_PEAK, 1, countsAt(20.0f), peakPayload(10, 20)});
    hw->push(records);
    ASSERT_TRUE(waitUntil([&] { return !endParams.empty(); }, 10000));
    // Messages still queued behind the end are delivered before the results are read.
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(endParams, std::vector<int>{0});
    EXPECT_FALSE(view->HasScanThread());
    int stored = 0;
    // A row without hits may be null and is skipped. 20 positions with 2 hits each give 40.
    for (int r = 0; r < int(doc->GetPeaks()->m_NumRows); ++r)
        if (UTFn3* row = doc->GetPeaks()->Get(r))
            stored += row->GetNumPeaks();
    EXPECT_EQ(stored, 40) << "the record at the end position is not stored";
    EXPECT_TRUE(doc->HasPeaks());
    ASSERT_GE(view->GetPlots().size(), 2u);
    auto* echo = dynamic_cast<CLineEchodynamicPlot*>(view->GetPlots()[1]);
    ASSERT_TRUE(echo);
    ASSERT_GE(echo->m_pValues.size(), 20u);
    // Amplitude 64 on the scale of 127 is 50 percent. m_RowOffset leads from a scan row to its
    // index in the plot's values, so it is added before row 7 is read.
    EXPECT_EQ(echo->m_pValues[size_t(echo->m_RowOffset + 7)], 50) << "replayed after the line";
}

TEST_F(LineViewTest, ATofdChannelIsWrittenAsATofdScanWithNoTemporaryFileLeft) {
    openScan();
    // The channel goes between the name and the extension of the document's title.
    EXPECT_EQ(view->MakeChannelTitle(3), "Weld(Chan3).scn");
    // Of the four channels set up, channel 3 is the one that was given waveform samples.
    EXPECT_EQ(view->AnalysisTofdChannels(), std::vector<int>{3});
    const int before = tempFolders();
    const QString out = path("chan3.scn");
    ASSERT_TRUE(view->SaveChannelAsScan(out, 3));
    EXPECT_EQ(tempFolders(), before);
    EXPECT_EQ(int(doc->GetPeaks()->m_NumRows), 20) << "the line keeps its rows";

    CTofdDoc tofd;
    // This document lives on the stack, so it must not delete itself.
    tofd.m_bAutoDelete = FALSE;
    ASSERT_TRUE(tofd.OnOpenDocument(out));
    EXPECT_EQ(tofd.GetUTContext()->GetTechnique(), UT_TOFD);
    const CUTTofd* t = tofd.GetUTContext()->GetChannel(3)->GetTofdInfo();
    ASSERT_TRUE(t && t->m_pData);
    ASSERT_EQ(t->m_NumAscans, 20);
    ASSERT_EQ(t->m_NumSamples, 8);
    // The comparison is exact and in storage order, A-scan after A-scan, and stops at the first
    // value that differs.
    for (int i = 0; i < 160; ++i)
        ASSERT_EQ(t->m_pData[i], int8_t(i - 80)) << i;
    EXPECT_FLOAT_EQ(t->m_ScanEnd, 20.0f);
    // The line's echodynamic hits belong to channel 2 and are not carried into the file of channel
    // 3.
    EXPECT_TRUE(tofd.GetPeaks()->IsEmpty());

    // The two failures differ: an unknown channel must not create the target, and an unwritable
    // target must not leave the temporary folder behind.
    EXPECT_FALSE(view->SaveChannelAsScan(path("none.scn"), 9)) << "no such channel";
    EXPECT_FALSE(QFileInfo::exists(path("none.scn")));
    EXPECT_FALSE(view->SaveChannelAsScan(path("missing/x.scn"), 3)) << "a folder that does not exist";
    EXPECT_EQ(tempFolders(), before) << "a failed write leaves no temporary file";
}

TEST_F(LineViewTest, SendWithoutAPartnerPathWritesNothing) {
    std::vector<QString> shown;
    setMessageBoxResponder([&](const MessageBoxCall& c) {
        shown.push_back(c.text);
        return IDOK;
    });
    openScan();
    // No partner path is set in this test, so the send fails with one message and no dialog for a
    // file name.
    EXPECT_FALSE(view->SendScan());
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0], "Error sending scan - null filename");
    setMessageBoxResponder({});
}

TEST_F(LineViewTest, PauseAndStopAskTheOperator) {
    // Answers are used up in order. Once they run out the responder says No, so an unexpected
    // question cannot block the test.
    std::vector<int> answers{IDYES, IDNO};
    std::vector<QString> shown;
    setMessageBoxResponder([&](const MessageBoxCall& c) {
        shown.push_back(c.text);
        const int a = answers.empty() ? IDNO : answers.front();
        if (!answers.empty())
            answers.erase(answers.begin());
        return a;
    });
    startScan();
    view->OnScanPause(); // Yes: resume
    EXPECT_EQ(view->m_bPause.load(), 0);
    // m_nStop is 0 while the line runs, 1 when it is to end normally and 2 when it is to abort, as
    // the stall test shows.
    EXPECT_EQ(view->m_nStop.load(), 0);
    // Stop also has to leave m_bPause at 0 after a No, or the scan would stand still though the
    // operator chose to carry on.
    view->OnScanStop(); // No: carry on
    EXPECT_EQ(view->m_nStop.load(), 0);
    EXPECT_EQ(view->m_bPause.load(), 0);
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0], "Scanning Paused!\n\nDo you wish to resume?");
    EXPECT_EQ(shown[1], "Do you really want to stop/abort the scan ?");

    answers = {IDNO}; // Pause answered No ends the line normally
    view->OnScanPause();
    EXPECT_EQ(view->m_nStop.load(), 1);
    // The worker acts on m_nStop in its own time, so the test waits for the reported end. Code 0
    // is the same as for a line that ran to its last position.
    ASSERT_TRUE(waitUntil([&] { return !endParams.empty(); }, 10000));
    EXPECT_EQ(endParams, std::vector<int>{0});
    EXPECT_FALSE(view->HasScanThread());
    setMessageBoxResponder({});
}

TEST_F(LineViewTest, AStallAnsweredNoAbortsAndTheCountdownSleepsInHalfSeconds) {
    setMessageBoxResponder([](const MessageBoxCall&) { return IDNO; });
    startScan();
    // The stall handler is called directly, which spares the test a real wait for missing data.
    view->OnLineStall(0, 0);
    EXPECT_EQ(view->m_nStop.load(), 2);
    // The line has to end before the responder is removed, as a later question would otherwise go
    // unanswered.
    ASSERT_TRUE(waitUntil([&] { return !endParams.empty(); }, 10000));
    setMessageBoxResponder({});

    std::vector<int> sleeps;
    // The sleep is replaced by a recorder, so the countdown takes no real time and its steps can
    // be checked.
    view->SetCountdownSleep([&](int ms) { sleeps.push_back(ms); });
    view->WaitWithCountdown(1200, QStringLiteral("Waiting %d secs to step scanner..."));
    // 1200 ms splits into two half seconds and a rest of 200 ms.
    EXPECT_EQ(sleeps, (std::vector<int>{500, 500, 200}));
    sleeps.clear();
    view->WaitWithCountdown(20000, QStringLiteral("Waiting %d secs to start scan..."));
    // 20000 ms is cut to 15000 ms, which makes 30 steps of 500 ms.
    EXPECT_EQ(sleeps.size(), 30u) << "15 s at most";
}

TEST_F(LineViewTest, AnalysisTofdEntriesAreRebuiltNotRepeated) {
    openScan();
    QMenu menu(QStringLiteral("&Analysis"));
    menu.addAction(QStringLiteral("&Cursors\tC"));
    view->OnInitMenu(&menu);
    // The second call stands for the menu being opened again: the entry and separator of the first
    // call must be replaced, not added to.
    view->OnInitMenu(&menu);
    QStringList texts;
    int separators = 0;
    for (QAction* a : menu.actions()) {
        separators += a->isSeparator() ? 1 : 0;
        if (!a->isSeparator())
            texts << a->text();
    }
    EXPECT_EQ(texts, (QStringList{"&Cursors\tC", "Analysis TOFD (Channel 3)"}));
    EXPECT_EQ(separators, 1);
    EXPECT_TRUE(menu.actions().last()->isEnabled());
    QMenu other(QStringLiteral("&View"));
    // The menu is told by its title, so a menu with another title stays untouched.
    view->OnInitMenu(&other);
    EXPECT_TRUE(other.actions().isEmpty()) << "only the Analysis menu";
}

TEST_F(LineViewTest, ARaisedThresholdFiltersStoredHitsAndLoweringItBringsThemBack) {
    openScan();
    CUTGate* gate = doc->GetUTContext()->GetChannel(2)->GetGate(1);
    auto filtered = [&] {
        int n = 0;
        // There is one hit per row, so the count is also the number of rows filtered. Filtered
        // hits stay in the store with a flag, which is why lowering the threshold can restore
        // them.
        for (int r = 0; r < 20; ++r)
            for (const UTFn2& p : doc->GetPeaks()->Get(r)->Peaks())
                n += (p.m_Flags & PEAK_FILTERED) ? 1 : 0;
        return n;
    };
    gate->SetThreshold(50); // amplitudes 0, 5, ... 95: ten below 50
    view->ApplyInspectionSetup();
    // Rows 0 to 9 hold 0 to 45 and are filtered; row 10 holds exactly 50 and stays.
    EXPECT_EQ(filtered(), 10);
    auto* echo = dynamic_cast<CLineEchodynamicPlot*>(view->GetPlots()[1]);
    ASSERT_TRUE(echo);
    EXPECT_EQ(echo->m_pValues[5], 0) << "a filtered hit is not shown";
    EXPECT_EQ(echo->m_pValues[15], 75);
    gate->SetThreshold(0);
    view->ApplyInspectionSetup();
    EXPECT_EQ(filtered(), 0);
    // The plot is looked up anew, since applying the setup may rebuild the plots and leave the
    // earlier pointer dangling.
    echo = dynamic_cast<CLineEchodynamicPlot*>(view->GetPlots()[1]);
    EXPECT_EQ(echo->m_pValues[5], 25);
}

TEST_F(LineViewTest, CursorsReadOutTheirPositionsAndTheExactDifference) {
    openScan();
    view->show();
    // A cell one column wide and one row high is mapped from strip data to the screen, and its top
    // left corner serves as the mouse position.
    auto screenOf = [&](int x, int row) {
        CRect s;
        const CRect cell(x, row, x + 1, row + 1);
        view->m_Strip.DataToScrn(&cell, &s);
        return CPoint(s.left, s.top);
    };
    const CLineBasePlot* echo = view->GetPlots()[1];
    // The middle of the echodynamic column keeps the mouse clear of its borders.
    const int x = (echo->m_Left + echo->m_Right) / 2;
    view->OnMouseMove(0, screenOf(x, 5));
    EXPECT_EQ(view->GetPaneText(IDS_LINE_PANE_AMP), "Amp: +25%") << "outside cursor mode too";

    view->OnCursors();
    EXPECT_TRUE(view->m_bCursorCapture);
    ASSERT_TRUE(view->m_Strip.GetItemList().Get(kLineCursor1));
    // The first cursor follows the mouse to row 4, amplitude 20. The click then fixes it there and
    // creates the second, which becomes the selected one and follows the next move to row 15,
    // amplitude 75.
    view->OnMouseMove(0, screenOf(x, 4));
    view->OnLButtonDown(0, CPoint());
    ASSERT_TRUE(view->m_Strip.GetItemList().Get(kLineCursor2));
    EXPECT_TRUE(view->m_Strip.GetItemList().Get(kLineCursor2)->GetSelected());
    EXPECT_FALSE(view->m_Strip.GetItemList().Get(kLineCursor1)->GetSelected());
    EXPECT_EQ(view->GetPaneText(62407), "#1 Amp: +20%");
    view->OnMouseMove(0, screenOf(x, 15));
    EXPECT_EQ(view->GetPaneText(62408), "#2 Amp: +75%");
    // The expected difference is taken from the real positions of rows 4 and 15, not from the
    // rounded texts of the two cursors.
    const float diff = std::fabs(view->m_Strip.GetRealY(15) - view->m_Strip.GetRealY(4));
    EXPECT_EQ(view->GetPaneText(62410),
              QString::asprintf("Diff: %1.2f%s", double(diff), qUtf8Printable(view->m_Units)));
    // With both cursors present, a click creates no third one but hands the selection to the
    // other.
    view->OnLButtonDown(0, CPoint()); // swap
    EXPECT_TRUE(view->m_Strip.GetItemList().Get(kLineCursor1)->GetSelected());

    view->OnCursorCancel(); // Esc without a scan: cursor mode ends
    EXPECT_FALSE(view->m_bCursorCapture);
    EXPECT_FALSE(view->m_Strip.GetItemList().Get(kLineCursor1));
    EXPECT_FALSE(view->m_Strip.GetItemList().Get(kLineCursor2));
}

TEST_F(LineViewTest, AllChannelsToCsvOneFilePerWaveformChannel) {
    // The channel suffix goes before the extension, replaces one already there together with the
    // space before it, and ends the name if there is no extension.
    EXPECT_EQ(linecsv::ChannelPath("/d/scan.csv", 1), "/d/scan(Chan 1).csv");
    EXPECT_EQ(linecsv::ChannelPath("/d/scan (Chan 3).csv", 2), "/d/scan(Chan 2).csv") << "no stacked suffix";
    EXPECT_EQ(linecsv::ChannelPath("scan", 4), "scan(Chan 4)");

    openScan();
    CUTTofd* big = doc->GetUTContext()->GetChannel(4)->GetTofdInfo();
    // Channel 4 has no column in the strip, but the export goes by samples, so giving it some adds
    // a second file.
    ASSERT_TRUE(big && big->AllocSamples(1000, 200));
    // The sum wraps at 256, so the values cover the full range of a signed byte, from -128 to 127.
    for (int a = 0; a < 1000; ++a)
        for (int s = 0; s < 200; ++s)
            big->m_pData[a * 200 + s] = int8_t((a + s) % 256 - 128);
    const QString base = path("out/scan.csv");
    // The folder is made beforehand; the export into a missing folder further down fails.
    QDir().mkpath(path("out"));
    ASSERT_TRUE(view->ExportCsv(base, FALSE));
    const QStringList files = QDir(path("out")).entryList(QDir::Files, QDir::Name);
    EXPECT_EQ(files, (QStringList{"scan(Chan 3).csv", "scan(Chan 4).csv"}))
        << "channels without samples skipped";

    // Read back with python3's csv module: 200 rows of 1000 values, sample s of A-scan a at (s, a).
    QProcess py;
    // A separate reader checks the file's layout, which is turned against memory: rows are
    // samples, columns are A-scans. rows[5][7] is (7 + 5) - 128 = -116, and the last value is 1198
    // % 256 - 128 = 46.
    py.start(QStringLiteral("python3"),
             {QStringLiteral("-c"),
              QStringLiteral(
                  "import csv,sys\n"
                  "rows=list(csv.reader(open(sys.argv[1],newline='')))\n"
                  "print(len(rows), set(len(r) for r in rows), rows[0][0], rows[5][7], rows[199][999])"),
              path("out/scan(Chan 4).csv")});
    ASSERT_TRUE(py.waitForFinished(30000));
    EXPECT_EQ(QString::fromUtf8(py.readAllStandardOutput()).trimmed(),
              QStringLiteral("200 {1000} -128 -116 %1").arg((999 + 199) % 256 - 128));

    std::vector<QString> shown;
    setMessageBoxResponder([&](const MessageBoxCall& c) {
        shown.push_back(c.text);
        return IDOK;
    });
    // Channel 3 comes first and fails, and channel 4 is not tried, hence the single message.
    EXPECT_FALSE(view->ExportCsv(path("missing/scan.csv"), FALSE));
    ASSERT_EQ(shown.size(), 1u) << "the first failure ends an interactive export";
    EXPECT_EQ(shown[0], "Error saving " + path("missing/scan(Chan 3).csv"));
    int failures = 0;
    EXPECT_FALSE(view->ExportCsv(path("missing/scan.csv"), TRUE, &failures));
    // Both channels with samples fail here, and the number of messages stays at one.
    EXPECT_EQ(failures, 2) << "quiet: every failure skipped and counted";
    EXPECT_EQ(shown.size(), 1u);
    setMessageBoxResponder({});
}

TEST_F(LineViewTest, ReportPagesGoIntoAnRtfFileAndASplitEndsAfterItsLastPage) {
    openScan();
    const QString rtf = path("report.rtf");
    std::vector<QString> progress;
    // The receiver refers to a local list, so it is cleared at the end of the test.
    CReportHelper::SetStatusReceiver([&](const QString& text, int) { progress.push_back(text); });
    ASSERT_TRUE(view->ExportToWord(rtf, 0, 0));
    EXPECT_EQ(progress, (std::vector<QString>{"Create", "Header", "Data", "Save", "Ok"}));
    QFile file(rtf);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray body = file.readAll();
    EXPECT_TRUE(body.startsWith("{\\rtf"));
    // pngblip is the RTF control word that introduces PNG picture data.
    EXPECT_TRUE(body.contains("pngblip")) << "the strip as an embedded picture";
    file.close();

    // A split report: 20 rows fit on one page, so page 2 ends it without failing.
    const bool failed =
        CReportHelper::RunReportPages(path("split.rtf"), true, 0, [&](const QString& p, int n, int k) {
            // The result of ExportToWord steers the loop: FALSE for a page past the last row ends
            // the report. That this is not taken for a failure is checked below.
            return view->ExportToWord(p, n, k) != FALSE;
        });
    EXPECT_FALSE(failed);
    EXPECT_TRUE(QFileInfo::exists(path("split.rtf")));
    // Asked for directly, page 2 gives FALSE and page 1 TRUE, the two answers the split loop
    // depends on.
    EXPECT_FALSE(view->ExportToWord(path("split.rtf"), 0, 2));
    EXPECT_TRUE(view->ExportToWord(path("split.rtf"), 0, 1));
    CReportHelper::SetStatusReceiver({});
}

TEST_F(LineViewTest, PrintingGivesOnePageWithTheStrip) {
    openScan();
    const QString pdf = path("line.pdf");
    {
        // The writer lives in this block so that the PDF is complete and closed before the outside
        // tools read it.
        QPdfWriter writer(pdf);
        writer.setResolution(150);
        CPrintInfo info;
        // Direct printing goes ahead without a print dialog, which nobody could answer here.
        info.m_bDirect = TRUE;
        QPainter painter;
        ASSERT_TRUE(painter.begin(&writer));
        EXPECT_EQ(printloop::printPages(*view, info, painter, writer), 1);
        painter.end();
    }
    QProcess info;
    info.start(QStringLiteral("pdfinfo"), {pdf});
    ASSERT_TRUE(info.waitForFinished(30000));
    // The word boundary keeps a count such as 10 from passing as 1.
    EXPECT_TRUE(
        QString::fromUtf8(info.readAllStandardOutput()).contains(QRegularExpression("Pages:\\s+1\\b")));
    QProcess render;
    // With -singlefile the tool adds no page number, so the picture is called page.png. A
    // resolution of 20 dpi is enough to find colours and keeps the pixel loop short.
    render.start(QStringLiteral("pdftoppm"),
                 {QStringLiteral("-r"), QStringLiteral("20"), QStringLiteral("-png"),
                  QStringLiteral("-singlefile"), pdf, path("page")});
    ASSERT_TRUE(render.waitForFinished(30000));
    const QImage page(path("page.png"));
    ASSERT_FALSE(page.isNull());
    int coloured = 0;
    for (int y = 0; y < page.height(); ++y)
        for (int x = 0; x < page.width(); ++x) {
            const QColor c = page.pixelColor(x, y);
            // A pixel counts when its red, green and blue differ. Black text, grey lines and white
            // paper do not, so the count comes from coloured parts.
            coloured += (c.red() != c.green() || c.green() != c.blue()) ? 1 : 0;
        }
    EXPECT_GT(coloured, 50) << "the echodynamic column's colours are on the page";
}

TEST_F(LineViewTest, TheAscanPaneFollowsTheMouseInCursorMode) {
    openScan();
    view->show();
    view->OnViewAscan();
    ASSERT_TRUE(view->m_pAscanPane);
    // One pixel of tolerance allows for rounding when the height does not divide by 4.
    EXPECT_LE(view->m_pAscanPane->GetCtrlRect().bottom, view->height() / 4 + 1) << "the top quarter";
    const CLineBasePlot* rf = view->GetPlots()[2];
    ASSERT_EQ(rf->m_DisplayMode, 1);
    view->OnCursors();
    CRect s;
    // The cell lies in the middle of the RF column at row 7, so the pane must pick both the
    // channel and the row from the mouse position.
    const CRect cell((rf->m_Left + rf->m_Right) / 2, 7, (rf->m_Left + rf->m_Right) / 2 + 1, 8);
    view->m_Strip.DataToScrn(&cell, &s);
    view->OnMouseMove(0, CPoint(s.left, s.top));
    EXPECT_TRUE(view->m_pAscanPane->HasRecord()) << "the RF channel's A-scan of row 7";
    EXPECT_EQ(view->m_pAscanPane->GetChannel(), 3);
    // OnCursors and OnViewAscan are toggles: the second call of each leaves cursor mode and
    // removes the pane.
    view->OnCursors();
    view->OnViewAscan();
    EXPECT_FALSE(view->m_pAscanPane);
}
