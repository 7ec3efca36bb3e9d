/*
 * Paints each row of a waveform record as one line of the column and, for the cell under the
 * mouse, maps its x back to a sample to show amplitude and position; both go through Ascan, whose
 * null stands for a row without data.
 */
#include "CLineWaveformPlot.h"

#include "outside/corvat/CUTTofd.h"

const int8_t* CLineWaveformPlot::Ascan(int row) const {
    if (!m_pTofd || !m_pTofd->m_pData || m_pTofd->m_NumSamples < 1 || row < 0 || row >= m_pTofd->m_NumAscans)
        return nullptr;
    return m_pTofd->m_pData + size_t(row) * size_t(m_pTofd->m_NumSamples);
}

BOOL CLineWaveformPlot::RenderRow(int row) {
    const linerows::Row px = beginRow(row);
    if (!px)
        return FALSE;
    if (const int8_t* samples = Ascan(row))
        linerows::paintWaveform(px, samples, m_pTofd->m_NumSamples);
    else
        px.fill(linerows::kEmpty);
    endRow(row);
    return TRUE;
}

BOOL CLineWaveformPlot::ShowStatus(const CPoint* point, BOOL updateAscan) {
    const int w = Width();
    const int8_t* samples = Ascan(point->y);
    if (!samples || w <= 0 || point->x < m_Left || point->x >= m_Left + w) {
        setTexts(QString(), QString());
        return showBase();
    }
    // Multiplied in 64 bits before dividing: 1000 samples over 200 pixels give sample 250 at
    // offset 50.
    const int k = int(int64_t(m_pTofd->m_NumSamples) * (point->x - m_Left) / w);
    setTexts(QString::asprintf("Amp: %+d%%", linerows::samplePercent(samples[k])), posText(2, point));
    followAscan(point, updateAscan, true, valueAt(point->x));
    return showBase();
}
