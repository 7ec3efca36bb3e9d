/*
 * Shows one A-scan record as a trace and reports the position and amplitude under the mouse.
 * SetAscan and SetAscanFromChannel both fill the pane's own buffer, first re-creating the plot
 * through recreate when the channel changes or the caller forces it. The setters for record and
 * cursor do not paint the trace themselves; BuildTrace turns the stored state into the bitmap, and
 * Draw runs it before each visible paint. ShowCursor reads the same buffer, so read-out and trace
 * come from the same samples.
 */
#include "CPeAscanSlice.h"

#include "pulseecho/CscanImage.h"
#include "pulseecho/PeSliceRules.h"

#include "outside/corvat/CUTContext.h"
#include "outside/corvat/CUTGate.h"
#include "outside/corvat/CUTTofd.h"
#include "outside/corvat/UTFn7.h"
#include "outside/flowen/CProView.h"
#include "outside/vunlib/CPrintInfo.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr UINT kPanePos = 62400;
constexpr UINT kPaneAmp = 62406;
// Least distance between grid lines, as between the rulers' labelled ticks.
constexpr int kGridSpacingX = 60;
constexpr int kGridSpacingY = 36;
constexpr int kRecordBytes = CPeAscanSlice::kHeader + CPeAscanSlice::kMaxSamples;

// Copies the bytes because a record pointer need not be aligned for a 32-bit read.
uint32_t countOf(const BYTE* record) {
    uint32_t n = 0;
    std::memcpy(&n, record + 16, sizeof n);
    return n;
}

} // namespace

// The buffer is zeroed, so the sample count reads 0 until a record arrives. It has a fixed size,
// which is why every writer limits the count to kMaxSamples.
CPeAscanSlice::CPeAscanSlice(CUTContext* context, int orientation)
    : CVunSlice(orientation), m_pContext(context), m_pRecord(new BYTE[kRecordBytes]()) {}

CPeAscanSlice::~CPeAscanSlice() = default;

int CPeAscanSlice::GetSampleCount() const {
    return int(std::min<uint32_t>(countOf(m_pRecord.get()), kMaxSamples));
}

// Builds the plot anew from the pane's present rectangle, parent, style and palette, with the real
// axes taken from the channel's gate 1. Without a gate the X axis runs from 0 to count, in sample
// numbers.
BOOL CPeAscanSlice::recreate(int channelId, int count) {
    const UTFn7* channel = m_pContext ? m_pContext->GetChannel(channelId) : nullptr;
    const CUTGate* gate = channel ? channel->GetGate(1) : nullptr;
    const int rectify = channel ? channel->GetRectifyType() : 3;
    VUNSCROLLPLOT r;
    r.rect = GetCtrlRect();
    r.parent = GetParent();
    r.reserved = GetReserved();
    r.style = GetStyle();
    r.stretch = GetStretch();
    r.palette = GetPalette();
    r.minRealX = gate ? gate->GetGateStart() : 0.0f;
    r.maxRealX = gate ? gate->GetGateEnd() : float(count);
    // The larger value comes first because the top of the pane is 100%; rectify type 0 extends the
    // bottom to -100 for signed traces.
    r.minRealY = 100.0f;
    r.maxRealY = rectify == 0 ? -100.0f : 0.0f;
    if (!Create(&r))
        return FALSE;
    if (CPalette* palette = GetPalette())
        SetColours(palette);
    m_RectifyType = rectify;
    m_GateUnits = gate ? gate->GetGateUnits() : 1;
    const int h = GetPlotRect().Height();
    // One data column per sample and one row per pixel of height. No data array is attached, since
    // BuildTrace paints the bitmap directly.
    SetPlotAddress(nullptr, std::max(count, 1), std::max(h, 1));
    SetMinMaxRealX(r.minRealX, r.maxRealX);
    SetMinMaxRealY(r.minRealY, r.maxRealY);
    CRect view(0, 0, std::max(count, 1), std::max(h, 1));
    SetViewRect(&view);
    if (CVunScale* scale = GetHorzScaleCtrl())
        scale->SetCaption(QString::asprintf("A-scan - Channel %d", channelId));
    // Set only after Create has succeeded, so after a failure the next record of the new channel
    // tries again.
    m_Channel = short(channelId);
    return TRUE;
}

