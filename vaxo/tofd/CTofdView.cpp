/*
 * Shows one TOFD record as an image with optional slices and a colour swatch, runs the scan that
 * fills it, and saves it. OnInitialUpdate picks the channel and either shows the samples or starts
 * a scan; the acquisition then reports through window messages handled here, up to OnScanTerm,
 * which stops it and asks what to do. OnUpdate is the common path to the screen: image, palette,
 * plot, then layout. m_Lock guards the record, image and plot, and the image must not be replaced
 * while the acquisition runs, because it writes straight into its pixels.
 */
#include "CTofdView.h"

#include "CItemTofdOverlay.h"
#include "CTofdAscanSlice.h"
#include "CTofdColourSwatch.h"
#include "CTofdDoc.h"
#include "CToolDialog.h"
#include "TofdDocRules.h"
#include "TofdImageRules.h"
#include "TofdLayoutRules.h"
#include "TofdSaveRules.h"
#include "TofdScanSetup.h"

#include "shell/CDlgEndOfScan.h"
#include "shell/CDlgScanPosnError.h"
#include "shell/CDocManagerEx.h"
#include "shell/CVAXOApp.h"
#include "shell/CVAXOFileObject.h"
#include "shell/PluginWrite.h"
#include "shell/VaxoMessages.h"

#include "outside/corvat/CUTContext.h"
#include "outside/corvat/CUTTofd.h"
#include "outside/quibo/CMotor.h"
#include "outside/quibo/CQuibo.h"

#include "outside/vunlib/CDC.h"
#include "outside/vunlib/CVunDIB.h"
#include "platform/ChildFrame.h"
#include "platform/CursorClip.h"
#include "platform/FileDialog.h"
#include "platform/MessageBox.h"
#include "platform/Profile.h"
#include "platform/SystemAwake.h"
#include "platform/WinApp.h"

#include "setora/devices/K9ZTComs.h"
#include "setora/framework/CCfgApp.h"
#include "setora/framework/CCfgMainFrame.h"
#include "setora/framework/CCmdLineApp.h"

#include <QCursor>
#include <QDir>
#include <QFileInfo>
#include <QPaintEvent>
#include <QPainter>
#include <QResizeEvent>

#include <cmath>
#include <cstdlib>
#include <cstring>

namespace {

// Plot styles: bars, rulers below and left, frame, paged bars; the slices' own.
constexpr UINT kPlotStyle = 0x1C4F;
constexpr UINT kHorzSliceStyle = 0x1A6A;
constexpr UINT kVertSliceStyle = 0x1655;
constexpr UINT kIntScalesStyle = 0x4000;
constexpr UINT kScrollBars = 0x3;
// Item ids of the tools.
constexpr int kFirstToolItem = 1000;
constexpr int kLastToolItem = 1070;

const std::vector<UINT> kScanIndicators{0, IDS_PANE_SCAN_POS, IDS_PANE_POS, IDS_PANE_AMP};

// GetSelectedArea's target when the caller passes null; the next such call overwrites it.
CRect g_sharedSelection;

// A plot's real range along one axis, and its ruler's caption, digits and extent over the plot's view.
void applyAxis(CVunScrollPlot& plot, const tofdlayout::Axis& axis, bool horizontal) {
    const CRect& view = plot.GetViewRect();
    CVunScale* scale = horizontal ? plot.GetHorzScaleCtrl() : plot.GetVertScaleCtrl();
    // The real range goes in first, because the scale's extent below is computed through GetRealX
    // and GetRealY. A plot without a ruler still gets its range.
    if (horizontal)
        plot.SetMinMaxRealX(axis.min, axis.max);
    else
        plot.SetMinMaxRealY(axis.min, axis.max);
    if (!scale)
        return;
    scale->SetCaption(axis.caption);
    scale->SetDigits(axis.digits);
    scale->ModifyStyle(CVunScale::Decimals, axis.digits != 0 ? UINT(CVunScale::Decimals) : 0u);
    if (horizontal)
        scale->SetExtent(plot.GetRealX(view.left), plot.GetRealX(view.right));
    else
        scale->SetExtent(plot.GetRealY(view.top), plot.GetRealY(view.bottom));
    scale->Invalidate(false);
}

} // namespace

CTofdView::CTofdView(QWidget* parent) : CVAXOView(parent) {
    m_Plot.SetParent(this);
    onMessage(vaxomsg::TofdTerm, [this](WPARAM w, LPARAM l) { return OnScanTerm(w, l); });
    onMessage(vaxomsg::TofdStall, [this](WPARAM w, LPARAM l) { return OnScanStall(w, l); });
    onMessage(TofdAcquisition::RefreshMessage(), [this](WPARAM w, LPARAM l) { return OnScanRefresh(w, l); });
    onMessage(CMfcThreadComm::GetMessage(), [this](WPARAM w, LPARAM l) { return OnThreadComm(w, l); });
    onCommand(ID_SCAN_STOP, [this] { OnScanStop(); });
    onCommand(ID_SCAN_PAUSE, [this] { OnScanPause(); });
    // The menu state follows the scan thread, so Stop and Pause are enabled exactly while there is
    // one.
    auto whileScanning = [this](CmdUI* ui) { ui->Enable(HasScanThread()); };
    onUpdateCommandUI(ID_SCAN_STOP, whileScanning);
    onUpdateCommandUI(ID_SCAN_PAUSE, whileScanning);
    // A scan starts from a settings window, never from a scan.
    onUpdateCommandUI(ID_SCAN_START, [](CmdUI* ui) { ui->Enable(FALSE); });
    // A running scan's buffer and files are not touched: no saving until it ends.
    auto notWhileScanning = [this](CmdUI* ui) {
        if (HasScanThread())
            ui->Enable(FALSE);
        else
            ui->ContinueRouting();
    };
    onUpdateCommandUI(ID_FILE_SAVE, notWhileScanning);
    onUpdateCommandUI(ID_FILE_SAVE_AS, notWhileScanning);
    for (UINT id : kTofdBufferCommands)
        onUpdateCommandUI(id, notWhileScanning);
    // The commands themselves refuse as well: a posted command skips the menu's update.
    onCommand(ID_FILE_SAVE, [this] {
        if (!HasScanThread())
            OnFileSave();
    });
    onCommand(ID_FILE_SAVE_AS, [this] {
        if (!HasScanThread())
            OnFileSaveAs();
    });
    onCommand(ID_FILE_PARTIAL_SAVE, [this] {
        if (!HasScanThread())
            OnPartialSave();
    });
    registerToolCommands();
    registerCursorCommands();
    registerOverlayCommands();
    registerJoinSplitCommands();
    registerGrooveCommands();
    registerPrintCommands();
    registerReportCommands();
    registerSurfaceCommands();
    registerExportCommands();
    registerProcessingCommands();
    registerViewCommands();
}

// OnDestroy does its work once, so this call is harmless after the window's own destruction; it
// stops the scan before it frees the image.
CTofdView::~CTofdView() {
    OnDestroy();
    StopScanThread();
}

CTofdDoc* CTofdView::GetDocument() const {
    return dynamic_cast<CTofdDoc*>(View::GetDocument());
}

CUTContext* CTofdView::GetContext() const {
    CTofdDoc* doc = GetDocument();
    return doc ? doc->GetUTContext() : nullptr;
}

bool CTofdView::hasScan() const {
    return tofddoc::holdsScan(m_pTofd);
}

CRect CTofdView::clientRect() const {
    return CRect(0, 0, width(), height());
}

void CTofdView::SetPaneText(UINT paneId, const QString& text) {
    SetReadOut(paneId, text);
}

