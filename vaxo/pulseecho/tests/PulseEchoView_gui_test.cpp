// Pulse-echo scans that the program's own writer saved, opened in the main program offscreen: the view
// lays out its C-scan, projection panes, colour scales and A-scan pane, draws them, refreshes by hint,
// and shows its status panes and menu in the main window.
#include "PeMainProgramFixture.h"
#include "PeakFixture.h"
#include "pulseecho/CPeAscanSlice.h"
#include "pulseecho/CPeSlice.h"
#include "pulseecho/CPulseEchoDoc.h"
#include "pulseecho/CPulseEchoView.h"
#include "pulseecho/CscanImage.h"
#include "pulseecho/PeLayoutRules.h"

#include "shell/CVAXOApp.h"
#include "shell/VaxoMenus.h"
#include "shell/VaxoMessages.h"

#include "setora/pages/CCfgColourSwatch.h"
#include "vungraph/CPlotItem.h"

#include "outside/corvat/CUTContext.h"
#include "outside/vunlib/CVunDIB.h"
#include "platform/ChildFrame.h"
#include "platform/MainFrame.h"
#include "platform/MessageBox.h"
#include "platform/Profile.h"
#include "platform/RegisteredMessage.h"
#include "platform/StatusBar.h"
#include "testsupport/QtTestSupport.h"

#include <QFile>
#include <QMenuBar>
#include <QPointer>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

