#pragma once
// CDlgNormalizeAmp: picks a training area and the sides of the effect area (whole A-scans), then asks
// in dialog 140 for the peak detection mode and the threshold, for Normalize Amplitude (32839).
#include "CToolDialog.h"

class CEditThreshold;
class QComboBox;

class CDlgNormalizeAmp : public CToolDialog {
    Q_OBJECT
public:
    static constexpr UINT IDD = 140;
    static constexpr int IDC_MODE = 1040;
    static constexpr int IDC_THRESHOLD = 1041;
    static constexpr int IDC_THRESHOLD_SPIN = 1042;

    explicit CDlgNormalizeAmp(CTofdView* view);
    int DoModal() override;
    // Sets the threshold to 20, every time the dialog opens.
    BOOL OnInitDialog() override;
    // Reads the mode and the threshold (checked; out of range the dialog stays open).
    void OnOK();
    void OnCancel();

    CEditThreshold* m_editThreshold = nullptr;
    int m_nMode = 1;
    CFloatRect m_rectTraining;
    CFloatRect m_rectEffect;
    int16_t m_nThreshold = 20;

    QComboBox* modeBox() const { return m_pMode; }

protected:
    UINT ToolCommand() const override { return 32839; }

private:
    QComboBox* m_pMode = nullptr;
};
