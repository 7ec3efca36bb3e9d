#include "CPulseEchoView.h"

#include "pulseecho/CPeAscanSlice.h"
#include "pulseecho/CPeSlice.h"
#include "pulseecho/CPulseEchoDoc.h"
#include "pulseecho/CscanImage.h"
#include "pulseecho/PeLayoutRules.h"
#include "pulseecho/PeViewRules.h"

#include "shell/ScanStart.h"
#include "shell/VaxoMessages.h"
#include "tofd/CItemTofdOverlay.h"
#include "tofd/TofdLayoutRules.h"

#include "setora/framework/CCfgMainFrame.h"
#include "setora/framework/CCmdLineApp.h"
#include "setora/pages/CCfgColourSwatch.h"

#include "outside/corvat/CUTContext.h"
#include "outside/corvat/CUTGate.h"
#include "outside/vunlib/CDC.h"
#include "outside/vunlib/CVunDIB.h"
#include "platform/ChildFrame.h"
#include "platform/CursorClip.h"
#include "platform/MainFrame.h"
#include "platform/RegisteredMessage.h"
#include "platform/WinApp.h"

#include <QPaintEvent>
#include <QPainter>
#include <QResizeEvent>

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
// Display information of kind 1001: the display block.
constexpr int kDisplayInfoKind = 1001;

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
    onMessage(vaxomsg::PeScanTerm, [this](WPARAM w, LPARAM l) { return OnScanTerm(w, l); });
    onMessage(vaxomsg::PeScanUpdate, [this](WPARAM w, LPARAM l) { return OnScanUpdate(w, l); });
    onMessage(vaxomsg::PeScanStats, [this](WPARAM w, LPARAM l) { return OnScanStats(w, l); });
    onMessage(CMfcThreadComm::GetMessage(), [this](WPARAM w, LPARAM l) { return OnThreadComm(w, l); });
    auto whileScanning = [this](CmdUI* ui) { ui->Enable(HasScanThread()); };
    onUpdateCommandUI(ID_SCAN_STOP, whileScanning);
    onUpdateCommandUI(ID_SCAN_PAUSE, whileScanning);
    // A scan starts from a settings window, never from a scan.
    onUpdateCommandUI(ID_SCAN_START, [](CmdUI* ui) { ui->Enable(FALSE); });
    // The document and its files are not touched while a scan runs.
    auto notWhileScanning = [this](CmdUI* ui) {
        if (HasScanThread())
            ui->Enable(FALSE);
        else
            ui->ContinueRouting();
    };
    onUpdateCommandUI(ID_FILE_SAVE, notWhileScanning);
    onUpdateCommandUI(ID_FILE_SAVE_AS, notWhileScanning);
    registerPrintCommands();
    registerAnalysisCommands();
}

CPulseEchoView::~CPulseEchoView() {
    OnDestroy();
    delete m_pImage;
}

CPulseEchoDoc* CPulseEchoView::GetDocument() const {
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
    image->MakePaletteBMI();
    return TRUE;
}

BOOL CPulseEchoView::RenderRows(CVunDIB* image, int mode, int first, int end, BOOL stride) {
    CPulseEchoDoc* doc = GetDocument();
    if (!image || !doc)
        return FALSE;
    CUTContext* context = doc->GetUTContext();
    const UTFn9& table = (mode == PE_MIN_AMP || mode == PE_MAX_AMP) ? *context->GetAmpColourTable()
                                                                    : *context->GetDepthColourTable();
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
    if (ScanStart::IsStarting(doc)) {
        const short result = StartScan();
        if (result != 0) {
            postMessage(this, vaxomsg::PeScanTerm, WPARAM(result), 0);
            return;
        }
        m_bScanStarted = TRUE;
        doc->SetModified(TRUE, FALSE);
    }

    doc->CalibrateVideoTracking(FALSE);
    GetAxisTitle();
    const QByteArray* info = context->GetAnalysisInfo(kDisplayInfoKind);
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
    m_bRowRender = pelayout::rowRender(technique, m_bScanStarted != FALSE, size[1]) ? TRUE : FALSE;

    OnUpdate(nullptr, 0, nullptr);
    CalcIdealSize();
    if (m_bRowRender) {
        m_CscanPlot.SetMinZoomX(0);
        m_CscanPlot.SetMinZoomY(2);
        m_CscanPlot.SetViewRect(nullptr);
    }
    if (m_bScanStarted) {
        doc->SetModified(TRUE, TRUE);
        return;
    }
    m_CscanPlot.SetParent(this);
    loadOverlays();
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
        if (item->LoadFromMarker(context, k)) {
            item->SetFlags(CPlotItem::Visible | CPlotItem::Static);
            m_CscanPlot.GetItemList().Add(item);
        } else
            delete item;
    }
}

