/*
 * Maps between table entries, signed amplitudes and points of the colour strip with plain
 * arithmetic, and settles empty tables before any division or clamp.
 */
#include "CCfgTofdColourRules.h"

#include <QRegularExpression>

#include <algorithm>
#include <cmath>

namespace TofdColourRules {

QString ampText(int i, int n) {
    if (n <= 0)
        return {};
    // One entry stands for the whole range: no division by n - 1 = 0.
    const double amp = n == 1 ? 100.0 : double(i) * 200.0 / double(n - 1) - 100.0;
    return QString::asprintf("%1.1f", amp);
}

int indexOf(float amplitude, int n) {
    if (n <= 0 || !std::isfinite(amplitude))
        return 0;
    // For 256 entries, amplitude 0 gives 128.49 and so entry 128, while +100 gives 256.49 and is
    // clamped to 255.
    const double at = (double(amplitude) + 100.0) / 200.0 * double(n) + 0.49;
    const double clamped = std::clamp(at, 0.0, double(n - 1));
    return int(clamped);
}

int indexOf(const QString& text, int n) {
    static const QRegularExpression number(QStringLiteral("^\\s*[-+]?(\\d+\\.?\\d*|\\.\\d+)"));
    const QRegularExpressionMatch m = number.match(text);
    return indexOf(m.hasMatch() ? m.captured(0).trimmed().toFloat() : 0.0f, n);
}

int indexAt(int x, int y, int left, int top, int right, int bottom, int n) {
    if (n <= 0 || right <= left || x < left || x >= right || y < top || y >= bottom)
        return -1;
    // The product is formed in 64 bits so that a wide strip with many entries cannot overflow int.
    const int i = int(qint64(x - left) * n / (right - left));
    return i >= n ? -1 : i;
}

} // namespace TofdColourRules
