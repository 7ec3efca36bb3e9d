/*
 * Paints the hits and the weld profile of one strip row into the pane. BuildRowSlice sets the row
 * through the base class, then paints; PlotChanged and PrintSlice repeat it for the current range.
 * The outline is kept as pixels, so CalcWeldOverlay must run again after the bitmap size or the
 * real ranges change.
 */
#include "CLinePointSlice.h"

#include "linescan/CLineDoc.h"
#include "linescan/LinePlotHost.h"

#include "setora/pages/CCfgWeldOverlayPage.h"

#include <algorithm>

CLinePointSlice::CLinePointSlice(int orientation) : CPeSlice(orientation) {}

CLinePointSlice::~CLinePointSlice() = default;

LinePlotHost* CLinePointSlice::host() const {
    return m_pHost ? m_pHost : dynamic_cast<LinePlotHost*>(GetParent());
}

linepoint::Ranges CLinePointSlice::ranges() const {
    return {GetMinRealX(), GetMaxRealX(), GetMinRealY(), GetMaxRealY()};
}

void CLinePointSlice::CalcWeldOverlay() {
    // Cleared first, so that no old outline stays when there is no host or weld page.
    m_nOverlayValues = 0;
    LinePlotHost* h = host();
    CCfgWeldOverlayPage* page = h ? h->GetWeldPage() : nullptr;
    if (!page)
        return;
    float vertices[99] = {};
    const int count = page->GetRWUVertices(vertices, 99);
    m_nOverlayValues = linepoint::overlayPixels(vertices, std::min(count, 99), ranges(), DibWidth(),
                                                DibPixelHeight(), m_OverlayPoints);
}

void CLinePointSlice::BuildRowSlice(int row, int end) {
    CPeSlice::BuildRowSlice(row, end);
    // A count of 0 means no outline has been converted yet, so the conversion is tried again at
    // each build.
    if (m_nOverlayValues == 0)
        CalcWeldOverlay();
    LinePlotHost* h = host();
    CLineDoc* doc = h ? h->GetLineDoc() : nullptr;
    UTFn3* hits = doc ? doc->GetPeaks()->Get(row) : nullptr;
    linepoint::paintRow(*this, m_OverlayPoints, m_nOverlayValues, hits, doc ? doc->GetUTContext() : nullptr,
                        ranges());
}

void CLinePointSlice::PlotChanged(CRect*) {
    if (m_orientation)
        BuildRowSlice(m_Range.top, -1);
}

void CLinePointSlice::PrintSlice(CDC* dc, CPrintInfo* info, CRect* rect) {
    CalcWeldOverlay();
    if (m_orientation)
        BuildRowSlice(m_Range.top, m_Range.bottom);
    Print(dc, info, rect);
}
