// The TOFD view's whole-scan processing commands: SAFT, scan reversal, manual straightening and
// linearisation, each a tool step (or a single action) over the record's samples.
#include "CTofdView.h"

#include "CDlgLinearise.h"
#include "CDlgManualStraighten.h"
#include "CDlgTofdSaft.h"
#include "CTofdDoc.h"
#include "TofdLayoutRules.h"
#include "TofdToolRules.h"

#include "outside/corvat/CUTContext.h"
#include "outside/corvat/CUTScanAxis.h"
#include "outside/corvat/CUTTofd.h"
#include "outside/widgora/CMfcStatusBar.h"
#include "platform/MessageBox.h"
#include "platform/RegisteredMessage.h"
#include "platform/StringTable.h"
#include "vungraph/CItemCross.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace {

// Each temporary pick marker has a fixed id, so a later step can find it with Get, read its
// position and delete it. A marker added to a tool must also be named in that tool's toolTeardown
// call.
constexpr int kCrosshairItem = 1000;
constexpr int kDisplacementCentre = 1060;
constexpr int kDisplacementEnd = 1061;
constexpr int kSubtractItem = 1062;
constexpr int kCutoffItem = 1045;
constexpr int kManualItem = 1046;
// Bits of m_ProcessFlags, which records what has been done to the samples. The linear and SAFT
// bits disable SAFT; the linear and depth-known bits disable linearisation.
constexpr uint32_t kStraightFlag = 0x1;
constexpr COLORREF kCyan = RGB(0, 255, 255);
constexpr COLORREF kMagenta = RGB(255, 0, 255);
constexpr uint32_t kLinearFlag = 0x2;
constexpr uint32_t kSaftFlag = 0x4;
constexpr uint32_t kDepthKnownFlag = 0x100;
constexpr uint32_t kReverseFlag = 0x200;
constexpr UINT IDS_DISPLACEMENT_CENTRE = 62467;
constexpr UINT IDS_DISPLACEMENT_END = 62468;
constexpr UINT IDS_SAFT_CUTOFF = 62469;
// The text for this number is registered with the overlay strings in CTofdViewOverlays.cpp.
constexpr UINT IDS_LINEAR_CUTOFF = 62476;
constexpr UINT IDS_MANUAL_PICK = 32796;

const StringTableRegistrar g_processingStrings{
    {ID_ANALYSIS_REVERSE,
     "Reverse the order of the A-scans and the direction of the scan axis\nReverse Scan"},
};

// False for a null tool, so callers need no check of their own.
template <class T> bool isTool(const CToolDialog* tool) {
    return dynamic_cast<const T*>(tool) != nullptr;
}

} // namespace

void CTofdView::registerProcessingCommands() {
    onCommand(ID_ANALYSIS_SAFT, [this] {
        if (!HasScanThread())
            OnSaft();
    });
    onCommand(ID_ANALYSIS_REVERSE, [this] {
        if (!HasScanThread())
            OnReverse();
    });
    // SAFT is offered once per record and not after linearisation. The check mark shows while its
    // tool is running.
    onUpdateCommandUI(ID_ANALYSIS_SAFT, [this](CmdUI* ui) {
        const uint32_t flags = m_pTofd ? m_pTofd->m_ProcessFlags : 0;
        ui->Enable(!HasScanThread() && hasScan() && !(flags & (kLinearFlag | kSaftFlag)) ? TRUE : FALSE);
        ui->SetCheck(isTool<CDlgTofdSaft>(m_pTool) ? 1 : 0);
    });
    onUpdateCommandUI(ID_ANALYSIS_REVERSE, [this](CmdUI* ui) { ui->Enable(!HasScanThread() && hasScan()); });
    onCommand(ID_ANALYSIS_LINEARIZE, [this] {
        if (!HasScanThread())
            OnLinearize();
    });
    onCommand(ID_ANALYSIS_MANUAL_STRAIGHTEN, [this] {
        if (!HasScanThread())
            OnManualStraighten();
    });
    // Unlike SAFT, linearisation stays available after SAFT has been applied.
    onUpdateCommandUI(ID_ANALYSIS_LINEARIZE, [this](CmdUI* ui) {
        const uint32_t flags = m_pTofd ? m_pTofd->m_ProcessFlags : 0;
        ui->Enable(!HasScanThread() && hasScan() && !(flags & (kLinearFlag | kDepthKnownFlag)) ? TRUE
                                                                                               : FALSE);
        ui->SetCheck(isTool<CDlgLinearise>(m_pTool) ? 1 : 0);
    });
    onUpdateCommandUI(ID_ANALYSIS_MANUAL_STRAIGHTEN, [this](CmdUI* ui) {
        ui->Enable(!HasScanThread() && hasScan());
        ui->SetCheck(isTool<CDlgManualStraighten>(m_pTool) ? 1 : 0);
    });
}

