// The 3-D window on a real X server with OpenGL: a test creator opens it from the application's 3-D
// template, fills a small grid and reads the drawing back; the view's commands turn, tilt, zoom, pan
// and spin it.
#include "shell/C3DDoc.h"
#include "shell/C3DView.h"
#include "shell/CVAXOApp.h"
#include "shell/ScanStart.h"

#include "platform/ChildFrame.h"
#include "platform/Profile.h"
#include "testsupport/QtTestSupport.h"
#include "shell/tests/OfflineAppTest.h"

#include <QImage>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>

namespace {

// Red is in the low byte, as in a COLORREF; read as 0xRRGGBB this value would be blue.
constexpr uint32_t kRed = 0x0000FF;

// Gives the tests a filled view and a read-back of its drawing. Both helpers can fail with a null
// result, which the tests check before going on.
class C3DViewTest : public OfflineAppTest {
protected:
    // What a scan view does: a grid of width x height points across a square of side 10 centred on the
    // origin, at height 0, coloured colour (a point of no data where hole says so).
    C3DView* create(int width, int height, bool wire, uint32_t colour = kRed,
                    const std::function<bool(int, int)>& hole = {}) {
        C3DView* view = C3DView::Open3DWindow();
        if (!view)
            return nullptr;
        C3DDoc* doc = view->GetDocument3D();
        // The document hands out its points as one run, row by row. The pointer moves once per
        // column, so the loops must cover exactly width times height points.
        C3DPoint* p = doc->SetGridSize(width, height);
        for (int r = 0; r < height; ++r) {
            for (int c = 0; c < width; ++c, ++p) {
                // Dividing by width - 1 puts the first and last columns on the edges: five columns
                // stand at -5, -2.5, 0, 2.5 and 5.
                p->x = -5.0f + 10.0f * float(c) / float(width - 1);
                p->z = -5.0f + 10.0f * float(r) / float(height - 1);
                p->y = 0;
                p->colour = hole && hole(r, c) ? C3DPoint::kNoData : colour;
            }
        }
        // The view holds a grid size of its own, which must match the document's. Size and wire
        // mode come before BuildDisplayList because they decide which primitives it makes.
        view->SetGridSize(width, height);
        view->SetExtents(10, 1, 10);
        view->SetWireFrame(wire ? TRUE : FALSE);
        view->BuildDisplayList();
        view->GetParentFrame()->resize(400, 400);
        return view;
    }
    static QImage drawn(C3DView* view) {
        QImage image;
        // The surface may not be readable at once, so this polls for up to five seconds. The
        // outcome of the wait is not checked here; on a timeout the caller gets a null image.
        waitUntil(
            [&] {
                image = view->GrabSurface();
                return !image.isNull();
            },
            5000);
        return image.convertToFormat(QImage::Format_RGB32);
    }
};

TEST_F(C3DViewTest, ALitSurfaceIsDrawnInItsColoursOnTheClearedBackground) {
    C3DView* view = create(5, 5, false);
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(messageBoxCalls().size(), 0u);
    EXPECT_FLOAT_EQ(view->GetDistance(), -15.0f);
    // Five points a side enclose four cells, hence 4 * 4 = 16 quads.
    EXPECT_EQ(view->GetPrimitives().size(), 16u);
    const QImage image = drawn(view);
    ASSERT_FALSE(image.isNull());
    // The background is the clear colour, white.
    EXPECT_EQ(QColor(image.pixel(2, 2)), QColor(Qt::white));
    // The middle of the surface is lit red.
    const QColor middle(image.pixel(image.width() / 2, image.height() / 2));
    // Lighting changes the brightness, so the test bounds the red and its ratio to the other
    // channels instead of expecting an exact colour.
    EXPECT_GT(middle.red(), 60) << middle.name().toStdString();
    EXPECT_LT(middle.green(), middle.red() / 2) << middle.name().toStdString();
    EXPECT_LT(middle.blue(), middle.red() / 2) << middle.name().toStdString();
}

TEST_F(C3DViewTest, CellsWithoutDataLeaveHolesAndOneRowDrawsNothing) {
    // Every cell's first corner without data: nothing but background.
    C3DView* view = create(5, 5, false, kRed, [](int, int) { return true; });
    ASSERT_NE(view, nullptr);
    EXPECT_TRUE(view->GetPrimitives().empty());
    QImage image = drawn(view);
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(QColor(image.pixel(image.width() / 2, image.height() / 2)), QColor(Qt::white));
    // A single row of points encloses no cell, so the list is empty although every point has data.
    view = create(6, 1, false);
    ASSERT_NE(view, nullptr);
    EXPECT_TRUE(view->GetPrimitives().empty());
    image = drawn(view);
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(QColor(image.pixel(image.width() / 2, image.height() / 2)), QColor(Qt::white));
}

TEST_F(C3DViewTest, AWireFrameDrawsItsLinesAndNoSurface) {
    C3DView* view = create(9, 9, true);
    ASSERT_NE(view, nullptr);
    // Nine rows give eight strips, since the last row draws none.
    ASSERT_EQ(view->GetPrimitives().size(), 8u);
    EXPECT_EQ(view->GetPrimitives()[0].kind, C3DPrimitive::LineStrip);
    const QImage image = drawn(view);
    ASSERT_FALSE(image.isNull());
    int lines = 0, red = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor c(image.pixel(x, y));
            if (c != QColor(Qt::white))
                ++lines;
            // White and greys can never pass, as their red equals their green. The grid's points
            // are red, so a pixel that passes would come from a filled cell.
            if (c.red() > 2 * c.green() + 40)
                ++red;
        }
    }
    // Lines, but no filled red cells.
    EXPECT_GT(lines, 100);
    EXPECT_LT(lines, image.width() * image.height() / 4);
    EXPECT_EQ(red, 0);
}

