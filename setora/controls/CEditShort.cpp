/*
 * Implements the integer edits of both widths from one template. A scroll reads the value with
 * shown(), moves it with stepped() and writes it through Set, while Init and SetMinMax store the
 * bounds that Constrain applies. CEditVTPixel replaces Constrain and the scroll so that its pixel
 * step, kept in m_bigStep, governs both.
 */
#include "CEditShort.h"

#include <algorithm>
#include <limits>
#include <type_traits>

#include "EditRules.h"

namespace {

// The value after a scroll notification: one step of 1 or the big step, kept within the value's type.
template <typename T> T stepped(T value, int position, T bigStep) {
    // The sum is formed in long long so that it cannot wrap before the clamp: a short of 32700
    // plus 250 makes 32950, which becomes 32767.
    long long delta = static_cast<long long>(EditRules::stepDelta(position, 1, static_cast<float>(bigStep)));
    return static_cast<T>(
        std::clamp<long long>(value + delta, std::numeric_limits<T>::min(), std::numeric_limits<T>::max()));
}

template <typename T> void allowMinus(QString& allowed, T minimum, T maximum) {
    // The minus is added at most once, and later non-negative limits do not take it away.
    if ((minimum < 0 || maximum < 0) && !allowed.contains(QLatin1Char('-')))
        allowed += QLatin1Char('-');
}

} // namespace

template <typename T>
CEditInteger<T>::CEditInteger(QWidget* parent, T maximum) : CEditBase(parent), m_max(maximum) {
    m_allowed = QStringLiteral("0123456789");
}

template <typename T> void CEditInteger<T>::copyLimits(const CEditInteger& other) {
    CEditBase::operator=(other);
    m_min = other.m_min;
    m_max = other.m_max;
    m_bigStep = other.m_bigStep;
}

template <typename T> T CEditInteger<T>::shown() {
    if constexpr (std::is_same_v<T, short>)
        return GetShort();
    else
        return GetLong();
}

template <typename T> int CEditInteger<T>::Init(T minimum, T maximum, T bigStep, const char* error) {
    m_min = minimum;
    m_max = maximum;
    allowMinus(m_allowed, minimum, maximum);
    if (bigStep != 0)
        m_bigStep = bigStep;
    m_error = error ? QString::fromUtf8(error)
                    : EditRules::cformat("Please enter a value between %d and %d", int(m_min), int(m_max));
    return 1;
}

template <typename T> void CEditInteger<T>::SetMinMax(T minimum, T maximum) {
    m_min = minimum;
    m_max = maximum;
    // Constrain is virtual, so in CEditVTPixel this applies the pixel step too. The text is
    // rewritten only when Constrain returns nonzero.
    T c = shown();
    if (Constrain(&c))
        Set(c, nullptr);
}

template <typename T> int CEditInteger<T>::Constrain(T* value) {
    return EditRules::constrainInt(value, m_min, m_max);
}

template <typename T> void CEditInteger<T>::OnVScroll(UINT, int position, QWidget*) {
    Set(stepped(shown(), position, m_bigStep), nullptr);
}

// The template bodies live in this source, and the header declares both instantiations extern.
// Another width needs a line in both places.
template class CEditInteger<short>;
template class CEditInteger<LONG>;

CEditShort::CEditShort(QWidget* parent) : CEditInteger<short>(parent, 32000) {}

CEditShort& CEditShort::operator=(const CEditShort& other) {
    copyLimits(other);
    return *this;
}

CEditVTPixel::CEditVTPixel(QWidget* parent) : CEditShort(parent) {
    m_bigStep = 1;
}

void CEditVTPixel::SetStep(short step) {
    // The step is stored before Constrain runs, because Constrain passes it on to constrainPixel.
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
    // The size of position is ignored: 0 or less lowers the value by one pixel step, more raises
    // it. The sum is an int, so 32760 plus 16 is clamped to 32767 before narrowing.
    int v = GetShort() + (position <= 0 ? -m_bigStep : m_bigStep);
    Set(static_cast<short>(std::clamp(v, -32768, 32767)), nullptr);
}

CEditLong::CEditLong(QWidget* parent) : CEditInteger<LONG>(parent, 28) {}

CEditLong& CEditLong::operator=(const CEditLong& other) {
    copyLimits(other);
    return *this;
}
