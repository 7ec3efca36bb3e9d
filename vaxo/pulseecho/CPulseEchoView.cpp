/*
 * Shows the peak grid as a C-scan image with optional slice, A-scan and colour-scale panes, and
 * starts, steers and ends the acquisition that fills it. OnInitialUpdate starts a scan first,
 * because StartScan fixes the grid that the image is sized from, then builds image and panes, and
 * then releases the waiting worker. The worker reports through posted messages, which the On
 * handlers turn into repaints, regrown plots or the end of the scan. Peaks, image and plots are
 * shared under m_Lock, a recursive mutex, but the worker must be joined without it. OnUpdate
 * rebuilds as much as its hint asks for, and OnDraw renders missing rows and slices.
 */
#include "CPulseEchoView.h"

#include "pulseecho/CPeAscanSlice.h"
#include "pulseecho/CPeSlice.h"
#include "pulseecho/CPulseEchoDoc.h"
#include "pulseecho/CscanImage.h"
#include "pulseecho/PeLayoutRules.h"
#include "pulseecho/PeViewRules.h"

#include "pulseecho/PeSaveRules.h"
#include "pulseecho/PeScanRules.h"
#include "shell/CDlgScanPosnError.h"
#include "shell/CDocManagerEx.h"
#include "shell/ScanStart.h"
#include "shell/VaxoMessages.h"
#include "tofd/CItemTofdOverlay.h"
#include "tofd/TofdLayoutRules.h"
#include "tofd/TofdScanSetup.h"
#include "shell/CMtrStallHandler.h"
#include "vungraph/CItemCross.h"

#include "setora/dialogs/CDlgMotorStop.h"
#include "setora/framework/CCfgApp.h"
#include "setora/framework/CCfgDoc.h"
#include "setora/framework/CCfgMainFrame.h"
#include "setora/framework/CCmdLineApp.h"
#include "setora/pages/CCfgColourSwatch.h"

#include "outside/corvat/CUTCaps.h"
#include "outside/corvat/CUTContext.h"
#include "outside/corvat/CUTGate.h"
#include "outside/vunlib/CDC.h"
#include "outside/quibo/CHwNet.h"
#include "outside/quibo/CMotor.h"
#include "outside/quibo/CQuibo.h"
#include "outside/vunlib/CVunDIB.h"
#include "platform/ChildFrame.h"
#include "platform/CursorClip.h"
#include "platform/MainFrame.h"
#include "platform/FileDialog.h"
#include "platform/MessageBox.h"
#include "platform/RegisteredMessage.h"
#include "platform/SystemAwake.h"
#include "platform/WinApp.h"

#include <QDir>
#include <QFileInfo>
#include <QPaintEvent>
#include <QPainter>
#include <QResizeEvent>

#include <cmath>
#include <cstring>

namespace {

// Plot styles: the C-scan's bars, rulers below and left, frame and paged bars; the panes' own.
constexpr UINT kCscanStyle = 0x1C4F;
constexpr UINT kBscanStyle = 0xA6A;
constexpr UINT kDscanStyle = 0x655;
constexpr UINT kAscanStyle = 0x164E;
constexpr UINT kWideScale = 0x800;
// Status panes (string-table ids; their texts are the panes' widths).
constexpr UINT IDS_PE_POS = 62400;
constexpr UINT IDS_PE_CHAN = 62403;
constexpr UINT IDS_PE_AMP = 62406;
constexpr UINT IDS_PE_DEPTH = 62419;
constexpr UINT IDS_PE_MIN = 62423;
constexpr UINT IDS_PE_AVG = 62424;
constexpr UINT IDS_PE_MAX = 62425;
const std::vector<UINT> kCorrosionIndicators{0,           IDS_PE_MIN,   IDS_PE_MAX, IDS_PE_AVG,
                                             IDS_PE_CHAN, IDS_PE_DEPTH, IDS_PE_AMP, IDS_PE_POS};
const std::vector<UINT> kPulseEchoIndicators{0, IDS_PE_CHAN, IDS_PE_DEPTH, IDS_PE_AMP, IDS_PE_POS};
// While a pulse-echo scan runs: the panes the worker writes by index (1 channel ... 4 position).
const std::vector<UINT> kPulseEchoScanIndicators = kPulseEchoIndicators;
// While a corrosion map runs: 1 mode, 2 light, 3 depth, 4 amplitude, 5 position.
constexpr UINT IDS_PE_MODE = 62418;
constexpr UINT IDS_PE_LED = 62422;
const std::vector<UINT> kCorrosionScanIndicators{0, IDS_PE_MODE, IDS_PE_LED, IDS_PE_DEPTH, IDS_PE_AMP, IDS_PE_POS};
// Display information of kind 1001: the display block.
constexpr int kDisplayInfoKind = 1001;

// The result picks the status panes and the acquisition procedure. Within this group StartScan
// treats 5 and 12 as camera scans and 11 and 13 as polar scans; 10 is neither.
bool isCorrosion(int technique) {
    return technique == 5 || technique == 10 || technique == 11 || technique == 12 || technique == 13;
}

CCmdLineApp* cmdLineApp() {
    return dynamic_cast<CCmdLineApp*>(WinApp::instance());
}

} // namespace

CPulseEchoView::CPulseEchoView(QWidget* parent) : CVAXOView(parent) {
    m_CscanPlot.SetParent(this);
    setMouseTracking(true);
    // Scan results arrive as posted messages, so these handlers run on the view's own thread and
    // may touch widgets.
    onMessage(vaxomsg::PeScanTerm, [this](WPARAM w, LPARAM l) { return OnScanTerm(w, l); });
    onMessage(vaxomsg::PeScanUpdate, [this](WPARAM w, LPARAM l) { return OnScanUpdate(w, l); });
    onMessage(vaxomsg::PeScanStats, [this](WPARAM w, LPARAM l) { return OnScanStats(w, l); });
    onMessage(CMfcThreadComm::GetMessage(), [this](WPARAM w, LPARAM l) { return OnThreadComm(w, l); });
    onMessage(PeAcquisition::RefreshMessage(), [this](WPARAM w, LPARAM l) { return OnScanRefresh(w, l); });
    auto whileScanning = [this](CmdUI* ui) { ui->Enable(HasScanThread()); };
    onUpdateCommandUI(ID_SCAN_STOP, whileScanning);
    onUpdateCommandUI(ID_SCAN_PAUSE, whileScanning);
    // A scan starts from a settings window, never from a scan.
    onUpdateCommandUI(ID_SCAN_START, [](CmdUI* ui) { ui->Enable(FALSE); });
    // The document and its files are not touched while a scan runs.
    auto notWhileScanning = [this](CmdUI* ui) {
        // Passing the update on leaves the decision to the next handler when no scan runs;
        // enabling the item here would override it.
        if (HasScanThread())
            ui->Enable(FALSE);
        else
            ui->ContinueRouting();
    };
    onUpdateCommandUI(ID_FILE_SAVE, notWhileScanning);
    onUpdateCommandUI(ID_FILE_SAVE_AS, notWhileScanning);
    registerPrintCommands();
    onUpdateCommandUI(ID_PE_EXPORT_CSV, [this](CmdUI* ui) { ui->Enable(!HasScanThread()); });
    onUpdateCommandUI(ID_PE_DELETE_POINT, whileScanning);
    onUpdateCommandUI(ID_PE_OVERWRITE, [this](CmdUI* ui) {
        ui->Enable(HasScanThread() && m_bCorrosion);
        // The flag is read with load because the worker holds a pointer to it and may read it
        // meanwhile.
        ui->SetCheck(m_bOverwrite.load() ? 1 : 0);
    });
    // Gain steps apply while a scan of a technique with gain control runs.
    auto gainUpdate = [this](CmdUI* ui) { ui->Enable(HasScanThread() && m_pMainFrame != nullptr); };
    // StartScan sets m_pMainFrame just for technique 3 and the corrosion techniques, so a null
    // pointer here also means that the running technique takes no gain steps.
    onUpdateCommandUI(ID_PE_GAIN_UP, gainUpdate);
    onUpdateCommandUI(ID_PE_GAIN_DOWN, gainUpdate);
    onCommand(ID_SCAN_STOP, [this] { OnScanStop(); });
    onCommand(ID_SCAN_PAUSE, [this] { OnScanPause(); });
    onCommand(ID_PE_OVERWRITE, [this] { OnOverwrite(); });
    onCommand(ID_PE_GAIN_UP, [this] { OnGainUp(); });
    onCommand(ID_PE_GAIN_DOWN, [this] { OnGainDown(); });
    onCommand(ID_PE_DELETE_POINT, [this] { OnDeletePixel(); });
    // A posted command skips the menu's update: the handlers refuse while a scan runs.
    onCommand(ID_FILE_SAVE, [this] {
        if (!HasScanThread())
            OnFileSave();
    });
    onCommand(ID_FILE_SAVE_AS, [this] {
        if (!HasScanThread())
            OnFileSaveAs();
    });
    onCommand(ID_PE_EXPORT_CSV, [this] {
        if (!HasScanThread())
            OnExportCsv();
    });
    registerAnalysisCommands();
}

