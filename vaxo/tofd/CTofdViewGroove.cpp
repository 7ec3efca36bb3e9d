// The TOFD view's groove inspection (Analysis > Groove...): the TOFD parameters, the search area
// picked in two corners, the detection settings and the summary of the grooves found. The command
// is offered only when the program's groove task is loaded.
#include "CTofdView.h"

#include "CDlgGroove.h"
#include "CDlgGrooveSummary.h"
#include "CDlgTofd2of4.h"
#include "TofdToolRules.h"

#include "shell/CMainFrame.h"


#include "outside/corvat/CUTTofd.h"
#include "outside/widgora/CMfcStatusBar.h"
#include "platform/RegisteredMessage.h"
#include "platform/StringTable.h"

#include <QAction>
#include <QMenu>

namespace {

constexpr int kGrooveItem = 1040;
// Must equal the id under which OnCrosshairCursor adds its item, or OnGroove would not notice a
// pick in progress.
constexpr int kCrosshairItem = 1000;
constexpr COLORREF kCyan = RGB(0, 255, 255);
constexpr UINT IDS_GROOVE_FIRST = 33050;
constexpr UINT IDS_GROOVE_SECOND = 33051;

const StringTableRegistrar g_grooveStrings{
    {33050, "Select top-left of groove search area using mouse/cursor keys (Zoom in/out using +/- keys)"},
    {33051, "Select bottom-right of groove search area using mouse/cursor keys (Zoom in/out using +/- keys)"},
    {ID_ANALYSIS_GROOVE, "Measure the depths of machined grooves in a search area\nGroove"},
};

bool isGrooveTool(const CToolDialog* tool) {
    return dynamic_cast<const CDlgGroove*>(tool) != nullptr;
}

CToolDialog* makeGroove(CTofdView* view, int) {
    return new CDlgGroove(view);
}

} // namespace

void CTofdView::registerGrooveCommands() {
    onCommand(ID_ANALYSIS_GROOVE, [this] {
        // The conditions of the menu state are tested again here, so a command that arrives by
        // another route is held to them too.
        if (!HasScanThread() && m_bGrooveAvailable)
            OnGroove();
    });
    onUpdateCommandUI(ID_ANALYSIS_GROOVE, [this](CmdUI* ui) {
        ui->Enable(HasScanThread() || !m_bGrooveAvailable ? FALSE : TRUE);
        ui->SetCheck(isGrooveTool(m_pTool) ? 1 : 0);
    });
    // The groove entry shows only while the groove task is loaded.
    onMessage(WM_INITMENU, [this](WPARAM wParam, LPARAM) -> LRESULT {
        // The message carries the menu in wParam. findChildren searches submenus as well, and an
        // action is recognised by the command id kept in its data.
        if (auto* menu = reinterpret_cast<QMenu*>(wParam))
            for (QAction* a : menu->findChildren<QAction*>())
                if (a->data().toUInt() == ID_ANALYSIS_GROOVE)
                    a->setVisible(m_bGrooveAvailable != FALSE);
        return 0;
    });
}

void CTofdView::OnGroove() {
    if (!hasScan())
        return;
    CItemList& items = m_Plot.GetItemList();
    // A cross-hair present together with a tool means that a time pick has just ended. On cancel
    // the state is cleared before stepTool sees it, so Escape ends the pick without closing the
    // groove tool.
    if (m_pTool && items.Get(kCrosshairItem)) {
        if (m_pTool->m_nState == tofdtool::kCancel) {
            m_pTool->m_nState = 0;
            m_Plot.InvalidatePlot();
            ReleaseCursorClip();
        }
        postMessage(this, WM_COMMAND, ID_CROSSHAIR_TOGGLE, 0);
    }
    const int state = stepTool(&isGrooveTool, &makeGroove);
    if (state < 0)
        return;
    // This cast is unchecked: it relies on stepTool leaving a tool that isGrooveTool accepts
    // whenever the state is not negative.
    auto* tool = static_cast<CDlgGroove*>(m_pTool);
    switch (state) {
    case CDlgTofd2of4::IDC_LATERAL_CURSOR:
    case CDlgTofd2of4::IDC_BACKWALL_CURSOR:
        startTimePick(state);
        ClipCursorToPlot();
        return;
    case CDlgGroove::kParametersDone:
        tool->NextStep();
        return;
    case CDlgGroove::kAreaFirst:
        // First corner: the new item marks it, and the mouse starts at the onset of the lateral
        // wave.
        addToolItem(kGrooveItem, kCyan, false);
        MoveCursorToData(-1, FindSignalOnset(TRUE));
        ClipCursorToPlot();
        CMfcStatusBar::SetStatusBarText(IDS_GROOVE_FIRST);
        return;
    case CDlgGroove::kAreaSecond:
        // The first corner is now settled and the item becomes a rectangle. The difference panes
        // then show its size while the second corner is moved.
        toolItemToRect(kGrooveItem);
        InstallIndicators(kTofdDiffIndicators);
        // Moves the mouse off the first corner so the rectangle opens with some size. The vertical
        // step depends on the digitising frequency: 50 gives 10, with fractions cut off.
        MoveCursorBy(10, int(m_pTofd->m_DigFreq / 5.0f));
        ClipCursorToPlot();
        CMfcStatusBar::SetStatusBarText(IDS_GROOVE_SECOND);
        return;
    // Both corners are set. The item is deselected so that mouse moves no longer change the area
    // while the next dialog is open.
    case int(CDlgGroove::IDD):
        deselectToolItem(kGrooveItem);
        ReleaseCursorClip();
        tool->NextStep();
        return;
    case tofdtool::kApply: {
        ReleaseCursorClip();
        // The summary works from the tool, so it has to finish before the teardown below.
        CDlgGrooveSummary summary(tool, this);
        summary.DoModal();
        break;
    }
    default:
        break;
    }
    // Reached after the summary and for states not handled above; the other steps return early and
    // keep the tool.
    toolTeardown({kGrooveItem});
}
