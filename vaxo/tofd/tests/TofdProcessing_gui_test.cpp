// The TOFD view's whole-scan processing in the main program, offscreen, from a scan file the program
// saved: SAFT through the parameter and SAFT dialogs (marked, renamed, saved and reopened equal to the
// pure run), Cancel during the run changing nothing, the displacement picked on the B-scan, and scan
// reversal.
#include "TofdProgramTest.h"
#include "TofdScanFixture.h"
#include "testsupport/QtTestSupport.h"

#include "setora/controls/CEditShort.h"
#include "tofd/CDlgLinearise.h"
#include "tofd/CDlgManualStraighten.h"
#include "tofd/CDlgTofd2of4.h"
#include "tofd/CDlgTofdSaft.h"
#include "tofd/CTofdDoc.h"
#include "tofd/CTofdView.h"
#include "tofd/TofdLayoutRules.h"
#include "tofd/TofdLinearRules.h"
#include "tofd/TofdSaftRules.h"
#include "vungraph/CPlotItem.h"

#include "outside/corvat/CUTContext.h"
#include "outside/corvat/CUTScanAxis.h"
#include "outside/corvat/CUTTofd.h"
#include "outside/widgora/CMfcProgressWnd.h"
#include "platform/FileDialog.h"
#include "platform/MainFrame.h"
#include "setora/controls/CEditFloat.h"

#include <QApplication>
#include <QComboBox>
#include <QFileInfo>
#include <QLineEdit>
#include <QTimer>

#include <vector>

