/*
 * Converts axis positions to and from encoder counts through one shared factor, and gives the text
 * of the axis units.
 */
#include "UTFn6.h"

QString UTFn6::GetUnitsText(int units) const {
    switch (units < 0 ? m_AxisUnits : units) {
    case AXIS_MM:
        return QStringLiteral("mm");
    case AXIS_INCH:
        return QStringLiteral("\"");
    case AXIS_DEGREES:
        return QString::fromUtf8("\xC2\xB0");
    default:
        return QStringLiteral("cnts");
    }
}

// The default 1000 counts over 10 mm give 100 counts per mm, or 2540 per inch. Count units and a
// zero calibration distance give 1, which avoids dividing by zero.
double UTFn6::CountsPer(int units) const {
    if (units < 0)
        units = m_AxisUnits;
    if (units == AXIS_COUNTS || units == AXIS_COUNTS2)
        return 1.0;
    if (m_CalibDistance == 0.0f)
        return 1.0;
    const double perBase = double(m_CalibCounts) / double(m_CalibDistance);
    return units == AXIS_INCH ? perBase * 25.4 : perBase;
}

float UTFn6::RealToQp(float real, int units) const { return float(double(real) * CountsPer(units)); }

float UTFn6::QpToReal(float counts, int units) const { return float(double(counts) / CountsPer(units)); }