namespace {

// Every peak carries the same amplitude of 60. HintsRecolourOrRebuildTheImage looks up exactly
// that value in the amplitude colour table, so the two numbers must change together.
UTFn2 peak(int8_t ch, float x, float y, float depth) {
    return placedPeak(ch, x, y, depth, 60);
}

// A single-channel corrosion map of 4 x rows cells with a few peaks, saved with a display block when
// one is given.
bool writeScan(const QString& path, int rows, const PEDISPLAYINFO* display,
               const CUTMarker* marker = nullptr) {
    CVAXODoc doc;
    CUTContext& context = *doc.GetUTContext();
    context.SetupDefaults(UT_CORR_ENC);
    UTFn4& g = *doc.GetPeaks();
    // The ends fix the size of the image the view builds: 4 and 500 here give a bitmap 4 pixels
    // wide and 500 high in the first test.
    g.m_XEnd = 4.0f;
    g.m_YEnd = float(rows);
    // With no rows the peaks are skipped, which leaves a scan with an empty grid. Otherwise two
    // peaks lie in row 0 and the third in column 2 of the last row, so a test can tell whether
    // rendering reached the end: for 3 rows that is cell (2, 2), for 500 rows cell (2, 499).
    if (rows > 0 && (!g.Add(peak(1, 0, 0, 4.0f)) || !g.Add(peak(1, 1, 0, 12.0f)) ||
                     !g.Add(peak(1, 2, float(rows - 1), 8.0f))))
        return false;
    // The display block goes into the file as the raw bytes of the structure, under entry 1001.
    // The byte array makes its own copy, so the caller's structure need not outlive this call.
    if (display)
        context.SetAnalysisInfo(1001, QByteArray(reinterpret_cast<const char*>(display), sizeof *display));
    if (marker)
        context.SetMarkerEntry(-1, *marker);
    return doc.SaveFile(path);
}

using PulseEchoViewTest = PeMainProgram;

// Any pixel of a pane's display other than the background.
bool anyInk(CVunDIB& pane) {
    // Stops at the first pixel that differs from the empty colour. It proves that something was
    // drawn, not what or where.
    for (int y = 0; y < pane.DibPixelHeight(); ++y)
        for (int x = 0; x < pane.DibWidth(); ++x)
            if (pane.GetPixelIndex(x, y) != cscan::kEmpty)
                return true;
    return false;
}

// Two different pane types and both colour scales are stored in the file, so the whole layout must
// come from the saved block: the test sets nothing on the view itself. It then checks the image
// bytes, the pane classes, the rectangles, the captions and finally what the main window shows for
// this view.
TEST_F(PulseEchoViewTest, ASavedScanOpensWithItsPanesScalesStatusPanesAndMenu) {
    PEDISPLAYINFO display;
    display.HorzPaneType = 2; // filled
    display.VertPaneType = 3; // composite
    display.ShowDepthScale = 1;
    display.ShowAmpScale = 1;
    const QString file = dir.filePath(QStringLiteral("plate.scn"));
    ASSERT_TRUE(writeScan(file, 500, &display));
    CPulseEchoView* view = open(file);
    ASSERT_NE(view, nullptr);
    CPulseEchoDoc* doc = view->GetDocument();
    ASSERT_NE(doc, nullptr);

    // A 500-row corrosion map renders whole, at once.
    EXPECT_FALSE(view->m_bRowRender);
    ASSERT_NE(view->m_pImage, nullptr);
    ASSERT_EQ(view->m_pImage->DibWidth(), 4);
    ASSERT_EQ(view->m_pImage->DibPixelHeight(), 500);
    const UTFn9& depth = *doc->GetUTContext()->GetDepthColourTable();
    // Cells are read straight from the bitmap memory, one palette index per byte, with row 0
    // first. Rows of a DIB are padded to a multiple of 4 bytes, so at a width of 4 there is no
    // padding and cell (2, 499) lies at 499 * 4 + 2 = 1998. Another width would need the padded
    // row length here.
    const BYTE* bits = view->m_pImage->GetBitsAddress();
    EXPECT_EQ(bits[0], cscan::calcPaletteIndex(4.0f, depth));
    EXPECT_EQ(bits[499 * 4 + 2], cscan::calcPaletteIndex(8.0f, depth)) << "the last row is rendered too";

    // The stored type decides the class of the pane: 2 gives the filled slice, 3 the point slice.
    // The cast yields null both for a missing pane and for one of the wrong class.
    EXPECT_NE(dynamic_cast<CPeFilledSlice*>(view->m_pBscanPane), nullptr);
    EXPECT_NE(dynamic_cast<CPePointSlice*>(view->m_pDscanPane), nullptr);
    ASSERT_NE(view->m_pDepthSwatch, nullptr);
    ASSERT_NE(view->m_pAmpSwatch, nullptr);
    // The expected rectangles come from the layout rule itself, called for the view's current size
    // without an A-scan pane, with both scales and with pane types 2 and 3. The test therefore
    // checks that the view applies the rule to its own state, not the numbers of the rule.
    const pelayout::Split split =
        pelayout::split(CRect(0, 0, view->width(), view->height()), false, true, true, 2, 3);
    EXPECT_EQ(view->m_CscanPlot.GetCtrlRect(), split.cscan);
    EXPECT_EQ(view->m_pBscanPane->GetCtrlRect(), split.horz);
    EXPECT_EQ(view->m_pDscanPane->GetCtrlRect(), split.vert);
    EXPECT_EQ(view->m_pDepthSwatch->GetRect(), split.depthSwatch);
    EXPECT_EQ(view->m_CscanPlot.GetHorzScaleCtrl()->GetCaption(), QStringLiteral("Scan(mm) - Colour: Depth"));
    EXPECT_EQ(view->m_pBscanPane->GetVertScaleCtrl()->GetCaption(),
              QStringLiteral("Depth(mm) Colour: Depth"));

    // Drawn: the filled pane shows row 0's bars, the composite pane the dots of every visible row.
    const QImage shot = view->grab().toImage();
    // Grabbing makes Qt paint the whole view, so the two panes are inspected after a real paint.
    EXPECT_FALSE(shot.isNull());
    EXPECT_TRUE(anyInk(*view->m_pBscanPane));
    EXPECT_TRUE(anyInk(*view->m_pDscanPane));
    // The composite pane has to cover the same horizontal range as the visible part of the C-scan,
    // or its dots would not line up with the cells they belong to.
    EXPECT_EQ(view->m_pDscanPane->GetRange().left, view->m_CscanPlot.GetViewRect().left);
    EXPECT_EQ(view->m_pDscanPane->GetRange().right, view->m_CscanPlot.GetViewRect().right);

    // The main window shows the view's panes and its menu.
    StatusBar* bar = frame->GetStatusBarWidget();
    ASSERT_NE(bar, nullptr);
    // Order counts as well as content. The test of the failed start recognises these panes by
    // their number, eight, and by pane 62400, so a pane added here changes that test too.
    EXPECT_EQ(bar->GetIndicators(), (std::vector<UINT>{0, 62423, 62425, 62424, 62403, 62419, 62406, 62400}));
    EXPECT_EQ(frame->GetShownResourceId(), IDR_PULSE_ECHO);
    QStringList entries;
    // Only the direct entries of each top-level menu are collected; the contents of deeper
    // submenus are not looked at.
    for (QAction* top : frame->menuBar()->actions())
        if (top->menu())
            for (QAction* a : top->menu()->actions())
                entries << a->text();
    EXPECT_TRUE(entries.contains(QStringLiteral("&Stop/Abort")))
        << entries.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(entries.contains(QStringLiteral("Copy &Image")));
    EXPECT_FALSE(doc->IsModified()) << "opening changes nothing";
}

// Drives OnUpdate by hand to separate its two refreshes: hint 1 may only change the colours of the
// existing bitmap, while hint 2 must follow a grid that has changed its size.
TEST_F(PulseEchoViewTest, HintsRecolourOrRebuildTheImage) {
    const QString file = dir.filePath(QStringLiteral("grow.scn"));
    ASSERT_TRUE(writeScan(file, 3, nullptr));
    CPulseEchoView* view = open(file);
    ASSERT_NE(view, nullptr);
    // Without a display block: depth colours, no panes, no scales.
    EXPECT_EQ(view->m_Display.CscanColourMode, PE_MIN_DEPTH);
    EXPECT_EQ(view->m_Display.HorzPaneType, 0);
    EXPECT_EQ(view->m_pBscanPane, nullptr);
    EXPECT_EQ(view->m_pDepthSwatch, nullptr);
    // Kept to compare addresses: after hint 1 the view must still hold this very object.
    CVunDIB* image = view->m_pImage;
    ASSERT_NE(image, nullptr);

    // Hint 1: the same image, recoloured in the new colour mode.
    CPulseEchoDoc* doc = view->GetDocument();
    view->m_Display.CscanColourMode = PE_MAX_AMP;
    view->OnUpdate(nullptr, 1, nullptr);
    EXPECT_EQ(view->m_pImage, image);
    // Cell (0, 0) was saved with depth 4 and amplitude 60. Its byte must now be the index of 60 in
    // the amplitude table, no longer that of 4 in the depth table.
    EXPECT_EQ(view->m_pImage->GetBitsAddress()[0],
              cscan::calcPaletteIndex(60.0f, *doc->GetUTContext()->GetAmpColourTable()));

    // Hint 2 after the grid grew: an image of the new size.
    UTFn4& g = *doc->GetPeaks();
    // The end is raised from 3 to 6 before the peak is added, because row 5 is the last row of a
    // grid of 6 and lies outside one of 3.
    g.m_YEnd = 6.0f;
    ASSERT_NE(g.Add(peak(1, 3, 5, 9.0f)), nullptr);
    view->OnUpdate(nullptr, 2, nullptr);
    // The image is fetched from the view again, since a rebuild for a new size need not keep the
    // object that the earlier pointer names.
    ASSERT_NE(view->m_pImage, nullptr);
    EXPECT_EQ(view->m_pImage->DibPixelHeight(), 6);
    EXPECT_EQ(view->m_CscanPlot.PlotHeight(), 6);
    EXPECT_FALSE(view->grab().toImage().isNull());
}

// A file with zero rows and no peaks must open like any other and not be taken for a request to
// scan. Both the first paint and a rebuild by hint 2 have to cope with a grid without cells.
TEST_F(PulseEchoViewTest, AnEmptyOpenedScanIsShownEmptyWithoutStartingOne) {
    const QString file = dir.filePath(QStringLiteral("empty.scn"));
    ASSERT_TRUE(writeScan(file, 0, nullptr));
    CPulseEchoView* view = open(file);
    ASSERT_NE(view, nullptr);
    EXPECT_FALSE(view->HasScanThread());
    EXPECT_NE(view->GetParentFrame(), nullptr);
    EXPECT_FALSE(view->grab().toImage().isNull()) << "an empty grid draws";
    view->OnUpdate(nullptr, 2, nullptr);
    EXPECT_FALSE(view->grab().toImage().isNull());
}

// A record of the A-scan store: channel at 4, sample count at 16, samples from 20.
std::vector<BYTE> record(int8_t channel, std::vector<int8_t> samples) {
    // The buffer starts zeroed, so the header bytes that are not set below have a defined value.
    // 100 samples give a record of 120 bytes.
    std::vector<BYTE> r(20 + samples.size(), 0);
    r[4] = BYTE(channel);
    const uint32_t n = uint32_t(samples.size());
    // Copied as bytes in the machine's own order, which needs no alignment of the buffer for a
    // 32-bit value.
    std::memcpy(r.data() + 16, &n, sizeof n);
    std::memcpy(r.data() + 20, samples.data(), samples.size());
    return r;
}

// Searches the full height of one pixel column, so a caller needs to know only where a vertical
// line stands, not how far it reaches.
bool columnHas(CVunDIB& pane, int x, BYTE value) {
    for (int y = 0; y < pane.DibPixelHeight(); ++y)
        if (pane.GetPixelIndex(x, y) == value)
            return true;
    return false;
}

TEST_F(PulseEchoViewTest, TheAscanPaneShowsItsRecordCursorAndReadOut) {
    const QString file = dir.filePath(QStringLiteral("ascan.scn"));
    ASSERT_TRUE(writeScan(file, 3, nullptr));
    CPulseEchoView* view = open(file);
    ASSERT_NE(view, nullptr);
    CUTContext* context = view->GetDocument()->GetUTContext();
    ASSERT_NE(context->GetChannel(1), nullptr);
    // The rectify type belongs to the channel and is set before the pane is created and given a
    // record. The negative samples below only make sense for an RF signal.
    context->GetChannel(1)->SetRectifyType(0); // RF
    // The pane is handed to the view through its member and not deleted by the test. The update
    // with hint 0 that follows makes the view lay it out beside the C-scan, as the rectangles
    // below confirm.
    view->m_pAscanPane = new CPeAscanSlice(context, 1);
    view->OnUpdate(nullptr, 0, nullptr);
    CPeAscanSlice* pane = view->m_pAscanPane;
    const pelayout::Split split =
        pelayout::split(CRect(0, 0, view->width(), view->height()), true, false, false, 0, 0);
    EXPECT_EQ(pane->GetCtrlRect(), split.ascan);
    EXPECT_EQ(view->m_CscanPlot.GetCtrlRect(), split.cscan);

    // All samples are equal, so the read-out further down is the same wherever the cursor points.
    // In a signed 8-bit sample -64 of 128 is -50%.
    std::vector<int8_t> samples(100, -64);
    // A named buffer that lives to the end of the test, because the same bytes are given to the
    // pane a second time below.
    const std::vector<BYTE> rec = record(1, samples);
    pane->SetAscan(rec.data(), FALSE);
    ASSERT_TRUE(pane->HasRecord());
    EXPECT_EQ(pane->GetRectifyType(), 0);
    EXPECT_EQ(pane->GetHorzScaleCtrl()->GetCaption(), QStringLiteral("A-scan - Channel 1"));
    // Setting the cursor sample comes before BuildTrace, and the pixels are checked only after it.
    // DataToDib then converts sample 50 to the pixel column in which the black line must stand.
    pane->SetCursorSample(50);
    pane->BuildTrace();
    CRect cursor;
    const CPoint cell(50, 0);
    pane->DataToDib(&cell, &cursor);
    EXPECT_TRUE(columnHas(*pane, cursor.left, cscan::kBlack));
    EXPECT_TRUE(columnHas(*pane, 0, cscan::kGreen));

    // The read-out of an RF sample of -64.
    const CRect& plot = pane->GetPlotRect();
    // The point lies two pixels inside the plot's corner, so it falls on the plot and not on a
    // scale. The view's status pane 62406 must give the same text as the pane.
    ASSERT_TRUE(pane->ShowCursor(0, CPoint(plot.left + 2, plot.top + 2)));
    EXPECT_EQ(pane->GetAmpText(), QStringLiteral("Amp: -50%"));
    EXPECT_EQ(view->GetReadOut(62406), QStringLiteral("Amp: -50%"));

    // Another sample count hides the cursor; the same count shows it again.
    const std::vector<BYTE> shorter = record(1, std::vector<int8_t>(40, 0));
    pane->SetAscan(shorter.data(), FALSE);
    pane->BuildTrace();
    bool anyBlack = false;
    // All columns are searched, since with 40 samples instead of 100 a cursor could appear at
    // another pixel column than before.
    for (int x = 0; x < pane->DibWidth(); ++x)
        anyBlack |= columnHas(*pane, x, cscan::kBlack);
    EXPECT_FALSE(anyBlack);
    // The cursor sample is not set again: the pane must have remembered 50 while the shorter
    // record was shown.
    pane->SetAscan(rec.data(), TRUE);
    pane->BuildTrace();
    pane->DataToDib(&cell, &cursor);
    EXPECT_TRUE(columnHas(*pane, cursor.left, cscan::kBlack));

    // A position beyond a channel's waveforms shows nothing.
    pane->SetAscanFromChannel(context->GetChannel(1), 5, FALSE);
    // The saved scan holds peaks but no waveforms, so position 5 has no record. The pane must drop
    // the record it showed before instead of leaving it on display.
    EXPECT_FALSE(pane->HasRecord());
    EXPECT_FALSE(view->grab().toImage().isNull());
}

} // namespace