CPulseEchoView::~CPulseEchoView() {
    // The worker has to be gone before the image is deleted, and OnDestroy joins it. If OnDestroy
    // has already run, this call returns at once.
    OnDestroy();
    delete m_pImage;
}

CPulseEchoDoc* CPulseEchoView::GetDocument() const {
    // The cast gives null without a document or with one of another class, which is why callers
    // test the result.
    return dynamic_cast<CPulseEchoDoc*>(View::GetDocument());
}

BOOL CPulseEchoView::BuildColourTable(CVunDIB* image) {
    CPulseEchoDoc* doc = GetDocument();
    if (!image || !image->GetBitmapInfoAddress() || !doc)
        return FALSE;
    CUTContext* context = doc->GetUTContext();
    cscan::buildColourTable(image->GetClrTabAddress(), *context->GetDepthColourTable(),
                            *context->GetAmpColourTable(), *context->GetTypeColourTable());
    BITMAPINFOHEADER& header = image->GetBitmapInfoAddress()->bmiHeader;
    header.biClrUsed = cscan::kUsedColours;
    header.biClrImportant = cscan::kUsedColours;
    // The palette is made last, after the colour entries and their count are in the header.
    image->MakePaletteBMI();
    return TRUE;
}

BOOL CPulseEchoView::RenderRows(CVunDIB* image, int mode, int first, int end, BOOL stride) {
    CPulseEchoDoc* doc = GetDocument();
    if (!image || !doc)
        return FALSE;
    CUTContext* context = doc->GetUTContext();
    // The two amplitude modes colour by the amplitude table; every other mode uses the depth
    // table.
    const UTFn9& table = (mode == PE_MIN_AMP || mode == PE_MAX_AMP) ? *context->GetAmpColourTable()
                                                                    : *context->GetDepthColourTable();
    // With stride, rows are padded as in an ordinary bitmap, where a width of 101 takes 104 bytes.
    // Without it they lie packed at 101, the form in which this view keeps its own image and which
    // GrowScanImage counts on.
    cscan::RowTarget target{image->GetBitsAddress(), image->DibWidth(), image->DibPixelHeight(),
                            stride ? image->BytesPerLine() : image->DibWidth()};
    return cscan::renderRows(*doc->GetPeaks(), mode, table, target, first, end, m_pRowDone.get(),
                             m_pColumnValues)
               ? TRUE
               : FALSE;
}

BOOL CPulseEchoView::RenderImage(CVunDIB* image, int mode, BOOL stride) {
    CPulseEchoDoc* doc = GetDocument();
    if (!image || !doc)
        return FALSE;
    int size[2];
    doc->GetGridSize(size);
    if (!image->Create(size[0], size[1]))
        return FALSE;
    if (!BuildColourTable(image))
        return FALSE;
    // A grid without cells counts as success: the image has its colours but no rows to render.
    if (size[0] == 0 || size[1] == 0)
        return TRUE;
    return RenderRows(image, mode, 0, size[1], stride);
}

BYTE CPulseEchoView::CalcPaletteIndex(float value, const UTFn9& table) {
    return cscan::calcPaletteIndex(value, table);
}

BOOL CPulseEchoView::InitGateInfo(BOOL reset) {
    if (CPulseEchoDoc* doc = GetDocument())
        cscan::initGateInfo(*doc->GetUTContext(), m_Display, reset);
    return TRUE;
}

void CPulseEchoView::GetAxisTitle() {
    CPulseEchoDoc* doc = GetDocument();
    if (!doc)
        return;
    const cscan::AxisTitles t = cscan::axisTitles(*doc->GetUTContext());
    m_XTitle = t.xTitle;
    m_YTitle = t.yTitle;
    m_XUnits = t.xUnits;
    m_YUnits = t.yUnits;
}

QString CPulseEchoView::GetUnitsText(const QString& text) {
    return cscan::unitsText(text);
}

QString CPulseEchoView::DrawScaleLabels(int valueMode, int colourMode, const QString* units) {
    return cscan::scaleLabels(valueMode, colourMode, units);
}

CRect CPulseEchoView::clientRect() const {
    return CRect(0, 0, width(), height());
}

// ---- first update

void CPulseEchoView::OnInitialUpdate() {
    CPulseEchoDoc* doc = GetDocument();
    if (!doc)
        return;
    CUTContext* context = doc->GetUTContext();
    m_ThreadComm.SetWnd(this);
    m_hScanWnd = this;
    const int technique = int(context->GetTechnique());
    m_bCorrosion = isCorrosion(technique) ? TRUE : FALSE;
    InstallIndicators(m_bCorrosion ? kCorrosionIndicators : kPulseEchoIndicators);

    // Only a document made by a scan start scans; an opened scan without peaks is shown empty.
    m_bScanStarted = FALSE;
    if (doc->IsScanStart()) {
        // StartScan leaves the worker waiting, so no peak can arrive before the image and the plot
        // exist. The release comes at the end of this method.
        const short result = StartScan();
        if (result != 0) {
            // The failure is posted instead of handled here, so the frame closes after this first
            // update has returned and not in the middle of it.
            postMessage(this, vaxomsg::PeScanTerm, WPARAM(result), 0);
            return;
        }
        m_bScanStarted = TRUE;
        doc->SetModified(TRUE, FALSE);
    }

    // For a scan started and calibrated just now the grid already matches, so this changes no
    // peak. A stored video-tracking scan may get its grid and peaks re-mapped here, before the
    // image is built.
    doc->CalibrateVideoTracking(FALSE);
    GetAxisTitle();
    const QByteArray* info = context->GetAnalysisInfo(kDisplayInfoKind);
    // The stored block is copied as raw bytes, so it is taken only when its size is exactly that
    // of the structure. Even then it is sanitized, since the bytes may hold values this view can't
    // use.
    if (info && info->size() == int(sizeof(PEDISPLAYINFO))) {
        std::memcpy(&m_Display, info->constData(), sizeof(PEDISPLAYINFO));
        pelayout::sanitize(m_Display);
    } else {
        InitGateInfo(FALSE);
    }
    if (CCmdLineApp* app = cmdLineApp(); app && (app->IsReporting() || app->IsPrinting()))
        m_Display.ShowDepthScale = 1;
    if (m_Display.ShowDepthScale)
        m_pDepthSwatch = new CCfgColourSwatch(context->GetDepthColourTable());
    if (m_Display.ShowAmpScale)
        m_pAmpSwatch = new CCfgColourSwatch(context->GetAmpColourTable(), "Amplitude(%)");

    int size[2];
    doc->GetGridSize(size);
    // This has to be settled before OnUpdate, because createImageAndPlot reads it to choose
    // between rendering the whole image now and rendering rows as they come into view.
    m_bRowRender = pelayout::rowRender(technique, m_bScanStarted != FALSE, size[1]) ? TRUE : FALSE;

    OnUpdate(nullptr, 0, nullptr);
    // Runs after OnUpdate because it adds up the decorations of the panes that the layout has just
    // created.
    CalcIdealSize();
    if (m_bRowRender) {
        m_CscanPlot.SetMinZoomX(0);
        m_CscanPlot.SetMinZoomY(2);
        m_CscanPlot.SetViewRect(nullptr);
    }
    if (m_bScanStarted) {
        doc->SetModified(TRUE, TRUE);
        if (m_bReleasePending) {
            // Laid out: the worker begins.
            m_bReleasePending = FALSE;
            m_Acq.Release();
        }
        return;
    }
    m_CscanPlot.SetParent(this);
    loadOverlays();
    // The checksum is taken once loading and calibration are done, so their changes to the context
    // do not count as edits by the user.
    doc->SetCRC(context->CRC());
    doc->SetModified(FALSE, FALSE);
    if (m_bCorrosion)
        postMessage(this, vaxomsg::PeScanStats, 0, 0);
}

void CPulseEchoView::loadOverlays() {
    CPulseEchoDoc* doc = GetDocument();
    if (!doc)
        return;
    CUTContext& context = *doc->GetUTContext();
    for (int k = 0; k < context.GetMarkerEntries(); ++k) {
        auto* item = new CItemTofdOverlay;
        item->SetPlot(&m_CscanPlot);
        // The plot's item list takes over an item that loads. One that fails was never added and
        // is deleted here.
        if (item->LoadFromMarker(context, k)) {
            item->SetFlags(CPlotItem::Visible | CPlotItem::Static);
            m_CscanPlot.GetItemList().Add(item);
        } else
            delete item;
    }
}

// ---- scans

CQuibo* CPulseEchoView::scanHardware() const {
    // Hardware set on the view goes before the application's own.
    if (m_pScanHw)
        return m_pScanHw;
    CCfgApp* app = CCfgApp::GetApp();
    return app ? app->GetHw(0) : nullptr;
}