float CTofdView::SampleToTime(float sample) const {
    if (!m_pTofd)
        return 0.0f;
    return tofdimage::sampleToTime(sample, m_pTofd->m_DigFreq, m_pTofd->m_FirstSampleTime);
}

// ---- first update

void CTofdView::OnInitialUpdate() {
    CTofdDoc* doc = GetDocument();
    if (!doc)
        return;
    CUTContext* context = doc->GetUTContext();
    CVAXOApp* app = CVAXOApp::GetVAXOApp();
    m_bGrooveAvailable = (app && app->GetProList().Find(kTaskGroove)) ? TRUE : FALSE;
    InstallIndicators(kTofdDefaultIndicators);
    m_ThreadComm.SetWnd(this);

    // Channel 0 means that none was found; the record then stays null and the view is shown empty.
    m_nChannel = short(tofddoc::chooseChannel(*context));
    UTFn7* channel = m_nChannel ? context->GetChannel(m_nChannel) : nullptr;
    m_pTofd = channel ? channel->GetTofdInfo() : nullptr;
    doc->SetAnalysisChannel(m_nChannel);

    const bool opened = m_pTofd && m_pTofd->m_pData;
    if (opened) {
        m_Plot.SetParent(this);
        loadOverlays();
        UTFn16* report = context->GetReport();
        if (report->GetText(UTFn16::kPlaceProcessing).isEmpty())
            report->SetText(UTFn16::kPlaceProcessing, m_pTofd->MakeProcessString());
        // All three values at exactly 0 are taken as "not stored", and the fast axis of the scan
        // information supplies them. One non-zero value keeps the record's own.
        if (m_pTofd->m_ScanStart == 0.0f && m_pTofd->m_ScanEnd == 0.0f && m_pTofd->m_ScanStep == 0.0f) {
            UTFn11* scan = context->GetScanInfo();
            if (const CUTScanAxis* fast = scan->GetAxis(scan->GetFastAxisNumber())) {
                m_pTofd->m_ScanStart = fast->GetStart();
                m_pTofd->m_ScanEnd = fast->GetEnd();
                m_pTofd->m_ScanStep = fast->GetStepSize();
            }
        }
    } else if (m_pTofd && doc->IsScanStart()) {
        // The close is posted, not done here, because the view is still inside its first update.
        // The non-zero 255 sends OnScanTerm down the path that closes without a save question.
        if (StartScan() != 0) {
            // The end handler closes the frame.
            postMessage(this, vaxomsg::TofdTerm, 255, 0);
            return;
        }
        update();
    }
    // Anything else without samples is shown empty and starts nothing.

    doc->FillReportVelocities();
    // Has to come before the units are chosen: it may set TOFD_DEPTH_KNOWN, which turns the
    // vertical axis from time to distance.
    fillMissingRecordValues();
    if (m_pTofd) {
        m_nHorzUnits = tofdlayout::UnitDistance;
        m_nVertUnits = (m_pTofd->m_ProcessFlags & (TOFD_LINEAR | TOFD_DEPTH_KNOWN)) ? tofdlayout::UnitDistance
                                                                                    : tofdlayout::UnitTime;
    }
    m_hScanWnd = this;
    // Read before OnUpdate, since creating the plot already uses m_bIntScales.
    readProfileFlags();
    OnUpdate(this, 0, nullptr);
    CalcFrameMargins();

    if (opened || !doc->IsScanStart()) {
        // The changes above are not edits.
        doc->SetCRC(context->CRC());
        doc->SetModified(FALSE, FALSE);
    } else {
        doc->SetModified(TRUE, TRUE);
    }
    if (m_bReleasePending) {
        // Laid out: the worker begins and the hardware starts.
        m_bReleasePending = FALSE;
        // StartScan leaves the worker waiting and m_bReleasePending set. Releasing it here, after
        // OnUpdate, means that the plot exists before the first columns arrive.
        m_Acq.Release();
        if (CQuibo* hw = scanHardware())
            hw->Start(-1, -1, 1);
    }
}

void CTofdView::loadOverlays() {
    CUTContext* context = GetContext();
    if (!context)
        return;
    for (int k = 0; k < context->GetMarkerEntries(); ++k) {
        auto* item = new CItemTofdOverlay;
        // The plot is set before loading. An item that fails to load is deleted here; a loaded one
        // is handed to the plot's item list.
        item->SetPlot(&m_Plot);
        if (item->LoadFromMarker(*context, k))
            m_Plot.GetItemList().Add(item);
        else
            delete item;
    }
}

void CTofdView::fillMissingRecordValues() {
    CUTContext* context = GetContext();
    if (!m_pTofd || !context)
        return;
    const UTFn7* channel = context->GetChannel(m_nChannel);
    const CUTGate* gate1 = channel ? channel->GetGate(1) : nullptr;
    // Gate 1 stands in for the depth range when the record has none. A gate in GATE_US units is
    // passed over, because its start and end would be times and not depths.
    if (m_pTofd->m_DepthStart == 0.0f && m_pTofd->m_DepthEnd == 0.0f && channel &&
        channel->GetUnits() != GATE_US && gate1) {
        m_pTofd->m_DepthStart = gate1->GetGateStart();
        m_pTofd->m_DepthEnd = gate1->GetGateEnd();
        m_pTofd->m_ProcessFlags |= TOFD_DEPTH_KNOWN;
        // The first sample's time is replaced as well, so that time and depth start at the same
        // gate edge.
        m_pTofd->m_FirstSampleTime = tofdimage::gateStartToTime(gate1->GetGateStart(), m_pTofd->m_Velocity);
    }
}

void CTofdView::readProfileFlags() {
    // The second number of each call is the value used when the profile has no entry: filled
    // echodynamics are off and the other four are on.
    const QString s = QStringLiteral("Settings");
    m_bFillEchodyn = Profile::getInt(s, QStringLiteral("FillEchodyn"), 0);
    m_bIntScales = Profile::getInt(s, QStringLiteral("IntScales"), 1);
    m_bDeltaShift = Profile::getInt(s, QStringLiteral("DeltaShift"), 1);
    m_bInterpolate = Profile::getInt(s, QStringLiteral("InterpolateTofd"), 1);
    m_bCursorMemDC = Profile::getInt(s, QStringLiteral("CursorMemDC"), 1);
}

CQuibo* CTofdView::scanHardware() const {
    if (m_pScanHw)
        return m_pScanHw;
    CCfgApp* app = CCfgApp::GetApp();
    return app ? app->GetHw(0) : nullptr;
}

CMotor* CTofdView::scanMotor() const {
    // When the hardware was set on the view, its motor is used even if null, so another system's
    // motor is never driven along with it.
    if (m_pScanHw)
        return m_pScanMotor;
    CCfgApp* app = CCfgApp::GetApp();
    return app ? app->GetMotor() : nullptr;
}