namespace {

TEST_F(PulseEchoViewTest, AViewWithoutImageCopesAndAFailedStartClosesItsFrame) {
    // What a failed start leaves: a view with no image or plot until its frame closes.
    {
        // This view has neither a document nor a frame. Painting, resizing and updating must each
        // manage without an image, and the update must not create one.
        CPulseEchoView bare;
        bare.resize(400, 300);
        EXPECT_FALSE(bare.grab().toImage().isNull());
        bare.resize(500, 350);
        bare.OnUpdate(nullptr, 0, nullptr);
        EXPECT_EQ(bare.m_pImage, nullptr);
    }
    const QString file = dir.filePath(QStringLiteral("closing.scn"));
    ASSERT_TRUE(writeScan(file, 3, nullptr));
    CPulseEchoView* view = open(file);
    ASSERT_NE(view, nullptr);
    CPulseEchoDoc* doc = view->GetDocument();
    // Marks the document as changed, so that an ordinary close would have a reason to ask about
    // saving. Only then does a count of zero questions say anything.
    doc->SetModified(TRUE, FALSE);
    // The guarded pointer turns null when the frame is destroyed, which is how the test sees the
    // close. The view and the document must not be used after that.
    QPointer<ChildFrame> child = view->GetParentFrame();
    ASSERT_FALSE(child.isNull());
    int asked = 0;
    // Answers any question at once, so an unexpected one is counted instead of holding up the
    // test. The responder refers to the local counter and is removed before the counter goes out
    // of scope.
    setMessageBoxResponder([&](const MessageBoxCall&) {
        ++asked;
        return IDNO;
    });
    StatusBar* bar = frame->GetStatusBarWidget();
    ASSERT_NE(bar, nullptr);
    ASSERT_EQ(bar->GetIndicators().size(), 8u) << "the corrosion map's panes";
    // The end message of a start that failed with code 2.
    postMessage(view, vaxomsg::PeScanTerm, 2, 0);
    // The end message was only posted, so nothing happens until this wait runs the event loop.
    EXPECT_TRUE(waitUntil([&] { return child.isNull(); }));
    EXPECT_EQ(asked, 0) << "nothing was acquired: nothing to save";
    // The main window's own panes are back.
    EXPECT_TRUE(waitUntil([&] { return bar->GetIndicators().size() != 8; }));
    // Pane 62400 was the last of the view's eight; -1 means the status bar no longer has it.
    EXPECT_EQ(bar->CommandToIndex(62400), -1);
    setMessageBoxResponder(nullptr);
}

} // namespace

