// The pulse-echo view's display and analysis commands: colour and pane modes, colour scales, 1:1,
// the colour, report and inspection set-up sheets, A-scan removal, thickness adjustment, zooming,
// the flashing highlight and the 3-D surface.
#include "CPulseEchoView.h"

#include "pulseecho/CPeAscanSlice.h"
#include "pulseecho/CPeSlice.h"
#include "pulseecho/CPulseEchoDoc.h"
#include "pulseecho/CscanImage.h"
#include "pulseecho/PeLayoutRules.h"
#include "pulseecho/PeViewRules.h"

#include "shell/C3DDoc.h"
#include "shell/C3DView.h"
#include "shell/CCfgEncScanPage.h"
#include "shell/CCfgPeScanPage.h"
#include "shell/CDlgHilite.h"
#include "shell/CDlgMultiFlawList.h"
#include "shell/CVAXOApp.h"
#include "shell/CVAXODocTemplate.h"
#include "shell/ScanStart.h"
#include "shell/VaxoMessages.h"

#include "outside/widgora/CMfcStatusBar.h"
#include "tofd/TofdLayoutRules.h"
#include "tofd/CItemTofdOverlay.h"
#include "vungraph/CItemCross.h"

#include "setora/dialogs/CDlgCfgMarker.h"
#include "setora/dialogs/CDlgPosition.h"
#include "setora/framework/CCfgPropertySheet.h"
#include "setora/framework/CCfgViewPages.h"
#include "setora/framework/CCmdLineApp.h"
#include "setora/pages/CCfgColourPage.h"
#include "setora/pages/CCfgColourSwatch.h"
#include "setora/pages/CCfgReportPage.h"

#include "outside/corvat/CUTContext.h"
#include "outside/corvat/CUTGate.h"
#include "outside/corvat/UTFn1.h"
#include "outside/corvat/UTFn3.h"
#include "outside/vunlib/CVunDIB.h"
#include "platform/ChildFrame.h"
#include "platform/CursorClip.h"
#include "platform/DocTemplate.h"
#include "platform/MessageBox.h"
#include "platform/RegisteredMessage.h"
#include "platform/StringTable.h"
#include "platform/WinApp.h"

#include <QMouseEvent>

#include <cstdlib>

namespace {

// Splits the colour modes in two: 0 to 3 count as depth, 4 and up as amplitude. The menu ticks,
// the choice of colour table in OnEditColours and the availability of the maximum-amplitude slice
// rest on this test.
bool isDepthMode(int mode) {
    return mode < 4;
}

// Yields null when the application object is of another class, so callers have to test the result
// before asking for viewer mode.
CCmdLineApp* cmdLine() {
    return dynamic_cast<CCmdLineApp*>(WinApp::instance());
}

// The pointer's confinement, capture and position kept around a modal dialog.
struct CursorStateKept {
    CursorStateKept() { SaveRestoreCursorState(TRUE); }
    ~CursorStateKept() { SaveRestoreCursorState(FALSE); }
    // A copy would restore the pointer state a second time when it is destroyed, so the guard can
    // be neither copied nor assigned.
    CursorStateKept(const CursorStateKept&) = delete;
    CursorStateKept& operator=(const CursorStateKept&) = delete;
};

} // namespace

// Pairs commands with a handler and, for most, an update function that reads its tick and enabled
// state straight from the display block, the plot or a pane pointer. No separate menu state is
// kept, so a handler that changes those members needs no extra step to correct the menu.
void CPulseEchoView::registerAnalysisCommands() {
    // For commands that must stay unavailable as long as a scan thread exists.
    auto idle = [this](CmdUI* ui) { ui->Enable(HasScanThread() ? FALSE : TRUE); };
    // Pane type 0 stands for a closed pane; one open pane is enough.
    auto paneOpen = [this] { return m_Display.HorzPaneType != 0 || m_Display.VertPaneType != 0; };
    onCommand(ID_PE_DEPTH_COLOURS, [this] { OnDepthColours(); });
    onUpdateCommandUI(ID_PE_DEPTH_COLOURS,
                      [this](CmdUI* ui) { ui->SetCheck(isDepthMode(m_Display.CscanColourMode) ? 1 : 0); });
    onCommand(ID_PE_AMP_COLOURS, [this] { OnAmplitudeColours(); });
    onUpdateCommandUI(ID_PE_AMP_COLOURS,
                      [this](CmdUI* ui) { ui->SetCheck(isDepthMode(m_Display.CscanColourMode) ? 0 : 1); });
    onCommand(ID_PE_VIEW_BSCAN, [this] { OnViewBscan(); });
    onUpdateCommandUI(ID_PE_VIEW_BSCAN,
                      [this](CmdUI* ui) { ui->SetCheck(m_Display.HorzPaneType != 0 ? 1 : 0); });
    onCommand(ID_PE_VIEW_DSCAN, [this] { OnViewDscan(); });
    onUpdateCommandUI(ID_PE_VIEW_DSCAN,
                      [this](CmdUI* ui) { ui->SetCheck(m_Display.VertPaneType != 0 ? 1 : 0); });
    const std::pair<UINT, int> types[] = {{ID_PE_PANE_SLICE, pelayout::PaneSlice},
                                          {ID_PE_PANE_FILLED, pelayout::PaneFilled},
                                          {ID_PE_PANE_COMPOSITE, pelayout::PaneComposite}};
    for (const auto& entry : types) {
        // The id and type are copied out of the table entry and captured by value, because the
        // lambdas outlive this loop and the local array.
        const UINT id = entry.first;
        const int type = entry.second;
        onCommand(id, [this, type] { SetPaneTypes(type); });
        onUpdateCommandUI(id, [this, paneOpen, type](CmdUI* ui) {
            ui->Enable(paneOpen() ? TRUE : FALSE);
            ui->SetCheck(m_Display.HorzPaneType == type || m_Display.VertPaneType == type ? 1 : 0);
        });
    }
    onCommand(ID_PE_MAX_AMP_SLICE, [this] { OnMaxAmpSlice(); });
    // The command needs an open pane and a C-scan in a depth mode. The tick is read from the
    // horizontal pane's pair of modes, which stands for both panes because OnMaxAmpSlice gives
    // them the same colour mode.
    onUpdateCommandUI(ID_PE_MAX_AMP_SLICE, [this, paneOpen](CmdUI* ui) {
        ui->Enable(paneOpen() && isDepthMode(m_Display.CscanColourMode) ? TRUE : FALSE);
        ui->SetCheck(m_Display.HorzColourMode == PE_MAX_AMP && m_Display.HorzValueMode == PE_MIN_DEPTH ? 1
                                                                                                       : 0);
    });
    onCommand(ID_PE_DEPTH_SCALE, [this] { OnDepthColourScale(); });
    onUpdateCommandUI(ID_PE_DEPTH_SCALE, [this](CmdUI* ui) { ui->SetCheck(m_pDepthSwatch ? 1 : 0); });
    onCommand(ID_PE_AMP_SCALE, [this] { OnAmpColourScale(); });
    onUpdateCommandUI(ID_PE_AMP_SCALE, [this](CmdUI* ui) { ui->SetCheck(m_pAmpSwatch ? 1 : 0); });
    // Two command ids lead to the same toggle, so both carry the same tick and are disabled
    // together during a scan.
    for (UINT id : {ID_PE_SCALE_1TO1, ID_PE_SCALE_1TO1_BAR}) {
        onCommand(id, [this] { OnScale1To1(); });
        onUpdateCommandUI(id, [this](CmdUI* ui) {
            ui->Enable(HasScanThread() ? FALSE : TRUE);
            // OnScale1To1 sets draw mode 3 or 0, so either of the low two bits means that 1:1 is
            // on.
            ui->SetCheck(m_CscanPlot.GetDrawMode() & 0x03 ? 1 : 0);
        });
    }
    // Without a document this reports no A-scans, which keeps both the A-scan pane and the
    // deletion command disabled.
    auto hasAscans = [this] {
        CPulseEchoDoc* doc = GetDocument();
        return doc && !doc->GetAscans()->IsEmpty();
    };
    onCommand(ID_PE_VIEW_ASCAN, [this] { OnViewAscan(); });
    onUpdateCommandUI(ID_PE_VIEW_ASCAN, [this, hasAscans](CmdUI* ui) {
        ui->SetCheck(m_pAscanPane ? 1 : 0);
        ui->Enable(!HasScanThread() && hasAscans() ? TRUE : FALSE);
    });
    onCommand(ID_PE_EDIT_COLOURS, [this] { OnEditColours(); });
    onUpdateCommandUI(ID_PE_EDIT_COLOURS, [](CmdUI* ui) {
        CCmdLineApp* app = cmdLine();
        // Editing is refused only when the application is known to run as a viewer; when cmdLine()
        // gives null the command stays enabled.
        ui->Enable(app && app->IsViewer() ? FALSE : TRUE);
    });
    onCommand(ID_PE_EDIT_REPORT, [this] { OnEditReport(); });
    onUpdateCommandUI(ID_PE_EDIT_REPORT, [](CmdUI* ui) { ui->Enable(TRUE); });
    onCommand(ID_PE_INSPECTION_SETUP, [this] { OnInspectionSetup(); });
    onUpdateCommandUI(ID_PE_INSPECTION_SETUP, [](CmdUI* ui) { ui->Enable(TRUE); });
    onCommand(ID_PE_INDICATION_LIST, [this] { OnIndicationList(); });
    onUpdateCommandUI(ID_PE_INDICATION_LIST, [this](CmdUI* ui) {
        ui->SetCheck(m_bFlawList ? 1 : 0);
        ui->Enable(HasScanThread() ? FALSE : TRUE);
    });
    onCommand(ID_PE_DELETE_ASCANS, [this] { OnDeleteAllAscans(); });
    onUpdateCommandUI(ID_PE_DELETE_ASCANS, [this, hasAscans](CmdUI* ui) {
        ui->Enable(!HasScanThread() && hasAscans() ? TRUE : FALSE);
    });
    onCommand(ID_PE_ADJUST_THICKNESS, [this] { OnAdjustThickness(); });
    onUpdateCommandUI(ID_PE_ADJUST_THICKNESS,
                      [this](CmdUI* ui) { ui->Enable(!HasScanThread() && m_bCorrosion ? TRUE : FALSE); });
    onCommand(ID_PE_3D_SURFACE, [this] { On3dSurfacePlot(); });
    onUpdateCommandUI(ID_PE_3D_SURFACE, idle);
    // The channel editor's button has no effect in a scan window.
    onCommand(ID_PE_EDIT_CHANNEL, [] {});
    onUpdateCommandUI(ID_PE_EDIT_CHANNEL, [](CmdUI*) {});
    onCommand(ID_PE_ZOOM_IN, [this] { OnZoomIn(); });
    onCommand(ID_PE_ZOOM_OUT, [this] { OnZoomOut(); });
    onCommand(ID_PE_FIT_TO_WINDOW, [this] { OnFitToWindow(); });
    onCommand(ID_PE_HIGHLIGHT, [this] { OnHighlight(); });
    onUpdateCommandUI(ID_PE_HIGHLIGHT, idle);
    onUpdateCommandUI(ID_EXPORT_WORD, idle);
    onCommand(ID_PE_CURSORS, [this] { OnCursors(); });
    // While an item with an id below 1000 is selected, such as a marker being placed (a new one
    // has id -1), the cursors cannot be started. The tick follows the presence of cursor #1 in the
    // item list.
    onUpdateCommandUI(ID_PE_CURSORS, [this](CmdUI* ui) {
        CPlotItem* selected = m_CscanPlot.GetItemList().GetSelected();
        ui->Enable(selected && selected->GetID() < kPeCursor1 ? FALSE : TRUE);
        ui->SetCheck(m_CscanPlot.GetItemList().Get(kPeCursor1) ? 1 : 0);
    });
    onCommand(ID_PE_ZOOM_AREA, [this] { OnZoomArea(); });
    onCommand(ID_PE_MARKERS, [this] { OnMarkers(); });
    onUpdateCommandUI(ID_PE_MARKERS, [this](CmdUI* ui) {
        // This update function also changes state: marker mode is dropped as soon as markers
        // become unavailable, for example when a cursor item appears. The tick is read after that.
        const BOOL available = MarkersAvailable();
        if (!available)
            m_bMarkerMode = FALSE;
        ui->Enable(available);
        ui->SetCheck(m_bMarkerMode ? 1 : 0);
    });
    onCommand(ID_PE_KEY_ENTER, [this] { OnCursorAccept(); });
    onCommand(ID_PE_KEY_ESCAPE, [this] { OnCursorCancel(); });
}

