/*
 * Draws, drags and stores text, line and point overlays of a plot. The data rectangle is the
 * lasting position; DataToScrn derives the screen rectangle from it, and ScrnToData goes back
 * after a move. Nothing beneath an overlay is saved: Erase reads the colours again from the plot's
 * bitmap, so it must run while the rectangles still describe what was last drawn, before the item
 * moves. SaveToMarker and LoadFromMarker carry the state to and from a marker entry, whose fields
 * are used differently for points than for text and lines.
 */
#include "CItemTofdOverlay.h"

#include "TofdPaneHost.h"

#include "outside/corvat/CUTContext.h"
#include "outside/vunlib/CDC.h"
#include "platform/ColorRef.h"
#include "platform/View.h"
#include "setora/framework/CCfgDoc.h"
#include "vungraph/CVunScrollPlot.h"

#include <QFont>
#include <QWidget>

#include <cmath>
#include <cstdlib>

namespace {
constexpr DWORD kCreateFlags = CPlotItem::MovesVert | CPlotItem::MovesHorz; // draggable, hidden
constexpr int kHitBox = 7;
constexpr int kMinArrow = 8;
constexpr int kSelectedCross = 8;
// One pixel more than the selected cross, so that erasing covers all of it.
constexpr int kEraseCross = 9;

// The pixels of a one-pixel line from a to b, both ends included.
template <class F>
void forLinePixels(const CPoint& a, const CPoint& b, F&& f) {
    // Integer error stepping without rounding: (0,0) to (4,2) visits (0,0), (1,1), (2,1), (3,2),
    // (4,2). Equal ends give one pixel. Drawing and erasing must both pass the ends in the same
    // order, as the reverse direction may choose other pixels.
    int x = a.x, y = a.y;
    const int dx = std::abs(b.x - a.x), dy = -std::abs(b.y - a.y);
    const int sx = a.x < b.x ? 1 : -1, sy = a.y < b.y ? 1 : -1;
    int err = dx + dy;
    for (;;) {
        f(x, y);
        if (x == b.x && y == b.y)
            return;
        const int e2 = 2 * err;
        if (e2 >= dy) {
            err += dy;
            x += sx;
        }
        if (e2 <= dx) {
            err += dx;
            y += sy;
        }
    }
}

// A pane host that claims the parent widget is asked first; otherwise the context comes from the
// document of the parent view. Any missing link gives null, which makes the marker methods return
// FALSE.
CUTContext* contextOfPlot(CVunScrollPlot* plot) {
    QWidget* parent = plot ? plot->GetParent() : nullptr;
    if (!parent)
        return nullptr;
    if (TofdPaneHost* host = TofdPaneHost::Of(parent))
        return host->GetContext();
    auto* view = dynamic_cast<View*>(parent);
    auto* doc = view ? dynamic_cast<CCfgDoc*>(view->GetDocument()) : nullptr;
    return doc ? doc->GetUTContext() : nullptr;
}

} // namespace

CItemTofdOverlay::CItemTofdOverlay() {
    SetFlags(kCreateFlags);
}

CItemTofdOverlay::CItemTofdOverlay(int id, int kind, COLORREF colour, int invertedCross)
    : m_bInvertedCross(invertedCross), m_nKind(kind) {
    SetID(id);
    SetColor(colour);
    SetFlags(kCreateFlags);
}

CItemTofdOverlay::~CItemTofdOverlay() = default;

int CItemTofdOverlay::GetTextSize() const {
    // Bits 16-23 hold the size, so the default flags 0x00090004 read as 9.
    const int size = int((m_dwFlags >> 16) & 0xFF);
    return size ? size : 9;
}

void CItemTofdOverlay::SetTextSize(int points) {
    if (points <= 0)
        points = 9;
    m_dwFlags = (m_dwFlags & ~DWORD(0x00FF0000)) | (DWORD(points & 0xFF) << 16);
}

COLORREF CItemTofdOverlay::DrawColour() const {
    return m_colour == kNoColour ? kAutoColour : (m_colour & 0xFFFFFF);
}