// ---- scans (the acquisition itself comes with the pulse-echo scan threads)

short CPulseEchoView::StartScan() {
    return 2;
}

BOOL CPulseEchoView::GrowScanImage() {
    return FALSE;
}

void CPulseEchoView::WaitScanThread() {
    if (!m_pScanThread)
        return;
    m_bStop = 1;
    if (m_pScanThread->joinable())
        m_pScanThread->join();
    delete m_pScanThread;
    m_pScanThread = nullptr;
}

BOOL CPulseEchoView::DrawAllowed() {
    return TRUE;
}

LRESULT CPulseEchoView::OnScanTerm(WPARAM wParam, LPARAM) {
    if (CCfgMainFrame* frame = CCfgMainFrame::GetMainFrame())
        frame->SetScanningFlag(FALSE);
    WaitScanThread();
    if (wParam != 0) {
        // Nothing was acquired: the frame closes without asking to save the new document.
        if (CPulseEchoDoc* doc = GetDocument()) {
            doc->SetCRC(doc->GetUTContext()->CRC());
            doc->SetModified(FALSE, FALSE);
        }
        if (ChildFrame* frame = GetParentFrame())
            frame->OnClose();
    }
    return 0;
}

LRESULT CPulseEchoView::OnScanUpdate(WPARAM, LPARAM) {
    if (GrowScanImage())
        OnUpdate(nullptr, 0, nullptr);
    update();
    return 0;
}

LRESULT CPulseEchoView::OnThreadComm(WPARAM, LPARAM) {
    return 0;
}

LRESULT CPulseEchoView::OnScanStats(WPARAM, LPARAM) {
    CPulseEchoDoc* doc = GetDocument();
    if (!doc)
        return 0;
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
    r.rect = client.IsRectEmpty() ? CRect(0, 0, 1, 1) : client;
    r.parent = this;
    r.reserved = kPeCscanId;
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
            s->Marker(weld != 0.0f ? TRUE : FALSE);
        }
}

