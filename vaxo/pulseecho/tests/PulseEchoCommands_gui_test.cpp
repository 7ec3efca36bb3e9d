// The pulse-echo view's display and analysis commands on scans the program's own writer saved,
// opened in the main program offscreen and driven as the menu drives them.
#include "PeMainProgramFixture.h"
#include "PeakFixture.h"
#include "pulseecho/CPeAscanSlice.h"
#include "pulseecho/CPeSlice.h"
#include "pulseecho/CPulseEchoDoc.h"
#include "pulseecho/CscanImage.h"

#include "shell/CDlgMultiFlawList.h"

#include "setora/framework/CCfgPropertySheet.h"
#include "setora/pages/CCfgChanPanPage.h"

#include "outside/corvat/CUTContext.h"
#include "outside/corvat/UTFn1.h"
#include "outside/corvat/UTFn3.h"
#include "outside/widgora/gxListCtrl.h"
#include "platform/CommandRouting.h"
#include "testsupport/QtTestSupport.h"

#include <QApplication>
#include <QPointer>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

// A corrosion map of 10 x 6 cells: depth 4 everywhere, 12.5 in column 3; with A-scans when asked.
bool writeScan(const QString& path, bool ascans) {
    // Builds the file through the document's own SaveFile, so the tests open what the program
    // itself writes. The result is false as soon as a peak cannot be added or the save fails.
    CVAXODoc doc;
    doc.GetUTContext()->SetupDefaults(UT_CORR_ENC);
    UTFn4& g = *doc.GetPeaks();
    g.m_XEnd = 10.0f;
    g.m_YEnd = 6.0f;
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 10; ++x) {
            UTFn2 p = placedPeak(1, float(x), float(y), x == 3 ? 12.5f : 4.0f);
            if (!g.Add(p))
                return false;
        }
    if (ascans) {
        UTFn1& store = *doc.GetAscans();
        store.Lock();
        // The offset is taken before the 16 bytes are added, so it names the start of the new
        // entry. Reading it after Add would point past the data. Both peaks below share this one
        // entry.
        const uint32_t offset = store.GetFileOffset();
        store.Add(16);
        store.Unlock();
        // Cell (5, 2) already has a depth reading, so this A-scan-only peak is a second one there
        // and row 2 holds 11 peaks instead of 10. The deletion test counts on that difference.
        UTFn2 only = placedPeak(1, 5.0f, 2.0f, 0.0f, 0, PEAK_ASCAN);
        only.m_AscanOffset = offset;
        UTFn2* hit = g.FindPeaksAtPoint(6, 2, 0x80);
        hit->m_Flags |= PEAK_ASCAN;
        hit->m_AscanOffset = offset;
        if (!g.Add(only))
            return false;
    }
    return doc.SaveFile(path);
}

using PulseEchoCommands = PeMainProgram;

// True means that the view handled the command, not that anything changed. A pane kind chosen with
// no pane open still returns true, so the tests check the view's state separately.
bool command(View* view, UINT id) {
    return view->OnCmdMsg(id, CN_COMMAND, nullptr) != FALSE;
}

// Asks the view's update handler for the enabled and checked state without running the command.
// The state is worked out anew on each call, so call it again after a change.
CmdUI state(View* view, UINT id) {
    CmdUI ui(id);
    view->OnCmdMsg(id, CN_UPDATE_COMMAND_UI, &ui);
    return ui;
}