CMotor* CPulseEchoView::scanMotor() const {
    // With the view's own hardware the view's own motor is used even when it is null, so such a
    // scan can't move the application's motor.
    if (m_pScanHw)
        return m_pScanMotor;
    CCfgApp* app = CCfgApp::GetApp();
    return app ? app->GetMotor() : nullptr;
}

void CPulseEchoView::holdAwake(bool on) {
    // Acts only on a change, which keeps Hold and Release in pairs although WaitScanThread calls
    // this on every path, with or without a scan.
    if (on == (m_bAwakeHeld != FALSE))
        return;
    m_bAwakeHeld = on ? TRUE : FALSE;
    if (on)
        systemawake::Hold("A scan is running");
    else
        systemawake::Release();
}

short CPulseEchoView::StartScan() {
    // Returns 0 when the worker is started, -1 when the scan is refused, or the low 16 bits of the
    // hardware error. Settings are checked and the grid is framed before the hardware is
    // configured. The context's axes are changed along the way, so a refusal does not leave it as
    // it was.
    CPulseEchoDoc* doc = GetDocument();
    if (!doc)
        return -1;
    CUTContext* context = doc->GetUTContext();
    const int technique = int(context->GetTechnique());
    doc->m_MapScan.m_pContext = context;
    CCfgMainFrame* mainFrame = CCfgMainFrame::GetMainFrame();
    const bool gainTechnique = technique == 3 || isCorrosion(technique);
    m_pMainFrame = gainTechnique ? mainFrame : nullptr;
    m_bStatusMirror = (mainFrame && StatusBarMirror()) ? TRUE : FALSE;
    // Needed before the thickness test just below, since m_Thickness is filled here, and before
    // CalcScanExtent, which converts its trial peaks with these tables.
    doc->BuildSpeedUps();

    // PeakToPlate can't fold an echo back into a plate of zero thickness, so one channel with skip
    // correction is enough to refuse the scan.
    if (doc->m_Thickness == 0.0f)
        for (const UTFn7& channel : context->Channels())
            if (channel.GetFlags() & 1) {
                messageBox(QStringLiteral("Material thickness can not zero when skip correction is active\n\n"
                                          "Please correct and retry"),
                           MB_OK | MB_ICONSTOP);
                return -1;
            }
    UTFn11* scan = context->GetScanInfo();
    CUTScanAxis* fast = scan->GetAxis(0);
    CUTScanAxis* slow = scan->GetAxis(1);
    if (!fast || !slow)
        return -1;
    for (CUTScanAxis* axis : {fast, slow}) {
        axis->Define(1);
        axis->SetPositionStamped(1);
    }
    scan->SetFastAxisNumber(0);
    scan->SetSlowAxisNumber(1);
    const bool camera = technique == 5 || technique == 12;
    const bool polar = technique == 11 || technique == 13;
    UTFn4& grid = *doc->GetPeaks();
    UTFn15* manip = context->GetManip();
    UTFn6* fastManip = manip->GetAxis(fast->GetAxisNumber());
    UTFn6* slowManip = manip->GetAxis(slow->GetAxisNumber());
    int size[2] = {0, 0};
    auto refuse = [](pescan::Refusal r) {
        messageBox(pescan::RefusalMessage(r), MB_OK | MB_ICONSTOP);
        return short(-1);
    };
    if (camera) {
        UTFn17* vt = context->GetVidTrk();
        vt->Constrain();
        pescan::CameraGrid g;
        if (vt->GetBlockSize() <= 0)
            return refuse(pescan::kZeroBlock);
        if (!pescan::MakeCameraGrid(vt->GetWidthX(), vt->GetWidthY(), vt->GetBlockSize(), g))
            return refuse(pescan::kEmptyGrid);
        // The widths of the grid go back into the context, because configureVideo and
        // CalibrateVideoTracking read them from there.
        vt->SetWidthX(g.widthX);
        vt->SetWidthY(g.widthY);
        const BOOL calibrated =
            context->VidTrkCalibration(g.columns, g.rows, &grid.m_XStart, &grid.m_YStart, &grid.m_XEnd, &grid.m_YEnd);
        if (fastManip)
            fastManip->SetEncoder(6);
        if (slowManip)
            slowManip->SetEncoder(7);
        // Without a calibration one block is one unit: 40 columns run from 0 to 40, and the step
        // below comes out as 1. The axis units are cleared to match.
        if (!calibrated) {
            grid.m_XStart = 0.0f;
            grid.m_XEnd = float(g.columns);
            grid.m_YStart = 0.0f;
            grid.m_YEnd = float(g.rows);
            for (UTFn6* m : {fastManip, slowManip})
                if (m)
                    m->SetAxisUnits(0);
        }
        grid.m_XStep = (grid.m_XEnd - grid.m_XStart) / float(g.columns);
        grid.m_YStep = (grid.m_YEnd - grid.m_YStart) / float(g.rows);
        scan->SetTriggerOnPosition(0);
        size[0] = g.columns;
        size[1] = g.rows;
    } else {
        if (polar) {
            short linear = 0, angular = 0;
            if (!doc->m_MapScan.FindAxes(&linear, &angular)) {
                messageBox(QStringLiteral("Please ensure you have defined a linear axis (in mm) and a polar axis "
                                          "(in degrees \u00B0)"),
                           MB_OK | MB_ICONSTOP);
                return -1;
            }
            doc->m_MapScan.LoadGeometry();
            const char* error = nullptr;
            // Geometry type 2 is calibrated by height and the others compute a reference. Both
            // answer null on success or a text to show, and the geometry is stored only after
            // success.
            if (context->GetGeometry()->GetGeomType() == 2) {
                float x = 0.0f, y = 0.0f;
                error = doc->m_MapScan.CalibrateHeight(10.0f, 10.0f, &x, &y, TRUE);
            } else {
                error = doc->m_MapScan.CalcReference();
            }
            if (error) {
                messageBox(QString::fromLatin1(error), MB_OK | MB_ICONSTOP);
                return -1;
            }
            doc->m_MapScan.StoreGeometry();
        }
        if (m_bCorrosion)
            scan->SetTriggerOnPosition(0);
        // The pulse-echo line window and raster run from start up to end; corrosion maps take either way.
        for (CUTScanAxis* axis : {fast, slow})
            if (const pescan::Refusal r = pescan::CheckStep(axis->GetStepSize(), !m_bCorrosion); r != pescan::kOk)
                return refuse(r);
        // The ends are snapped before they are copied into the grid, so axes and grid agree on
        // where the scan stops.
        fast->SetEnd(pescan::SnapFastEnd(fast->GetStart(), fast->GetEnd(), fast->GetStepSize()));
        slow->SetEnd(pescan::SnapSlowEnd(slow->GetStart(), slow->GetEnd(), slow->GetStepSize()));
        grid.m_XStart = fast->GetStart();
        grid.m_XEnd = fast->GetEnd();
        grid.m_XStep = fast->GetStepSize();
        grid.m_YStart = slow->GetStart();
        grid.m_YEnd = slow->GetEnd();
        grid.m_YStep = slow->GetStepSize();
    }

    // Analysis-only: nothing to acquire from.
    CQuibo* hw = scanHardware();
    if (!hw)
        return -1;
    CMotor* motor = nullptr;
    if (!camera && !polar) {
        motor = scanMotor();
        // A motor that can't be configured is dropped and the scan goes on without one.
        if (motor && !motor->Configure(context, -1))
            motor = nullptr;
        // The slow axis is checked first, then the fast one. OK in the dialog lets the scan go on
        // from where the axis stands; any other answer refuses it.
        for (USHORT axis : {USHORT(1), USHORT(0)}) {
            CDlgScanPosnError check(context, axis, this);
            if (!check.IsAtScanStart() && check.DoModal() != IDOK)
                return -1;
        }
        // Replaces the frame copied from the axes above with the plate extent, which also covers
        // probe offsets and beam angles. Camera and polar scans keep the frame they have.
        if (!doc->CalcScanExtent())
            return -1;
    }
    // A camera scan already knows its blocks. Recomputing them from the extent and a rounded step
    // could give one column too many.
    if (!camera)
        doc->GetGridSize(size);
    if (const pescan::Refusal r = pescan::CheckGrid(size[0], size[1]); r != pescan::kOk)
        return refuse(r);
    PeAcquisition::Config cfg;
    // A camera scan is let through with kZeroUnits because it does not need the axis factors: the
    // code below sets both to 1.
    if (const pescan::Refusal r = pescan::MakeLoopPlan(*context, grid, grid, doc->m_ThirdAxisStart, cfg.plan);
        r != pescan::kOk && !(camera && r == pescan::kZeroUnits))
        return refuse(r);
    if (m_bCorrosion && fastManip && slowManip) {
        // Corrosion positions are real positions, whichever way an axis runs.
        cfg.plan.cX = camera ? 1.0f : fastManip->RealToQp(1.0f);
        cfg.plan.cY = camera ? 1.0f : slowManip->RealToQp(1.0f);
    }
    // Copied only now, when the grid has its final frame.
    cfg.extent = grid;

    if (motor && doc->m_ThirdAxisStart != 0.0f && fastManip && fastManip->GetDriveTypeA() == DRIVE_MOTOR) {
        const float target = pescan::OvershootTarget(fast->GetStart(), fast->GetEnd(), doc->m_ThirdAxisStart);
        const LONG counts = LONG(fastManip->RealToQp(target));
        // The move is started here and the dialog waits for it. The axis is stopped afterwards in
        // either case, whether it arrived or the wait ended early.
        motor->Goto(fast->GetAxisNumber(), counts);
        CDlgMotorStop wait(this, fastManip, "Overshoot - please wait", TRUE);
        wait.AutoModal(counts);
        motor->Stop(fast->GetAxisNumber());
    }

    grid.SetInitSize(size[1]);
    hw->Disarm();
    const bool ascanDuringScan = context->GetSystemInfo()->GetAscanDuringScan() != 0;
    if (mainFrame && !ascanDuringScan) {
        mainFrame->StopLiveAscan();
        if (mainFrame->IsAscanBarVisible())
            mainFrame->OnViewAscanBar();
    }
    // Read after the bar may have been switched off just above, so it tells whether live A-scans
    // go on during this scan.
    const bool liveAscan = mainFrame && mainFrame->IsAscanBarVisible();
    if (!liveAscan)
        tofdscan::DisableLiveAscanGates(*context);

    CCfgApp* app = CCfgApp::GetApp();
    CHwNet* net = app ? app->GetHwNet() : nullptr;
    // The video is switched on before the hardware is configured, and the error path below
    // switches it off again.
    if (camera && net)
        net->EnableVideo(1, 1, -1);
    BOOL ok = hw->ConfigureScan(context);
    if (ok && camera)
        ok = configureVideo(*hw);
    if (!ok) {
        const int code = hw->GetError() & 0xFFFF;
        if (code != 0) {
            const QString text = tofdscan::HardwareErrorMessage(hw->GetError(), hw->GetErrorText());
            if (!text.isEmpty())
                messageBox(text, MB_OK | MB_ICONSTOP);
            if (camera && net)
                net->EnableVideo(1, 0, -1);
            // OnInitialUpdate takes any value but 0 as a failure and posts it as the reason for
            // closing the frame.
            return short(code);
        }
    }

    InstallIndicators(m_bCorrosion ? kCorrosionScanIndicators : kPulseEchoScanIndicators);
    m_hScanWnd = this;
    if (m_bCorrosion) {
        const bool multi = technique == 12 || technique == 13;
        cfg.procedure = multi ? PeAcquisition::MultiCorrosion : PeAcquisition::Corrosion;
        cfg.context = context;
        cfg.mapScan = &doc->m_MapScan;
        cfg.technique = technique;
        cfg.geometryType = context->GetGeometry()->GetGeomType();
        cfg.blockSize = context->GetVidTrk()->GetBlockSize();
        cfg.cardPolar = polar && QByteArray(hw->GetRuntimeClassName()).compare("CMIRELBoard", Qt::CaseInsensitive) == 0;
        // The worker gets pointers to this view's members, so they must outlive it. OnDestroy
        // ensures that by joining the worker before the view goes away.
        cfg.overwrite = &m_bOverwrite;
        cfg.deletePoint = &m_bDeletePoint;
        cfg.gainStep = &m_nGainStep;
        cfg.frameLock = m_pMainFrame && mainFrame ? &mainFrame->lock() : nullptr;
        cfg.mainWindow = mainFrame;
        cfg.liveTimerId = mainFrame ? mainFrame->GetLiveTimerId() : 0;
        cfg.ascanDuringScan = ascanDuringScan;
        cfg.statusMirror = m_bStatusMirror != FALSE;
    } else {
        cfg.procedure = technique == 3 ? PeAcquisition::MultiPe : PeAcquisition::SinglePe;
    }
    cfg.hw = hw;
    cfg.motor = motor;
    cfg.doc = doc;
    cfg.host = this;
    cfg.target = this;
    cfg.status = &m_ThreadComm;
    cfg.colourMode = m_Display.CscanColourMode;
    cfg.depthTable = context->GetDepthColourTable();
    cfg.ampTable = context->GetAmpColourTable();
    const QString family = net ? QString::fromLatin1(net->GetFamilyName()) : QString();
    cfg.pod = family.compare(QStringLiteral("Pod"), Qt::CaseInsensitive) == 0 ||
              family.compare(QStringLiteral("Okapo"), Qt::CaseInsensitive) == 0;
    const QByteArray hwName = doc->GetUTCaps() ? doc->GetUTCaps()->GetHwName() : QByteArray();
    // This hardware gets a shift of half a column on the fast axis: a step of 0.5 gives 0.25, and
    // a reversed step gives the same positive shift.
    if (family.compare(QStringLiteral("Okapo"), Qt::CaseInsensitive) == 0 &&
        (hwName.startsWith("OkapoUSB") || hwName.startsWith("OkapoMini")))
        cfg.fastShift = std::fabs(grid.m_XStep * 0.5f);
    cfg.oneChannel = context->GetNumChannels() == 1;
    cfg.yUnits = m_YUnits;
    // Both requests are cleared before the start, or one left from an earlier scan would still be
    // standing.
    m_bStop = 0;
    m_bPause = 0;
    m_Acq.SetViewActive(m_bActive != FALSE);
    if (!m_Acq.Start(cfg))
        return -1;
    // The worker exists but waits. OnInitialUpdate sees this flag and releases it after the
    // layout, and WaitScanThread clears it if the scan ends first.
    m_bReleasePending = TRUE;
    holdAwake(true);
    if (liveAscan)
        mainFrame->StartLiveAscan(1);
    return 0;
}

