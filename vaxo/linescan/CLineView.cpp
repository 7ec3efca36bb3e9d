/*
 * Shows a line scan as a strip of plot columns with one image row per position, and runs the
 * acquisition that fills it. OnInitialUpdate either replays stored hits or calls StartScan, which
 * sets up the hardware, builds the plots and starts the worker; the worker is released after
 * OnUpdate has laid the window out. CreatePlots works in two passes, building the plots with width
 * 0 and placing them in m_pImage with a real width. OnDraw paints missing rows into that image,
 * then draws the strip, the panes and the titles. m_Lock is held while plots and image are rebuilt
 * or painted.
 */
#include "CLineView.h"

#include "linescan/CLineCscanPlot.h"
#include "linescan/CLineDoc.h"
#include "linescan/CLineEchodynamicPlot.h"
#include "linescan/CLineLossSignalPlot.h"
#include "linescan/CLinePeakPlot.h"
#include "linescan/CLineRFPlot.h"
#include "linescan/CLineThicknessPlot.h"
#include "linescan/CLineTofdPlot.h"
#include "linescan/LineReplay.h"

#include "pulseecho/CPeAscanSlice.h"
#include "shell/CDlgScanPosnError.h"
#include "shell/CMainFrame.h"
#include "shell/CVAXOApp.h"
#include "shell/ScanStart.h"
#include "shell/VaxoMessages.h"

#include "outside/corvat/CUTContext.h"
#include "outside/corvat/CUTTofd.h"
#include "outside/quibo/CMotor.h"
#include "outside/quibo/CQuibo.h"
#include "outside/vunlib/CDC.h"
#include "outside/vunlib/CVunDIB.h"
#include "outside/vunlib/CVunScale.h"
#include "outside/widgora/CMfcStatusBar.h"
#include "platform/ChildFrame.h"
#include "platform/MessageBox.h"
#include "platform/Profile.h"
#include "platform/SystemAwake.h"
#include "setora/devices/CQOLMux.h"
#include "setora/framework/CCfgApp.h"
#include "setora/framework/CCfgMainFrame.h"
#include "setora/framework/CCmdLineApp.h"

#include <QKeyEvent>
#include <QPainter>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace {

constexpr int kStripId = 500;
constexpr int kSliceId = 501;
constexpr UINT kStripStyle = 0x5C0B;
constexpr UINT kStripScanStyle = 0x5C08;
constexpr UINT kSliceStyle = 0x4E0E;
constexpr int kAscanId = 503;
constexpr UINT kAscanStyle = 0x164E;

QString noRowsMessage() {
    return QStringLiteral("The scan axis gives no positions to scan: check its start, end and step.");
}

QString tooManyRowsMessage(long long rows) {
    return QStringLiteral("The scan needs %1 positions; a line scan holds at most %2.")
        .arg(rows)
        .arg(linelayout::kMaxRows);
}

} // namespace

CLineView::CLineView(QWidget* parent) : CVAXOView(parent) {
    m_Strip.SetParent(this);
    // The read-outs follow the mouse without a button held.
    setMouseTracking(true);
    onMessage(vaxomsg::LineTerm, [this](WPARAM w, LPARAM l) { return OnLineTerm(w, l); });
    onMessage(LineAcquisition::RefreshMessage(), [this](WPARAM w, LPARAM l) { return OnLineRefresh(w, l); });
    onMessage(CMfcThreadComm::GetMessage(), [this](WPARAM w, LPARAM l) { return OnThreadCommMsg(w, l); });
    onCommand(ID_VIEW_ZOOM_IN, [this] { OnZoomIn(); });
    onCommand(ID_VIEW_ZOOM_OUT, [this] { OnZoomOut(); });
    onCommand(ID_VIEW_FIT, [this] { OnFitToWindow(); });
    onCommand(ID_VIEW_ONE_TO_ONE, [this] { OnOneToOne(); });
    // Tested again here because the space key posts this command, and the scan may have ended
    // before it arrives.
    onCommand(ID_SCAN_OVERWRITE, [this] {
        if (HasScanThread())
            OnOverwrite();
    });
    onMessage(vaxomsg::LineStall, [this](WPARAM w, LPARAM l) { return OnLineStall(w, l); });
    onCommand(ID_SCAN_STOP, [this] { OnScanStop(); });
    onCommand(ID_LINE_INSPECTION_SETUP, [this] { OnInspectionSetup(); });
    onCommand(ID_LINE_CURSORS, [this] { OnCursors(); });
    onCommand(ID_LINE_EXPORT_CSV, [this] { OnExportCsv(); });
    onCommand(ID_LINE_VIEW_ASCAN, [this] { OnViewAscan(); });
    onCommand(ID_LINE_CONTRAST, [this] { OnContrastBrightness(); });
    onUpdateCommandUI(ID_LINE_VIEW_ASCAN, [this](CmdUI* ui) {
        ui->Enable((!HasScanThread() && m_bHasWaveform) ? TRUE : FALSE);
        ui->SetCheck(m_pAscanPane ? 1 : 0);
    });
    onCommand(ID_LINE_EXPORT_WORD, [this] { OnExportScanToWord(); });
    onUpdateCommandUI(ID_LINE_EXPORT_WORD, [this](CmdUI* ui) { ui->Enable(HasScanThread() ? FALSE : TRUE); });
    onCommand(ID_REPORT_EXPORT, [this] { OnReportCommand(); });
    onUpdateCommandUI(ID_LINE_EXPORT_CSV,
                      [this](CmdUI* ui) { ui->Enable((!HasScanThread() && m_bHasWaveform) ? TRUE : FALSE); });
    onUpdateCommandUI(ID_LINE_CURSORS,
                      [this](CmdUI* ui) { ui->SetCheck(m_Strip.GetItemList().Get(kLineCursor1) ? 1 : 0); });
    onCommand(ID_LINE_KEY_ENTER, [this] { OnCursorAccept(); });
    onCommand(ID_LINE_KEY_ESCAPE, [this] { OnCursorCancel(); });
    onUpdateCommandUI(ID_LINE_INSPECTION_SETUP,
                      [this](CmdUI* ui) { ui->Enable(HasScanThread() ? FALSE : TRUE); });
    onMessage(WM_INITMENU, [this](WPARAM w, LPARAM) {
        OnInitMenu(reinterpret_cast<QMenu*>(w));
        return LRESULT(0);
    });
    onCommand(ID_SCAN_PAUSE, [this] { OnScanPause(); });
    auto whileScanning = [this](CmdUI* ui) { ui->Enable(HasScanThread()); };
    onUpdateCommandUI(ID_SCAN_STOP, whileScanning);
    onUpdateCommandUI(ID_SCAN_PAUSE, whileScanning);
    // The document's files are not touched while a scan runs; posted commands refuse as well.
    auto whenIdle = [this](CmdUI* ui) {
        // Without a scan the view takes no decision: ContinueRouting lets the next command target
        // set the item's state.
        if (HasScanThread())
            ui->Enable(FALSE);
        else
            ui->ContinueRouting();
    };
    onUpdateCommandUI(ID_FILE_SAVE, whenIdle);
    onUpdateCommandUI(ID_FILE_SAVE_AS, whenIdle);
    onCommand(ID_FILE_SAVE, [this] { OnFileSave(); });
    onCommand(ID_FILE_SAVE_AS, [this] { OnFileSaveAs(); });
    // The distance from ID_LINE_ANALYSIS_TOFD_FIRST is the channel ID, so FIRST + 3 opens channel
    // 3 and FIRST itself is skipped. The lambdas copy id, as the loop variable is gone when they
    // run. An item is disabled while its channel already has a document.
    for (UINT id = ID_LINE_ANALYSIS_TOFD_FIRST + 1; id <= ID_LINE_ANALYSIS_TOFD_LAST; ++id) {
        onCommand(id, [this, id] { OnAnalysisTofd(id); });
        onUpdateCommandUI(id, [this, id](CmdUI* ui) {
            ui->Enable(!HasScanThread() && !FindChannelDoc(int(id - ID_LINE_ANALYSIS_TOFD_FIRST), FALSE));
        });
    }
    // Both zoom-out and fit are ticked when the view covers the whole plot, since neither would
    // then show more.
    auto wholePlot = [this](CmdUI* ui) {
        ui->SetCheck(m_Strip.GetViewRect() == CRect(0, 0, m_Strip.PlotWidth(), m_Strip.PlotHeight()) ? 1 : 0);
    };
    onUpdateCommandUI(ID_VIEW_ZOOM_OUT, wholePlot);
    onUpdateCommandUI(ID_VIEW_FIT, wholePlot);
    onUpdateCommandUI(ID_VIEW_ONE_TO_ONE, [this](CmdUI* ui) {
        ui->SetCheck((m_Strip.GetDrawMode() & 3) ? 1 : 0);
        ui->Enable(HasScanThread() ? FALSE : TRUE);
    });
    onUpdateCommandUI(ID_SCAN_OVERWRITE, [this](CmdUI* ui) {
        ui->Enable(HasScanThread());
        ui->SetCheck(m_bOverwrite ? 1 : 0);
    });
    // A scan starts from a settings window, never from a scan.
    onUpdateCommandUI(ID_SCAN_START, [](CmdUI* ui) { ui->Enable(FALSE); });
}

