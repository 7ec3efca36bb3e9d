#pragma once
// CCfgPeScanPage: the "Scan" page of pulse-echo set-ups: the primary and secondary scan axes, the
// over-shoot and uni- or bi-directional pattern of the manipulator axis behind the primary axis, and
// the plate thickness and weld centre line of the geometry.
#include "setora/framework/CCfgPropertyPage.h"

#include "shell/ScanAxisFields.h"

class CEditFloat;
class QComboBox;
class QRadioButton;

constexpr UINT IDD_PE_SCAN_PAGE = 133;

class CCfgPeScanPage : public CCfgPropertyPage {
    Q_OBJECT
public:
    enum : int {
        IDC_X_START = 1171,
        IDC_X_END = 1163,
        IDC_X_STEP = 1165,
        IDC_X_AXIS = 1175,
        IDC_Y_START = 1173,
        IDC_Y_END = 1164,
        IDC_Y_STEP = 1166,
        IDC_Y_AXIS = 1176,
        IDC_GEOMETRY = 1198,
        IDC_OVERSHOOT = 1180,
        IDC_UNI_DIR = 1192,
        IDC_BI_DIR = 1191,
        IDC_THICKNESS = 1193,
        IDC_WELD = 1195,
    };

    explicit CCfgPeScanPage(QWidget* parent = nullptr);
    ~CCfgPeScanPage() override;

    virtual BOOL DoDataExchange(BOOL bSaveAndValidate);
    BOOL OnInitDialog() override;
    BOOL LoadContext() override;
    BOOL SaveContext() override;
    BOOL OnCommand(UINT id, UINT code, QWidget* control) override;

private:
    void build();

    ScanAxisFields m_x;
    ScanAxisFields m_y;
    QComboBox* m_comboGeometry = nullptr;
    CEditFloat* m_editOvershoot = nullptr;
    CEditFloat* m_editThickness = nullptr;
    CEditFloat* m_editWeld = nullptr;
    QRadioButton* m_radioUniDir = nullptr;
    QRadioButton* m_radioBiDir = nullptr;
    int m_nGeometry = 0;
    int m_nScanPattern = 0;
};
