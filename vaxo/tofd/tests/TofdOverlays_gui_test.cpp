// Overlays of the TOFD view: the item's flag word, marker round trip, geometry, drawing and erasing
// on the plot's bitmap; and, in the main program offscreen, the overlay tool from the TOFD menu
// placing text and line overlays, cancelling, editing by a click, the pop-up menu and the overlays
// saved with the scan and shown again when it is reopened.
#include "TofdProgramTest.h"

#include "tofd/CDlgOverlayLine.h"
#include "tofd/CDlgOverlayText.h"
#include "tofd/CDlgTofdOverlay.h"
#include "tofd/CItemTofdOverlay.h"
#include "tofd/CTofdDoc.h"
#include "tofd/CTofdView.h"

#include "shell/CVAXOApp.h"

#include "outside/corvat/CUTContext.h"
#include "outside/vunlib/CDC.h"
#include "outside/widgora/CColorButton.h"
#include "outside/widgora/CMfcStatusBar.h"
#include "platform/FileDialog.h"
#include "platform/MainFrame.h"
#include "platform/PopupMenu.h"
#include "platform/StringTable.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QComboBox>
#include <QImage>
#include <QLineEdit>
#include <QPainter>
#include <QTimer>

#include <cmath>
#include <deque>
#include <functional>
#include <memory>

