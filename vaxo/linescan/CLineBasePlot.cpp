/*
 * Supplies what the strip's columns share: row bookkeeping, the mapping from pixels to values,
 * colours, title, scale and read-out. RenderRows clips the range and hands each row to the virtual
 * RenderRow; an override gets its pixels from beginRow and reports completion through endRow,
 * which sets the flag that makes beginRow refuse the row until it is cleared. Attach comes first,
 * because the context, the hits and the scan positions are all reached through the view it stores.
 * Colours are copied at Attach and SetColumns, so a changed amplitude colour table shows after the
 * next of these calls.
 */
#include "CLineBasePlot.h"

#include "linescan/CLineDoc.h"

#include "outside/corvat/CUTContext.h"
#include "outside/vunlib/CDC.h"
#include "outside/vunlib/CVunDIB.h"
#include "outside/vunlib/CVunScale.h"
#include "outside/widgora/CMfcStatusBar.h"
#include "pulseecho/CPeAscanSlice.h"

#include <QPainter>

#include <algorithm>

namespace {
constexpr UINT kPanePos = 62400;
constexpr UINT kPaneChannel = 62403;
constexpr UINT kPaneAmp = 62406;
constexpr UINT kPaneTitle = 62416;
} // namespace

CLineBasePlot::CLineBasePlot() = default;

CLineBasePlot::~CLineBasePlot() = default;

BOOL CLineBasePlot::Alloc(int n) {
    const bool ok = linerows::allocValues(m_pRendered, n);
    // On failure the count drops to 0, so validRow refuses every row and nothing indexes the
    // absent array.
    m_nRows = ok ? n : 0;
    return ok ? TRUE : FALSE;
}

BOOL CLineBasePlot::Realloc(int n) {
    if (!linerows::reallocValues(m_pRendered, n))
        return FALSE;
    m_nRows = n;
    return TRUE;
}

int CLineBasePlot::RenderRows(int first, int last) {
    // Callers may pass a range wider than the plot: with 300 rows, -5 to 1000 visits rows 0 to
    // 299. An empty or reversed range paints nothing and answers 0.
    first = std::max(first, 0);
    last = std::min(last, m_nRows);
    int painted = 0;
    for (int r = first; r < last; ++r)
        painted += RenderRow(r) ? 1 : 0;
    return painted;
}

// The base has nothing to paint. FALSE keeps the row out of the count, and its flag stays clear.
BOOL CLineBasePlot::RenderRow(int) {
    return FALSE;
}

void CLineBasePlot::Attach(LinePlotHost* view, int rows, int channel, int displayMode) {
    m_pView = view;
    Alloc(rows);
    m_pImage = view ? view->GetStripImage() : nullptr;
    m_Channel = channel;
    m_DisplayMode = displayMode;
    // Must follow the assignment of m_pView, since context() goes through it; without a context
    // the whole table is filled with kEmpty.
    takeColours();
}

void CLineBasePlot::SetColumns(int left, int right) {
    m_Left = left;
    m_Right = right;
    takeColours();
    // Rows painted at the former columns would otherwise count as done and never appear at the new
    // ones.
    clearFlags();
}

void CLineBasePlot::clearFlags() {
    std::fill(m_pRendered.begin(), m_pRendered.end(), uint8_t(0));
}

void CLineBasePlot::InvalidateRow(int row) {
    if (validRow(row))
        m_pRendered[size_t(row)] = 0;
}

// Showing a scale that already exists keeps it, together with its rectangle and font size.
void CLineBasePlot::ShowScale(BOOL show) {
    if (!show)
        m_pScale.reset();
    else if (!m_pScale)
        m_pScale = std::make_unique<CVunScale>();
}

// Columns 90 to 130 on an image 120 wide give 30. Columns wholly outside the image give 0, not a
// negative width.
int CLineBasePlot::Width() const {
    int left = m_Left, right = m_Right;
    if (m_pImage) {
        left = std::max(left, 0);
        right = std::min(right, m_pImage->DibWidth());
    }
    return std::max(right - left, 0);
}

// Does not set the flag itself; the painting code calls endRow once the row is done.
linerows::Row CLineBasePlot::beginRow(int row) const {
    if (!validRow(row) || m_pRendered[size_t(row)])
        return {};
    return linerows::rowOf(m_pImage, row, m_Left, m_Right);
}

float CLineBasePlot::scanPos(int row) const {
    return m_pView ? m_pView->GetStripRealY(row) : float(row);
}

// With m_Left 100, width 50 and a range of 0 to 20, column 125 gives 10. A width of 0 answers
// m_Min and avoids the division.
float CLineBasePlot::valueAt(int x) const {
    const int w = Width();
    return w > 0 ? (m_Max - m_Min) * float(x - m_Left) / float(w) + m_Min : m_Min;
}

CUTContext* CLineBasePlot::context() const {
    CLineDoc* doc = m_pView ? m_pView->GetLineDoc() : nullptr;
    return doc ? doc->GetUTContext() : nullptr;
}

UTFn3* CLineBasePlot::hitRow(int row) const {
    CLineDoc* doc = m_pView ? m_pView->GetLineDoc() : nullptr;
    return doc ? doc->GetPeaks()->Get(row) : nullptr;
}

// All 256 byte values get an entry, so the masked index in ampColour cannot leave the table. The
// low byte of the calculated colour is what goes into the image.
void CLineBasePlot::takeColours() {
    CUTContext* c = context();
    for (int a = 0; a < 256; ++a)
        m_AmpColours[a] =
            c ? BYTE(c->GetAmpColourTable()->CalcColour(float(a)) & 0xFF) : BYTE(linerows::kEmpty);
}

