// The TOFD view's cursors in the main program, offscreen, from a scan file the program saved:
// Analysis > Hyperbolic Cursors through the parameter dialog and its time picks, the arc of a cursor
// against its closed form, the read-outs of both cursors, the cross-hair with edge scrolling, and the
// amplitude read-out of the extreme samples.
#include "TofdProgramTest.h"
#include "TofdScanFixture.h"
#include "testsupport/PrivateProfileTest.h"
#include "testsupport/QtTestSupport.h"

#include "tofd/CDlgTofd2of4.h"
#include "tofd/CItemParabolic.h"
#include "tofd/CTofdDoc.h"
#include "tofd/CTofdView.h"
#include "tofd/TofdLayoutRules.h"
#include "tofd/TofdSolverRules.h"
#include "vungraph/CItemCross.h"

#include "shell/CVAXOApp.h"

#include "outside/corvat/CUTContext.h"
#include "outside/corvat/CUTTofd.h"
#include "outside/widgora/CMfcStatusBar.h"
#include "platform/MainFrame.h"
#include "platform/StringTable.h"
#include "setora/controls/CEditFloat.h"

#include <QApplication>
#include <QTimer>

#include <cmath>
#include <functional>
#include <memory>

namespace {

constexpr int M = 400, N = 1000;

class TofdCursors : public TofdProgramTest {
protected:
    // A scan of M x N samples at 50 MHz from 2 µs, 60 mm separation, 20 mm thick, 0.5 mm per A-scan,
    // with a lateral wave at 15 µs and a back wall at 17.0185 µs (velocity 6000, delay 5).
    static CUTContext scan(int parallel = 0, float separation = 60.0f) {
        CUTContext context = tofdtest::makeContext(M, N);
        CUTTofd* t = context.GetChannel(context.GetChannelID(0))->GetTofdInfo();
        for (int c = 0; c < M; ++c)
            for (int r = 0; r < N; ++r)
                t->m_pData[c * N + r] = 0;
        for (int c = 0; c < M; ++c)
            for (int r : {650, 751})
                for (int k = 0; k < 4; ++k)
                    t->m_pData[c * N + r + k] = int8_t(k % 2 ? -100 : 100);
        t->m_pData[3 * N + 5] = 127;
        t->m_pData[4 * N + 5] = -128;
        t->m_DigFreq = 50.0f;
        t->m_FirstSampleTime = 2.0f;
        t->m_ProbeSeparation = separation;
        t->m_Thickness = 20.0f;
        t->m_Velocity = 6000.0f;
        t->m_ProbeDelay = 0.0f;
        t->m_LateralWaveTime = 0.0f;
        t->m_BackWallTime = 0.0f;
        t->m_Parallel = parallel;
        t->m_ScanStart = 0.0f;
        t->m_ScanEnd = 200.0f;
        t->m_ScanStep = 0.5f;
        return context;
    }
    void open(const CUTContext& context) { openFile(write(context, "weld.scn")); }
    // Runs command with each act run on the parameter dialog while it is open (once per opening).
    void withDialog(UINT command, std::vector<std::function<void(CDlgTofd2of4&)>> acts) {
        std::vector<tofdtest::DialogAct> typed;
        for (auto& act : acts)
            typed.push_back(tofdtest::on<CDlgTofd2of4>(act));
        tofdtest::runWithDialogs(*frame, command, std::move(typed));
    }
    void moveTo(int column, int row) { view->OnMouseMove(0, screenOf(view, column, row)); }
    void key(UINT id) {
        ASSERT_TRUE(frame->routeCommand(id));
        settle();
    }
    CUTTofd* record() const { return view->GetTofdRecord(); }
    CItemParabolic* cursor(int id) const {
        return dynamic_cast<CItemParabolic*>(view->m_Plot.GetItemList().Get(id));
    }
    QString pane(UINT id) const { return view->GetPaneText(id); }
};

TEST_F(TofdCursors, PicksOfBothTimesSolveTheParametersAndShowTheCursorsWithTheirReadOuts) {
    open(scan());
    record()->m_ProbeDelay = 0.0f;
    record()->m_Velocity = 0.0f;
    // Zoomed so that every row has pixels of its own.
    CRect zoom(0, 600, 400, 800);
    view->m_Plot.SetViewRect(&zoom);
    QString shownAfterPick;
    withDialog(ID_ANALYSIS_HYPERBOLIC, {[](CDlgTofd2of4& d) {
                   // Enter in the empty lateral field starts its pick.
                   QApplication::setActiveWindow(&d);
                   d.m_editLateral->setFocus();
                   d.m_editLateral->clear();
                   d.OnOK();
               }});
    ASSERT_NE(view->m_pTool, nullptr);
    EXPECT_EQ(view->m_pTool->m_nState, CDlgTofd2of4::IDC_LATERAL_CURSOR);
    ASSERT_NE(view->m_Plot.GetItemList().Get(1000), nullptr) << "the pick's cross-hair";
    EXPECT_TRUE(view->m_bCursorClipped);
    EXPECT_EQ(CMfcStatusBar::GetStatusBarText(0), loadString(CDlgTofd2of4::IDS_PICK_LATERAL));
    // The cross-hair starts on the lateral wave's onset row.
    const CFloatRect& start = view->m_Plot.GetItemList().Get(1000)->GetDataRect();
    EXPECT_NEAR(start.top, 650.0f, 10.0f);

    // Picked on row 650 (15 µs): the dialog reopens showing it; then the back wall by its button.
    moveTo(100, 650);
    withDialog(ID_KEY_ENTER, {[&](CDlgTofd2of4& d) {
                   shownAfterPick = d.m_editLateral->text();
                   d.OnBackwallCursor();
               }});
    EXPECT_EQ(shownAfterPick, QStringLiteral("15"));
    EXPECT_FLOAT_EQ(record()->m_LateralWaveTime, 15.0f);
    ASSERT_NE(view->m_Plot.GetItemList().Get(1000), nullptr);
    // A right click during the pick reopens the dialog with the old (empty) back-wall time.
    QString backwallAfterCancel;
    withDialog(ID_KEY_ESCAPE, {[&](CDlgTofd2of4& d) {
                   backwallAfterCancel = d.m_editBackwall->text();
                   d.OnBackwallCursor();
               }});
    EXPECT_EQ(backwallAfterCancel, QStringLiteral("0"));
    EXPECT_EQ(record()->m_BackWallTime, 0.0f);
    // Picked on row 751 (17.02 µs); OK solves velocity and delay (mask 3), the next OK closes.
    moveTo(100, 751);
    withDialog(ID_KEY_ENTER, {[](CDlgTofd2of4& d) { d.OnOK(); }, [](CDlgTofd2of4& d) { d.OnOK(); }});
    EXPECT_TRUE(boxes.empty());
    const float S = 0.06f, R = std::sqrt(0.03f * 0.03f + 0.02f * 0.02f);
    const float TL = 15.0f, TB = 751.0f / 50.0f + 2.0f;
    const float v = (2.0f * R - S) / ((TB - TL) * 1e-6f);
    EXPECT_NEAR(record()->m_Velocity, v, 1.0f);
    EXPECT_NEAR(record()->m_ProbeDelay, TL - S / v * 1e6f, 1e-3f);

    // The cursors: #1 dragged, #2 hidden; the hyperbolic panes.
    ASSERT_NE(cursor(1010), nullptr);
    ASSERT_NE(cursor(1011), nullptr);
    EXPECT_EQ(view->m_Plot.GetItemList().Get(1000), nullptr);
    EXPECT_EQ(view->GetIndicators(), kTofdHyperbolicIndicators);
    EXPECT_EQ(CMfcStatusBar::GetStatusBarText(0), loadString(32798));
    CRect whole(0, 0, M, N);
    view->m_Plot.SetViewRect(&whole);
    moveTo(200, 800);
    const float depth1 = TofdTimeToDepth(record(), view->ScreenYToTime(cursor(1010)->GetScrnRect().top));
    EXPECT_GT(depth1, 5.0f);
    EXPECT_EQ(pane(IDS_PANE_POS1),
              QString::asprintf("#1 Pos: %1.1fmm, %1.2fmm",
                                double(view->m_Plot.GetRealX(cursor(1010)->GetDataRect().left)),
                                double(depth1)));
    EXPECT_EQ(pane(IDS_PANE_AMP1), QStringLiteral("#1 Amp: +0%"));
    for (UINT id : {IDS_PANE_POS2, IDS_PANE_AMP2, IDS_PANE_DIFF, IDS_PANE_AREA})
        EXPECT_TRUE(pane(id).isEmpty()) << id;
    // A click shows and drags #2; the difference and, in distance units, the area.
    key(ID_KEY_ENTER);
    EXPECT_TRUE(cursor(1011)->IsShown());
    EXPECT_TRUE(cursor(1011)->GetSelected());
    moveTo(250, 900);
    const float dx = std::fabs(view->m_Plot.GetRealX(cursor(1010)->GetDataRect().left) -
                               view->m_Plot.GetRealX(cursor(1011)->GetDataRect().left));
    const float dd = std::fabs(cursor(1010)->GetDepth() - cursor(1011)->GetDepth()) * 1000.0f;
    EXPECT_GT(dd, 1.0f);
    EXPECT_EQ(pane(IDS_PANE_DIFF), QString::asprintf("Diff: %1.1fmm, %1.2fmm", double(dx), double(dd)));
    EXPECT_EQ(pane(IDS_PANE_AREA), QString::asprintf("Area: %1.1fmm\u00B2", double(dx * dd)));
    // In lines the area is left empty.
    view->m_nHorzUnits = tofdlayout::UnitLines;
    view->UpdateCursorStatus();
    EXPECT_TRUE(pane(IDS_PANE_AREA).isEmpty());
    // The next click drags #1 again; Esc ends the cursors.
    key(ID_KEY_ENTER);
    EXPECT_TRUE(cursor(1010)->GetSelected());
    key(ID_KEY_ESCAPE);
    EXPECT_EQ(view->m_pTool, nullptr);
    EXPECT_EQ(cursor(1010), nullptr);
    EXPECT_EQ(cursor(1011), nullptr);
    EXPECT_EQ(view->GetIndicators(), kTofdDefaultIndicators);
    EXPECT_FALSE(view->m_bCursorClipped);
}

// The arc's pixels lie on the closed-form times of a point reflector below the anchor.
void expectArcOnClosedForm(CTofdView* view, CItemParabolic* c, bool parallel) {
    const CUTTofd* t = view->GetTofdRecord();
    CVunScrollPlot& plot = view->m_Plot;
    const CRect& v = view->m_Plot.GetViewRect();
    const float width = view->m_Plot.GetRealX(v.right) - view->m_Plot.GetRealX(v.left);
    const float p = 1000.0f / (width / float(view->m_Plot.GetPlotRect().Width()));
    const float s = t->m_ProbeSeparation / 2000.0f, d = c->GetDepth();
    const int ax = c->GetScrnRect().left;
    ASSERT_GT(c->GetCount(), 30);
    const int32_t* pts = c->GetPoints();
    int lowest = INT32_MAX;
    for (int i = 0; i < c->GetCount(); i += 3) {
        const int x = pts[i], y = pts[i + 1];
        EXPECT_TRUE(plot.GetPlotRect().PtInRect(CPoint(x, y))) << x << "," << y;
        const float off = float(std::abs(x - ax)) / p;
        const float P =
            parallel ? std::sqrt((s + off) * (s + off) + d * d) + std::sqrt((s - off) * (s - off) + d * d)
                     : 2.0f * std::sqrt(off * off + s * s + d * d);
        const int expected = view->TimeToScreenY(P * 1e6f / t->m_Velocity + t->m_ProbeDelay);
        // A column's pixels run from the previous column's row down to its own.
        EXPECT_LE(y, expected) << "column offset " << (x - ax);
        lowest = std::min(lowest, y);
    }
    EXPECT_EQ(lowest, c->GetScrnRect().top) << "the apex is the anchor";
}

TEST_F(TofdCursors, TheArcFollowsTheClosedFormAndStaysWithinThePlotAndItsList) {
    for (int parallel : {0, 1}) {
        open(scan(parallel));
        record()->m_ProbeDelay = 5.0f;
        record()->m_Velocity = 6000.0f;
        record()->m_LateralWaveTime = 15.0f;
        record()->m_BackWallTime = 17.0185f;
        withDialog(ID_ANALYSIS_HYPERBOLIC, {[](CDlgTofd2of4& d) { d.OnOK(); }});
        ASSERT_NE(cursor(1010), nullptr);
        moveTo(200, 760);
        expectArcOnClosedForm(view, cursor(1010), parallel != 0);
        // Each pixel's row is the arc's at its column, the rows between filled in: rows of one column
        // are contiguous down to the closed form's row.
        app->CloseAllDocuments(TRUE);
        delete app->m_pMainWnd;
        app.reset();
    }
    // A separation narrower than a pixel: no arc, the depth still read out.
    open(scan(0, 0.1f));
    record()->m_ProbeDelay = 5.0f;
    record()->m_LateralWaveTime = 15.0f;
    record()->m_BackWallTime = 17.0185f;
    withDialog(ID_ANALYSIS_HYPERBOLIC, {[](CDlgTofd2of4& d) { d.OnOK(); }});
    ASSERT_NE(cursor(1010), nullptr);
    moveTo(200, 760);
    EXPECT_EQ(cursor(1010)->GetCount(), 0);
    EXPECT_GT(cursor(1010)->GetDepth(), 0.0f);
    EXPECT_FALSE(pane(IDS_PANE_POS1).isEmpty());
    // A very wide separation on a zoomed view: the list never overflows.
    record()->m_ProbeSeparation = 5000.0f;
    CRect zoom(190, 700, 194, 1000);
    view->m_Plot.SetViewRect(&zoom);
    cursor(1010)->Fill();
    EXPECT_LE(cursor(1010)->GetCount(), CItemParabolic::kCapacity);
    EXPECT_EQ(cursor(1010)->GetCount() % 3, 0);
    // A zero velocity is an empty arc, not a division by zero.
    record()->m_Velocity = 0.0f;
    cursor(1010)->Fill();
    EXPECT_EQ(cursor(1010)->GetCount(), 0);
}

TEST_F(TofdCursors, TheCrosshairScrollsAtThePlotEdgeByAQuarterUntilTheDataEnds) {
    open(scan());
    CRect zoom(0, 0, 40, 100);
    view->m_Plot.SetViewRect(&zoom);
    key(ID_ANALYSIS_CROSSHAIR);
    ASSERT_NE(view->m_Plot.GetItemList().Get(1000), nullptr);
    EXPECT_TRUE(view->m_bCursorClipped);
    EXPECT_EQ(CMfcStatusBar::GetStatusBarText(0), loadString(62497));
    CmdUI ui(ID_ANALYSIS_CROSSHAIR);
    frame->updateCommandUI(ui);
    EXPECT_EQ(ui.m_nCheck, 1);
    const CRect& plot = view->m_Plot.GetPlotRect();
    int lastLeft = view->m_Plot.GetViewRect().left;
    int moves = 0;
    while (view->m_Plot.GetViewRect().right < M && moves < 100) {
        view->OnMouseMove(0, CPoint(plot.right - 1, (plot.top + plot.bottom) / 2));
        const int left = view->m_Plot.GetViewRect().left;
        EXPECT_EQ(left - lastLeft, std::min(10, M - 40 - lastLeft)) << "a quarter of 40 columns";
        lastLeft = left;
        ++moves;
    }
    EXPECT_EQ(view->m_Plot.GetViewRect().right, M);
    EXPECT_EQ(moves, (M - 40 + 9) / 10);
    // At the data's end the edge no longer scrolls.
    view->OnMouseMove(0, CPoint(plot.right - 1, (plot.top + plot.bottom) / 2));
    EXPECT_EQ(view->m_Plot.GetViewRect().right, M);
    key(ID_ANALYSIS_CROSSHAIR);
    EXPECT_EQ(view->m_Plot.GetItemList().Get(1000), nullptr);
    EXPECT_FALSE(view->m_bCursorClipped);
    // Without a dragged item the same cell again changes nothing; another cell is read out.
    moveTo(380, 50);
    view->SetReadOut(IDS_PANE_POS, QStringLiteral("kept"));
    moveTo(380, 50);
    EXPECT_EQ(pane(IDS_PANE_POS), QStringLiteral("kept"));
    moveTo(381, 50);
    EXPECT_NE(pane(IDS_PANE_POS), QStringLiteral("kept"));
}

TEST_F(TofdCursors, TheExtremeSamplesReadAsFullScaleAndTheRowsAndTimesAgree) {
    open(scan());
    CRect zoom(0, 0, 20, 20);
    view->m_Plot.SetViewRect(&zoom);
    moveTo(3, 5);
    EXPECT_EQ(pane(IDS_PANE_AMP), QStringLiteral("Amp: +100%"));
    moveTo(4, 5);
    EXPECT_EQ(pane(IDS_PANE_AMP), QStringLiteral("Amp: -100%"));
    // Row to time and back, in every vertical unit mode.
    for (int units : {tofdlayout::UnitSamples, tofdlayout::UnitTime, tofdlayout::UnitDistance}) {
        view->m_nVertUnits = units;
        const CRect& p = view->m_Plot.GetPlotRect();
        for (int y : {p.top, p.top + 37, p.bottom - 1}) {
            const float t = view->ScreenYToTime(y);
            EXPECT_NEAR(view->TimeToScreenY(t), y, 1) << "units " << units;
        }
        EXPECT_FLOAT_EQ(view->ScreenYToTime(p.top), 2.0f) << "row 0 is the first-sample time";
    }
}

} // namespace
