#pragma once
// Gate and A-scan position edits: a float in the chosen distance or time unit with 0 to 3000 (1000 with
// the inch mark as units) on the grid of the decimals shown, and the four members that name what they hold.
#include "CEditBase.h"

class CEditBaseGate : public CEditBase {
    Q_OBJECT
public:
    explicit CEditBaseGate(QWidget* parent = nullptr);
    using CEditBase::Constrain;
    using CEditBase::Set;

    int Set(float value) override;
    int Constrain(float* value) override;
    void OnVScroll(UINT code, int position, QWidget* control) override;

    // Shows the value again with other decimals when they differ.
    virtual void SetDP(int decimals);
    // Units: the inch mark (a single '"') limits to 1000, any other text to 3000; null empties the units.
    virtual void SetUnits(const char* units);
    virtual void SetMinMax(float minimum, float maximum);

    int decimals() const { return m_dp; }
    const QString& units() const { return m_units; }
    float minimum() const { return m_min; }
    float maximum() const { return m_max; }

protected:
    bool inchUnits() const { return m_units == QLatin1String("\""); }
    // The grid unit Constrain rounds to.
    virtual double gridUnit() const;
    // The message of a member: its format filled with the actual limits and units.
    QString& formatMessage(const char* format);

    int m_dp = 1;
    QString m_units;
    float m_min = 0;
    float m_max = 3000;
};

class CEditAscanStart : public CEditBaseGate {
    Q_OBJECT
public:
    using CEditBaseGate::CEditBaseGate;
    QString& GetErrorString() override;
};

class CEditAscanWidth : public CEditBaseGate {
    Q_OBJECT
public:
    using CEditBaseGate::CEditBaseGate;
    QString& GetErrorString() override;

protected:
    double gridUnit() const override { return 0.1; }
};

class CEditGateStart : public CEditBaseGate {
    Q_OBJECT
public:
    using CEditBaseGate::CEditBaseGate;
    QString& GetErrorString() override;
};

class CEditGateWidth : public CEditBaseGate {
    Q_OBJECT
public:
    explicit CEditGateWidth(QWidget* parent = nullptr);
    QString& GetErrorString() override;
    // The minimum becomes 0.1 for the inch mark and 1 for any other text, then the base rule applies.
    void SetUnits(const char* units) override;
};
