/*
 * Holds the largest gate-hit amplitude of a row as its value and draws it as a bar, with the
 * amplitude read as a percentage of the column width. AddHit merges hits into the value; RenderRow
 * and ShowStatus read it back.
 */
#include "CLineEchodynamicPlot.h"

#include <algorithm>

CLineEchodynamicPlot::CLineEchodynamicPlot() {
    m_Title = QStringLiteral("Echodynamic");
}

BOOL CLineEchodynamicPlot::AddHit(const UTFn2* hit, int row) {
    if (int16_t* v = mergeTarget(hit, row); v && (hit->m_Flags & (PEAK_HIT | PEAK_HIT2)))
        *v = std::max<int16_t>(*v, int16_t(hit->m_Amplitude));
    return TRUE;
}

BOOL CLineEchodynamicPlot::RenderRow(int row) {
    const linerows::Row px = beginRow(row);
    if (!px || !hasValue(row))
        return FALSE;
    const int v = value(row);
    // 0 means no amplitude was merged, so the row stays empty. Other values give at least one
    // pixel: in a column 40 wide, 1 gives 40 / 100 = 0, raised to 1, and 150 gives 60, cut to 40.
    if (v == 0)
        px.fill(linerows::kEmpty);
    else
        linerows::paintBar(px, std::clamp(v * px.w / 100, 1, px.w), ampColour(std::clamp(v, 0, 255)));
    endRow(row);
    return TRUE;
}

BOOL CLineEchodynamicPlot::ShowStatus(const CPoint* point, BOOL updateAscan) {
    setTexts(QString::asprintf("Amp: %+d%%", int(value(point->y))), posText(0, point));
    followAscan(point, updateAscan, false, 0.0f);
    return showBase();
}

QStringList CLineEchodynamicPlot::TitleCandidates() {
    const QString ch = QString::number(m_Channel);
    return {QStringLiteral("Chan %1 - Echodynamic").arg(ch), QStringLiteral("#%1 - Echodynamic").arg(ch),
            QStringLiteral("#%1 - ED").arg(ch), QStringLiteral("#") + ch};
}
