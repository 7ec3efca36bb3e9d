/*
 * Keeps the smallest gate-hit depth of a row, 0 meaning none, and draws it as a bar across the
 * depth range.
 */
#include "CLineThicknessPlot.h"

#include <algorithm>

CLineThicknessPlot::CLineThicknessPlot() {
    m_Title = QStringLiteral("Thickness");
}

BOOL CLineThicknessPlot::AddHit(const UTFn2* hit, int row) {
    // The first hit replaces the 0 of a cleared row, a later one just a larger depth: 12, 9, 10
    // leave 9.
    if (float* v = mergeTarget(hit, row); v && (hit->m_Flags & (PEAK_HIT | PEAK_HIT2)))
        if (*v == 0.0f || hit->m_Depth < *v)
            *v = hit->m_Depth;
    return TRUE;
}

BOOL CLineThicknessPlot::RenderRow(int row) {
    const linerows::Row px = beginRow(row);
    if (!px || !hasValue(row))
        return FALSE;
    const float v = value(row);
    if (v == 0.0f || !hasRange())
        px.fill(linerows::kEmpty);
    else
        linerows::paintBar(px, std::min(linerows::columnOf(v, m_Min, m_Max, px.w), px.w - 1), depthColour(v));
    endRow(row);
    return TRUE;
}

BOOL CLineThicknessPlot::ShowStatus(const CPoint* point, BOOL) {
    setTexts(QString::asprintf("Thk: %1.1fmm", double(value(point->y))), posText(1, point));
    return showBase();
}