TEST_F(PulseEchoCommands, ColourAndPaneModes) {
    const QString file = dir.filePath(QStringLiteral("modes.scn"));
    ASSERT_TRUE(writeScan(file, false));
    CPulseEchoView* view = open(file);
    ASSERT_NE(view, nullptr);
    // No pane open: the pane kinds are disabled and change nothing.
    EXPECT_FALSE(state(view, ID_PE_PANE_SLICE).m_bEnabled);
    ASSERT_TRUE(command(view, ID_PE_PANE_FILLED));
    EXPECT_EQ(view->m_Display.HorzPaneType, 0);
    EXPECT_EQ(view->m_Display.VertPaneType, 0);

    // The D-scan pane opens with kind 1, and the composite command then sets the open pane to 3.
    // The B-scan pane opened next must take over that 3 rather than start at its own 0.
    ASSERT_TRUE(command(view, ID_PE_VIEW_DSCAN));
    EXPECT_EQ(view->m_Display.VertPaneType, 1);
    ASSERT_TRUE(command(view, ID_PE_PANE_COMPOSITE));
    EXPECT_EQ(view->m_Display.VertPaneType, 3);
    ASSERT_TRUE(command(view, ID_PE_VIEW_BSCAN));
    EXPECT_EQ(view->m_Display.HorzPaneType, 3) << "opens as the other pane shows";
    EXPECT_NE(view->m_pBscanPane, nullptr);
    EXPECT_EQ(state(view, ID_PE_VIEW_BSCAN).m_nCheck, 1);

    // Max Amplitude Slice(s): only in depth colours; unchecked again after a trip through amplitude.
    ASSERT_TRUE(state(view, ID_PE_MAX_AMP_SLICE).m_bEnabled);
    ASSERT_TRUE(command(view, ID_PE_MAX_AMP_SLICE));
    EXPECT_EQ(state(view, ID_PE_MAX_AMP_SLICE).m_nCheck, 1);
    // Amplitude colours do more than disable the slice option: they switch it off. Going back to
    // depth colours enables it again but does not bring the old check mark back.
    ASSERT_TRUE(command(view, ID_PE_AMP_COLOURS));
    EXPECT_FALSE(state(view, ID_PE_MAX_AMP_SLICE).m_bEnabled);
    EXPECT_EQ(state(view, ID_PE_AMP_COLOURS).m_nCheck, 1);
    ASSERT_TRUE(command(view, ID_PE_DEPTH_COLOURS));
    EXPECT_EQ(state(view, ID_PE_MAX_AMP_SLICE).m_nCheck, 0);
    EXPECT_EQ(state(view, ID_PE_DEPTH_COLOURS).m_nCheck, 1);

    // Colour scales come and go; the display block keeps its flags.
    ASSERT_TRUE(command(view, ID_PE_DEPTH_SCALE));
    ASSERT_NE(view->m_pDepthSwatch, nullptr);
    EXPECT_EQ(view->m_Display.ShowDepthScale, 0);
    ASSERT_TRUE(command(view, ID_PE_DEPTH_SCALE));
    EXPECT_EQ(view->m_pDepthSwatch, nullptr);

    // 1:1 and back.
    ASSERT_TRUE(command(view, ID_PE_SCALE_1TO1));
    EXPECT_EQ(view->m_CscanPlot.GetDrawMode(), 3);
    EXPECT_EQ(state(view, ID_PE_SCALE_1TO1_BAR).m_nCheck, 1);
    ASSERT_TRUE(command(view, ID_PE_SCALE_1TO1_BAR));
    EXPECT_EQ(view->m_CscanPlot.GetDrawMode(), 0);
}

TEST_F(PulseEchoCommands, ZoomKeepsThePanesInStep) {
    const QString file = dir.filePath(QStringLiteral("zoom.scn"));
    ASSERT_TRUE(writeScan(file, false));
    CPulseEchoView* view = open(file);
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(command(view, ID_PE_VIEW_BSCAN));
    ASSERT_EQ(view->m_CscanPlot.GetViewRect(), CRect(0, 0, 10, 6));
    // A quarter of 10 columns is 2 and a quarter of 6 rows is 1, which gives the left and top
    // edges. The B-scan pane shares the column axis, so its left and right edges must follow the
    // C-scan's.
    ASSERT_TRUE(command(view, ID_PE_ZOOM_IN));
    const CRect in = view->m_CscanPlot.GetViewRect();
    EXPECT_EQ(in.left, 2);
    EXPECT_EQ(in.top, 1);
    ASSERT_NE(view->m_pBscanPane, nullptr);
    EXPECT_EQ(view->m_pBscanPane->GetViewRect().left, in.left);
    EXPECT_EQ(view->m_pBscanPane->GetViewRect().right, in.right);
    ASSERT_TRUE(command(view, ID_PE_ZOOM_OUT));
    // The first zoom out is already enough to bring back the whole grid. The second one tries to
    // grow past it and shows that the view stays within 10 x 6.
    ASSERT_TRUE(command(view, ID_PE_ZOOM_OUT));
    EXPECT_EQ(view->m_CscanPlot.GetViewRect(), CRect(0, 0, 10, 6)) << "never beyond the grid";
}