namespace {

using tofdtest::on;

// Each test builds a scan with known samples, opens it in the offscreen program and drives the
// view by routed commands, cursor moves and scripted dialogs. Expected samples come from calling
// the same pure functions directly on the record, or from the fixture's pattern, so results can be
// compared byte for byte. These expectations must be taken before the command runs, because
// processing replaces the record's samples. The view, its current tool and the record are shared
// by the helpers, and picks span several calls: a move places the item, Enter takes it, and a
// dialog or the next item follows.
class TofdProcessing : public TofdProgramTest {
protected:
    // M x N samples of the fixture's pattern with a complete, consistent geometry.
    void open(int M, int N) {
        // One channel's record carries both the samples and the geometry, so everything below must
        // be set before the context is written. The program sees only what the saved file holds.
        CUTContext context = tofdtest::makeContext(M, N);
        CUTTofd* t = context.GetChannel(context.GetChannelID(0))->GetTofdInfo();
        t->m_DigFreq = 50.0f;
        t->m_FirstSampleTime = 2.0f;
        t->m_ProbeSeparation = 60.0f;
        t->m_Thickness = 20.0f;
        t->m_Velocity = 6000.0f;
        t->m_ProbeDelay = 5.0f;
        // Both wave times follow from the fields above: 60 / 6 = 10 plus the delay 5 gives 15, and
        // the path by the back wall, 2 * sqrt(30² + 20²) / 6 = 12.0185, plus 5 gives 17.0185.
        // Changing separation, thickness, velocity or delay alone makes the geometry inconsistent.
        t->m_LateralWaveTime = 15.0f;
        t->m_BackWallTime = 17.0185f;
        t->m_ScanStart = 10.0f;
        // The end lies M whole steps after the start, so M = 120 gives 70. Halves are exact in
        // float, which lets the reversal test compare positions for equality.
        t->m_ScanEnd = 10.0f + 0.5f * float(M);
        t->m_ScanStep = 0.5f;
        UTFn11* info = context.GetScanInfo();
        CUTScanAxis* axis = info->GetAxis(info->GetFastAxisNumber());
        // The scan axis repeats the record's start, end and step; both must agree here, as
        // reversal is checked on both.
        axis->SetStart(t->m_ScanStart);
        axis->SetEnd(t->m_ScanEnd);
        axis->SetStepSize(0.5f);
        openFile(write(context, "weld.scn"));
    }
    // Asked of the view at each call, because openFile replaces the view.
    CUTTofd* record() const { return view->GetTofdRecord(); }
    std::vector<int8_t> samples() const {
        const CUTTofd* t = record();
        // A copy, so it stays valid as a snapshot after a command has changed the record. The
        // samples lie A-scan after A-scan: sample j of A-scan a is at a * m_NumSamples + j.
        return std::vector<int8_t>(t->m_pData, t->m_pData + size_t(t->m_NumAscans) * size_t(t->m_NumSamples));
    }
    // The pure run of the record's current samples with the tool's settings.
    std::vector<int8_t> expectedSaft(int W, int cutoff, float factor) const {
        const CUTTofd* t = record();
        std::vector<int8_t> in = samples(), out(in.size());
        const tofdsaft::Geometry g = CDlgTofdSaft::GeometryOf(*t);
        tofdsaft::Options o;
        o.displacement = W;
        o.cutoff = cutoff;
        o.factor = factor;
        // One thread without SIMD is the plain reference; the program's own run, whatever its
        // threads and SIMD setting, has to give the same bytes.
        o.threads = 1;
        o.simd = false;
        EXPECT_EQ(tofdsaft::process({in.data(), t->m_NumSamples, t->m_NumAscans}, g, o, out.data()),
                  tofdsaft::Result::Done);
        return out;
    }
    void key(UINT id) {
        // A failed assertion here leaves only this helper, not the calling test, which then goes
        // on and fails at its own checks.
        ASSERT_TRUE(frame->routeCommand(id));
        settle();
    }
    // Moves to the cell's top-left corner. A cell beyond the visible part is held at the plot's
    // right or bottom edge, so the target has to be in view for an exact pick.
    void moveTo(int column, int row) { view->OnMouseMove(0, screenOf(view, column, row)); }
};

TEST_F(TofdProcessing, SaftFocusesMarksRenamesAndTheSavedScanReopensEqual) {
    open(120, 300);
    const QString before = view->GetDocument()->GetPathName();
    // Must precede the command, since it reads the record's current, still unprocessed samples.
    const std::vector<int8_t> expected = expectedSaft(11, 250, 0.5f);
    tofdtest::runWithDialogs(*frame, ID_ANALYSIS_SAFT,
                             {on<CDlgTofd2of4>([](CDlgTofd2of4& d) { d.OnOK(); }), // all four given: closes
                              on<CDlgTofdSaft>([](CDlgTofdSaft& d) {
                                  d.m_editDisplacement->setText(QStringLiteral("10")); // read as 11
                                  d.m_editCutoff->setText(QStringLiteral("250"));
                                  d.m_editNormalise->setText(QStringLiteral("0.5"));
                                  d.OnOK();
                              })});
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(view->m_pTool, nullptr);
    EXPECT_EQ(samples(), expected);
    EXPECT_TRUE(record()->m_ProcessFlags & 0x4);
    CTofdDoc* doc = view->GetDocument();
    EXPECT_TRUE(doc->IsModified());
    EXPECT_NE(doc->GetPathName(), before);
    // Asks the command's update handler in the way a menu would, so the check covers the enabled
    // state and not just the flag.
    CmdUI ui(ID_ANALYSIS_SAFT);
    frame->updateCommandUI(ui);
    EXPECT_EQ(ui.m_bEnabled, FALSE) << "a SAFT-processed scan is not processed again";
    // Saved under its processed name and read back.
    const QString saved = doc->GetPathName();
    ASSERT_TRUE(view->OnFileSave());
    ASSERT_TRUE(QFileInfo::exists(saved)) << saved.toStdString();
    CUTContext reread;
    ASSERT_TRUE(reread.Load(saved));
    const CUTTofd* t = reread.GetChannel(reread.GetChannelID(0))->GetTofdInfo();
    ASSERT_EQ(t->m_NumAscans, 120);
    // The flag has to survive the file as well; without it a reopened scan would look unprocessed.
    EXPECT_TRUE(t->m_ProcessFlags & 0x4);
    EXPECT_EQ(std::vector<int8_t>(t->m_pData, t->m_pData + 120 * 300), expected);
}

TEST_F(TofdProcessing, CancelDuringSaftChangesNothingAndReturnsToTheDialog) {
    // 6000 * 1024 samples, with one thread and a wide displacement below, keep the run going long
    // enough for the timer to catch it partway.
    open(6000, 1024);
    const std::vector<int8_t> original = samples();
    bool cancelled = false, reopened = false;
    // Cancel once the progress window has moved.
    QTimer watch;
    watch.setInterval(2);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* p = qobject_cast<CMfcProgressWnd*>(w);
                p && p->isVisible() && p->GetPos() > 0 && !cancelled) {
                // Set before the reject, so that later ticks do not reject again while the window
                // is still closing.
                cancelled = true;
                QMetaObject::invokeMethod(p, "reject");
            }
    });
    watch.start();
    // The handlers are used in order. The second one for the SAFT dialog is reached only if the
    // dialog comes back after the cancelled run, which is what reopened records.
    tofdtest::runWithDialogs(*frame, ID_ANALYSIS_SAFT,
                             {on<CDlgTofd2of4>([](CDlgTofd2of4& d) { d.OnOK(); }),
                              on<CDlgTofdSaft>([](CDlgTofdSaft& d) {
                                  d.m_nThreads = 1;
                                  d.m_editDisplacement->setText(QStringLiteral("301")); // a long run
                                  d.m_editCutoff->setText(QStringLiteral("1023"));
                                  d.OnOK();
                              }),
                              on<CDlgTofdSaft>([&](CDlgTofdSaft& d) {
                                  reopened = true;
                                  d.OnCancel();
                              })},
                             60000);
    watch.stop();
    EXPECT_TRUE(cancelled);
    EXPECT_TRUE(reopened) << "the SAFT dialog stays after a cancelled run";
    EXPECT_TRUE(samples() == original);
    EXPECT_FALSE(record()->m_ProcessFlags & 0x4);
    EXPECT_FALSE(view->GetDocument()->IsModified());
    EXPECT_EQ(view->m_pTool, nullptr);
}

