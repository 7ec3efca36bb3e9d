/*
 * Defines edits whose limits are constants or depend only on a mode held by the edit, so no
 * capabilities are needed to check them. Each class hands its allowed characters to its base and
 * answers limits, suffix and message from its own settings. The colour range and axis velocity
 * edits also carry a unit, which has to agree with the text they show.
 */
#include "CEditFixed.h"

#include "CfgContext.h"
#include "EditRules.h"

using EditRules::cformat;

namespace {

// Returning true tells the caller that limits exist, so these edits are bounded even without a
// context. The pointer type selects the overload, which lets the callers pass plain integer
// constants.
bool fixed(short* lo, short* hi, short a, short b) {
    *lo = a;
    *hi = b;
    return true;
}

bool fixed(float* lo, float* hi, float a, float b) {
    *lo = a;
    *hi = b;
    return true;
}

// Neither set has a minus sign, in keeping with limits that never go below 0.
const char* const Digits = "0123456789";
const char* const DigitsPoint = "0123456789.";

} // namespace

CEditAxes::CEditAxes(QWidget* parent)
    : EditShortRange(parent, Digits, "Please enter a Axis between %d and %d") {}
bool CEditAxes::limits(short* lo, short* hi) const {
    return fixed(lo, hi, 1, 4);
}

CEditColours::CEditColours(QWidget* parent)
    : EditShortRange(parent, Digits, "Please enter Colours between %d and %d") {}
bool CEditColours::limits(short* lo, short* hi) const {
    return fixed(lo, hi, 1, 32);
}

CEditDacPnt::CEditDacPnt(QWidget* parent)
    : EditShortRange(parent, DigitsPoint, "Please enter DAC Points between %d and %d") {}
bool CEditDacPnt::limits(short* lo, short* hi) const {
    return fixed(lo, hi, 1, 16);
}

CEditThreshold::CEditThreshold(QWidget* parent)
    : EditShortRange(parent, Digits, "Please enter a threshold level between %d%% and %d%%", " %",
                     Stepping::ByPosition) {}
bool CEditThreshold::limits(short* lo, short* hi) const {
    return fixed(lo, hi, 1, 100);
}

CEditDelay::CEditDelay(QWidget* parent) : EditFloatRange(parent, DigitsPoint, 0.1f, 5) {}
bool CEditDelay::limits(float* lo, float* hi) const {
    return fixed(lo, hi, 0, 199.99f);
}
QString CEditDelay::suffix() const {
    // The micro sign is not ASCII, so the literal is decoded explicitly as UTF-8.
    return QString::fromUtf8(" µs");
}
QString CEditDelay::message(float lo, float hi) const {
    return cformat("Please enter a Probe Delay between %1.0fµs and %1.0fµs", double(lo), double(hi));
}

CEditDiscrim::CEditDiscrim(QWidget* parent) : EditFloatRange(parent, DigitsPoint, 0.1f, 1) {}
bool CEditDiscrim::limits(float* lo, float* hi) const {
    return fixed(lo, hi, 0, 9.9f);
}
QString CEditDiscrim::suffix() const {
    return QStringLiteral("mm");
}
QString CEditDiscrim::message(float lo, float hi) const {
    return cformat("Please enter a Discriminator between %1.0fmm and %1.0fmm", double(lo), double(hi));
}

CEditVelocity::CEditVelocity(QWidget* parent) : EditFloatRange(parent, Digits, 1, 50) {}
bool CEditVelocity::limits(float* lo, float* hi) const {
    return fixed(lo, hi, 100, 9999);
}
QString CEditVelocity::suffix() const {
    return QStringLiteral(" m/s");
}
QString CEditVelocity::message(float lo, float hi) const {
    return cformat("Please enter a Velocity between %1.0fm/s and %1.0fm/s", double(lo), double(hi));
}

CEditColRange::CEditColRange(QWidget* parent) : EditFloatRange(parent, DigitsPoint, 1, 5) {}

