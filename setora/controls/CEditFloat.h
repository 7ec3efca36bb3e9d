#pragma once
// A float edit whose limits, steps, decimals, units and message the owner sets with Init.
#include "CEditBase.h"

class CEditFloat : public CEditBase {
    Q_OBJECT
public:
    explicit CEditFloat(QWidget* parent = nullptr);
    using CEditBase::Constrain;
    using CEditBase::Set;

    CEditFloat& operator=(const CEditFloat& other);
    using CEditBase::Init;
    // (minimum, maximum, step, big step, error text, units): a step of 0 means 1 and fixes the decimals
    // shown, a big step of 0 means 100 x step; without an error text the range message is formed here.
    int Init(float minimum, float maximum, float step, float bigStep, const char* error = nullptr,
             const char* units = nullptr);
    void SetDP(int decimals) { m_dp = decimals; }
    int Set(float value) override;
    // Makes units the units text and shows the value.
    virtual int Set(float value, const char* units);
    int Constrain(float* value) override;
    void OnVScroll(UINT code, int position, QWidget* control) override;

    int decimals() const { return m_dp; }
    float step() const { return m_step; }
    float bigStep() const { return m_bigStep; }
    const QString& units() const { return m_units; }

private:
    int m_dp = 0;
    float m_min = 0;
    float m_max = 1000;
    float m_step = 1;
    float m_bigStep = 25;
    QString m_units;
};