// SetPoint moves only right and bottom, so swapping makes the former start the movable end. The
// arrow bits change places too, which keeps each head at the same spot on screen.
void CItemTofdOverlay::SwapEnds() {
    std::swap(m_scrnRect.left, m_scrnRect.right);
    std::swap(m_scrnRect.top, m_scrnRect.bottom);
    std::swap(m_dataRect.left, m_dataRect.right);
    std::swap(m_dataRect.top, m_dataRect.bottom);
    const DWORD arrows = m_dwFlags & (kArrowStart | kArrowEnd);
    DWORD swapped = 0;
    if (arrows & kArrowStart)
        swapped |= kArrowEnd;
    if (arrows & kArrowEnd)
        swapped |= kArrowStart;
    m_dwFlags = (m_dwFlags & ~(kArrowStart | kArrowEnd)) | swapped;
}

// ---- geometry

CRect CItemTofdOverlay::PlaceText(int x, int y, int w, int h, int anchor) {
    // The anchor names the box corner that lies on the point: a 40 x 12 box at (100, 50) with
    // TopRight spans x 60 to 100 and y 50 to 62. After the mask, only TopRight reaches the default
    // case.
    switch (anchor & 0x3) {
    case BottomLeft:
        return CRect(x, y - h, x + w, y);
    case TopLeft:
        return CRect(x, y, x + w, y + h);
    case BottomRight:
        return CRect(x - w, y - h, x, y);
    default:
        return CRect(x - w, y, x, y + h);
    }
}

bool CItemTofdOverlay::ArrowWings(const CPoint& tail, const CPoint& tip, CPoint* wing1, CPoint* wing2) {
    const double dx = double(tip.x - tail.x), dy = double(tip.y - tail.y);
    const int length = int(std::sqrt(dx * dx + dy * dy));
    // This also keeps a zero length out of the division below.
    if (length < kMinArrow)
        return false;
    // The base lies 8 pixels back from the tip and each wing about 4 to the side: tail (0,0) and
    // tip (20,0) give f = 0.4, base (12,0) and wings (12,4) and (12,-4).
    const double f = double(kMinArrow) / double(length);
    const CPoint base(tip.x - int(dx * f), tip.y - int(dy * f));
    const int wx = int(dy * f / 2.0), wy = -int(dx * f / 2.0);
    if (wing1)
        *wing1 = CPoint(base.x - wx, base.y - wy);
    if (wing2)
        *wing2 = CPoint(base.x + wx, base.y + wy);
    return true;
}

bool CItemTofdOverlay::InHitBox(const CPoint& centre, const CPoint& point) {
    return point.x >= centre.x - kHitBox && point.x < centre.x + kHitBox && point.y >= centre.y - kHitBox &&
           point.y < centre.y + kHitBox;
}

BOOL CItemTofdOverlay::HitTest(const CPoint& point) {
    switch (m_nKind) {
    case KindPoint:
        return InHitBox(CPoint(m_scrnRect.left, m_scrnRect.top), point) ? TRUE : FALSE;
    case KindText:
        return m_TextRect.PtInRect(point) ? TRUE : FALSE;
    case KindLine:
        // A line is caught only near its two ends; a click on its middle misses.
        return (InHitBox(CPoint(m_scrnRect.right, m_scrnRect.bottom), point) ||
                InHitBox(CPoint(m_scrnRect.left, m_scrnRect.top), point))
                   ? TRUE
                   : FALSE;
    default:
        return FALSE;
    }
}

void CItemTofdOverlay::SetPoint(CPoint& point) {
    // Equal corners mean a single position, so both move together; this also holds for a line
    // whose ends coincide. Only the screen rectangle changes here, and the data rectangle stays
    // behind until ScrnToData runs.
    if (m_scrnRect.left == m_scrnRect.right && m_scrnRect.top == m_scrnRect.bottom) {
        m_scrnRect = CRect(point.x, point.y, point.x, point.y);
        return;
    }
    m_scrnRect.right = point.x;
    m_scrnRect.bottom = point.y;
}

BOOL CItemTofdOverlay::DataToScrn(CFloatRect* data, CRect* screen) {
    if (!m_plot)
        return FALSE;
    const CFloatRect& d = data ? *data : m_dataRect;
    // A zero scale is taken as 1 to keep the division defined.
    const float sx = m_fScaleX != 0.0f ? m_fScaleX : 1.0f, sy = m_fScaleY != 0.0f ? m_fScaleY : 1.0f;
    const CFloatRect cells(d.left / sx, d.top / sy, d.right / sx, d.bottom / sy);
    m_plot->CVunPlot::DataToScrn(&cells, screen ? screen : &m_scrnRect);
    return TRUE;
}

