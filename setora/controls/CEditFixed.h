/*
 * Declares number edits that share their behaviour through two bases and differ in what they
 * override. The classes on EditShortRange supply just their limits. Those directly on
 * EditFloatRange add a grid factor, a decimal count, a suffix and a range message, and
 * CEditAxisAccel reuses most of CEditAxisVel. Bounds come back through two pointers, with a bool
 * as the result. CEditColRange and the axis edits also hold a mode or unit, changed through
 * SetUnits.
 */
#pragma once
// The validated edits whose limits are fixed by their class: axis number, colour count, DAC points,
// threshold, probe delay, discriminator, velocity, colour range, axis velocity and acceleration.
#include "EditRange.h"
#include "outside/corvat/UTTypes.h"

class CEditAxes : public EditShortRange {
    Q_OBJECT
public:
    explicit CEditAxes(QWidget* parent = nullptr);

protected:
    bool limits(short* lo, short* hi) const override;
};

class CEditColours : public EditShortRange {
    Q_OBJECT
public:
    explicit CEditColours(QWidget* parent = nullptr);

protected:
    bool limits(short* lo, short* hi) const override;
};

class CEditDacPnt : public EditShortRange {
    Q_OBJECT
public:
    explicit CEditDacPnt(QWidget* parent = nullptr);

protected:
    bool limits(short* lo, short* hi) const override;
};

class CEditThreshold : public EditShortRange {
    Q_OBJECT
public:
    explicit CEditThreshold(QWidget* parent = nullptr);

protected:
    bool limits(short* lo, short* hi) const override;
};

class CEditDelay : public EditFloatRange {
    Q_OBJECT
public:
    explicit CEditDelay(QWidget* parent = nullptr);

protected:
    bool limits(float* lo, float* hi) const override;
    // 100 pairs with the two decimals below, as 10 pairs with one decimal in CEditDiscrim; change
    // both together if grid and shown text are to agree.
    double gridFactor() const override { return 100; }
    int decimals() const override { return 2; }
    QString suffix() const override;
    QString message(float lo, float hi) const override;
};

class CEditDiscrim : public EditFloatRange {
    Q_OBJECT
public:
    explicit CEditDiscrim(QWidget* parent = nullptr);

protected:
    bool limits(float* lo, float* hi) const override;
    double gridFactor() const override { return 10; }
    int decimals() const override { return 1; }
    QString suffix() const override;
    QString message(float lo, float hi) const override;
};

class CEditVelocity : public EditFloatRange {
    Q_OBJECT
public:
    explicit CEditVelocity(QWidget* parent = nullptr);

protected:
    bool limits(float* lo, float* hi) const override;
    // 0 here, not the 1 that ten to the power of zero decimals would give, so the pattern of the
    // two classes above does not carry over.
    double gridFactor() const override { return 0; }
    int decimals() const override { return 0; }
    QString suffix() const override;
    QString message(float lo, float hi) const override;
};

// Colour range in percent (mode 0), millimetres (1) or inches (2).
class CEditColRange : public EditFloatRange {
    Q_OBJECT
public:
    explicit CEditColRange(QWidget* parent = nullptr);
    using EditFloatRange::Set;
    // Declaring Set here would hide the base overloads; the using-declaration keeps them callable.
    int Set(float value) override;
    void SetUnits(int mode);
    int units() const { return m_mode; }

protected:
    bool limits(float* lo, float* hi) const override;
    double gridFactor() const override;
    int decimals() const override;
    QString suffix() const override;
    QString message(float lo, float hi) const override;

private:
    int m_mode = 0;
};

// Axis velocity and acceleration in the axis unit per second (squared).
class CEditAxisVel : public EditFloatRange {
    Q_OBJECT
public:
    explicit CEditAxisVel(QWidget* parent = nullptr);
    // QObject disables copying, so no assignment would be generated for this class. A member added
    // later is copied only if this operator does it.
    CEditAxisVel& operator=(const CEditAxisVel& other);
    // Reads the shown value, stores the unit and shows the value again.
    void SetUnits(AxisUnit axisUnit);
    int axisUnit() const { return m_unit; }

protected:
    bool limits(float* lo, float* hi) const override;
    double gridFactor() const override { return 0; }
    int decimals() const override { return 0; }
    QString suffix() const override;
    QString message(float lo, float hi) const override;

    // Protected, so that CEditAxisAccel can read the unit in its own suffix and message.
    int m_unit = 0;
};

// Limits, grid factor, decimals and SetUnits come from CEditAxisVel, so changing the velocity
// limits changes those of acceleration as well.
class CEditAxisAccel : public CEditAxisVel {
    Q_OBJECT
public:
    using CEditAxisVel::CEditAxisVel;

protected:
    QString suffix() const override;
    QString message(float lo, float hi) const override;
};
