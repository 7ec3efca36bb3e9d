// Plot items: hit boxes, cursors, the list's look-ups and drags, and drawing then erasing on the
// parent's off-screen copy.
#include "CDC.h"
#include "CItemCross.h"
#include "CVunScrollPlot.h"

#include "testsupport/QtTestSupport.h"

#include <QApplication>
#include <QWidget>
#include <gtest/gtest.h>

#include <vector>

namespace {
// Set during static initialisation, before a test runs, because a QWidget needs a QApplication to
// exist.
QApplication* const app = testQtApp();

// A 100 x 50 plot at (20, 10) of a 200 x 100 parent, one cell per pixel, with a striped palette.
struct Scene {
    // Members are destroyed in reverse order, so the plot goes before the parent, data and colour
    // table it was given pointers to.
    QWidget parent;
    std::vector<unsigned char> data;
    BITMAPINFO bmi{};
    CVunScrollPlot plot;
    Scene() : data(100 * 50) {
        parent.resize(200, 100);
        // Stripes ten columns wide: columns 0 to 9 hold index 0, 10 to 19 index 1, 20 to 29 index
        // 2, then 0 again.
        for (size_t i = 0; i < data.size(); ++i)
            data[i] = static_cast<unsigned char>((i % 100) / 10 % 3);
        bmi.bmiHeader.biWidth = 100;
        // A negative height means the rows run from the top down.
        bmi.bmiHeader.biHeight = -50;
        bmi.bmiHeader.biClrUsed = 3;
        // RGBQUAD lists blue first, so the three entries are red, green and blue.
        bmi.bmiColors[0] = RGBQUAD{0, 0, 200, 0};
        bmi.bmiColors[1] = RGBQUAD{0, 200, 0, 0};
        bmi.bmiColors[2] = RGBQUAD{200, 0, 0, 0};
        VUNSCROLLPLOT rec;
        rec.rect = CRect(20, 10, 120, 60);
        rec.parent = &parent;
        rec.data = data.data();
        rec.bmi = &bmi;
        // The real ranges equal the cell counts, so data (x, y) falls on parent pixel (20 + x, 10
        // + y) until the view or an item's block size changes.
        rec.maxRealX = 100;
        rec.maxRealY = 50;
        plot.Create(&rec);
    }
    QImage screen() {
        CClientDC dc(&parent);
        // The deep copy keeps the snapshot unchanged by later drawing.
        return CClientDC::Surface(&parent)->copy();
    }
    // Repaints background and plot, then takes a snapshot. The inner block closes the DC before
    // the surface is copied.
    QImage paint() {
        {
            CClientDC dc(&parent);
            dc.Painter()->fillRect(QRect(0, 0, 200, 100), Qt::gray);
            plot.Draw(&dc, 1);
        }
        return CClientDC::Surface(&parent)->copy();
    }
};
} // namespace

TEST(Items, SmallCrossHitBox) {
    CItemCross cross(1000, CItemCross::SmallCross, RGB(255, 0, 0), 0);
    cross.SetPoint(100, 50);
    // The box is half-open, from 9 before the centre up to but not including 9 after it: 91 to 108
    // across and 41 to 58 down.
    struct {
        int x, y;
        bool hit;
    } cases[] = {{91, 41, true},   {108, 58, true}, {109, 50, false},
                 {100, 59, false}, {90, 50, false}, {100, 50, true}};
    for (auto c : cases)
        EXPECT_EQ(cross.HitTest(CPoint(c.x, c.y)) != 0, c.hit) << c.x << "," << c.y;
    CItemCross hair(1001, CItemCross::Crosshair, 0, 0);
    hair.SetPoint(100, 50);
    // A cross-hair is not hit even at its own centre.
    EXPECT_FALSE(hair.HitTest(CPoint(100, 50)));
}

