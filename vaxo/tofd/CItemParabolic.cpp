/*
 * Builds, paints and erases a hyperbolic cursor as a list of pixels. Fill turns the anchor's
 * screen position into triplets of x, y and the image colour beneath; Draw replays the list in the
 * cursor's colour and Erase replays it with the stored colours. Fill discards the old list first,
 * so an arc on screen has to be erased before the next Fill. Slot 0 of the buffer holds the count
 * of values in use and the triplets start at slot 1.
 */
#include "CItemParabolic.h"

#include "CTofdView.h"
#include "TofdLayoutRules.h"
#include "TofdSolverRules.h"

#include "outside/corvat/CUTTofd.h"
#include "outside/vunlib/CDC.h"
#include "vungraph/CVunScrollPlot.h"

#include <QWidget>

#include <algorithm>
#include <cmath>
#include <cstdlib>

// The array is allocated uninitialised, so the count in slot 0 must be zeroed before GetCount is
// first read.
CItemParabolic::CItemParabolic() : m_pPoints(new int32_t[kCapacity + 1]) {
    clear();
}

// An item made without a view, as CreateObject does, gets an empty list from Fill, because the
// record is reached through the view.
CItemParabolic::CItemParabolic(int id, COLORREF colour, CTofdView* view) : CItemParabolic() {
    m_id = id;
    m_colour = colour;
    m_pView = view;
    m_flags = MovesVert | MovesHorz;
}

CItemParabolic::~CItemParabolic() = default;

void CItemParabolic::Draw(CDC* dc) {
    const int count = GetCount();
    if (!dc || !m_bShown || count < 2)
        return;
    const int32_t* p = GetPoints();
    for (int i = 0; i + 2 < count; i += 3)
        dc->SetPixel(p[i], p[i + 1], m_colour);
}

BOOL CItemParabolic::HitTest(const CPoint& point) {
    const int x = m_scrnRect.left, y = m_scrnRect.top;
    return (point.x >= x - 9 && point.x < x + 9 && point.y >= y - 9 && point.y < y + 9) ? TRUE : FALSE;
}

void CItemParabolic::Erase(CDC* dc) {
    const int count = GetCount();
    if (!dc || !m_bShown || count < 2)
        return;
    const int32_t* p = GetPoints();
    for (int i = 0; i + 2 < count; i += 3)
        dc->SetPixel(p[i], p[i + 1], COLORREF(p[i + 2]));
}

BOOL CItemParabolic::DataToScrn(CFloatRect* data, CRect* screen) {
    if (!m_plot)
        return FALSE;
    // Works on a copy, so the caller's rectangle keeps its scaled values; a scale of 0 counts as 1
    // to avoid dividing by zero.
    CFloatRect d = data ? *data : m_dataRect;
    const float sx = m_fScaleX != 0.0f ? m_fScaleX : 1.0f, sy = m_fScaleY != 0.0f ? m_fScaleY : 1.0f;
    d.left /= sx;
    d.right /= sx;
    d.top /= sy;
    d.bottom /= sy;
    m_plot->CVunPlot::DataToScrn(&d, screen ? screen : &m_scrnRect);
    return TRUE;
}

BOOL CItemParabolic::ScrnToData(CRect* screen, CFloatRect* data) {
    if (!m_plot)
        return FALSE;
    CFloatRect* d = data ? data : &m_dataRect;
    m_plot->CVunPlot::ScrnToData(screen ? screen : &m_scrnRect, d);
    d->left *= m_fScaleX;
    d->right *= m_fScaleX;
    d->top *= m_fScaleY;
    d->bottom *= m_fScaleY;
    return TRUE;
}

BOOL CItemParabolic::SetCursor(QWidget* wnd, UINT hitTest, CPoint* point) {
    if (GetSelected()) {
        if (wnd)
            wnd->setCursor(Qt::BlankCursor);
        return TRUE;
    }
    return CPlotItem::SetCursor(wnd, hitTest, point);
}

