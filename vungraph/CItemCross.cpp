/*
 * Paints a marker on a plot, as a small cross, a crosshair or a rectangle outline, and takes it
 * off again by restoring the pixels beneath it. A saving draw first erases what is still on
 * screen, then keeps each covered pixel's colour, and erasing writes those colours back or falls
 * back on the plot's bitmap. The kept and drawn lists are paired by index, so coveredPixels must
 * give the same order for the same shape. The marker's position is converted between screen pixels
 * and data units through the plot's cells and the step sizes.
 */
#include "CItemCross.h"

#include "CDC.h"
#include "CVunScrollPlot.h"

#include <QWidget>
#include <algorithm>

CItemCross::CItemCross() {
    m_flags = MovesVert | MovesHorz;
}

CItemCross::CItemCross(int id, UINT form, COLORREF colour, int invert) : m_invert(invert), m_form(form) {
    m_id = id;
    m_colour = colour;
    m_flags = MovesVert | MovesHorz;
}

CItemCross::~CItemCross() = default;

// An unchanged shape returns early so that its kept colours survive; Draw calls this on every draw
// during a drag.
void CItemCross::setForm(UINT form) {
    if (form == m_form)
        return;
    m_form = form;
    // The kept colours belong to the old shape; what was drawn is still erased from the bitmap.
    m_kept.clear();
}

void CItemCross::discard() {
    m_kept.clear();
    m_drawn.clear();
}

void CItemCross::SetRectType(int recompute) {
    setForm(Rectangle);
    if (recompute)
        ScrnToData(nullptr, nullptr);
}

std::vector<CPoint> CItemCross::coveredPixels(CDC* dc) const {
    std::vector<CPoint> px;
    const int x = m_scrnRect.left, y = m_scrnRect.top;
    if (m_form == SmallCross) {
        px.reserve(40);
        for (int j = 0; j < 10; ++j) {
            // The centre is listed four times, as j = 0 gives the same point for each arm.
            px.emplace_back(x - j, y);
            px.emplace_back(x + j, y);
            px.emplace_back(x, y - j);
            px.emplace_back(x, y + j);
        }
        return px;
    }
    if (!m_plot)
        return px;
    if (m_form == Crosshair) {
        int x0, x1, y0, y1; // inclusive-exclusive extents
        if (dc && dc->IsPrinting()) {
            int ox = 0, oy = 0;
            m_plot->GetOffset(&ox, &oy);
            x0 = ox;
            x1 = ox + m_plot->DibWidth();
            // Printing flips y: the bitmap reaches from the offset down the page, to smaller y.
            y0 = oy - m_plot->DibHeight() + 1;
            y1 = oy + 1;
        } else {
            const CRect& p = m_plot->GetPlotRect();
            x0 = p.left;
            x1 = p.right;
            y0 = p.top;
            y1 = p.bottom;
        }
        // The line that moves vertically is the horizontal one, and the other way round.
        bool horz = (m_flags & MovesVert) != 0, vert = (m_flags & MovesHorz) != 0;
        px.reserve(
            static_cast<size_t>((horz ? std::max(x1 - x0, 0) : 0) + (vert ? std::max(y1 - y0, 0) : 0)));
        if (horz)
            for (int i = x0; i < x1; ++i)
                px.emplace_back(i, y);
        if (vert)
            for (int j = y0; j < y1; ++j)
                if (!(horz && j == y))
                    px.emplace_back(x, j);
        return px;
    }
    CRect r = m_scrnRect;
    r.NormalizeRect();
    // Right and bottom are included, and a flat rectangle lists no pixel twice: columns 2 to 4 and
    // rows 5 to 7 give 8 pixels.
    for (int i = r.left; i <= r.right; ++i) {
        px.emplace_back(i, r.top);
        if (r.bottom != r.top)
            px.emplace_back(i, r.bottom);
    }
    for (int j = r.top + 1; j < r.bottom; ++j) {
        px.emplace_back(r.left, j);
        if (r.right != r.left)
            px.emplace_back(r.right, j);
    }
    return px;
}

// Gives CLR_INVALID without a plot or outside its bitmap, which callers take as no colour known.
COLORREF CItemCross::bitmapColour(CDC* dc, const CPoint& p) const {
    if (!m_plot)
        return CLR_INVALID;
    int ox = 0, oy = 0;
    m_plot->GetOffset(&ox, &oy);
    int bx = p.x - ox;
    int by = (dc && dc->IsPrinting() && m_plot->GetYUp()) ? oy - p.y : p.y - oy;
    if (bx < 0 || by < 0 || bx >= m_plot->DibWidth() || by >= m_plot->DibHeight())
        return CLR_INVALID;
    return m_plot->GetColour(bx, by);
}

