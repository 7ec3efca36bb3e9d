// The TOFD view's part in Join Scans (the datum pick the join tool asks for) and Split Scan.
#include "CTofdView.h"

#include "CDlgTofdJoin.h"
#include "CDlgTofdSplit.h"

#include "shell/CMainFrame.h"

#include "outside/corvat/CUTTofd.h"
#include "outside/widgora/CMfcStatusBar.h"
#include "platform/MessageBox.h"
#include "platform/RegisteredMessage.h"
#include "platform/StringTable.h"

namespace {

// The id by which the marker is added, deselected and finally torn down.
constexpr int kDatumItem = 1031;
constexpr COLORREF kDatumColour = 0xFFFF00;
constexpr UINT IDS_PICK_DATUM = 62477;

bool isJoinTool(const CToolDialog* tool) {
    return dynamic_cast<const CDlgTofdJoin*>(tool) != nullptr;
}

CToolDialog* makeJoin(CTofdView* view, int) {
    return new CDlgTofdJoin(view);
}

} // namespace

void CTofdView::registerJoinSplitCommands() {
    onCommand(ID_JOIN_DATUM, [this] { OnJoinScans(); });
    // Splitting is ignored while a scan thread exists.
    onCommand(ID_ANALYSIS_SPLIT_SCAN, [this] {
        if (!HasScanThread())
            OnSplitScan();
    });
}

void CTofdView::OnJoinScans() {
    const int state = stepTool(&isJoinTool, &makeJoin);
    if (state < 0)
        return;
    CMainFrame* frame = CMainFrame::GetMainFrame();
    // Either pointer may be null, so the uses of join below test it first.
    CMainFrameJoinTool* join = frame ? frame->GetJoinTool() : nullptr;
    switch (state) {
    case CDlgTofdJoin::kPicking:
        addToolItem(kDatumItem, kDatumColour, false);
        MoveCursorToData(-1, -1);
        ClipCursorToPlot();
        CMfcStatusBar::SetStatusBarText(IDS_PICK_DATUM);
        return;
    // The datum has been picked: deselecting keeps the marker where it was placed. The view is
    // tidied up and the mouse freed before the join itself starts.
    case 1:
        deselectToolItem(kDatumItem);
        ReleaseCursorClip();
        m_Plot.InvalidatePlot();
        update();
        CMfcStatusBar::SetDefaultHelp();
        if (join)
            join->JoinScans();
        return;
    default:
        // The view's tool is removed before the join tool is set back to state 1. The join command
        // is posted, so it runs after this handler has returned.
        toolTeardown({kDatumItem});
        if (join) {
            join->SetState(1);
            postMessage(frame, WM_COMMAND, ID_JOIN_SCANS, 0);
        }
        return;
    }
}

void CTofdView::OnSplitScan() {
    // Tells the user why nothing happens instead of opening a dialog with nothing to split.
    if (!hasScan()) {
        messageBox(QStringLiteral("The scan holds no A-scans to split."), MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    CDlgTofdSplit dlg(this);
    dlg.DoModal();
}
