#include "CEditShort.h"

#include <algorithm>
#include <limits>

#include "EditRules.h"

namespace {

// The value after a scroll notification: one step of 1 or the big step, kept within the value's type.
template <typename T> T stepped(T value, int position, T bigStep) {
    long long delta = static_cast<long long>(EditRules::stepDelta(position, 1, static_cast<float>(bigStep)));
    return static_cast<T>(
        std::clamp<long long>(value + delta, std::numeric_limits<T>::min(), std::numeric_limits<T>::max()));
}

template <typename T> void allowMinus(QString& allowed, T minimum, T maximum) {
    if ((minimum < 0 || maximum < 0) && !allowed.contains(QLatin1Char('-')))
        allowed += QLatin1Char('-');
}

} // namespace

CEditShort::CEditShort(QWidget* parent) : CEditBase(parent) {
    m_allowed = QStringLiteral("0123456789");
}

CEditShort& CEditShort::operator=(const CEditShort& other) {
    CEditBase::operator=(other);
    m_min = other.m_min;
    m_max = other.m_max;
    m_bigStep = other.m_bigStep;
    return *this;
}

int CEditShort::Init(short minimum, short maximum, short bigStep, const char* error) {
    m_min = minimum;
    m_max = maximum;
    allowMinus(m_allowed, minimum, maximum);
    if (bigStep != 0)
        m_bigStep = bigStep;
    m_error = error ? QString::fromUtf8(error)
                    : EditRules::cformat("Please enter a value between %d and %d", int(m_min), int(m_max));
    return 1;
}

void CEditShort::SetMinMax(short minimum, short maximum) {
    m_min = minimum;
    m_max = maximum;
    short v = GetShort();
    short c = v;
    if (Constrain(&c))
        Set(c, nullptr);
}

int CEditShort::Constrain(short* value) {
    return EditRules::constrainInt(value, m_min, m_max);
}

void CEditShort::OnVScroll(UINT, int position, QWidget*) {
    Set(stepped(GetShort(), position, m_bigStep), nullptr);
}

CEditVTPixel::CEditVTPixel(QWidget* parent) : CEditShort(parent) {
    m_bigStep = 1;
}

void CEditVTPixel::SetStep(short step) {
    m_bigStep = std::max<short>(step, 1);
    short v = GetShort();
    short c = v;
    Constrain(&c);
    if (c != v)
        Set(c, nullptr);
}

int CEditVTPixel::Constrain(short* value) {
    return EditRules::constrainPixel(value, m_bigStep, m_min, m_max);
}

void CEditVTPixel::OnVScroll(UINT, int position, QWidget*) {
    int v = GetShort() + (position <= 0 ? -m_bigStep : m_bigStep);
    Set(static_cast<short>(std::clamp(v, -32768, 32767)), nullptr);
}

CEditLong::CEditLong(QWidget* parent) : CEditBase(parent) {
    m_allowed = QStringLiteral("0123456789");
}

CEditLong& CEditLong::operator=(const CEditLong& other) {
    CEditBase::operator=(other);
    m_min = other.m_min;
    m_max = other.m_max;
    m_bigStep = other.m_bigStep;
    return *this;
}

int CEditLong::Init(LONG minimum, LONG maximum, LONG bigStep, const char* error) {
    m_min = minimum;
    m_max = maximum;
    allowMinus(m_allowed, minimum, maximum);
    if (bigStep != 0)
        m_bigStep = bigStep;
    m_error = error ? QString::fromUtf8(error)
                    : EditRules::cformat("Please enter a value between %d and %d", int(m_min), int(m_max));
    return 1;
}

void CEditLong::SetMinMax(LONG minimum, LONG maximum) {
    m_min = minimum;
    m_max = maximum;
    LONG c = GetLong();
    if (Constrain(&c))
        Set(c, nullptr);
}

int CEditLong::Constrain(LONG* value) {
    return EditRules::constrainInt(value, m_min, m_max);
}

void CEditLong::OnVScroll(UINT, int position, QWidget*) {
    Set(stepped(GetLong(), position, m_bigStep), nullptr);
}
