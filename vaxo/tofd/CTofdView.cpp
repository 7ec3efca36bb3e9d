#include "CTofdView.h"

#include "CItemTofdOverlay.h"
#include "CTofdAscanSlice.h"
#include "CTofdColourSwatch.h"
#include "CTofdDoc.h"
#include "TofdDocRules.h"
#include "TofdImageRules.h"
#include "TofdLayoutRules.h"

#include "shell/VaxoMessages.h"

#include "outside/vunlib/CDC.h"
#include "platform/ChildFrame.h"
#include "platform/CursorClip.h"
#include "platform/Profile.h"
#include "platform/WinApp.h"

#include "setora/framework/CCfgMainFrame.h"
#include "setora/framework/CCmdLineApp.h"

#include <QCursor>
#include <QPaintEvent>
#include <QPainter>
#include <QResizeEvent>

#include <cmath>
#include <cstdlib>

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

const std::vector<UINT> kDefaultIndicators{0, IDS_PANE_POS, IDS_PANE_AMP};
const std::vector<UINT> kScanIndicators{0, IDS_PANE_SCAN_POS, IDS_PANE_POS, IDS_PANE_AMP};

CRect g_sharedSelection;

// A plot's real range along one axis, and its ruler's extent over the plot's view.
void applyAxis(CVunScrollPlot& plot, const tofdlayout::Axis& axis, bool horizontal) {
    const CRect& view = plot.GetViewRect();
    if (horizontal) {
        plot.SetMinMaxRealX(axis.min, axis.max);
        if (CVunScale* s = plot.GetHorzScaleCtrl())
            s->SetExtent(plot.GetRealX(view.left), plot.GetRealX(view.right));
    } else {
        plot.SetMinMaxRealY(axis.min, axis.max);
        if (CVunScale* s = plot.GetVertScaleCtrl())
            s->SetExtent(plot.GetRealY(view.top), plot.GetRealY(view.bottom));
    }
}

} // namespace

CTofdView::CTofdView(QWidget* parent) : CVAXOView(parent) {
    m_Plot.SetParent(this);
    onMessage(vaxomsg::TofdTerm, [this](WPARAM w, LPARAM l) { return OnScanTerm(w, l); });
}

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

void CTofdView::setIndicators(std::vector<UINT> ids) {
    m_Indicators = std::move(ids);
}

void CTofdView::SetPaneText(UINT paneId, const QString& text) {
    m_PaneTexts[paneId] = text;
}

QString CTofdView::GetPaneText(UINT paneId) const {
    auto it = m_PaneTexts.find(paneId);
    return it == m_PaneTexts.end() ? QString() : it->second;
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
    // The process list offers no task lookup yet, so the groove command stays
    // unavailable.
    m_bGrooveAvailable = FALSE;
    setIndicators(kDefaultIndicators);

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
        if (m_pTofd->m_ScanStart == 0.0f && m_pTofd->m_ScanEnd == 0.0f && m_pTofd->m_ScanStep == 0.0f) {
            UTFn11* scan = context->GetScanInfo();
            if (const CUTScanAxis* fast = scan->GetAxis(scan->GetFastAxisNumber())) {
                m_pTofd->m_ScanStart = fast->GetStart();
                m_pTofd->m_ScanEnd = fast->GetEnd();
                m_pTofd->m_ScanStep = fast->GetStepSize();
            }
        }
    } else if (m_pTofd && doc->IsScanStart()) {
        if (StartScan() != 0) {
            // The end handler closes the frame.
            postMessage(this, vaxomsg::TofdTerm, 255, 0);
            return;
        }
        update();
    }
    // Anything else without samples is shown empty and starts nothing.

    doc->FillReportVelocities();
    fillMissingRecordValues();
    if (m_pTofd) {
        m_nHorzUnits = tofdlayout::UnitDistance;
        m_nVertUnits = (m_pTofd->m_ProcessFlags & (TOFD_LINEAR | TOFD_DEPTH_KNOWN)) ? tofdlayout::UnitDistance
                                                                                    : tofdlayout::UnitTime;
    }
    m_hScanWnd = this;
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
}