namespace {

using Step = std::function<bool(QWidget*)>;

// ---- the item without a window

TEST(TofdOverlayItem, FlagWordAndMarkerRoundTripPerType) {
    // A new item starts as a text in 9 points, with its anchor at the top left. Only the movement
    // bits of the plot item flags are set, which are kept apart from the overlay's own flag word.
    CItemTofdOverlay fresh;
    // The word holds the text size in its high half, arrow bits 0x10 and 0x20, the anchor in bits
    // 2 and 3 and the kind in the low two. So 0x00090004 reads as 9 points, anchor 1 and kind 0.
    EXPECT_EQ(fresh.GetOverlayFlags(), 0x00090004u);
    EXPECT_EQ(fresh.GetFlags(), DWORD(CPlotItem::MovesVert | CPlotItem::MovesHorz));
    EXPECT_EQ(fresh.GetAnchor(), CItemTofdOverlay::TopLeft);
    EXPECT_EQ(fresh.GetTextSize(), 9);
    fresh.SetTextSize(0);
    EXPECT_EQ(fresh.GetOverlayFlags() >> 16, 9u) << "size 0 is stored as 9";
    fresh.SetTextSize(24);
    fresh.SetAnchor(CItemTofdOverlay::BottomRight);
    // 24 points is 0x18 in the high half, and anchor 2 shifted by two gives 0x8. The old 0x4 is
    // gone, so setting an anchor has to clear its bits first.
    EXPECT_EQ(fresh.GetOverlayFlags(), 0x00180008u);

    CUTContext context;
    // An item without a marker gets a new entry when it is saved, and the index of that entry
    // becomes its ID. That is why the three saves below must give 0, 1 and 2 in this order.
    CItemTofdOverlay text(CItemTofdOverlay::kNewId, CItemTofdOverlay::KindText, 0x123456, 0);
    text.m_strText = QStringLiteral("Crack <1>");
    text.m_BackColour = 0x00FF00;
    text.SetTextSize(14);
    text.SetDataRect(CFloatRect(3.5f, 7.25f, 3.5f, 7.25f));
    text.SetScrnRect(CRect(40, 50, 40, 50));
    CItemTofdOverlay line(CItemTofdOverlay::kNewId, CItemTofdOverlay::KindLine, 0xFF000000, 0);
    line.m_dwFlags |= CItemTofdOverlay::kArrowEnd;
    // For a line the left and top are its start and the right and bottom its end, not a sorted
    // box. The end lies left of the start here, so a step that normalised the rectangle would show
    // up after loading.
    line.SetDataRect(CFloatRect(9.0f, 1.0f, 2.0f, 6.0f));
    line.SetScrnRect(CRect(90, 10, 20, 60));
    CItemTofdOverlay point(-1, CItemTofdOverlay::KindPoint, 0, 1);
    point.SetDataRect(CFloatRect(11.0f, 12.0f, 11.0f, 12.0f));
    point.m_TextRect = CRect(4, 5, 4, 5);
    ASSERT_TRUE(text.SaveToMarker(context));
    ASSERT_TRUE(line.SaveToMarker(context));
    ASSERT_TRUE(point.SaveToMarker(context));
    EXPECT_EQ(text.GetID(), 0);
    EXPECT_EQ(line.GetID(), 1);
    EXPECT_EQ(point.GetID(), 2);
    // Texts and lines keep the screen position in the marker's pixel fields and the data position
    // in its unit fields, so the line's start at x = 90 and its end at 6.0 come back from
    // different pairs.
    const CUTMarker* m = context.GetMarkerEntry(1);
    EXPECT_EQ(m->GetFlags() & 0x3, 1u);
    EXPECT_EQ(m->GetPixX(), 90.0f);
    EXPECT_EQ(m->GetUnitY2(), 6.0f);
    // A point uses the fields differently: the pixel pair carries its data position (11, 12) and
    // the unit pair the corner of its text box (4, 5).
    EXPECT_EQ(context.GetMarkerEntry(2)->GetPixX(), 11.0f);
    EXPECT_EQ(context.GetMarkerEntry(2)->GetUnitY(), 5.0f);
    // Saving again rewrites the same entry.
    text.m_strText = QStringLiteral("Crack 2");
    ASSERT_TRUE(text.SaveToMarker(context));
    // The first save gave the text ID 0, which now selects the entry to overwrite. A second append
    // would make four entries.
    EXPECT_EQ(context.GetMarkerEntries(), 3);

    // Through a scan file and back.
    const QString file = QDir::temp().filePath(QStringLiteral("overlay-round-trip-%1.set").arg(QCoreApplication::applicationPid()));
    ASSERT_TRUE(context.Save(file));
    CUTContext reopened;
    ASSERT_TRUE(reopened.Load(file));
    // Removed before the items are checked, so that a failed check on them leaves no file behind.
    QFile::remove(file);
    CItemTofdOverlay t2, l2, p2;
    ASSERT_TRUE(t2.LoadFromMarker(reopened, 0));
    ASSERT_TRUE(l2.LoadFromMarker(reopened, 1));
    ASSERT_TRUE(p2.LoadFromMarker(reopened, 2));
    EXPECT_EQ(t2.GetKind(), CItemTofdOverlay::KindText);
    EXPECT_EQ(t2.GetText(), QStringLiteral("Crack 2"));
    EXPECT_EQ(t2.GetColor(), 0x123456u);
    EXPECT_EQ(t2.GetBackColour(), 0x00FF00u);
    EXPECT_EQ(t2.GetTextSize(), 14);
    EXPECT_EQ(t2.GetDataRect(), CFloatRect(3.5f, 7.25f, 3.5f, 7.25f));
    EXPECT_EQ(l2.GetKind(), CItemTofdOverlay::KindLine);
    EXPECT_EQ(l2.GetDataRect(), CFloatRect(9.0f, 1.0f, 2.0f, 6.0f));
    // The mask keeps both arrow bits, so this also proves that the start arrow is off.
    EXPECT_EQ(l2.GetOverlayFlags() & 0x30, CItemTofdOverlay::kArrowEnd);
    EXPECT_EQ(l2.GetColor(), 0xFF000000u);
    EXPECT_EQ(p2.GetKind(), CItemTofdOverlay::KindPoint);
    EXPECT_EQ(p2.GetDataRect().left, 11.0f);
    EXPECT_EQ(p2.GetTextRect().left, 4);

    // A text marker of size 0 reads as 9 points; an undefined marker loads nothing.
    reopened.GetMarkerEntry(0)->SetFlags(0x00000004);
    CItemTofdOverlay t3;
    ASSERT_TRUE(t3.LoadFromMarker(reopened, 0));
    EXPECT_EQ(t3.GetTextSize(), 9);
    // An undefined marker keeps its place in the list; loading has to look at its state and not
    // just at the index.
    reopened.GetMarkerEntry(1)->Define(FALSE);
    EXPECT_FALSE(t3.LoadFromMarker(reopened, 1));
    // The context holds entries 0 to 2, so index 7 must be refused as well.
    EXPECT_FALSE(t3.LoadFromMarker(reopened, 7));
}

TEST(TofdOverlayItem, GeometryTextPlacementArrowsHitsAndEnds) {
    // A text of 30 x 5 pixels is placed at (10, 20). Bit 0 of the anchor puts it below the point
    // instead of above, and bit 1 to the left instead of the right: anchor 2 gives left 10 - 30 =
    // -20 and top 20 - 5 = 15.
    struct {
        int anchor;
        CRect rect;
    } const anchors[] = {{0, CRect(10, 15, 40, 20)},
                         {1, CRect(10, 20, 40, 25)},
                         {2, CRect(-20, 15, 10, 20)},
                         {3, CRect(-20, 20, 10, 25)}};
    for (const auto& a : anchors)
        EXPECT_EQ(CItemTofdOverlay::PlaceText(10, 20, 30, 5, a.anchor), a.rect) << a.anchor;

    CPoint w1, w2;
    EXPECT_FALSE(CItemTofdOverlay::ArrowWings(CPoint(0, 0), CPoint(7, 0), &w1, &w2)) << "under 8 pixels";
    // The length is measured along the line. The sum of both distances would be 10 and would
    // wrongly pass the limit of 8.
    EXPECT_FALSE(CItemTofdOverlay::ArrowWings(CPoint(0, 0), CPoint(5, 5), &w1, &w2)) << "7.07 pixels";
    // The tip is the second point. The wings start 8 pixels back along the line and lie 4 pixels
    // to either side, so a tip at x = 20 gives x = 12 and y = 4 and -4.
    ASSERT_TRUE(CItemTofdOverlay::ArrowWings(CPoint(0, 0), CPoint(20, 0), &w1, &w2));
    EXPECT_EQ(w1, CPoint(12, 4));
    EXPECT_EQ(w2, CPoint(12, -4));
    // The same arrow pointing up the screen: 8 pixels back from y = 10 is 18, and the wings now
    // spread in x. The order of the two wings turns with the direction of the line.
    ASSERT_TRUE(CItemTofdOverlay::ArrowWings(CPoint(10, 30), CPoint(10, 10), &w1, &w2));
    EXPECT_EQ(w1, CPoint(14, 18));
    EXPECT_EQ(w2, CPoint(6, 18));

    // Offsets from -7 to +6 hit on both axes while +7 and -8 miss, so the box is half open like a
    // Windows rectangle.
    EXPECT_TRUE(CItemTofdOverlay::InHitBox(CPoint(50, 50), CPoint(43, 43)));
    EXPECT_TRUE(CItemTofdOverlay::InHitBox(CPoint(50, 50), CPoint(56, 56)));
    EXPECT_FALSE(CItemTofdOverlay::InHitBox(CPoint(50, 50), CPoint(57, 50)));
    EXPECT_FALSE(CItemTofdOverlay::InHitBox(CPoint(50, 50), CPoint(50, 42)));

    CItemTofdOverlay line(5, CItemTofdOverlay::KindLine, 0, 0);
    // Both arrow bits are cleared first, so the test does not depend on what the constructor sets
    // for a line.
    line.m_dwFlags = (line.m_dwFlags & ~0x30u) | CItemTofdOverlay::kArrowStart;
    line.SetScrnRect(CRect(10, 10, 100, 80));
    line.SetDataRect(CFloatRect(1, 2, 3, 4));
    EXPECT_TRUE(line.HitTest(CPoint(12, 8)));
    EXPECT_TRUE(line.HitTest(CPoint(98, 84)));
    // (55, 45) is the exact middle of the line, so even a click right on the stroke misses.
    EXPECT_FALSE(line.HitTest(CPoint(55, 45))) << "only the ends are hit";
    // A line moves its end only; a single point moves whole.
    CPoint p(120, 90);
    line.SetPoint(p);
    EXPECT_EQ(line.GetScrnRect(), CRect(10, 10, 120, 90));
    // SetPoint moves only the end of a line, so editing the start means swapping the ends first.
    // Screen and data rectangles must swap together, and the arrow bit changes sides so that the
    // arrow stays where it was drawn.
    line.SwapEnds();
    EXPECT_EQ(line.GetScrnRect(), CRect(120, 90, 10, 10));
    EXPECT_EQ(line.GetDataRect(), CFloatRect(3, 4, 1, 2));
    EXPECT_EQ(line.GetOverlayFlags() & 0x30, CItemTofdOverlay::kArrowEnd);
    CItemTofdOverlay text;
    text.SetScrnRect(CRect(5, 5, 5, 5));
    CPoint q(30, 40);
    text.SetPoint(q);
    EXPECT_EQ(text.GetScrnRect(), CRect(30, 40, 30, 40));
    // (5, 5) is within the hit box of the corner at (0, 0), so the position alone would count as a
    // hit; the miss comes from the kind.
    CItemTofdOverlay other(1, 7, 0, 0);
    other.SetScrnRect(CRect(0, 0, 100, 100));
    EXPECT_FALSE(other.HitTest(CPoint(5, 5))) << "other kinds are never hit";
}

// ---- in the main program

class TofdOverlays : public TofdProgramTest {
protected:
    // The overlay dialogs are modal and hold up the test body while they are open. The timer
    // therefore works them from inside their own event loop, taking its actions from the queue of
    // steps.
    void SetUp() override {
        TofdProgramTest::SetUp();
        chosen.clear();
        // Pop-up menus are answered here: the number of entries is noted, and popupAnswer is
        // returned as the chosen command.
        setPopupMenuResponder([this](const MenuItem& menu) {
            popups.push_back(menu.children.size());
            return popupAnswer;
        });
        driver.setInterval(10);
        QObject::connect(&driver, &QTimer::timeout, [this] {
            QWidget* modal = QApplication::activeModalWidget();
            // A step returns false when the dialog in front is not the one it is meant for. It
            // then stays at the head of the queue and is tried again at the next tick, 10 ms
            // later.
            if (modal && !steps.empty() && steps.front()(modal))
                steps.pop_front();
        });
        driver.start();
    }
    void TearDown() override {
        // The timer and the menu responder both use members of this fixture, so they are stopped
        // and withdrawn before the base class takes the program down.
        driver.stop();
        setPopupMenuResponder({});
        TofdProgramTest::TearDown();
    }
    void open(const CUTContext& context) { openFile(write(context, "weld.scn")); }
    CPoint screenOf(int column, int row) { return TofdProgramTest::screenOf(view, column, row); }
    // Moves the placed item onto a cell and presses Enter.
    void pick(int column, int row) {
        view->OnMouseMove(0, screenOf(column, row));
        // Enter takes the position of the last mouse move, so the move must come first. A failed
        // assertion here leaves only this helper; the calling test goes on.
        ASSERT_TRUE(frame->routeCommand(ID_KEY_ENTER));
        settle();
    }
    void escape() {
        ASSERT_TRUE(frame->routeCommand(ID_KEY_ESCAPE));
        settle();
    }
    // The overlay tool's dialog: press a button (the text or line dialog follows for Text and Custom).
    static Step press(int id) {
        return [id](QWidget* w) {
            auto* dlg = qobject_cast<CDlgTofdOverlay*>(w);
            if (!dlg)
                return false;
            // The click is queued so that this step returns and is removed before the text or line
            // dialog opens. With a direct click the nested dialog would run inside this step, and
            // the next step would not reach the head of the queue.
            QMetaObject::invokeMethod(dlg, [dlg, id] { dlg->button(id)->click(); }, Qt::QueuedConnection);
            return true;
        };
    }
    static Step closeTool() {
        return [](QWidget* w) {
            auto* dlg = qobject_cast<CDlgTofdOverlay*>(w);
            if (!dlg)
                return false;
            dlg->OnClose();
            return true;
        };
    }
    static Step typeText(const QString& text, int size = 9, COLORREF colour = 0xFF000000) {
        return [=](QWidget* w) {
            auto* dlg = qobject_cast<CDlgOverlayText*>(w);
            if (!dlg)
                return false;
            dlg->textEdit()->setText(text);
            dlg->sizeBox()->setCurrentText(QString::number(size));
            dlg->textColourButton()->SetColor(colour);
            // The dialog may refuse the text and stay open. The step counts as done either way,
            // which lets the step after it type into the same dialog.
            dlg->OnOK();
            return true;
        };
    }
    static Step lineSettings(COLORREF colour, bool start, bool end) {
        return [=](QWidget* w) {
            auto* dlg = qobject_cast<CDlgOverlayLine*>(w);
            if (!dlg)
                return false;
            dlg->colourButton()->SetColor(colour);
            dlg->startBox()->setChecked(start);
            dlg->endBox()->setChecked(end);
            dlg->OnOK();
            return true;
        };
    }
    CUTContext& context() { return *view->GetContext(); }
    // Pane 0 tells what the tool is waiting for: 62500 for the place of a text, 62501 for the
    // start of a line and 62502 for its end.
    QString prompt() const { return CMfcStatusBar::GetStatusBarText(0); }

