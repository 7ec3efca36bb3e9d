/*
 * Turns a creation record and later user input into a view, the range of data cells on show, and
 * keeps the rulers, scroll bars, bitmap and overlay items in step with it. Create and OnSize lay
 * out the rectangles and size the bitmap; SetViewRect fits a requested view to the draw mode and
 * zoom limits. Scroll requests and paging keys end in SetViewRect or in ScrollHorz and ScrollVert,
 * which mark the bitmap for refill and report through PlotChanged. The next Draw paints bitmap,
 * items and decorations in that order. Create must run first, because the layout follows the style
 * it stores.
 */
#include "CVunScrollPlot.h"

#include "CDC.h"
#include "CPlotItem.h"

#include <QApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QStyle>
#include <QWidget>
#include <algorithm>
#include <cmath>

namespace {
// CRect's right and bottom lie just outside the area, so the differences are the width and height
// QRect wants: (10, 20, 110, 70) becomes 100 by 50 at (10, 20).
QRect toQRect(const CRect& r) {
    return QRect(r.left, r.top, r.right - r.left, r.bottom - r.top);
}
} // namespace

CVunScrollPlot::CVunScrollPlot() : m_items(this) {}

CVunScrollPlot::~CVunScrollPlot() {
    // The items go first, while the plot they were given in the constructor still has its bars and
    // rulers.
    m_items.RemoveAll();
    deleteBars();
    delete m_hscale;
    delete m_vscale;
}

// The bars are children of the parent widget, which may have destroyed them already. The QPointers
// are null in that case, and deleting null does nothing. The stored settings are reset too, so
// that new bars do not inherit an old range.
void CVunScrollPlot::deleteBars() {
    delete m_hsb.data();
    delete m_vsb.data();
    m_hsb = nullptr;
    m_vsb = nullptr;
    m_hInfo = ScrollInfo();
    m_vInfo = ScrollInfo();
}

// The parent's own style is asked first, since it can differ from the application's; 16 pixels
// stand in when there is no style at all.
int CVunScrollPlot::ScrollBarExtent() const {
    QStyle* style = m_parent ? m_parent->style() : QApplication::style();
    return style ? style->pixelMetric(QStyle::PM_ScrollBarExtent) : 16;
}

// The bar is also the connection's context object, so the lambda goes away with the bar. It
// captures this, which holds because the destructor deletes the bars.
void CVunScrollPlot::connectBar(QScrollBar* bar, bool horizontal) {
    QObject::connect(bar, &QAbstractSlider::actionTriggered, bar, [this, bar, horizontal](int action) {
        UINT code = SB_ENDSCROLL;
        switch (action) {
        case QAbstractSlider::SliderSingleStepSub:
            code = SB_LINELEFT;
            break;
        case QAbstractSlider::SliderSingleStepAdd:
            code = SB_LINERIGHT;
            break;
        case QAbstractSlider::SliderPageStepSub:
            code = SB_PAGELEFT;
            break;
        case QAbstractSlider::SliderPageStepAdd:
            code = SB_PAGERIGHT;
            break;
        case QAbstractSlider::SliderToMinimum:
            code = SB_LEFT;
            break;
        case QAbstractSlider::SliderToMaximum:
            code = SB_RIGHT;
            break;
        case QAbstractSlider::SliderMove:
            code = SB_THUMBTRACK;
            break;
        default:
            return;
        }
        // Qt has already moved sliderPosition for this action but has not yet applied it as the
        // value, so this is the requested position. Requests below zero are sent as 0, as the
        // code's position is unsigned.
        UINT pos = static_cast<UINT>(std::max(bar->sliderPosition(), 0));
        const BOOL moved = horizontal ? OnHScroll(code, pos, bar) : OnVScroll(code, pos, bar);
        // The listener is called after the handler, so it finds the new view in place. TRUE means
        // the code was handled; the view may still be where it was.
        if (moved && m_scrollNotify)
            m_scrollNotify(horizontal, code, pos);
        // The bar shows where the view went, not where the slider was dragged.
        bar->setSliderPosition((horizontal ? m_hInfo : m_vInfo).pos);
    });
}