TEST_F(TofdProcessing, TheDisplacementIsPickedAsTheDistanceFromTheApexToTheWingsEnd) {
    open(120, 300);
    QString shown;
    // Asking for the cursor ends the dialog but not the tool: the command returns with the first
    // pick item in the plot.
    tofdtest::runWithDialogs(*frame, ID_ANALYSIS_SAFT,
                             {on<CDlgTofd2of4>([](CDlgTofd2of4& d) { d.OnOK(); }),
                              on<CDlgTofdSaft>([](CDlgTofdSaft& d) { d.OnDisplacementCursor(); })});
    ASSERT_NE(view->m_Plot.GetItemList().Get(1060), nullptr);
    EXPECT_TRUE(view->m_bCursorClipped);
    // First the apex, then the wing's end. Only the columns count: |47 - 40| = 7, while the rows
    // 100 and 150 have no part in the result.
    moveTo(40, 100);
    key(ID_KEY_ENTER);
    ASSERT_NE(view->m_Plot.GetItemList().Get(1061), nullptr);
    moveTo(47, 150);
    // The second Enter brings the dialog back with the picked value filled in, so the handler must
    // be queued with this key. Cancelling there also removes the pick items and ends the tool.
    tofdtest::runWithDialogs(*frame, ID_KEY_ENTER, {on<CDlgTofdSaft>([&](CDlgTofdSaft& d) {
        shown = d.m_editDisplacement->text();
        d.OnCancel();
    })});
    EXPECT_EQ(shown, QStringLiteral("7"));
    EXPECT_EQ(view->m_Plot.GetItemList().Get(1060), nullptr);
    EXPECT_EQ(view->m_pTool, nullptr);
    EXPECT_FALSE(record()->m_ProcessFlags & 0x4);
}