// ---- colour and pane modes

void CPulseEchoView::OnDepthColours() {
    // The C-scan and both panes get the same mode for colour and value in one step, so they agree
    // with each other. This also cancels a maximum-amplitude slice set earlier.
    m_Display.CscanColourMode = m_Display.HorzColourMode = m_Display.HorzValueMode =
        m_Display.VertColourMode = m_Display.VertValueMode = PE_MIN_DEPTH;
    // Hint 1 asks for recolouring; the grid itself has not changed, so hint 2 is not needed.
    OnUpdate(nullptr, 1, nullptr);
}

void CPulseEchoView::OnAmplitudeColours() {
    m_Display.CscanColourMode = m_Display.HorzColourMode = m_Display.HorzValueMode =
        m_Display.VertColourMode = m_Display.VertValueMode = PE_MAX_AMP;
    OnUpdate(nullptr, 1, nullptr);
}

void CPulseEchoView::OnViewBscan() {
    int& pane = m_Display.HorzPaneType;
    // An open pane closes. A closed one opens with the type of the other pane, so that both show
    // the same kind of projection, or as a slice when the other is closed too. With the D-scan on
    // composite, for instance, the B-scan opens as composite.
    pane = pane != 0 ? 0 : (m_Display.VertPaneType != 0 ? m_Display.VertPaneType : pelayout::PaneSlice);
    OnUpdate(nullptr, 0, nullptr);
    // Opening or closing a pane changes the space needed around the plot areas, so the ideal size
    // is worked out again after the new layout.
    CalcIdealSize();
}

void CPulseEchoView::OnViewDscan() {
    int& pane = m_Display.VertPaneType;
    // Mirrors OnViewBscan: the D-scan takes over the B-scan's type if that pane is open.
    pane = pane != 0 ? 0 : (m_Display.HorzPaneType != 0 ? m_Display.HorzPaneType : pelayout::PaneSlice);
    OnUpdate(nullptr, 0, nullptr);
    CalcIdealSize();
}

// Changes the type of panes that are open and leaves closed ones closed. With both closed it
// returns before the layout update.
void CPulseEchoView::SetPaneTypes(int type) {
    if (m_Display.HorzPaneType == 0 && m_Display.VertPaneType == 0)
        return;
    if (m_Display.HorzPaneType != 0)
        m_Display.HorzPaneType = type;
    if (m_Display.VertPaneType != 0)
        m_Display.VertPaneType = type;
    OnUpdate(nullptr, 0, nullptr);
}

void CPulseEchoView::OnMaxAmpSlice() {
    // The mode counts as on only if colour is amplitude and value is depth together. Any other
    // combination, such as the one OnAmplitudeColours leaves (amplitude for both), is switched on
    // by the first call and off by the second.
    if (m_Display.HorzColourMode == PE_MAX_AMP && m_Display.HorzValueMode == PE_MIN_DEPTH)
        m_Display.HorzColourMode = m_Display.VertColourMode = PE_MIN_DEPTH;
    else
        m_Display.HorzColourMode = m_Display.VertColourMode = PE_MAX_AMP;
    // The value stays depth in both directions of the toggle; what alternates is whether depth or
    // amplitude picks the colour.
    m_Display.HorzValueMode = PE_MIN_DEPTH;
    OnUpdate(nullptr, 0, nullptr);
}