// Returns 0 when the scan was started, 1 when there is nothing to scan, 2 when a step failed, -1
// when the operator declined the start position, and otherwise the hardware's error code. The
// caller treats every non-zero value alike and closes the frame. Nothing is acquired yet on
// return: OnInitialUpdate releases the worker.
short CTofdView::StartScan() {
    CUTContext* context = GetContext();
    if (!context || !m_pTofd)
        return 1;
    UTFn7* channel = m_nChannel ? context->GetChannel(m_nChannel) : nullptr;
    tofdscan::TofdScanPlan plan;
    const tofdscan::PlanResult planned = tofdscan::MakePlan(*context, channel, plan);
    if (planned == tofdscan::kNoChannel)
        return 1;
    if (planned != tofdscan::kOk) {
        messageBox(tofdscan::PlanMessage(planned, &plan), MB_OK | MB_ICONSTOP);
        return 2;
    }
    // Analysis-only: nothing to acquire from.
    CQuibo* hw = scanHardware();
    if (!hw)
        return 2;
    hw->Disarm();
    CMotor* motor = scanMotor();
    if (motor && !motor->Configure(context, -1))
        motor = nullptr;

    if (plan.IsMotorised()) {
        CDlgScanPosnError check(context, USHORT(plan.scanAxis), this);
        // The dialog opens just when the axis is not at the scan start already.
        if (!check.IsAtScanStart() && check.DoModal() != IDOK)
            return -1;
        m_nMotorAxis = plan.manipAxis;
    } else {
        hw->PresetEncoder(plan.encoder, plan.presetCounts);
        // -1 marks a scan without a motor axis; the Goto further down tests for it.
        m_nMotorAxis = -1;
    }
    m_nMotorTarget = plan.motorTarget;

    tofdscan::ApplyToAxis(*context, plan);
    // Held while the sample buffer is replaced and the record filled, so drawing does not meet a
    // half-changed record. It is let go before ConfigureScan, whose failure can open a message
    // box. The early returns in between release it through the lock object.
    std::unique_lock<std::recursive_mutex> lock(m_Lock);
    if (!m_pTofd->AllocSamples(plan.numAscans, plan.numSamples) || !m_pTofd->m_pData)
        return 2;
    tofdscan::FillRecord(*m_pTofd, plan, *channel, *context);
    CCfgMainFrame* mainFrame = CCfgMainFrame::GetMainFrame();
    // Remembered now for two uses: without the A-scan bar its gates are disabled before the
    // hardware is configured, and with it the live display starts after the scan.
    const bool liveAscan = mainFrame && mainFrame->IsAscanBarVisible();
    if (mainFrame && !liveAscan)
        tofdscan::DisableLiveAscanGates(*context);
    lock.unlock();

    if (!hw->ConfigureScan(context)) {
        // The code is the low 16 bits: 0x00020005 gives 5. When they are 0 the start continues,
        // since 0 as a result would mean "started".
        const int code = hw->GetError() & 0xFFFF;
        if (code != 0) {
            const QString text = tofdscan::HardwareErrorMessage(hw->GetError(), hw->GetErrorText());
            if (!text.isEmpty())
                messageBox(text, MB_OK | MB_ICONSTOP);
            return short(code);
        }
    }

    lock.lock();
    // The image the worker paints into: one byte per A-scan in a row; columns
    // not yet acquired show the ramp's end (the record is still empty: nothing to build from it).
    delete m_pImage;
    m_pImage = new CVunDIB;
    // Made in the ramp's end at once rather than filled again (the rebuild's background comes back).
    const BYTE background = m_pImage->GetBackground();
    m_pImage->SetBackground(BYTE(tofdimage::kRampLast));
    const BOOL made = m_pImage->Create(plan.numAscans, plan.numSamples);
    m_pImage->SetBackground(background);
    if (!made || !m_pImage->GetBitsAddress())
        return 2;
    BuildPalette(m_pImage, 0, 0);
    m_Plot.SetDrawMode(CVunScrollPlot::ColumnPerPixel);
    SetReadOut(IDS_PANE_SCAN_POS, QString()); // not the last scan's
    InstallIndicators(kScanIndicators);
    m_hScanWnd = this;

    TofdAcquisition::Config cfg;
    cfg.hw = hw;
    cfg.motor = motor;
    cfg.context = context;
    cfg.record = m_pTofd;
    // A plain pointer into m_pImage, so that image has to outlive the acquisition. Rows are
    // numAscans bytes apart without padding, the layout that BuildImage(FALSE) and
    // CompleteScanImage also use.
    cfg.pixels = m_pImage->GetBitsAddress();
    cfg.stride = plan.numAscans;
    cfg.target = this;
    cfg.plan = plan;
    cfg.motorAxis = m_nMotorAxis;
    cfg.motorTarget = m_nMotorTarget;
    cfg.stall = &m_StallHandler;
    cfg.status = &m_ThreadComm;
    // The flags and counters of an earlier scan are cleared before the worker can read or raise
    // them.
    m_bStop = 0;
    m_bPause = 0;
    m_nColumnRefreshes = 0;
    m_nEndChoice = 0;
    m_bTrimAtEnd = FALSE;
    m_Acq.SetViewActive(m_bActive != FALSE);
    if (!m_Acq.Start(cfg))
        return 2;
    // Set after Start has succeeded, so a failed start leaves nothing to release.
    m_bReleasePending = TRUE;
    if (m_nMotorAxis != -1 && motor)
        motor->Goto(m_nMotorAxis, m_nMotorTarget);
    lock.unlock();
    holdAwake(true);
    if (liveAscan)
        mainFrame->StartLiveAscan(1);
    return 0;
}

void CTofdView::holdAwake(bool on) {
    // Repeated calls with the same value do nothing, which keeps each Hold paired with one Release
    // although StopScanThread may run several times.
    if (on == m_bAwakeHeld)
        return;
    m_bAwakeHeld = on;
    if (on)
        systemawake::Hold("A scan is running");
    else
        systemawake::Release();
}

// May be called with no scan running. The acquisition is stopped first, then the view's own thread
// if there is one, which is joined before its object is deleted.
void CTofdView::StopScanThread() {
    m_Acq.Stop();
    holdAwake(false);
    m_bReleasePending = FALSE;
    if (!m_pScanThread)
        return;
    m_bStop = 1;
    if (m_pScanThread->joinable())
        m_pScanThread->join();
    delete m_pScanThread;
    m_pScanThread = nullptr;
}

LRESULT CTofdView::OnScanTerm(WPARAM wParam, LPARAM) {
    if (CCfgMainFrame* frame = CCfgMainFrame::GetMainFrame())
        frame->SetScanningFlag(FALSE);
    CTofdDoc* doc = GetDocument();
    // Non-zero means that the start failed. Retaking the CRC and clearing the modified state keep
    // the close from asking to save an empty scan.
    if (wParam != 0) {
        // Nothing was acquired: the frame closes without asking to save the new document.
        StopScanThread();
        if (doc) {
            doc->SetCRC(doc->GetUTContext()->CRC());
            doc->SetModified(FALSE, FALSE);
        }
        if (ChildFrame* frame = GetParentFrame())
            frame->OnClose();
        return 0;
    }
    if (!HasScanThread())
        return 0; // a late or repeated end message
    if (doc)
        doc->SetModified(TRUE, TRUE);
    // Everything below changes the record or the image, so the worker has to be gone first.
    StopScanThread();
    // Set when the operator ended the scan from the pause question. The flag is cleared first, so
    // the trimming happens once.
    if (m_bTrimAtEnd) {
        m_bTrimAtEnd = FALSE;
        TrimEmptyAscans(FALSE);
    }

    CCfgMainFrame* mainFrame = CCfgMainFrame::GetMainFrame();
    CUTContext* context = GetContext();
    if (mainFrame && context && context->GetSystemInfo()->GetAscanDuringScan()) {
        mainFrame->StopLiveAscan();
        if (mainFrame->IsAscanBarVisible())
            mainFrame->OnViewAscanBar();
    }
    if (CQuibo* hw = scanHardware())
        hw->PowerDown();

    {
        // Draw mode, fit and indicators go back from scanning to viewing in one step. The block
        // ends before the dialog, so the lock is not held while it waits for an answer.
        std::lock_guard<std::recursive_mutex> lock(m_Lock);
        m_bReverseShown = FALSE;
        m_Plot.SetDrawMode(0);
        m_Plot.ScaleToFit();
        InstallIndicators(kTofdDefaultIndicators);
        if (CVunScale* scale = m_Plot.GetHorzScaleCtrl())
            scale->Marker(FALSE);
    }
    // Tells the OnUpdate below to finish the image the worker painted instead of building it
    // again; OnUpdate clears the flag.
    m_bKeepScanImage = TRUE;
    OnUpdate(this, 1, nullptr);
    update();

    // This call just tests for empty A-scans. The dialog receives TRUE when there are none to cut
    // off.
    CDlgEndOfScan dlg(TrimEmptyAscans(TRUE) ? FALSE : TRUE, this);
    m_nEndChoice = dlg.DoModal();
    if (m_nEndChoice == CDlgEndOfScan::IDC_CLOSE) {
        // Close throws the scan away, so the document is marked unchanged to skip the save
        // question.
        if (doc) {
            doc->SetCRC(doc->GetUTContext()->CRC());
            doc->SetModified(FALSE, FALSE);
        }
        if (ChildFrame* frame = GetParentFrame())
            frame->OnClose();
        return 0;
    }
    // Done before the save is posted, so the file holds the shortened record.
    if (dlg.m_bTruncate)
        TrimEmptyAscans(FALSE);
    if (m_nEndChoice == CDlgEndOfScan::IDC_SAVE) {
        // With a capture running, plain Save leads to captureSave, which needs no file dialog;
        // otherwise Save As asks for a name. The command is posted, so it runs after this handler
        // has returned.
        CCfgApp* app = CCfgApp::GetApp();
        const bool capturing = app && app->GetK9ZT() && app->GetK9ZT()->IsCapturing();
        postMessage(this, WM_COMMAND, capturing ? ID_FILE_SAVE : ID_FILE_SAVE_AS);
    }
    // Analysis leaves the unsaved scan open.
    return 0;
}

