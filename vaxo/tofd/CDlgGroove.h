#pragma once
// CDlgGroove: the groove inspection tool (dialog 1218) for Analysis > Groove... (33044). The TOFD
// parameters come first (the embedded parameter tool), then a search area is picked in two corners,
// then the detection mode and threshold are set; the summary dialog lists the grooves found.
#include "CDlgTofd2of4.h"
#include "CToolDialog.h"

class CEditThreshold;
class QComboBox;

class CDlgGroove : public CToolDialog {
    Q_OBJECT
public:
    static constexpr UINT IDD = 1218;
    static constexpr UINT kCommand = 33044;
    static constexpr int IDC_MODE = 1040;
    static constexpr int IDC_THRESHOLD = 33056;
    static constexpr int IDC_THRESHOLD_SPIN = 1042;
    // The state that follows the accepted TOFD parameters.
    static constexpr int kParametersDone = 33054;
    static constexpr int kAreaFirst = 32815;
    static constexpr int kAreaSecond = 32816;

    explicit CDlgGroove(CTofdView* view);
    ~CDlgGroove() override;

    int DoModal() override;
    void NextStep() override;
    // Mode and level from the profile ("Groove"/"PeakMode", "Level").
    BOOL OnInitDialog() override;
    // The threshold (checked; out of range the dialog stays), then OK.
    void OnOK();
    // Writes the mode and the (unchecked) threshold to the profile; then closes with result.
    void OnDestroy(int result);

    QComboBox* modeBox() const { return m_pMode; }

    CEditThreshold* m_editThreshold = nullptr;
    int m_nMode = 0;
    CFloatRect m_rectSearch;
    CDlgTofd2of4 m_dlg2of4;
    int16_t m_nLevel = 10;

protected:
    UINT ToolCommand() const override { return kCommand; }

private:
    QComboBox* m_pMode = nullptr;
    bool m_bParametersDone = false;
};
