#pragma once
// CCfgEncScanPage: the "Scan" page of encoded and polar corrosion-map set-ups: the two scan axes
// (manipulator axis, start, finish, step), whether the scanner is encoded or polar (kept on save),
// the live A-scan during a scan, and the plate and pipe calibrations of polar scans.
#include "setora/framework/CCfgPropertyPage.h"

#include "shell/ScanAxisFields.h"
#include "shell/TofdScanPageUndo.h"

class CComboBase;
class QCheckBox;
class QPushButton;

constexpr UINT IDD_ENC_SCAN_PAGE = 248;

class CCfgEncScanPage : public CCfgPropertyPage {
    Q_OBJECT
public:
    enum : int {
        IDC_SCANNER_TYPE = 1237,
        IDC_X_START = 218,
        IDC_X_FINISH = 204,
        IDC_X_STEP = 207,
        IDC_X_AXIS = 228,
        IDC_Y_START = 222,
        IDC_Y_FINISH = 205,
        IDC_Y_STEP = 209,
        IDC_Y_AXIS = 230,
        IDC_ASCAN_DURING_SCAN = 1250,
        IDC_PLATE_CALIBRATE = 1033,
        IDC_PIPE_CALIBRATE = 1034,
    };

    explicit CCfgEncScanPage(QWidget* parent = nullptr);
    ~CCfgEncScanPage() override;

    virtual BOOL DoDataExchange(BOOL bSaveAndValidate);
    BOOL OnInitDialog() override;
    BOOL OnSetActive() override;
    BOOL LoadContext() override;
    BOOL SaveContext() override;
    BOOL SetHelpText(UINT id) override;
    BOOL OnCommand(UINT id, UINT code, QWidget* control) override;

    void OnSelchangeScanAxis();
    void OnSelchangeIndexAxis();
    void OnSelchangeScannerType();
    void OnButtonPlateCalibrate();
    void OnButtonPipeCalibrate();

private:
    void build();
    // Writes the chosen axis of box (scan axis n) into the context and loads the page again.
    void axisChanged(int scanAxis, CComboScanAxis* box);
    // Applies the page, then runs a calibration dialog on a new map-scan object of the context.
    template <class Dialog> void calibrate();

    ScanAxisFields m_x;
    ScanAxisFields m_y;
    CComboBase* m_comboScannerType = nullptr;
    QCheckBox* m_checkAscan = nullptr;
    QPushButton* m_buttonPlate = nullptr;
    QPushButton* m_buttonPipe = nullptr;
    BOOL m_bAscanDuringScan = 0;
    TofdScanPageUndo m_undo;
};