TEST_F(PulseEchoCommands, DeleteAllAscansClosesThePaneFirst) {
    const QString file = dir.filePath(QStringLiteral("ascans.scn"));
    ASSERT_TRUE(writeScan(file, true));
    CPulseEchoView* view = open(file);
    ASSERT_NE(view, nullptr);
    CPulseEchoDoc* doc = view->GetDocument();
    ASSERT_FALSE(doc->GetAscans()->IsEmpty());
    ASSERT_TRUE(state(view, ID_PE_VIEW_ASCAN).m_bEnabled);
    // The A-scan pane has to be open here, since the test is about deleting the data that an open
    // pane is showing.
    ASSERT_TRUE(command(view, ID_PE_VIEW_ASCAN));
    ASSERT_NE(view->m_pAscanPane, nullptr);
    ASSERT_TRUE(command(view, ID_PE_DELETE_ASCANS));
    // Right after the command nothing has happened yet: pane and data are both still there. The
    // deletion is finished while waitUntil runs the event loop, so code that relies on it must not
    // read the store straight after the command.
    EXPECT_NE(view->m_pAscanPane, nullptr) << "the pane closes through the posted command";
    EXPECT_FALSE(doc->GetAscans()->IsEmpty());
    ASSERT_TRUE(waitUntil([&] { return doc->GetAscans()->IsEmpty(); }, 3000));
    EXPECT_EQ(view->m_pAscanPane, nullptr);
    UTFn3* line = doc->GetPeaks()->Get(2);
    ASSERT_NE(line, nullptr);
    // Row 2 had 11 peaks. The one that held just an A-scan is removed, and the hit at column 6
    // stays without its A-scan, which leaves one reading for each of the 10 columns.
    EXPECT_EQ(line->GetNumPeaks(), 10) << "the A-scan-only reading is gone";
    EXPECT_FALSE(state(view, ID_PE_DELETE_ASCANS).m_bEnabled);
}

TEST_F(PulseEchoCommands, HighlightWhitesOutTheRangeAndFlashes) {
    const QString file = dir.filePath(QStringLiteral("hilite.scn"));
    ASSERT_TRUE(writeScan(file, false));
    CPulseEchoView* view = open(file);
    ASSERT_NE(view, nullptr);
    // Turns a cell into image pixels and reads the palette index of its top left pixel. This looks
    // at the image itself, so it does not depend on how the window is scaled or painted.
    auto pixelOf = [&](int column, int row) {
        const CPoint cell(column, row);
        CRect pixels;
        view->m_CscanPlot.DataToDib(&cell, &pixels);
        return view->m_CscanPlot.GetPixelIndex(pixels.left, pixels.top);
    };
    // Equal bounds pick out exactly one depth. Column 3 holds 12.5 and turns empty, while its
    // neighbour at 4.0 keeps its colour.
    view->StartHighlight(12.5f, 12.5f);
    EXPECT_EQ(pixelOf(3, 2), cscan::kEmpty) << "exact depth, inclusive";
    EXPECT_NE(pixelOf(4, 2), cscan::kEmpty);
    EXPECT_NE(view->m_nHighlightTimer, 0u);
    EXPECT_TRUE(view->m_bHighlightShown);
    // The timer handler is called by hand, so one flash step is checked without waiting for the
    // real interval.
    view->OnTimer(kPeHighlightTimer);
    EXPECT_FALSE(view->m_bHighlightShown) << "flashing";
    view->StopHighlight();
    EXPECT_EQ(view->m_nHighlightTimer, 0u);
    // Bounds in the wrong order match no depth. There is no expectation here beyond start and stop
    // running through with such a range.
    view->StartHighlight(12.5f, 10.0f);
    view->StopHighlight();
}