// Also serves to re-create a plot: existing rulers are reused or dropped according to the new
// style, while the scroll bars are built afresh. FALSE can come back after the layout, bars and
// rulers have already changed.
BOOL CVunScrollPlot::Create(VUNSCROLLPLOT* record) {
    if (!record)
        return FALSE;
    m_reserved = record->reserved;
    m_style = record->style;
    m_parent = record->parent;
    if (record->bmi) {
        // The data is the bitmap's size (a re-created plot may show a bitmap of another size); the
        // layout of draw modes 0x01 and 0x02 needs it first.
        m_width = std::max(0, static_cast<int>(record->bmi->bmiHeader.biWidth));
        // A top-down bitmap carries a negative height in its header; the plot needs the number of
        // rows.
        m_height = std::abs(static_cast<int>(record->bmi->bmiHeader.biHeight));
    }
    // The record's rectangle is passed by reference and may come back smaller when a draw mode
    // limits the plot to the data's size.
    CalcControlLayout(record->rect, 0);
    int width = PlotWidth(), height = PlotHeight();
    if (width == 0 || height == 0) {
        // Without a header the data is as large as the laid-out plot.
        width = m_plotRect.Width();
        height = m_plotRect.Height();
    }
    deleteBars();
    // New bars start hidden and disabled with a placeholder geometry. OnSize gives them their
    // place and updateScrollBars their range.
    if (m_parent && (m_style & HorzScrollBar)) {
        m_hsb = new QScrollBar(Qt::Horizontal, m_parent);
        m_hsb->setGeometry(0, 0, 10, 10);
        m_hsb->setEnabled(false);
        m_hsb->hide();
        connectBar(m_hsb, true);
    }
    if (m_parent && (m_style & VertScrollBar)) {
        m_vsb = new QScrollBar(Qt::Vertical, m_parent);
        m_vsb->setGeometry(0, 0, 10, 10);
        m_vsb->setEnabled(false);
        m_vsb->hide();
        connectBar(m_vsb, false);
    }
    // Scales with m_base: at 100 the font size is 9.
    int fontSize = 9 * m_base / 100;
    if (m_style & (RulerAbove | RulerBelow)) {
        if (!m_hscale)
            m_hscale = new CVunScale;
        UINT flags = ((m_style & TallHorzRuler) ? 0 : 0x80) | ((m_style & RulerFlag400) ? 0x400 : 0);
        m_hscale->Create((m_style & RulerAbove) ? CVunScale::Above : CVunScale::Below, flags, m_hscaleRect,
                         m_parent, record->minRealX, record->maxRealX, fontSize);
    } else {
        delete m_hscale;
        m_hscale = nullptr;
    }
    if (m_style & (RulerLeft | RulerRight)) {
        if (!m_vscale)
            m_vscale = new CVunScale;
        UINT flags = ((m_style & WideVertRuler) ? 0 : 0x80) | ((m_style & RulerFlag400) ? 0x400 : 0);
        m_vscale->Create((m_style & RulerLeft) ? CVunScale::Left : CVunScale::Right, flags, m_vscaleRect,
                         m_parent, record->minRealY, record->maxRealY, fontSize);
    } else {
        delete m_vscale;
        m_vscale = nullptr;
    }
    if (!CVunPlot::Create(record->data, width, height, &m_plotRect, record->stretch,
                          (m_style & NoClip) ? 1 : 0))
        return FALSE;
    if (record->bmi) {
        DWORD used = record->bmi->bmiHeader.biClrUsed;
        // A colour count of 0 in a bitmap header means the full table, taken here as 256 entries;
        // larger counts are cut to 256.
        int count = (used == 0 || used > 256) ? 256 : static_cast<int>(used);
        if (!AddColourTable(count, record->bmi->bmiColors))
            return FALSE;
    }
    m_palette = record->palette;
    m_realX0 = record->minRealX;
    m_realY0 = record->minRealY;
    // Real units per cell: a range of 0 to 50 over 200 columns gives 0.25. An empty plot gets 0
    // instead of a division by zero.
    m_realXPer = PlotWidth() > 0 ? (record->maxRealX - record->minRealX) / PlotWidth() : 0.0f;
    m_realYPer = PlotHeight() > 0 ? (record->maxRealY - record->minRealY) / PlotHeight() : 0.0f;
    // Comes after the real ranges are set, because it hands the rulers their extents through
    // GetRealX and GetRealY. It passes m_ctrlRect itself, so a layout that shrinks the rectangle
    // shrinks the stored one.
    OnSize(m_ctrlRect, 0);
    return TRUE;
}