// The swatch pointer itself is the on/off state: null means the scale is hidden. The menu tick
// reads the same pointer, so it has to be cleared together with the deletion.
void CPulseEchoView::OnDepthColourScale() {
    if (m_pDepthSwatch) {
        delete m_pDepthSwatch;
        m_pDepthSwatch = nullptr;
    } else if (CPulseEchoDoc* doc = GetDocument()) {
        CUTContext* context = doc->GetUTContext();
        const QString caption =
            QStringLiteral("Depth(%1)").arg(CUTGate::UnitsText(context->GetPEGateUnits()));
        // The UTF-8 buffer is a temporary that ends with this statement, so its pointer is valid
        // only while the constructor runs.
        m_pDepthSwatch = new CCfgColourSwatch(context->GetDepthColourTable(), caption.toUtf8().constData());
    }
    OnUpdate(nullptr, 0, nullptr);
    CalcIdealSize();
}

// Works like OnDepthColourScale, but with the amplitude table and a fixed percent caption, as no
// gate units are involved.
void CPulseEchoView::OnAmpColourScale() {
    if (m_pAmpSwatch) {
        delete m_pAmpSwatch;
        m_pAmpSwatch = nullptr;
    } else if (CPulseEchoDoc* doc = GetDocument()) {
        m_pAmpSwatch = new CCfgColourSwatch(doc->GetUTContext()->GetAmpColourTable(), "Amplitude(%)");
    }
    OnUpdate(nullptr, 0, nullptr);
    CalcIdealSize();
}

void CPulseEchoView::OnScale1To1() {
    // With both low bits clear, 1:1 is off and this call turns it on. The minimum Y zoom is then
    // lifted to 0 before the draw mode changes, and an open B-scan pane gets its matching draw
    // mode 8.
    if (!(m_CscanPlot.GetDrawMode() & 0x03)) {
        m_CscanPlot.SetMinZoomY(0);
        m_CscanPlot.SetDrawMode(3);
        if (m_pBscanPane)
            m_pBscanPane->SetDrawMode(8);
    } else {
        // In row mode the minimum Y zoom of 2 comes back when 1:1 ends. Turning 1:1 on clears that
        // limit in either mode, so only this branch has to ask.
        if (m_bRowRender)
            m_CscanPlot.SetMinZoomY(2);
        m_CscanPlot.SetDrawMode(0);
        if (m_pBscanPane)
            m_pBscanPane->SetDrawMode(0);
    }
    OnUpdate(nullptr, 0, nullptr);
}

// As with the colour scales, the pane's existence is the state. The pointer is set or cleared
// before OnUpdate, so the layout works with the new situation.
void CPulseEchoView::OnViewAscan() {
    if (m_pAscanPane) {
        delete m_pAscanPane;
        m_pAscanPane = nullptr;
    } else if (CPulseEchoDoc* doc = GetDocument()) {
        m_pAscanPane = new CPeAscanSlice(doc->GetUTContext(), 1);
    }
    OnUpdate(nullptr, 0, nullptr);
}

// ---- editors and the inspection set-up

void CPulseEchoView::OnEditColours() {
    CPulseEchoDoc* doc = GetDocument();
    if (!doc)
        return;
    CUTContext* context = doc->GetUTContext();
    CCfgPropertySheet sheet(QStringLiteral("Edit Colours"), this);
    // The page is given the live colour table of the current C-scan mode, depth or amplitude, so
    // the other table cannot be edited from here.
    auto* page = new CCfgColourPage(isDepthMode(m_Display.CscanColourMode) ? context->GetDepthColourTable()
                                                                           : context->GetAmpColourTable());
    sheet.AddPage(page);
    // The guard lives to the end of the function, so the pointer state returns after the sheet has
    // closed and the recolouring is done.
    const CursorStateKept cursor;
    if (sheet.DoModal() == IDOK)
        OnUpdate(nullptr, 1, nullptr);
}

void CPulseEchoView::OnEditReport() {
    CPulseEchoDoc* doc = GetDocument();
    if (!doc || !doc->GetUTContext())
        return;
    CCfgPropertySheet sheet(QStringLiteral("Edit Report"), this);
    sheet.AddPage(new CCfgReportPage);
    const CursorStateKept cursor;
    // The answer is not used and no update follows, so closing this sheet does not redraw the
    // scan.
    sheet.DoModal();
}

// Runs the set-up sheet, then finds out what changed by comparing the gates with the display block
// and the colour tables with copies taken before. The sheet's answer is not consulted; the
// comparison alone decides whether peaks are filtered again and the scan is recoloured.
void CPulseEchoView::OnInspectionSetup() {
    CPulseEchoDoc* doc = GetDocument();
    if (!doc)
        return;
    CUTContext* context = doc->GetUTContext();
    const int technique = int(context->GetTechnique());
    CCfgPropertySheet sheet(QStringLiteral("Setup for "), this);
    CCfgPropertyPage* manipulator = nullptr;
    for (CCfgViewPages::Page kind : CCfgViewPages::inspectionPagesFor(technique)) {
        CCfgPropertyPage* page = CCfgViewPages::createPage(kind);
        sheet.AddPage(page);
        // The manipulator page is remembered because its tab gets a new text and a scan page is
        // added after the listed pages. Techniques without that page get neither.
        if (kind == CCfgViewPages::Page::Manipulator)
            manipulator = page;
    }
    if (manipulator) {
        sheet.SetTabText(manipulator, "Manipulator");
        // Techniques 3, 10, 11 and 13 get the encoder scan page, the others the pulse-echo scan
        // page.
        if (technique == 10 || technique == 11 || technique == 3 || technique == 13)
            sheet.AddPage(new CCfgEncScanPage);
        else
            sheet.AddPage(new CCfgPeScanPage);
    }
    // The camera scan page of techniques 5 and 12 comes with video tracking.
    const UTFn9 amp = *context->GetAmpColourTable();
    // Both tables are copied by value before the sheet opens. A pointer would follow the edits,
    // and the later Compare would find no difference.
    const UTFn9 depth = *context->GetDepthColourTable();
    {
        // The inner block gives the pointer state back as soon as the sheet closes, before the
        // possibly longer filtering and recolouring.
        const CursorStateKept cursor;
        sheet.DoModal();
    }
    bool filter = false;
    // Channels count from 1 up to and including the number of channels. Gate 1 of each is
    // compared; a channel without that gate or without a display entry is skipped.
    for (int n = 1; n <= context->GetNumChannels(); ++n) {
        UTFn7* channel = context->GetChannel(n);
        CUTGate* gate = channel ? channel->GetGate(1) : nullptr;
        PEGATEINFO* entry = m_Display.Gate(n);
        if (!gate || !entry)
            continue;
        // The low byte holds the threshold and 0x80 marks a gate or channel that is switched off,
        // so switching counts as a threshold change. A threshold of 40 (0x28) becomes 0xA8 when
        // the gate is disabled, differs from the stored 0x28 and sets flag 0x01.
        uint8_t threshold = uint8_t(gate->GetThreshold() & 0xFF);
        if (!gate->IsEnabled() || !channel->IsEnabled())
            threshold |= 0x80;
        if (threshold != entry->m_Threshold) {
            entry->m_Flags |= 0x01;
            entry->m_Threshold = threshold;
        }
        // Start and end have their own flags, 0x02 and 0x04, so an entry with both limits moved
        // carries 0x06. The new value is stored with the flag, otherwise the same difference would
        // be found again next time.
        if (gate->GetGateStart() != entry->m_Start) {
            entry->m_Flags |= 0x02;
            entry->m_Start = gate->GetGateStart();
        }
        if (gate->GetGateEnd() != entry->m_End) {
            entry->m_Flags |= 0x04;
            entry->m_End = gate->GetGateEnd();
        }
        // The entry's whole flag field is tested, so a flag still set from earlier also leads to
        // filtering, even if this sheet changed nothing in that gate.
        filter = filter || entry->m_Flags != 0;
    }
    // Filtering uses the gate values just stored in the display block and has to come before the
    // recolouring, which would otherwise show the peaks as the old gates left them.
    if (filter)
        doc->FilterPeaks(m_Display);
    // A colour table edit alone is enough for a redraw, but it does not need the peaks filtered
    // again.
    if (filter || context->GetAmpColourTable()->Compare(amp) != 0 ||
        context->GetDepthColourTable()->Compare(depth) != 0) {
        OnUpdate(nullptr, 1, nullptr);
        if (m_bCorrosion) {
            // The maximum goes back to its initial value of -1 before the statistics are
            // requested. The message is posted, so it is handled after this function has returned.
            m_MaxThickness = -1.0f;
            postMessage(this, vaxomsg::PeScanStats, 0, 0);
        }
    }
}