TEST_F(PulseEchoCommands, InspectionSetupShowsThePagesOfTheTechnique) {
    const QString file = dir.filePath(QStringLiteral("setup.scn"));
    ASSERT_TRUE(writeScan(file, false));
    CPulseEchoView* view = open(file);
    ASSERT_NE(view, nullptr);
    QStringList seen;
    // The command below does not return until the sheet closes, so the callback must be queued
    // first. It then runs inside the sheet's own event loop, notes the pages and cancels.
    QTimer::singleShot(0, [&] {
        auto* sheet = dynamic_cast<CCfgPropertySheet*>(QApplication::activeModalWidget());
        if (!sheet)
            return;
        // The class names are collected in page order, and the comparison below is by order too.
        // Moving a page therefore fails the test just as adding or removing one does.
        for (int i = 0; i < sheet->GetPageCount(); ++i)
            seen << QString::fromLatin1(sheet->GetPage(i)->metaObject()->className());
        sheet->reject();
    });
    // Column 3 is the one with depth 12.5. Its value before and after shows that cancelling the
    // sheet leaves the peaks as they were.
    const float before = view->GetDocument()->GetPeaks()->FindPeaksAtPoint(3, 0, 0x80)->m_Depth;
    ASSERT_TRUE(command(view, ID_PE_INSPECTION_SETUP));
    EXPECT_EQ(seen, (QStringList{"CCfgChanPanPage", "CCfgDacPage", "CCfgColourPage", "CCfgReportPage",
                                 "CCfgManipulatorPage", "CCfgEncScanPage"}));
    EXPECT_EQ(view->GetDocument()->GetPeaks()->FindPeaksAtPoint(3, 0, 0x80)->m_Depth, before);
}

TEST_F(PulseEchoCommands, AdjustThicknessAndTheStatistics) {
    const QString file = dir.filePath(QStringLiteral("adjust.scn"));
    ASSERT_TRUE(writeScan(file, false));
    CPulseEchoView* view = open(file);
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(state(view, ID_PE_ADJUST_THICKNESS).m_bEnabled) << "a corrosion map";
    // The statistics are not there as soon as the view opens, so the test waits until the minimum
    // pane has a value before it compares the texts.
    ASSERT_TRUE(waitUntil([&] { return view->GetReadOut(62423).startsWith("Min: "); }, 3000));
    EXPECT_EQ(view->GetReadOut(62423), QStringLiteral("Min: 4.0 mm"));
    EXPECT_EQ(view->GetReadOut(62425), QStringLiteral("Max: 12.5 mm"));
    // All 10 x 6 = 60 peaks change. The 54 at 4.0 would reach -0.5 and are held at 0, and the 6 in
    // column 3 go from 12.5 to 8.0.
    EXPECT_EQ(view->AdjustThickness(-4.5f), 60);
    EXPECT_EQ(view->GetDocument()->GetPeaks()->FindPeaksAtPoint(0, 0, 0x80)->m_Depth, 0.0f);
}

} // namespace

