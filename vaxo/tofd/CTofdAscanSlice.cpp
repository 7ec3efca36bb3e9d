/*
 * Paints one strip into its own bitmap as palette indices: background, then grid lines, then a
 * curve. Draw, PlotChanged and Print go through render, which picks the row or column form by
 * orientation, and renderGridAndTrace then picks the trace or the echodynamic by mode. The
 * samples, the interpolation flag and the visible range are fetched from the parent's TofdPaneHost
 * at each drawing, so the strip keeps no samples, just the last row and column asked for. Print
 * borrows the same bitmap at the page size and has to put the screen size back afterwards.
 */
#include "CTofdAscanSlice.h"

#include "TofdImageRules.h"
#include "TofdPaneHost.h"
#include "TofdSliceRules.h"

#include "outside/corvat/CUTTofd.h"
#include "outside/vunlib/CPrintInfo.h"

#include <algorithm>

namespace {

constexpr UINT kPanePos = 62400;
constexpr UINT kPaneAmp = 62406;
// Least distance between grid lines, as between labelled ticks of the rulers.
constexpr int kGridSpacingX = 60;
constexpr int kGridSpacingY = 36;

// A missing record, a null buffer or a zero dimension yields an empty Samples, so the drawing and
// read-out code gets one form of "no data" instead of a null record.
tofdslice::Samples samplesOf(const CUTTofd* rec) {
    if (!rec || !rec->m_pData || rec->m_NumAscans <= 0 || rec->m_NumSamples <= 0)
        return {};
    return {rec->m_pData, rec->m_NumAscans, rec->m_NumSamples};
}

// Gives the pixel positions of the major ticks of a ruler over length pixels, so the grid lines
// fall on its labelled ticks. A null scale gives no lines.
std::vector<int> tickPixels(const CVunScale* scale, int length, int spacing) {
    std::vector<int> pixels;
    if (!scale)
        return pixels;
    for (const CVunScale::Tick& t :
         CVunScale::Ticks(scale->GetExtentMin(), scale->GetExtentMax(), length, spacing))
        if (t.major)
            pixels.push_back(t.pixel);
    return pixels;
}

} // namespace

CTofdAscanSlice::CTofdAscanSlice(int orientation, int mode) : CVunSlice(orientation), m_nMode(mode) {}

CTofdAscanSlice::~CTofdAscanSlice() = default;

// Looked up through the parent at each call and may be null, so callers test it before use.
TofdPaneHost* CTofdAscanSlice::host() const {
    return TofdPaneHost::Of(GetParent());
}

void CTofdAscanSlice::PlotChanged(CRect*) {
    render();
}

void CTofdAscanSlice::render() {
    if (m_orientation)
        RenderAlongScan(m_nSample);
    else
        RenderAlongDepth(m_nAscan);
}

tofdslice::Bitmap CTofdAscanSlice::bitmap() {
    return {GetBitsAddress(), DibWidth(), DibHeight(), BytesPerLine()};
}

void CTofdAscanSlice::RenderAlongScan(int row) {
    m_nSample = row;
    renderGridAndTrace(true);
}

void CTofdAscanSlice::RenderAlongDepth(int column) {
    m_nAscan = column;
    renderGridAndTrace(false);
}

// Without a bitmap nothing is drawn, but the caller has already stored its row or column, so a
// later render still shows the right one. The order matters: the fill wipes the previous curve,
// and the curve is drawn after the grid so that it lies on top.
void CTofdAscanSlice::renderGridAndTrace(bool alongScan) {
    if (!GetBitsAddress())
        return;
    tofdslice::Bitmap bm = bitmap();
    bm.fill(BYTE(tofdimage::kBackground));
    const std::vector<int> horz = tickPixels(m_hscale, bm.width, kGridSpacingX);
    const std::vector<int> vert = tickPixels(m_vscale, bm.height, kGridSpacingY);
    if (alongScan)
        tofdslice::gridAlongScan(bm, horz, vert);
    else
        tofdslice::gridAlongDepth(bm, horz, vert);
    // The echodynamic bit alone decides here. Mode 0x5 gives a filled echodynamic, while 0x4
    // without 0x1 gives the plain trace, because the filled bit is read in drawEchodynamic and
    // nowhere on the trace path.
    if (m_nMode & ModeEchodynamic)
        alongScan ? DrawScanEchodynamic() : DrawDepthEchodynamic();
    else
        alongScan ? DrawRowTrace(m_nSample) : DrawAscanTrace(m_nAscan);
}