// ---- SAFT

void CTofdView::OnSaft() {
    // Each call runs one step. DoModal returns a state; a cursor state sets up a pick and returns
    // with the tool alive, and the matching done state on a later call reads the marker, removes
    // it and moves on with NextStep. Applying, or any state not listed, tears the tool down.
    if (m_bProcessing || !hasScan())
        return;
    if (m_pTool && !isTool<CDlgTofdSaft>(m_pTool))
        EndTool(nullptr);
    CItemList& items = m_Plot.GetItemList();
    if (!m_pTool) {
        m_pTool = new CDlgTofdSaft(this);
        if (DeleteToolItems())
            update();
    } else if (m_pTool->m_nState == 0) {
        return;
    }
    // The cast holds because a tool of another type was ended above and a missing one was created.
    auto* tool = static_cast<CDlgTofdSaft*>(m_pTool);
    // A marker or crosshair still in the plot means that this call comes from a pick in progress.
    const bool picking =
        items.Get(kCrosshairItem) || items.Get(kDisplacementCentre) || items.Get(kSubtractItem);
    if (picking) {
        if (tool->m_nState == tofdtool::kCancel) {
            // A cancelled pick goes back to state 0 and falls through to DoModal below, so the
            // tool itself carries on. The check for state 0 above has already been passed.
            tool->m_nState = 0;
            for (int id : {kDisplacementCentre, kDisplacementEnd, kSubtractItem})
                items.Delete(id);
            m_Plot.InvalidatePlot();
            ReleaseCursorClip();
            InstallIndicators(kTofdDefaultIndicators);
        }
        if (items.Get(kCrosshairItem))
            postMessage(this, WM_COMMAND, ID_CROSSHAIR_TOGGLE, 0);
    }
    auto toCentre = [&] {
        MoveCursorToData(-1, -1);
        ClipCursorToPlot();
    };
    const int state = tool->DoModal();
    switch (state) {
    case CDlgTofd2of4::IDC_LATERAL_CURSOR:
    case CDlgTofd2of4::IDC_BACKWALL_CURSOR:
        // The lateral and backwall picks share startTimePick with OnLinearize.
        startTimePick(state);
        ClipCursorToPlot();
        return;
    case CDlgTofdSaft::kParametersDone:
        tool->NextStep();
        return;
    case CDlgTofdSaft::IDC_DISPLACEMENT_CURSOR:
        addToolItem(kDisplacementCentre, kMagenta, true);
        toCentre();
        CMfcStatusBar::SetStatusBarText(IDS_DISPLACEMENT_CENTRE);
        return;
    case CDlgTofdSaft::kDisplacementEnd:
        // The first marker is deselected so that it stays where it was put while the second
        // follows the cursor.
        deselectToolItem(kDisplacementCentre);
        addToolItem(kDisplacementEnd, kMagenta, true);
        toCentre();
        CMfcStatusBar::SetStatusBarText(IDS_DISPLACEMENT_END);
        return;
    case CDlgTofdSaft::kDisplacementDone: {
        const CPlotItem* a = items.Get(kDisplacementCentre);
        const CPlotItem* b = items.Get(kDisplacementEnd);
        if (a && b) {
            // The displacement is the number of A-scans between the two markers, in either order.
            // Markers at 10.2 and 25.7 round up to 11 and 26 and give 15. The result never exceeds
            // the number of A-scans, and if a marker is missing the old value stays.
            const int x1 = int(std::ceil(a->GetDataRect().left)), x2 = int(std::ceil(b->GetDataRect().left));
            tool->m_nDisplacement = std::clamp(std::abs(x1 - x2), 0, m_pTofd->m_NumAscans);
        }
        items.Delete(kDisplacementCentre);
        items.Delete(kDisplacementEnd);
        ReleaseCursorClip();
        m_Plot.InvalidatePlot();
        update();
        tool->NextStep();
        CMfcStatusBar::SetDefaultHelp();
        return;
    }
    case CDlgTofdSaft::IDC_CUTOFF_CURSOR:
        // The pick starts at the last sample, row 511 of 512; the lower limit of 0 covers a record
        // without samples.
        MoveCursorToData(-1, std::max(m_pTofd->m_NumSamples - 1, 0));
        ClipCursorToPlot();
        m_Plot.InvalidatePlot();
        update();
        postMessage(this, WM_COMMAND, ID_CROSSHAIR_TOGGLE, 0);
        CMfcStatusBar::SetStatusBarText(IDS_SAFT_CUTOFF);
        return;
    case CDlgTofdSaft::kSubtractFirst:
        addToolItem(kSubtractItem, kCyan, false);
        toCentre();
        // The state's own value serves as the string number here and in the next step, so changing
        // either enumerator changes the prompt.
        CMfcStatusBar::SetStatusBarText(UINT(CDlgTofdSaft::kSubtractFirst));
        return;
    case CDlgTofdSaft::kSubtractSecond:
        // The first corner is fixed and the marker becomes a rectangle that the second corner
        // stretches. The difference indicators stay until the pick is done or cancelled.
        toolItemToRect(kSubtractItem);
        InstallIndicators(kTofdDiffIndicators);
        toCentre();
        CMfcStatusBar::SetStatusBarText(UINT(CDlgTofdSaft::kSubtractSecond));
        return;
    case CDlgTofdSaft::kSubtractDone: {
        if (const CPlotItem* item = items.Get(kSubtractItem)) {
            CFloatRect area = item->GetDataRect();
            // The corners may be picked in any order. From (40, 300) to (10, 100) the rectangle
            // becomes left 10, top 100, right 40, bottom 300 before it is turned into whole
            // numbers.
            area.NormalizeRect();
            tool->m_rectSubtract = area.GetRect();
        }
        items.Delete(kSubtractItem);
        InstallIndicators(kTofdDefaultIndicators);
        ReleaseCursorClip();
        m_Plot.InvalidatePlot();
        update();
        tool->NextStep();
        CMfcStatusBar::SetDefaultHelp();
        return;
    }
    case tofdtool::kApply:
        finishProcessing();
        // From here on the SAFT command is disabled for this record.
        markProcessed(kSaftFlag);
        toolTeardown({kDisplacementCentre, kDisplacementEnd, kSubtractItem});
        return;
    default:
        toolTeardown({kDisplacementCentre, kDisplacementEnd, kSubtractItem});
        return;
    }
}