// OnDestroy returns at once if it ran before, so the destructor may repeat it. The worker holds
// pointers to the plots, hence the stop before they are deleted.
CLineView::~CLineView() {
    OnDestroy();
    StopScanThread();
    DeletePlots();
}

CLineDoc* CLineView::GetDocument() const {
    return dynamic_cast<CLineDoc*>(View::GetDocument());
}

CRect CLineView::clientRect() const {
    return CRect(0, 0, width(), height());
}

CQuibo* CLineView::scanHardware() const {
    if (m_pScanHw)
        return m_pScanHw;
    CCfgApp* app = CCfgApp::GetApp();
    return app ? app->GetHw(0) : nullptr;
}

// The test is on m_pScanHw, not on the motor: with scan hardware of its own, a null m_pScanMotor
// means a scan without motor, and the application's motor is not used instead.
CMotor* CLineView::scanMotor() const {
    if (m_pScanHw)
        return m_pScanMotor;
    CCfgApp* app = CCfgApp::GetApp();
    return app ? app->GetMotor() : nullptr;
}

// The axis belongs to the document's scan info and must not be deleted or kept beyond the
// document.
CUTScanAxis* CLineView::GetFastAxis() const {
    CLineDoc* doc = GetDocument();
    if (!doc)
        return nullptr;
    UTFn11* scan = doc->GetUTContext()->GetScanInfo();
    return scan->GetAxis(scan->GetFastAxisNumber());
}

// The count is a long long so that callers can compare it with kMaxRows before narrowing it to
// int. Without a document the outputs are left untouched, so callers set them to 0 first.
long long CLineView::CalcRowCount(int* rowsBefore, int* rowsAfter) {
    CLineDoc* doc = GetDocument();
    if (!doc)
        return 0;
    const linelayout::RowCount r = linelayout::CalcRowCount(*doc->GetUTContext(), doc->GetPeaks());
    if (rowsBefore)
        *rowsBefore = r.before;
    if (rowsAfter)
        *rowsAfter = r.after;
    return r.rows;
}

// A channel counts once its sample buffer exists; the info object alone is not enough.
BOOL CLineView::HasTofdChannel() const {
    CLineDoc* doc = GetDocument();
    if (!doc)
        return FALSE;
    CUTContext* c = doc->GetUTContext();
    for (int i = 0; i < c->GetNumChannels(); ++i) {
        const UTFn7* ch = c->GetChannel(c->GetChannelID(i));
        const CUTTofd* t = ch ? ch->GetTofdInfo() : nullptr;
        if (t && t->m_pData)
            return TRUE;
    }
    return FALSE;
}

// ---- plots

void CLineView::DeletePlots() {
    for (CLineBasePlot* p : m_Plots)
        delete p;
    m_Plots.clear();
}

// A failing plot does not end the loop, so the others are still reset; the result is FALSE if one
// failed.
BOOL CLineView::ResetPlots() {
    BOOL ok = TRUE;
    for (CLineBasePlot* p : m_Plots)
        if (!p->Reset())
            ok = FALSE;
    return ok;
}