TEST(Items, CursorPriority) {
    QWidget w;
    CItemCross cross;
    cross.SetPoint(50, 50);
    CPoint at(50, 50);
    EXPECT_TRUE(cross.SetCursor(&w, 0, &at));
    EXPECT_EQ(w.cursor().shape(), Qt::SizeAllCursor);
    cross.SetFlags(0x10);
    cross.SetCursor(&w, 0, &at);
    EXPECT_EQ(w.cursor().shape(), Qt::SizeVerCursor);
    // 0x34 still holds the 0x10 that gave the vertical cursor, but 0x04 outranks it.
    cross.SetFlags(0x34);
    cross.SetCursor(&w, 0, &at);
    EXPECT_EQ(w.cursor().shape(), Qt::ForbiddenCursor);
    cross.SetFlags(0);
    EXPECT_FALSE(cross.SetCursor(&w, 0, &at));
    CPoint away(80, 80);
    cross.SetFlags(0x30);
    EXPECT_FALSE(cross.SetCursor(&w, 0, &away));
    // While dragged, the item sets the cursor even when the point is outside its hit box, and
    // hides it.
    cross.SetDrag(TRUE);
    EXPECT_TRUE(cross.SetCursor(&w, 0, &away));
    EXPECT_EQ(w.cursor().shape(), Qt::BlankCursor);
}

TEST(Items, ListLookUpsAndFlags) {
    Scene s;
    CItemList& list = s.plot.GetItemList();
    for (int id : {5, 0x411, 0x412, 1000})
        list.Add(new CItemCross(id, 0, 0, 0));
    // Both 0x411 and 0x412 lie in this range; the look-up returns the one added first.
    EXPECT_EQ(list.Find(0x410, 0x413)->GetID(), 0x411);
    EXPECT_EQ(list.Find(2000, 3000), nullptr);
    EXPECT_EQ(list.Get(1000)->GetPlot(), &s.plot);
    EXPECT_EQ(list.GetSelected(), nullptr);
    list.Get(0x412)->SetSelected(TRUE);
    EXPECT_EQ(list.GetSelected()->GetID(), 0x412);
    // The first argument is set and the second cleared: 0x04 joins the item's default flags and
    // 0x10 leaves them, giving 0x24.
    list.SetFlags(0x04, 0x10);
    EXPECT_EQ(list.Get(5)->GetFlags(), 0x24u);
    list.Delete(0x411);
    EXPECT_EQ(list.GetCount(), 3);
    EXPECT_EQ(list.Get(0x411), nullptr);
    CFloatRect at(10, 5, 10, 5); // Add copies the rectangle
    // With no item passed, the list makes one through the factory function. Data (10, 5) then
    // lands at 20 + 10, 10 + 5.
    CPlotItem* made = list.Add(nullptr, &at, CItemCross::CreateObject);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->GetScrnRect().TopLeft(), QPoint(30, 15));
    list.RemoveAll();
    EXPECT_EQ(list.GetCount(), 0);
}

TEST(Items, FillFollowsDataAndBlockSize) {
    Scene s;
    auto* cross = new CItemCross(1000, 0, 0, 0);
    cross->SetBlkSize(4);
    cross->SetDataRect(CFloatRect(40, 8, 40, 8));
    auto* pinned = new CItemCross(1001, 0, 0, 0);
    // Flag 0x40 holds the item at its screen rectangle, so Fill must leave it alone.
    pinned->SetFlags(0x40 | 0x30);
    pinned->SetScrnRect(CRect(1, 2, 1, 2));
    s.plot.GetItemList().Add(cross);
    s.plot.GetItemList().Add(pinned);
    s.plot.GetItemList().Fill();
    EXPECT_EQ(cross->GetScrnRect().left, 20 + 10); // data X 40 in blocks of 4: plot column 10
    EXPECT_EQ(cross->GetScrnRect().top, 10 + 2);
    EXPECT_EQ(pinned->GetScrnRect(), CRect(1, 2, 1, 2));
    // Zooming refits the items at the next draw.
    CRect v(5, 0, 55, 25);
    s.plot.SetViewRect(&v);
    s.paint();
    // The view shows 50 columns across 100 pixels, a zoom of 2; plot column 10 is 5 past the
    // view's left edge, so it is drawn 10 pixels into the plot.
    EXPECT_EQ(cross->GetScrnRect().left, 20 + (10 - 5) * 2);
}