void CItemParabolic::Fill() {
    clear();
    m_fDepth = 0.0f;
    // While selected, the drag owns the screen position; otherwise it is derived again from the
    // data rectangle, which follows scrolling and zooming.
    if (!GetSelected())
        DataToScrn(nullptr, nullptr);
    const CUTTofd* t = m_pView ? m_pView->GetTofdRecord() : nullptr;
    if (!m_plot || !t)
        return;
    CVunScrollPlot& plot = *m_plot;
    const CRect& area = plot.GetPlotRect();
    const CRect& view = plot.GetViewRect();
    const float time = m_pView->ScreenYToTime(m_scrnRect.top);
    const float velocity = t->m_Velocity;
    float width = plot.GetRealX(view.right) - plot.GetRealX(view.left);
    // In line units the width is a number of A-scans, turned here into scan length: 400 lines of a
    // 2000-line scan from 0 to 1000 give 200.
    if (m_pView->m_nHorzUnits == tofdlayout::UnitLines)
        width = t->m_NumAscans > 0 ? (t->m_ScanEnd - t->m_ScanStart) * width / float(t->m_NumAscans) : 0.0f;
    width = std::fabs(width);
    const float s = t->m_ProbeSeparation * 0.001f * 0.5f;
    // L is the whole sound path in metres and q the square of half of it: 10 us after the delay at
    // 5900 m/s gives L = 0.059 and q = 0.0295 squared.
    const float L = (time - t->m_ProbeDelay) * 1e-6f * velocity;
    const float q = L * L * 0.25f;
    m_fDepth = TofdTimeToDepth(t, time) / 1000.0f;
    if (width == 0.0f || velocity == 0.0f || t->m_DigFreq == 0.0f || area.Width() <= 0 ||
        !std::isfinite(time) || !std::isfinite(width) || !std::isfinite(q) || !std::isfinite(m_fDepth))
        return;
    const float p = 1000.0f / (width / float(area.Width())); // pixels per metre along the scan
    const float span = s * p;
    if (!std::isfinite(span))
        return;
    // The arc gets at most half the probe separation per side: 200 mm across 800 pixels gives p =
    // 4000, and a separation of 100 mm gives n = 200 columns.
    const int n = std::abs(int(span));
    if (n < 1)
        return;
    const float d = m_fDepth;
    const bool parallel = t->m_Parallel != 0;
    const int ax = m_scrnRect.left;
    int ox = 0, oy = 0;
    plot.GetOffset(&ox, &oy);
    int32_t* out = m_pPoints.get() + 1;
    int count = 0;
    bool left = true, right = true;
    auto put = [&](int x, int y) {
        out[count] = x;
        out[count + 1] = y;
        out[count + 2] = int32_t(plot.GetColour(x - ox, y - oy));
        count += 3;
    };
    int previous = 0;
    for (int i = 0; i < n && (left || right); ++i) {
        const float x = float(i) / p;
        // Across the probe line both legs stay equal, and at x = 0 the path is L again, which puts
        // the apex on the anchor. In a parallel scan the legs are s + x and s - x wide, so they
        // differ.
        const float P = parallel ? std::sqrt((s + x) * (s + x) + d * d) + std::sqrt((s - x) * (s - x) + d * d)
                                 : 2.0f * std::sqrt(x * x + q);
        const float ti = P * 1e6f / velocity + t->m_ProbeDelay;
        const int yi = m_pView->TimeToScreenY(ti);
        if (i == 0)
            previous = yi;
        // The wings bend down: below the plot nothing more is seen.
        if (previous > area.bottom - 1)
            break;
        left = left && ax - i >= area.left;
        right = right && ax + i < area.right;
        // Rows from yi up to the previous one (yi at least) fill the vertical gaps, inside the plot only.
        const int from = std::min(yi, area.bottom - 1);
        const int to = std::max(std::min(yi, previous + 1), int(area.top));
        // With previous = 10 and yi = 14 this column takes rows 14 to 11; if yi is above previous,
        // only row yi is taken.
        for (int y = from; y >= to; --y) {
            const int need = (left ? 3 : 0) + (right ? 3 : 0);
            // Room is checked for the whole row, so no triplet is cut; clearing both sides also
            // ends the outer loop.
            if (count + need > kCapacity) {
                left = right = false;
                break;
            }
            if (left)
                put(ax - i, y);
            if (right)
                put(ax + i, y);
        }
        previous = yi;
    }
    m_pPoints[0] = count;
}
