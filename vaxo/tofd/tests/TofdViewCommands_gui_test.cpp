// The TOFD view's display commands in the main program offscreen: the TOFD menu's entries with their
// enable and tick rules, the rulers' captions, digits and colours as the units and the zoom change,
// Fit and 1:1 (with the horizontal slice's exact width), the slice toggles replacing each other, the
// profile flags the toggles write, and the slices following a scroll of the plot.
#include "TofdProgramTest.h"

#include "tofd/CTofdAscanSlice.h"
#include "tofd/TofdLayoutRules.h"

#include "outside/corvat/CUTTofd.h"
#include "outside/vunlib/CVunScale.h"
#include "platform/MenuResource.h"
#include "shell/VaxoMenus.h"

#include "vungraph/CPlotItem.h"

#include <algorithm>

namespace {

class TofdViewCommands : public TofdProgramTest {
protected:
    CmdUI state(UINT id) {
        CmdUI ui(id);
        frame->updateCommandUI(ui);
        return ui;
    }
    void run(UINT id) {
        ASSERT_TRUE(frame->routeCommand(id)) << id;
        settle();
    }
    // The TOFD window's menu holds the command.
    static bool menuHolds(UINT id) {
        const MenuResource* r = findMenuResource(IDR_TOFD);
        if (!r)
            return false;
        const std::vector<UINT> ids = menuCommands(r->menu);
        return std::find(ids.begin(), ids.end(), id) != ids.end();
    }
};

TEST_F(TofdViewCommands, EnableAndTickTable) {
    openFile(write(tofdtest::makeContext(200, 150), "weld.scn"));
    struct {
        UINT id;
        bool enabled;
        int checked;
    } const initial[] = {
        {ID_VIEW_COLOUR_SCALE, true, 0},  {ID_VIEW_HORZ_SLICE, true, 0},   {ID_VIEW_VERT_SLICE, true, 0},
        {ID_VIEW_HORZ_ECHO, true, 0},     {ID_VIEW_VERT_ECHO, true, 0},    {ID_VIEW_FILLED_ECHO, true, 0},
        {ID_VIEW_INTERPOLATE, true, 1},   {ID_ANALYSIS_DELTA_SHIFT, true, 1}, {ID_VIEW_FIT, true, 1},
        {ID_VIEW_ZOOM_IN, true, 0},       {ID_VIEW_ZOOM_OUT, true, 1},     {ID_VIEW_ONE_TO_ONE, true, 0},
        {ID_VIEW_HORZ_UNITS, true, 0},    {ID_VIEW_VERT_UNITS, true, 0},
    };
    for (const auto& c : initial) {
        EXPECT_TRUE(menuHolds(c.id)) << c.id;
        const CmdUI ui = state(c.id);
        EXPECT_EQ(bool(ui.m_bEnabled), c.enabled) << c.id;
        EXPECT_EQ(ui.m_nCheck, c.checked) << c.id;
    }
    // Zoomed in: neither Fit nor Zoom Out ticked; 1:1 disables the zooms.
    run(ID_VIEW_ZOOM_IN);
    EXPECT_EQ(state(ID_VIEW_FIT).m_nCheck, 0);
    EXPECT_EQ(state(ID_VIEW_ZOOM_OUT).m_nCheck, 0);
    run(ID_VIEW_ONE_TO_ONE);
    EXPECT_EQ(state(ID_VIEW_ONE_TO_ONE).m_nCheck, 1);
    EXPECT_FALSE(state(ID_VIEW_ZOOM_IN).m_bEnabled);
    EXPECT_FALSE(state(ID_VIEW_ZOOM_OUT).m_bEnabled);
    // The toggles tick and write their profile flags.
    run(ID_VIEW_INTERPOLATE);
    run(ID_ANALYSIS_DELTA_SHIFT);
    run(ID_VIEW_FILLED_ECHO);
    EXPECT_EQ(state(ID_VIEW_INTERPOLATE).m_nCheck, 0);
    EXPECT_EQ(state(ID_ANALYSIS_DELTA_SHIFT).m_nCheck, 0);
    EXPECT_EQ(state(ID_VIEW_FILLED_ECHO).m_nCheck, 1);
    EXPECT_EQ(Profile::getInt("Settings", "InterpolateTofd", -1), 0);
    EXPECT_EQ(Profile::getInt("Settings", "DeltaShift", -1), 0);
    EXPECT_EQ(Profile::getInt("Settings", "FillEchodyn", -1), 1);
}

TEST_F(TofdViewCommands, ZoomFitAndOneToOneAndTheRulersFollow) {
    openFile(write(tofdtest::makeContext(200, 150), "weld.scn"));
    CVunScale* horz = view->m_Plot.GetHorzScaleCtrl();
    ASSERT_NE(horz, nullptr);
    const CRect whole(0, 0, 200, 150);
    EXPECT_EQ(view->m_Plot.GetViewRect(), whole);
    const COLORREF fitted = horz->GetColour();
    run(ID_VIEW_ZOOM_IN);
    EXPECT_EQ(view->m_Plot.GetViewRect(), CRect(50, 37, 150, 113));
    // Fewer cells than pixels: blue.
    EXPECT_EQ(horz->GetColour(), RGB(0, 0, 224));
    run(ID_VIEW_ZOOM_OUT);
    EXPECT_EQ(view->m_Plot.GetViewRect(), whole);
    EXPECT_EQ(horz->GetColour(), fitted);
    run(ID_VIEW_ZOOM_IN);
    run(ID_VIEW_FIT);
    EXPECT_EQ(view->m_Plot.GetViewRect(), whole);

    // 1:1 with a horizontal slice: draw mode 3 on the plot, exact width (8) on the slice; again: 0.
    run(ID_VIEW_HORZ_SLICE);
    ASSERT_NE(view->m_pHorzSlice, nullptr);
    run(ID_VIEW_ONE_TO_ONE);
    EXPECT_EQ(view->m_Plot.GetDrawMode(), 3);
    EXPECT_EQ(view->m_pHorzSlice->GetDrawMode(), 8);
    run(ID_VIEW_FIT);
    EXPECT_EQ(view->m_Plot.GetDrawMode(), 0) << "Fit turns 1:1 off first";
    EXPECT_EQ(view->m_pHorzSlice->GetDrawMode(), 0);

    // The units: the captions and digits of each mode.
    const QString horzCaption = view->GetHorzCaption();
    run(ID_VIEW_HORZ_UNITS);
    EXPECT_EQ(view->m_nHorzUnits, tofdlayout::UnitLines);
    EXPECT_NE(view->GetHorzCaption(), horzCaption);
    EXPECT_EQ(horz->GetCaption(), view->GetHorzCaption());
    run(ID_VIEW_HORZ_UNITS);
    EXPECT_EQ(horz->GetCaption(), horzCaption);
    const int vert0 = view->m_nVertUnits;
    run(ID_VIEW_VERT_UNITS);
    EXPECT_NE(view->m_nVertUnits, vert0);
    EXPECT_EQ(view->m_Plot.GetVertScaleCtrl()->GetCaption(), view->GetVertCaption());
    EXPECT_EQ(view->m_Plot.GetVertScaleCtrl()->GetDigits(), view->GetVertDigits());
}

TEST_F(TofdViewCommands, SliceTogglesReplaceEachOtherAndFollowTheScroll) {
    openFile(write(tofdtest::makeContext(400, 150), "weld.scn"));
    run(ID_VIEW_HORZ_ECHO);
    ASSERT_NE(view->m_pHorzSlice, nullptr);
    EXPECT_TRUE(view->m_pHorzSlice->GetMode() & CTofdAscanSlice::ModeEchodynamic);
    // The A-scan slice replaces the echodynamic one; again hides it.
    run(ID_VIEW_HORZ_SLICE);
    ASSERT_NE(view->m_pHorzSlice, nullptr);
    EXPECT_EQ(view->m_pHorzSlice->GetMode(), CTofdAscanSlice::ModeAscan);
    EXPECT_EQ(state(ID_VIEW_HORZ_SLICE).m_nCheck, 1);
    EXPECT_EQ(state(ID_VIEW_HORZ_ECHO).m_nCheck, 0);
    ASSERT_NE(view->m_pHorzSlice->GetItemList().Get(1000), nullptr);
    EXPECT_EQ(view->m_pHorzSlice->GetItemList().Get(1000)->GetFlags() & 0x50, 0x40u);
    run(ID_VIEW_HORZ_SLICE);
    EXPECT_EQ(view->m_pHorzSlice, nullptr);
    // Filled while none is shown: only the setting; the next echodynamic starts filled.
    run(ID_VIEW_FILLED_ECHO);
    run(ID_VIEW_VERT_ECHO);
    ASSERT_NE(view->m_pVertSlice, nullptr);
    EXPECT_EQ(view->m_pVertSlice->GetMode(), CTofdAscanSlice::ModeEchodynamic | CTofdAscanSlice::ModeFilled);
    run(ID_VIEW_COLOUR_SCALE);
    EXPECT_NE(view->m_pSwatch, nullptr);
    EXPECT_EQ(state(ID_VIEW_COLOUR_SCALE).m_nCheck, 1);

    // Scrolling the zoomed plot: the slices keep its view.
    run(ID_VIEW_HORZ_SLICE);
    run(ID_VIEW_ZOOM_IN);
    ASSERT_TRUE(view->OnHScroll(SB_PAGERIGHT, 0, view->m_Plot.GetHorzScrollBar()));
    EXPECT_GT(view->m_Plot.GetViewRect().left, 100);
    EXPECT_EQ(view->m_pHorzSlice->GetViewRect().left, view->m_Plot.GetViewRect().left);
    EXPECT_EQ(view->m_pVertSlice->GetViewRect().top, view->m_Plot.GetViewRect().top);
}

} // namespace