// Width 0 deletes the plots and builds new, empty ones, which also sets m_nRows and m_bColourBar.
// Another width merely places the existing plots, so their values survive a resize. FALSE means no
// document or no plots.
BOOL CLineView::CreatePlots(int width) {
    CLineDoc* doc = GetDocument();
    if (!doc)
        return FALSE;
    if (width != 0) {
        std::vector<linelayout::Kind> kinds;
        for (CLineBasePlot* p : m_Plots)
            kinds.push_back(linelayout::KindOf(p->m_DisplayMode));
        // cols[i] belongs to m_Plots[i], so the kinds must be gathered in plot order.
        const std::vector<linelayout::Column> cols = linelayout::LayOutColumns(kinds, width);
        for (size_t i = 0; i < m_Plots.size(); ++i) {
            m_Plots[i]->ShowScale(cols[i].scale ? TRUE : FALSE);
            m_Plots[i]->SetImage(m_pImage);
            m_Plots[i]->SetColumns(cols[i].left, cols[i].right);
        }
        return m_Plots.empty() ? FALSE : TRUE;
    }

    DeletePlots();
    int before = 0, after = 0;
    const long long rows = CalcRowCount(&before, &after);
    // Clamped before the cast to int. StartScan refuses a longer scan, while a stored one is shown
    // up to the limit.
    m_nRows = int(std::clamp<long long>(rows, 0, linelayout::kMaxRows));
    CUTContext* c = doc->GetUTContext();
    const CUTScanAxis* fast = GetFastAxis();
    const float step = fast ? fast->GetStepSize() : 0.0f;
    // Scan positions between start and end; m_nRows may be larger, as it also has rows before and
    // after them.
    const int positions = fast ? linelayout::CountPositions(fast->GetStart(), fast->GetEnd(), step) : 0;
    bool numeric = false;
    const int n = c->GetNumChannels();
    // Channels without a gate 1, or with a display mode outside 0 to 6, get no column.
    for (int id = 1; id <= n; ++id) {
        UTFn7* ch = c->GetChannel(id);
        const CUTGate* gate = ch ? ch->GetGate(1) : nullptr;
        if (!gate)
            continue;
        // The probe angle is turned from degrees to radians; its cosine converts a distance along
        // the beam into depth.
        const double cs = std::cos(double(ch->GetRxProbeInfo()->GetAngle()) * 0.017453292522222223);
        const int mode = gate->GetDisplayMode();
        CLineBasePlot* plot = nullptr;
        float lo = gate->GetGateStart(), hi = gate->GetGateEnd();
        QString units = gate->GetUnitsText();
        switch (mode) {
        case 0:
        case 1: {
            auto* w = mode == 0 ? static_cast<CLineWaveformPlot*>(new CLineTofdPlot)
                                : static_cast<CLineWaveformPlot*>(new CLineRFPlot);
            w->m_pTofd = ch->GetTofdInfo();
            plot = w;
            break;
        }
        case 2:
            plot = new CLinePeakPlot;
            break;
        case 3:
            plot = new CLineEchodynamicPlot;
            lo = 0.0f;
            hi = 100.0f;
            units = QStringLiteral("%");
            break;
        case 4:
            plot = new CLineThicknessPlot;
            break;
        // Mode 5 runs from 0 over the gate's width, whereas mode 4 runs from the gate's start to
        // its end; both are converted to depth.
        case 5:
            plot = new CLineThicknessPlot;
            lo = 0.0f;
            hi = float(std::ceil(gate->GetGateWidth() * cs));
            break;
        // Coupling is a yes or no, so this column gets neither range nor units, and SetRange is
        // skipped for it below.
        case 6:
            plot = new CLineLossSignalPlot;
            units.clear();
            lo = hi = 0.0f;
            break;
        default:
            break;
        }
        if (!plot)
            continue;
        // Rounded outwards so that the whole gate fits: at 60 degrees a gate from 11 to 41 becomes
        // 5.5 to 20.5, shown as 5 to 21.
        if (mode == 2 || mode == 4) {
            lo = float(std::floor(gate->GetGateStart() * cs));
            hi = float(std::ceil(gate->GetGateEnd() * cs));
        }
        numeric = numeric || (mode >= 2 && mode <= 5);
        plot->Attach(this, m_nRows, id, mode);
        if (auto* w = dynamic_cast<CLineWaveformPlot*>(plot))
            w->m_pTofd = ch->GetTofdInfo();
        if (mode != 6) {
            plot->SetRange(lo, hi);
            plot->SetUnitsText(units);
        }
        // Probes sit at different Y offsets, so each channel needs its own shift in rows; the rows
        // before the start are passed in as well.
        plot->m_RowOffset = linelayout::RowOffset(ch->GetRxProbeInfo()->GetOffsetY(), step, before);
        plot->m_nPositions = positions;
        m_Plots.push_back(plot);
    }
    CCfgApp* app = CCfgApp::GetApp();
    const bool tubeGrid = app && app->IsTubeGrid();
    m_bColourBar = FALSE;
    // The C-scan column comes after the channels and is made just when one of them has mode 2 to
    // 5. It belongs to no single channel, hence m_Channel -1, and layout recognises it by its mode
    // -1. The local gate serves to look up the unit text.
    if (!tubeGrid && numeric) {
        auto* cscan = new CLineCscanPlot;
        cscan->Attach(this, m_nRows, n + 1, -1);
        cscan->m_Channel = -1;
        cscan->m_nPositions = positions;
        cscan->m_RowOffset = before;
        CUTGate units;
        cscan->SetUnitsText(units.GetUnitsText(c->GetPEGateUnits()));
        m_Plots.push_back(cscan);
        // The cross-section pane needs this flag, so a running scan leaves its space to the strip.
        m_bColourBar = HasScanThread() ? FALSE : TRUE;
    }
    return m_Plots.empty() ? FALSE : TRUE;
}

// While scanning, painting ends one row past those reached: with row 40 reached and a view down to
// 100, last becomes 41. 0x7FFFFFFF means no limit and is tested first, because adding 1 to it
// would overflow. The result is the number of rows painted.
int CLineView::RenderRows(int first, int last) {
    if (HasScanThread())
        last = std::min(last, m_Acq.RowsReached() == 0x7FFFFFFF ? last : m_Acq.RowsReached() + 1);
    int painted = 0;
    for (CLineBasePlot* p : m_Plots)
        painted += p->RenderRows(first, last);
    return painted;
}

// Rebuilds the plots' values from the stored hits; the plots must have been made by CreatePlots(0)
// before.
int CLineView::ReplayHits(int first, int last) {
    CLineDoc* doc = GetDocument();
    return doc ? linereplay::ReplayHits(m_Plots, *doc->GetPeaks(), first, last) : 0;
}

// Replaces the plots filled during the scan with ones built from the store. Dropping the image
// makes the next OnUpdate create another and set up the strip anew; until then OnDraw returns
// early.
void CLineView::FinishRows() {
    std::lock_guard<std::recursive_mutex> lock(m_Lock);
    CreatePlots(0);
    ReplayHits(0, m_nRows);
    delete m_pImage;
    m_pImage = nullptr;
}

// ---- palette

BOOL CLineView::BuildPalette(CVunDIB* dib, int contrast, int brightness) {
    CLineDoc* doc = GetDocument();
    if (!dib || !dib->GetBitmapInfoAddress() || !doc)
        return FALSE;
    // The theme's base colour goes into the table, so the palette must be built again to follow a
    // change of theme.
    const QColor window = palette().color(QPalette::Base);
    linelayout::BuildPalette(dib->GetClrTabAddress(), *doc->GetUTContext(), contrast, brightness,
                             RGB(window.red(), window.green(), window.blue()));
    BITMAPINFOHEADER& h = dib->GetBitmapInfoAddress()->bmiHeader;
    h.biClrUsed = linelayout::kUsedColours;
    h.biClrImportant = linelayout::kUsedColours;
    dib->MakePaletteBMI();
    return TRUE;
}

// Both settings are stored even if no palette can be built, as CreateScanBitmap uses them later.
// m_Palette is refreshed too because the panes are created with a pointer to it.
void CLineView::ApplyPalette(int contrast, int brightness) {
    std::lock_guard<std::recursive_mutex> lock(m_Lock);
    m_nContrast = contrast;
    m_nBrightness = brightness;
    if (!BuildPalette(&m_Strip, contrast, brightness))
        return;
    m_Strip.GetColours(&m_Palette);
    m_Strip.SetRefill();
    update();
}

// ---- first update