namespace {

// The pixel spans of the view's columns (horizontal) or rows (vertical), relative to the bitmap.
tofdslice::Trace spansOf(const CVunPlot& plot, bool alongScan, bool interpolate) {
    tofdslice::Trace t;
    const CRect& v = plot.GetViewRect();
    int ox = 0, oy = 0;
    // DataToScrn's rectangles include the plot's offset; subtracting it gives bitmap pixels. With
    // an offset of 100, a cell from 120 to 124 becomes the span 20 to 24.
    plot.GetOffset(&ox, &oy);
    t.interpolate = interpolate;
    t.first = alongScan ? v.left : v.top;
    const int last = alongScan ? v.right : v.bottom;
    // The max keeps an inverted view from turning into a huge unsigned size; the loop below then
    // adds nothing.
    t.spans.reserve(size_t(std::max(last - t.first, 0)));
    for (int i = t.first; i < last; ++i) {
        CRect r;
        // Just one axis of the cell is used, so the other is pinned to the view's edge.
        const CPoint cell = alongScan ? CPoint(i, v.top) : CPoint(v.left, i);
        plot.DataToScrn(&cell, &r);
        t.spans.push_back(alongScan ? tofdslice::Span{r.left - ox, r.right - ox}
                                    : tofdslice::Span{r.top - oy, r.bottom - oy});
    }
    return t;
}

} // namespace

void CTofdAscanSlice::DrawRowTrace(int row) {
    TofdPaneHost* h = host();
    if (!h || !GetBitsAddress())
        return;
    tofdslice::Bitmap bm = bitmap();
    tofdslice::drawRowTrace(bm, samplesOf(h->GetTofdRecord()), row, spansOf(*this, true, false));
}

void CTofdAscanSlice::DrawAscanTrace(int column) {
    TofdPaneHost* h = host();
    if (!h || !GetBitsAddress())
        return;
    tofdslice::Bitmap bm = bitmap();
    tofdslice::drawAscanTrace(bm, samplesOf(h->GetTofdRecord()), column,
                              spansOf(*this, false, h->GetInterpolate()));
}

void CTofdAscanSlice::DrawScanEchodynamic() {
    drawEchodynamic(true);
}

void CTofdAscanSlice::DrawDepthEchodynamic() {
    drawEchodynamic(false);
}

// Besides the host this needs its main plot, because the maximum is taken over the part of the
// record visible there and not over the whole scan.
void CTofdAscanSlice::drawEchodynamic(bool alongScan) {
    TofdPaneHost* h = host();
    CVunScrollPlot* plot = h ? h->GetMainPlot() : nullptr;
    if (!plot || !GetBitsAddress())
        return;
    // The profile covers what the main plot shows: its rows along the scan, its A-scans down the depth.
    const CRect& p = plot->GetViewRect();
    tofdslice::Bitmap bm = bitmap();
    const tofdslice::Samples s = samplesOf(h->GetTofdRecord());
    const bool filled = (m_nMode & ModeFilled) != 0;
    const tofdslice::Trace t = spansOf(*this, alongScan, h->GetInterpolate());
    if (alongScan)
        tofdslice::drawScanEchodynamic(bm, s, p.top, p.bottom, filled, t);
    else
        tofdslice::drawDepthEchodynamic(bm, s, p.left, p.right, filled, t);
}

void CTofdAscanSlice::SetTitles() {
    m_strTitle = (m_nMode & ModeEchodynamic) ? QStringLiteral("Echodynamic - Max (%)")
                                             : QStringLiteral("Amplitude (%)");
}