void CPulseEchoView::GrowScanImage(float yEnd) {
    CPulseEchoDoc* doc = GetDocument();
    if (!doc || !m_pImage)
        return;
    UTFn4& grid = *doc->GetPeaks();
    const int r0 = int(grid.m_NumRows);
    // The grid grows first and the image follows its new row count. When no row was added, the
    // image, its address and the row flags stay as they are.
    grid.Expand(grid.m_YStart, yEnd);
    const int r1 = int(grid.m_NumRows);
    if (r1 <= r0)
        return;
    const int width = m_pImage->DibWidth();
    const int before = m_pImage->DibPixelHeight();
    if (!m_pImage->Expand(r1, BYTE(cscan::kEmpty)))
        return; // the image keeps its rows: peaks beyond it are dropped
    // New rows must read as empty until peaks arrive. The rows are packed: at a width of 200,
    // growing from 100 to 120 rows fills 4000 bytes from offset 20000.
    if (BYTE* bits = m_pImage->GetBitsAddress())
        std::memset(bits + size_t(width) * size_t(before), cscan::kEmpty, size_t(width) * size_t(r1 - before));
    if (m_bRowRender || m_pRowDone) {
        // The new flags start at zero, which means not rendered, and the old ones are copied over
        // so that finished rows keep their state. At least the new row count is needed, since
        // flags are indexed by image row.
        std::unique_ptr<uint8_t[]> rows(new uint8_t[size_t(r1)]());
        if (m_pRowDone)
            std::memcpy(rows.get(), m_pRowDone.get(), size_t(std::min(before, r1)));
        m_pRowDone = std::move(rows);
    }
}

CRect CPulseEchoView::VisibleCells() {
    return m_CscanPlot.GetViewRect();
}

void CPulseEchoView::WaitScanThread() {
    // The caller must not hold m_Lock, which the worker takes on its way out; joining with it held
    // would deadlock. Repeated calls, or calls without a scan, do no harm: the stop is only set
    // again and the thread pointer is tested.
    m_bStop = 1;
    m_bReleasePending = FALSE;
    m_Acq.Stop();
    holdAwake(false);
    if (!m_pScanThread)
        return;
    if (m_pScanThread->joinable())
        m_pScanThread->join();
    delete m_pScanThread;
    m_pScanThread = nullptr;
}

BOOL CPulseEchoView::DrawAllowed() {
    // During a scan the decision depends on the system ticks, so paints may be turned down and
    // OnDraw must be ready to draw nothing.
    return PeDrawThrottle::Allowed(HasScanThread() != FALSE, CMtrStallHandler::SystemTicks()) ? TRUE : FALSE;
}

void CPulseEchoView::ShowCross(bool show) {
    if (show && !m_pCross) {
        m_pCross = new CItemCross(1000, CItemCross::Crosshair, RGB(255, 255, 255), 1);
        m_pCross->SetPlot(&m_CscanPlot);
        m_pCross->SetFlags(CPlotItem::Visible | CPlotItem::Static);
        m_CscanPlot.GetItemList().Add(m_pCross);
        // The cross starts at cell -1, -1, outside the grid, until MoveCross puts it on a filled
        // cell.
        MoveCross(-1, -1);
    } else if (!show && m_pCross) {
        // The list deletes the item along with its entry, so the pointer is cleared at once.
        m_CscanPlot.GetItemList().Delete(m_pCross);
        m_pCross = nullptr;
    }
}