void CLineView::OnInitialUpdate() {
    CLineDoc* doc = GetDocument();
    if (!doc)
        return;
    CUTContext* context = doc->GetUTContext();
    InstallIndicators(kLineIdleIndicators);
    UTFn11* scan = context->GetScanInfo();
    const CUTScanAxis* fast = GetFastAxis();
    const UTFn6* manip = fast ? context->GetManip()->GetAxis(fast->GetAxisNumber()) : nullptr;
    m_Units = manip ? manip->GetUnitsText() : QString();
    m_WeldPage.LoadFromGeom(context->GetGeometry());
    m_ThreadComm.SetWnd(this);

    bool started = false;
    // Stored hits alone are enough to take this branch, even in a document marked as a scan start.
    if (!doc->GetPeaks()->IsEmpty() || !doc->IsScanStart()) {
        // An opened scan: shown from its stored hits, never acquired again.
        doc->UpdateChannelTables();
        std::lock_guard<std::recursive_mutex> lock(m_Lock);
        CreatePlots(0);
        ReplayHits(0, m_nRows);
        m_bHasWaveform = HasTofdChannel();
    } else {
        const CUTScanAxis* slow = scan->GetAxis(scan->GetSlowAxisNumber());
        // A slow axis that is enabled but has step 0 cannot advance, so the scan then counts as a
        // single line.
        m_bRaster = (scan->IsSlowAxisEnabled() && slow && slow->GetStepSize() != 0.0f) ? TRUE : FALSE;
        if (m_bRaster) {
            std::lock_guard<std::recursive_mutex> lock(m_Lock);
            // A raster's next line starts in the same view, so the last line's image and pane are
            // dropped here and OnUpdate makes new ones.
            m_nRows = 0;
            delete m_pImage;
            m_pImage = nullptr;
            delete m_pPointSlice;
            m_pPointSlice = nullptr;
            if (CCfgMainFrame* frame = CCfgMainFrame::GetMainFrame())
                frame->SetScanningFlag(TRUE);
        }
        // The end message is posted rather than handled here, so this function completes its
        // layout before the frame closes.
        if (StartScan() != 0) {
            // The end handler closes the frame.
            postMessage(this, vaxomsg::LineTerm, 255, 0);
        } else {
            // StartScan made the plots the worker fills.
            started = true;
            std::lock_guard<std::recursive_mutex> lock(m_Lock);
            int before = 0, after = 0;
            CalcRowCount(&before, &after);
            m_Acq.SetOverwrite(m_bOverwrite != FALSE);
            UTFn4* store = doc->GetPeaks();
            // The stored range covers the extra rows as well: start 0, end 100, step 2 with 3 rows
            // before and 2 after gives -6 to 104. fast cannot be null here, since StartScan fails
            // without it.
            store->m_YStart = fast->GetStart() - fast->GetStepSize() * float(before);
            store->m_YEnd = float(after) * fast->GetStepSize() + fast->GetEnd();
            store->m_YStep = fast->GetStepSize();
            store->SetInitSize(m_nRows);
            m_bHasWaveform = FALSE;
        }
    }
    // Must come before the release below: it creates the image and gives the plots their columns.
    OnUpdate(this, 0, nullptr);
    CalcIdealSize();
    if (started) {
        doc->SetModified(TRUE, TRUE);
        // Laid out: the worker begins.
        m_Acq.Release();
        // The worker and the muxes are started before the hardware, so both are running when it
        // begins to deliver.
        if (CCfgApp* app = CCfgApp::GetApp()) {
            for (CQOLMux* mux : {app->GetQOLMux(), app->GetQOLMux2()})
                if (mux)
                    mux->Start(0);
        }
        if (CQuibo* hw = scanHardware())
            hw->Start(-1, -1, 1);
    }
    // Taken last, after the changes StartScan makes to the context.
    doc->SetCRC(context->CRC());
}

// ---- scan start