void CPeAscanSlice::SetAscan(const BYTE* record, BOOL force) {
    if (!record) {
        m_bHasRecord = FALSE;
        // Forgetting the channel makes the next record with an ID other than -1 re-create the
        // pane.
        if (force)
            m_Channel = -1;
        return;
    }
    // The ID is a signed byte: 200 in the record is read as -56.
    const int channel = int(int8_t(record[4]));
    const int count = int(std::min<uint32_t>(countOf(record), kMaxSamples));
    // A record of the same channel with another sample count keeps the present plot width unless
    // force is set. When re-creation fails, the old record stays in the buffer.
    if ((channel != m_Channel || force) && !recreate(channel, count))
        return;
    // A caller may pass GetRecord() back with force to re-create the pane; copying the buffer onto
    // itself must then be avoided, as memcpy does not allow overlap.
    if (record != m_pRecord.get()) {
        // The header, then no more samples than the record says and the buffer holds.
        std::memcpy(m_pRecord.get(), record, kHeader);
        // The limited count replaces the one in the copied header: a record claiming 70000 samples
        // is stored with 65536.
        const uint32_t n = uint32_t(count);
        std::memcpy(m_pRecord.get() + 16, &n, sizeof n);
        std::memcpy(m_pRecord.get() + kHeader, record + kHeader, size_t(count));
    }
    m_bHasRecord = TRUE;
}

void CPeAscanSlice::SetAscanFromChannel(UTFn7* channel, int position, BOOL force) {
    const CUTTofd* tofd = channel ? channel->GetTofdInfo() : nullptr;
    const int count = tofd ? std::min(tofd->m_NumSamples, kMaxSamples) : 0;
    if (!tofd || !tofd->m_pData || count <= 0 || position < 0 || position >= tofd->m_NumAscans) {
        m_bHasRecord = FALSE;
        if (force)
            m_Channel = -1;
        return;
    }
    const int id = channel->GetID();
    if ((id != m_Channel || force) && !recreate(id, count))
        return;
    BYTE* rec = m_pRecord.get();
    // Only the ID and the count are written; the scan X and Y fields keep whatever the buffer held
    // before.
    rec[4] = BYTE(int8_t(id));
    const uint32_t n = uint32_t(count);
    std::memcpy(rec + 16, &n, sizeof n);
    // The row stride is the full sample count, not the limited one: with 70000 samples per A-scan,
    // position 3 starts at byte 210000 although 65536 are copied. The size_t factors keep the
    // product from overflowing int.
    std::memcpy(rec + kHeader, tofd->m_pData + size_t(position) * size_t(tofd->m_NumSamples), size_t(count));
    m_bHasRecord = TRUE;
}

void CPeAscanSlice::SetCursorSample(int index) {
    if (index < 0) {
        m_CursorSample = -1;
        return;
    }
    m_CursorSample = index;
    // Remembers the record length the index was chosen for. BuildTrace hides the cursor while the
    // length differs, so the record must be set before the cursor.
    m_CursorTag = uint32_t(GetSampleCount());
}

// Scales a real X position to a sample index: with a range of 10 to 60 and 500 samples, x = 35
// gives 250. A position a whole sample or more below the range gives a negative index and so
// removes the cursor.
void CPeAscanSlice::SetCursorX(float x) {
    const float lo = GetMinRealX(), hi = GetMaxRealX();
    const int index = hi == lo ? 0 : int((x - lo) * float(GetSampleCount()) / (hi - lo));
    SetCursorSample(index);
}

void CPeAscanSlice::PlotChanged(CRect*) {
    if (m_orientation)
        BuildTrace();
}