// Splits the control rectangle into plot, frame, bars and rulers. rect is both input and output:
// if a one-cell-per-pixel mode leaves the plot larger than the data, rect loses the excess and the
// loop runs again. The second pass then fits exactly, so there are no more than two. Without a
// parent the rectangles stay as they were.
void CVunScrollPlot::CalcControlLayout(CRect& rect, int printLayout) {
    if (!m_parent)
        return;
    const UINT s = m_style;
    const int B = m_base;
    for (;;) {
        // Ruler sizes at a base of 100: the horizontal one is 15 high, 25 when tall and 35 in
        // print; the vertical one is 50 wide, 60 when wide and 70 in print.
        int H = (s & (RulerAbove | RulerBelow))
                    ? (printLayout ? 35 * B / 100 : 15 * B / 100 + ((s & TallHorzRuler) ? 10 * B / 100 : 0))
                    : 0;
        int V = (s & (RulerLeft | RulerRight))
                    ? (printLayout ? 70 * B / 100 : 50 * B / 100 + ((s & WideVertRuler) ? 10 * B / 100 : 0))
                    : 0;
        // Paper has no scroll bars, so the print layout reserves no width for them.
        int sv = ((s & VertScrollBar) && !printLayout) ? ScrollBarExtent() : 0;
        int sh = ((s & HorzScrollBar) && !printLayout) ? ScrollBarExtent() : 0;
        int fr = (s & Frame) ? 1 : 0;
        const CRect C = rect;
        m_ctrlRect = C;
        CRect P;
        // A bar sits on the side opposite its ruler, so the ruler flags decide where room is made.
        // For a control 400 wide from 0, with a left ruler, a frame and a bar of 16, left is 50 +
        // 1 = 51 and right is 400 - 18 - 1 = 381.
        P.left = C.left + ((s & RulerLeft) ? V : 0) + ((s & RulerRight) ? sv + 2 : 0) + fr;
        P.top = C.top + fr + ((s & RulerAbove) ? H : 0) + ((s & RulerBelow) ? sh + 2 : 0);
        P.right = C.right - ((s & RulerRight) ? V : 0) - ((s & RulerLeft) ? sv + 2 : 0) - fr;
        P.bottom = C.bottom - ((s & RulerBelow) ? H : 0) - ((s & RulerAbove) ? sh + 2 : 0) - fr;
        // A control too small for its margins gives an empty plot, not one with negative size.
        if (P.right < P.left)
            P.right = P.left;
        if (P.bottom < P.top)
            P.bottom = P.top;
        // The width is rounded down to a multiple of 4 unless a mode needs it exact: 330 becomes
        // 328.
        if (!(m_drawMode & (ColumnPerPixel | ExactWidth)))
            P.right = P.left + (P.Width() & ~3);
        m_plotRect = P;
        CRect F = P;
        if (s & Frame) {
            F.left -= 1;
            F.top -= 1;
            F.right += 1;
            F.bottom += 1;
        }
        m_frameRect = F;
        m_hsbRect = CRect();
        m_vsbRect = CRect();
        // Bars are placed against the frame, one pixel away from it. With no ruler in a direction
        // the bar's rectangle stays empty, and the bar is then kept hidden.
        if (s & (HorzScrollBar | VertScrollBar)) {
            if (s & RulerAbove)
                m_hsbRect = CRect(F.left, F.bottom + 1, F.right, F.bottom + sh + 1);
            else if (s & RulerBelow)
                m_hsbRect = CRect(F.left, F.top - sh - 1, F.right, F.top - 1);
            if (s & RulerLeft)
                m_vsbRect = CRect(F.right + 1, F.top, F.right + sv + 1, F.bottom);
            else if (s & RulerRight)
                // The room made left of the plot for the bar.
                m_vsbRect = CRect(F.left - sv - 1, F.top, F.left - 1, F.bottom);
        }
        m_hscaleRect = CRect();
        m_vscaleRect = CRect();
        if (s & RulerAbove)
            m_hscaleRect = CRect(P.left, C.top, P.right, C.top + H);
        else if (s & RulerBelow)
            m_hscaleRect = CRect(P.left, F.bottom, P.right, P.bottom + H);
        if (s & RulerLeft)
            m_vscaleRect = CRect(C.left, P.top, C.left + V, P.bottom);
        else if (s & RulerRight)
            m_vscaleRect = CRect(F.right, P.top, C.right, P.bottom);
        bool again = false;
        // An unknown data size of 0 leaves the plot at its laid-out size. That is why Create reads
        // the bitmap header before it calls for the layout.
        if ((m_drawMode & ColumnPerPixel) && PlotWidth() > 0 && P.Width() > PlotWidth()) {
            rect.right -= P.Width() - PlotWidth();
            again = true;
        }
        if ((m_drawMode & RowPerPixel) && PlotHeight() > 0 && P.Height() > PlotHeight()) {
            rect.bottom -= P.Height() - PlotHeight();
            again = true;
        }
        if (!again)
            break;
    }
}

// Scales the edges of the current control rectangle so that it becomes cx by cy; its origin moves
// in proportion. With edges 20 and 120 and cx 200 the new edges are 40 and 240. The products are
// formed in 64 bits to keep them from overflowing.
void CVunScrollPlot::CalcControlLayout(int cx, int cy, int printLayout) {
    CRect r = m_ctrlRect;
    int w = r.Width(), h = r.Height();
    if (w <= 0 || h <= 0)
        return;
    r.left = static_cast<int>(static_cast<long long>(r.left) * cx / w);
    r.right = static_cast<int>(static_cast<long long>(r.right) * cx / w);
    r.top = static_cast<int>(static_cast<long long>(r.top) * cy / h);
    r.bottom = static_cast<int>(static_cast<long long>(r.bottom) * cy / h);
    CalcControlLayout(r, printLayout);
}

// An all-zero rectangle is refused as not yet laid out. Otherwise the order matters: the layout
// yields the rectangles, which then place the bars, size the bitmap and position the rulers.
BOOL CVunScrollPlot::OnSize(CRect& rect, int printLayout) {
    if (rect.left == 0 && rect.top == 0 && rect.right == 0 && rect.bottom == 0)
        return FALSE;
    CalcControlLayout(rect, printLayout);
    auto place = [this](QScrollBar* bar, const CRect& r, const ScrollInfo& info) {
        if (!bar)
            return;
        bar->setGeometry(toQRect(r));
        // The left side is the number of steps the bar can move. For 100 cells all in view, a
        // paged bar has max 99 and page 100, so 99 - 0 - 99 = 0 and there is nothing to scroll.
        bool hide = info.max - info.min - std::max(info.page - 1, 0) <= 0 && (m_style & HideEmptyBars);
        bar->setVisible(!hide && !r.IsRectEmpty());
    };
    place(m_hsb, m_hsbRect, m_hInfo);
    place(m_vsb, m_vsbRect, m_vInfo);
    SetSize(m_plotRect.Width(), m_plotRect.Height());
    SetOffset(m_plotRect.left, m_plotRect.top);
    if (m_hscale) {
        m_hscale->SetRect(m_hscaleRect);
        m_hscale->SetClipRect(CRect(rect.left, m_hscaleRect.top, rect.right, m_hscaleRect.bottom));
        m_hscale->SetExtent(GetRealX(m_view.left), GetRealX(m_view.right));
    }
    if (m_vscale) {
        int margin = 3 * m_base / 100;
        m_vscale->SetRect(m_vscaleRect);
        // The clip reaches a little beyond the plot, 3 pixels at a base of 100, so that labels at
        // the first and last rows are not cut in half.
        m_vscale->SetClipRect(CRect(m_vscaleRect.left, m_plotRect.top - margin, m_vscaleRect.right,
                                    m_plotRect.bottom + margin));
        m_vscale->SetExtent(GetRealY(m_view.top), GetRealY(m_view.bottom));
    }
    // The draw modes tie the view to the bitmap's size, which has just changed, so the same view
    // is fitted again.
    if (m_drawMode != 0) {
        CRect v = m_view;
        SetViewRect(&v);
    }
    return TRUE;
}