short CLineView::StartScan() {
    // Returns 0 once the worker has been started, 2 when the scan cannot be set up, -1 when the
    // position dialog is not confirmed, and otherwise the low 16 bits of the hardware error. The
    // caller treats a result other than 0 as the end of the line.
    CLineDoc* doc = GetDocument();
    if (!doc)
        return 2;
    CUTContext* context = doc->GetUTContext();
    CUTScanAxis* fast = GetFastAxis();
    UTFn6* manip = fast ? context->GetManip()->GetAxis(fast->GetAxisNumber()) : nullptr;
    doc->UpdateChannelTables();
    int before = 0, after = 0;
    const long long rows = CalcRowCount(&before, &after);
    const int positions =
        fast ? linelayout::CountPositions(fast->GetStart(), fast->GetEnd(), fast->GetStepSize()) : 0;
    // Settings are checked before anything reaches the hardware, and the row count before it is
    // narrowed to int.
    if (!fast || !manip || fast->GetStepSize() == 0.0f || positions <= 0 || rows <= 0) {
        messageBox(noRowsMessage(), MB_OK | MB_ICONSTOP);
        return 2;
    }
    if (rows > linelayout::kMaxRows) {
        messageBox(tooManyRowsMessage(rows), MB_OK | MB_ICONSTOP);
        return 2;
    }
    m_nRows = int(rows);
    CQuibo* hw = scanHardware();
    if (!hw)
        return 2; // analysis only: nothing to acquire from

    // A stop left by the line before (a raster's next line starts in the same view) is no stop of
    // this one; a stop during the countdown below is.
    m_nStop = 0;
    // A raster line sets the port and waits the profile's OnDelay seconds, 0 by default. The stop
    // flag is read right after the wait, so a stop during the countdown ends the start here.
    if (m_bRaster) {
        writePort(1);
        WaitWithCountdown(Profile::getInt(QStringLiteral("Io"), QStringLiteral("OnDelay"), 0),
                          QStringLiteral("Waiting %d secs to start scan..."));
        if (m_nStop.load() != 0)
            return 2;
    }
    CMotor* motor = scanMotor();
    // A motor that cannot be configured is treated as absent: the worker gets a null motor and
    // Goto is skipped.
    if (motor && !motor->Configure(context, -1))
        motor = nullptr;
    const float start = fast->GetStart(), end = fast->GetEnd(), step = fast->GetStepSize();
    LONG preset = 0;
    // With a motor the scan must stand at its start, or the user must confirm the dialog.
    // Otherwise the encoder is told that its present place is the start: if RealToQp gives 262.5
    // counts, the preset is 262. m_MotorAxis -1 then means "no motor" to the code below.
    if (manip->GetDriveTypeA() == DRIVE_MOTOR) {
        // The position check takes the scan-axis index; motor calls take the manipulator axis.
        CDlgScanPosnError check(context, USHORT(context->GetScanInfo()->GetFastAxisNumber()), this);
        if (!check.IsAtScanStart() && check.DoModal() != IDOK)
            return -1;
        m_MotorAxis = fast->GetAxisNumber();
    } else {
        preset = LONG(std::trunc(manip->RealToQp(start)));
        hw->PresetEncoder(manip->GetEncoder(), preset);
        m_MotorAxis = -1;
    }

    // Waveform buffers: one A-scan row per strip row for each channel with a waveform gate.
    short code = 0;
    for (int i = 0; i < context->GetNumChannels(); ++i) {
        UTFn7* ch = context->GetChannel(context->GetChannelID(i));
        if (!ch)
            continue;
        int samples = 0;
        float first = 0.0f;
        // Gates 1 to 9 ask for samples through display mode 0 or 1, or by having a partner gate 10
        // higher, such as 12 for gate 2. If several qualify, the last one in the loop decides the
        // buffer length and the first sample time.
        for (int g = 0; g < ch->GetNumGates(); ++g) {
            const int gid = ch->GetGateID(g);
            const CUTGate* gate = ch->GetGate(gid);
            if (!gate || gid < 1 || gid > 9)
                continue;
            if (gate->GetDisplayMode() == 0 || gate->GetDisplayMode() == 1 || ch->GetGate(gid + 10)) {
                samples = gate->GetGateWidthSamples();
                first = gate->GetGateStart();
            }
        }
        if (samples <= 0)
            continue;
        CUTTofd* t = ch->GetTofdInfo() ? ch->GetTofdInfo() : ch->CreateTofdInfo();
        // Held from the allocation to the end of the pass, so that painting cannot meet a
        // half-prepared buffer.
        std::lock_guard<std::recursive_mutex> lock(m_Lock);
        // A failed allocation does not end the loop; the code is returned after the channels, the
        // disarming and the muxes are done.
        if (!t || !t->AllocSamples(m_nRows, samples) || !t->m_pData) {
            code = 2;
            continue;
        }
        t->m_DigFreq = ch->GetDigFreq();
        t->m_FirstSampleTime = first;
        t->m_Velocity = ch->GetVelocity();
        // The probes are taken as symmetrical about X 0, so a transmitter at -15 gives a
        // separation of 30.
        t->m_ProbeSeparation = std::fabs(2.0f * ch->GetTxProbeInfo()->GetOffsetX());
        t->m_Thickness = context->GetGeometry()->GetThickness();
        // Processing flags and measured times of an earlier scan do not fit the new samples, so
        // they are zeroed.
        t->m_ProcessFlags = 0;
        t->m_LateralWaveTime = t->m_BackWallTime = t->m_ProbeDelay = 0.0f;
        t->m_DepthStart = t->m_DepthEnd = 0.0f;
    }

    hw->Disarm();
    if (CCfgApp* app = CCfgApp::GetApp()) {
        if (CQOLMux* mux = app->GetQOLMux()) {
            // The second mux is configured just when the first succeeded. A mux error is reported,
            // but the start goes on.
            bool ok = mux->Configure(context, 0) != FALSE;
            if (ok && app->GetQOLMux2())
                ok = app->GetQOLMux2()->Configure(context, 0) != FALSE;
            if (!ok)
                messageBox(QStringLiteral("Mux error"), MB_OK | MB_ICONEXCLAMATION);
        }
    }
    CCfgMainFrame* mainFrame = CCfgMainFrame::GetMainFrame();
    const bool liveAscan = mainFrame && mainFrame->IsAscanBarVisible();
    // Must come before ConfigureScan, which receives the context with these gates already switched
    // off. A visible A-scan bar keeps them, and the live display is started at the end.
    if (mainFrame && !liveAscan) {
        for (UTFn7& ch : context->Channels())
            if (CUTGate* g = ch.GetGate(-3))
                g->Enable(FALSE);
    }
    if (code != 0)
        return code;

    CCfgApp* app = CCfgApp::GetApp();
    BNO055* imu = app ? app->GetBNO055() : nullptr;
    UTFn11* scan = context->GetScanInfo();
    // With an IMU the hardware is configured without position triggering, then the setting is put
    // back so the document keeps the user's choice. The encoder is preset again after that, to 0
    // for a motor axis and otherwise to the start.
    const BOOL trigger = scan->IsTriggeringOnPosition();
    if (imu)
        scan->SetTriggerOnPosition(FALSE);
    const BOOL configured = hw->ConfigureScan(context);
    if (imu) {
        scan->SetTriggerOnPosition(trigger);
        hw->PresetEncoder(manip->GetEncoder(), m_MotorAxis >= 0 ? 0 : preset);
    }
    // The start fails if the low 16 bits of the error are set; FALSE with a zero code goes on.
    if (!configured && (hw->GetError() & 0xFFFF) != 0) {
        const char* text = hw->GetErrorText();
        messageBox(text && *text
                       ? QStringLiteral("%1 (%2)").arg(QString::fromLatin1(text)).arg(hw->GetError() & 0xFFFF)
                       : QStringLiteral("Hardware Setup error code: %1").arg(hw->GetError() & 0xFFFF),
                   MB_OK | MB_ICONSTOP);
        return short(hw->GetError() & 0xFFFF);
    }

    InstallIndicators(kLineScanIndicators);
    m_bOverwrite = (app && app->IsTubeGrid()) ? TRUE : FALSE;
    SetReadOut(IDS_LINE_PANE_OVERWRITE,
               m_bOverwrite ? QStringLiteral("Over-write") : QStringLiteral("Accumulate"));
    // Send saves to the partner's path current now, whatever the partner sends during the scan.
    if (auto* partnerFrame = dynamic_cast<CMainFrame*>(CCfgMainFrame::GetMainFrame()))
        m_SendBlock = partnerFrame->GetCopyData();
    // Ends the path even if the copied block fills the whole array, so that it can be read as a
    // string.
    m_SendBlock.szPath[sizeof m_SendBlock.szPath - 1] = '\0';
    m_hPostWnd = this;

    std::lock_guard<std::recursive_mutex> lock(m_Lock);
    // Must precede the copy of m_Plots below, because it deletes the old plots. The worker keeps
    // these pointers, so CreatePlots(0) must not run again until it has stopped; layout's pass
    // with a width just moves the columns and is allowed.
    CreatePlots(0);
    LineAcquisition::Config cfg;
    cfg.hw = hw;
    cfg.motor = motor;
    cfg.doc = doc;
    cfg.context = context;
    cfg.plots = m_Plots;
    cfg.target = this;
    cfg.plan.start = start;
    cfg.plan.end = end;
    cfg.plan.step = step;
    cfg.plan.qpu = manip->RealToQp(1.0f);
    cfg.plan.encoder = manip->GetEncoder();
    cfg.plan.manipAxis = fast->GetAxisNumber();
    cfg.plan.simulate = manip->GetDriveTypeA() == DRIVE_SIMULATE;
    cfg.plan.positions = positions;
    cfg.plan.channels = context->GetNumChannels();
    cfg.plan.countingChannel = cfg.plan.simulate ? LineAcquisition::CountingChannel(*context) : 0;
    cfg.motorAxis = m_MotorAxis;
    cfg.presetCounts = preset;
    // One step past the end, so that the last position is passed and not merely reached: end 100
    // and step 2 aim at 102, converted to counts.
    m_MotorTarget = LONG(std::trunc(manip->RealToQp(end) + manip->RealToQp(step)));
    cfg.motorTarget = m_MotorTarget;
    cfg.stall = &m_StallHandler;
    cfg.status = &m_ThreadComm;
    cfg.imu = imu;
    m_bPause = 0;
    m_nStop = 0;
    m_nRefreshes = 0;
    m_bReverseShown = FALSE;
    m_Acq.SetViewActive(m_bActive != FALSE);
    // The thread waits for Release, which OnInitialUpdate calls once the window is laid out.
    if (!m_Acq.Start(cfg))
        return 2;
    if (m_MotorAxis >= 0 && motor)
        motor->Goto(m_MotorAxis, m_MotorTarget);
    holdAwake(true);
    if (liveAscan)
        mainFrame->StartLiveAscan(1);
    return 0;
}

// Repeated calls with the same state do nothing, so Hold and Release stay paired even though
// StopScanThread releases without asking.
void CLineView::holdAwake(bool on) {
    if (on == m_bAwakeHeld)
        return;
    m_bAwakeHeld = on;
    if (on)
        systemawake::Hold("A line scan is running");
    else
        systemawake::Release();
}