namespace {

TEST(DlgMultiFlawList, RowTexts) {
    UTFn2 p = placedPeak(1, 0, 0, 7.25f, 63);
    // The channel is a signed byte, so 0xFF must be shown as -1 and not as 255.
    p.m_ChannelID = int8_t(0xFF);
    EXPECT_EQ(CDlgMultiFlawList::ChannelText(p), QStringLiteral("-1"));
    EXPECT_EQ(CDlgMultiFlawList::AmplitudeText(p), QStringLiteral("63%"));
    EXPECT_EQ(CDlgMultiFlawList::DepthText(p), QStringLiteral("7.2mm"));
}

TEST_F(PulseEchoCommands, ReadOutsAndTheIndicationList) {
    const QString file = dir.filePath(QStringLiteral("list.scn"));
    ASSERT_TRUE(writeScan(file, false));
    CPulseEchoView* view = open(file);
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(command(view, ID_PE_INDICATION_LIST));
    // The guarded pointer turns null when the widget is deleted. This lets the test tell the view
    // forgetting the list apart from the list really being destroyed.
    QPointer<QWidget> list = view->m_pFlawList;
    ASSERT_FALSE(list.isNull());
    EXPECT_EQ(state(view, ID_PE_INDICATION_LIST).m_nCheck, 1);

    // One call for cell (3, 2) fills the status panes and also the open indication list. The cell
    // has a single peak, hence one row.
    view->ShowReadOuts(3, 2);
    EXPECT_EQ(view->GetReadOut(62419), QStringLiteral("Depth: 12.5 mm"));
    EXPECT_EQ(view->GetReadOut(62406), QStringLiteral("Amp: 50%"));
    EXPECT_EQ(view->GetReadOut(62403), QStringLiteral("Chan: 1"));
    EXPECT_TRUE(view->GetReadOut(62400).startsWith(QStringLiteral("Pos: ")));
    auto* flaws = dynamic_cast<CDlgMultiFlawList*>(list.data());
    ASSERT_NE(flaws, nullptr);
    ASSERT_EQ(flaws->GetList()->GetItemCount(), 1);
    EXPECT_EQ(flaws->GetList()->GetItemText(0, 2), QStringLiteral("12.5mm"));

    // A title-bar close: the view forgets the list at once and deletes it once.
    list->close();
    // Closing clears the view's pointer at once, but the widget itself is deleted later from the
    // event loop, which is why the test waits below.
    EXPECT_EQ(view->m_pFlawList, nullptr);
    EXPECT_EQ(state(view, ID_PE_INDICATION_LIST).m_nCheck, 0);
    ASSERT_TRUE(waitUntil([&] { return list.isNull(); }, 3000));
    // On again, and off by the command.
    ASSERT_TRUE(command(view, ID_PE_INDICATION_LIST));
    // The guard went null with the first list, so it has to be set to the new one. Switching off
    // by the command deletes the list before it returns, and no wait is needed.
    list = view->m_pFlawList;
    ASSERT_TRUE(command(view, ID_PE_INDICATION_LIST));
    EXPECT_TRUE(list.isNull());
}

} // namespace

namespace {

TEST_F(PulseEchoCommands, MeasuringCursorsAndTheirPanes) {
    const QString file = dir.filePath(QStringLiteral("cursors.scn"));
    ASSERT_TRUE(writeScan(file, false));
    CPulseEchoView* view = open(file);
    ASSERT_NE(view, nullptr);
    // The pane set before any cursor is kept as the reference that both ways of leaving the mode
    // must restore.
    const std::vector<UINT> normal = view->GetIndicators();
    ASSERT_TRUE(command(view, ID_PE_CURSORS));
    EXPECT_EQ(state(view, ID_PE_CURSORS).m_nCheck, 1);
    EXPECT_TRUE(view->m_bCursorCapture);
    const CRect& p = view->m_CscanPlot.GetPlotRect();
    view->OnMouseMove(0, CPoint(p.left + 5, p.top + 5));
    EXPECT_TRUE(view->GetReadOut(62400).startsWith(QStringLiteral("Pos: ")))
        << "cursor #1 only: the plain read-out";
    EXPECT_EQ(view->GetIndicators(), normal);
    // The text is saved before the cursor is fixed, because afterwards it has to appear unchanged
    // behind "#1" in its own pane.
    const QString first = view->GetReadOut(62400);

    // The second click: two-cursor panes, cursor #1's position copied.
    ASSERT_TRUE(command(view, ID_PE_KEY_ENTER));
    EXPECT_EQ(view->GetIndicators(), (std::vector<UINT>{0, 62403, 62419, 62406, 62401, 62402, 62409, 62410}));
    EXPECT_EQ(view->GetReadOut(62401), QStringLiteral("#1 ") + first);
    view->OnMouseMove(0, CPoint(p.right - 5, p.bottom - 5));
    EXPECT_TRUE(view->GetReadOut(62402).startsWith(QStringLiteral("#2 Pos: ")));
    EXPECT_TRUE(view->GetReadOut(62409).startsWith(QStringLiteral("Diff: ")));

    // Off by the command: the same panes as the right-click abort.
    ASSERT_TRUE(command(view, ID_PE_CURSORS));
    const std::vector<UINT> afterCommand = view->GetIndicators();
    EXPECT_FALSE(view->m_bCursorCapture);
    EXPECT_EQ(view->m_CscanPlot.GetItemList().Get(kPeCursor1), nullptr);
    // The mode is entered again up to the second cursor, so the right click ends it from the same
    // stage as the command did. Both cursor items must be gone from the plot afterwards.
    ASSERT_TRUE(command(view, ID_PE_CURSORS));
    ASSERT_TRUE(command(view, ID_PE_KEY_ENTER));
    view->OnRButtonDown(0, CPoint(0, 0));
    EXPECT_EQ(view->GetIndicators(), afterCommand);
    EXPECT_EQ(afterCommand, normal);
    EXPECT_EQ(view->m_CscanPlot.GetItemList().Get(kPeCursor2), nullptr);
}

} // namespace