// Takes the parent's new size and keeps the margins even: with left at 10 and cx at 500, right
// becomes 490. A zero width or height, as from a minimised window, leaves the layout alone.
BOOL CVunScrollPlot::OnSize(UINT, int cx, int cy, int printLayout) {
    if (cx == 0 || cy == 0)
        return FALSE;
    CRect r(m_ctrlRect.left, m_ctrlRect.top, cx - m_ctrlRect.left, cy - m_ctrlRect.top);
    return OnSize(r, printLayout);
}

// Fits the wanted view in a fixed order: equal scale, one cell per pixel, then minimum zoom, so a
// later rule overrides an earlier one. A null view means the current one again. On success the
// accepted view is written back to the caller; on failure the caller's rectangle is untouched.
BOOL CVunScrollPlot::SetViewRect(CRect* view) {
    CRect v = view ? *view : m_view;
    const int bw = DibWidth(), bh = DibHeight();
    // The direction with more pixels per cell wins and the other is cut to match. A 400 by 200
    // bitmap with a 100 by 100 view has scales 4 and 2, so the height becomes 200 / 4 = 50 rows.
    if ((m_drawMode & EqualScale) && v.Width() > 0 && v.Height() > 0 && bw > 0 && bh > 0) {
        double sx = static_cast<double>(bw) / v.Width();
        double sy = static_cast<double>(bh) / v.Height();
        if (sy > sx)
            v.right = v.left + static_cast<int>(bw / sy + 0.5);
        else if (sy < sx)
            v.bottom = v.top + static_cast<int>(bh / sx + 0.5);
    }
    if (m_drawMode & ColumnPerPixel) {
        v.right = v.left + bw;
        if (v.right > PlotWidth()) {
            // Pushes a view that sticks out back into the data, but by no more than its left edge.
            // With 500 columns and a 200 pixel bitmap, a left edge of 400 gives 400 to 600, then
            // 300 to 500.
            int shift = std::min(v.right - PlotWidth(), v.left);
            v.left -= shift;
            v.right -= shift;
        }
    }
    if (m_drawMode & RowPerPixel) {
        v.bottom = v.top + bh;
        if (v.bottom > PlotHeight()) {
            int shift = std::min(v.bottom - PlotHeight(), v.top);
            v.top -= shift;
            v.bottom -= shift;
        }
    }
    if (m_minZoomY > 0 && bh > 0) {
        // k is a whole number of pixels per row, raised to the minimum zoom. With 400 pixels, 150
        // rows and a minimum of 3, 400 / 150 gives 2, so k is 3 and 133 rows remain. The inner max
        // guards against an empty view.
        int k = std::max(bh / std::max(v.Height(), 1), m_minZoomY);
        v.bottom = v.top + bh / k;
    }
    if (m_minZoomX > 0 && bw > 0) {
        int k = std::max(bw / std::max(v.Width(), 1), m_minZoomX);
        v.right = v.left + bw / k;
    }
    // Kept from before the base class changes m_view, because the rulers and bars are updated by
    // comparison with it.
    CRect old = m_view;
    if (!CVunPlot::SetViewRect(&v))
        return FALSE;
    // A ruler is redrawn just when its own direction changed, so scrolling across leaves the
    // vertical one alone.
    if ((old.left != m_view.left || old.right != m_view.right) && m_hscale) {
        m_hscale->SetExtent(GetRealX(m_view.left), GetRealX(m_view.right));
        m_hscale->Invalidate(false);
    }
    if ((old.top != m_view.top || old.bottom != m_view.bottom) && m_vscale) {
        m_vscale->SetExtent(GetRealY(m_view.top), GetRealY(m_view.bottom));
        m_vscale->Invalidate(false);
    }
    updateScrollBars(old);
    InvalidatePlot();
    if (view)
        *view = m_view;
    // PlotChanged gets a copy, so an override that writes to its argument cannot alter the view.
    CRect final = m_view;
    PlotChanged(&final);
    return TRUE;
}