// May be called without a running scan, as OnDestroy and the destructor do.
void CLineView::StopScanThread() {
    m_Acq.Stop();
    holdAwake(false);
    if (m_pScanThread) {
        // The flag goes first, since join waits until the thread ends by itself.
        m_nStop = 1;
        if (m_pScanThread->joinable())
            m_pScanThread->join();
        m_pScanThread = nullptr;
    }
}

LRESULT CLineView::OnLineRefresh(WPARAM wParam, LPARAM lParam) {
    const LineRefresh r = LineAcquisition::DecodeRefresh(wParam, lParam);
    std::lock_guard<std::recursive_mutex> lock(m_Lock);
    // A refresh still in the queue after the scan, or one arriving before the strip exists, is
    // dropped.
    if (!m_Acq.HasThread() || !m_bStripCreated)
        return 0;
    ++m_nRefreshes;
    // The view follows the scan in half-page jumps, not row by row: a view of rows 0 to 100 moves
    // to 50 to 150 when row end 101 arrives. Moving backwards shifts it up likewise. One refresh
    // moves the view once at most.
    if (r.hasColumns && r.end > r.first) {
        CRect view = m_Strip.GetViewRect();
        const int shift = view.Height() / 2;
        if (r.end > view.bottom && shift > 0) {
            view.OffsetRect(0, shift);
            m_Strip.SetTruncatedViewRect(&view);
        } else if (r.first < view.top && shift > 0) {
            view.OffsetRect(0, -shift);
            m_Strip.SetTruncatedViewRect(&view);
        }
        m_Strip.SetRefill();
    }
    // The banner follows the newest refresh: one without the reverse flag takes it down.
    if (r.reverse)
        m_bReverseShown = TRUE;
    else if (r.reverseCleared || m_bReverseShown)
        m_bReverseShown = FALSE;
    if (CVunScale* scale = m_Strip.GetVertScaleCtrl()) {
        scale->SetMarker(r.position);
        scale->Marker(TRUE);
    }
    update();
    return 0;
}

LRESULT CLineView::OnThreadCommMsg(WPARAM wParam, LPARAM lParam) {
    // Status text for a view that is inactive or no longer scanning is discarded, so that it does
    // not overwrite the read-outs of another view.
    if (!HasScanThread() || !m_bActive || !IsActiveView()) {
        m_ThreadComm.DeleteContents();
        return 0;
    }
    const LRESULT result = m_ThreadComm.ProcessThreadCommMsg(wParam, lParam);
    TakeReadOutsFromBar();
    return result;
}

// ---- layout and drawing

void CLineView::createStrip(const CRect& client) {
    CLineDoc* doc = GetDocument();
    // Create sets the strip up anew, so the visible part is saved here and put back below; it is
    // empty the first time.
    const CRect kept = m_Strip.GetViewRect();
    VUNSCROLLPLOT r;
    r.rect = client.IsRectEmpty() ? CRect(0, 0, 1, 1) : client;
    r.parent = this;
    r.reserved = kStripId;
    // The strip draws straight from the image's bits, so m_pImage must exist here, and layout
    // passes the address again after a resize.
    r.data = m_pImage->GetBitsAddress();
    r.bmi = m_pImage->GetBitmapInfoAddress();
    r.minRealX = 0.0f;
    r.maxRealX = 0.0f;
    r.minRealY = doc ? doc->GetPeaks()->m_YStart : 0.0f;
    r.maxRealY = doc ? doc->GetPeaks()->m_YEnd : 0.0f;
    r.style = HasScanThread() ? kStripScanStyle : kStripStyle;
    m_pImage->GetColours(&m_Palette);
    r.palette = &m_Palette;
    r.stretch = 1;
    m_Strip.Create(&r);
    m_bStripCreated = TRUE;
    // Wipes the rows painted so far; the columns are then set again to their present bounds.
    m_pImage->Fill(linerows::kBackground);
    for (CLineBasePlot* p : m_Plots)
        p->SetColumns(p->m_Left, p->m_Right);
    if (!kept.IsRectEmpty())
        m_Strip.SetViewRect(const_cast<CRect*>(&kept));
    if (CVunScale* scale = m_Strip.GetVertScaleCtrl()) {
        scale->SetCaption(QStringLiteral("Distance (%1)").arg(m_Units));
        scale->Marker(HasScanThread() ? TRUE : FALSE);
    }
}

// Makes sure that image and strip exist, then lays out. A hint other than 0 also rebuilds the
// palette and recreates the strip and the cross-section pane; 0 just adapts them to the window.
void CLineView::OnUpdate(View*, LPARAM hint, QObject*) {
    std::lock_guard<std::recursive_mutex> lock(m_Lock);
    if (!m_pImage) {
        m_pImage = new CVunDIB;
        // A width of 4 is a placeholder: layout resizes the image to the strip's plot width. At
        // least one row is asked for, as a scan may have none.
        if (!m_pImage->Create(4, std::max(m_nRows, 1))) {
            delete m_pImage;
            m_pImage = nullptr;
            return;
        }
        BuildPalette(m_pImage, 0, 0);
        // Forces the strip to be created again, because it would otherwise still point at the bits
        // of an earlier image.
        hint = 1;
        for (CLineBasePlot* p : m_Plots)
            p->SetImage(m_pImage);
    } else if (hint != 0) {
        BuildPalette(m_pImage, 0, 0);
    }
    if (hint != 0 || !m_bStripCreated)
        createStrip(clientRect());
    layout(clientRect(), hint, false);
}

