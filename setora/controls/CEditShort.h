#pragma once
// Integer edits whose limits, big step and message the owner sets with Init: 16-bit (CEditShort, and the
// video-tracking pixel edit that snaps to a pixel step) and 32-bit (CEditLong).
#include "CEditBase.h"

// What the 16- and 32-bit edits share: the limits, big step and range message of one integer width, the
// reading of the shown value in that width, and the step of 1 or the big step on a scroll.
template <typename T> class CEditInteger : public CEditBase {
public:
    using CEditBase::Constrain;
    using CEditBase::Init;
    using CEditBase::Set;

    // (minimum, maximum, big step, error text): a negative limit allows "-"; a big step of 0 keeps the
    // current one; without an error text the range message is formed here.
    int Init(T minimum, T maximum, T bigStep = 0, const char* error = nullptr);
    // New limits; a shown value outside them is shown clamped. The message is not formed again.
    void SetMinMax(T minimum, T maximum);
    int Constrain(T* value) override;
    void OnVScroll(UINT code, int position, QWidget* control) override;

protected:
    CEditInteger(QWidget* parent, T maximum);
    void copyLimits(const CEditInteger& other);
    // The shown value read in this width.
    T shown();

    T m_min = 0;
    T m_max;
    T m_bigStep = 250;
};

extern template class CEditInteger<short>;
extern template class CEditInteger<LONG>;

class CEditShort : public CEditInteger<short> {
    Q_OBJECT
public:
    explicit CEditShort(QWidget* parent = nullptr);

    CEditShort& operator=(const CEditShort& other);

    short minimum() const { return m_min; }
    short maximum() const { return m_max; }
    short bigStep() const { return m_bigStep; }
};

class CEditVTPixel : public CEditShort {
    Q_OBJECT
public:
    explicit CEditVTPixel(QWidget* parent = nullptr);
    // The pixel step (at least 1); the shown value is snapped again and shown when that changes it.
    void SetStep(short step);
    int Constrain(short* value) override;
    void OnVScroll(UINT code, int position, QWidget* control) override;
};

class CEditLong : public CEditInteger<LONG> {
    Q_OBJECT
public:
    explicit CEditLong(QWidget* parent = nullptr);

    CEditLong& operator=(const CEditLong& other);
};