TEST(Items, DragTurnsCrossIntoCrosshairAndMoves) {
    Scene s;
    auto* cross = new CItemCross(1000, 0, RGB(255, 255, 255), 0);
    auto* other = new CItemCross(1001, 0, RGB(255, 255, 255), 0);
    s.plot.GetItemList().Add(cross);
    s.plot.GetItemList().Add(other);
    cross->SetPoint(40, 20);
    other->SetPoint(60, 30);
    // Stores the data positions that match the points just set: (40, 20) becomes (20, 10). Without
    // this the refit in paint() would move the crosses away.
    cross->ScrnToData(nullptr, nullptr);
    other->ScrnToData(nullptr, nullptr);
    s.paint(); // refits both from their data positions
    {
        CClientDC dc(&s.parent);
        s.plot.GetItemList().Move(&dc, CPoint(90, 40)); // nothing dragged: nothing moves
    }
    EXPECT_EQ(cross->GetScrnRect().TopLeft(), QPoint(40, 20));
    cross->SetDrag(TRUE);
    {
        CClientDC dc(&s.parent);
        s.plot.GetItemList().Move(&dc, CPoint(90, 40));
    }
    EXPECT_EQ(cross->GetForm(), static_cast<UINT>(CItemCross::Crosshair));
    // Moving also updates the data position: 90 - 20 = 70 across and 40 - 10 = 30 down.
    EXPECT_FLOAT_EQ(cross->GetDataRect().left, 70.0f);
    EXPECT_FLOAT_EQ(cross->GetDataRect().top, 30.0f);
    EXPECT_EQ(other->GetScrnRect().TopLeft(), QPoint(60, 30));
    cross->SetDrag(FALSE);
    // Ending the drag does not bring the small cross back.
    EXPECT_EQ(cross->GetForm(), static_cast<UINT>(CItemCross::Crosshair));
    // The cross-hair spans the plot: 100 across and 50 down, less the shared pixel.
    EXPECT_EQ(cross->DrawnPixelCount(), 149);
}

TEST(Items, DrawThenEraseRestoresTheScreen) {
    // Combines the form, inverted or plain colour, the erase mode, and whether Draw is asked to
    // save what lies beneath. Each combination must leave the screen as it was.
    struct Case {
        UINT form;
        int invert;
        BOOL dibErase;
        bool save;
    } cases[] = {
        {CItemCross::SmallCross, 0, TRUE, true},   {CItemCross::SmallCross, 1, FALSE, true},
        {CItemCross::SmallCross, 1, FALSE, false}, {CItemCross::Crosshair, 0, TRUE, true},
        {CItemCross::Crosshair, 1, FALSE, true},   {CItemCross::Crosshair, 0, FALSE, false},
        {CItemCross::Rectangle, 0, TRUE, true},    {CItemCross::Rectangle, 0, FALSE, true},
    };
    for (const Case& c : cases) {
        // A fresh scene per case keeps one item's drawing from affecting the next.
        Scene s;
        QImage clean = s.paint();
        auto* item = new CItemCross(1000, c.form, RGB(255, 255, 0), c.invert);
        item->SetDibEraseMode(c.dibErase);
        s.plot.GetItemList().Add(item);
        item->SetScrnRect(CRect(50, 30, 80, 45));
        {
            CClientDC dc(&s.parent);
            // Clips the drawing to the plot, so the grey surround stays untouched.
            dc.IntersectClipRect(s.plot.GetPlotRect());
            item->Draw(&dc, TRUE, c.save ? TRUE : FALSE);
        }
        QImage drawn = s.screen();
        // Proves that something was drawn; otherwise the comparison after the erase would pass for
        // an item that draws nothing.
        EXPECT_NE(drawn, clean) << "form " << c.form;
        {
            // Erasing uses a new DC, so what is needed to undo the drawing must outlive the one it
            // was drawn with.
            CClientDC dc(&s.parent);
            item->Erase(&dc);
        }
        EXPECT_EQ(s.screen(), clean) << "form " << c.form << " invert " << c.invert << " dib " << c.dibErase;
    }
}