BOOL CItemTofdOverlay::ScrnToData(CRect* screen, CFloatRect* data) {
    if (!m_plot)
        return FALSE;
    CFloatRect cells;
    m_plot->CVunPlot::ScrnToData(screen ? screen : &m_scrnRect, &cells);
    CFloatRect& out = data ? *data : m_dataRect;
    out = CFloatRect(cells.left * m_fScaleX, cells.top * m_fScaleY, cells.right * m_fScaleX,
                     cells.bottom * m_fScaleY);
    return TRUE;
}

BOOL CItemTofdOverlay::SetCursor(QWidget* wnd, UINT hitTest, CPoint* point) {
    if (GetDrag()) {
        if (wnd)
            wnd->setCursor(Qt::BlankCursor);
        return TRUE;
    }
    return CPlotItem::SetCursor(wnd, hitTest, point);
}

// ---- drawing

COLORREF CItemTofdOverlay::bitmapColour(CDC* dc, int x, int y) const {
    if (!m_plot)
        return CLR_INVALID;
    int ox = 0, oy = 0;
    // The offset takes screen pixels to bitmap pixels: with offset (40, 10), screen (45, 30) reads
    // bitmap (5, 20). When printing a plot with Y up, the vertical difference is reversed.
    m_plot->GetOffset(&ox, &oy);
    const int bx = x - ox;
    const int by = (dc && dc->IsPrinting() && m_plot->GetYUp()) ? oy - y : y - oy;
    if (bx < 0 || by < 0 || bx >= m_plot->DibWidth() || by >= m_plot->DibHeight())
        return CLR_INVALID;
    return m_plot->GetColour(bx, by);
}

void CItemTofdOverlay::restorePixel(CDC* dc, int x, int y) const {
    const COLORREF c = bitmapColour(dc, x, y);
    if (c != CLR_INVALID)
        dc->SetPixel(x, y, c);
}

void CItemTofdOverlay::restoreCross(CDC* dc, const CPoint& p, int half) const {
    for (int i = -half; i <= half; ++i) {
        restorePixel(dc, p.x + i, p.y);
        restorePixel(dc, p.x, p.y + i);
    }
}

void CItemTofdOverlay::drawCross(CDC* dc, const CPoint& p, int half, COLORREF colour) const {
    dc->SetPen(colour, 1);
    dc->MoveTo(p.x - half, p.y);
    // The extra pixel follows the GDI convention that a line omits its last point, so both arms
    // reach half pixels from the centre.
    dc->LineTo(p.x + half + 1, p.y);
    dc->MoveTo(p.x, p.y - half);
    dc->LineTo(p.x, p.y + half + 1);
}

const QFont& CItemTofdOverlay::font() {
    const int size = GetTextSize();
    // The font is kept between draws and rebuilt only when the size in the flags has changed.
    if (!m_pFont || m_nFontSize != size) {
        m_pFont = std::make_unique<QFont>(QStringLiteral("Arial"));
        m_pFont->setPointSizeF(double(size * 10) / 10.0);
        m_nFontSize = size;
    }
    return *m_pFont;
}

void CItemTofdOverlay::DrawArrowHead(CDC* dc, const CPoint& tail, const CPoint& tip, BOOL erase) {
    if (!dc)
        return;
    // Erasing ignores the tail and restores the whole square, so it needs no knowledge of whether
    // a head was drawn.
    if (erase) {
        for (int y = tip.y - 8; y <= tip.y + 8; ++y)
            for (int x = tip.x - 8; x <= tip.x + 8; ++x)
                restorePixel(dc, x, y);
        return;
    }
    // The head is drawn with the current pen, so the caller must have set the colour first.
    CPoint w1, w2;
    if (!ArrowWings(tail, tip, &w1, &w2))
        return;
    dc->MoveTo(tip.x, tip.y);
    dc->LineTo(w1.x, w1.y);
    dc->MoveTo(tip.x, tip.y);
    dc->LineTo(w2.x, w2.y);
}

void CItemTofdOverlay::Draw(CDC* dc) {
    if (!dc || !GetVisible())
        return;
    // The pen goes back as it was: the plot draws its frame with it after the items.
    const COLORREF oldPen = dc->GetPenColour();
    drawShape(dc);
    dc->SetPen(oldPen, 1);
}