// Brings the stored settings and the Qt bars into line with m_view. The old view is needed to tell
// a plain move, which changes just the position, from a change of size, which sets a new range.
void CVunScrollPlot::updateScrollBars(const CRect& old) {
    if (!(m_style & (HorzScrollBar | VertScrollBar)))
        return;
    auto apply = [this](QScrollBar* bar, ScrollInfo& info, int start, int end, int oldSize, int dataSize) {
        if (!bar)
            return;
        int size = end - start;
        if (size == oldSize) {
            info.pos = start;
        } else if (m_style & NoClip) {
            // An unclipped view may leave the data, so the range grows to take it in and does not
            // shrink back here.
            info.min = std::min(info.min, start);
            info.max = std::max(info.max, end);
            info.page = size;
            info.pos = start;
            info.enabled = info.shown = true;
        } else {
            // Number of positions beyond the first. For 1000 cells with 200 in view it is 800; a
            // paged bar stores max 999 and page 200, an unpaged one max 800 and page 0.
            int m = dataSize - size;
            if (m_style & PagedBars) {
                info.min = 0;
                info.max = dataSize - 1;
                info.page = size;
            } else {
                info.min = 0;
                info.max = m;
                info.page = 0;
            }
            info.pos = start;
            info.enabled = m != 0;
            info.shown = (m_style & HideEmptyBars) ? m != 0 : true;
        }
        // Qt counts the range of positions: a paged range ends at max - page + 1.
        int qmax = info.page > 0 ? std::max(info.min, info.max - info.page + ((m_style & NoClip) ? 0 : 1))
                                 : info.max;
        // The view is driving the bar here, so listeners must not take the update for a request
        // from the user.
        QSignalBlocker block(bar);
        bar->setRange(info.min, std::max(info.min, qmax));
        bar->setPageStep(std::max(info.page, 1));
        bar->setValue(info.pos);
        bar->setEnabled(info.enabled);
        bar->setVisible(info.shown && bar->geometry().width() > 0 && bar->geometry().height() > 0 &&
                        !(bar == m_hsb.data() ? m_hsbRect : m_vsbRect).IsRectEmpty());
    };
    apply(m_hsb, m_hInfo, m_view.left, m_view.right, old.Width(), PlotWidth());
    apply(m_vsb, m_vInfo, m_view.top, m_view.bottom, old.Height(), PlotHeight());
}

// Slides a view that overhangs the data back inside without changing its size: with 100 columns,
// -10 to 50 becomes 0 to 60 and 80 to 120 becomes 60 to 100. A view larger than the data cannot
// fit this way and is passed on overhanging. The caller gets the shifted rectangle back even if
// SetViewRect refuses it.
BOOL CVunScrollPlot::SetTruncatedViewRect(CRect* view) {
    if (!view)
        return FALSE;
    CRect v = *view;
    if (v.left < 0) {
        v.right -= v.left;
        v.left = 0;
    } else if (v.right >= PlotWidth()) {
        v.left -= v.right - PlotWidth();
        v.right = PlotWidth();
    }
    if (v.top < 0) {
        v.bottom -= v.top;
        v.top = 0;
    } else if (v.bottom >= PlotHeight()) {
        v.top -= v.bottom - PlotHeight();
        v.bottom = PlotHeight();
    }
    BOOL result = SetViewRect(&v);
    *view = v;
    return result;
}

// Asks for the whole data; the draw mode and minimum zoom may still cut the view down.
void CVunScrollPlot::ScaleToFit() {
    CRect v(0, 0, PlotWidth(), PlotHeight());
    SetViewRect(&v);
}

// The view is fitted again at once if there is a bitmap and the mode differs. The control's
// rectangles follow the new mode at the next OnSize.
int CVunScrollPlot::SetDrawMode(int mode) {
    int previous = m_drawMode;
    m_drawMode = mode;
    if (GetBitmapInfoAddress() && mode != previous) {
        CRect v = m_view;
        SetViewRect(&v);
    }
    return previous;
}

// Takes effect at the next SetViewRect; 0 switches the limit off. Returns the previous value so
// that a caller can restore it.
int CVunScrollPlot::SetMinZoomX(int zoom) {
    int previous = m_minZoomX;
    m_minZoomX = zoom;
    return previous;
}

int CVunScrollPlot::SetMinZoomY(int zoom) {
    int previous = m_minZoomY;
    m_minZoomY = zoom;
    return previous;
}

// The base class moves the view; this adds what has to follow it. If the base refuses, the ruler,
// bar and bitmap stay untouched.
BOOL CVunScrollPlot::ScrollHorz(int percent) {
    if (!CVunPlot::ScrollHorz(percent))
        return FALSE;
    if (m_hscale) {
        m_hscale->SetExtent(GetRealX(m_view.left), GetRealX(m_view.right));
        m_hscale->Invalidate(true);
    }
    m_hInfo.pos = m_view.left;
    if (m_hsb) {
        // Blocked so that the bar does not send the new position back as a fresh request.
        QSignalBlocker block(m_hsb.data());
        m_hsb->setValue(m_view.left);
    }
    InvalidatePlot();
    CRect v = m_view;
    PlotChanged(&v);
    return TRUE;
}

BOOL CVunScrollPlot::ScrollVert(int percent) {
    if (!CVunPlot::ScrollVert(percent))
        return FALSE;
    if (m_vscale) {
        m_vscale->SetExtent(GetRealY(m_view.top), GetRealY(m_view.bottom));
        m_vscale->Invalidate(true);
    }
    m_vInfo.pos = m_view.top;
    if (m_vsb) {
        QSignalBlocker block(m_vsb.data());
        m_vsb->setValue(m_view.top);
    }
    InvalidatePlot();
    CRect v = m_view;
    PlotChanged(&v);
    return TRUE;
}

