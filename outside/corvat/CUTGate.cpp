/*
 * Converts gate positions between clock counts and µs, mm or inches. Both directions take their
 * factor and offset from Scale, which reads the owning channel, and the sample getters pass the
 * stored start and width through UnitToClk.
 */
#include "CUTGate.h"
#include "UTFn7.h"
#include "platform/IntRange.h"

int CUTGate::GetGateUnits() const { return m_pChannel ? m_pChannel->GetUnits() : GATE_US; }

QString CUTGate::UnitsText(int units) {
    switch (units) {
    case GATE_MM:
        return QStringLiteral(" mm");
    case GATE_INCH:
        return QStringLiteral("\"");
    default:
        return QString::fromUtf8(" \xC2\xB5s");
    }
}

QString CUTGate::GetUnitsText(int units) const { return UnitsText(units < 0 ? GetGateUnits() : units); }

void CUTGate::Scale(int units, double& perClock, double& atZero) const {
    // Stand-alone gates use these values: 0.01 µs per clock and 2.96 mm per µs, so one clock is
    // 0.0296 mm.
    double freq = 100.0, velocity = 5920.0, delay = 0.0;
    if (m_pChannel) {
        freq = m_pChannel->GetDigFreq();
        velocity = m_pChannel->GetVelocity();
        delay = m_pChannel->GetRxProbeInfo()->GetShoeDelay();
    }
    if (units < 0)
        units = GetGateUnits();
    // A frequency of zero or less gives a factor of 0, which UnitToClk tests before it divides.
    const double usPerClock = freq > 0.0 ? 1.0 / freq : 0.0;
    // Depth of a round trip: half the path at the material velocity (m/s = 0.001 mm/µs).
    double perUs = 1.0;
    if (units == GATE_MM)
        perUs = velocity / 2000.0;
    else if (units == GATE_INCH)
        perUs = velocity / 2000.0 / 25.4;
    perClock = usPerClock * perUs;
    // A delay of 2 µs at 2.96 mm per µs puts clock 0 at -5.92 mm.
    atZero = -delay * perUs;
}

float CUTGate::ClkToUnit(float clocks, BOOL withOffset, int units) const {
    double scale, offset;
    Scale(units, scale, offset);
    return float(scale * clocks + (withOffset ? offset : 0.0));
}

float CUTGate::UnitToClk(float value, BOOL withOffset, int units) const {
    double scale, offset;
    Scale(units, scale, offset);
    if (scale == 0.0)
        return 0.0f;
    return float((value - (withOffset ? offset : 0.0)) / scale);
}

int CUTGate::GetGateStartSamples() const {
    return clampToInt32(UnitToClk(m_Start, TRUE));
}
int CUTGate::GetGateEndSamples() const {
    return clampToInt32(UnitToClk(m_Start + m_Width, TRUE));
}
int CUTGate::GetGateWidthSamples() const {
    // A width is a distance, so the delay offset is left out. Because each count is truncated
    // separately, it can differ by one from end minus start.
    return clampToInt32(UnitToClk(m_Width, FALSE));
}
BOOL CUTGate::SamplesFitInt32() const {
    return fitsInt32(UnitToClk(m_Start, TRUE)) && fitsInt32(UnitToClk(m_Start + m_Width, TRUE)) &&
                   fitsInt32(UnitToClk(m_Width, FALSE))
               ? TRUE
               : FALSE;
}