// With testing set it reports whether there is something to trim and leaves the display alone;
// otherwise it shortens the record and rebuilds image and plot.
BOOL CTofdView::TrimEmptyAscans(BOOL testing) {
    CUTContext* context = GetContext();
    if (!m_pTofd || !context)
        return FALSE;
    UTFn11* scan = context->GetScanInfo();
    CUTScanAxis* fast = scan ? scan->GetAxis(scan->GetFastAxisNumber()) : nullptr;
    BOOL trimmed = FALSE;
    {
        std::lock_guard<std::recursive_mutex> lock(m_Lock);
        trimmed = tofdsave::TrimEmptyAscans(*m_pTofd, fast, testing);
    }
    // During a scan the plot keeps showing the worker's image; the end of the
    // scan rebuilds both for the trimmed record.
    if (trimmed && !testing && !HasScanThread())
        OnUpdate(this, 1, nullptr);
    return trimmed;
}

// ---- saving

void CTofdView::MakeProcessedName(QString& name, uint32_t flags) const {
    // An empty name stands for the document's path, or its title when it has never been saved; the
    // flags are then worked into it.
    if (name.isEmpty()) {
        if (CTofdDoc* doc = GetDocument())
            name = doc->GetPathName().isEmpty() ? doc->GetTitle() : doc->GetPathName();
    }
    name = tofdsave::MakeProcessedName(name, flags);
}

CRect CTofdView::visibleDataRect() const {
    // Before the plot exists there is no visible part, so the whole record counts as visible, or
    // an empty rectangle without samples.
    if (!m_bPlotCreated)
        return hasScan() ? CRect(0, 0, m_pTofd->m_NumAscans, m_pTofd->m_NumSamples) : CRect();
    return m_Plot.GetViewRect();
}

CUTScanAxis* CTofdView::fastAxis() const {
    CUTContext* context = GetContext();
    UTFn11* scan = context ? context->GetScanInfo() : nullptr;
    return scan ? scan->GetAxis(scan->GetFastAxisNumber()) : nullptr;
}

BOOL CTofdView::WriteCsv(const QString& path, const CRect* area) const {
    if (!m_pTofd)
        return FALSE;
    return tofdsave::WriteCsv(path, *m_pTofd, area ? *area : visibleDataRect());
}