TEST_F(TofdProcessing, TheCutoffAndTheSubtractionAreaArePickedAndTheRunUsesThem) {
    open(60, 300);
    // The pure run: "Mean" over A-scans 10..30, samples 20..50, then SAFT below the cut-off 200.
    std::vector<int8_t> in = samples(), expected(in.size());
    // The scan wraps the vector's memory without copying it, so the subtraction changes the
    // samples in place and the SAFT call below reads the subtracted ones.
    tofdsaft::Scan copy{in.data(), 300, 60};
    // The area is given corner by corner: A-scan 10, sample 20, then A-scan 30, sample 50. These
    // are the same two corners picked further down.
    ASSERT_TRUE(tofdsaft::subtractMean(copy, 10, 20, 30, 50));
    // The factor is left at its default, as the dialog's normalising field is left untouched; the
    // two defaults have to match for the results to be equal.
    tofdsaft::Options o;
    o.displacement = 11;
    o.cutoff = 200;
    o.threads = 1;
    o.simd = false;
    ASSERT_EQ(tofdsaft::process(copy, CDlgTofdSaft::GeometryOf(*record()), o, expected.data()),
              tofdsaft::Result::Done);

    tofdtest::runWithDialogs(*frame, ID_ANALYSIS_SAFT,
                             {on<CDlgTofd2of4>([](CDlgTofd2of4& d) { d.OnOK(); }),
                              on<CDlgTofdSaft>([](CDlgTofdSaft& d) { d.OnCutoffCursor(); })});
    ASSERT_NE(view->m_Plot.GetItemList().Get(1000), nullptr) << "the cut-off's cross-hair";
    CRect whole(0, 0, 60, 300);
    // Shows all 60 A-scans and 300 samples, so that row 200 and both corners of the area are
    // visible and not held at the plot's edge.
    view->m_Plot.SetViewRect(&whole);
    QString cutoff;
    moveTo(20, 200);
    tofdtest::runWithDialogs(*frame, ID_KEY_ENTER, {on<CDlgTofdSaft>([&](CDlgTofdSaft& d) {
        // The picked value is read first and then overwritten with exactly 200, because a pick may
        // be off by a row or two on screen while the byte comparison needs the pure run's cut-off.
        cutoff = d.m_editCutoff->text();
        d.m_editCutoff->setText(QStringLiteral("200"));
        d.m_editDisplacement->setText(QStringLiteral("11"));
        // Index 2 is the choice that the result below compares with subtractMean.
        d.subtractBox()->setCurrentIndex(2);
        d.OnOK(); // a subtraction without its area: the area is picked first
    })});
    EXPECT_NEAR(cutoff.toInt(), 200, 2) << "the picked row";
    ASSERT_NE(view->m_Plot.GetItemList().Get(1062), nullptr);
    moveTo(10, 20);
    key(ID_KEY_ENTER);
    moveTo(30, 50);
    // The second corner completes the area and starts the run directly, without another dialog.
    key(ID_KEY_ENTER);
    EXPECT_EQ(view->m_pTool, nullptr);
    EXPECT_TRUE(boxes.empty());
    EXPECT_TRUE(record()->m_ProcessFlags & 0x4);
    EXPECT_EQ(samples(), expected);
}

TEST_F(TofdProcessing, ReversingTwiceRestoresTheScanAndKeepsTheFlag) {
    // A single A-scan is the edge case: its samples stay as they are, yet start and end still swap
    // (10.5 and 10), the step turns negative and the flag is set.
    for (int M : {40, 1}) {
        open(M, 30);
        const std::vector<int8_t> original = samples();
        const QString before = view->GetDocument()->GetPathName();
        key(ID_ANALYSIS_REVERSE);
        EXPECT_TRUE(record()->m_ProcessFlags & 0x200);
        EXPECT_TRUE(view->GetDocument()->IsModified());
        EXPECT_NE(view->GetDocument()->GetPathName(), before);
        EXPECT_EQ(record()->m_ScanStart, 10.0f + 0.5f * float(M));
        EXPECT_EQ(record()->m_ScanEnd, 10.0f);
        EXPECT_EQ(record()->m_ScanStep, -0.5f);
        // The pointer is kept across the second reversal, so the last axis check reads the same
        // axis object after it has been turned back.
        const CUTScanAxis* axis = view->GetContext()->GetScanInfo()->GetAxis(
            view->GetContext()->GetScanInfo()->GetFastAxisNumber());
        EXPECT_EQ(axis->GetStart(), 10.0f + 0.5f * float(M));
        EXPECT_EQ(axis->GetStepSize(), -0.5f);
        const CUTTofd* t = record();
        // A-scan a must now hold what was at M - 1 - a; with M = 40, A-scan 0 holds the old 39.
        // One sample, row 7, identifies the A-scan.
        for (int a = 0; a < M; ++a)
            ASSERT_EQ(t->m_pData[size_t(a) * 30 + 7], tofdtest::patternSample(M - 1 - a, 7)) << a;
        key(ID_ANALYSIS_REVERSE);
        EXPECT_EQ(samples(), original);
        EXPECT_EQ(record()->m_ScanStart, 10.0f);
        EXPECT_EQ(record()->m_ScanStep, 0.5f);
        EXPECT_EQ(axis->GetEnd(), 10.0f + 0.5f * float(M));
        EXPECT_TRUE(record()->m_ProcessFlags & 0x200) << "the flag stays";
        // The program must be closed before the next pass opens another: documents first, then the
        // main window, then the application.
        app->CloseAllDocuments(TRUE);
        delete app->m_pMainWnd;
        app.reset();
    }
}

} // namespace

