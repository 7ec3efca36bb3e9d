/*
 * Draws line traces in real units and answers which trace and value lie at a given X. The scale
 * setters fix the real value of the first column or row and the step per pixel, then pass the
 * visible range to the rulers. The read-outs go through resolve to choose a trace and through walk
 * to find the pair of points around X, which relies on each trace's X values ascending. On screen
 * and on paper the traces are drawn first and the overlay items on top.
 */
#include "CVunChart.h"

#include "CDC.h"
#include "platform/Document.h"
#include "platform/View.h"

#include <QWidget>
#include <cmath>

CVunChart::CVunChart(int orientation) : m_orientation(orientation) {}

CVunChart::~CVunChart() {
    for (int i = 0; i < m_traceCount; ++i)
        delete m_traces[static_cast<size_t>(i)];
}

BOOL CVunChart::AddTrace(CVunTrace* trace) {
    // On FALSE the caller still owns the trace. On success the destructor deletes it, so the same
    // trace must not be added twice.
    if (!trace || m_traceCount >= kMaxTraces)
        return FALSE;
    m_traces[static_cast<size_t>(m_traceCount++)] = trace;
    return TRUE;
}

CVunTrace* CVunChart::GetTrace(int index) const {
    return index >= 0 && index < m_traceCount ? m_traces[static_cast<size_t>(index)] : nullptr;
}

bool CVunChart::autoRange(int axis, float* minValue, float* maxValue) const {
    float lo = 1e30f, hi = -1e30f;
    bool any = false;
    for (int t = 0; t < m_traceCount; ++t) {
        const CVunTrace* trace = m_traces[static_cast<size_t>(t)];
        for (int i = 0; i < trace->Count(); ++i) {
            float v = axis == 0 ? trace->X(i) : trace->Y(i);
            // NaN and infinite values are left out, as a single infinite point would make the
            // fitted range useless.
            if (!std::isfinite(v))
                continue;
            lo = std::min(lo, v);
            hi = std::max(hi, v);
            any = true;
        }
    }
    if (!any)
        return false;
    *minValue = std::floor(lo);
    *maxValue = std::ceil(hi);
    // The bounds meet when all usable points share one whole number: 5 alone becomes 5 to 6, which
    // avoids a zero range. Values from 1.2 to 3.7 become 1 to 4.
    if (*maxValue == *minValue)
        *maxValue = *minValue + 1.0f;
    return true;
}

void CVunChart::updateRulerExtents() {
    // The extents come from the visible part of the plot, so they need refreshing after a change
    // of scale or of view.
    if (m_hscale)
        m_hscale->SetExtent(GetRealX(m_view.left), GetRealX(m_view.right));
    if (m_vscale)
        m_vscale->SetExtent(GetRealY(m_view.top), GetRealY(m_view.bottom));
}

void CVunChart::SetScaleX(float minValue, float maxValue) {
    // The fit writes into the parameters themselves, so the lines below use the fitted range.
    if (minValue == 0.0f && maxValue == 0.0f && !autoRange(0, &minValue, &maxValue))
        return; // no points: the current scale stays
    SetMinMaxRealX(minValue, maxValue);
    updateRulerExtents();
}

void CVunChart::applyScaleY(float minValue, float maxValue) {
    if (m_style & RulerBelow) {
        // Row 0 is the maximum, so values grow upwards.
        m_realY0 = maxValue;
        // The step is negative here: 0 to 10 over 100 rows puts 10 on row 0 and changes by -0.1
        // per row.
        m_realYPer = PlotHeight() > 0 ? (minValue - maxValue) / PlotHeight() : 0.0f;
    } else {
        SetMinMaxRealY(minValue, maxValue);
    }
}

void CVunChart::SetScaleY(float minValue, float maxValue) {
    if (minValue == 0.0f && maxValue == 0.0f && !autoRange(1, &minValue, &maxValue))
        return;
    applyScaleY(minValue, maxValue);
    updateRulerExtents();
}