TEST_F(C3DViewTest, CommandsTurnTiltZoomAndPanAndOnlySomeStopTheSpin) {
    C3DView* view = create(3, 3, false);
    ASSERT_NE(view, nullptr);
    EXPECT_FLOAT_EQ(view->GetTilt(), 35);
    EXPECT_FLOAT_EQ(view->GetRotation(), 20);
    // Each row starts from both angles at 370 and distance -15. Rotate left expects 0, which shows
    // that 370 is brought to 10 before the step of 10 is taken: stepping first would give 360,
    // which counts as in range. Tilting steps by 5, zooming by 5 and panning by 0.25; panning
    // leaves the angles at 370.
    const struct {
        UINT command;
        float tilt, rotation, distance, panX, panY;
        bool spinKept;
    } cases[] = {
        {ID_VIEW_ROTATE_LEFT, 10, 0, -15, 0, 0, true},
        {ID_VIEW_ROTATE_RIGHT, 10, 20, -15, 0, 0, false},
        {ID_VIEW_TILT_BACKWARD, 5, 10, -15, 0, 0, false},
        {ID_VIEW_TILT_FORWARD, 15, 10, -15, 0, 0, false},
        {ID_VIEW_ZOOM_IN, 10, 10, -10, 0, 0, false},
        {ID_VIEW_ZOOM_OUT, 10, 10, -20, 0, 0, false},
        {ID_VIEW_PAN_LEFT, 370, 370, -15, -0.25f, 0, false},
        {ID_VIEW_PAN_RIGHT, 370, 370, -15, 0.25f, 0, false},
        {ID_VIEW_PAN_UP, 370, 370, -15, 0, 0.25f, false},
        {ID_VIEW_PAN_DOWN, 370, 370, -15, 0, -0.25f, false},
    };
    for (const auto& c : cases) {
        // A fresh view for each command keeps the steps from adding up.
        view = create(3, 3, false);
        ASSERT_NE(view, nullptr);
        // Angles out of range are brought back by the rotate, tilt and zoom commands.
        view->SetAngles(370, 370);
        // The spin must be running before the command is sent, or spinKept would prove nothing. Of
        // these commands rotate left alone lets it go on.
        view->OnViewAutoSpin();
        ASSERT_TRUE(view->IsSpinning());
        view->OnCmdMsg(c.command, 0, nullptr);
        EXPECT_FLOAT_EQ(view->GetTilt(), c.tilt) << c.command;
        EXPECT_FLOAT_EQ(view->GetRotation(), c.rotation) << c.command;
        EXPECT_FLOAT_EQ(view->GetDistance(), c.distance) << c.command;
        EXPECT_FLOAT_EQ(view->GetPanX(), c.panX) << c.command;
        EXPECT_FLOAT_EQ(view->GetPanY(), c.panY) << c.command;
        EXPECT_EQ(bool(view->IsSpinning()), c.spinKept) << c.command;
    }
}

TEST_F(C3DViewTest, AutoSpinTurnsTwoDegreesATickUntilItIsChosenAgain) {
    C3DView* view = create(3, 3, false);
    ASSERT_NE(view, nullptr);
    view->OnCmdMsg(ID_VIEW_AUTO_SPIN, 0, nullptr);
    EXPECT_TRUE(view->IsSpinning());
    // From the starting rotation of 20, reaching 24 takes two ticks. More may pass before the
    // condition is looked at, so the next check asks only for a whole number of two-degree steps.
    ASSERT_TRUE(waitUntil([&] { return view->GetRotation() >= 24.0f; }, 5000));
    EXPECT_FLOAT_EQ(std::fmod(view->GetRotation() - 20.0f, 2.0f), 0.0f);
    view->OnCmdMsg(ID_VIEW_AUTO_SPIN, 0, nullptr);
    EXPECT_FALSE(view->IsSpinning());
    const float stopped = view->GetRotation();
    // The condition never holds, so this just lets half a second of events pass; a timer still
    // running would change the rotation.
    waitUntil([] { return false; }, 500);
    EXPECT_FLOAT_EQ(view->GetRotation(), stopped);
    // Filled keeps the spin and redraws the cells flat.
    view->OnViewAutoSpin();
    view->OnCmdMsg(ID_VIEW_FILLED, 0, nullptr);
    EXPECT_TRUE(view->IsFlat());
    EXPECT_TRUE(view->IsSpinning());
}

TEST_F(C3DViewTest, FilledAndAutoSpinCarryTheirChecksAndScanStartIsDisabled) {
    C3DView* view = create(3, 3, false);
    ASSERT_NE(view, nullptr);
    // Asks for a command's menu state along the same route that carries the command itself. With
    // CN_UPDATE_COMMAND_UI the handler fills in the CmdUI and the command is not carried out.
    const auto state = [&](UINT id) {
        CmdUI ui(id);
        view->OnCmdMsg(id, CN_UPDATE_COMMAND_UI, &ui);
        return std::pair<BOOL, int>(ui.m_bEnabled, ui.m_nCheck);
    };
    // Filled is checked while the surface is not flat: a new view shows the check, and choosing
    // the command turns flat on and removes it.
    EXPECT_EQ(state(ID_VIEW_FILLED).second, 1);
    EXPECT_EQ(state(ID_VIEW_AUTO_SPIN).second, 0);
    EXPECT_FALSE(state(ID_SCAN_START).first);
    // Calling the handlers directly flips both states, so each check must now be the reverse of
    // what it was.
    view->OnViewFilled();
    view->OnViewAutoSpin();
    EXPECT_EQ(state(ID_VIEW_FILLED).second, 0);
    EXPECT_EQ(state(ID_VIEW_AUTO_SPIN).second, 1);
}

} // namespace