// Keeps the real range while the number of cells changes: 200 columns at 0.5 span 100 units, so
// 400 columns get 0.25. The old size has to be read before the base class replaces it.
BOOL CVunScrollPlot::SetPlotAddress(unsigned char* data, int width, int height) {
    int oldW = PlotWidth(), oldH = PlotHeight();
    SetPlotAddrSize(data, width, height);
    if (PlotWidth() > 0)
        m_realXPer = oldW * m_realXPer / PlotWidth();
    if (PlotHeight() > 0)
        m_realYPer = oldH * m_realYPer / PlotHeight();
    return TRUE;
}

// The ruler is not touched here; it takes the new range when its extent is next set. Without
// columns the step is 0, which RealToData treats as an empty range.
void CVunScrollPlot::SetMinMaxRealX(float minValue, float maxValue) {
    m_realX0 = minValue;
    m_realXPer = PlotWidth() > 0 ? (maxValue - minValue) / PlotWidth() : 0.0f;
}

void CVunScrollPlot::SetMinMaxRealY(float minValue, float maxValue) {
    m_realY0 = minValue;
    m_realYPer = PlotHeight() > 0 ? (maxValue - minValue) / PlotHeight() : 0.0f;
}

// The inverse of GetRealX and GetRealY. With an origin of 10 and 0.5 units per cell, 15 maps to
// cell 10.
void CVunScrollPlot::RealToData(const CFloatRect* real, CFloatRect* cells) const {
    if (!real || !cells)
        return;
    // A zero real range has no cells: everything maps onto cell 0.
    auto conv = [](float v, float origin, float per) { return per != 0.0f ? (v - origin) / per : 0.0f; };
    cells->left = conv(real->left, m_realX0, m_realXPer);
    cells->right = conv(real->right, m_realX0, m_realXPer);
    cells->top = conv(real->top, m_realY0, m_realYPer);
    cells->bottom = conv(real->bottom, m_realY0, m_realYPer);
}

// The casts cut towards zero, so 3.9 gives cell 3 and -0.5 gives cell 0.
void CVunScrollPlot::RealToData(const CFloatRect* real, CRect* cells) const {
    if (!cells)
        return;
    CFloatRect f;
    RealToData(real, &f);
    *cells = CRect(static_cast<int>(f.left), static_cast<int>(f.top), static_cast<int>(f.right),
                   static_cast<int>(f.bottom));
}

// Goes through whole cells, so the screen rectangle starts and ends on cell boundaries, not at the
// exact real position.
void CVunScrollPlot::RealToScrn(const CFloatRect* real, CRect* screen) const {
    CRect cells;
    RealToData(real, &cells);
    CFloatRect f(static_cast<float>(cells.left), static_cast<float>(cells.top),
                 static_cast<float>(cells.right), static_cast<float>(cells.bottom));
    DataToScrn(&f, screen);
}

void CVunScrollPlot::InvalidatePlot() {
    m_refill = TRUE;
    // update() just queues a paint, so several view changes in a row can share one repaint and one
    // refill.
    if (m_parent)
        m_parent->update(toQRect(m_plotRect));
}

void CVunScrollPlot::PlotChanged(CRect*) {}

// Accepts requests from the plot's own bar alone, so a parent with other scroll bars can forward
// theirs and get FALSE.
BOOL CVunScrollPlot::OnHScroll(UINT code, UINT pos, QScrollBar* bar) {
    if (!bar || bar != m_hsb.data())
        return FALSE;
    return DoHScroll(code, pos);
}

BOOL CVunScrollPlot::OnVScroll(UINT code, UINT pos, QScrollBar* bar) {
    if (!bar || bar != m_vsb.data())
        return FALSE;
    return DoVScroll(code, pos);
}

// Line and page steps go through ScrollHorz; the rest build a view of the same width and go
// through SetViewRect. TRUE means the code is known, even if the view could not move.
BOOL CVunScrollPlot::DoHScroll(UINT code, UINT pos) {
    CRect v = m_view;
    int w = v.Width();
    switch (code) {
    case SB_LINELEFT:
        ScrollHorz(-10);
        return TRUE;
    case SB_LINERIGHT:
        ScrollHorz(10);
        return TRUE;
    case SB_PAGELEFT:
        ScrollHorz(-100);
        return TRUE;
    case SB_PAGERIGHT:
        ScrollHorz(100);
        return TRUE;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK:
        // The position is the data column to put at the left edge, the same unit that
        // updateScrollBars gives the bar.
        v.left = static_cast<int>(pos);
        v.right = v.left + w;
        SetViewRect(&v);
        return TRUE;
    case SB_LEFT:
        if (v.left != 0) {
            v.left = 0;
            v.right = w;
            SetViewRect(&v);
        }
        return TRUE;
    case SB_RIGHT:
        // With 1000 columns and 200 in view this asks for 800 to 1000.
        v.right = PlotWidth();
        v.left = v.right - w;
        SetViewRect(&v);
        return TRUE;
    default:
        return FALSE;
    }
}