// ---- A-scans and thickness

void CPulseEchoView::OnDeleteAllAscans() {
    CPulseEchoDoc* doc = GetDocument();
    // The menu already disables the command during a scan, but it can also arrive as a posted
    // message, so the test is repeated here.
    if (!doc || HasScanThread())
        return;
    if (m_pAscanPane) {
        // The pane goes first; the deletion follows once it is closed.
        postMessage(this, WM_COMMAND, ID_PE_VIEW_ASCAN, 0);
        // Posted messages are handled in order: the first closes the pane, the second enters this
        // function again with the pane pointer null and goes on to the deletion.
        postMessage(this, WM_COMMAND, ID_PE_DELETE_ASCANS, 0);
        return;
    }
    // One lock covers both the peak grid and the A-scan store, so no other holder of the lock sees
    // one cleared and the other not. The grid is dealt with first.
    std::lock_guard<std::recursive_mutex> lock(m_Lock);
    int size[2];
    doc->GetGridSize(size);
    peview::deleteAllAscans(*doc->GetPeaks(), size[1]);
    doc->GetAscans()->DeleteAll();
}

// Changes the depths and nothing else: it takes no lock, does not mark the document as modified
// and does not redraw. OnAdjustThickness does these around the call, and another caller has to do
// the same. Without a document the count is 0.
int CPulseEchoView::AdjustThickness(float delta) {
    CPulseEchoDoc* doc = GetDocument();
    if (!doc)
        return 0;
    int size[2];
    doc->GetGridSize(size);
    return peview::adjustThickness(*doc->GetPeaks(), size[0], size[1], delta);
}

void CPulseEchoView::OnAdjustThickness() {
    CPulseEchoDoc* doc = GetDocument();
    if (!doc)
        return;
    CDlgPosition dlg(this);
    dlg.m_pCaption = "Adjust Thickness";
    dlg.m_pPrompt = "Value +/- (mm)";
    int answer;
    {
        const CursorStateKept cursor;
        answer = dlg.DoModal();
    }
    if (answer != IDOK)
        return;
    // atof reads the leading number and ignores what follows, so "1.5 mm" gives 1.5, while text
    // without a leading number gives 0. The rule function then decides whether the value is
    // applied.
    const float v = float(std::atof(dlg.m_strPosition.toLatin1().constData()));
    if (!peview::adjustApplies(v))
        return;
    int changed;
    {
        // The lock is taken after the dialog has closed and released before the redraw, so it is
        // held just for the change itself.
        std::lock_guard<std::recursive_mutex> lock(m_Lock);
        changed = AdjustThickness(v);
    }
    // When no depth changed, the document keeps its modified state and neither the image nor the
    // statistics are redone.
    if (changed == 0)
        return;
    doc->SetModified(TRUE, FALSE);
    // The depths are data, so hint 2 asks for a newly rendered image; recolouring with hint 1 is
    // for changed display settings.
    OnUpdate(nullptr, 2, nullptr);
    m_MaxThickness = -1.0f;
    postMessage(this, vaxomsg::PeScanStats, 0, 0);
}

// ---- zoom

void CPulseEchoView::panesFollowView() {
    // The rectangle is read back from the plot, so callers must set the new view there before they
    // call this. Both panes then cover the same cells as the C-scan.
    CRect v = m_CscanPlot.GetViewRect();
    if (m_pBscanPane)
        m_pBscanPane->SetSliceViewRect(&v);
    if (m_pDscanPane)
        m_pDscanPane->SetSliceViewRect(&v);
    updateScaleColours();
    update();
}

// The C-scan plot gets the scroll first. If it does not take it, the panes are not moved either,
// which keeps them in step with the plot.
BOOL CPulseEchoView::OnHScroll(UINT code, UINT pos, QScrollBar* bar) {
    if (!m_CscanPlot.OnHScroll(code, pos, bar))
        return FALSE;
    followScroll(true, code, pos);
    return TRUE;
}

BOOL CPulseEchoView::OnVScroll(UINT code, UINT pos, QScrollBar* bar) {
    if (!m_CscanPlot.OnVScroll(code, pos, bar))
        return FALSE;
    followScroll(false, code, pos);
    return TRUE;
}

void CPulseEchoView::followScroll(bool horizontal, UINT code, UINT pos) {
    // The pane that shares the scrolled axis moves along: the B-scan below for a horizontal
    // scroll, the D-scan at the right for a vertical one. The other pane keeps its axis and needs
    // work only if its content depends on the visible range.
    CPeSlice* along = horizontal ? m_pBscanPane : m_pDscanPane;
    CPeSlice* across = horizontal ? m_pDscanPane : m_pBscanPane;
    const int acrossType = horizontal ? m_Display.VertPaneType : m_Display.HorzPaneType;
    if (along) {
        if (horizontal)
            along->DoHScroll(code, pos);
        else
            along->DoVScroll(code, pos);
    }
    // A composite pane sums over the visible range, which the scroll just moved.
    if (across && acrossType >= pelayout::PaneComposite) {
        // Read after the plot has scrolled, so the sum is taken over the new range. Slice and
        // filled panes are left out because they show a single row or column.
        CRect now = m_CscanPlot.GetViewRect();
        across->PlotChanged(&now);
        across->InvalidatePlot();
    }
    update();
}

void CPulseEchoView::OnZoomIn() {
    // The new rectangle is computed from the current view and the plot's size, set in the plot and
    // then passed on by panesFollowView. Zooming out follows the same path with its own rule.
    CRect v = peview::zoomIn(m_CscanPlot.GetViewRect(), m_CscanPlot.PlotWidth(), m_CscanPlot.PlotHeight(),
                             (m_CscanPlot.GetStyle() & 0x2000) != 0);
    m_CscanPlot.SetViewRect(&v);
    panesFollowView();
}

void CPulseEchoView::OnZoomOut() {
    CRect v = peview::zoomOut(m_CscanPlot.GetViewRect(), m_CscanPlot.PlotWidth(), m_CscanPlot.PlotHeight());
    m_CscanPlot.SetViewRect(&v);
    panesFollowView();
}

void CPulseEchoView::OnFitToWindow() {
    m_CscanPlot.ScaleToFit();
    panesFollowView();
}

// ---- highlight

void CPulseEchoView::OnHighlight() {
    // The dialog opens with the range used last, which StartHighlight keeps even after the
    // flashing has stopped.
    CDlgHilite dlg(this, m_HighlightLow, m_HighlightHigh);
    // Apply starts the flashing while the dialog is still open. The callback belongs to the local
    // dialog object and so does not outlast this function.
    dlg.onApply = [this](float low, float high) { StartHighlight(low, high); };
    int answer;
    {
        const CursorStateKept cursor;
        answer = dlg.DoModal();
    }
    if (answer == IDOK) {
        StartHighlight(dlg.GetLower(), dlg.GetUpper());
    } else {
        // Leaving without OK also ends a highlight that Apply had started. Stopping just kills the
        // timer, so the plot is invalidated as well to get rid of marks still showing.
        StopHighlight();
        m_CscanPlot.InvalidatePlot();
        update();
    }
}

// The old timer goes first, so that two never run side by side. The range is stored because
// OnTimer paints again from the members, and the shown flag is set to match the marks just
// painted.
void CPulseEchoView::StartHighlight(float low, float high) {
    StopHighlight();
    m_HighlightLow = low;
    m_HighlightHigh = high;
    PaintHighlight(low, high);
    m_bHighlightShown = TRUE;
    m_nHighlightTimer = UINT(SetTimer(kPeHighlightTimer, 1000));
}