namespace {

TEST_F(PulseEchoCommands, ZoomAreaByItsTwoCornersAndMarkersOnlyForCameraScans) {
    const QString file = dir.filePath(QStringLiteral("area.scn"));
    ASSERT_TRUE(writeScan(file, false));
    CPulseEchoView* view = open(file);
    ASSERT_NE(view, nullptr);
    EXPECT_FALSE(state(view, ID_PE_MARKERS).m_bEnabled) << "not a camera scan";
    ASSERT_TRUE(command(view, ID_PE_ZOOM_AREA));
    EXPECT_TRUE(view->m_bCursorCapture);
    const CPoint cell(2, 1), cell2(6, 4);
    CRect r1, r2;
    // The corners are computed from cells through the plot's own scaling, so the clicks land on
    // the intended cells whatever size the plot has.
    view->m_CscanPlot.DataToScrn(&cell, &r1);
    view->m_CscanPlot.DataToScrn(&cell2, &r2);
    CPoint corner(r1.left, r1.top), far(r2.left, r2.top);
    // Each press follows a move to the same point, as with a real mouse. The first press fixes one
    // corner and the second one completes the area.
    view->OnMouseMove(0, corner);
    view->OnLButtonDown(0, corner);
    view->OnMouseMove(0, far);
    view->OnLButtonDown(0, far);
    EXPECT_FALSE(view->m_bCursorCapture) << "the zoom ends the pick";
    const CRect v = view->m_CscanPlot.GetViewRect();
    // The bounds leave one or two cells of room around 2 ... 6, because the way from cells to
    // pixels and back may round.
    EXPECT_GE(v.left, 1);
    EXPECT_LE(v.right, 8);
    EXPECT_LT(v.Width(), 10) << "zoomed into the area";
    EXPECT_EQ(view->m_CscanPlot.GetItemList().Get(kPeZoomArea), nullptr);

    // A camera corrosion scan: markers, off again once the cursors come.
    view->GetDocument()->GetUTContext()->SetTechnique(UT_CORR_VT);
    ASSERT_TRUE(state(view, ID_PE_MARKERS).m_bEnabled);
    ASSERT_TRUE(command(view, ID_PE_MARKERS));
    EXPECT_TRUE(view->m_bMarkerMode);
    // Cursors and markers exclude each other: starting the cursors ends marker mode and keeps it
    // disabled as long as a cursor exists.
    ASSERT_TRUE(command(view, ID_PE_CURSORS));
    EXPECT_FALSE(view->m_bMarkerMode);
    EXPECT_FALSE(state(view, ID_PE_MARKERS).m_bEnabled) << "not while a cursor exists";
}

} // namespace