// The vertical codes share their numbers with the horizontal ones, SB_PAGEUP and SB_PAGELEFT both
// being 2, which is why connectBar can use one set of names for both bars.
BOOL CVunScrollPlot::DoVScroll(UINT code, UINT pos) {
    CRect v = m_view;
    int h = v.Height();
    switch (code) {
    case SB_LINEUP:
        ScrollVert(-10);
        return TRUE;
    case SB_LINEDOWN:
        ScrollVert(10);
        return TRUE;
    case SB_PAGEUP:
        ScrollVert(-100);
        return TRUE;
    case SB_PAGEDOWN:
        ScrollVert(100);
        return TRUE;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK:
        v.top = static_cast<int>(pos);
        v.bottom = v.top + h;
        SetViewRect(&v);
        return TRUE;
    case SB_TOP:
        if (v.top != 0) {
            v.top = 0;
            v.bottom = h;
            SetViewRect(&v);
        }
        return TRUE;
    case SB_BOTTOM:
        v.bottom = PlotHeight();
        v.top = v.bottom - h;
        SetViewRect(&v);
        return TRUE;
    default:
        return FALSE;
    }
}

namespace {
// Moves [start, end) by delta, keeping its size, not before 0 and not past limit.
void moveSpan(int& start, int& end, int delta, int limit) {
    // The far limit is checked before zero, so a span longer than the limit ends up starting at 0.
    // A span of 200 at 700 moved by 200 with a limit of 1000 stops at 800.
    int size = end - start;
    start += delta;
    if (start + size > limit)
        start = limit - size;
    if (start < 0)
        start = 0;
    end = start + size;
}
} // namespace

BOOL CVunScrollPlot::OnKeyDown(UINT key, UINT, UINT flags) {
    // Shift turns the paging keys sideways, whether the flag bit says so or the keyboard shows it
    // held now.
    bool across = (flags & 0x10000u) != 0 || (QGuiApplication::keyboardModifiers() & Qt::ShiftModifier);
    CRect v = m_view;
    // References into v, so moving start and end edits the rectangle that goes to SetViewRect
    // below.
    int& start = across ? v.left : v.top;
    int& end = across ? v.right : v.bottom;
    int limit = across ? PlotWidth() : PlotHeight();
    int size = end - start;
    switch (key) {
    case VK_PRIOR:
        moveSpan(start, end, -size, limit);
        break;
    case VK_NEXT:
        moveSpan(start, end, size, limit);
        break;
    case VK_END:
        end = limit;
        start = end - size;
        break;
    case VK_HOME:
        start = 0;
        end = size;
        break;
    default:
        return FALSE;
    }
    SetViewRect(&v);
    return TRUE;
}

// Translates the four Qt keys the plot answers; others return FALSE and stay with the parent.
BOOL CVunScrollPlot::OnKeyDown(const QKeyEvent& event) {
    UINT key = 0;
    switch (event.key()) {
    case Qt::Key_PageUp:
        key = VK_PRIOR;
        break;
    case Qt::Key_PageDown:
        key = VK_NEXT;
        break;
    case Qt::Key_End:
        key = VK_END;
        break;
    case Qt::Key_Home:
        key = VK_HOME;
        break;
    default:
        return FALSE;
    }
    // Bit 16 of the flags stands for Shift held, as the event tells it.
    return OnKeyDown(key, 1, (event.modifiers() & Qt::ShiftModifier) ? 0x10000u : 0u);
}

// Returns FALSE for another window or a point outside the plot, leaving the cursor to the parent.
// Inside, an overlay item has first choice and the cross is the fallback.
BOOL CVunScrollPlot::OnSetCursor(QWidget* wnd, UINT hitTest, UINT, CPoint* point) {
    if (!wnd || wnd != m_parent)
        return FALSE;
    CPoint p;
    if (!CPlotItem::PointOrMouse(wnd, point, &p) || !m_plotRect.PtInRect(p))
        return FALSE;
    if (!m_items.SetCursor(wnd, hitTest, &p))
        wnd->setCursor(Qt::CrossCursor); // the library's target cursor
    return TRUE;
}

// The rulers follow the mouse while it is over the plot and drop their mark once it leaves. The
// result tells the parent which case it was.
BOOL CVunScrollPlot::OnMouseMove(UINT, CPoint point) {
    BOOL inside = m_plotRect.PtInRect(point) ? TRUE : FALSE;
    if (m_hscale) {
        if (inside)
            m_hscale->SetMousePoint(point.x, point.y);
        else
            m_hscale->ClearMouse();
    }
    if (m_vscale) {
        if (inside)
            m_vscale->SetMousePoint(point.x, point.y);
        else
            m_vscale->ClearMouse();
    }
    return inside;
}

// Takes the plot out of the clip region so that the parent's background fill does not wipe it and
// cause flicker. FALSE says that the erasing itself is still to be done.
BOOL CVunScrollPlot::OnEraseBkgnd(CDC* dc) {
    if (dc)
        dc->ExcludeClipRect((m_style & Frame) ? m_frameRect : m_plotRect);
    return FALSE;
}

void CVunScrollPlot::drawFrame(CDC* dc, const CRect& frame) {
    dc->Outline(CRect(frame.left, frame.top, frame.right - 1, frame.bottom - 1));
}

