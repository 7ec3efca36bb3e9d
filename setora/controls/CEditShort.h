#pragma once
// Integer edits whose limits, big step and message the owner sets with Init: 16-bit (CEditShort, and the
// video-tracking pixel edit that snaps to a pixel step) and 32-bit (CEditLong).
#include "CEditBase.h"

class CEditShort : public CEditBase {
    Q_OBJECT
public:
    explicit CEditShort(QWidget* parent = nullptr);
    using CEditBase::Constrain;
    using CEditBase::Init;
    using CEditBase::Set;

    CEditShort& operator=(const CEditShort& other);
    // (minimum, maximum, big step, error text): a negative limit allows "-"; a big step of 0 keeps the
    // current one; without an error text the range message is formed here.
    int Init(short minimum, short maximum, short bigStep = 0, const char* error = nullptr);
    // New limits; a shown value outside them is shown clamped. The message is not formed again.
    void SetMinMax(short minimum, short maximum);
    int Constrain(short* value) override;
    void OnVScroll(UINT code, int position, QWidget* control) override;

    short minimum() const { return m_min; }
    short maximum() const { return m_max; }
    short bigStep() const { return m_bigStep; }

protected:
    short m_min = 0;
    short m_max = 32000;
    short m_bigStep = 250;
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

class CEditLong : public CEditBase {
    Q_OBJECT
public:
    explicit CEditLong(QWidget* parent = nullptr);
    using CEditBase::Constrain;
    using CEditBase::Init;
    using CEditBase::Set;

    CEditLong& operator=(const CEditLong& other);
    int Init(LONG minimum, LONG maximum, LONG bigStep = 0, const char* error = nullptr);
    void SetMinMax(LONG minimum, LONG maximum);
    int Constrain(LONG* value) override;
    void OnVScroll(UINT code, int position, QWidget* control) override;

private:
    LONG m_min = 0;
    LONG m_max = 28;
    LONG m_bigStep = 250;
};