void CLineView::layout(const CRect& R, LPARAM hint, bool printing) {
    if (R.IsRectEmpty() || !m_pImage)
        return;
    const int h = R.bottom - R.top;
    // Offsets are multiplied by the sign of the height, so they run from the top edge towards the
    // bottom.
    const int d = h >= 0 ? 1 : -1;
    int top = R.top;
    CRect ascanRect;
    if (m_pAscanPane) {
        // The A-scan pane takes the top quarter.
        const int q = std::abs(h / 4);
        ascanRect = CRect(R.left, std::min(R.top, R.top + q * d), R.right, std::max(R.top, R.top + q * d));
        top = R.top + q * d;
    }
    // The cross-section takes a third of what the A-scan pane leaves: of 900 pixels the A-scan
    // gets 225, a third of the other 675 is 225, and the titles start at 450.
    const int titleTop = m_bColourBar ? top + std::abs((R.bottom - top) / 3) * d : top;
    m_TitleRect = CRect(R.left, titleTop, R.right, R.bottom);
    // One band stays free above the strip for the scales and one below for the titles; DrawTitles
    // fills both.
    CRect strip(R.left, titleTop + linelayout::kBandHeight * d, R.right,
                R.bottom - linelayout::kBandHeight * d);
    m_Strip.OnSize(strip, printing ? 1 : 0);
    const int stripWidth = std::max(m_Strip.GetPlotRect().Width(), 1);
    // Runs when the plot width or the row count changed. Resize may move the bits, so the strip
    // gets the new address before anything is drawn, and the plots are placed across the new
    // width. The view spans the full width again but keeps its rows unless it was empty.
    if (stripWidth != m_pImage->DibWidth() || m_pImage->DibPixelHeight() != std::max(m_nRows, 1)) {
        m_pImage->Resize(stripWidth, std::max(m_nRows, 1));
        m_pImage->Fill(linerows::kBackground);
        m_Strip.SetPlotAddress(m_pImage->GetBitsAddress(), m_pImage->DibWidth(), m_pImage->DibPixelHeight());
        CreatePlots(stripWidth);
        CRect view = m_Strip.GetViewRect();
        view.left = 0;
        view.right = m_pImage->DibWidth();
        if (view.bottom <= view.top) {
            view.top = 0;
            view.bottom = m_pImage->DibPixelHeight();
        }
        m_Strip.SetViewRect(&view);
    }

    CLineCscanPlot* cscan = nullptr;
    // CreatePlots gives a negative mode to the C-scan plot alone, which makes the static_cast
    // valid.
    for (CLineBasePlot* p : m_Plots)
        if (p->m_DisplayMode < 0)
            cscan = static_cast<CLineCscanPlot*>(p);
    if (!m_bColourBar || !cscan) {
        delete m_pPointSlice;
        m_pPointSlice = nullptr;
    } else {
        if (!m_pPointSlice) {
            m_pPointSlice = new CLinePointSlice(1);
            m_pPointSlice->SetHost(this);
        }
        const CRect& plotArea = m_Strip.GetPlotRect();
        // The pane stands right above the C-scan column with the same left and right edges, so
        // plate X lines up in both.
        CRect rect(m_TitleRect.left + plotArea.left + cscan->m_Left, std::min(top, titleTop),
                   m_TitleRect.left + plotArea.left + cscan->m_Right, std::max(top, titleTop));
        // Created again just when its place changed or the caller asked for a rebuild; other
        // layouts leave it as it is.
        if (!(m_pPointSlice->GetCtrlRect() == rect) || hint != 0) {
            CLineDoc* doc = GetDocument();
            VUNSCROLLPLOT r;
            r.rect = rect;
            r.parent = this;
            r.reserved = kSliceId;
            r.minRealX = cscan->m_Min;
            r.maxRealX = cscan->m_Max;
            r.minRealY = 0.0f;
            r.maxRealY = doc ? doc->GetUTContext()->GetMaximumPeakGateThickness(1) : 0.0f;
            r.style = kSliceStyle;
            r.palette = &m_Palette;
            r.stretch = 1;
            m_pPointSlice->Create(&r);
            m_pPointSlice->SetColours(&m_Palette);
            m_pPointSlice->SetDrawMode(8);
            const CRect& pa = m_pPointSlice->GetPlotRect();
            m_pPointSlice->SetPlotAddress(nullptr, std::max(pa.Width(), 1), std::max(pa.Height(), 1));
            m_pPointSlice->SetMinMaxRealX(r.minRealX, r.maxRealX);
            m_pPointSlice->SetMinMaxRealY(r.minRealY, r.maxRealY);
            m_pPointSlice->Fill(linerows::kEmpty);
            // Comes last because the conversion uses the bitmap size and the real ranges set
            // above.
            m_pPointSlice->CalcWeldOverlay();
        }
    }
    if (m_pAscanPane) {
        VUNSCROLLPLOT r;
        r.rect = ascanRect.IsRectEmpty() ? CRect(0, 0, 1, 1) : ascanRect;
        r.parent = this;
        r.reserved = kAscanId;
        r.minRealX = m_Strip.GetMinRealX();
        r.maxRealX = m_Strip.GetMaxRealX();
        r.minRealY = m_Strip.GetMinRealY();
        r.maxRealY = m_Strip.GetMaxRealY();
        r.style = kAscanStyle;
        r.palette = &m_Palette;
        r.stretch = 1;
        // The A-scan pane is created at each layout, so the record it showed is handed back to it
        // afterwards.
        m_pAscanPane->Create(&r);
        m_pAscanPane->SetColours(&m_Palette);
        m_pAscanPane->AddColourTable(256, m_pImage->GetClrTabAddress());
        m_pAscanPane->SetAscan(m_pAscanPane->HasRecord() ? m_pAscanPane->GetRecord() : nullptr, TRUE);
    }
    if (!printing) {
        ShowZoom();
        update();
    }
}

void CLineView::OnViewAscan() {
    CLineDoc* doc = GetDocument();
    if (!doc || HasScanThread())
        return;
    {
        std::lock_guard<std::recursive_mutex> lock(m_Lock);
        if (m_pAscanPane) {
            delete m_pAscanPane;
            m_pAscanPane = nullptr;
        } else {
            m_pAscanPane = new CPeAscanSlice(doc->GetUTContext(), 1);
        }
    }
    // The panes share the window's height, so adding or removing one needs a new layout; hint 0
    // keeps the strip and its view.
    OnUpdate(this, 0, nullptr);
}

void CLineView::ShowZoom() {
    const int zoom = linelayout::ZoomPercent(m_Strip.PlotHeight(), m_Strip.GetViewRect().Height());
    SetReadOut(IDS_LINE_PANE_ZOOM, QString::asprintf("Zoom: %d%%", zoom));
    if (CVunScale* scale = m_Strip.GetVertScaleCtrl())
        scale->SetColour(linelayout::ZoomColour(zoom));
}

void CLineView::CalcIdealSize() {
    // The frame takes the strip's decorations and a column of 10 pixels per plot.
    int w = 1 + 10 * int(m_Plots.size()), hgt = 1 + 10 * int(m_Plots.size()) + 38 + (m_bColourBar ? 19 : 0);
    AddPlotDecoration(m_Strip, w, hgt);
    AddFrameDecoration(w, hgt);
    setMinimumSize(0, 0);
    (void)w;
    (void)hgt;
}