void CPulseEchoView::OnUpdate(View*, LPARAM hint, QObject*) {
    std::lock_guard<std::recursive_mutex> lock(m_Lock);
    CPulseEchoDoc* doc = GetDocument();
    if (!doc)
        return;
    const CRect client = clientRect();
    bool rebuild = hint > 0;
    if (hint >= 2) {
        delete m_pImage;
        m_pImage = nullptr;
        m_pRowDone.reset();
        m_pColumnValues.clear();
        rebuild = false;
    }
    if (!m_pImage)
        createImageAndPlot(client);
    m_MaxDepth = pelayout::maxDepth(*doc->GetUTContext());
    if (rebuild) {
        if (m_bRowRender) {
            int size[2];
            doc->GetGridSize(size);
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
    m_CscanPlot.SetViewRect(nullptr);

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
    p.maxValue = peslice::isAmplitudeMode(valueMode) ? 100.0f : m_MaxDepth;
    pane->SetProjection(p, type == pelayout::PaneComposite ? TRUE : FALSE, &m_CscanPlot);
    const QString units = CUTGate::UnitsText(context->GetPEGateUnits());
    const QString caption = DrawScaleLabels(valueMode, colourMode, &units);
    if (CVunScale* s = horizontal ? pane->GetVertScaleCtrl() : pane->GetHorzScaleCtrl())
        s->SetCaption(caption);
    if (horizontal)
        if (CVunScale* own = pane->GetHorzScaleCtrl())
            if (CVunScale* c = m_CscanPlot.GetHorzScaleCtrl()) {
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
    m_pAscanPane->SetAscan(m_pAscanPane->HasRecord() ? m_pAscanPane->GetRecord() : nullptr, TRUE);
}

void CPulseEchoView::updateScaleColours() {
    const CRect& v = m_CscanPlot.GetViewRect();
    const CRect& p = m_CscanPlot.GetPlotRect();
    m_HorzScaleColour = tofdlayout::scaleColour(v.Width(), p.Width());
    m_VertScaleColour = tofdlayout::scaleColour(v.Height(), p.Height());
    if (CVunScale* s = m_CscanPlot.GetHorzScaleCtrl())
        s->SetColour(m_HorzScaleColour);
    if (CVunScale* s = m_CscanPlot.GetVertScaleCtrl())
        s->SetColour(m_VertScaleColour);
}

void CPulseEchoView::CalcIdealSize() {
    int w = 0;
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
    if (m_pScanThread && m_pImage->GetBitsAddress())
        m_CscanPlot.SetPlotAddrSize(m_pImage->GetBitsAddress(), m_pImage->DibWidth(),
                                    m_pImage->DibPixelHeight());
    if (m_bRowRender && m_pRowDone) {
        const CRect& v = m_CscanPlot.GetViewRect();
        RenderRows(m_pImage, m_Display.CscanColourMode, v.top, v.bottom, FALSE);
        m_CscanPlot.SetRefill();
    }
    CPlotItem* first =
        m_CscanPlot.GetItemList().GetCount() > 0 ? m_CscanPlot.GetItemList().GetAt(0) : nullptr;
    const bool wasShown = first && first->GetVisible();
    if (first)
        first->SetVisible(FALSE);
    m_CscanPlot.Draw(&dc, m_bActive);
    if (first && wasShown)
        first->SetVisible(TRUE);
    auto drawPane = [&](CPeSlice* pane, int type, bool horizontal) {
        if (!pane)
            return;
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
    dc.Painter()->fillRect(rect(), Qt::white);
    dc.RestoreDC();
    OnDraw(dc.Painter());
}

void CPulseEchoView::resizeEvent(QResizeEvent* e) {
    CVAXOView::resizeEvent(e);
    if (m_pImage)
        OnUpdate(nullptr, 0, nullptr);
}

void CPulseEchoView::OnActivateView(BOOL activate, View* activateView, View* deactiveView) {
    CVAXOView::OnActivateView(activate, activateView, deactiveView);
    if (activateView == this)
        m_bActive = activate;
    if (activate && activateView == this) {
        if (m_bCursorCapture)
            ClipCursorToPlot();
        if (m_MaxThickness >= 0.0f)
            postMessage(this, vaxomsg::PeScanStats, 0, 0);
    } else if (!activate && m_bCursorCapture) {
        // The next activation clips again.
        cursorclip::clipCursor(nullptr);
        unsetCursor();
    }
}

void CPulseEchoView::OnDestroy() {
    if (m_bDestroyed)
        return;
    m_bDestroyed = TRUE;
    CCfgMainFrame* frame = CCfgMainFrame::GetMainFrame();
    if (frame) {
        if (HasScanThread())
            frame->SetScanningFlag(FALSE);
        CCmdLineApp* app = cmdLineApp();
        if (!app || !app->IsReporting())
            frame->OnDocChange(nullptr);
    }
    // The worker takes the lock on its way out: joined without it.
    WaitScanThread();
    std::lock_guard<std::recursive_mutex> lock(m_Lock);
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
    if (auto* main = dynamic_cast<MainFrame*>(frame))
        main->RestoreFrameIndicators();
}