// ---- reversal

void CTofdView::OnReverse() {
    // The reversed samples are built in a new buffer which then replaces the old one, so a failed
    // allocation leaves the scan as it was.
    if (m_bProcessing || !hasScan())
        return;
    // A tool's picks name A-scans of the old order; manual shifts made so far are kept and marked.
    if (isTool<CDlgManualStraighten>(m_pTool))
        endManualStraighten();
    EndTool(nullptr);
    const int M = m_pTofd->m_NumAscans, N = m_pTofd->m_NumSamples;
    // One byte per sample. The sizes are widened before multiplying, so a large scan does not
    // overflow an int.
    const size_t line = size_t(N);
    auto* reversed = static_cast<int8_t*>(std::malloc(size_t(M) * line));
    if (!reversed)
        return;
    {
        std::lock_guard<std::recursive_mutex> lock(m_Lock);
        // Whole A-scans change places while the samples within each keep their order. With four
        // A-scans, new 0 to 3 come from old 3, 2, 1 and 0.
        for (int a = 0; a < M; ++a)
            std::memcpy(reversed + size_t(a) * line, m_pTofd->m_pData + size_t(M - 1 - a) * line, line);
        // The record's buffer is released with free, so its replacement has to come from malloc
        // and not from new.
        std::free(m_pTofd->m_pData);
        m_pTofd->m_pData = reversed;
        if (CUTContext* context = GetContext()) {
            UTFn11* info = context->GetScanInfo();
            if (CUTScanAxis* axis = info ? info->GetAxis(info->GetFastAxisNumber()) : nullptr) {
                // The start is saved first because the next line overwrites it. An axis from 0 to
                // 100 in steps of 1 becomes 100 to 0 in steps of -1.
                const float start = axis->GetStart();
                axis->SetStart(axis->GetEnd());
                axis->SetEnd(start);
                axis->SetStepSize(-axis->GetStepSize());
            }
        }
        // The record keeps its own start, end and step besides the context's axis. Both have to be
        // turned round, or positions would disagree between them.
        std::swap(m_pTofd->m_ScanStart, m_pTofd->m_ScanEnd);
        m_pTofd->m_ScanStep = -m_pTofd->m_ScanStep;
    }
    markProcessed(kReverseFlag);
    OnUpdate(this, 1, nullptr);
}

// ---- manual straightening