void CTofdAscanSlice::Draw(CDC* dc, int) {
    if (!dc || !GetBitsAddress())
        return;
    if (CheckFill())
        m_items.Fill();
    drawDecorations(dc);
    if (dc->RectVisible(m_plotRect)) {
        render();
        CVunPlot::Draw(dc, m_plotRect.left, m_plotRect.top);
        m_items.Forget();
        m_items.Draw(dc, &m_plotRect);
    }
}

void CTofdAscanSlice::OnMouseMove(UINT flags, CPoint point) {
    CPoint cell;
    // The base handler's refusal, or a point that maps to no cell, leaves both read-outs as they
    // were.
    if (!CVunScrollPlot::OnMouseMove(flags, point) || !ScrnToData(&point, &cell))
        return;
    TofdPaneHost* h = host();
    if (!h)
        return;
    const float rx = GetRealX(int(cell.x)), ry = GetRealY(int(cell.y));
    // In a vertical strip x is the amplitude and y the depth or time; in a horizontal one it is
    // the other way round, hence the two formats.
    const bool vertical = m_orientation == 0;
    const QString pos = vertical
                            ? QString::asprintf("Pos: %+1.0f%%, %1.*f%s", double(rx), h->GetVertDecimals(),
                                                double(ry), h->GetVertUnitText().toUtf8().constData())
                            : QString::asprintf("Pos: %1.*f%s, %+1.0f%%", h->GetHorzDecimals(), double(rx),
                                                h->GetHorzUnitText().toUtf8().constData(), double(ry));
    h->SetPaneText(kPanePos, pos);
    const tofdslice::Samples s = samplesOf(h->GetTofdRecord());
    int amp = 0;
    if (m_nMode & ModeEchodynamic) {
        CVunScrollPlot* plot = h->GetMainPlot();
        const CRect p = plot ? plot->GetViewRect() : CRect();
        // The maximum is computed again over the range drawn, so the read-out agrees with the
        // curve; without a main plot the range is empty.
        amp = vertical ? tofdslice::maxPercentAtRow(s, cell.y, p.left, p.right)
                       : tofdslice::maxPercentAtColumn(s, cell.x, p.top, p.bottom);
    } else {
        amp = tofdimage::amplitudePercent(vertical ? s.at(h->GetSliceAscan(), cell.y)
                                                   : s.at(cell.x, h->GetSliceSample()));
    }
    h->SetPaneText(kPaneAmp, QString::asprintf("Amp: %+d%%", amp));
}

void CTofdAscanSlice::Print(CDC* dc, CPrintInfo* info, CRect* rect) {
    if (!dc)
        return;
    int sign = 1;
    const CRect a = printPlotArea(printArea(dc, info, rect, &sign));
    if (a.IsRectEmpty())
        return;
    // The pen is saved after the last early return, so each path that changes it also reaches the
    // restore at the end.
    const COLORREF oldPen = dc->GetPenColour();
    dc->SetPen(0, 1);
    // Render at the print area's size, stretch it onto the page, then return to the screen layout.
    SetSize(a.Width(), a.Height());
    // spansOf subtracts the plot's offset, so it has to match the print area for the curve to land
    // inside the bitmap.
    SetOffset(a.left, a.top);
    render();
    const CRect dest = signedRect(a, sign);
    dc->StretchImage(dest, Image());
    CSize size(a.Width(), a.Height());
    CRect itemsArea = dest;
    m_items.Print(dc, itemsArea, size);
    if (m_style & Frame)
        drawFrame(dc, signedRect(CRect(a.left - 1, a.top - 1, a.right + 1, a.bottom + 1), sign));
    printRulers(dc, a, sign);
    // m_plotRect still holds the screen layout; rendering again replaces the page-sized picture in
    // the shared bitmap.
    SetSize(m_plotRect.Width(), m_plotRect.Height());
    SetOffset(m_plotRect.left, m_plotRect.top);
    render();
    dc->SetPen(oldPen, 1);
}