BYTE CLineBasePlot::depthColour(float depth) const {
    CUTContext* c = context();
    return c ? BYTE(c->GetDepthColourTable()->CalcColour(depth) & 0xFF) : BYTE(linerows::kEmpty);
}

BOOL CLineBasePlot::ShowStatus(const CPoint*, BOOL) {
    return showBase();
}

BOOL CLineBasePlot::showBase() {
    CMfcStatusBar::SetStatusBarText(kPaneChannel, m_Channel < 0 ? QStringLiteral("Chan: All")
                                                                : QStringLiteral("Chan: %1").arg(m_Channel));
    CMfcStatusBar::SetStatusBarText(kPaneTitle, m_Title);
    return TRUE;
}

void CLineBasePlot::setTexts(const QString& amp, const QString& pos) {
    m_AmpText = amp;
    m_PosText = pos;
    CMfcStatusBar::SetStatusBarText(kPaneAmp, m_AmpText);
    CMfcStatusBar::SetStatusBarText(kPanePos, m_PosText);
}

// The decimals argument fills the star in the format. With 1 decimal, value 12.34, scan position
// 250 and mm for both units, the text is "Pos: 12.3mm, 250.0mm".
QString CLineBasePlot::posText(int decimals, const CPoint* point) const {
    return QString::asprintf("Pos: %1.*f%s, %1.1f%s", decimals, double(valueAt(point->x)),
                             qUtf8Printable(m_Units), double(scanPos(point->y)), qUtf8Printable(viewUnits()));
}

void CLineBasePlot::followAscan(const CPoint* point, BOOL updateAscan, bool withCursor, float value) {
    // A column of all channels has no single A-scan to follow, so channels below 1 stop here.
    if (!updateAscan || m_Channel < 1 || !m_pView || !m_pView->IsCursorMode())
        return;
    CPeAscanSlice* pane = m_pView->GetAscanPane();
    if (!pane)
        return;
    CUTContext* c = context();
    UTFn7* channel = c ? c->GetChannel(m_Channel) : nullptr;
    if (channel) {
        pane->SetAscanFromChannel(channel, point->y, FALSE);
        if (withCursor)
            pane->SetCursorX(value);
    } else {
        // A channel that no longer exists empties the pane, so the trace of an earlier one does
        // not stay on screen.
        pane->SetAscan(nullptr, FALSE);
    }
    m_pView->DrawAscanPane();
}

BOOL CLineBasePlot::AddHit(const UTFn2*, int) {
    return TRUE;
}

BOOL CLineBasePlot::ClearRow(int) {
    return TRUE;
}

BOOL CLineBasePlot::Reset() {
    return TRUE;
}

// Channel 3 titled "Depth" offers "Chan 3 - Depth", "#3 Depth" and "#3". Both arguments go into
// one arg call, so a percent sign with a digit in the title is not taken for a placeholder.
QStringList CLineBasePlot::TitleCandidates() {
    if (m_Channel < 0)
        return {m_Title};
    const QString ch = QString::number(m_Channel);
    if (m_Title.isEmpty())
        return {QStringLiteral("Chan ") + ch, QStringLiteral("#") + ch};
    return {QStringLiteral("Chan %1 - %2").arg(ch, m_Title), QStringLiteral("#%1 %2").arg(ch, m_Title),
            QStringLiteral("#") + ch};
}

// The plot's columns count from the band's left edge: a band starting at 20 with columns 100 to
// 150 gives 120 to 170.
CRect CLineBasePlot::bandColumns(const CRect* band) const {
    return CRect(band->left + m_Left, band->top, band->left + m_Right, band->bottom);
}

void CLineBasePlot::drawText(CDC* dc, const CRect& rect, const QString& text, int flags) {
    QPainter* p = dc ? dc->Painter() : nullptr;
    if (!p)
        return;
    p->drawText(dc->LPtoDP(rect), flags | Qt::TextSingleLine | Qt::TextDontClip, text);
}

void CLineBasePlot::DrawTitle(CDC* dc, const CRect* band) {
    if (!dc || !band)
        return;
    const CRect r = bandColumns(band);
    const QString text = linerows::chooseTitle(
        TitleCandidates(), [dc](const QString& t) { return dc->TextWidth(t); }, r.Width());
    drawText(dc, r, text, Qt::AlignHCenter | Qt::AlignTop);
}

void CLineBasePlot::DrawScale(CDC* dc, const CRect* band) {
    if (!dc || !band)
        return;
    const CRect r = bandColumns(band);
    if (!m_pScale) {
        drawText(dc, r, linerows::scaleEndText(m_Min, m_Units), Qt::AlignLeft | Qt::AlignBottom);
        drawText(dc, r, linerows::scaleEndText(m_Max, m_Units), Qt::AlignRight | Qt::AlignBottom);
        return;
    }
    // Set-up runs when the rectangle differs from the one the scale holds, so repeated draws in
    // the same place skip it. The style's low four bits are passed apart from the rest: 0x53
    // becomes 3 and 0x50.
    if (!(m_pScale->GetRect() == r)) {
        int digits = 2;
        const UINT style = linerows::scaleStyle(r.Width(), m_Min, m_Max, &digits);
        m_pScale->Create(int(style & 0xF), style & ~0xFu, r, m_pView ? m_pView->GetWindow() : nullptr, m_Min,
                         m_Max, m_pScale->GetFontSize());
        m_pScale->SetDigits(digits);
        m_pScale->SetClipRect(r);
    }
    m_pScale->Draw(dc);
    drawText(dc, r, m_Units, Qt::AlignRight | Qt::AlignBottom);
}