void CTofdView::loadOverlays() {
    CUTContext* context = GetContext();
    if (!context)
        return;
    for (int k = 0; k < context->GetMarkerEntries(); ++k) {
        auto* item = new CItemTofdOverlay;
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
    if (m_pTofd->m_DepthStart == 0.0f && m_pTofd->m_DepthEnd == 0.0f && channel &&
        channel->GetUnits() != GATE_US && gate1) {
        m_pTofd->m_DepthStart = gate1->GetGateStart();
        m_pTofd->m_DepthEnd = gate1->GetGateEnd();
        m_pTofd->m_ProcessFlags |= TOFD_DEPTH_KNOWN;
        m_pTofd->m_FirstSampleTime = tofdimage::gateStartToTime(gate1->GetGateStart(), m_pTofd->m_Velocity);
    }
}

void CTofdView::readProfileFlags() {
    const QString s = QStringLiteral("Settings");
    m_bFillEchodyn = Profile::getInt(s, QStringLiteral("FillEchodyn"), 0);
    m_bIntScales = Profile::getInt(s, QStringLiteral("IntScales"), 1);
    m_bDeltaShift = Profile::getInt(s, QStringLiteral("DeltaShift"), 1);
    m_bInterpolate = Profile::getInt(s, QStringLiteral("InterpolateTofd"), 1);
    m_bCursorMemDC = Profile::getInt(s, QStringLiteral("CursorMemDC"), 1);
}

short CTofdView::StartScan() {
    // The acquisition (hardware set-up, sample buffer, scan thread) is not part
    // of this view yet: the start fails, so the end handler closes the frame.
    if (!m_pTofd)
        return 1;
    return 2;
}

void CTofdView::StopScanThread() {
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
    StopScanThread();
    if (wParam == 255) {
        // Nothing was acquired: the frame closes without asking to save the new document.
        if (CTofdDoc* doc = GetDocument()) {
            doc->SetCRC(doc->GetUTContext()->CRC());
            doc->SetModified(FALSE, FALSE);
        }
        if (ChildFrame* frame = GetParentFrame())
            frame->OnClose();
    }
    return 0;
}

// ---- refresh and layout

void CTofdView::OnUpdate(View*, LPARAM hint, QObject*) {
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
        BuildImage(FALSE);
        BuildPalette(m_pImage, 0, 0);
    } else {
        recreate = false;
    }
    if (recreate) {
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
    r.data = scan ? m_pImage->GetBitsAddress() : nullptr;
    r.bmi = scan ? m_pImage->GetBitmapInfoAddress() : nullptr;
    r.minRealX = 0.0f;
    r.maxRealX = scan ? float(m_pTofd->m_NumAscans) : 0.0f;
    r.minRealY = 0.0f;
    r.maxRealY = scan ? float(m_pTofd->m_NumSamples) : 0.0f;
    r.style = kPlotStyle | (m_bIntScales ? kIntScalesStyle : 0);
    if (m_pScanThread)
        r.style &= ~kScrollBars;
    if (m_pImage)
        rebuildPalette(*m_pImage);
    r.palette = &m_Palette;
    r.stretch = 1;
    if (client.IsRectEmpty())
        r.rect = CRect(0, 0, 1, 1);
    m_Plot.Create(&r);
    if (!scan && m_pImage) {
        // No samples: the plot shows nothing, with the image's colours.
        m_Plot.AddColourTable(256, m_pImage->GetClrTabAddress());
    }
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
    m_Plot.OnSize(plotArea, FALSE);
    if (m_pHorzSlice)
        createHorzSlice(CRect(m_Plot.GetCtrlRect().left, split.plot.bottom, m_Plot.GetCtrlRect().right,
                              split.client.bottom));
    if (m_pVertSlice)
        createVertSlice(CRect(split.plot.right, m_Plot.GetCtrlRect().top, split.client.right,
                              m_Plot.GetCtrlRect().bottom));
    if (m_pHorzSlice || m_pVertSlice)
        SetupAxes();
    UpdateScaleColours();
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
    r.minRealY = 100.0f;
    r.maxRealY = echo ? 0.0f : -100.0f;
    r.style = kHorzSliceStyle | (m_bIntScales ? kIntScalesStyle : 0);
    r.palette = &m_Palette;
    r.stretch = 2;
    m_pHorzSlice->Create(&r);
    m_pHorzSlice->SetColours(&m_Palette);
    m_pHorzSlice->SetPlotAddress(nullptr, hasScan() ? m_pTofd->m_NumAscans : 0,
                                 m_pHorzSlice->GetPlotRect().Height());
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
    r.minRealX = echo ? 0.0f : -100.0f;
    r.maxRealX = 100.0f;
    r.minRealY = m_Plot.GetMinRealY();
    r.maxRealY = m_Plot.GetMaxRealY();
    r.style = kVertSliceStyle | (m_bIntScales ? kIntScalesStyle : 0);
    r.palette = &m_Palette;
    r.stretch = 2;
    m_pVertSlice->Create(&r);
    m_pVertSlice->SetColours(&m_Palette);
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
    const int stride = padded ? m_pImage->BytesPerLine() : M;
    return tofdimage::buildImage(m_pTofd->m_pData, M, N, m_pImage->GetBitsAddress(), stride) ? TRUE : FALSE;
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
    std::vector<COLORREF> colours(tofdimage::kRampSize, 0);
    for (int j = 0; j < tofdimage::kRampSize && j < table->GetNumEntries(); ++j)
        colours[size_t(j)] = table->GetColorRef(j);
    tofdimage::buildColourTable(dib->GetClrTabAddress(), colours.data(), int(colours.size()), contrast,
                                brightness);
    BITMAPINFOHEADER& h = dib->GetBitmapInfoAddress()->bmiHeader;
    h.biClrUsed = tofdimage::kUsedColours;
    h.biClrImportant = tofdimage::kUsedColours;
    dib->MakePaletteBMI();
    return TRUE;
}

void CTofdView::rebuildPalette(const CVunDIB& dib) {
    std::vector<COLORREF> entries(256, 0);
    if (const BITMAPINFO* info = dib.GetBitmapInfoAddress())
        for (int i = 0; i < 256; ++i)
            entries[size_t(i)] =
                RGB(info->bmiColors[i].rgbRed, info->bmiColors[i].rgbGreen, info->bmiColors[i].rgbBlue);
    m_Palette.SetEntries(std::move(entries));
}

void CTofdView::ApplyPalette(int contrast, int brightness) {
    std::lock_guard<std::recursive_mutex> lock(m_Lock);
    if (!BuildPalette(&m_Plot, contrast, brightness))
        return;
    m_nContrast = contrast;
    m_nBrightness = brightness;
    rebuildPalette(m_Plot);
    update();
}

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
    const COLORREF w = tofdlayout::scaleColour(v.Height(), std::abs(m_Plot.DibHeight()));
    if (h != m_HorzScaleColour)
        m_HorzScaleColour = h;
    if (w != m_VertScaleColour)
        m_VertScaleColour = w;
}

