#pragma once
// "Axis %d Advanced Configuration": one manipulator axis's encoder connector, name, calibration pair,
// encoder inputs, direction and wiring, stall time, drive type, drive terms and limit type. OK stores
// them on the axis only when every value is valid; the caller then reconfigures the motor.
#include "setora/framework/CCfgDialog.h"

class CComboFloat;
class CComboMtrCtrl;
class CEditFloat;
class CEditLong;
class CEditShort;
class CUTContext;
class QAbstractButton;
class QLabel;
class QLineEdit;
class SpinButton;
class UTFn6;

class CDlgAdvScanner : public CCfgDialog {
    Q_OBJECT
public:
    enum : UINT {
        IDD = 12072,
        IDC_CONNECTOR = 11589,
        IDC_DRIVE_TYPE = 11710,
        IDC_STALL = 11711,
        IDC_TERM_P = 11712,
        IDC_TERM_I = 11713,
        IDC_TERM_D = 11586,
        IDC_TERM_D_SPIN = 11212,
        IDC_CALIB_DISTANCE = 11708,
        IDC_CALIB_COUNTS = 11709,
        IDC_NAME = 12057,
        IDC_SINGLE = 11687,
        IDC_DIFFERENTIAL = 11689,
        IDC_FORWARD = 11706,
        IDC_REVERSE = 11707,
        IDC_INVERT = 11705,
        IDC_UNITS = 12010,
        IDC_SIMPLE = 12131,
        IDC_DIRECTIONAL = 12132,
        IDC_MICRO_STEPS = 12239,
        IDC_LABEL_P = 12015,
        IDC_LABEL_I = 12016,
        IDC_LABEL_D = 12017,
    };

    CDlgAdvScanner(CUTContext* context, short axis, QWidget* parent = nullptr);

    BOOL OnInitDialog() override;
    // Validates every value in order; the first refusal keeps the dialog open and stores nothing.
    void OnOK();

protected:
    void accept() override { OnOK(); }

private:
    UTFn6* axis() const;
    bool stepDrive() const;

    CEditShort* m_editConnector = nullptr;
    CComboMtrCtrl* m_comboDrive = nullptr;
    CEditFloat* m_editStall = nullptr;
    CEditShort* m_editP = nullptr;
    CEditShort* m_editI = nullptr;
    CEditShort* m_editD = nullptr;
    SpinButton* m_spinD = nullptr;
    CEditFloat* m_editDistance = nullptr;
    CEditLong* m_editCounts = nullptr;
    QLineEdit* m_editName = nullptr;
    QAbstractButton* m_differential = nullptr;
    QAbstractButton* m_single = nullptr;
    QAbstractButton* m_forward = nullptr;
    QAbstractButton* m_reverse = nullptr;
    QAbstractButton* m_invert = nullptr;
    QAbstractButton* m_simple = nullptr;
    QAbstractButton* m_directional = nullptr;
    QLabel* m_units = nullptr;
    QLabel* m_labels[3] = {};
    CComboFloat* m_comboMicroSteps = nullptr;
    CUTContext* m_pContext;
    short m_nAxis;
    bool m_bStepDrive = false;
};