namespace {

// Each field is judged by itself: one unknown value falls back without resetting the rest of the
// block. Colour mode 7 becomes minimum depth, horizontal pane type 9 gives no pane and value mode
// 3 becomes 1.
TEST_F(PulseEchoViewTest, UnknownValuesOfAStoredDisplayBlockAreReadAsTheDefaults) {
    PEDISPLAYINFO display;
    display.CscanColourMode = 7;
    display.HorzPaneType = 9;
    // The one known value among the odd ones. It must survive and give a point slice.
    display.VertPaneType = 1;
    display.VertValueMode = 3;
    const QString file = dir.filePath(QStringLiteral("odd.scn"));
    ASSERT_TRUE(writeScan(file, 3, &display));
    CPulseEchoView* view = open(file);
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->m_Display.CscanColourMode, PE_MIN_DEPTH);
    EXPECT_EQ(view->m_pBscanPane, nullptr);
    ASSERT_NE(dynamic_cast<CPePointSlice*>(view->m_pDscanPane), nullptr);
    EXPECT_EQ(view->m_Display.VertValueMode, 1);
    const UTFn9& depth = *view->GetDocument()->GetUTContext()->GetDepthColourTable();
    EXPECT_EQ(view->m_pImage->GetBitsAddress()[0], cscan::calcPaletteIndex(4.0f, depth));
    EXPECT_FALSE(view->grab().toImage().isNull());
}

} // namespace