void CTofdView::OnManualStraighten() {
    // Every shift is taken from the undo copy made when the tool starts: without it the tool does not
    // start.
    auto make = [](CTofdView* view) -> CToolDialog* {
        if (!view->BackupData()) {
            messageBox(QStringLiteral("There is not enough memory for the undo copy of the scan.\nManual "
                                      "straightening cannot start."),
                       MB_OK | MB_ICONEXCLAMATION);
            return nullptr;
        }
        return new CDlgManualStraighten(view);
    };
    if (!hasScan() || !beginToolStep(&isTool<CDlgManualStraighten>, make))
        return;
    const int state = m_pTool->DoModal();
    CItemList& items = m_Plot.GetItemList();
    switch (state) {
    case CDlgManualStraighten::kPick: {
        addToolItem(kManualItem, kCyan, true);
        // The next pick starts at the A-scan picked last, held within the scan: 620 in a scan of
        // 500 becomes 499. Zero or less counts as no earlier pick and gives -1.
        const int picked = int(m_pTool->m_rect.left);
        MoveCursorToData(picked > 0 ? std::min(picked, m_pTofd->m_NumAscans - 1) : -1, -1);
        ClipCursorToPlot();
        CMfcStatusBar::SetStatusBarText(IDS_MANUAL_PICK);
        m_Plot.InvalidatePlot();
        update();
        return;
    }
    case CDlgManualStraighten::kPicked:
        // The marker goes and the cursor is released before NextStep, so the next step does not
        // start inside the old pick.
        items.Delete(kManualItem);
        m_Plot.InvalidatePlot();
        ReleaseCursorClip();
        update();
        m_pTool->NextStep();
        return;
    default:
        endManualStraighten();
        return;
    }
}

// Does nothing for any other tool. The shifts are marked before the teardown because
// markManualShifts needs the tool still to be there.
void CTofdView::endManualStraighten() {
    if (!isTool<CDlgManualStraighten>(m_pTool))
        return;
    markManualShifts();
    toolTeardown({kManualItem});
}

// Compares the samples with the undo copy and sets the flag only if they differ, so shifts that
// cancel out leave the record unmarked. The sizes must agree first, since memcmp reads the same
// number of bytes from both buffers.
void CTofdView::markManualShifts() {
    if (!isTool<CDlgManualStraighten>(m_pTool) || !m_pBackupData || !hasScan() ||
        m_nBackupAscans != m_pTofd->m_NumAscans || m_nBackupSamples != m_pTofd->m_NumSamples)
        return;
    const size_t bytes = size_t(m_pTofd->m_NumAscans) * size_t(m_pTofd->m_NumSamples);
    if (std::memcmp(m_pBackupData, m_pTofd->m_pData, bytes) != 0)
        markProcessed(kStraightFlag);
}

// ---- linearisation

void CTofdView::OnLinearize() {
    // The steps run from the time picks through the cut-off pick to the linearisation itself. Each
    // pick returns with the tool alive, and the final step ends it.
    if (!hasScan() || !beginToolStep(&isTool<CDlgLinearise>,
                                     [](CTofdView* view) -> CToolDialog* { return new CDlgLinearise(view); }))
        return;
    CItemList& items = m_Plot.GetItemList();
    auto* tool = static_cast<CDlgLinearise*>(m_pTool);
    const int state = tool->DoModal();
    switch (state) {
    case CDlgTofd2of4::IDC_LATERAL_CURSOR:
    case CDlgTofd2of4::IDC_BACKWALL_CURSOR:
        startTimePick(state);
        return;
    // In this tool the apply state changes no samples yet: it starts the cut-off pick, and the
    // work is done in kCutoffPicked.
    case tofdtool::kApply: {
        addToolItem(kCutoffItem, kCyan, false);
        // The cut-off is a sample row, so the marker may move up and down but not sideways.
        if (CPlotItem* item = items.Get(kCutoffItem))
            item->SetFlags(CPlotItem::MovesVert, CPlotItem::MovesHorz);
        MoveCursorToData(-1, FindSignalOnset(FALSE));
        ClipCursorToPlot();
        CMfcStatusBar::SetStatusBarText(IDS_LINEAR_CUTOFF);
        m_Plot.InvalidatePlot();
        update();
        return;
    }
    case CDlgLinearise::kCutoffPicked: {
        // Keeps the row inside the record: with 512 samples a pick at 600 becomes 511 and one at
        // -3 becomes 0.
        const int cutoff = std::clamp(int(tool->m_rect.top), 0, m_pTofd->m_NumSamples - 1);
        // The undo copy comes first because a linearisation that fails part way is put right from
        // it below.
        if (!BackupData()) {
            messageBox(
                QStringLiteral("There is not enough memory for the undo copy of the scan.\nNothing was "
                               "changed."),
                MB_OK | MB_ICONEXCLAMATION);
        } else if (tool->Linearise(cutoff)) {
            // Distance units are chosen only on success; otherwise the vertical scale keeps its
            // units.
            m_nVertUnits = tofdlayout::UnitDistance;
            markProcessed(kLinearFlag);
        } else {
            RestoreBackup();
        }
        // Reached on success, on failure and when memory runs out, so neither the tool nor its
        // marker is left behind.
        toolTeardown({kCutoffItem});
        OnUpdate(this, 1, nullptr);
        return;
    }
    default:
        toolTeardown({kCutoffItem});
        return;
    }
}
