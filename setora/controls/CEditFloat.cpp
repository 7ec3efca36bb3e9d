/*
 * Shows, steps and bounds a float using the settings that Init stores. A scroll reads the shown
 * value, adds the delta from EditRules::stepDelta and goes back through Set, which passes the
 * decimals and units text to CEditBase. Constrain applies the same bounds on request.
 */
#include "CEditFloat.h"

#include "EditRules.h"

CEditFloat::CEditFloat(QWidget* parent) : CEditBase(parent) {
    m_allowed = QStringLiteral("0123456789-.");
}

CEditFloat& CEditFloat::operator=(const CEditFloat& other) {
    CEditBase::operator=(other);
    m_dp = other.m_dp;
    m_min = other.m_min;
    m_max = other.m_max;
    m_step = other.m_step;
    m_bigStep = other.m_bigStep;
    m_units = other.m_units;
    return *this;
}

int CEditFloat::Init(float minimum, float maximum, float step, float bigStep, const char* error,
                     const char* units) {
    m_min = minimum;
    m_max = maximum;
    // The step is settled first because the big step and the decimals derive from it: a step of
    // 0.5 with a big step of 0 gives 50.
    m_step = step == 0 ? 1 : step;
    m_bigStep = bigStep == 0 ? 100 * m_step : bigStep;
    m_dp = EditRules::decimalsOfStep(m_step);
    // Null keeps the earlier units, whereas Set(value, units) clears them on null.
    if (units)
        m_units = QString::fromUtf8(units);
    if (error) {
        m_error = QString::fromUtf8(error);
    } else {
        QByteArray u = m_units.toUtf8();
        m_error = EditRules::cformat("Please enter a value between %.*f%s and %.*f%s", m_dp, double(m_min),
                                     u.constData(), m_dp, double(m_max), u.constData());
    }
    return 1;
}

int CEditFloat::Set(float value) {
    return CEditBase::Set(value, m_dp, m_units.toUtf8().constData());
}

int CEditFloat::Set(float value, const char* units) {
    m_units = units ? QString::fromUtf8(units) : QString();
    return Set(value);
}

int CEditFloat::Constrain(float* value) {
    return EditRules::constrainFloat(value, 0, m_min, m_max);
}

void CEditFloat::OnVScroll(UINT, int position, QWidget*) {
    Set(GetFloat() + EditRules::stepDelta(position, m_step, m_bigStep));
}
