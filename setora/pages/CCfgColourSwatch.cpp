/*
 * Draws a palette as a bar of one-unit-wide strips with a ruler from 0 to the palette's last value
 * under it, and an optional box at the right end. Draw works inside m_rect, which OnSize sets;
 * Print puts a rectangle of its own there, calls Draw and restores the old one. One routine serves
 * both y directions by multiplying vertical offsets by a sign taken from the mapping mode. The
 * palette is held by pointer and not owned, so it must outlive the swatch or be replaced through
 * SetPalette.
 */
#include "CCfgColourSwatch.h"

#include "CCfgColourRules.h"

#include "outside/corvat/UTFn9.h"
#include "outside/vunlib/CVunScale.h"
#include "platform/ColorRef.h"

#include <QFontMetrics>
#include <QPaintDevice>

#include <cstdlib>

namespace {

// Scale styles: the ruler under the bar, with plain numbers or without.
constexpr UINT kStylePlain = 0x128;
constexpr UINT kStyleWhole = 0x108;
constexpr UINT kBelowBit = 0x8;

// Fills a logical rectangle (either corner order) with a colour.
void fillLogical(CDC* dc, int x0, int y0, int x1, int y1, COLORREF colour) {
    // Callers pass y1 above or below y0 depending on the mapping, so the corners are sorted before
    // conversion.
    const QRect d = dc->LPtoDP(CRect(std::min(x0, x1), std::min(y0, y1), std::max(x0, x1), std::max(y0, y1)));
    if (d.isEmpty())
        return;
    QPainter* p = dc->Painter();
    p->save();
    // The rectangle is already in device pixels; with the transform left on, it would be mapped a
    // second time.
    p->resetTransform();
    p->fillRect(d, colorRefToQColor(colour));
    p->restore();
}

} // namespace

CCfgColourSwatch::CCfgColourSwatch(UTFn9* palette, const char* text)
    : m_pPalette(palette), m_text(text ? QString::fromUtf8(text) : QStringLiteral("Depth(mm)")) {
    // The search starts at index 1: "Amp(%)" finds the sign at 5 and gives FALSE, while
    // "Depth(mm)" or a lone "%" finds none and gives TRUE.
    m_bPlainNumbers = m_text.indexOf(QLatin1Char('%'), 1) < 0 ? TRUE : FALSE;
}

CCfgColourSwatch::~CCfgColourSwatch() = default;

BOOL CCfgColourSwatch::OnSize(CRect& rect) {
    m_rect = rect;
    return TRUE;
}

BOOL CCfgColourSwatch::OnSize(UINT, int cx, int cy) {
    if (cx == 0 || cy == 0)
        return FALSE;
    m_rect = CRect(m_rect.left, m_rect.top, cx - m_rect.left, cy - m_rect.top);
    return TRUE;
}

void CCfgColourSwatch::Draw(CDC* dc, const COLORREF* noSignal) {
    if (!dc || !dc->Painter() || !dc->RectVisible(m_rect))
        return;
    // y runs downwards on screen and upwards on a page mapped in 0.01 inch.
    const int e = dc->IsLoEnglish() ? -1 : 1;
    const int h = 5 * e;
    const int top = m_rect.top;
    // Made on the first draw and kept; the font comes first because its size is read just below.
    if (!m_pScale) {
        m_pScale = std::make_unique<CVunScale>();
        m_pScale->MakeFont(0, nullptr);
    }
    QPainter* p = dc->Painter();
    const QFont previousFont = p->font();
    QFont font = previousFont;
    font.setPointSize(m_pScale->GetFontSize());
    p->setFont(font);

    int labelWidth = 0;
    if (noSignal) {
        const int w = dc->TextWidth(QStringLiteral("Signal"));
        const int c = dc->TextHeight();
        // The box is centred in an area half as wide again: a text width of 40 reserves 60 and
        // leaves 10 on each side.
        labelWidth = 3 * w / 2;
        const int x = m_rect.right - labelWidth + (labelWidth - w) / 2;
        const int boxBottom = top + (std::abs(h) + 1) * e;
        fillLogical(dc, x, top, x + w, boxBottom, *noSignal);
        // Outline takes both corners' pixels; the box's far edges lie inside it.
        dc->Outline(CRect(x, top, x + w - 1, boxBottom - e));
        // The text under the box, centred, unclipped.
        const QRect textRect = dc->LPtoDP(CRect(x, top + (c / 4 + std::abs(h)) * e, x + w, m_rect.bottom));
        p->save();
        p->resetTransform();
        p->setClipping(false);
        p->setPen(colorRefToQColor(dc->GetPenColour()));
        const QRect under(textRect.left() - w, textRect.top(), textRect.width() + 2 * w,
                          QFontMetrics(font, p->device()).height() * 3);
        p->drawText(under, Qt::AlignHCenter | Qt::AlignTop, QStringLiteral("No\nSignal"));
        p->restore();
    }

    const int left = m_rect.left + 16;
    const int right = m_rect.right - labelWidth - 16;
    // A null or empty palette leaves the strips and the ruler out; the outline is still drawn.
    const int n = m_pPalette ? m_pPalette->GetNumEntries() : 0;
    const int columns = right - left;
    if (columns > 0) {
        for (int col = 0; col < columns && n > 0; ++col) {
            // A column that no entry reaches gives -1 and stays unpainted.
            const int entry = ColourRules::swatchEntry(*m_pPalette, col, columns);
            if (entry >= 0)
                fillLogical(dc, left + col, top, left + col + 1, top + h, m_pPalette->GetColorRef(entry));
        }
        dc->Outline(CRect(left, top, right - 1, top + 5 * e));
    }

    if (n > 0 && columns > 0) {
        const float vmax = m_pPalette->GetValue(n - 1);
        const CRect scaleRect(left, top + 6 * e, right, m_rect.bottom);
        const UINT style = m_bPlainNumbers ? kStylePlain : kStyleWhole;
        m_pScale->Create(CVunScale::Below, style & ~kBelowBit, scaleRect, nullptr, 0.0f, vmax,
                         m_pScale->GetFontSize());
        m_pScale->MakeFont(0, nullptr);
        m_pScale->SetCaption(m_text);
        // The clip is wider than the ruler by the 16-unit margins, so parts drawn past its ends
        // are not cut off there.
        m_pScale->SetClipRect(CRect(m_rect.left, scaleRect.top, m_rect.right - labelWidth, m_rect.bottom));
        m_pScale->SetDigits(4);
        if (dc->IsLoEnglish())
            m_pScale->Print(dc, scaleRect);
        else
            m_pScale->Draw(dc);
    }
    p->setFont(previousFont);
}

void CCfgColourSwatch::Print(CDC* dc, CPrintInfo* info, CRect* rect, const COLORREF* noSignal) {
    if (!dc || (!rect && !info))
        return;
    CRect r = rect ? *rect : info->m_rectDraw;
    if (!rect)
        r = CRect(0, 0, r.Width(), r.bottom - r.top);
    const int d = std::abs(r.top);
    const int c = r.bottom - r.top;
    // A bottom below the top in value means y runs upwards: top -100 and bottom -150 give d 100, c
    // -50 and e -1, hence -100 to -150 again. Draw takes its own sign from the device's mapping,
    // so the two must agree.
    const int e = c <= 0 ? -1 : 1;
    const CRect saved = m_rect;
    m_rect = CRect(r.left, e * d, r.left + r.Width(), (std::abs(c) + d) * e);
    Draw(dc, noSignal);
    m_rect = saved;
}