void CLineView::OnDraw(QPainter* painter) {
    std::lock_guard<std::recursive_mutex> lock(m_Lock);
    if (!m_pImage || !m_bStripCreated)
        return;
    CDC dc(painter);
    if (HasScanThread())
        m_Strip.SetPlotAddrSize(m_pImage->GetBitsAddress(), m_pImage->DibWidth(), m_pImage->DibPixelHeight());
    // Just the visible rows are painted, and the strip is refilled only if one of them was
    // missing, which keeps repeated paints cheap.
    const CRect& v = m_Strip.GetViewRect();
    if (RenderRows(v.top, v.bottom) > 0)
        m_Strip.SetRefill();
    m_Strip.Draw(&dc, m_bActive);
    if (m_pPointSlice) {
        // The pane's bitmap is rebuilt at each paint, so a changed m_SliceRow needs no more than
        // an update().
        m_pPointSlice->BuildRowSlice(m_SliceRow, -1);
        m_pPointSlice->Draw(&dc, m_bActive);
    }
    if (m_pAscanPane)
        m_pAscanPane->Draw(&dc, m_bActive);
    DrawTitles(&dc);
    // Drawn last to lie over the strip and the panes; save and restore keep its font and pen from
    // later drawing.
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

void CLineView::DrawTitles(CDC* dc) {
    const CRect& plotArea = m_Strip.GetPlotRect();
    if (CVunScale* scale = m_Strip.GetVertScaleCtrl())
        dc->SetFont(QFont(QStringLiteral("Sans Serif"), scale->GetFontSize()));
    const CRect above(plotArea.left, m_TitleRect.top, plotArea.right, plotArea.top);
    const CRect below(plotArea.left, plotArea.bottom, plotArea.right, m_TitleRect.bottom);
    if (dc->RectVisible(above))
        for (CLineBasePlot* p : m_Plots)
            p->DrawScale(dc, &above);
    if (dc->RectVisible(below))
        for (CLineBasePlot* p : m_Plots)
            p->DrawTitle(dc, &below);
}

void CLineView::DrawAscanPane() {
    update();
}

void CLineView::paintEvent(QPaintEvent*) {
    CPaintDC dc(this);
    dc.Painter()->fillRect(rect(), palette().color(QPalette::Window));
    OnDraw(dc.Painter());
}

void CLineView::resizeEvent(QResizeEvent* e) {
    CVAXOView::resizeEvent(e);
    // Before the first update there is no image and nothing to lay out. Hint 0 keeps the strip, so
    // a resize does not lose the view.
    if (m_pImage && width() > 0 && height() > 0)
        OnUpdate(nullptr, 0, nullptr);
}

void CLineView::OnActivateView(BOOL activate, View* activateView, View* deactiveView) {
    m_bActive = activate;
    m_Acq.SetViewActive(activate != FALSE);
    CVAXOView::OnActivateView(activate, activateView, deactiveView);
    // Activation news between two other views must not touch the cursor clip.
    if (activateView != this && deactiveView != this)
        return;
    if (m_bCursorCapture) {
        if (activate) {
            ClipCursorToPlot();
        } else {
            // The clip returns with the next activation.
            ReleaseCursorClip();
            m_bCursorCapture = TRUE;
        }
    }
}

// ---- navigation

void CLineView::setDrawMode(int mode) {
    m_Strip.SetDrawMode(mode);
    OnUpdate(this, 0, nullptr);
}

void CLineView::OnZoomIn() {
    // The row-per-pixel mode is left first; that lays the strip out again, so its view rectangle
    // must be read afterwards.
    if (m_Strip.GetDrawMode() & 3)
        setDrawMode(0);
    CRect v = linelayout::ZoomIn(m_Strip.GetViewRect(), m_Strip.PlotHeight());
    m_Strip.SetViewRect(&v);
    ShowZoom();
    update();
}

void CLineView::OnZoomOut() {
    if (m_Strip.GetDrawMode() & 3)
        setDrawMode(0);
    CRect v = linelayout::ZoomOut(m_Strip.GetViewRect(), m_Strip.PlotHeight());
    m_Strip.SetViewRect(&v);
    ShowZoom();
    update();
}

void CLineView::OnFitToWindow() {
    if (m_Strip.GetDrawMode() & 3)
        setDrawMode(0);
    m_Strip.ScaleToFit();
    ShowZoom();
    update();
}

void CLineView::OnOneToOne() {
    if (HasScanThread())
        return;
    // Works as a switch: from the row-per-pixel mode it goes back to mode 0.
    setDrawMode((m_Strip.GetDrawMode() & 3) ? 0 : CVunScrollPlot::RowPerPixel);
}

void CLineView::keyPressEvent(QKeyEvent* e) {
    if (e->key() == Qt::Key_Space && HasScanThread()) {
        postMessage(this, WM_COMMAND, ID_SCAN_OVERWRITE);
        return;
    }
    // Moves by a full view height, so rows 200 to 300 become 300 to 400; the truncating setter
    // deals with the ends of the plot.
    if (e->key() == Qt::Key_PageUp || e->key() == Qt::Key_PageDown) {
        CRect v = m_Strip.GetViewRect();
        v.OffsetRect(0, e->key() == Qt::Key_PageUp ? -v.Height() : v.Height());
        m_Strip.SetTruncatedViewRect(&v);
        update();
        return;
    }
    CVAXOView::keyPressEvent(e);
}

void CLineView::wheelEvent(QWheelEvent* e) {
    const int d = linelayout::WheelRows(e->angleDelta().y(), m_Strip.GetViewRect(), m_Strip.PlotHeight());
    if (d != 0) {
        CRect v = m_Strip.GetViewRect();
        v.OffsetRect(0, d);
        m_Strip.SetViewRect(&v);
        update();
    }
    // Accepted even if nothing moved, or Qt would offer the wheel to the parent widget.
    e->accept();
}

// ---- bitmap export and destruction

CVunDIB* CLineView::CreateScanBitmap(int) {
    std::lock_guard<std::recursive_mutex> lock(m_Lock);
    CLineDoc* doc = GetDocument();
    if (!doc)
        return nullptr;
    // The caller owns the returned image; null means no document, an unusable row count or no
    // memory. The count is checked here because CreatePlots would silently clamp it.
    const long long rows = CalcRowCount(nullptr, nullptr);
    if (rows <= 0 || rows > linelayout::kMaxRows)
        return nullptr;
    // A separate image and plots: the view keeps its own.
    auto* image = new CVunDIB;
    if (!image->Create(200, int(rows)) || !image->GetBitsAddress()) {
        delete image;
        return nullptr;
    }
    image->Fill(linerows::kBackground);
    BuildPalette(image, 0, 0);
    CVunDIB* own = m_pImage;
    std::vector<CLineBasePlot*> ownPlots;
    // CreatePlots works on the view's members, so they are set aside for the time being. The swap
    // leaves m_Plots empty, which keeps CreatePlots(0) from deleting the view's own plots. The
    // lock keeps a paint from meeting the borrowed state.
    ownPlots.swap(m_Plots);
    const int ownRows = m_nRows;
    const BOOL ownBar = m_bColourBar;
    m_pImage = image;
    // The first pass builds the plots and their row count, the second places them across 200
    // columns.
    CreatePlots(0);
    CreatePlots(200);
    ReplayHits(0, m_nRows);
    // Calls the plots directly, since the view's RenderRows would stop at the rows a running scan
    // has reached.
    for (CLineBasePlot* p : m_Plots)
        p->RenderRows(0, m_nRows);
    BuildPalette(image, m_nContrast, m_nBrightness);
    // Deletes the temporary plots before the swap brings the view's own back; the other way round
    // would delete those.
    DeletePlots();
    m_Plots.swap(ownPlots);
    m_pImage = own;
    m_nRows = ownRows;
    m_bColourBar = ownBar;
    return image;
}

void CLineView::OnDestroy() {
    if (m_bDestroyed)
        return;
    m_bDestroyed = TRUE;
    if (CCfgMainFrame* frame = CCfgMainFrame::GetMainFrame()) {
        // Asked before StopScanThread, after which the frame's scanning flag would no longer be
        // cleared.
        if (HasScanThread())
            frame->SetScanningFlag(FALSE);
        auto* app = dynamic_cast<CCmdLineApp*>(WinApp::instance());
        if (!app || !app->IsReporting())
            frame->OnDocChange(nullptr);
    }
    // The worker must have ended before the plots it fills are deleted.
    StopScanThread();
    std::lock_guard<std::recursive_mutex> lock(m_Lock);
    delete m_pPointSlice;
    m_pPointSlice = nullptr;
    delete m_pAscanPane;
    m_pAscanPane = nullptr;
    DeletePlots();
    delete m_pImage;
    // The null pointer makes a late paint or resize return early.
    m_pImage = nullptr;
}
