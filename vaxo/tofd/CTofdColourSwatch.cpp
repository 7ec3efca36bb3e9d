/*
 * Draws a colour bar with a ruler beneath it, reading the colours from the plot's table at each
 * Draw, so a palette change shows at the next repaint. The ruler is made on the first Draw and
 * moved to the current rectangle on later ones. DrawScaled prints by swapping the stored rectangle
 * around a normal Draw.
 */
#include "CTofdColourSwatch.h"

#include "TofdLayoutRules.h"

#include "outside/vunlib/CDC.h"
#include "outside/vunlib/CPrintInfo.h"
#include "outside/vunlib/CVunScale.h"
#include "vungraph/CVunPlot.h"

#include <QPainter>

namespace {

constexpr int kInset = 16;
constexpr int kBarHeight = 5;

// A solid rectangle in logical units, in the device's own fill.
void fillSolid(CDC* dc, const CRect& r, COLORREF c) {
    QPainter* p = dc->Painter();
    // The rectangle is converted to device pixels first, so the painter's transform must be reset
    // or it would apply twice; save and restore bring it back for the caller.
    const QRect d = dc->LPtoDP(r);
    if (!p || d.isEmpty())
        return;
    p->save();
    p->resetTransform();
    p->fillRect(d, QColor(GetRValue(c), GetGValue(c), GetBValue(c)));
    p->restore();
}

} // namespace

CTofdColourSwatch::CTofdColourSwatch(CVunPlot* plot, const QString* caption)
    : m_pPlot(plot), m_strTitle(caption ? *caption : QStringLiteral("Amplitude(%)")) {}

// The scale is owned; the plot belongs to the caller.
CTofdColourSwatch::~CTofdColourSwatch() {
    delete m_pScale;
}

BOOL CTofdColourSwatch::OnSize(const CRect& rect) {
    m_rect = rect;
    return TRUE;
}

void CTofdColourSwatch::Draw(CDC* dc) {
    if (!dc || !dc->RectVisible(m_rect))
        return;
    // On a printer the bar, frame and scale run upwards.
    const int dir = dc->IsLoEnglish() ? -1 : 1;
    const CRect& r = m_rect;
    // A width of 160 leaves 160 - 32 = 128 one-unit columns. At 32 or less, or without a plot, the
    // loop draws no bar but the frame and scale still follow.
    const int n = r.Width() - 2 * kInset;
    const RGBQUAD* table = m_pPlot ? m_pPlot->GetClrTabAddress() : nullptr;
    for (int k = 0; k < n && table; ++k) {
        const RGBQUAD& q = table[tofdlayout::swatchEntry(k, n)];
        const int x = r.left + kInset + k;
        fillSolid(dc, CRect(x, r.top, x + 1, r.top + dir * kBarHeight), RGB(q.rgbRed, q.rgbGreen, q.rgbBlue));
    }
    const COLORREF pen = dc->GetPenColour();
    dc->SetPen(0, 1);
    // A hollow rectangle from (left + 16, top) to (right - 15, top + 6), far edges excluded.
    dc->Outline(CRect(r.left + kInset, r.top, r.right - kInset, r.top + dir * kBarHeight));
    dc->SetPen(pen, 1);
    if (!m_pScale) {
        m_pScale = new CVunScale;
        m_pScale->Create(CVunScale::Below, 0,
                         CRect(r.left + kInset, r.top + dir * kBarHeight, r.right - kInset, r.bottom),
                         nullptr, -100.0f, 100.0f, 9);
    }
    // Set on each call, because DrawScaled may have placed the scale elsewhere. The clip rectangle
    // spans the full width, so end labels can reach into the insets.
    m_pScale->SetRect(CRect(r.left + kInset, r.top + dir * kBarHeight, r.right - kInset, r.bottom));
    m_pScale->SetClipRect(CRect(r.left, r.top + dir * kBarHeight, r.right, r.bottom));
    m_pScale->SetExtent(-100.0f, 100.0f);
    if (dc->IsPrinting())
        m_pScale->Print(dc, m_pScale->GetRect());
    else
        m_pScale->Draw(dc);
}

void CTofdColourSwatch::DrawScaled(CDC* dc, CPrintInfo* info, CRect* rect) {
    if (!dc || (!rect && !info))
        return;
    // Nothing returns between the swap and the restore, so the screen rectangle survives printing.
    const CRect saved = m_rect;
    m_rect = rect ? *rect : info->m_rectDraw;
    Draw(dc);
    m_rect = saved;
}
