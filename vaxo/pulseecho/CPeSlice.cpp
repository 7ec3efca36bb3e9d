/*
 * Paints projections of the peak grid into a pane beside the C-scan. SetProjection only stores its
 * arguments; rebuild then calls the row or column builder that suits the orientation. The base
 * builders just record the range, while the filled and point panes call them first and then paint
 * the bitmap. Draw copies the finished bitmap to the screen without rebuilding it, so a build must
 * come before it.
 */
#include "CPeSlice.h"

#include "outside/vunlib/CPrintInfo.h"

CPeSlice::CPeSlice(int orientation) : CVunSlice(orientation) {}

CPeSlice::~CPeSlice() = default;

void CPeSlice::SetProjection(const peslice::Projection& projection, BOOL composite, const CVunPlot* cscan) {
    m_Projection = projection;
    m_bComposite = composite;
    // Kept as a plain pointer and read at each PlotChanged of a composite pane, so the C-scan must
    // outlive that use.
    m_pCscan = cscan;
}

peslice::Bitmap CPeSlice::bitmap() {
    return {GetBitsAddress(), DibWidth(), DibPixelHeight(), BytesPerLine()};
}

// Gives one pixel span per visible data cell, counted from the view's first column or row. The
// builders pass that same first index along with the spans, and the two must stay matched.
std::vector<peslice::Span> CPeSlice::spans() const {
    std::vector<peslice::Span> out;
    const CRect& v = GetViewRect();
    int ox = 0, oy = 0;
    GetOffset(&ox, &oy);
    const bool horizontal = m_orientation != 0;
    const int first = horizontal ? v.left : v.top, last = horizontal ? v.right : v.bottom;
    // A negative difference cast to size_t would ask for an enormous reservation.
    if (last > first)
        out.reserve(size_t(last - first));
    for (int i = first; i < last; ++i) {
        const CPoint cell = horizontal ? CPoint(i, v.top) : CPoint(v.left, i);
        CRect r;
        DataToScrn(&cell, &r);
        out.push_back(horizontal ? peslice::Span{r.left - ox, r.right - ox}
                                 : peslice::Span{r.top - oy, r.bottom - oy});
    }
    return out;
}

void CPeSlice::rebuild() {
    if (m_orientation)
        BuildRowSlice(m_Range.top, m_Range.bottom);
    else
        BuildColumnSlice(m_Range.left, m_Range.right);
}

void CPeSlice::PlotChanged(CRect*) {
    if (m_bComposite && m_pCscan) {
        const CRect& c = m_pCscan->GetViewRect();
        // Only the range across the pane's own axis is taken over: a C-scan showing rows 40 to 90
        // makes the horizontal pane project those rows, whichever columns are in view.
        if (m_orientation) {
            m_Range.top = c.top;
            m_Range.bottom = c.bottom;
        } else {
            m_Range.left = c.left;
            m_Range.right = c.right;
        }
    }
    rebuild();
}

void CPeSlice::BuildRowSlice(int top, int bottom) {
    m_Range.top = top;
    m_Range.bottom = bottom;
}

void CPeSlice::BuildColumnSlice(int left, int right) {
    m_Range.left = left;
    m_Range.right = right;
}

void CPeSlice::PrintSlice(CDC* dc, CPrintInfo* info, CRect* rect) {
    // Uses the stored range and does not ask the C-scan for its view again, unlike PlotChanged.
    rebuild();
    Print(dc, info, rect);
}

void CPeSlice::SetSliceViewRect(CRect* view) {
    // The pane keeps its own value extent: only the shared axis follows view.
    SetViewRect(view);
}

void CPeSlice::Draw(CDC* dc, int) {
    if (!dc)
        return;
    if (CheckFill())
        m_items.Fill();
    drawDecorations(dc);
    if (GetBitsAddress() && dc->RectVisible(m_plotRect)) {
        CVunPlot::Draw(dc, m_plotRect.left, m_plotRect.top);
        m_items.Forget();
        m_items.Draw(dc, &m_plotRect);
    }
}

void CPeFilledSlice::BuildRowSlice(int top, int bottom) {
    // The base call stores the range, which lets a later rebuild repeat this build.
    CPeSlice::BuildRowSlice(top, bottom);
    peslice::Bitmap bm = bitmap();
    // The bars come from the row at top alone; bottom is stored but does not affect the painting.
    peslice::filledRow(bm, m_Projection, top, GetViewRect().left, spans());
}

void CPeFilledSlice::BuildColumnSlice(int left, int right) {
    CPeSlice::BuildColumnSlice(left, right);
    peslice::Bitmap bm = bitmap();
    peslice::filledColumn(bm, m_Projection, left, GetViewRect().top, spans());
}

void CPePointSlice::BuildRowSlice(int top, int bottom) {
    CPeSlice::BuildRowSlice(top, bottom);
    peslice::Bitmap bm = bitmap();
    // Both ends are passed on here, so the dots cover the range of rows, not a single one.
    peslice::pointRows(bm, m_Projection, top, bottom, GetViewRect().left, spans());
}

void CPePointSlice::BuildColumnSlice(int left, int right) {
    CPeSlice::BuildColumnSlice(left, right);
    peslice::Bitmap bm = bitmap();
    peslice::pointColumns(bm, m_Projection, left, right, GetViewRect().top, spans());
}