void CTofdView::captureSave(K9ZTComs& link) {
    CTofdDoc* doc = GetDocument();
    // The request is answered either way, so the next "CAPTURE" starts a new scan.
    link.Capture(0);
    if (!doc)
        return;
    const QString path = K9ZTComs::GetScanFile();
    const QFileInfo info(path);
    QDir().mkpath(info.absolutePath());
    // The two writes are chained: the CSV is tried when the scan file succeeded and the setting,
    // on by default, asks for it. A failed CSV counts as a failed capture. It keeps the scan's
    // name up to the last dot, so a.b.scn goes with a.b.csv.
    bool ok = doc->SaveFile(path) != FALSE;
    if (ok && Profile::getInt(QStringLiteral("K9ZT"), QStringLiteral("CSV"), 1) != 0)
        ok = WriteCsv(info.dir().filePath(info.completeBaseName() + QStringLiteral(".csv"))) != FALSE;
    if (!ok) {
        // The scan stays open and modified for a save by hand; the peer hears nothing.
        K9ZTComs::Log("Unable to save the captured scan to %s", qPrintable(path));
        messageBox(IDS_UNABLE_TO_SAVE, MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    // Reached with everything written: the document is marked saved first, so the posted close
    // does not ask, and the peer hears of completion after the files exist.
    doc->SetModified(FALSE, TRUE);
    link.Complete();
    postMessage(this, WM_COMMAND, ID_FILE_CLOSE);
}

BOOL CTofdView::OnFileSave() {
    CTofdDoc* doc = GetDocument();
    if (!doc)
        return FALSE;
    CCfgApp* app = CCfgApp::GetApp();
    K9ZTComs* link = app ? app->GetK9ZT() : nullptr;
    // A capture comes before the format checks, because its path is given by the link and not by
    // the document.
    if (link && link->IsConnected() && link->IsCapturing()) {
        captureSave(*link);
        // captureSave returns nothing; a document still modified means that it failed.
        return doc->IsModified() ? FALSE : TRUE;
    }
    CFileObject* object = doc->GetFileObject();
    if (object && !dynamic_cast<CVAXOFileObject*>(object)) {
        // A foreign file is not written back in its own format: Save As, proposing the base name.
        const QString title = doc->GetTitle();
        // plate.abc becomes plate, and a title without a dot stays whole. Save As builds its
        // proposal from it when the document has no path.
        const qsizetype dot = title.lastIndexOf(QLatin1Char('.'));
        if (dot >= 0)
            doc->SetTitle(title.left(dot));
        return OnFileSaveAs();
    }
    const QString path = doc->GetPathName();
    if (path.isEmpty())
        return OnFileSaveAs();
    return saveOwnFormat(*doc, path);
}

BOOL CTofdView::saveOwnFormat(CTofdDoc& doc, const QString& path) {
    // A TRUE answer here ends the save with nothing written.
    if (doc.ConfirmOverwriteImported(path, TRUE))
        return FALSE;
    if (!doc.SaveFile(path)) {
        messageBox(IDS_UNABLE_TO_SAVE, MB_OK | MB_ICONEXCLAMATION);
        return FALSE;
    }
    // The modified state and the path change after a successful write, so a failure leaves the
    // document under its former name and still unsaved.
    doc.SetModified(FALSE, FALSE);
    doc.SetPathName(path, TRUE);
    return TRUE;
}

BOOL CTofdView::OnFileSaveAs() {
    CTofdDoc* doc = GetDocument();
    CDocManagerEx* manager = CDocManagerEx::GetDocManager();
    if (!doc || !manager)
        return FALSE;
    // Left empty on purpose of the call below, which then proposes the document's path or title.
    QString name;
    MakeProcessedName(name, 0);
    if (!manager->DoPromptFileName(name, QStringLiteral("Save As"), kSaveAsPromptFlags, FALSE,
                                   doc->GetDocTemplate()))
        return FALSE;
    if (CFileObject* object = manager->GetCurFileObject()) {
        // The plug-in writes its format; the document stays the file it was.
        return WriteWithPlugin(*object, name, doc->GetUTContext(), 1);
    }
    // The document is now a file of the program's own format.
    if (!saveOwnFormat(*doc, name))
        return FALSE;
    // Cleared after the save has succeeded. From now on OnFileSave finds no foreign format and
    // writes to the path directly.
    doc->SetFileObject(nullptr);
    return TRUE;
}

// Cuts the record in memory to the area and saves it under a new name; the open document becomes
// the part. It refuses during a scan, since the worker writes to the same record.
BOOL CTofdView::PartialSave(const CRect& area) {
    CTofdDoc* doc = GetDocument();
    CUTContext* context = GetContext();
    if (!doc || !context || !hasScan() || HasScanThread())
        return FALSE;
    QString name;
    MakeProcessedName(name, kPartialSaveFlag);
    FileDialogCall call;
    call.title = QStringLiteral("Partial Save As");
    call.fileName = name;
    call.filters = nameFiltersFromPairs(QStringLiteral("Scan File (*.scn)|*.SCN|All files (*.*)|*.*||"));
    call.defaultSuffix = QStringLiteral("scn");
    // Asked before anything is cut, so cancelling leaves the scan whole.
    if (!runFileDialog(call))
        return FALSE;
    UTFn7* channel = m_nChannel ? context->GetChannel(m_nChannel) : nullptr;
    {
        std::lock_guard<std::recursive_mutex> lock(m_Lock);
        if (!tofdsave::PartialSave(*m_pTofd, channel, fastAxis(), area)) {
            messageBox(QStringLiteral("The area to save holds no data."), MB_OK | MB_ICONEXCLAMATION);
            return FALSE;
        }
    }
    // The processing text is made again, because the cut has changed the record it describes.
    if (UTFn16* report = context->GetReport())
        report->SetText(UTFn16::kPlaceProcessing, m_pTofd->MakeProcessString());
    OnUpdate(this, 1, nullptr);
    update();
    // The part is a scan file of the program's own format, whatever the whole was read from.
    doc->SetFileObject(nullptr);
    // The new path is set before OnFileSave, which then writes there and not over the whole scan.
    // If that write fails, the document stays marked as modified.
    doc->SetModified(TRUE, FALSE);
    doc->SetPathName(call.fileName, TRUE);
    OnFileSave();
    return TRUE;
}

LRESULT CTofdView::OnScanRefresh(WPARAM wParam, LPARAM lParam) {
    const TofdRefresh r = TofdAcquisition::DecodeRefresh(wParam, lParam);
    std::lock_guard<std::recursive_mutex> lock(m_Lock);
    // Refresh messages can still be queued when the scan has ended or before the plot exists; they
    // are dropped.
    if (!m_Acq.HasThread() || !hasScan() || !m_bPlotCreated)
        return 0;
    if (r.hasColumns && r.end > r.first) {
        ++m_nColumnRefreshes;
        CRect view = m_Plot.GetViewRect();
        // The view follows the scan in half-width steps. With columns 0 to 200 shown and a refresh
        // ending at 201, it moves by 100 to show 100 to 300, so most refreshes need no scrolling.
        // A scan running backwards moves it the other way.
        const int shift = view.Width() / 2;
        if (r.end > view.right && shift > 0) {
            view.OffsetRect(shift, 0);
            m_Plot.SetTruncatedViewRect(&view);
            m_Plot.FillPlot();
        } else if (r.first < view.left && shift > 0) {
            view.OffsetRect(-shift, 0);
            m_Plot.SetTruncatedViewRect(&view);
            m_Plot.FillPlot();
        } else if (m_Plot.GetDrawMode() != 0) {
            // Nothing scrolled, so filling the new columns over the full depth is enough.
            CRect changed(r.first, 0, r.end, m_pTofd->m_NumSamples);
            m_Plot.FillPartialPlot(changed);
        } else {
            m_Plot.FillPlot();
        }
        m_Plot.InvalidatePlot();
    }
    if (r.reverse)
        m_bReverseShown = TRUE;
    else if (r.reverseCleared || m_bReverseShown)
        m_bReverseShown = FALSE;
    // The ruler's marker follows the scan position in the view that is active; the image above is
    // updated in either case.
    if (m_bActive) {
        if (CVunScale* scale = m_Plot.GetHorzScaleCtrl()) {
            tofdlayout::AxisInputs in;
            in.ascans = m_pTofd->m_NumAscans;
            in.scanStart = m_pTofd->m_ScanStart;
            in.scanEnd = m_pTofd->m_ScanEnd;
            scale->SetMarker(tofdlayout::scanMarkerValue(m_nHorzUnits, in, r.position));
            scale->Marker(TRUE);
        }
    }
    update();
    return 0;
}

LRESULT CTofdView::OnThreadComm(WPARAM wParam, LPARAM lParam) {
    // A text meant for the scanning panes never lands in another window's panes.
    if (!HasScanThread() || !m_bActive || !IsActiveView()) {
        // The waiting text is thrown away, so it does not turn up when the view becomes active
        // later.
        m_ThreadComm.DeleteContents();
        return 0;
    }
    const LRESULT result = m_ThreadComm.ProcessThreadCommMsg(wParam, lParam);
    TakeReadOutsFromBar();
    return result;
}

LRESULT CTofdView::OnScanStall(WPARAM wParam, LPARAM) {
    if (!HasScanThread())
        return 0;
    {
        std::lock_guard<std::recursive_mutex> lock(m_Lock);
        // The lock is taken for the pause, let go while the prompt is open, and taken again for
        // the answer, so the window can still repaint behind the prompt. A non-zero answer
        // resumes; 0 stops the scan.
        m_Acq.SetPause(true);
    }
    const int answer = m_StallHandler.PromptStall(int(wParam));
    std::lock_guard<std::recursive_mutex> lock(m_Lock);
    if (answer)
        m_Acq.SetPause(false);
    else
        m_Acq.SetStop();
    return 0;
}

void CTofdView::OnScanPause() {
    if (!m_Acq.HasThread())
        return;
    CQuibo* hw = scanHardware();
    {
        std::lock_guard<std::recursive_mutex> lock(m_Lock);
        // Paused before the power goes off, so the worker is told to hold before the hardware
        // leaves it.
        m_Acq.SetPause(true);
        if (hw)
            hw->PowerDown();
    }
    m_Plot.InvalidatePlot();
    if (messageBox(QStringLiteral("Scanning Paused!\n\nDo you wish to resume?"),
                   MB_YESNO | MB_ICONQUESTION) == IDYES) {
        std::lock_guard<std::recursive_mutex> lock(m_Lock);
        // Hardware that reports busy is configured again before the worker resumes; otherwise the
        // pause is simply lifted.
        if (hw && hw->IsBusy())
            hw->ConfigureScan(GetContext());
        m_Acq.SetPause(false);
    } else {
        // The empty A-scans go once the worker has stopped writing (the end
        // handler trims before it asks what to do with the scan).
        m_bTrimAtEnd = TRUE;
        std::lock_guard<std::recursive_mutex> lock(m_Lock);
        m_Acq.SetStop();
    }
}

void CTofdView::OnScanStop() {
    if (!m_Acq.HasThread())
        return;
    {
        std::lock_guard<std::recursive_mutex> lock(m_Lock);
        // The scan waits while the question is open. Unlike OnScanPause this neither powers the
        // hardware down nor asks for trimming, so after a stop the end-of-scan dialog offers the
        // truncation.
        m_Acq.SetPause(true);
    }
    m_Plot.InvalidatePlot();
    const bool stop = messageBox(QStringLiteral("Do you really want to stop/abort the scan ?"),
                                 MB_YESNO | MB_ICONQUESTION) == IDYES;
    std::lock_guard<std::recursive_mutex> lock(m_Lock);
    if (stop)
        m_Acq.SetStop();
    else
        m_Acq.SetPause(false);
}

// ---- refresh and layout

void CTofdView::OnUpdate(View*, LPARAM hint, QObject*) {
    // A hint of 0 means that just the window changed: with an image and a plot in place it is laid
    // out again and zoom and contrast stay. Any other hint means that the record changed, so
    // image, palette and plot are made anew.
    std::lock_guard<std::recursive_mutex> lock(m_Lock);
    const CRect client = clientRect();
    const bool scan = hasScan();
    bool recreate = true;
    if (!m_pImage) {
        CreateImage(m_nChannel, FALSE);
        BuildPalette(m_pImage, 0, 0);
        if (m_pScanThread && m_pImage)
            m_pImage->Fill(BYTE(tofdimage::kRampLast));
    } else if (hint != 0) {
        // The worker paints into the image: it is rebuilt only between scans.
        if (!m_Acq.HasThread() && !(m_bKeepScanImage && CompleteScanImage()))
            BuildImage(FALSE);
        // Cleared whether or not the painted image could be used, so the next change of the record
        // rebuilds from the samples.
        m_bKeepScanImage = FALSE;
        BuildPalette(m_pImage, 0, 0);
    } else if (!m_bPlotCreated) {
        // The image was made by the scan start.
    } else {
        recreate = false;
    }
    if (recreate) {
        // The palettes above were built with 0 and 0, so the stored settings have to agree.
        m_nContrast = 0;
        m_nBrightness = 0;
        createPlot(client);
    }
    (void)scan;
    layout(client);
}

void CTofdView::createPlot(const CRect& client) {
    const bool scan = hasScan() && m_pImage;
    VUNSCROLLPLOT r;
    r.rect = client;
    r.parent = this;
    r.reserved = kTofdPlotId;
    // Without samples the plot gets null data and zero ranges, and its colours are added
    // separately below.
    r.data = scan ? m_pImage->GetBitsAddress() : nullptr;
    r.bmi = scan ? m_pImage->GetBitmapInfoAddress() : nullptr;
    r.minRealX = 0.0f;
    r.maxRealX = scan ? float(m_pTofd->m_NumAscans) : 0.0f;
    r.minRealY = 0.0f;
    r.maxRealY = scan ? float(m_pTofd->m_NumSamples) : 0.0f;
    r.style = kPlotStyle | (m_bIntScales ? kIntScalesStyle : 0);
    // No scroll bars during a scan: OnScanRefresh moves the view.
    if (HasScanThread())
        r.style &= ~kScrollBars;
    // Filled before its address goes into the creation data, so the plot starts with the image's
    // colours.
    if (m_pImage)
        rebuildPalette(*m_pImage);
    r.palette = &m_Palette;
    r.stretch = 1;
    // The first update may come before the window has a size; the plot is then made in one pixel
    // and sized by a later layout.
    if (client.IsRectEmpty())
        r.rect = CRect(0, 0, 1, 1);
    m_Plot.Create(&r);
    m_bPlotCreated = TRUE;
    // While scanning one data column is drawn per screen pixel.
    if (HasScanThread())
        m_Plot.SetDrawMode(CVunScrollPlot::ColumnPerPixel);
    if (!scan && m_pImage) {
        // No samples: the plot shows nothing, with the image's colours.
        m_Plot.AddColourTable(256, m_pImage->GetClrTabAddress());
    }
    // Replaces the index ranges given at creation, 0 to the number of A-scans and samples, with
    // the real units.
    SetupAxes();
    m_Plot.Fill(BYTE(tofdimage::kBackground));
}

void CTofdView::layout(const CRect& client) {
    if (client.IsRectEmpty())
        return;
    const tofdlayout::Split split =
        tofdlayout::split(client, m_pSwatch != nullptr, m_pHorzSlice != nullptr, m_pVertSlice != nullptr);
    if (m_pSwatch)
        m_pSwatch->OnSize(split.swatch);
    CRect plotArea = split.plot;
    // The plot is sized before the slices, because they take their edges from its resulting
    // control rectangle and so line up with the image.
    m_Plot.OnSize(plotArea, FALSE);
    if (m_pHorzSlice)
        createHorzSlice(CRect(m_Plot.GetCtrlRect().left, split.plot.bottom, m_Plot.GetCtrlRect().right,
                              split.client.bottom));
    if (m_pVertSlice)
        createVertSlice(CRect(split.plot.right, m_Plot.GetCtrlRect().top, split.client.right,
                              m_Plot.GetCtrlRect().bottom));
    // The slices were created again just now, and their rulers need the captions and digits once
    // more.
    if (m_pHorzSlice || m_pVertSlice)
        SetupAxes();
    UpdateScaleColours();
    // The cursor's limits are in screen pixels and have to follow the plot to its new place.
    if (m_bCursorClipped)
        ClipCursorToPlot();
    update();
}

void CTofdView::createHorzSlice(const CRect& rect) {
    const bool echo = (m_pHorzSlice->GetMode() & CTofdAscanSlice::ModeEchodynamic) != 0;
    VUNSCROLLPLOT r;
    r.rect = rect;
    r.parent = this;
    r.reserved = kTofdHorzSliceId;
    r.minRealX = m_Plot.GetMinRealX();
    r.maxRealX = m_Plot.GetMaxRealX();
    // The amplitude runs downwards from +100 at the top to -100, so positive half-waves point up.
    // An echodynamic ends at 0, as it shows maxima.
    r.minRealY = 100.0f;
    r.maxRealY = echo ? 0.0f : -100.0f;
    r.style = kHorzSliceStyle | (m_bIntScales ? kIntScalesStyle : 0);
    r.palette = &m_Palette;
    r.stretch = 2;
    m_pHorzSlice->Create(&r);
    m_pHorzSlice->SetColours(&m_Palette);
    // There is no data pointer: the strip paints its own bitmap. The size still matters for
    // mapping, with one column per A-scan and one row per pixel of height, so a strip 150 high has
    // 150 amplitude steps.
    m_pHorzSlice->SetPlotAddress(nullptr, hasScan() ? m_pTofd->m_NumAscans : 0,
                                 m_pHorzSlice->GetPlotRect().Height());
    // The same visible range as the main plot keeps each A-scan under its image column.
    CRect view = m_Plot.GetViewRect();
    m_pHorzSlice->SetViewRect(&view);
    m_pHorzSlice->SetTitles();
}

void CTofdView::createVertSlice(const CRect& rect) {
    const bool echo = (m_pVertSlice->GetMode() & CTofdAscanSlice::ModeEchodynamic) != 0;
    VUNSCROLLPLOT r;
    r.rect = rect;
    r.parent = this;
    r.reserved = kTofdVertSliceId;
    // The amplitude runs from left to right here, -100 to +100, or from 0 for an echodynamic.
    r.minRealX = echo ? 0.0f : -100.0f;
    r.maxRealX = 100.0f;
    r.minRealY = m_Plot.GetMinRealY();
    r.maxRealY = m_Plot.GetMaxRealY();
    r.style = kVertSliceStyle | (m_bIntScales ? kIntScalesStyle : 0);
    r.palette = &m_Palette;
    r.stretch = 2;
    m_pVertSlice->Create(&r);
    m_pVertSlice->SetColours(&m_Palette);
    // The mirror of the horizontal strip: one column per pixel of width and one row per sample.
    m_pVertSlice->SetPlotAddress(nullptr, m_pVertSlice->GetPlotRect().Width(),
                                 hasScan() ? m_pTofd->m_NumSamples : 0);
    CRect view = m_Plot.GetViewRect();
    m_pVertSlice->SetViewRect(&view);
    m_pVertSlice->SetTitles();
}

// ---- image and colour table

BOOL CTofdView::BuildImage(BOOL padded) {
    if (!m_pImage)
        m_pImage = new CVunDIB;
    if (!hasScan()) {
        // Nothing to show: an empty image, and nothing divides by M or N.
        m_pImage->Create(0, 0);
        return FALSE;
    }
    const int M = m_pTofd->m_NumAscans, N = m_pTofd->m_NumSamples;
    if (!m_pImage->Create(M, N))
        return FALSE;
    // Unpadded rows are M bytes apart, padded ones BytesPerLine. With M = 101, rows aligned to
    // four bytes would be 104 apart. The plot's own image is built unpadded, the same as the
    // worker paints it.
    const int stride = padded ? m_pImage->BytesPerLine() : M;
    return tofdimage::buildImage(m_pTofd->m_pData, M, N, m_pImage->GetBitsAddress(), stride) ? TRUE : FALSE;
}

BOOL CTofdView::CompleteScanImage() {
    if (!m_pImage || !hasScan() || !m_pImage->GetBitsAddress())
        return FALSE;
    const int M = m_pTofd->m_NumAscans, N = m_pTofd->m_NumSamples;
    const std::vector<uint8_t>& painted = m_Acq.PaintedColumns();
    // The painted image is usable when it still has the record's size and there is one painted
    // flag per A-scan. A record trimmed after the scan fails this, and OnUpdate then builds the
    // image from the samples.
    if (m_pImage->DibWidth() != M || m_pImage->DibPixelHeight() != N || painted.size() != size_t(M))
        return FALSE;
    BYTE* bits = m_pImage->GetBitsAddress();
    if (!tofdimage::buildUnpaintedColumns(m_pTofd->m_pData, M, N, bits, M, painted.data()))
        return FALSE;
    // What a new image holds beyond the M x N pixels: its background, as after a rebuild.
    const size_t used = size_t(M) * size_t(N);
    const size_t all = size_t(m_pImage->BytesPerLine()) * size_t(N);
    // With M = 101, N = 10 and 104 bytes per line, 1010 bytes are pixels and the last 30 of 1040
    // are set to the background.
    if (all > used)
        std::memset(bits + used, m_pImage->GetBackground(), all - used);
    return TRUE;
}

void CTofdView::CreateImage(short, BOOL padded) {
    delete m_pImage;
    m_pImage = new CVunDIB;
    BuildImage(padded);
}

BOOL CTofdView::BuildPalette(CVunDIB* dib, int contrast, int brightness) {
    CUTContext* context = GetContext();
    if (!dib || !dib->GetBitmapInfoAddress() || !context)
        return FALSE;
    const UTFn9* table = context->GetTofdColourTable();
    // Starts black, so a colour table with fewer entries than the ramp leaves the rest defined.
    std::vector<COLORREF> colours(tofdimage::kRampSize, 0);
    for (int j = 0; j < tofdimage::kRampSize && j < table->GetNumEntries(); ++j)
        colours[size_t(j)] = table->GetColorRef(j);
    tofdimage::buildColourTable(dib->GetClrTabAddress(), colours.data(), int(colours.size()), contrast,
                                brightness);
    BITMAPINFOHEADER& h = dib->GetBitmapInfoAddress()->bmiHeader;
    h.biClrUsed = tofdimage::kUsedColours;
    h.biClrImportant = tofdimage::kUsedColours;
    // Made last, from the colours and counts just written.
    dib->MakePaletteBMI();
    return TRUE;
}

void CTofdView::rebuildPalette(const CVunDIB& dib) {
    // Without bitmap information the 256 entries stay black.
    std::vector<COLORREF> entries(256, 0);
    if (const BITMAPINFO* info = dib.GetBitmapInfoAddress())
        for (int i = 0; i < 256; ++i)
            entries[size_t(i)] =
                RGB(info->bmiColors[i].rgbRed, info->bmiColors[i].rgbGreen, info->bmiColors[i].rgbBlue);
    m_Palette.SetEntries(std::move(entries));
}

void CTofdView::ApplyPalette(int contrast, int brightness) {
    std::lock_guard<std::recursive_mutex> lock(m_Lock);
    // The plot's own colour table is changed, not the pixels or m_pImage. The settings are stored
    // after success, so they describe what is on screen, and CreateScanBitmap reuses them.
    if (!BuildPalette(&m_Plot, contrast, brightness))
        return;
    m_nContrast = contrast;
    m_nBrightness = brightness;
    rebuildPalette(m_Plot);
    update();
}

// Returns a new bitmap that the caller has to delete, or null without samples or on failure. It
// can be called before the first update: with no channel chosen yet it picks the first scanned
// one.
CVunDIB* CTofdView::CreateScanBitmap(int) {
    std::lock_guard<std::recursive_mutex> lock(m_Lock);
    CUTContext* context = GetContext();
    if (m_nChannel < 1 && context) {
        m_nChannel = short(tofddoc::firstScannedChannel(*context));
        UTFn7* channel = m_nChannel ? context->GetChannel(m_nChannel) : nullptr;
        m_pTofd = channel ? channel->GetTofdInfo() : nullptr;
    }
    if (!hasScan())
        return nullptr;
    // A separate image: the view's image stays the plot's data.
    auto* dib = new CVunDIB;
    const int M = m_pTofd->m_NumAscans, N = m_pTofd->m_NumSamples;
    // Built with padded rows, unlike the view's image, so it follows the usual bitmap layout.
    if (!dib->Create(M, N) ||
        !tofdimage::buildImage(m_pTofd->m_pData, M, N, dib->GetBitsAddress(), dib->BytesPerLine())) {
        delete dib;
        return nullptr;
    }
    BuildPalette(dib, m_nContrast, m_nBrightness);
    return dib;
}

// ---- axes and scales

void CTofdView::SetupAxes() {
    tofdlayout::AxisInputs in;
    if (m_pTofd) {
        // Without samples the counts are 0, but the record's ranges are still passed on.
        in.ascans = hasScan() ? m_pTofd->m_NumAscans : 0;
        in.samples = hasScan() ? m_pTofd->m_NumSamples : 0;
        in.scanStart = m_pTofd->m_ScanStart;
        in.scanEnd = m_pTofd->m_ScanEnd;
        in.firstSampleTime = m_pTofd->m_FirstSampleTime;
        in.digFreq = m_pTofd->m_DigFreq;
        in.depthStart = m_pTofd->m_DepthStart;
        in.depthEnd = m_pTofd->m_DepthEnd;
    }
    const tofdlayout::Axis h = tofdlayout::horizontalAxis(m_nHorzUnits, in);
    // The read-out unit, decimals, caption and digits of an axis; other modes keep the previous ones.
    auto take = [](const tofdlayout::Axis& a, QString& unit, int& decimals, QString& caption, int& digits) {
        unit = a.unit;
        decimals = a.decimals;
        caption = a.caption;
        digits = a.digits;
    };
    // An axis that is not valid for the chosen unit changes nothing, so plot, slice and read-outs
    // keep matching each other.
    if (h.valid) {
        take(h, m_strHorzUnit, m_nHorzDecimals, m_strHorzCaption, m_nHorzDigits);
        applyAxis(m_Plot, h, true);
        if (m_pHorzSlice)
            applyAxis(*m_pHorzSlice, h, true);
    }
    const tofdlayout::Axis v = tofdlayout::verticalAxis(m_nVertUnits, in);
    if (v.valid) {
        take(v, m_strVertUnit, m_nVertDecimals, m_strVertCaption, m_nVertDigits);
        applyAxis(m_Plot, v, false);
        if (m_pVertSlice)
            applyAxis(*m_pVertSlice, v, false);
    }
}

void CTofdView::UpdateScaleColours() {
    const CRect& v = m_Plot.GetViewRect();
    const COLORREF h = tofdlayout::scaleColour(v.Width(), m_Plot.DibWidth());
    // The absolute value is taken because a bitmap's height can carry a sign for its row order.
    // The colour depends on how many cells are visible against the pixels available, and is passed
    // on just when it changes.
    const COLORREF w = tofdlayout::scaleColour(v.Height(), std::abs(m_Plot.DibHeight()));
    if (h != m_HorzScaleColour) {
        m_HorzScaleColour = h;
        if (CVunScale* scale = m_Plot.GetHorzScaleCtrl())
            scale->SetColour(h);
    }
    if (w != m_VertScaleColour) {
        m_VertScaleColour = w;
        if (CVunScale* scale = m_Plot.GetVertScaleCtrl())
            scale->SetColour(w);
    }
}

void CTofdView::CalcFrameMargins() {
    // Each call adds its share to w and h through references; the totals are the window space that
    // is not plot.
    int w = 0, h = m_pSwatch ? tofdlayout::kSwatchHeight + tofdlayout::kSwatchGap : 0;
    AddPlotDecoration(m_Plot, w, h);
    if (m_pHorzSlice)
        AddPlotDecoration(*m_pHorzSlice, w, h);
    if (m_pVertSlice)
        AddPlotDecoration(*m_pVertSlice, w, h);
    AddFrameDecoration(w, h);
    m_nExtraWidth = w;
    m_nExtraHeight = h;
}

// The selected item's rectangle wins over the visible part. With a null argument the result lives
// in the shared rectangle, so copy it before the next call.
CRect* CTofdView::GetSelectedArea(CRect* rect) {
    CRect* target = rect ? rect : &g_sharedSelection;
    if (CPlotItem* item = m_Plot.GetItemList().GetSelected()) {
        *target = item->GetDataRect().GetRect();
    } else {
        *target = m_Plot.GetViewRect();
    }
    return target;
}

BOOL CTofdView::DeleteToolItems() {
    BOOL removed = FALSE;
    // The search starts afresh after each deletion, so a deleted item is never used to find the
    // next one.
    while (CPlotItem* item = m_Plot.GetItemList().Find(kFirstToolItem, kLastToolItem)) {
        m_Plot.GetItemList().Delete(item);
        removed = TRUE;
    }
    return removed;
}

void CTofdView::ClipCursorToPlot() {
    setCursor(Qt::BlankCursor);
    const CRect& p = m_Plot.GetPlotRect();
    const QPoint origin = mapToGlobal(QPoint(p.left, p.top));
    // Clipping works in screen coordinates, hence the mapping. Called again after a layout or an
    // activation to renew the limits.
    const QRect screen(origin, QSize(p.Width(), p.Height()));
    cursorclip::clipCursor(&screen);
    m_bCursorClipped = TRUE;
}

void CTofdView::ReleaseCursorClip() {
    cursorclip::clipCursor(nullptr);
    // The capture is given up just when this view holds it, so another window's capture stays
    // untouched.
    if (cursorclip::getCapture() == this)
        cursorclip::releaseCapture();
    unsetCursor();
    m_bCursorClipped = FALSE;
}

// ---- drawing and window events

void CTofdView::OnDraw(QPainter* painter) {
    std::lock_guard<std::recursive_mutex> lock(m_Lock);
    CDC dc(painter);
    m_Plot.Draw(&dc, m_bActive);
    if (m_pHorzSlice) {
        // Passes in the current cursor row, which the slice remembers; its Draw then renders from
        // that value.
        m_pHorzSlice->RenderAlongScan(m_nSliceSample);
        m_pHorzSlice->Draw(&dc, m_bActive);
    }
    if (m_pVertSlice) {
        m_pVertSlice->RenderAlongDepth(m_nSliceAscan);
        m_pVertSlice->Draw(&dc, m_bActive);
    }
    if (m_pSwatch)
        m_pSwatch->Draw(&dc);
    if (m_bReverseShown) {
        painter->save();
        QFont font(QStringLiteral("Arial"));
        font.setPointSize(26);
        painter->setFont(font);
        painter->setPen(QColor(255, 0, 0));
        painter->drawText(rect(), Qt::AlignCenter | Qt::TextSingleLine, QStringLiteral("REVERSE DIRECTION"));
        painter->restore();
    }
}

void CTofdView::paintEvent(QPaintEvent*) {
    std::lock_guard<std::recursive_mutex> lock(m_Lock);
    CPaintDC dc(this);
    // Erase around the panes, then draw them.
    dc.SaveDC();
    // The panes take themselves out of the clip region, so the white fill touches just the gaps.
    // RestoreDC has to come before OnDraw, or the panes could not be painted.
    m_Plot.OnEraseBkgnd(&dc);
    if (m_pHorzSlice)
        m_pHorzSlice->OnEraseBkgnd(&dc);
    if (m_pVertSlice)
        m_pVertSlice->OnEraseBkgnd(&dc);
    dc.Painter()->fillRect(rect(), Qt::white);
    dc.RestoreDC();
    OnDraw(dc.Painter());
}

void CTofdView::resizeEvent(QResizeEvent* e) {
    CVAXOView::resizeEvent(e);
    // Hint 0 lays out again without rebuilding the image, which a running scan would not allow.
    if (hasScan())
        OnUpdate(this, 0, nullptr);
}

void CTofdView::OnActivateView(BOOL activate, View* activateView, View* deactiveView) {
    CVAXOView::OnActivateView(activate, activateView, deactiveView);
    if (activateView != this)
        return;
    m_bActive = activate;
    m_Acq.SetViewActive(activate != FALSE);
    if (!activate && m_bCursorClipped) {
        // Lets the cursor go while another view is active but keeps m_bCursorClipped set, so that
        // the next activation clips it again.
        cursorclip::clipCursor(nullptr);
    } else if (activate && m_bCursorClipped) {
        ClipCursorToPlot();
    }
}

void CTofdView::OnDestroy() {
    if (m_bDestroyed)
        return;
    m_bDestroyed = TRUE;
    if (CCfgMainFrame* frame = CCfgMainFrame::GetMainFrame()) {
        // Asked before StopScanThread, as afterwards there is no thread left to tell a scan was
        // running.
        if (HasScanThread())
            frame->SetScanningFlag(FALSE);
        auto* app = dynamic_cast<CCmdLineApp*>(WinApp::instance());
        if (!app || !app->IsReporting())
            frame->OnDocChange(nullptr);
    }
    // The worker writes into m_pImage, so it has to end before the image is deleted. The lock is
    // taken after the stop, not held while waiting for it.
    StopScanThread();
    std::lock_guard<std::recursive_mutex> lock(m_Lock);
    delete m_pImage;
    m_pImage = nullptr;
    delete m_pHorzSlice;
    m_pHorzSlice = nullptr;
    delete m_pVertSlice;
    m_pVertSlice = nullptr;
    delete m_pSwatch;
    m_pSwatch = nullptr;
    delete m_pTool;
    m_pTool = nullptr;
    // Released with free, so whatever fills this buffer has to allocate it with malloc and not
    // with new.
    std::free(m_pBackupData);
    m_pBackupData = nullptr;
    if (m_bCursorClipped)
        ReleaseCursorClip();
}