void CItemTofdOverlay::drawShape(CDC* dc) {
    const CPoint at(m_scrnRect.left, m_scrnRect.top);
    const COLORREF colour = DrawColour();
    switch (m_nKind) {
    case KindPoint: {
        // The larger selected cross reaches 16 pixels; the 18 used by Erase has to stay above
        // this.
        const int half = GetSelected() ? 16 : 8;
        // The inversion starts from the bitmap's colour and not the screen's, so drawing twice
        // gives the same cross instead of cancelling it: 0x102030 always becomes 0xEFDFCF. The
        // centre, visited twice, relies on this.
        if (m_bInvertedCross) {
            for (int i = -half; i <= half; ++i) {
                for (const CPoint& p : {CPoint(at.x + i, at.y), CPoint(at.x, at.y + i)}) {
                    const COLORREF c = bitmapColour(dc, p.x, p.y);
                    if (c != CLR_INVALID)
                        dc->SetPixel(p.x, p.y, (c ^ 0xFFFFFF) & 0xFFFFFF);
                }
            }
        } else {
            drawCross(dc, at, half, colour);
        }
        break;
    }
    case KindText: {
        dc->SaveDC();
        const QFont old = dc->GetFont();
        dc->SetFont(font());
        const int w = dc->TextWidth(m_strText), h = dc->TextHeight();
        // The box is known only once the font is measured. HitTest and Erase use the box of the
        // last draw, so a text that has not been drawn since a change still answers with its old
        // box.
        m_TextRect = PlaceText(at.x, at.y, w, h, GetAnchor());
        if (m_BackColour != kNoColour)
            dc->Painter()->fillRect(dc->LPtoDP(m_TextRect), colorRefToQColor(m_BackColour));
        dc->SetPen(colour, 1);
        dc->TextOut(m_TextRect.left, m_TextRect.top, m_strText);
        dc->SetFont(old);
        dc->RestoreDC();
        if (GetSelected())
            drawCross(dc, at, kSelectedCross, colour);
        break;
    }
    case KindLine: {
        const CPoint end(m_scrnRect.right, m_scrnRect.bottom);
        dc->SetPen(colour, 1);
        if (dc->IsPrinting()) {
            dc->MoveTo(at.x, at.y);
            dc->LineTo(end.x, end.y);
        } else {
            // On screen pixel by pixel, exactly the pixels an erase restores.
            forLinePixels(at, end, [&](int x, int y) { dc->SetPixel(x, y, colour); });
        }
        // The head at the start points outward, so the line's end serves as its tail.
        if (m_dwFlags & kArrowStart)
            DrawArrowHead(dc, end, at, FALSE);
        if (m_dwFlags & kArrowEnd)
            DrawArrowHead(dc, at, end, FALSE);
        if (GetSelected())
            drawCross(dc, end, kSelectedCross, colour);
        break;
    }
    default:
        break;
    }
}

void CItemTofdOverlay::Erase(CDC* dc) {
    if (!dc || !GetVisible() || !GetSelected())
        return;
    const CPoint at(m_scrnRect.left, m_scrnRect.top);
    switch (m_nKind) {
    case KindPoint:
        restoreCross(dc, at, 18);
        break;
    case KindText:
        // The area runs one pixel beyond the box on the left and includes the right and bottom
        // edges, which a rectangle normally leaves out.
        for (int y = m_TextRect.top; y <= m_TextRect.bottom; ++y)
            for (int x = m_TextRect.left - 1; x <= m_TextRect.right; ++x)
                restorePixel(dc, x, y);
        restoreCross(dc, at, kEraseCross);
        break;
    case KindLine: {
        const CPoint end(m_scrnRect.right, m_scrnRect.bottom);
        forLinePixels(at, end, [&](int x, int y) { restorePixel(dc, x, y); });
        // Both tips are restored whatever the arrow bits say; the cross is needed only at the end,
        // since a selected line shows it nowhere else.
        DrawArrowHead(dc, end, at, TRUE);
        DrawArrowHead(dc, at, end, TRUE);
        restoreCross(dc, end, kEraseCross);
        break;
    }
    default:
        break;
    }
}

// ---- markers

BOOL CItemTofdOverlay::SaveToMarker() {
    CUTContext* context = contextOfPlot(m_plot);
    return context ? SaveToMarker(*context) : FALSE;
}

