#pragma once
// Shared shape of the validated edits whose limits, grid, suffix, steps and message are fixed by their
// class or read from the capabilities: each member says only what differs.
#include "CEditBase.h"

// A 16-bit edit with limits from limits(), a fixed suffix and a message formed from the limits.
class EditShortRange : public CEditBase {
    Q_OBJECT
public:
    using CEditBase::Constrain;
    using CEditBase::Set;
    // The suffix is the class's own; the one given is ignored when the class fixes one.
    int Set(short value, const char* suffix) override;
    int Constrain(short* value) override;
    QString& GetErrorString() override;
    void OnVScroll(UINT code, int position, QWidget* control) override;

protected:
    enum class Stepping {
        ByPosition, // p >= 2 big step, p = 1 step, p = 0 or -1 minus step, p <= -2 minus big step
        Unit,       // -1 for p <= 0, +1 for p >= 1
    };
    EditShortRange(QWidget* parent, const char* allowed, const char* format, const char* suffix = nullptr,
                   Stepping stepping = Stepping::Unit);
    // The limits Constrain applies; FALSE leaves them open (no capabilities record).
    virtual bool limits(short* lo, short* hi) const = 0;
    virtual short step() const { return 1; }
    virtual short bigStep() const { return 10; }
    // Whether the message is formed again without the limits being known.
    virtual bool messageWithoutLimits() const { return true; }

    const char* m_format;
    const char* m_suffix;
    Stepping m_stepping;
};

// A float edit with limits from limits(), an optional grid, fixed decimals and suffix, and a message
// formed from the limits.
class EditFloatRange : public CEditBase {
    Q_OBJECT
public:
    using CEditBase::Constrain;
    using CEditBase::Set;
    int Set(float value) override;
    int Constrain(float* value) override;
    QString& GetErrorString() override;
    void OnVScroll(UINT code, int position, QWidget* control) override;

protected:
    EditFloatRange(QWidget* parent, const char* allowed, float step, float bigStep);
    virtual bool limits(float* lo, float* hi) const = 0;
    // 1 / grid unit; 0 for no grid.
    virtual double gridFactor() const = 0;
    virtual int decimals() const = 0;
    virtual QString suffix() const = 0;
    // The message filled with the actual limits.
    virtual QString message(float lo, float hi) const = 0;

    float m_step;
    float m_bigStep;
};