// Builds the text itself because number format and unit both depend on the mode: 50 gives "50 %"
// in mode 0, 12.3 gives "12.3 mm" in mode 1, and 2.5 gives 2.50 with an inch mark in every other
// mode. As in the base, 0 is returned when the value was clamped.
int CEditColRange::Set(float value) {
    int clamped = Constrain(&value);
    QString text;
    if (m_mode == 0)
        text = cformat("%.0f %%", double(value));
    else if (m_mode == 1)
        text = cformat("%.1f mm", double(value));
    else
        text = cformat("%.2f \"", double(value));
    showText(text);
    return clamped == 0 ? 1 : 0;
}

// Only the mode and the step change; the text keeps its old unit and number until the next Set.
void CEditColRange::SetUnits(int mode) {
    m_mode = mode;
    m_step = mode == 0 ? 1.0f : 0.1f;
}

bool CEditColRange::limits(float* lo, float* hi) const {
    return fixed(lo, hi, 0, m_mode == 0 ? 100 : 999.9f);
}
double CEditColRange::gridFactor() const {
    // The factors 1, 10 and 100 match the 0, 1 and 2 decimals that Set prints, so the text shows
    // the constrained value without further rounding.
    return m_mode == 0 ? 1 : m_mode == 1 ? 10 : 100;
}
int CEditColRange::decimals() const {
    return m_mode == 0 ? 0 : m_mode == 1 ? 1 : 2;
}
QString CEditColRange::suffix() const {
    // Empty because Set already writes the unit into the text.
    return {};
}
QString CEditColRange::message(float lo, float hi) const {
    if (m_mode == 0)
        return cformat("Please enter a range between %1.0f%% and %1.0f%%", double(lo), double(hi));
    if (m_mode == 1)
        return cformat("Please enter a range between %1.1fmm and %1.1fmm", double(lo), double(hi));
    return cformat("Please enter a range between %1.2f\" and %1.2f\"", double(lo), double(hi));
}

CEditAxisVel::CEditAxisVel(QWidget* parent) : EditFloatRange(parent, Digits, 1, 10) {}

// The base copies just the text, so the unit has to be copied too; otherwise the next Set would
// put this control's old unit behind the copied number.
CEditAxisVel& CEditAxisVel::operator=(const CEditAxisVel& other) {
    CEditBase::operator=(other);
    m_unit = other.m_unit;
    return *this;
}

void CEditAxisVel::SetUnits(AxisUnit axisUnit) {
    // The number is read before the unit changes and is then shown with the new suffix. It is
    // relabelled, not converted: 25 stays 25.
    float v = GetFloat();
    m_unit = axisUnit;
    Set(v);
}

bool CEditAxisVel::limits(float* lo, float* hi) const {
    return fixed(lo, hi, 0, 250);
}
QString CEditAxisVel::suffix() const {
    // A unit of 0 shows the bare number, without a lone "/s" behind it.
    if (m_unit == 0)
        return {};
    return QLatin1Char(' ') + Cfg::axisUnitsText(m_unit) + QStringLiteral("/s");
}
QString CEditAxisVel::message(float lo, float hi) const {
    // The %s fields need UTF-8 C strings, and u keeps the bytes alive while both pointers are in
    // use.
    QByteArray u = Cfg::axisUnitsText(m_unit).toUtf8();
    return cformat("Please enter a Velocity between %1.0f%s/s and %1.0f%s/s", double(lo), u.constData(),
                   double(hi), u.constData());
}

QString CEditAxisAccel::suffix() const {
    return QLatin1Char(' ') + Cfg::axisUnitsText(m_unit) + QString::fromUtf8("/s²");
}
QString CEditAxisAccel::message(float lo, float hi) const {
    QByteArray u = Cfg::axisUnitsText(m_unit).toUtf8();
    return cformat("Please enter an Acceleration between %1.0f%s/s² and %1.0f%s/s²", double(lo),
                   u.constData(), double(hi), u.constData());
}
