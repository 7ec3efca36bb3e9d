/*
 * Holds a gate or A-scan position whose grid follows the decimals and whose upper limit follows
 * the units. Changes of decimals or units read the number first, alter the settings and then show
 * it again through Set, which constrains it. Derived edits differ in their message, minimum or
 * grid.
 */
#include "CEditBaseGate.h"

#include "EditRules.h"

CEditBaseGate::CEditBaseGate(QWidget* parent) : CEditBase(parent) {
    m_allowed = QStringLiteral("0123456789.");
}

int CEditBaseGate::Set(float value) {
    return Set(value, m_dp, m_units.toUtf8().constData());
}

double CEditBaseGate::gridUnit() const {
    return EditRules::gridOfDecimals(m_dp);
}

int CEditBaseGate::Constrain(float* value) {
    // constrainFloat takes steps per unit, hence the reciprocal: a grid unit of 0.1 becomes 10.
    return EditRules::constrainFloat(value, 1.0 / gridUnit(), m_min, m_max);
}

void CEditBaseGate::OnVScroll(UINT, int position, QWidget*) {
    float step = inchUnits() ? 0.1f : 1.0f;
    Set(GetFloat() + EditRules::stepDelta(position, step, step * 10));
}

void CEditBaseGate::SetDP(int decimals) {
    if (decimals == m_dp)
        return;
    float v = GetFloat();
    m_dp = decimals;
    Set(v);
}

void CEditBaseGate::SetUnits(const char* units) {
    // The number is kept, not converted: 25 stays 25 under the new unit unless the limits change
    // it. A maximum given earlier through SetMinMax is replaced here, except for null units, which
    // leave it alone.
    float v = GetFloat();
    if (units) {
        m_units = QString::fromUtf8(units);
        m_max = inchUnits() ? 1000 : 3000;
    } else {
        m_units.clear();
    }
    Set(v);
}

void CEditBaseGate::SetMinMax(float minimum, float maximum) {
    m_min = minimum;
    m_max = maximum;
}

QString& CEditBaseGate::formatMessage(const char* format) {
    // Constraining two huge values yields the limits as Constrain really applies them, so the
    // message cannot drift from the check. The format must take a number and a string, twice.
    float hi = 1e30f;
    float lo = -1e30f;
    Constrain(&hi);
    Constrain(&lo);
    QByteArray u = m_units.toUtf8();
    m_error = EditRules::cformat(format, double(lo), u.constData(), double(hi), u.constData());
    return m_error;
}

QString& CEditAscanStart::GetErrorString() {
    return formatMessage("Please enter an A-scan Start between %1.1f%s and %1.1f%s");
}

QString& CEditAscanWidth::GetErrorString() {
    return formatMessage("Please enter an A-scan Width between %1.1f%s and %1.1f%s");
}

QString& CEditGateStart::GetErrorString() {
    return formatMessage("Please enter a Gate Start between %1.1f%s and %1.1f%s");
}

CEditGateWidth::CEditGateWidth(QWidget* parent) : CEditBaseGate(parent) {
    m_min = 0.1f;
}

QString& CEditGateWidth::GetErrorString() {
    return formatMessage("Please enter a Gate Width between %1.1f%s and %1.1f%s");
}

void CEditGateWidth::SetUnits(const char* units) {
    // The minimum must be set before the base call, which already constrains and shows the value
    // again.
    m_min = units && QByteArray(units) == "\"" ? 0.1f : 1.0f;
    CEditBaseGate::SetUnits(units);
}