void CVunScrollPlot::Draw(CDC* dc, int) {
    if (!dc)
        return;
    // Read before the base class draws, so that the choice to fill the items rests on the state
    // this paint began with.
    BOOL refilled = m_refill;
    CVunPlot::Draw(dc, m_plotRect.left, m_plotRect.top);
    m_items.Forget();
    if (refilled)
        m_items.Fill();
    // Items are drawn over the bitmap, and skipped when the plot lies outside the region being
    // painted.
    if (dc->RectVisible(m_plotRect))
        m_items.Draw(dc, &m_plotRect);
    drawDecorations(dc);
}

void CVunScrollPlot::drawDecorations(CDC* dc) {
    if (m_style & Frame)
        drawFrame(dc, m_frameRect);
    if (m_hscale)
        m_hscale->Draw(dc);
    if (m_vscale)
        m_vscale->Draw(dc);
    // The scroll bars are child windows and repaint themselves: asking them to repaint from here would
    // schedule another paint of the view after every paint.
}

// An explicit area takes precedence over the print info; with neither, the result is empty and
// Print stops. Where y grows upwards the sign is -1: (0, -100, 500, -400) becomes (0, 100, 500,
// 400), and signedRect later turns it back.
CRect CVunScrollPlot::printArea(CDC* dc, CPrintInfo* info, const CRect* area, int* ySign) {
    CRect a;
    int sign = 1;
    if (area) {
        sign = area->bottom > area->top ? 1 : -1;
        a = CRect(area->left, std::abs(area->top), area->right,
                  std::abs(area->top) + std::abs(area->bottom - area->top));
    } else if (info) {
        const CRect& d = info->m_rectDraw;
        sign = (dc && dc->IsLoEnglish()) || d.bottom < d.top ? -1 : 1;
        a = CRect(d.left, std::abs(d.top), d.right, std::abs(d.top) + std::abs(d.bottom - d.top));
    }
    if (ySign)
        *ySign = sign;
    return a;
}

// The margins of 70 and 35 must match those in printRulers. An area of 800 by 600 at 0 with left
// and upper rulers and a frame leaves (71, 36, 799, 599).
CRect CVunScrollPlot::printPlotArea(const CRect& area) const {
    CRect a = area;
    if (m_style & (RulerLeft | RulerRight)) {
        if (m_style & RulerLeft)
            a.left += 70;
        else
            a.right -= 70;
    }
    if (m_style & (RulerAbove | RulerBelow)) {
        if (m_style & RulerAbove)
            a.top += 35;
        else
            a.bottom -= 35;
    }
    if (m_style & Frame) {
        a.left += 1;
        a.top += 1;
        a.right -= 1;
        a.bottom -= 1;
    }
    return a;
}

void CVunScrollPlot::printRulers(CDC* dc, const CRect& a, int sign) {
    // Both rulers switch to a font for the printer before either prints; the returned values are
    // handed back afterwards to restore the screen fonts.
    int oldH = m_hscale ? m_hscale->MakeFont(0, dc) : 0;
    int oldV = m_vscale ? m_vscale->MakeFont(0, dc) : 0;
    int fr = (m_style & Frame) ? 1 : 0;
    if (m_hscale) {
        // Puts the ruler back into the margin that printPlotArea took: with the plot's top at 36
        // and a frame, it runs from 36 - 1 - 35 = 0 to 35.
        CRect r = (m_style & RulerAbove) ? CRect(a.left, a.top - fr - 35, a.right, a.top - fr)
                                         : CRect(a.left, a.bottom + fr, a.right, a.bottom + fr + 35);
        m_hscale->Print(dc, signedRect(r, sign));
        m_hscale->MakeFont(oldH, dc);
    }
    if (m_vscale) {
        CRect r = (m_style & RulerLeft) ? CRect(a.left - fr - 70, a.top, a.left - fr, a.bottom)
                                        : CRect(a.right + fr, a.top, a.right + fr + 70, a.bottom);
        m_vscale->Print(dc, signedRect(r, sign));
        m_vscale->MakeFont(oldV, dc);
    }
}

void CVunScrollPlot::Print(CDC* dc, CPrintInfo* info, CRect* area) {
    if (!dc)
        return;
    int sign = 1;
    // Layout is done in positive coordinates, and the sign is applied just before output, so the
    // margin arithmetic is the same for both y directions.
    CRect a = printPlotArea(printArea(dc, info, area, &sign));
    if (a.IsRectEmpty())
        return;
    dc->SetPen(0, 1);
    CRect dest = signedRect(a, sign);
    if (m_data && m_view.Width() > 0 && m_view.Height() > 0) {
        // One bitmap pixel per visible cell, stretched onto the page; the screen bitmap is then
        // restored to the plot rectangle and refilled before it is next drawn.
        SetSize(m_view.Width(), m_view.Height());
        FillPlot();
        dc->StretchImage(dest, Image());
        SetSize(m_plotRect.Width(), m_plotRect.Height());
    } else {
        // Without data or with an empty view there is nothing to refill from, so the bitmap is
        // stretched as it stands.
        dc->StretchImage(dest, Image());
    }
    CSize size(a.Width(), a.Height());
    m_items.Print(dc, dest, size);
    // The frame goes one unit outside the plot, in the space printPlotArea left for it.
    if (m_style & Frame)
        drawFrame(dc, signedRect(CRect(a.left - 1, a.top - 1, a.right + 1, a.bottom + 1), sign));
    printRulers(dc, a, sign);
}
