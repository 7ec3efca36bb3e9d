#pragma once
// CCfgDacPage: the settings page of the distance-amplitude correction curves: for the curve chosen in
// its curve box, the velocity (in m/s on single-channel set-ups, by type otherwise), the range units
// and up to 16 points of range and gain. New and Delete add and remove curves; the channel page opens
// it on a channel's curve or on a new one through the sheet's DAC curve number.
#include "setora/framework/CCfgPropertyPage.h"

class CComboDAC;
class CComboVelocity;
class CEditDacPnt;
class CEditGain;
class CEditGateStart;
class CEditVelocity;
class CUTDACCurve;
class QComboBox;
class QWidget;

constexpr UINT IDD_DAC_PAGE = 10219;

class CCfgDacPage : public CCfgPropertyPage {
    Q_OBJECT
public:
    explicit CCfgDacPage(QWidget* parent = nullptr);

    BOOL OnInitDialog() override;
    BOOL OnSetActive() override;
    BOOL OnApply() override;
    BOOL LoadContext() override;
    BOOL SaveContext() override;
    BOOL SetHelpText(UINT id) override;
    BOOL OnCommand(UINT id, UINT code, QWidget* control) override;

    void OnDacNew();
    void OnDacDelete();
    void OnSelchangeDacCurve();
    void OnSelchangeDacUnits();
    // Shows the range edits in a DACUnit (1 µs, 2 mm, 3 inch).
    void SetUnits(int dacUnit);

    // The curve number shown; 0 when none is selected.
    int selectedCurve() const;
    BOOL velocityAsNumber() const { return m_bVelocityAsNumber; }

private:
    void build();
    QWidget* buildPoints();
    // Refills the curve box and selects curve number n (none when it is not listed).
    void selectCurve(int n);
    void enableRow(int row, bool on);
    bool rowEnabled(int row) const;

    CEditVelocity* m_editVelocity = nullptr;
    QWidget* m_rowVelocity = nullptr;
    CComboVelocity* m_comboVelocity = nullptr;
    CEditDacPnt* m_editPoints = nullptr;
    CComboDAC* m_comboCurve = nullptr;
    QComboBox* m_comboUnits = nullptr;
    int m_nUnits = -1;
    CEditGateStart* m_editRange[16] = {};
    CEditGain* m_editGain[16] = {};
    QWidget* m_rowLabel[16] = {};
    BOOL m_bVelocityAsNumber = TRUE;
};