BOOL CItemTofdOverlay::SaveToMarker(CUTContext& context) {
    CUTMarker fresh;
    // An existing entry is changed in place. A negative id, kNewId or an id without an entry fills
    // the local marker instead, which is added at the end.
    CUTMarker* marker = (m_id >= 0 && m_id != kNewId) ? context.GetMarkerEntry(m_id) : nullptr;
    CUTMarker& m = marker ? *marker : fresh;
    const DWORD type = m_nKind == KindLine ? TypeLine : m_nKind == KindPoint ? TypePoint : TypeText;
    m.Define(TRUE);
    m.SetForeColour(m_colour);
    m.SetBackColour(m_BackColour);
    m.SetComment(m_nKind == KindText ? m_strText : QString());
    // The type replaces bits 0-1 and the rest is kept: default flags 0x00090004 become 0x00090005
    // for a line.
    m.SetFlags((m_dwFlags & ~DWORD(0x3)) | type);
    // A point keeps its data position in the Pix fields and the text box corner in the Unit
    // fields. Text and lines keep screen pixels in Pix and data in Unit. LoadFromMarker depends on
    // this split, so change both together.
    if (type == TypePoint) {
        m.SetPixX(m_dataRect.left);
        m.SetPixY(m_dataRect.top);
        m.SetUnitX(float(m_TextRect.left));
        m.SetUnitY(float(m_TextRect.top));
    } else {
        m.SetPixX(float(m_scrnRect.left));
        m.SetPixY(float(m_scrnRect.top));
        m.SetPixX2(float(m_scrnRect.right));
        m.SetPixY2(float(m_scrnRect.bottom));
        m.SetUnitX(m_dataRect.left);
        m.SetUnitY(m_dataRect.top);
        m.SetUnitX2(m_dataRect.right);
        m.SetUnitY2(m_dataRect.bottom);
    }
    m_dwFlags = m.GetFlags();
    if (marker)
        return TRUE;
    // Index -1 asks for a new entry. If it is refused the id stays as it was, so a later save
    // tries again to add one.
    const int index = context.SetMarkerEntry(-1, fresh);
    if (index < 0)
        return FALSE;
    m_id = index;
    return TRUE;
}

BOOL CItemTofdOverlay::LoadFromMarker(int index) {
    CUTContext* context = contextOfPlot(m_plot);
    return context ? LoadFromMarker(*context, index) : FALSE;
}

BOOL CItemTofdOverlay::LoadFromMarker(CUTContext& context, int index) {
    CUTMarker* marker = context.GetMarkerEntry(index);
    if (!marker || !marker->IsDefined())
        return FALSE;
    SetID(index);
    SetColor(marker->GetForeColour());
    m_BackColour = marker->GetBackColour();
    m_dwFlags = marker->GetFlags();
    // Type 3 has no case: the kind and data rectangle then stay as they were, though id, colours
    // and flags are already taken over.
    switch (m_dwFlags & 0x3) {
    case TypeText:
        m_nKind = KindText;
        m_strText = marker->GetComment();
        if (((m_dwFlags >> 16) & 0xFF) == 0)
            m_dwFlags |= DWORD(9) << 16;
        // Both corners get the same position, so that SetPoint moves the text as a whole.
        SetDataRect(
            CFloatRect(marker->GetUnitX(), marker->GetUnitY(), marker->GetUnitX(), marker->GetUnitY()));
        break;
    case TypeLine:
        m_nKind = KindLine;
        SetDataRect(
            CFloatRect(marker->GetUnitX(), marker->GetUnitY(), marker->GetUnitX2(), marker->GetUnitY2()));
        break;
    case TypePoint:
        m_nKind = KindPoint;
        SetDataRect(CFloatRect(marker->GetPixX(), marker->GetPixY(), marker->GetPixX(), marker->GetPixY()));
        m_TextRect = CRect(int(marker->GetUnitX()), int(marker->GetUnitY()), int(marker->GetUnitX()),
                           int(marker->GetUnitY()));
        break;
    default:
        break;
    }
    // The stored screen pixels of text and lines are not read back; the place on screen is worked
    // out anew from the data rectangle for the present scroll and zoom.
    DataToScrn(nullptr, nullptr);
    return TRUE;
}
