#pragma once
// The validated edits bound to the hardware capabilities of their context: gain, PRF, pulse width,
// transmitter/receiver channel and pulser voltage. The limits are read anew at every Constrain; without a
// reachable capabilities record the capability limits are open (only the grid and fixed limits apply).
#include "EditRange.h"

class CEditGain : public EditFloatRange {
    Q_OBJECT
public:
    explicit CEditGain(QWidget* parent = nullptr);

protected:
    bool limits(float* lo, float* hi) const override;
    double gridFactor() const override { return 2; }
    int decimals() const override { return 1; }
    QString suffix() const override;
    QString message(float lo, float hi) const override;
};

class CEditPRF : public EditShortRange {
    Q_OBJECT
public:
    explicit CEditPRF(QWidget* parent = nullptr);

protected:
    bool limits(short* lo, short* hi) const override;
    short step() const override { return 10; }
    short bigStep() const override { return 500; }
    bool messageWithoutLimits() const override { return false; }
};

class CEditPulse : public EditShortRange {
    Q_OBJECT
public:
    explicit CEditPulse(QWidget* parent = nullptr);

protected:
    bool limits(short* lo, short* hi) const override;
};

class CEditTxRx : public EditShortRange {
    Q_OBJECT
public:
    explicit CEditTxRx(QWidget* parent = nullptr);
    // +1 for line-up and page-up, -1 for every other code; the position is ignored.
    void OnVScroll(UINT code, int position, QWidget* control) override;

protected:
    bool limits(short* lo, short* hi) const override;
};

class CEditVoltage : public EditShortRange {
    Q_OBJECT
public:
    explicit CEditVoltage(QWidget* parent = nullptr);
    int Constrain(short* value) override;

protected:
    bool limits(short* lo, short* hi) const override;
    short step() const override;
    short bigStep() const override { return static_cast<short>(10 * step()); }
};