namespace {

using tofdtest::on;

TEST_F(TofdProcessing, ManualShiftsAreTakenFromTheCopyUndoRestoresAndEscMarksWhatDiffers) {
    open(40, 30);
    // The reference for all shifts below; the tool is expected to take each shift from these
    // samples and not from the result of the last one.
    const std::vector<int8_t> copy = samples();
    key(ID_ANALYSIS_MANUAL_STRAIGHTEN);
    ASSERT_NE(dynamic_cast<CDlgManualStraighten*>(view->m_pTool), nullptr);
    ASSERT_NE(view->m_Plot.GetItemList().Get(1046), nullptr);
    EXPECT_TRUE(view->m_bCursorClipped);
    moveTo(5, 10);
    std::vector<int8_t> afterFive, afterThree, afterUndo;
    QString ascan;
    tofdtest::runWithDialogs(*frame, ID_KEY_ENTER, {on<CDlgManualStraighten>([&](CDlgManualStraighten& d) {
        ascan = d.findChild<QLineEdit*>()->text();
        d.m_editShift->setText(QStringLiteral("5"));
        d.OnApply();
        afterFive = samples();
        d.m_editShift->setText(QStringLiteral("3"));
        d.OnApply();
        afterThree = samples();
        d.OnUndo();
        afterUndo = samples();
        d.m_editShift->setText(QStringLiteral("-2"));
        // OK applies the typed -2 without Apply having been pressed, and goes back to picking
        // instead of ending the tool.
        d.OnOK();
    })});
    EXPECT_EQ(ascan, QStringLiteral("5"));
    auto at = [](const std::vector<int8_t>& v, int a, int j) { return v[size_t(a) * 30 + size_t(j)]; };
    for (int j = 0; j < 30; ++j) {
        // A shift of 5 moves later samples up: row 0 takes row 5, and rows 25 to 29, which have no
        // source, become 0. A shift of -2 works the other way and clears rows 0 and 1.
        EXPECT_EQ(at(afterFive, 5, j), j + 5 < 30 ? at(copy, 5, j + 5) : 0) << j;
        EXPECT_EQ(at(afterThree, 5, j), j + 3 < 30 ? at(copy, 5, j + 3) : 0) << "absolute, not 8: " << j;
        EXPECT_EQ(at(samples(), 5, j), j >= 2 ? at(copy, 5, j - 2) : 0) << j;
    }
    EXPECT_EQ(afterUndo, copy);
    for (int a : {4, 6})
        for (int j = 0; j < 30; ++j)
            ASSERT_EQ(at(samples(), a, j), at(copy, a, j)) << "other A-scans stay";
    // Back to the pick; Esc ends the tool and marks the scan, which differs from the copy.
    ASSERT_NE(view->m_Plot.GetItemList().Get(1046), nullptr);
    // The document is not marked while the tool is still active, even though A-scan 5 already
    // differs; the marking happens when the tool ends.
    EXPECT_FALSE(view->GetDocument()->IsModified());
    key(ID_KEY_ESCAPE);
    EXPECT_EQ(view->m_pTool, nullptr);
    EXPECT_TRUE(record()->m_ProcessFlags & 0x1);
    EXPECT_TRUE(view->GetDocument()->IsModified());
}

TEST_F(TofdProcessing, AnUndoneShiftLeavesTheScanUnmarked) {
    open(40, 30);
    key(ID_ANALYSIS_MANUAL_STRAIGHTEN);
    moveTo(8, 10);
    tofdtest::runWithDialogs(*frame, ID_KEY_ENTER, {on<CDlgManualStraighten>([&](CDlgManualStraighten& d) {
        d.m_editShift->setText(QStringLiteral("4"));
        d.OnApply();
        d.OnUndo();
        // OK after Undo must not apply the 4 again, otherwise the scan would differ from the copy
        // and Esc would mark it.
        d.OnOK();
    })});
    key(ID_KEY_ESCAPE);
    EXPECT_EQ(view->m_pTool, nullptr);
    EXPECT_FALSE(record()->m_ProcessFlags & 0x1);
    EXPECT_FALSE(view->GetDocument()->IsModified());
}

TEST_F(TofdProcessing, ShiftsKeptWhenAnotherToolEndsTheManualOneMarkTheScan) {
    open(40, 30);
    key(ID_ANALYSIS_MANUAL_STRAIGHTEN);
    moveTo(8, 10);
    tofdtest::runWithDialogs(*frame, ID_KEY_ENTER, {on<CDlgManualStraighten>([&](CDlgManualStraighten& d) {
        d.m_editShift->setText(QStringLiteral("4"));
        d.OnOK();
    })});
    // Zoom Area ends the manual tool: the shifted A-scan stays and the document is marked modified.
    key(ID_VIEW_ZOOM_AREA);
    // The pointer is tested by type and not for null, since the zoom tool may now be in its place.
    EXPECT_EQ(dynamic_cast<CDlgManualStraighten*>(view->m_pTool), nullptr);
    EXPECT_TRUE(record()->m_ProcessFlags & 0x1);
    EXPECT_TRUE(view->GetDocument()->IsModified());
}

TEST_F(TofdProcessing, LinearizeResamplesToDepthDownToThePickedCutoff) {
    // 1000 samples are needed here: the lateral wave at 15 lies (15 - 2) * 50 = 650 samples after
    // the first, so a shorter scan such as the 300 used elsewhere would not contain it.
    open(40, 1000);
    const int s0 = tofdlinear::lateralSample(*record());
    ASSERT_GT(s0, 0);
    tofdtest::runWithDialogs(*frame, ID_ANALYSIS_LINEARIZE,
                             {on<CDlgTofd2of4>([](CDlgTofd2of4& d) { d.OnOK(); })});
    ASSERT_NE(dynamic_cast<CDlgLinearise*>(view->m_pTool), nullptr);
    CPlotItem* cut = view->m_Plot.GetItemList().Get(1045);
    ASSERT_NE(cut, nullptr);
    // The cut-off line may move only vertically, so the column given to moveTo has no influence on
    // it.
    EXPECT_EQ(cut->GetFlags() & (CPlotItem::MovesHorz | CPlotItem::MovesVert), DWORD(CPlotItem::MovesVert));
    // Zooming to 100 rows makes a row larger on screen, which keeps the picked row within one of
    // 850.
    CRect zoom(0, 800, 40, 900);
    view->m_Plot.SetViewRect(&zoom);
    moveTo(10, 850);
    // Taken before Enter, while the record still holds the samples in time.
    CUTTofd expected = *record();
    // Read back from the item instead of assuming 850, so that the pure run and the tool use the
    // same row even if the pick rounds to a neighbour.
    const int cutoff = int(cut->GetDataRect().top);
    EXPECT_NEAR(cutoff, 850, 1);
    ASSERT_TRUE(tofdlinear::linearise(expected, cutoff));
    key(ID_KEY_ENTER);
    EXPECT_EQ(view->m_pTool, nullptr);
    EXPECT_TRUE(record()->m_ProcessFlags & 0x2);
    // Linearising can change the number of samples per A-scan, so the counts are compared first
    // and both sample vectors are sized by their own record.
    EXPECT_EQ(record()->m_NumSamples, expected.m_NumSamples);
    EXPECT_EQ(samples(),
              std::vector<int8_t>(expected.m_pData, expected.m_pData + 40 * expected.m_NumSamples));
    // The rows now stand for depth, so the view has to switch its vertical axis from time to
    // distance on its own.
    EXPECT_EQ(view->m_nVertUnits, tofdlayout::UnitDistance);
    EXPECT_EQ(view->GetVertUnitText(), QStringLiteral("mm"));
    EXPECT_TRUE(view->GetDocument()->IsModified());
    CmdUI ui(ID_ANALYSIS_LINEARIZE);
    frame->updateCommandUI(ui);
    EXPECT_EQ(ui.m_bEnabled, FALSE) << "a linearised scan is not linearised again";
}

} // namespace