TEST(Items, SmallCrossRedrawnWithoutSavingUsesEachPixelsColour) {
    Scene s;
    QImage clean = s.paint();
    auto* cross = new CItemCross(1000, CItemCross::SmallCross, 0, 1);
    cross->SetDibEraseMode(FALSE);
    s.plot.GetItemList().Add(cross);
    // Parent x = 39 is plot column 19, the last green one, so the left arm lies on green and the
    // right arm on blue.
    cross->SetPoint(39, 30); // on the edge of two stripes
    CClientDC* dc = new CClientDC(&s.parent);
    cross->Draw(dc, TRUE, TRUE);
    cross->Erase(dc);
    // Draws again with saving off after an erase. The inversion must still come from each pixel
    // beneath, not from one colour for the whole arm.
    cross->Draw(dc, TRUE, FALSE);
    // The DC is on the heap so that it can be closed here, before the surface is read.
    delete dc;
    QImage drawn = s.screen();
    // Starts at 1 to leave out the centre. The mask drops alpha, and green (0, 200, 0) must show
    // as (255, 55, 255).
    for (int j = 1; j < 10; ++j) {
        QRgb left = clean.pixel(39 - j, 30), shown = drawn.pixel(39 - j, 30);
        EXPECT_EQ(shown & 0xFFFFFF, ~left & 0xFFFFFF) << j;
        QRgb right = clean.pixel(39 + j, 30), shownR = drawn.pixel(39 + j, 30);
        EXPECT_EQ(shownR & 0xFFFFFF, ~right & 0xFFFFFF) << j;
    }
}

namespace {
// A parent that paints its plot from its paint event, as the scan views do.
class PlotWindow : public QWidget {
public:
    CVunScrollPlot* plot = nullptr;

protected:
    void paintEvent(QPaintEvent*) override {
        CPaintDC dc(this);
        dc.Painter()->fillRect(rect(), Qt::gray);
        // The pointer stays null until a test attaches a plot; before that only the background is
        // painted.
        if (plot)
            plot->Draw(&dc, 1);
    }
};
} // namespace

TEST(Items, PaintEventShowsPlotAndItems) {
    PlotWindow w;
    w.resize(200, 100);
    std::vector<unsigned char> data(100 * 50, 1);
    BITMAPINFO bmi{};
    bmi.bmiHeader.biWidth = 100;
    bmi.bmiHeader.biHeight = -50;
    bmi.bmiHeader.biClrUsed = 2;
    bmi.bmiColors[1] = RGBQUAD{0, 200, 0, 0};
    CVunScrollPlot plot;
    VUNSCROLLPLOT rec;
    rec.rect = CRect(20, 10, 120, 60);
    rec.parent = &w;
    rec.data = data.data();
    rec.bmi = &bmi;
    ASSERT_TRUE(plot.Create(&rec));
    auto* cross = new CItemCross(1000, CItemCross::SmallCross, RGB(255, 0, 0), 0);
    // Only the data position is given; the screen position is worked out from it, here (20 + 50,
    // 10 + 25).
    cross->SetDataRect(CFloatRect(50, 25, 50, 25));
    plot.GetItemList().Add(cross);
    w.plot = &plot;
    // grab() renders the widget through its paint event without the window being shown.
    QImage shot = w.grab().toImage();
    EXPECT_EQ(QColor(shot.pixel(30, 20)), QColor(0, 200, 0));
    // Three pixels right of the centre is on the arm of the cross; the pixel checked before it is
    // bare plot, and the one after lies outside the plot.
    EXPECT_EQ(QColor(shot.pixel(20 + 50 + 3, 10 + 25)), QColor(255, 0, 0));
    EXPECT_EQ(QColor(shot.pixel(5, 5)), QColor(Qt::gray));
}
