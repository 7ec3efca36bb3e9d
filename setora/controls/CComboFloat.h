#pragma once
// Lists whose value is a frequency read from the item text: digitiser frequencies and the high-pass,
// low-pass and smoothing filters, whose frequencies scale with the digitiser frequency chosen.
#include "CComboBase.h"
#include "CfgContext.h"

class CComboFloat : public CComboBase {
    Q_OBJECT
public:
    using CComboBase::CComboBase;
    using CComboBase::Get;
    using CComboBase::Set;
    // The number that starts at the first of "0123456789.+-" in the selected text (0 for "Disabled"
    // and "Broadband"); nothing written when nothing is selected.
    virtual BOOL Get(float* value, int validate);
    // Selects the nearest item; 0 for an empty list.
    virtual BOOL Set(float value);

protected:
    QList<double> itemFrequencies() const;
};

class CComboDigFreq : public CComboFloat {
    Q_OBJECT
public:
    using CComboFloat::CComboFloat;
    using CComboFloat::Get;
    int Init() override;
    // The item data (Hz) in MHz; 0 when nothing is selected.
    BOOL Get(float* value, int validate) override;
};

// A filter list filled from the capabilities with Init(f), f the digitiser frequency in MHz (or 0).
class CComboFilter : public CComboFloat {
    Q_OBJECT
public:
    using CComboFloat::Init;
    virtual int Init(float digFreq);
    int Init() override { return Init(0.0f); }

protected:
    CComboFilter(QWidget* parent, Cfg::Filter filter) : CComboFloat(parent), m_filter(filter) {}

private:
    Cfg::Filter m_filter;
};

class CComboHPF : public CComboFilter {
    Q_OBJECT
public:
    explicit CComboHPF(QWidget* parent = nullptr) : CComboFilter(parent, Cfg::Filter::HighPass) {}
};

class CComboLPF : public CComboFilter {
    Q_OBJECT
public:
    explicit CComboLPF(QWidget* parent = nullptr) : CComboFilter(parent, Cfg::Filter::LowPass) {}
};

class CComboRFF : public CComboFilter {
    Q_OBJECT
public:
    explicit CComboRFF(QWidget* parent = nullptr) : CComboFilter(parent, Cfg::Filter::Rect) {}
};