int CVunChart::GetChartFromRealX(float x) const {
    int best = -1;
    float bestDistance = 1e9f;
    for (int t = 0; t < m_traceCount; ++t) {
        const CVunTrace* trace = m_traces[static_cast<size_t>(t)];
        int n = trace->Count();
        if (n == 0)
            continue;
        float lo = trace->X(0), hi = trace->X(0), distance = 1e9f;
        for (int i = 0; i < n; ++i) {
            lo = std::min(lo, trace->X(i));
            hi = std::max(hi, trace->X(i));
            distance = std::min(distance, std::fabs(trace->X(i) - x));
        }
        // The strict comparison keeps the earlier trace on a tie. For x = 5, a trace with points
        // at 0 and 10 is 5 away, so one with points at 0, 4 and 10 wins at distance 1.
        if (x < lo || x > hi || !(distance < bestDistance))
            continue;
        best = t;
        bestDistance = distance;
        if (distance == 0.0f)
            break;
    }
    return best;
}

const CVunTrace* CVunChart::resolve(float x, short trace) const {
    int index = trace;
    // Every negative short has bit 15 set, so passing -1 asks for the lookup by X.
    if (static_cast<unsigned short>(trace) & 0x8000u)
        index = GetChartFromRealX(x);
    if (index < 0 || index >= m_traceCount)
        return nullptr;
    const CVunTrace* t = m_traces[static_cast<size_t>(index)];
    return t->Count() > 0 ? t : nullptr;
}

int CVunChart::walk(const CVunTrace& t, float x) {
    // Callers must pass at least two points, so that i + 1 is a valid index. With X at 0, 10, 20,
    // 30 and 40 and x = 35, the walk starts at 2 and moves up to 3, the last index that still has
    // a right neighbour.
    int n = t.Count();
    int i = std::max(0, std::min(n / 2, n - 2));
    while (i > 0 && x < t.X(i))
        --i;
    while (i < n - 2 && x > t.X(i + 1))
        ++i;
    return i;
}

int CVunChart::GetXIndexFromRealX(float x, short trace) const {
    const CVunTrace* t = resolve(x, trace);
    if (!t)
        return -1;
    int n = t->Count();
    if (n == 1 || x < t->X(0))
        return 0;
    if (x > t->X(n - 1))
        return n - 1;
    int i = walk(*t, x);
    // An x exactly midway between two points goes to the lower index.
    return std::fabs(x - t->X(i + 1)) < std::fabs(x - t->X(i)) ? i + 1 : i;
}

float CVunChart::GetYfromX(float x, short trace) const {
    const CVunTrace* t = resolve(x, trace);
    if (!t)
        return -1.0f;
    int n = t->Count();
    if (n == 1 || x < t->X(0))
        return t->Y(0);
    if (x >= t->X(n - 1))
        return t->Y(n - 1);
    int i = walk(*t, x);
    float dx = t->X(i + 1) - t->X(i);
    // Neighbours with the same X would cause a division by zero, so the first one's Y is used.
    // Otherwise the value is linear: between (10, 2) and (20, 6), x = 15 gives 4.
    if (dx == 0.0f)
        return t->Y(i);
    return t->Y(i) + (x - t->X(i)) / dx * (t->Y(i + 1) - t->Y(i));
}

void CVunChart::DrawHorzSlice(CDC* dc) {
    if (!dc)
        return;
    COLORREF oldColour = dc->GetPenColour();
    for (int k = 0; k < m_traceCount; ++k) {
        const CVunTrace* t = m_traces[static_cast<size_t>(k)];
        if (t->Count() == 0)
            continue;
        dc->SetPen(t->GetColour(), 1);
        for (int i = 0; i < t->Count(); ++i) {
            CFloatRect real(t->X(i), t->Y(i), t->X(i), t->Y(i));
            CRect s;
            RealToScrn(&real, &s);
            // Starting each trace with MoveTo keeps it from being joined to the last point of the
            // one before.
            if (i == 0)
                dc->MoveTo(s.left, s.top);
            else
                dc->LineTo(s.left, s.top);
        }
    }
    dc->SetPen(oldColour, 1);
}

// With orientation 0 no trace is drawn, though Draw and Print still draw the items.
void CVunChart::DrawVertSlice(CDC*) {}

