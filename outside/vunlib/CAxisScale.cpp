/*
 * Turns a pixel length and a value range into labelled ticks. Each setter stores its half and
 * recalculates once the other half is known, so they may come in either order. Old ticks and step
 * are cleared first, so an axis that cannot be laid out keeps none.
 */
#include "CAxisScale.h"

#include <cmath>

void CAxisScale::SetPixels(int length, int spacing) {
    m_length = length;
    m_spacing = spacing;
    m_havePixels = true;
    if (m_haveRange)
        Calculate();
}

void CAxisScale::SetRange(double start, double end) {
    m_start = start;
    m_end = end;
    m_haveRange = true;
    if (m_havePixels)
        Calculate();
}

void CAxisScale::Calculate() {
    m_ticks.clear();
    m_step = 0.0;
    const double span = std::fabs(m_end - m_start);
    // Written as !(span > 0.0) so that a NaN is rejected as well.
    if (m_length <= 0 || !(span > 0.0) || !std::isfinite(span))
        return;

    int n = m_spacing > 0 ? m_length / m_spacing : m_length;
    if (n < 2)
        n = 2;
    const double raw = span / n;
    const double e = std::log10(raw);
    // The cast rounds toward zero, hence the decrement for negative logarithms. A range of 0 to 2
    // over 500 pixels with spacing 50 gives n 10, raw 0.2, k -1 and m 2, so the step is 0.2 and
    // the format "%3.1f".
    int k = static_cast<int>(e);
    if (e < 0)
        --k;
    double m = std::pow(10.0, e - k);
    if (m > 7.5)
        m = 10.0;
    else if (m > 3.0)
        m = 5.0;
    else if (m > 1.5)
        m = 2.0;
    else
        m = 1.0;
    m_step = m * std::pow(10.0, k);

    QString format = QStringLiteral("%0.0f");
    if (k < 0)
        format = QString::asprintf("%%%d.%df", -k + 2, -k);
    const QByteArray fmt = format.toLatin1();

    const double scale = m_length / (m_end - m_start);
    // Truncation toward zero can put first just outside the range: start 3 with step 2 gives 2,
    // which the loop skips.
    const double first = std::trunc(m_start / m_step) * m_step;
    // Values are first + i x step, so no error accumulates; a value within a millionth of a step of
    // an end counts as on it.
    const double tolerance = m_step * 1e-6;
    const bool forward = m_end > m_start;
    for (int i = 0;; ++i) {
        const double v = forward ? first + i * m_step : first - i * m_step;
        if (forward ? v < m_start - tolerance : v > m_start + tolerance)
            continue;
        if (forward ? v > m_end + tolerance : v < m_end - tolerance)
            break;
        const int pixel = static_cast<int>((v - m_start) * scale + 0.5);
        m_ticks.push_back({pixel, v, QString::asprintf(fmt.constData(), v)});
        if (i > 100000) // a range of far more ticks than any axis has pixels
            break;
    }
}

BOOL CAxisScale::GetTick(int index, int* pixel, QString* label) const {
    if (index < 0 || index >= GetNumTicks())
        return FALSE;
    if (pixel)
        *pixel = m_ticks[index].pixel;
    if (label)
        *label = m_ticks[index].label;
    return TRUE;
}

double CAxisScale::GetTickValue(int index) const {
    return index >= 0 && index < GetNumTicks() ? m_ticks[index].value : 0.0;
}