void CTofdView::CalcFrameMargins() {
    int w = 0, h = m_pSwatch ? tofdlayout::kSwatchHeight + tofdlayout::kSwatchGap : 0;
    auto add = [&](CVunScrollPlot& p) {
        w += p.GetCtrlRect().Width() - p.GetPlotRect().Width() + 1;
        h += p.GetCtrlRect().Height() - p.GetPlotRect().Height() + 1;
    };
    add(m_Plot);
    if (m_pHorzSlice)
        add(*m_pHorzSlice);
    if (m_pVertSlice)
        add(*m_pVertSlice);
    // The frame's border and caption.
    if (ChildFrame* frame = GetParentFrame()) {
        w += frame->frameGeometry().width() - frame->geometry().width() + frame->width() - width();
        h += frame->frameGeometry().height() - frame->geometry().height() + frame->height() - height();
    }
    m_nExtraWidth = w;
    m_nExtraHeight = h;
}

CRect* CTofdView::GetSelectedArea(CRect* rect) {
    CRect* target = rect ? rect : &g_sharedSelection;
    if (CPlotItem* item = m_Plot.GetItemList().GetSelected()) {
        const CFloatRect& d = item->GetDataRect();
        *target = CRect(int(std::lround(d.left)), int(std::lround(d.top)), int(std::lround(d.right)),
                        int(std::lround(d.bottom)));
    } else {
        *target = m_Plot.GetViewRect();
    }
    return target;
}

BOOL CTofdView::DeleteToolItems() {
    BOOL removed = FALSE;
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
    const QRect screen(origin, QSize(p.Width(), p.Height()));
    cursorclip::clipCursor(&screen);
    m_bCursorClipped = TRUE;
}

void CTofdView::ReleaseCursorClip() {
    cursorclip::clipCursor(nullptr);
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
        m_pHorzSlice->RenderAlongScan(m_nSliceSample);
        m_pHorzSlice->Draw(&dc, m_bActive);
    }
    if (m_pVertSlice) {
        m_pVertSlice->RenderAlongDepth(m_nSliceAscan);
        m_pVertSlice->Draw(&dc, m_bActive);
    }
    if (m_pSwatch)
        m_pSwatch->Draw(&dc);
}

void CTofdView::paintEvent(QPaintEvent*) {
    std::lock_guard<std::recursive_mutex> lock(m_Lock);
    CPaintDC dc(this);
    // Erase around the panes, then draw them.
    dc.SaveDC();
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
    if (hasScan())
        OnUpdate(this, 0, nullptr);
}

void CTofdView::OnActivateView(BOOL activate, View* activateView, View* deactiveView) {
    CVAXOView::OnActivateView(activate, activateView, deactiveView);
    if (activateView != this)
        return;
    m_bActive = activate;
    if (!activate && m_bCursorClipped) {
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
        if (m_pScanThread)
            frame->SetScanningFlag(FALSE);
        auto* app = dynamic_cast<CCmdLineApp*>(WinApp::instance());
        if (!app || !app->IsReporting())
            frame->OnDocChange(nullptr);
    }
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
    std::free(m_pBackupData);
    m_pBackupData = nullptr;
    if (m_bCursorClipped)
        ReleaseCursorClip();
}