void CVunChart::Draw(CDC* dc, int) {
    if (!dc || !GetBitmapInfoAddress())
        return;
    if (m_refill) {
        m_items.Fill();
        m_refill = FALSE;
    }
    drawDecorations(dc);
    // Items must drop their record of drawn pixels before they are drawn again below; doing it
    // afterwards would lose the record of the new pixels, and a later erase would miss them.
    m_items.Forget();
    if (dc->RectVisible(m_plotRect)) {
        dc->SaveDC();
        dc->IntersectClipRect(m_plotRect);
        if (m_orientation)
            DrawHorzSlice(dc);
        else
            DrawVertSlice(dc);
        dc->RestoreDC();
        m_items.Draw(dc, &m_plotRect);
    }
}

QString CVunChart::PrintTitle() const {
    if (!m_parent)
        return QString();
    // A view without a document gives an empty title rather than falling back on the window's, and
    // Print then reserves no space for one.
    if (auto* view = dynamic_cast<View*>(m_parent))
        return view->GetDocument() ? view->GetDocument()->GetTitle() : QString();
    QWidget* frame = m_parent->window();
    return frame ? frame->windowTitle() : QString();
}

void CVunChart::Print(CDC* dc, CPrintInfo* info, CRect* area) {
    if (!dc)
        return;
    // The values MakeFont returns are kept so that both ways out of this method can hand them
    // back.
    int oldH = m_hscale ? m_hscale->MakeFont(12, dc) : 0;
    int oldV = m_vscale ? m_vscale->MakeFont(12, dc) : 0;
    int sign = 1;
    CRect whole = printArea(dc, info, area, &sign);
    if (m_hscale || m_vscale) {
        QString title = PrintTitle();
        if (!title.isEmpty()) {
            QFont font = dc->GetFont();
            font.setPointSize(12);
            dc->SetFont(font);
            int th = dc->TextHeight();
            dc->SetPen(0, 1);
            dc->TextOut((whole.left + whole.right) / 2, sign * (whole.top + th), title, 1);
            whole.top += 2 * th;
        }
    }
    CRect a = printPlotArea(whole);
    if (a.IsRectEmpty()) {
        if (m_hscale)
            m_hscale->MakeFont(oldH, dc);
        if (m_vscale)
            m_vscale->MakeFont(oldV, dc);
        return;
    }
    // The real range is read before SetPlotAddress and applied after it, because the units per
    // pixel depend on the new width and height.
    float minX = GetMinRealX(), maxX = GetMaxRealX(), minY = GetMinRealY(), maxY = GetMaxRealY();
    SetPlotAddress(m_data, a.Width(), a.Height());
    SetMinMaxRealX(minX, maxX);
    // Row 0 takes minY as it was read; applyScaleY would put maxY there when RulerBelow is set.
    m_realY0 = minY;
    m_realYPer = PlotHeight() > 0 ? (maxY - minY) / PlotHeight() : 0.0f;
    CRect all(0, 0, PlotWidth(), PlotHeight());
    CVunPlot::SetViewRect(&all);
    SetSize(a.Width(), a.Height());
    SetOffset(a.left, sign * a.top);
    CRect dest = signedRect(a, sign);
    dc->SaveDC();
    dc->IntersectClipRect(dest);
    if (m_orientation)
        DrawHorzSlice(dc);
    else
        DrawVertSlice(dc);
    dc->RestoreDC();
    CSize size(a.Width(), a.Height());
    m_items.Print(dc, dest, size);
    dc->SetPen(0, 1);
    // The frame lies one unit outside the plot area on each side, clear of the traces.
    if (m_style & Frame)
        drawFrame(dc, signedRect(CRect(a.left - 1, a.top - 1, a.right + 1, a.bottom + 1), sign));
    // The view was reset to the whole plot above, so the rulers need its extents before they are
    // printed.
    updateRulerExtents();
    if (m_hscale)
        m_hscale->MakeFont(12, dc);
    if (m_vscale)
        m_vscale->MakeFont(12, dc);
    printRulers(dc, a, sign);
    if (m_hscale)
        m_hscale->MakeFont(oldH, dc);
    if (m_vscale)
        m_vscale->MakeFont(oldV, dc);
}
