/*
 * Draws hits of the document's store as dots and answers questions about them. renderDots and
 * ampNear visit the same records and compute columns alike, so the read-out matches the dots on
 * screen. GetDepthStats walks the whole store, and depthTitles keeps its minimum for later calls.
 */
#include "CLinePePlot.h"

#include "linescan/CLineDoc.h"

#include <algorithm>
#include <cstdlib>

BOOL CLinePePlot::renderDots(int row, bool keepLarger) {
    const linerows::Row px = beginRow(row);
    if (!px)
        return FALSE;
    px.fill(linerows::kEmpty);
    if (UTFn3* hits = hasRange() ? hitRow(row) : nullptr) {
        visitDots(hits, [&](const UTFn2& p, float v) {
            // The cap keeps the dot inside the row when columnOf gives px.w or more.
            const int x = std::min(linerows::columnOf(v, m_Min, m_Max, px.w), px.w - 1);
            linerows::paintDot(px, x, ampColour(p.m_Amplitude), keepLarger);
        });
    }
    endRow(row);
    return TRUE;
}

QString CLinePePlot::ampNear(const CPoint* point) {
    const int w = Width();
    // -1 marks that no dot was near, so a dot of amplitude 0 still shows "Amp: 0%".
    int best = -1;
    if (UTFn3* hits = (hasRange() && w > 0) ? hitRow(point->y) : nullptr) {
        visitDots(hits, [&](const UTFn2& p, float v) {
            const int x = std::min(linerows::columnOf(v, m_Min, m_Max, w), w - 1);
            // x counts from the column's left edge, the point from the strip's: with m_Left 20 and
            // x 5, points 24 to 26 match.
            if (std::abs(m_Left + x - point->x) <= 1)
                best = std::max(best, int(p.m_Amplitude));
        });
    }
    return best < 0 ? QStringLiteral("Amp:") : QString::asprintf("Amp: %d%%", best);
}

void CLinePePlot::GetDepthStats(float* min, float* max, float* mean) const {
    float lo = 0.0f, hi = 0.0f;
    double sum = 0.0;
    int count = 0;
    CLineDoc* doc = m_pView ? m_pView->GetLineDoc() : nullptr;
    UTFn4* store = doc ? doc->GetPeaks() : nullptr;
    const int rows = store ? int(store->m_NumRows) : 0;
    for (int r = 0; r < rows; ++r) {
        UTFn3* row = store->Get(r);
        // NextChannel takes no argument and continues from FindChannel, so the row keeps the
        // search position; another search on it inside the loop would upset the walk.
        for (UTFn2* p = row ? row->FindChannel(m_Channel, 0) : nullptr; p; p = row->NextChannel()) {
            if (!(p->m_Flags & (PEAK_HIT | PEAK_HIT2)))
                continue;
            // 0 stands for "none yet", so zero depths do not hold the minimum: depths 0, 5, 3 give
            // minimum 3, maximum 5 and mean 4.
            if (lo == 0.0f || p->m_Depth < lo)
                lo = p->m_Depth;
            if (p->m_Depth > hi)
                hi = p->m_Depth;
            if (p->m_Depth > 0.0f) {
                sum += p->m_Depth;
                ++count;
            }
        }
    }
    if (min)
        *min = lo;
    if (max)
        *max = hi;
    if (mean)
        *mean = count ? float(sum / count) : 0.0f;
}

QStringList CLinePePlot::depthTitles(const QString& longName, const QString& shortName) {
    // Negative means not computed since resetDepth; the walk over the store is too long to repeat
    // per title.
    if (m_MinDepth < 0.0f)
        GetDepthStats(&m_MinDepth, nullptr, nullptr);
    const QString suffix = linerows::depthSuffix(m_MinDepth);
    const QString ch = QString::number(m_Channel);
    QStringList out{QStringLiteral("Chan %1 - %2%3").arg(ch, longName, suffix),
                    QStringLiteral("#%1 - %2%3").arg(ch, longName, suffix),
                    QStringLiteral("#%1 - %2%3").arg(ch, shortName, suffix),
                    QStringLiteral("#%1 %2%3").arg(ch, shortName, suffix)};
    if (!suffix.isEmpty()) {
        out << QStringLiteral("#%1 %2%3").arg(ch, shortName, QString(suffix).remove(QStringLiteral("mm")));
        out << QStringLiteral("#%1 %2").arg(ch, shortName);
    }
    out << QStringLiteral("#") + ch;
    return out;
}