    // Dialog actions in the order the dialogs are expected. An empty queue after a command shows
    // that each of them was accepted by its dialog.
    std::deque<Step> steps;
    QTimer driver;
    // One value per menu opened, the number of its entries; so the size counts the menus and the
    // last value describes the latest one.
    std::vector<size_t> popups;
    UINT popupAnswer = 0;
};

TEST_F(TofdOverlays, TheToolPlacesTextAndLinesCancelsAndSavesThemWithTheScan) {
    open(tofdtest::makeContext(40, 30));
    CmdUI toggle(ID_VIEW_OVERLAYS);
    frame->updateCommandUI(toggle);
    EXPECT_FALSE(toggle.m_bEnabled) << "no overlays yet";

    // Text: the text dialog, then a pick.
    steps = {press(CDlgTofdOverlay::IDC_TEXT), typeText(QStringLiteral("Crack"), 12, 0x0000FF)};
    ASSERT_TRUE(frame->routeCommand(ID_ANALYSIS_ADD_OVERLAY));
    ASSERT_TRUE(steps.empty());
    auto* placing = view->overlayItem(CItemTofdOverlay::kNewId);
    ASSERT_NE(placing, nullptr);
    EXPECT_EQ(placing->GetFlags(), DWORD(0x39));
    EXPECT_EQ(prompt(), loadString(62500));
    EXPECT_TRUE(view->m_bShowOverlays);
    // Queued before the pick, because the tool's dialog comes up again once the overlay is placed,
    // and the tool ends only when that dialog is closed.
    steps = {closeTool()};
    pick(10, 5);
    ASSERT_TRUE(waitUntil([&] { return view->m_pTool == nullptr; }));
    ASSERT_EQ(context().GetMarkerEntries(), 1);
    const CUTMarker* text = context().GetMarkerEntry(0);
    EXPECT_EQ(text->GetComment(), QStringLiteral("Crack"));
    // 12 points is 0x0C in the high half; the low half is a text with its anchor at the top left.
    EXPECT_EQ(text->GetFlags(), 0x000C0004u);
    EXPECT_EQ(text->GetForeColour(), 0x0000FFu);
    EXPECT_EQ(text->GetBackColour(), 0xFF000000u) << "no fill";
    // The pick goes through whole pixels, so the position is checked to half a cell only.
    EXPECT_NEAR(text->GetUnitX(), 10.0f, 0.5f);
    EXPECT_NEAR(text->GetUnitY(), 5.0f, 0.5f);
    EXPECT_TRUE(view->GetDocument()->IsModified());
    ASSERT_NE(view->overlayItem(0), nullptr);
    EXPECT_FALSE(view->overlayItem(0)->GetSelected());
    // Saving changed the item's ID from kNewId to marker index 0, which leaves kNewId free for the
    // next overlay.
    EXPECT_EQ(view->overlayItem(CItemTofdOverlay::kNewId), nullptr);
    EXPECT_NE(prompt(), loadString(62500)) << "the default prompt is back";

    // A custom line with an arrow at its start: the start, then the end.
    steps = {press(CDlgTofdOverlay::IDC_CUSTOM_LINE), lineSettings(0x00FF00, true, false)};
    ASSERT_TRUE(frame->routeCommand(ID_ANALYSIS_ADD_OVERLAY));
    EXPECT_EQ(prompt(), loadString(62501));
    pick(5, 5);
    EXPECT_EQ(prompt(), loadString(62502));
    steps = {closeTool()};
    pick(20, 15);
    ASSERT_TRUE(waitUntil([&] { return view->m_pTool == nullptr; }));
    ASSERT_EQ(context().GetMarkerEntries(), 2);
    const CUTMarker* line = context().GetMarkerEntry(1);
    // Size 9 in the high half, then 0x10 for the start arrow, 0x4 for the anchor and 1 for a line.
    // A line carries the size and anchor bits too.
    EXPECT_EQ(line->GetFlags(), 0x00090015u);
    EXPECT_EQ(line->GetForeColour(), 0x00FF00u);
    EXPECT_NEAR(line->GetUnitX(), 5.0f, 0.5f);
    EXPECT_NEAR(line->GetUnitY2(), 15.0f, 0.5f);

    // Cancelling a new overlay removes it; a text of spaces is refused and the dialog stays.
    steps = {press(CDlgTofdOverlay::IDC_TEXT), typeText(QStringLiteral("   ")), typeText(QStringLiteral("Gone"))};
    ASSERT_TRUE(frame->routeCommand(ID_ANALYSIS_ADD_OVERLAY));
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes.back(), loadString(62494));
    // The second text was accepted, so a new item is waiting for its pick. It has no marker until
    // then, which is why cancelling leaves the count at 2.
    ASSERT_NE(view->overlayItem(CItemTofdOverlay::kNewId), nullptr);
    steps = {closeTool()};
    escape();
    ASSERT_TRUE(waitUntil([&] { return view->m_pTool == nullptr; }));
    EXPECT_EQ(view->overlayItem(CItemTofdOverlay::kNewId), nullptr);
    EXPECT_EQ(context().GetMarkerEntries(), 2);