namespace {

// A marker saved in the file must become one visible, static item on the C-scan plot without
// marking the document as changed.
TEST_F(PulseEchoViewTest, StoredMarkersShowOnTheCscan) {
    CUTMarker line;
    line.SetFlags(0x1);
    // The line runs from (1, 0) to (3, 2) in scan units, inside the map of 4 x 3 cells.
    line.SetUnitX(1.0f);
    line.SetUnitY(0.0f);
    line.SetUnitX2(3.0f);
    line.SetUnitY2(2.0f);
    const QString file = dir.filePath(QStringLiteral("marked.scn"));
    ASSERT_TRUE(writeScan(file, 3, nullptr, &line));
    CPulseEchoView* view = open(file);
    ASSERT_NE(view, nullptr);
    CItemList& items = view->m_CscanPlot.GetItemList();
    ASSERT_EQ(items.GetCount(), 1);
    ASSERT_NE(items.Get(0), nullptr);
    EXPECT_TRUE(items.Get(0)->GetVisible());
    EXPECT_TRUE(items.Get(0)->GetStatic());
    EXPECT_FALSE(view->grab().toImage().isNull());
    // Asked again after the grab, because a paint that left the item hidden would otherwise go
    // unnoticed until the next one.
    EXPECT_TRUE(items.Get(0)->GetVisible()) << "shown again after the plot drew";
    EXPECT_FALSE(view->GetDocument()->IsModified());
}

} // namespace