// With save off, colours kept by an earlier draw are reused where index and position still match.
// With draw off, the colours are only refreshed and nothing is painted.
void CItemCross::Draw(CDC* dc, int draw, int save) {
    if (!dc)
        return;
    if (GetDrag())
        setForm(Crosshair);
    if (m_form != SmallCross && !m_plot) {
        discard();
        return;
    }
    // Keeping colours over an item still on screen would keep the item itself.
    if (save && !m_drawn.empty())
        Erase(dc);
    std::vector<CPoint> pixels = coveredPixels(dc);
    // All colours are collected before any pixel is painted, so a repeated point can't pick up the
    // marker's own colour.
    std::vector<COLORREF> beneath(pixels.size(), CLR_INVALID);
    for (size_t i = 0; i < pixels.size(); ++i) {
        const CPoint& p = pixels[i];
        COLORREF c = CLR_INVALID;
        if (m_form == Crosshair && m_dibErase) {
            c = bitmapColour(dc, p);
        } else if (save) {
            c = dc->GetPixel(p.x, p.y);
        } else if (i < m_kept.size() && m_kept[i].at == p) {
            c = m_kept[i].colour;
        }
        if (c == CLR_INVALID)
            c = bitmapColour(dc, p);
        beneath[i] = c;
    }
    if (save) {
        m_kept.clear();
        m_kept.reserve(pixels.size());
        for (size_t i = 0; i < pixels.size(); ++i)
            m_kept.push_back({pixels[i], beneath[i]});
    }
    if (!draw)
        return;
    if (m_form == Rectangle) {
        CRect r = m_scrnRect;
        r.NormalizeRect();
        dc->SetPen(m_colour, 1);
        dc->Outline(r);
    } else {
        for (size_t i = 0; i < pixels.size(); ++i) {
            COLORREF c = m_colour;
            // Inverts the colour beneath, not the one now on screen, so repeated points don't flip
            // back: 0x203040 becomes 0xDFCFBF.
            if (m_invert && beneath[i] != CLR_INVALID)
                c = (beneath[i] ^ 0xFFFFFF) & 0xFFFFFF;
            dc->SetPixel(pixels[i].x, pixels[i].y, c);
        }
    }
    // Printed pixels are in page coordinates, so a later erase on screen must not see them.
    if (!dc->IsPrinting())
        m_drawn.insert(m_drawn.end(), pixels.begin(), pixels.end());
}

void CItemCross::Draw(CDC* dc) {
    Draw(dc, TRUE, TRUE);
}

// The kept colours stay after an erase, for a later draw without save. A null dc forgets both
// lists and restores nothing.
void CItemCross::Erase(CDC* dc) {
    if (!dc) {
        discard();
        return;
    }
    for (size_t i = 0; i < m_drawn.size(); ++i) {
        const CPoint& p = m_drawn[i];
        COLORREF c = CLR_INVALID;
        if (!m_dibErase && i < m_kept.size() && m_kept[i].at == p)
            c = m_kept[i].colour;
        if (c == CLR_INVALID)
            c = bitmapColour(dc, p);
        if (c != CLR_INVALID)
            dc->SetPixel(p.x, p.y, c);
    }
    m_drawn.clear();
}

// Only the small cross can be hit; with its centre at 100, 91 to 108 count in each direction.
BOOL CItemCross::HitTest(const CPoint& point) {
    if (m_form != SmallCross)
        return FALSE;
    const int x = m_scrnRect.left, y = m_scrnRect.top;
    return point.x >= x - 9 && point.x < x + 9 && point.y >= y - 9 && point.y < y + 9;
}

BOOL CItemCross::SetCursor(QWidget* wnd, UINT hitTest, CPoint* point) {
    if (GetDrag()) {
        if (wnd)
            wnd->setCursor(Qt::BlankCursor);
        return TRUE;
    }
    return CPlotItem::SetCursor(wnd, hitTest, point);
}

void CItemCross::Fill() {
    DataToScrn(nullptr, nullptr);
}

void CItemCross::SetPoint(CPoint& point) {
    if (m_form == Rectangle) {
        // Only this corner moves, so it may pass the opposite one; drawing normalizes a copy.
        m_scrnRect.left = point.x;
        m_scrnRect.top = point.y;
    } else {
        m_scrnRect = CRect(point.x, point.y, point.x, point.y);
    }
}

BOOL CItemCross::DataToScrn(CFloatRect* data, CRect* screen) {
    if (!m_plot)
        return FALSE;
    const CFloatRect& d = data ? *data : m_dataRect;
    // A zero step counts as 1 to avoid dividing by zero. With a step of 0.5, data position 10 is
    // cell 20.
    float sx = m_stepX != 0.0f ? m_stepX : 1.0f, sy = m_stepY != 0.0f ? m_stepY : 1.0f;
    CFloatRect cells(d.left / sx, d.top / sy, d.right / sx, d.bottom / sy);
    // The qualified name calls CVunPlot's own conversion, even if the plot's class overrides it.
    m_plot->CVunPlot::DataToScrn(&cells, screen ? screen : &m_scrnRect);
    return TRUE;
}

BOOL CItemCross::ScrnToData(CRect* screen, CFloatRect* data) {
    if (!m_plot)
        return FALSE;
    CFloatRect cells;
    m_plot->CVunPlot::ScrnToData(screen ? screen : &m_scrnRect, &cells);
    CFloatRect& out = data ? *data : m_dataRect;
    out =
        CFloatRect(cells.left * m_stepX, cells.top * m_stepY, cells.right * m_stepX, cells.bottom * m_stepY);
    return TRUE;
}