void CPulseEchoView::MoveCross(int column, int row) {
    if (!m_pCross)
        return;
    // The cross stands on the cell that was filled.
    const CFloatRect cell{float(column), float(row), float(column), float(row)};
    m_pCross->SetDataRect(cell);
    m_pCross->DataToScrn(nullptr, nullptr);
}

LRESULT CPulseEchoView::OnScanTerm(WPARAM wParam, LPARAM) {
    CCfgMainFrame* mainFrame = CCfgMainFrame::GetMainFrame();
    if (mainFrame)
        mainFrame->SetScanningFlag(FALSE);
    CPulseEchoDoc* doc = GetDocument();
    // A non-zero value comes from a start that failed, 0 from a scan that ran. HasScanThread is
    // tested just for the second, since after a failed start there may be no worker at all.
    if (wParam != 0) {
        // Nothing was acquired: the frame closes without asking to save the new document.
        WaitScanThread();
        if (doc) {
            // A fresh checksum and a cleared modified mark make the document look untouched, so
            // closing the frame raises no save question.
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
    WaitScanThread();
    if (!doc)
        return 0;
    CUTContext* context = doc->GetUTContext();
    {
        std::lock_guard<std::recursive_mutex> lock(m_Lock);
        // Filtered peaks are removed once the worker has been joined, before the statistics are
        // gathered and the image is rebuilt from what remains.
        doc->GetPeaks()->DeleteFiltered();
    }
    InstallIndicators(m_bCorrosion ? kCorrosionIndicators : kPulseEchoIndicators);
    if (m_bCorrosion)
        postMessage(this, vaxomsg::PeScanStats, 0, 0);
    if (mainFrame && context->GetSystemInfo()->GetAscanDuringScan()) {
        mainFrame->StopLiveAscan();
        if (mainFrame->IsAscanBarVisible())
            mainFrame->OnViewAscanBar();
    }
    if (CQuibo* hw = scanHardware())
        hw->PowerDown();
    // Hint 2 discards the image painted during the scan and builds a new one from the peaks.
    OnUpdate(nullptr, 2, nullptr);
    update();
    return 0;
}

LRESULT CPulseEchoView::OnScanUpdate(WPARAM, LPARAM) {
    {
        std::lock_guard<std::recursive_mutex> lock(m_Lock);
        CPulseEchoDoc* doc = GetDocument();
        if (!m_pImage || !m_pImage->GetBitsAddress() || !doc)
            return 0;
        // The view shows the last rows; growing may have moved the pixels.
        CRect view = m_CscanPlot.GetViewRect();
        const int h = view.Height();
        view.bottom = m_pImage->DibPixelHeight();
        view.top = view.bottom - h;
        if (view.top < 0) {
            view.top = 0;
            view.bottom = h;
        }
        UTFn4& grid = *doc->GetPeaks();
        // Range, address and size are renewed before the view rectangle is set, because that
        // rectangle refers to the grown image.
        m_CscanPlot.SetMinMaxRealY(grid.m_YStart, grid.RealY(m_pImage->DibPixelHeight()));
        m_CscanPlot.SetPlotAddrSize(m_pImage->GetBitsAddress(), m_pImage->DibWidth(), m_pImage->DibPixelHeight());
        m_CscanPlot.SetViewRect(&view);
        doc->GetAscans()->Flush(0);
    }
    update();
    return 0;
}

LRESULT CPulseEchoView::OnScanRefresh(WPARAM, LPARAM) {
    PeRefresh r;
    {
        std::lock_guard<std::recursive_mutex> lock(m_Lock);
        // The pending refresh is taken under the lock in one piece, so cells the worker adds later
        // go into the next one.
        r = m_Acq.TakeRefresh();
        if (r.paneRow >= 0)
            m_PaneRow = r.paneRow;
        if (r.hasCells && m_pImage) {
            CRect screen;
            m_CscanPlot.DataToScrn(&r.cells, &screen);
            // One pixel on each side covers the rounding from cells to screen coordinates. Just
            // this area is repainted, not the whole window.
            screen.InflateRect(1, 1);
            update(screen.toQRect());
        }
        if (r.paneRow >= 0 && m_pBscanPane && m_Display.HorzPaneType != 0)
            update(m_pBscanPane->GetPlotRect().toQRect());
    }
    return 0;
}

LRESULT CPulseEchoView::OnThreadComm(WPARAM wParam, LPARAM lParam) {
    // A text meant for the scanning panes never lands in another window's panes.
    if (!HasScanThread() || !m_bActive) {
        // Waiting texts are dropped instead of kept, or they would turn up later as outdated
        // readings.
        m_ThreadComm.DeleteContents();
        return 0;
    }
    return m_ThreadComm.ProcessThreadCommMsg(wParam, lParam);
}

LRESULT CPulseEchoView::OnScanStats(WPARAM, LPARAM) {
    CPulseEchoDoc* doc = GetDocument();
    if (!doc)
        return 0;
    // A negative maximum means not computed yet. The statistics walk every peak, so they run once,
    // and later messages, such as the one posted on activation, just show the stored values again.
    if (m_MaxThickness < 0.0f) {
        const float before = m_MaxThickness;
        doc->GetThicknessStats(&m_MinThickness, &m_MaxThickness, &m_AvgThickness);
        // No cell held a value: nothing was written.
        if (m_MaxThickness == before)
            m_MaxThickness = 0.0f;
    }
    showStats();
    return 0;
}

// ---- scan control

void CPulseEchoView::OnScanStop() {
    if (!HasScanThread())
        return;
    {
        std::lock_guard<std::recursive_mutex> lock(m_Lock);
        // The scan pauses before the question appears, so nothing is acquired while the user
        // decides. The lock is released during the message box because it runs its own message
        // loop and the worker may need the lock.
        m_bPause = 1;
        m_Acq.SetPause(true);
    }
    m_CscanPlot.InvalidatePlot();
    const bool stop = messageBox(QStringLiteral("Do you really want to stop/abort the scan ?"),
                                 MB_YESNO | MB_ICONQUESTION) == IDYES;
    std::lock_guard<std::recursive_mutex> lock(m_Lock);
    if (stop) {
        // The pause request stays set.
        m_bStop = 1;
        m_Acq.SetStop();
    } else {
        // Answering No lifts the pause and the scan goes on.
        m_bPause = 0;
        m_Acq.SetPause(false);
    }
}

BOOL CPulseEchoView::configureVideo(CQuibo& hw) {
    CPulseEchoDoc* doc = GetDocument();
    if (!doc)
        return FALSE;
    const UTFn17& v = *doc->GetUTContext()->GetVidTrk();
    QuiboRect window;
    window.left = v.GetStartX();
    window.top = v.GetStartY();
    // The window is given by its edges: a start of 100 and a width of 640 end at 740.
    window.right = v.GetStartX() + v.GetWidthX();
    window.bottom = v.GetStartY() + v.GetWidthY();
    if (!hw.ConfigureVideo(768, 576, window, 25, 1, 0, short(v.GetLedDrive())))
        return FALSE;
    // The drive value can be negative. The call above gets it with its sign, this one gets its
    // size alone.
    hw.SetLedDrive(short(std::abs(v.GetLedDrive())));
    return TRUE;
}

void CPulseEchoView::OnScanPause() {
    if (!HasScanThread())
        return;
    CQuibo* hw = scanHardware();
    {
        std::lock_guard<std::recursive_mutex> lock(m_Lock);
        m_bPause = 1;
        m_Acq.SetPause(true);
        // Powered down under the lock and after the pause is requested, so a worker that holds the
        // lock is not in the middle of an operation.
        if (hw)
            hw->PowerDown();
    }
    m_CscanPlot.InvalidatePlot();
    const bool resume =
        messageBox(QStringLiteral("Scanning Paused!\n\nDo you wish to resume?"), MB_YESNO | MB_ICONQUESTION) == IDYES;
    QString error;
    {
        std::lock_guard<std::recursive_mutex> lock(m_Lock);
        // Busy hardware was powered down for the pause, so it is configured again before the
        // worker goes on. A camera scan needs its video window again too.
        if (resume && hw && hw->IsBusy()) {
            CUTContext* context = GetDocument() ? GetDocument()->GetUTContext() : nullptr;
            const int technique = context ? int(context->GetTechnique()) : 0;
            BOOL ok = context ? hw->ConfigureScan(context) : FALSE;
            if (ok && (technique == 5 || technique == 12))
                ok = configureVideo(*hw);
            if (!ok && (hw->GetError() & 0xFFFF) != 0) {
                error = tofdscan::HardwareErrorMessage(hw->GetError(), hw->GetErrorText());
                // A non-empty text is what tells the code below that the resume failed, so an
                // error code without a message gets a generic one.
                if (error.isEmpty())
                    error = QStringLiteral("Hardware Setup error code: %1").arg(hw->GetError() & 0xFFFF);
            }
        }
        if (resume && error.isEmpty()) {
            m_bPause = 0;
            m_Acq.SetPause(false);
        } else {
            // The pause request stays set; the data so far is kept.
            m_bStop = 1;
            m_Acq.SetStop();
        }
    }
    // Shown with the lock released, so the worker can finish meanwhile.
    if (!error.isEmpty())
        messageBox(error, MB_OK | MB_ICONSTOP);
    update();
}

void CPulseEchoView::OnOverwrite() {
    // The running worker reads this flag through its pointer, so the change takes effect during
    // the scan without a restart.
    m_bOverwrite = m_bOverwrite.load() ? 0 : 1;
}

void CPulseEchoView::OnGainUp() {
    std::lock_guard<std::recursive_mutex> lock(m_Lock);
    // Steps add up until they are consumed: two up and one down leave +1. The lock keeps a step
    // from being lost when the worker changes the same count.
    m_nGainStep += 1;
}

void CPulseEchoView::OnGainDown() {
    std::lock_guard<std::recursive_mutex> lock(m_Lock);
    m_nGainStep -= 1;
}

void CPulseEchoView::OnDeletePixel() {
    // Ignored without a scan; a request set then would stay and delete a point in the next scan.
    if (HasScanThread())
        m_bDeletePoint = 1;
}

// ---- saving and exports

BOOL CPulseEchoView::OnFileSave() {
    CPulseEchoDoc* doc = GetDocument();
    if (!doc)
        return FALSE;
    const QString path = doc->GetPathName();
    // OnFileSaveAs sets a path and calls this method again, so the second pass gets beyond this
    // test.
    if (path.isEmpty())
        return OnFileSaveAs();
    // The gate settings of the display go into the context before the file is written, or the
    // saved scan would miss them.
    pesave::WriteBackGates(*doc->GetUTContext(), m_Display);
    // TRUE here means that the file must not be overwritten, and the save ends without a message.
    if (doc->ConfirmOverwriteImported(path, TRUE))
        return FALSE;
    if (!doc->SaveFile(path)) {
        messageBox(IDS_UNABLE_TO_SAVE, MB_OK | MB_ICONEXCLAMATION);
        return FALSE;
    }
    doc->SetPathName(path, TRUE);
    doc->SetModified(FALSE, FALSE);
    return TRUE;
}

BOOL CPulseEchoView::OnFileSaveAs() {
    CPulseEchoDoc* doc = GetDocument();
    CDocManagerEx* manager = CDocManagerEx::GetDocManager();
    if (!doc || !manager)
        return FALSE;
    QString name = doc->GetTitle();
    if (!manager->DoPromptFileName(name, QStringLiteral("Save As"), kSaveAsPromptFlags, FALSE, doc->GetDocTemplate()))
        return FALSE;
    // The path is set ahead of the save because OnFileSave takes its target from the document.
    doc->SetPathName(name, FALSE);
    return OnFileSave();
}

void CPulseEchoView::OnExportCsv() {
    CPulseEchoDoc* doc = GetDocument();
    if (!doc)
        return;
    FileDialogCall call;
    call.title = QStringLiteral("Export Scan As CSV");
    const QString path = doc->GetPathName();
    if (!path.isEmpty()) {
        const QFileInfo info(path);
        // The proposal keeps the scan's folder and all of its name but the last suffix:
        // plate.v2.dat becomes plate.v2.csv.
        call.fileName = info.dir().filePath(info.completeBaseName() + QStringLiteral(".csv"));
    }
    call.filters = nameFiltersFromPairs(QStringLiteral("Text/CSV File (*.csv)|*.CSV|All files (*.*)|*.*||"));
    call.defaultSuffix = QStringLiteral("csv");
    if (!runFileDialog(call))
        return;
    BOOL ok;
    {
        // The lock is held while the file is written, so the peaks can't change under the export.
        // It is taken after the dialog has closed, to keep it short.
        std::lock_guard<std::recursive_mutex> lock(m_Lock);
        ok = doc->ExportCsv(call.fileName);
    }
    if (!ok)
        messageBox(QStringLiteral("Error exporting scan as Excel(CSV)"), MB_OK | MB_ICONEXCLAMATION);
}

CVunDIB* CPulseEchoView::CreateScanBitmap(int crop) {
    CPulseEchoDoc* doc = GetDocument();
    if (!doc)
        return nullptr;
    std::lock_guard<std::recursive_mutex> lock(m_Lock);
    int size[2];
    doc->GetGridSize(size);
    // A long scan is cut to its first 1000 rows, which limits the size of the bitmap.
    const int rows = size[1] > 999 ? 1000 : size[1];
    auto* image = new CVunDIB;
    if (!image->Create(size[0], rows) || !BuildColourTable(image)) {
        delete image;
        return nullptr;
    }
    if (size[0] > 0 && rows > 0) {
        // A row renderer of its own: the view's row flags and accumulator stay as they are.
        std::vector<float> columns;
        CUTContext* context = doc->GetUTContext();
        const int mode = m_Display.CscanColourMode;
        const UTFn9& table = (mode == PE_MIN_AMP || mode == PE_MAX_AMP) ? *context->GetAmpColourTable()
                                                                        : *context->GetDepthColourTable();
        // Padded lines are used here, unlike in the view's own packed image, because this bitmap
        // is handed out as an ordinary one.
        cscan::RowTarget target{image->GetBitsAddress(), image->DibWidth(), image->DibPixelHeight(),
                                image->BytesPerLine()};
        cscan::renderRows(*doc->GetPeaks(), mode, table, target, 0, rows, nullptr, columns);
    }
    if (crop) {
        // The bitmap is cropped when the data fill just a part of it. One without data has an
        // empty box and keeps its full size.
        const CRect box = pesave::DataBox(*image);
        if (!box.IsRectEmpty() && box != CRect(0, 0, image->DibWidth(), image->DibPixelHeight()))
            image->Crop(box);
    }
    // The caller owns the bitmap and must delete it; null means that there is no document or that
    // the bitmap could not be made.
    return image;
}

void CPulseEchoView::showStats() {
    CPulseEchoDoc* doc = GetDocument();
    if (!doc)
        return;
    const int unit = doc->GetUTContext()->GetPEGateUnits();
    const std::vector<QString> t =
        peview::statsTexts(m_MinThickness, m_MaxThickness, m_AvgThickness, unit, CUTGate::UnitsText(unit));
    SetReadOut(IDS_PE_MIN, t[0]);
    SetReadOut(IDS_PE_MAX, t[1]);
    SetReadOut(IDS_PE_AVG, t[2]);
}

// ---- refresh and layout

void CPulseEchoView::createImageAndPlot(const CRect& client) {
    CPulseEchoDoc* doc = GetDocument();
    int size[2] = {0, 0};
    doc->GetGridSize(size);
    m_pImage = new CVunDIB;
    // In row rendering the image is just allocated, with one zeroed flag per row and at least one
    // flag for an empty grid. OnDraw fills the rows that come into view. Otherwise the whole image
    // is rendered here.
    if (m_bRowRender) {
        m_pImage->Create(size[0], size[1]);
        BuildColourTable(m_pImage);
        m_pRowDone.reset(new uint8_t[size_t(std::max(size[1], 1))]());
    } else {
        RenderImage(m_pImage, m_Display.CscanColourMode, FALSE);
    }
    const UTFn4& grid = *doc->GetPeaks();
    m_pImage->GetColours(&m_Palette);
    VUNSCROLLPLOT r;
    // Before the window has a size the plot gets a one-pixel rectangle; layout gives it the real
    // one later.
    r.rect = client.IsRectEmpty() ? CRect(0, 0, 1, 1) : client;
    r.parent = this;
    r.reserved = kPeCscanId;
    // A grid without cells still gets a plot with its scales and colours, but without a bitmap,
    // whose address could not be used.
    const bool hasData = m_pImage->GetBitsAddress() && size[0] > 0 && size[1] > 0;
    r.data = hasData ? m_pImage->GetBitsAddress() : nullptr;
    r.bmi = hasData ? m_pImage->GetBitmapInfoAddress() : nullptr;
    r.minRealX = grid.m_XStart;
    r.maxRealX = grid.m_XEnd;
    r.minRealY = grid.m_YStart;
    r.maxRealY = grid.m_YEnd;
    r.style = kCscanStyle;
    r.palette = &m_Palette;
    r.stretch = 1;
    m_CscanPlot.Create(&r);
    if (!hasData && m_pImage->GetBitmapInfoAddress())
        m_CscanPlot.AddColourTable(256, m_pImage->GetClrTabAddress());
    m_CscanPlot.Fill(BYTE(cscan::kEmpty));
    if (CVunScale* s = m_CscanPlot.GetHorzScaleCtrl())
        s->ModifyStyle(0, kWideScale);
    if (CVunScale* s = m_CscanPlot.GetVertScaleCtrl())
        s->ModifyStyle(0, kWideScale);
    const int technique = int(doc->GetUTContext()->GetTechnique());
    if (technique != 11 && technique != 13)
        if (CVunScale* s = m_CscanPlot.GetHorzScaleCtrl()) {
            const float weld = doc->GetUTContext()->GetGeometry()->GetPlateWeldPosition();
            s->SetMarker(weld);
            // A weld position of 0 means that there is none, so its marker is hidden. Polar scans
            // are left out above.
            s->Marker(weld != 0.0f ? TRUE : FALSE);
        }
}

void CPulseEchoView::OnUpdate(View*, LPARAM hint, QObject*) {
    std::lock_guard<std::recursive_mutex> lock(m_Lock);
    CPulseEchoDoc* doc = GetDocument();
    if (!doc)
        return;
    const CRect client = clientRect();
    // The hint sets the depth of the refresh: 0 lays the window out again, 1 also renders the
    // existing image anew, and 2 or more throws the image away and builds another. A missing image
    // is created whatever the hint.
    bool rebuild = hint > 0;
    if (hint >= 2) {
        delete m_pImage;
        m_pImage = nullptr;
        // Flags and column values belong to the deleted image and may not fit the size of the next
        // one.
        m_pRowDone.reset();
        m_pColumnValues.clear();
        rebuild = false;
    }
    if (!m_pImage)
        createImageAndPlot(client);
    // Has to precede the layout, because createPane scales its depth axis by this value.
    m_MaxDepth = pelayout::maxDepth(*doc->GetUTContext());
    if (rebuild) {
        if (m_bRowRender) {
            int size[2];
            doc->GetGridSize(size);
            // In row rendering, clearing the flags is the rebuild: OnDraw renders each row again
            // when it comes into view, and just the colours are renewed here.
            if (m_pRowDone)
                std::memset(m_pRowDone.get(), 0, size_t(std::max(m_pImage->DibPixelHeight(), 1)));
            BuildColourTable(m_pImage);
        } else {
            RenderImage(m_pImage, m_Display.CscanColourMode, FALSE);
        }
        if (m_pImage->GetBitsAddress())
            m_CscanPlot.SetPlotAddress(m_pImage->GetBitsAddress(), m_pImage->DibWidth(),
                                       m_pImage->DibPixelHeight());
        m_CscanPlot.AddColourTable(256, m_pImage->GetClrTabAddress());
        m_CscanPlot.InvalidatePlot();
        m_pImage->GetColours(&m_Palette);
    }
    layout(client);
    update();
}

void CPulseEchoView::layout(const CRect& client) {
    if (client.IsRectEmpty())
        return;
    CPulseEchoDoc* doc = GetDocument();
    const pelayout::Split s =
        pelayout::split(client, m_pAscanPane != nullptr, m_pDepthSwatch != nullptr, m_pAmpSwatch != nullptr,
                        m_Display.HorzPaneType, m_Display.VertPaneType);
    if (m_pDepthSwatch) {
        CRect r = s.depthSwatch;
        m_pDepthSwatch->OnSize(r);
    }
    if (m_pAmpSwatch) {
        CRect r = s.ampSwatch;
        m_pAmpSwatch->OnSize(r);
    }
    if (CVunScale* h = m_CscanPlot.GetHorzScaleCtrl())
        h->SetCaption(GetUnitsText(m_XTitle) + QStringLiteral(" - ") +
                      DrawScaleLabels(0, m_Display.CscanColourMode, nullptr));
    if (CVunScale* v = m_CscanPlot.GetVertScaleCtrl())
        v->SetCaption(GetUnitsText(m_YTitle));
    CRect cscan = s.cscan;
    m_CscanPlot.OnSize(cscan, 0);
    // The C-scan gets its size and view before the side panes are made, because createPane copies
    // the view rectangle from it.
    m_CscanPlot.SetViewRect(nullptr);

    // Side panes are not resized but deleted and created again, so a changed pane type needs no
    // separate path. A type without a pane leaves the pointer null.
    delete m_pBscanPane;
    m_pBscanPane = createPane(1, m_Display.HorzPaneType, s.horz);
    delete m_pDscanPane;
    m_pDscanPane = createPane(0, m_Display.VertPaneType, s.vert);
    if (m_pAscanPane)
        createAscanPane(s.ascan);
    (void)doc;
    updateScaleColours();
}

CPeSlice* CPulseEchoView::createPane(int orientation, int type, const CRect& rect) {
    CPeSlice* pane = nullptr;
    // Slice and composite share a class but are fed differently. A composite follows the visible
    // part of the C-scan and is filled below, while slices are built for one row or column in
    // OnDraw.
    if (type == pelayout::PaneSlice || type == pelayout::PaneComposite)
        pane = new CPePointSlice(orientation);
    else if (type == pelayout::PaneFilled)
        pane = new CPeFilledSlice(orientation);
    if (!pane)
        return nullptr;
    CPulseEchoDoc* doc = GetDocument();
    CUTContext* context = doc->GetUTContext();
    UTFn4& grid = *doc->GetPeaks();
    const bool horizontal = orientation != 0;
    const int valueMode = horizontal ? m_Display.HorzValueMode : m_Display.VertValueMode;
    const int colourMode = horizontal ? m_Display.HorzColourMode : m_Display.VertColourMode;
    const pelayout::ValueAxis axis = pelayout::valueAxis(valueMode, m_MaxDepth);
    VUNSCROLLPLOT r;
    r.rect = rect.IsRectEmpty() ? CRect(0, 0, 1, 1) : rect;
    r.parent = this;
    r.reserved = horizontal ? kPeBscanId : kPeDscanId;
    // The pane below shares the C-scan's X axis and shows values upright; the pane at the side
    // shares the Y axis and shows values across. Keeping the shared range the same lines echoes up
    // with the image.
    if (horizontal) {
        r.minRealX = grid.m_XStart;
        r.maxRealX = grid.m_XEnd;
        r.minRealY = axis.from;
        r.maxRealY = axis.to;
    } else {
        r.minRealX = axis.from;
        r.maxRealX = axis.to;
        r.minRealY = grid.m_YStart;
        r.maxRealY = grid.m_YEnd;
    }
    r.style = horizontal ? kBscanStyle : kDscanStyle;
    r.palette = m_CscanPlot.GetPalette();
    r.stretch = axis.stretch;
    pane->Create(&r);
    pane->SetColours(&m_Palette);
    const int w = m_pImage ? m_pImage->DibWidth() : 0, h = m_pImage ? m_pImage->DibPixelHeight() : 0;
    pane->SetPlotAddress(nullptr, w, h);
    // The value axis spans the pane's own extent: real units per pixel of the value bitmap.
    if (horizontal)
        pane->SetMinMaxRealX(grid.m_XStart, grid.m_XEnd);
    else
        pane->SetMinMaxRealY(grid.m_YStart, grid.m_YEnd);
    CRect view = m_CscanPlot.GetViewRect();
    pane->SetSliceViewRect(&view);
    peslice::Projection p;
    p.grid = &grid;
    p.depthTable = context->GetDepthColourTable();
    p.ampTable = context->GetAmpColourTable();
    p.valueMode = valueMode;
    p.colourMode = colourMode;
    // Amplitudes are percentages, so their full scale is 100; depths use the maximum found in
    // OnUpdate.
    p.maxValue = peslice::isAmplitudeMode(valueMode) ? 100.0f : m_MaxDepth;
    pane->SetProjection(p, type == pelayout::PaneComposite ? TRUE : FALSE, &m_CscanPlot);
    const QString units = CUTGate::UnitsText(context->GetPEGateUnits());
    const QString caption = DrawScaleLabels(valueMode, colourMode, &units);
    if (CVunScale* s = horizontal ? pane->GetVertScaleCtrl() : pane->GetHorzScaleCtrl())
        s->SetCaption(caption);
    if (horizontal)
        if (CVunScale* own = pane->GetHorzScaleCtrl())
            if (CVunScale* c = m_CscanPlot.GetHorzScaleCtrl()) {
                // The weld marker is copied so that it stands at the same X in both plots. It is
                // shown only if the C-scan shows it and this scale carries the flag tested below.
                own->SetMarker(c->GetMarkerValue());
                own->Marker((own->GetFlags() & 0x200) && c->IsMarkerShown() ? TRUE : FALSE);
            }
    if (type == pelayout::PaneComposite)
        pane->PlotChanged(&view);
    return pane;
}

void CPulseEchoView::createAscanPane(const CRect& rect) {
    VUNSCROLLPLOT r;
    r.rect = rect.IsRectEmpty() ? CRect(0, 0, 1, 1) : rect;
    r.parent = this;
    r.reserved = kPeAscanId;
    r.minRealX = m_CscanPlot.GetMinRealX();
    r.maxRealX = m_CscanPlot.GetMaxRealX();
    r.minRealY = m_CscanPlot.GetMinRealY();
    r.maxRealY = m_CscanPlot.GetMaxRealY();
    r.style = kAscanStyle;
    r.palette = &m_Palette;
    r.stretch = 1;
    m_pAscanPane->Create(&r);
    m_pAscanPane->SetColours(&m_Palette);
    // Creating the plot again does not bring back its trace, so the record the pane already holds
    // is set once more.
    m_pAscanPane->SetAscan(m_pAscanPane->HasRecord() ? m_pAscanPane->GetRecord() : nullptr, TRUE);
}

void CPulseEchoView::updateScaleColours() {
    const CRect& v = m_CscanPlot.GetViewRect();
    const CRect& p = m_CscanPlot.GetPlotRect();
    // Each colour depends on how many cells are shown across how many screen pixels, so it has to
    // be worked out again whenever size or zoom changes.
    m_HorzScaleColour = tofdlayout::scaleColour(v.Width(), p.Width());
    m_VertScaleColour = tofdlayout::scaleColour(v.Height(), p.Height());
    if (CVunScale* s = m_CscanPlot.GetHorzScaleCtrl())
        s->SetColour(m_HorzScaleColour);
    if (CVunScale* s = m_CscanPlot.GetVertScaleCtrl())
        s->SetColour(m_VertScaleColour);
}

void CPulseEchoView::CalcIdealSize() {
    int w = 0;
    // Each swatch shown adds its height and one gap, so two add twice that sum. The calls below
    // add the borders of each plot to the same two totals.
    int h = ((m_pDepthSwatch ? 1 : 0) + (m_pAmpSwatch ? 1 : 0)) *
            (pelayout::kSwatchHeight + pelayout::kSwatchGap);
    AddPlotDecoration(m_CscanPlot, w, h);
    if (m_pBscanPane)
        AddPlotDecoration(*m_pBscanPane, w, h);
    if (m_pDscanPane)
        AddPlotDecoration(*m_pDscanPane, w, h);
    AddFrameDecoration(w, h);
    m_nExtraWidth = w;
    m_nExtraHeight = h;
}

// ---- drawing and window events

void CPulseEchoView::OnDraw(QPainter* painter) {
    if (!DrawAllowed())
        return;
    std::lock_guard<std::recursive_mutex> lock(m_Lock);
    // After a failed start there is no image: nothing to draw.
    if (!m_pImage || !painter)
        return;
    CDC dc(painter);
    // The image may have grown, and its pixels moved, since the last update message, so during a
    // scan the plot gets the current address before it reads from it.
    if (HasScanThread() && m_pImage->GetBitsAddress())
        m_CscanPlot.SetPlotAddrSize(m_pImage->GetBitsAddress(), m_pImage->DibWidth(),
                                    m_pImage->DibPixelHeight());
    if (m_bRowRender && m_pRowDone) {
        const CRect& v = m_CscanPlot.GetViewRect();
        // Just the rows in view are rendered, which keeps a long scan quick to open. The plot must
        // then refill, because it does not notice that the bitmap has changed.
        RenderRows(m_pImage, m_Display.CscanColourMode, v.top, v.bottom, FALSE);
        m_CscanPlot.SetRefill();
    }
    CPlotItem* first =
        m_CscanPlot.GetItemList().GetCount() > 0 ? m_CscanPlot.GetItemList().GetAt(0) : nullptr;
    // The first item is hidden while the plot draws, then gets its former state back. If it is the
    // cross-hair it is drawn afterwards on top, so moving it leaves no trace in the plot's own
    // picture.
    const bool wasShown = first && first->GetVisible();
    if (first)
        first->SetVisible(FALSE);
    m_CscanPlot.Draw(&dc, m_bActive);
    if (first && wasShown)
        first->SetVisible(TRUE);
    // The corrosion loops' cross-hair follows the probe over the freshly drawn plot.
    if (m_pCross && m_pCross == first) {
        m_pCross->DataToScrn(nullptr, nullptr);
        m_pCross->Draw(&dc);
    }
    auto drawPane = [&](CPeSlice* pane, int type, bool horizontal) {
        if (!pane)
            return;
        // A slice is built at paint time from the current row or column, so it follows the scan
        // without further calls. A composite pane is left as PlotChanged filled it.
        if (type == pelayout::PaneSlice || type == pelayout::PaneFilled) {
            if (horizontal)
                pane->BuildRowSlice(m_PaneRow, -1);
            else
                pane->BuildColumnSlice(m_PaneColumn, -1);
        }
        pane->Draw(&dc, m_bActive);
    };
    drawPane(m_pBscanPane, m_Display.HorzPaneType, true);
    drawPane(m_pDscanPane, m_Display.VertPaneType, false);
    if (m_pDepthSwatch || m_pAmpSwatch) {
        CPulseEchoDoc* doc = GetDocument();
        // Both swatches show the no-signal colour, entry 0 of the type table, or white without a
        // document.
        const COLORREF noSignal =
            doc ? doc->GetUTContext()->GetTypeColourTable()->GetColorRef(0) : RGB(255, 255, 255);
        if (m_pDepthSwatch)
            m_pDepthSwatch->Draw(&dc, &noSignal);
        if (m_pAmpSwatch)
            m_pAmpSwatch->Draw(&dc, &noSignal);
    }
    if (m_pAscanPane)
        m_pAscanPane->Draw(&dc, m_bActive);
}

void CPulseEchoView::paintEvent(QPaintEvent*) {
    // OnDraw takes the same lock again, which works because the mutex is recursive.
    std::lock_guard<std::recursive_mutex> lock(m_Lock);
    CPaintDC dc(this);
    // Erase around the plots, then draw them.
    dc.SaveDC();
    if (m_pImage) {
        m_CscanPlot.OnEraseBkgnd(&dc);
        if (m_pBscanPane)
            m_pBscanPane->OnEraseBkgnd(&dc);
        if (m_pDscanPane)
            m_pDscanPane->OnEraseBkgnd(&dc);
        if (m_pAscanPane)
            m_pAscanPane->OnEraseBkgnd(&dc);
    }
    // The plots have had their erase calls by now, so this fill is for the area around them.
    // Restoring the saved state afterwards drops whatever those calls changed, so OnDraw starts
    // from a plain context.
    dc.Painter()->fillRect(rect(), Qt::white);
    dc.RestoreDC();
    OnDraw(dc.Painter());
}

void CPulseEchoView::resizeEvent(QResizeEvent* e) {
    CVAXOView::resizeEvent(e);
    // A resize ahead of the first update has no image yet; building one then would come before the
    // scan has set its grid.
    if (m_pImage)
        OnUpdate(nullptr, 0, nullptr);
}

void CPulseEchoView::OnActivateView(BOOL activate, View* activateView, View* deactiveView) {
    CVAXOView::OnActivateView(activate, activateView, deactiveView);
    if (activateView == this) {
        // OnThreadComm drops status texts while this is not set, and the worker is told as well.
        m_bActive = activate;
        m_Acq.SetViewActive(activate != FALSE);
    }
    if (activate && activateView == this) {
        if (m_bCursorCapture)
            ClipCursorToPlot();
        // Another view may have used the status panes meanwhile, so known statistics are shown
        // again.
        if (m_MaxThickness >= 0.0f)
            postMessage(this, vaxomsg::PeScanStats, 0, 0);
    } else if (!activate && m_bCursorCapture) {
        // The next activation clips again.
        cursorclip::clipCursor(nullptr);
        unsetCursor();
    }
}

void CPulseEchoView::OnDestroy() {
    // Runs once, whether the window's end or the destructor comes first.
    if (m_bDestroyed)
        return;
    m_bDestroyed = TRUE;
    CCfgMainFrame* frame = CCfgMainFrame::GetMainFrame();
    if (frame) {
        // Has to come before the join below, after which HasScanThread would no longer tell that a
        // scan was running.
        if (HasScanThread())
            frame->SetScanningFlag(FALSE);
        CCmdLineApp* app = cmdLineApp();
        if (!app || !app->IsReporting())
            frame->OnDocChange(nullptr);
    }
    // The worker takes the lock on its way out: joined without it.
    WaitScanThread();
    std::lock_guard<std::recursive_mutex> lock(m_Lock);
    // With the worker gone, the lock just keeps this cleanup apart from painting. The image itself
    // is left for the destructor.
    m_pRowDone.reset();
    m_pColumnValues.clear();
    delete m_pBscanPane;
    m_pBscanPane = nullptr;
    delete m_pDscanPane;
    m_pDscanPane = nullptr;
    delete m_pDepthSwatch;
    m_pDepthSwatch = nullptr;
    delete m_pAmpSwatch;
    m_pAmpSwatch = nullptr;
    delete m_pFlawList.data();
    delete m_pAscanPane;
    m_pAscanPane = nullptr;
    StopHighlight();
    // Done last, so the scan's panes do not stay behind in the main window's status bar.
    if (auto* main = dynamic_cast<MainFrame*>(frame))
        main->RestoreFrameIndicators();
}
