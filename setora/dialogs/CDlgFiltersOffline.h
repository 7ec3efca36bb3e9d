#pragma once
// CDlgFiltersOffline: "Offline Filters", the choice of a digital filter for the A-scan samples
// (characteristic, pass band, order and cut-off frequency in kHz), designed at once as a recursive filter
// at the sampling rate of the main window's live A-scan bar. The owner reads the public members after the
// dialog ends; a negative order says it was closed with Close.
#include "setora/framework/CCfgDialog.h"

class CComboBase;
class CEditFloat;
class SpinButton;

class CDlgFiltersOffline : public CCfgDialog {
    Q_OBJECT
public:
    enum : UINT {
        IDD = 12206,
        IDC_FILTER = 12240,
        IDC_ORDER = 12241,
        IDC_PASS = 12242,
        IDC_FREQUENCY = 12243,
        IDC_FREQUENCY_SPIN = 11210,
    };
    static constexpr int kMaxCoefficients = 128;

    explicit CDlgFiltersOffline(QWidget* parent = nullptr);

    BOOL OnInitDialog() override;
    // Reads the controls and designs the filter; the design is kept only when it is valid.
    void OnApply();
    void OnCancel();
    BOOL OnCommand(UINT id, UINT code, QWidget* control) override;
    void OnVScroll(UINT code, int position, QWidget* control) override;

    // The design: order (negative after Close), characteristic plus pass band as the designer takes
    // them, cut-off in kHz, cut-off over the sampling rate, gain and coefficients (order + 1 and order).
    int m_nOrder = 0;
    int m_nFlags = 0;
    float m_fFrequency = 50.0f;
    double m_dCorner = 0;
    double m_dGain = 1.0;
    double m_dXCoeffs[kMaxCoefficients] = {};
    double m_dYCoeffs[kMaxCoefficients] = {};

protected:
    void reject() override { OnCancel(); }
    void accept() override { OnApply(); }

private:
    CComboBase* m_pFilter = nullptr;
    CComboBase* m_pPass = nullptr;
    CComboBase* m_pOrder = nullptr;
    CEditFloat* m_pFrequency = nullptr;
    SpinButton* m_pSpin = nullptr;
};
