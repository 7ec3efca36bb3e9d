/*
 * Tests a position against a scan start, converts a start to encoder counts and formats a position
 * for display; the three functions keep no state and do not call one another.
 */
#include "CDlgScanPosnErrorRules.h"

#include "outside/corvat/UTFn6.h"

#include <cmath>

namespace scanposn {

BOOL IsWithinHalfStep(float start, float position, float step) {
    const float difference = std::fabs(start - position);
    const float half = std::fabs(step * 0.5f);
    return difference <= half ? TRUE : FALSE;
}

LONG StartCounts(const UTFn6& axis, float start) {
    const double counts = double(axis.RealToQp(start));
    // NaN would pass neither range test below, and converting it to an integer is undefined.
    if (std::isnan(counts))
        return 0;
    if (counts >= 2147483647.0)
        return INT32_MAX;
    if (counts <= -2147483648.0)
        return INT32_MIN;
    return LONG(counts);
}

QString PositionText(float position, int axisUnits, const QString& unitsText) {
    const int decimals = axisUnits == AXIS_COUNTS || axisUnits == AXIS_COUNTS2 ? 0 : 2;
    return QString::asprintf("%.*f %s", decimals, double(position), qPrintable(unitsText));
}

} // namespace scanposn
