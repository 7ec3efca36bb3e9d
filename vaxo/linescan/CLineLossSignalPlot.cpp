/*
 * Records whether a row lost its signal: the value stays 0 until AddHit meets a hit flagged
 * PEAK_NOSIGNAL and turns it to -1. RenderRow and ShowStatus then test no more than its sign.
 */
#include "CLineLossSignalPlot.h"

CLineLossSignalPlot::CLineLossSignalPlot() {
    m_Title = QStringLiteral("Loss/Signal");
}

BOOL CLineLossSignalPlot::AddHit(const UTFn2* hit, int row) {
    // One flagged hit marks the whole row, and hits merged later do not undo it; ClearRow brings
    // it back to 0. Filtered hits give a null target and change nothing.
    if (int16_t* v = mergeTarget(hit, row); v && (hit->m_Flags & PEAK_NOSIGNAL))
        *v = -1;
    return TRUE;
}

BOOL CLineLossSignalPlot::RenderRow(int row) {
    const linerows::Row px = beginRow(row);
    if (!px || !hasValue(row))
        return FALSE;
    px.fill(value(row) < 0 ? linerows::kLoss : linerows::kSignal);
    endRow(row);
    return TRUE;
}

void CLineLossSignalPlot::DrawScale(CDC* dc, const CRect* band) {
    if (dc && band)
        drawText(dc, bandColumns(band), QStringLiteral("LS"), Qt::AlignHCenter | Qt::AlignBottom);
}

BOOL CLineLossSignalPlot::ShowStatus(const CPoint* point, BOOL updateAscan) {
    setTexts(value(point->y) < 0 ? QStringLiteral("No Signal") : QStringLiteral("Coupling"),
             QString::asprintf("Pos: %1.1f%s", double(scanPos(point->y)), qUtf8Printable(viewUnits())));
    followAscan(point, updateAscan, false, 0.0f);
    return showBase();
}

QStringList CLineLossSignalPlot::TitleCandidates() {
    const QString ch = QString::number(m_Channel);
    return {QStringLiteral("#%1 - LS").arg(ch), QStringLiteral("#") + ch, ch};
}