// Paints in layers, each over the last: background, grid, cursor line, trace. Without a record
// only the background and grid remain.
void CPeAscanSlice::BuildTrace() {
    peslice::Bitmap bm{GetBitsAddress(), DibWidth(), DibPixelHeight(), BytesPerLine()};
    if (!bm.valid())
        return;
    bm.fill(BYTE(cscan::kEmpty));
    // The grid takes its positions from the rulers, so its lines meet their ticks; a missing ruler
    // gives no lines in that direction.
    const std::vector<int> columns =
        m_hscale ? m_hscale->GetBlips(bm.width, kGridSpacingX) : std::vector<int>{};
    const std::vector<int> rows =
        m_vscale ? m_vscale->GetBlips(bm.height, kGridSpacingY) : std::vector<int>{};
    peslice::traceGrid(bm, columns, rows);
    const int count = GetSampleCount();
    if (m_CursorSample >= 0 && m_bHasRecord && uint32_t(count) == m_CursorTag) {
        const CPoint cell(m_CursorSample, 0);
        CRect px;
        DataToDib(&cell, &px);
        if (px.left >= 0 && px.left < bm.width)
            for (int y = 0; y < bm.height; ++y)
                bm.set(px.left, y, BYTE(cscan::kBlack));
    }
    if (!m_bHasRecord)
        return;
    const CRect& v = GetViewRect();
    int ox = 0, oy = 0;
    GetOffset(&ox, &oy);
    std::vector<peslice::Span> spans;
    // One span per visible sample, shifted from screen to bitmap pixels. The first span belongs to
    // sample max(v.left, 0), the same start that is handed to trace.
    for (int i = std::max(v.left, 0); i < std::min(v.right, count); ++i) {
        const CPoint cell(i, v.top);
        CRect r;
        DataToScrn(&cell, &r);
        spans.push_back({r.left - ox, r.right - ox});
    }
    peslice::trace(bm, reinterpret_cast<const int8_t*>(m_pRecord.get() + kHeader), count, std::max(v.left, 0),
                   spans, m_RectifyType);
}

void CPeAscanSlice::Draw(CDC* dc, int) {
    if (!dc)
        return;
    if (CheckFill())
        m_items.Fill();
    drawDecorations(dc);
    if (GetBitsAddress() && dc->RectVisible(m_plotRect)) {
        // Rebuilt at each paint so that a record or cursor set since the last one appears.
        BuildTrace();
        CVunPlot::Draw(dc, m_plotRect.left, m_plotRect.top);
        m_items.Forget();
        m_items.Draw(dc, &m_plotRect);
    }
}

void CPeAscanSlice::setPane(UINT paneId, const QString& text) {
    (paneId == kPanePos ? m_PosText : m_AmpText) = text;
    // The text is already stored, so GetPosText and GetAmpText work even when the parent is not a
    // CProView.
    if (auto* view = dynamic_cast<CProView*>(GetParent()))
        view->SetReadOut(paneId, text);
}

BOOL CPeAscanSlice::ShowCursor(UINT flags, CPoint point) {
    CPoint cell;
    if (!CVunScrollPlot::OnMouseMove(flags, point) || !ScrnToData(&point, &cell))
        return FALSE;
    const QString units = m_GateUnits == 1 ? QStringLiteral("mm") : QStringLiteral("µs");
    setPane(kPanePos, QString::asprintf("Pos: %1.0f%s, %1.0f%%", double(GetRealX(int(cell.x))),
                                        units.toUtf8().constData(), double(GetRealY(int(cell.y)))));
    if (!m_bHasRecord) {
        setPane(kPaneAmp, QStringLiteral("Amp:"));
        return TRUE;
    }
    // The largest sample under the pixel: from the point's column to the next pixel's.
    const CPoint next(point.x + 1, point.y);
    CPoint nextCell;
    // When zoomed out, a pixel covers several samples: columns 100 and 104 for adjacent pixels
    // mean samples 100 to 103. When zoomed in, or at the plot's edge, just the one sample is used.
    int end = ScrnToData(&next, &nextCell) ? int(nextCell.x) : int(cell.x) + 1;
    const int count = GetSampleCount();
    end = std::min(std::max(end, int(cell.x) + 1), count);
    const int8_t* s = reinterpret_cast<const int8_t*>(m_pRecord.get() + kHeader);
    // One below the lowest 8-bit sample, so it survives only if no sample was examined, as when
    // the mouse is past the record's end.
    int v = -129;
    for (int i = std::max(int(cell.x), 0); i < end; ++i)
        v = std::max(v, int(s[i]));
    if (v < -128) {
        setPane(kPaneAmp, QStringLiteral("Amp:"));
        return TRUE;
    }
    setPane(kPaneAmp, QString::asprintf("Amp: %d%%", peslice::amplitudePercent(v, m_RectifyType)));
    return TRUE;
}

void CPeAscanSlice::PrintSlice(CDC* dc, CPrintInfo* info, CRect* rect) {
    // Brings the bitmap up to date first, as the record or cursor may have changed since the last
    // paint.
    if (m_orientation)
        BuildTrace();
    Print(dc, info, rect);
}
