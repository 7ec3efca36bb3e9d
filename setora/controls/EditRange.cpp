/*
 * Clamps, words the range message and steps the short and float edits, asking the subclass for
 * what differs. Constrain fetches the limits afresh on each call, and GetErrorString sends extreme
 * values through that same clamp, so the message quotes the range being enforced. A scroll reads
 * the current number, adds a step and hands the sum to Set.
 */
#include "EditRange.h"

#include <algorithm>
#include <limits>

#include "EditRules.h"

EditShortRange::EditShortRange(QWidget* parent, const char* allowed, const char* format, const char* suffix,
                               Stepping stepping)
    : CEditBase(parent), m_format(format), m_suffix(suffix), m_stepping(stepping) {
    m_allowed = QString::fromLatin1(allowed);
}

int EditShortRange::Set(short value, const char* suffix) {
    return CEditBase::Set(value, m_suffix ? m_suffix : suffix);
}

int EditShortRange::Constrain(short* value) {
    short lo = 0;
    short hi = 0;
    if (!limits(&lo, &hi))
        return 0;
    return EditRules::constrainInt(value, lo, hi);
}

QString& EditShortRange::GetErrorString() {
    short lo = 0;
    short hi = 0;
    if (!limits(&lo, &hi) && !messageWithoutLimits())
        return m_error;
    // With limits of 0 and 250 these extremes come back as 250 and 0; with the limits unknown they
    // stay as they are and are printed so.
    short top = 32767;
    short bottom = -32767;
    Constrain(&top);
    Constrain(&bottom);
    m_error = EditRules::cformat(m_format, int(bottom), int(top));
    return m_error;
}

void EditShortRange::OnVScroll(UINT, int position, QWidget*) {
    int delta = 0;
    if (m_stepping == Stepping::Unit)
        delta = position <= 0 ? -step() : step();
    else
        delta = static_cast<int>(EditRules::stepDelta(position, step(), bigStep()));
    // The sum is formed as int, so a step up from 32767 stays there instead of wrapping to a
    // negative short.
    int v = std::clamp(GetShort() + delta, -32768, 32767);
    Set(static_cast<short>(v), nullptr);
}

EditFloatRange::EditFloatRange(QWidget* parent, const char* allowed, float step, float bigStep)
    : CEditBase(parent), m_step(step), m_bigStep(bigStep) {
    m_allowed = QString::fromLatin1(allowed);
}

int EditFloatRange::Set(float value) {
    return CEditBase::Set(value, decimals(), suffix().toUtf8().constData());
}

int EditFloatRange::Constrain(float* value) {
    // The result of limits() is not checked: bounds it leaves unwritten stay at the full float
    // range, and the grid rounding still applies.
    float lo = -std::numeric_limits<float>::max();
    float hi = std::numeric_limits<float>::max();
    limits(&lo, &hi);
    return EditRules::constrainFloat(value, gridFactor(), lo, hi);
}

QString& EditFloatRange::GetErrorString() {
    float top = 1e30f;
    float bottom = -1e30f;
    Constrain(&top);
    Constrain(&bottom);
    m_error = message(bottom, top);
    return m_error;
}

void EditFloatRange::OnVScroll(UINT, int position, QWidget*) {
    Set(GetFloat() + EditRules::stepDelta(position, m_step, m_bigStep));
}