// Does not remove painted marks; that is up to the caller. The zero id also tells OnTimer that no
// highlight is running.
void CPulseEchoView::StopHighlight() {
    if (m_nHighlightTimer != 0)
        KillTimer(m_nHighlightTimer);
    m_nHighlightTimer = 0;
}

void CPulseEchoView::OnTimer(UINT_PTR id) {
    // Other timers, and a highlight tick that arrives after StopHighlight, go to the base class
    // and do not start the flashing again.
    if (id != kPeHighlightTimer || m_nHighlightTimer == 0) {
        CVAXOView::OnTimer(id);
        return;
    }
    // The timer is stopped during the work and set anew at the end, so a full second passes after
    // each repaint, however long the painting took.
    KillTimer(m_nHighlightTimer);
    // Marks painted at the start disappear on the first tick, return on the second and so on:
    // shown at 0 s, hidden at about 1 s, shown at about 2 s.
    m_bHighlightShown = !m_bHighlightShown;
    if (m_bHighlightShown)
        PaintHighlight(m_HighlightLow, m_HighlightHigh);
    else
        m_CscanPlot.InvalidatePlot();
    update();
    m_nHighlightTimer = UINT(SetTimer(kPeHighlightTimer, 1000));
}

void CPulseEchoView::PaintHighlight(float low, float high) {
    CPulseEchoDoc* doc = GetDocument();
    if (!doc || !m_pImage)
        return;
    // Held for the whole pass, because the grid rows are read directly and the scan worker works
    // on the same data under this lock.
    std::lock_guard<std::recursive_mutex> lock(m_Lock);
    UTFn4& grid = *doc->GetPeaks();
    const CRect v = m_CscanPlot.GetViewRect();
    // The view's left and right edges as real X positions. Together with the grid's X step they
    // let the row rule match peaks to view columns.
    const float x0 = m_CscanPlot.GetRealX(int(v.left)), x1 = m_CscanPlot.GetRealX(int(v.right));
    // One mark per view column: the view's own width, never more.
    std::vector<uint8_t> marks(size_t(std::max<LONG>(v.Width(), 0)));
    // Has to come before the marks, which are written into the plot's pixels one by one
    // afterwards.
    m_CscanPlot.FillPlot();
    for (int r = v.top; r < v.bottom; ++r) {
        // Rows the grid does not have, or in which the rule finds nothing to mark, are skipped
        // before any pixel is touched.
        UTFn3* line = grid.Get(r);
        if (!line || !peview::highlightMarks(*line, x0, x1, grid.m_XStep, low, high, marks))
            continue;
        for (size_t c = 0; c < marks.size(); ++c) {
            if (!marks[c])
                continue;
            // Marks are counted from the view's left edge, the cell from the grid's. With the view
            // starting at column 100, mark 5 belongs to cell 105.
            const CPoint cell(v.left + LONG(c), r);
            CRect pixels;
            m_CscanPlot.DataToDib(&cell, &pixels);
            // A cell can cover several pixels when zoomed in and can reach past the bitmap. The
            // rectangle is cut to the bitmap's bounds, with right and bottom exclusive, so no
            // pixel outside it is written.
            for (int y = std::max<LONG>(pixels.top, 0);
                 y < std::min<LONG>(pixels.bottom, m_CscanPlot.DibPixelHeight()); ++y)
                for (int x = std::max<LONG>(pixels.left, 0);
                     x < std::min<LONG>(pixels.right, m_CscanPlot.DibWidth()); ++x)
                    m_CscanPlot.SetPixelIndex(x, y, BYTE(cscan::kEmpty));
        }
    }
    update();
}

// ---- 3-D surface