    // Saved and reopened: the overlays come back hidden and show with the toggle.
    chosen = path("weld-overlays.scn");
    ASSERT_TRUE(frame->routeCommand(ID_FILE_SAVE_AS));
    ASSERT_TRUE(QFileInfo::exists(chosen));
    closeProgram();
    openFile(chosen);
    // The items are looked up again, since pointers taken before the program was closed must not
    // be used here.
    ASSERT_NE(view->overlayItem(0), nullptr);
    ASSERT_NE(view->overlayItem(1), nullptr);
    EXPECT_FALSE(view->overlayItem(0)->GetVisible());
    EXPECT_EQ(view->overlayItem(0)->GetText(), QStringLiteral("Crack"));
    frame->updateCommandUI(toggle);
    EXPECT_TRUE(toggle.m_bEnabled);
    ASSERT_TRUE(frame->routeCommand(ID_VIEW_OVERLAYS));
    EXPECT_TRUE(view->overlayItem(1)->GetVisible());
    frame->updateCommandUI(toggle);
    EXPECT_EQ(toggle.m_nCheck, 1);
}

TEST_F(TofdOverlays, AClickEditsAnOverlayAndThePopUpMenuDeletesOrChangesIt) {
    CUTContext c = tofdtest::makeContext(40, 30);
    CUTMarker text;
    text.SetFlags(0x00090004);
    text.SetComment(QStringLiteral("Root"));
    text.SetForeColour(0xFF000000);
    text.SetBackColour(0xFF000000);
    text.SetUnitX(8.0f);
    text.SetUnitY(8.0f);
    CUTMarker line;
    line.SetFlags(0x00090011); // arrow at the start
    line.SetForeColour(0xFF000000);
    line.SetUnitX(5.0f);
    line.SetUnitY(20.0f);
    line.SetUnitX2(30.0f);
    line.SetUnitY2(20.0f);
    // Index -1 appends, so the text becomes marker 0 and the line marker 1. After loading, the
    // items carry these indices as their IDs.
    c.SetMarkerEntry(-1, text);
    c.SetMarkerEntry(-1, line);
    open(c);
    ASSERT_TRUE(frame->routeCommand(ID_VIEW_OVERLAYS));
    // Painted first, so that the screen rectangles the clicks aim at are up to date.
    view->repaint();
    CItemTofdOverlay* lineItem = view->overlayItem(1);
    ASSERT_NE(lineItem, nullptr);

    // A click nearer the line's start makes the start the point that moves; the arrow stays on its
    // geometric end.
    const CRect before = lineItem->GetScrnRect();
    ASSERT_TRUE(view->OnOverlayClick(CPoint(before.left + 2, before.top)));
    settle();
    EXPECT_TRUE(lineItem->GetSelected());
    EXPECT_EQ(prompt(), loadString(62502));
    // The marker had 0x10, the arrow at the start. Swapping the ends turned it into 0x20 without
    // moving the arrow on the screen.
    EXPECT_EQ(lineItem->GetOverlayFlags() & 0x30, CItemTofdOverlay::kArrowEnd);
    pick(10, 25);
    // No step closes a dialog here: after editing an existing overlay the tool ends by itself.
    ASSERT_TRUE(waitUntil([&] { return view->m_pTool == nullptr; }));
    const CUTMarker* saved = context().GetMarkerEntry(1);
    // After the swap the line runs from (30, 20) to (5, 20), and the pick moves only the second
    // point to (10, 25). So 30 is now stored first and 10 second.
    EXPECT_NEAR(saved->GetUnitX(), 30.0f, 0.5f);
    EXPECT_NEAR(saved->GetUnitX2(), 10.0f, 0.5f);
    EXPECT_NEAR(saved->GetUnitY2(), 25.0f, 0.5f);
    EXPECT_EQ(saved->GetFlags() & 0x30, 0x20u);

    // Moving the text and cancelling restores it from its marker.
    view->repaint();
    CItemTofdOverlay* textItem = view->overlayItem(0);
    ASSERT_NE(textItem, nullptr);
    // A text is hit inside its drawn box, which is filled in by painting; an empty box would make
    // the click below meaningless.
    ASSERT_FALSE(textItem->GetTextRect().IsRectEmpty()) << "drawn";
    const CRect box = textItem->GetTextRect();
    ASSERT_TRUE(view->OnOverlayClick(CPoint(box.left + 1, box.top + 1)));
    settle();
    EXPECT_EQ(prompt(), loadString(62500));
    view->OnMouseMove(0, screenOf(25, 3));
    // The mouse move alone already changes the item's data position, before Enter. Cancelling
    // therefore has to read the marker again.
    EXPECT_GT(textItem->GetDataRect().left, 20.0f);
    escape();
    ASSERT_TRUE(waitUntil([&] { return view->m_pTool == nullptr; }));
    // The marker was given only its first point; a text takes both corners from it, hence 8 four
    // times.
    EXPECT_EQ(textItem->GetDataRect(), CFloatRect(8.0f, 8.0f, 8.0f, 8.0f));
    EXPECT_FALSE(textItem->GetSelected());

    // Properties: the text dialog on the item; OK stores it.
    view->repaint();
    const CRect box2 = textItem->GetTextRect();
    popupAnswer = ID_OVERLAY_PROPERTIES;
    steps = {typeText(QStringLiteral("Root crack"), 16)};
    view->OnRButtonDown(0, CPoint(box2.left + 1, box2.top + 1));
    ASSERT_EQ(popups.size(), 1u);
    EXPECT_EQ(popups.back(), 3u) << "Move, Delete, Properties";
    EXPECT_EQ(context().GetMarkerEntry(0)->GetComment(), QStringLiteral("Root crack"));
    EXPECT_EQ(context().GetMarkerEntry(0)->GetFlags() >> 16, 16u);

    // Delete: the item goes and its marker is undefined.
    view->repaint();
    // The longer text at 16 points has a new box, so the rectangle is read again after the
    // repaint.
    const CRect box3 = textItem->GetTextRect();
    popupAnswer = ID_OVERLAY_DELETE;
    view->OnRButtonDown(0, CPoint(box3.left + 1, box3.top + 1));
    // The item has left the plot's list, so textItem must not be used from here on.
    EXPECT_EQ(view->overlayItem(0), nullptr);
    // Marker 0 stays in the list as an undefined entry, so the line keeps index 1 and its ID
    // remains valid.
    EXPECT_FALSE(context().GetMarkerEntry(0)->IsDefined());
    EXPECT_TRUE(view->GetDocument()->IsModified());
    // Away from any overlay no menu opens.
    view->OnRButtonDown(0, screenOf(35, 2));
    // The two menus are those for Properties and Delete; this click added none.
    EXPECT_EQ(popups.size(), 2u);
}

TEST_F(TofdOverlays, DrawingStaysInTheBitmapAndErasingRestoresIt) {
    open(tofdtest::makeContext(40, 30));
    CVunScrollPlot& plot = view->m_Plot;
    QImage image(view->size(), QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        // The painter has its own block so that it has finished before the image is copied or
        // compared. The blocks further down do the same.
        QPainter painter(&image);
        CDC dc(&painter, &image);
        plot.Draw(&dc, 1);
    }
    // The reference picture without overlays. It is a deep copy, so later painting on the image
    // does not reach it.
    const QImage clean = image.copy();
    const CRect& r = plot.GetPlotRect();
    // Points sit on the first and last pixel of the plot; right and bottom are exclusive, hence
    // the - 1. The text starts 5 pixels from the right edge and 3 from the bottom, so that it
    // would run past the plot if nothing cut it off.
    struct {
        int kind;
        CRect screen;
    } const cases[] = {
        {CItemTofdOverlay::KindPoint, CRect(r.left, r.top, r.left, r.top)},
        {CItemTofdOverlay::KindPoint, CRect(r.right - 1, r.bottom - 1, r.right - 1, r.bottom - 1)},
        {CItemTofdOverlay::KindLine, CRect(r.left + 2, r.top + 3, r.left + 60, r.top + 40)},
        {CItemTofdOverlay::KindText, CRect(r.right - 5, r.bottom - 3, r.right - 5, r.bottom - 3)},
    };
    for (const auto& c : cases) {
        auto* item = new CItemTofdOverlay(900, c.kind, 0x0000FF, 1);
        item->m_strText = QStringLiteral("Edge text");
        // Sets both arrows, so that the wings at either end of the line are drawn and erased too.
        item->m_dwFlags |= 0x30;
        plot.GetItemList().Add(item);
        item->SetScrnRect(c.screen);
        // The same flags that an overlay has while the tool is placing it.
        item->SetFlags(0x39);
        {
            QPainter painter(&image);
            CDC dc(&painter, &image);
            // Drawing relies on this clip to cut off text and markers at the plot's edge; the
            // pixel loop below checks the result.
            dc.IntersectClipRect(r);
            item->Draw(&dc);
        }
        EXPECT_NE(image, clean) << c.kind << ": drawn";
        // Nothing outside the plot's bitmap changed.
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                if (!r.PtInRect(CPoint(x, y))) {
                    ASSERT_EQ(image.pixel(x, y), clean.pixel(x, y)) << c.kind << " at " << x << "," << y;
                }
            }
        }
        {
            QPainter painter(&image);
            CDC dc(&painter, &image);
            // Unlike the drawing above, erasing gets no clip rectangle from the test, so it must
            // put back the right area by itself.
            item->Erase(&dc);
        }
        // Differing pixels are all counted, but the test on the old count keeps the text of the
        // first one only, so that a failure prints one position.
        int differ = 0;
        QString first;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (image.pixel(x, y) != clean.pixel(x, y) && differ++ == 0)
                    first = QStringLiteral("%1,%2: %3 for %4").arg(x).arg(y).arg(image.pixel(x, y), 0, 16).arg(clean.pixel(x, y), 0, 16);
        EXPECT_EQ(differ, 0) << c.kind << ": erased; first " << qPrintable(first);
        // The item goes before the next case is added. The image is not painted afresh, so each
        // case also depends on the one before having been erased completely.
        plot.GetItemList().Delete(item);
    }
}

} // namespace