void CPulseEchoView::On3dSurfacePlot() {
    CPulseEchoDoc* doc = GetDocument();
    CVAXOApp* app = CVAXOApp::GetVAXOApp();
    if (!doc || !app || !m_pImage)
        return;
    DocTemplate* tmpl = app->Get3DTemplate();
    if (!tmpl)
        return;
    // A surface window already open for this scan is recognised by its title and brought to the
    // front; no second one is made, and its points are not computed again.
    for (Document* other : tmpl->documents()) {
        if (!peview::isSurfaceOf(other->GetTitle(), doc->GetTitle()))
            continue;
        if (View* first = other->GetFirstView())
            if (ChildFrame* frame = first->GetParentFrame())
                frame->ActivateFrame();
        return;
    }
    C3DView* view = C3DView::Open3DWindow();
    if (!view)
        return;
    C3DDoc* surfaceDoc = view->GetDocument3D();
    if (!surfaceDoc)
        return;
    // The new document starts as unmodified.
    surfaceDoc->SetModified(FALSE, FALSE);
    const CRect v = m_CscanPlot.GetViewRect();
    std::vector<COLORREF> colours(256, 0xFFFFFF);
    // The surface takes its colours from the C-scan image's own palette, so both windows show the
    // same colour for the same palette index.
    for (int i = 0; i < 256; ++i)
        colours[size_t(i)] = m_pImage->GetClrTabColorRef(i);
    peview::Surface s;
    {
        // The lock covers the computation from the live grid. The result is a separate object, so
        // the 3-D window can be filled without holding up a lock holder.
        std::lock_guard<std::recursive_mutex> lock(m_Lock);
        s = peview::surface(*doc->GetPeaks(), v, *doc->GetUTContext()->GetDepthColourTable(), colours);
    }
    view->SetGridSize(s.w, s.h);
    // The view and its document must be given the same size before the points are copied. If the
    // document has no points afterwards, the user gets a message and the rest is skipped.
    C3DPoint* points = surfaceDoc->SetGridSize(s.w, s.h);
    if (!points || surfaceDoc->GetPoints().empty()) {
        messageBox(QStringLiteral("Can not allocate the data"), MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    // Bounded by both sizes, so a mismatch between the computed surface and the allocated points
    // cannot run past either one.
    for (size_t i = 0; i < s.points.size() && i < surfaceDoc->GetPoints().size(); ++i) {
        C3DPoint& p = surfaceDoc->GetPoints()[i];
        p.x = s.points[i].x;
        p.y = s.points[i].y;
        p.z = s.points[i].z;
        p.colour = s.points[i].colour;
    }
    view->SetExtents(float(s.w), s.heightScale, float(s.h));
    // The distance grows with the number of surface rows: 200 rows give -300.
    view->SetDistance(-1.5f * float(s.h));
    // The title is formed from this scan's title, and that is how the loop above finds the window
    // on the next call.
    surfaceDoc->SetTitle(peview::surfaceTitle(doc->GetTitle()));
    // Comes last, since the list is to be built from the points, extents and distance set before.
    view->BuildDisplayList();
}

// ---- indication list and read-outs

void CPulseEchoView::OnIndicationList() {
    m_bFlawList = !m_bFlawList;
    if (m_bFlawList) {
        auto* list = new CDlgMultiFlawList(this);
        list->onClosed = [this] {
            // Closed from its title bar: forgotten at once, deleted once by the view.
            m_bFlawList = FALSE;
            // The callback is run by the list itself, so deleting it at once would destroy an
            // object whose code is still running. deleteLater puts that off until control is back
            // in the event loop.
            if (QWidget* old = m_pFlawList.data())
                old->deleteLater();
            m_pFlawList = nullptr;
        };
        m_pFlawList = list;
        list->Activate();
    } else {
        // The QPointer is null if the window is already gone, and deleting null does nothing.
        delete m_pFlawList.data();
        m_pFlawList = nullptr;
    }
}

void CPulseEchoView::ShowReadOuts(int column, int row) {
    CPulseEchoDoc* doc = GetDocument();
    // Read-outs from the mouse are left alone during a scan.
    if (!doc || HasScanThread())
        return;
    std::lock_guard<std::recursive_mutex> lock(m_Lock);
    // The cast gives null when no list is open, so the peaks are then searched for the status bar
    // alone.
    auto* list = dynamic_cast<CDlgMultiFlawList*>(m_pFlawList.data());
    if (list)
        list->BeginUpdate();
    const float x = m_CscanPlot.GetRealX(column), y = m_CscanPlot.GetRealY(row);
    UTFn4& grid = *doc->GetPeaks();
    const UTFn2* shown = nullptr;
    // The search goes on through NextPeaksAtPoint without arguments, so its position is kept by
    // the grid. No other point search on this grid may start inside the loop.
    for (UTFn2* p = grid.FindPeaksAtPoint(column, row, PEAK_FILTERED); p; p = grid.NextPeaksAtPoint()) {
        // A peak needs at least one of the three flags to be listed or shown.
        if (!(p->m_Flags & (PEAK_HIT | PEAK_HIT2 | PEAK_NOSIGNAL)))
            continue;
        if (list)
            list->AddFlaw(p);
        // The list receives each accepted peak, the status bar the shallowest. With depths 8.2,
        // 5.1 and 5.1 the first 5.1 is kept, as an equal depth does not replace it.
        if (!shown || p->m_Depth < shown->m_Depth)
            shown = p;
    }
    if (list)
        list->EndUpdate();
    // Channel 0 stands for no peak at this point. The text functions are still called with it, so
    // values of the previous point do not stay in the status bar.
    const int channel = shown ? shown->m_ChannelID : 0;
    const UTFn7* chan = shown ? doc->GetUTContext()->GetChannel(channel) : nullptr;
    const int unit = chan ? chan->GetUnits() : 1;
    SetReadOut(62419, peview::depthText(channel, shown ? shown->m_Depth : 0.0f, unit,
                                        chan ? chan->GetUnitsText() : QString()));
    SetReadOut(62406, peview::ampText(channel, shown ? shown->m_Amplitude : 0));
    SetReadOut(62403, peview::chanText(channel));
    CItemList& items = m_CscanPlot.GetItemList();
    CPlotItem* c1 = items.Get(kPeCursor1);
    CPlotItem* c2 = items.Get(kPeCursor2);
    if (c1 && c2) {
        // The selected cursor is the one that moves, so its position comes from x and y, while the
        // other's is read from its stored data rectangle.
        const int k = c1->GetSelected() ? 1 : 2;
        const CFloatRect& other = (k == 1 ? c2 : c1)->GetDataRect();
        const peview::CursorTexts t = peview::cursorTexts(
            k, x, y, m_CscanPlot.GetRealX(other.left), m_CscanPlot.GetRealY(other.top), m_XUnits, m_YUnits);
        // Gives 62401 for cursor #1 and 62402 for #2, so the resting cursor's text stays.
        // Difference and area depend on both and are renewed each time.
        SetReadOut(62400 + UINT(k), t.pos);
        SetReadOut(62409, t.diff);
        SetReadOut(62410, t.area);
    } else {
        SetReadOut(62400, peview::positionText(x, y, m_XUnits, m_YUnits));
    }
    // Lets OnMouseMove skip the search while the mouse stays within the same cell.
    m_LastPoint[0] = column;
    m_LastPoint[1] = row;
}

// Offers the position to the C-scan first and to the panes if it is not over that plot. Over the
// C-scan it scrolls at the edges, moves the selected item, refreshes the read-outs and lets the
// slices follow, in that order, so later steps use the view as scrolled.
void CPulseEchoView::OnMouseMove(UINT flags, CPoint point) {
    if (!m_pImage)
        return;
    m_bFollow = m_bCursorCapture;
    if (!m_CscanPlot.OnMouseMove(flags, point)) {
        // An A-scan pane that accepts the position keeps it; the B-scan and D-scan panes are then
        // not asked.
        if (m_pAscanPane && m_pAscanPane->ShowCursor(flags, point))
            return;
        if (m_pBscanPane)
            m_pBscanPane->OnMouseMove(flags, point);
        if (m_pDscanPane)
            m_pDscanPane->OnMouseMove(flags, point);
        return;
    }
    if (m_bCursorCapture) {
        // At the plot's edges the view scrolls on by a quarter, at least one unit.
        const CRect& p = m_CscanPlot.GetPlotRect();
        CRect v = m_CscanPlot.GetViewRect();
        // The plot's right and bottom are exclusive, so the last pixel the confined mouse can
        // reach is one less, and that is the value the edge test gets.
        const int dx =
            peview::edgeStep(point.x, p.left, p.right - 1, v.left, v.right, m_CscanPlot.PlotWidth());
        const int dy =
            peview::edgeStep(point.y, p.top, p.bottom - 1, v.top, v.bottom, m_CscanPlot.PlotHeight());
        if (dx != 0 || dy != 0) {
            // Both sides move by the same step, so the view scrolls without changing its size.
            v.left += dx;
            v.right += dx;
            v.top += dy;
            v.bottom += dy;
            m_CscanPlot.SetTruncatedViewRect(&v);
            panesFollowView();
            // A composite B-scan sums over the visible rows and changes with a vertical step; a
            // composite D-scan sums over the columns and changes with a horizontal one.
            if (m_pBscanPane && dy != 0 && m_Display.HorzPaneType >= pelayout::PaneComposite) {
                CRect now = m_CscanPlot.GetViewRect();
                m_pBscanPane->PlotChanged(&now);
            }
            if (m_pDscanPane && dx != 0 && m_Display.VertPaneType >= pelayout::PaneComposite) {
                CRect now = m_CscanPlot.GetViewRect();
                m_pDscanPane->PlotChanged(&now);
            }
        }
    }
    CPoint cell;
    // Over the plot but outside its data there is no cell to read, so the item, the read-outs and
    // the slices stay as they are.
    if (!m_CscanPlot.ScrnToData(&point, &cell))
        return;
    bool moved = false;
    if (!HasScanThread())
        if (CPlotItem* selected = m_CscanPlot.GetItemList().GetSelected()) {
            // The item is placed in screen units and then converted to data units. The second step
            // matters because the cursor distances and the zoom area are taken from the data
            // rectangle.
            selected->SetPoint(point);
            selected->ScrnToData(nullptr, nullptr);
            m_CscanPlot.InvalidatePlot();
            moved = true;
        }
    // A moved item forces a refresh even within the same cell; otherwise one is made when the cell
    // changes.
    if (!HasScanThread() && (moved || cell.x != m_LastPoint[0] || cell.y != m_LastPoint[1]))
        ShowReadOuts(cell.x, cell.y);
    if (m_bFollow) {
        // The row slice is rebuilt only when the mouse enters another row, which saves work on
        // sideways moves. Composite panes are left out, as they depend on the visible range and
        // not on the mouse.
        if (m_pBscanPane &&
            (m_Display.HorzPaneType == pelayout::PaneSlice ||
             m_Display.HorzPaneType == pelayout::PaneFilled) &&
            cell.y != m_PaneRow) {
            m_PaneRow = cell.y;
            m_pBscanPane->BuildRowSlice(cell.y, -1);
        }
        if (m_pDscanPane &&
            (m_Display.VertPaneType == pelayout::PaneSlice ||
             m_Display.VertPaneType == pelayout::PaneFilled) &&
            cell.x != m_PaneColumn) {
            m_PaneColumn = cell.x;
            m_pDscanPane->BuildColumnSlice(cell.x, -1);
        }
        update();
    }
    m_LastPoint[0] = cell.x;
    m_LastPoint[1] = cell.y;
}

// ---- measuring cursors

namespace {
// Colour values are in blue-green-red order, so 0xFFFF00 is cyan and 0x00FF00 is green.
constexpr COLORREF kCursor1Colour = 0xFFFF00;
constexpr COLORREF kCursor2Colour = 0x00FF00;
constexpr UINT IDS_CURSORS_PROMPT = 62513;
constexpr UINT IDS_CURSORS_SWAP_PROMPT = 62514;
constexpr UINT IDS_ZOOM_FIRST_PROMPT = 62470;
constexpr UINT IDS_ZOOM_SECOND_PROMPT = 62471;
constexpr UINT IDS_MARKER_PROMPT = 62525;
constexpr UINT IDS_MARKER_PLACE_PROMPT = 62526;
const StringTableRegistrar kCursorPrompts{
    {IDS_CURSORS_PROMPT,
     "Move cursor using mouse/arrow keys, ENTER/Left-click for dual cursor (Zoom in/out using +/-)"},
    {IDS_CURSORS_SWAP_PROMPT, "ENTER/Left-click to swap cursors, ESC/Right-click to abort"},
    {IDS_ZOOM_FIRST_PROMPT, "Select the top-left of the area to zoom (use +/- keys to zoom in/out)"},
    {IDS_ZOOM_SECOND_PROMPT, "Select the bottom-right of the area to zoom (use +/- keys to zoom in/out)"},
    {IDS_MARKER_PROMPT,
     "Use mouse/cursor keys to position then left-click/Enter to add a new or edit an existing Marker"},
    {IDS_MARKER_PLACE_PROMPT,
     "Use mouse/cursor keys to position the marker then left-click/Enter (or Escape to cancel)"},
};
// With two cursors the single position pane 62400 gives way to one pane per cursor plus difference
// and area. The corrosion set adds three panes to the normal ones; endCapture picks which set
// returns.
const std::vector<UINT> kTwoCursorIndicators{0, 62403, 62419, 62406, 62401, 62402, 62409, 62410};
const std::vector<UINT> kNormalIndicators{0, 62403, 62419, 62406, 62400};
const std::vector<UINT> kCorrosionMapIndicators{0, 62423, 62425, 62424, 62403, 62419, 62406, 62400};
} // namespace

void CPulseEchoView::ClipCursorToPlot() {
    setCursor(Qt::BlankCursor);
    const CRect& p = m_CscanPlot.GetPlotRect();
    // The clip works in screen coordinates, so the plot's corner is mapped from the view. If the
    // window or plot moves, the clip has to be set again.
    const QRect screen(mapToGlobal(QPoint(p.left, p.top)), QSize(p.Width(), p.Height()));
    cursorclip::clipCursor(&screen);
    // This flag is more than a note about the clip: mouse moves scroll at the edges and lead the
    // slices while it is set, and clicks are taken as picks.
    m_bCursorCapture = TRUE;
}

void CPulseEchoView::ReleaseCursorClip() {
    cursorclip::clipCursor(nullptr);
    // Capture is given back only if this view holds it, so another window's capture is left alone.
    if (cursorclip::getCapture() == this)
        cursorclip::releaseCapture();
    unsetCursor();
    m_bCursorCapture = FALSE;
}

void CPulseEchoView::CentreCursor() {
    const CRect& p = m_CscanPlot.GetPlotRect();
    cursorclip::setCursorPos(mapToGlobal(QPoint((p.left + p.right) / 2, (p.top + p.bottom) / 2)));
}

void CPulseEchoView::startPick(int id, UINT prompt) {
    CItemList& items = m_CscanPlot.GetItemList();
    // Marker mode must end here, because OnLButtonDown would otherwise hand the clicks to
    // placeMarker and the pick would never advance.
    m_bMarkerMode = FALSE;
    // The second argument names the flag to clear. With earlier items deselected, the new cross is
    // the one OnMouseMove finds and drags.
    items.SetFlags(0, CPlotItem::Selected);
    auto* cross = new CItemCross(id, CItemCross::Crosshair, kCursor1Colour, 0);
    cross->SetSelected(TRUE);
    items.Add(cross);
    const CRect& p = m_CscanPlot.GetPlotRect();
    // The cross and the mouse start at the same middle point, so the cross does not jump on the
    // first move.
    CPoint at((p.left + p.right) / 2, (p.top + p.bottom) / 2);
    cross->SetPoint(at);
    cross->ScrnToData(nullptr, nullptr);
    CentreCursor();
    ClipCursorToPlot();
    CMfcStatusBar::SetStatusBarText(prompt);
    m_CscanPlot.InvalidatePlot();
    update();
}

void CPulseEchoView::OnCursors() {
    CItemList& items = m_CscanPlot.GetItemList();
    // Cursor #1 exists as long as the cursors are on, so its presence makes this command a toggle.
    if (items.Get(kPeCursor1)) {
        endCapture();
        return;
    }
    startPick(kPeCursor1, IDS_CURSORS_PROMPT);
}

void CPulseEchoView::OnZoomArea() {
    CItemList& items = m_CscanPlot.GetItemList();
    if (items.Get(kPeZoomArea)) {
        // Aborting takes the same path as a right click, so the clip, the items and the status
        // panes are restored in one place.
        OnRButtonDown(0, CPoint(0, 0));
        return;
    }
    startPick(kPeZoomArea, IDS_ZOOM_FIRST_PROMPT);
}

BOOL CPulseEchoView::MarkersAvailable() const {
    CPulseEchoDoc* doc = GetDocument();
    // Without a document the technique is -1, which fails the test below.
    const int technique = doc ? int(doc->GetUTContext()->GetTechnique()) : -1;
    if (technique != 5 && technique != 12)
        return FALSE;
    return const_cast<CVunScrollPlot&>(m_CscanPlot).GetItemList().Find(kPeCursor1, 65535) ? FALSE : TRUE;
}

void CPulseEchoView::OnMarkers() {
    if (!MarkersAvailable())
        return;
    m_bMarkerMode = !m_bMarkerMode;
    CItemList& items = m_CscanPlot.GetItemList();
    if (m_bMarkerMode) {
        // Clearing the static flag on the items frees them for picking; leaving marker mode sets
        // it again.
        items.SetFlags(0, CPlotItem::Static);
        CMfcStatusBar::SetStatusBarText(IDS_MARKER_PROMPT);
    } else {
        items.SetFlags(CPlotItem::Static, 0);
        CMfcStatusBar::SetDefaultHelp();
    }
}

// Finds the marker being placed, if there is one. Its selection is the sole record of which step
// placeMarker is in, so no separate flag has to be kept in step.
CItemTofdOverlay* CPulseEchoView::selectedOverlay() const {
    const CItemList& items = const_cast<CVunScrollPlot&>(m_CscanPlot).GetItemList();
    for (int k = 0; k < items.GetCount(); ++k)
        if (auto* overlay = dynamic_cast<CItemTofdOverlay*>(items.GetAt(k)); overlay && overlay->GetSelected())
            return overlay;
    return nullptr;
}

// Works in two steps. With no marker selected, a click picks one up or creates one and confines
// the mouse. With one selected, the next click stores it and opens its dialog, while the point (0,
// 0) cancels.
void CPulseEchoView::placeMarker(CPoint point) {
    CItemList& items = m_CscanPlot.GetItemList();
    CItemTofdOverlay* overlay = selectedOverlay();
    if (!overlay) {
        if (!m_CscanPlot.GetPlotRect().PtInRect(point))
            return;
        auto* hit = dynamic_cast<CItemTofdOverlay*>(items.HitTest(point));
        if (!hit) {
            // The id -1 marks a marker that has never been stored; the cancel branch below relies
            // on it to tell new ones from existing ones.
            auto* fresh = new CItemTofdOverlay(-1, CItemTofdOverlay::KindPoint, 0, 1);
            fresh->SetPlot(&m_CscanPlot);
            fresh->SetVisible(TRUE);
            fresh->SetSelected(TRUE);
            items.Add(fresh);
            CPoint at = point;
            fresh->SetPoint(at);
            fresh->ScrnToData(nullptr, nullptr);
        } else if (hit->GetKind() == CItemTofdOverlay::KindPoint) {
            hit->SetSelected(TRUE);
            const CRect& r = hit->GetScrnRect();
            // The mouse jumps to the marker's own position. Otherwise the marker would leap to
            // wherever inside it the user had clicked as soon as the mouse moved.
            cursorclip::setCursorPos(mapToGlobal(QPoint(r.left, r.top)));
        } else {
            cursorclip::setCursorPos(mapToGlobal(QPoint(0, 0)));
        }
        ClipCursorToPlot();
        CMfcStatusBar::SetStatusBarText(IDS_MARKER_PLACE_PROMPT);
        m_CscanPlot.InvalidatePlot();
        update();
        return;
    }
    // The mouse is freed before the dialog opens, as it would be unable to reach the dialog's
    // buttons while confined to the plot.
    ReleaseCursorClip();
    overlay->SetSelected(FALSE);
    CPulseEchoDoc* doc = GetDocument();
    CUTContext* context = doc ? doc->GetUTContext() : nullptr;
    if (point == CPoint(0, 0) || !context) {
        // Cancelled: a marker never stored goes, a stored one returns to its entry.
        if (overlay->GetID() < 0)
            items.Delete(overlay);
        else if (context)
            overlay->LoadFromMarker(*context, overlay->GetID());
    } else {
        if (overlay->SaveToMarker(*context)) {
            // Read after saving, since a new marker still had id -1 before.
            const int id = overlay->GetID();
            CUTMarker* marker = context->GetMarkerEntry(id);
            int answer = IDCANCEL;
            {
                CursorStateKept kept;
                CDlgCfgMarker dlg(marker, this);
                answer = dlg.DoModal();
            }
            if (answer == int(CDlgCfgMarker::IDC_DELETE)) {
                // The overlay object goes with its list entry and must not be used from here on;
                // the stored marker is then cleared as well.
                items.Delete(id);
                if (marker)
                    marker->Define(0);
            } else if (answer == IDOK) {
                overlay->LoadFromMarker(*context, id);
            }
        }
        // Calibration uses the markers, so it follows storing, editing and deleting alike. The
        // axis captions are read afresh after it, and hint 2 then renders a new image.
        doc->CalibrateVideoTracking(TRUE);
        GetAxisTitle();
        OnUpdate(nullptr, 2, nullptr);
    }
    m_CscanPlot.InvalidatePlot();
    CMfcStatusBar::SetStatusBarText(IDS_MARKER_PROMPT);
    update();
}

// Three uses share the left click and are tested in order: marker mode, then a zoom area pick,
// then the measuring cursors. Outside these a click does nothing here.
void CPulseEchoView::OnLButtonDown(UINT, CPoint point) {
    if (m_bMarkerMode) {
        placeMarker(point);
        return;
    }
    CItemList& items = m_CscanPlot.GetItemList();
    CPlotItem* c1 = items.Get(kPeCursor1);
    // Capture without cursor #1 means that a zoom area is being picked.
    if (m_bCursorCapture && !c1) {
        auto* area = dynamic_cast<CItemCross*>(items.Get(kPeZoomArea));
        if (!area)
            return;
        // The first click fixes one corner by turning the cross into a rectangle; the second finds
        // the rectangle type set and takes the area.
        if (!area->GetRectType()) {
            area->SetRectType(1);
            m_CscanPlot.InvalidatePlot();
            CentreCursor();
            ClipCursorToPlot();
            CMfcStatusBar::SetStatusBarText(IDS_ZOOM_SECOND_PROMPT);
        } else {
            CFloatRect data = area->GetDataRect();
            // Normalising swaps the sides where needed, so the corners may be picked in any order.
            // Two clicks on the same spot give an empty rectangle, which leaves the view
            // unchanged.
            data.NormalizeRect();
            CRect v = data.GetRect();
            if (!v.IsRectEmpty())
                m_CscanPlot.SetViewRect(&v);
            panesFollowView();
            OnRButtonDown(0, CPoint(0, 0));
        }
        update();
        return;
    }
    if (!m_bCursorCapture || !c1)
        return;
    CPlotItem* c2 = items.Get(kPeCursor2);
    if (!c2) {
        auto* cross = new CItemCross(kPeCursor2, CItemCross::Crosshair, kCursor2Colour, 0);
        cross->SetSelected(TRUE);
        // Cursor #2 starts where #1 stands and takes over the selection, so from now on the mouse
        // moves #2 while #1 stays put.
        const CRect& r = c1->GetScrnRect();
        CPoint at(r.left, r.top);
        items.Add(cross);
        cross->SetPoint(at);
        cross->ScrnToData(nullptr, nullptr);
        c1->SetSelected(FALSE);
        // Read before the new panes are installed, because 62400 is not among them. The text is
        // then written to the pane of cursor #1.
        const QString position = GetReadOut(62400);
        InstallIndicators(kTwoCursorIndicators);
        CMfcStatusBar::SetStatusBarColour(62401, kCursor1Colour, FALSE);
        CMfcStatusBar::SetStatusBarColour(62402, kCursor2Colour, FALSE);
        SetReadOut(62401, QStringLiteral("#1 ") + position);
        ClipCursorToPlot();
        CentreCursor();
        CMfcStatusBar::SetStatusBarText(IDS_CURSORS_SWAP_PROMPT);
    } else {
        // Kept first, since the next line overwrites it. One of the two cursors is selected at a
        // time, and the click passes the selection to the other.
        const BOOL first = c1->GetSelected();
        c1->SetSelected(!first);
        c2->SetSelected(first);
    }
    m_CscanPlot.InvalidatePlot();
    update();
}

void CPulseEchoView::OnRButtonDown(UINT, CPoint) {
    // In marker mode the point (0, 0) is the agreed sign for cancelling, so the real click
    // position is not passed on.
    if (m_bMarkerMode)
        OnLButtonDown(0, CPoint(0, 0));
    else if (m_bCursorCapture)
        endCapture();
}

void CPulseEchoView::OnCursorAccept() {
    if (m_bMarkerMode) {
        // Enter has no position of its own, so a marker is placed at the current mouse position.
        // The cursors and the zoom area take theirs from the items, and (0, 0) will do for them.
        const QPoint at = mapFromGlobal(cursorclip::getCursorPos());
        OnLButtonDown(0, CPoint(at.x(), at.y()));
    } else if (m_bCursorCapture)
        OnLButtonDown(0, CPoint(0, 0));
}

void CPulseEchoView::OnCursorCancel() {
    // During a scan Escape means stop, ahead of any pick. The command is sent, not posted, so it
    // has been handled when this returns.
    if (HasScanThread()) {
        sendMessage(this, WM_COMMAND, ID_SCAN_STOP, 0);
        return;
    }
    // Escape cancels a marker that is being placed but does not leave marker mode.
    if (m_bMarkerMode && selectedOverlay())
        OnLButtonDown(0, CPoint(0, 0));
    else if (m_bCursorCapture)
        OnRButtonDown(0, CPoint(0, 0));
}

void CPulseEchoView::endCapture() {
    ReleaseCursorClip();
    CItemList& items = m_CscanPlot.GetItemList();
    // Cursors and the zoom area are removed alike, so the one routine ends either kind of pick.
    for (int id : {kPeCursor1, kPeCursor2, kPeZoomArea})
        items.Delete(id);
    m_CscanPlot.InvalidatePlot();
    if (m_bCorrosion) {
        InstallIndicators(kCorrosionMapIndicators);
        // The corrosion panes have just been installed anew, so the statistics are requested again
        // to fill them.
        postMessage(this, vaxomsg::PeScanStats, 0, 0);
    } else {
        InstallIndicators(kNormalIndicators);
    }
    // The cursor colours belong to these two panes and are reset here, so they do not carry over
    // to later use.
    CMfcStatusBar::SetStatusBarColour(62401, 0xFFFFFFFF, TRUE);
    CMfcStatusBar::SetStatusBarColour(62402, 0xFFFFFFFF, TRUE);
    CMfcStatusBar::SetDefaultHelp();
    update();
}

void CPulseEchoView::mousePressEvent(QMouseEvent* e) {
    const QPoint p = e->position().toPoint();
    // The view acts on the press before the base class sees it. The flags go in as 0, as
    // OnLButtonDown and OnRButtonDown do not use them.
    if (e->button() == Qt::LeftButton)
        OnLButtonDown(0, CPoint(p.x(), p.y()));
    else if (e->button() == Qt::RightButton)
        OnRButtonDown(0, CPoint(p.x(), p.y()));
    CVAXOView::mousePressEvent(e);
}

void CPulseEchoView::mouseMoveEvent(QMouseEvent* e) {
    const QPoint p = e->position().toPoint();
    OnMouseMove(0, CPoint(p.x(), p.y()));
    CVAXOView::mouseMoveEvent(e);
}
