#pragma once
// CCfgTofdScanPage: the "Scan" page of TOFD and line-scan set-ups: the scan axis (its manipulator
// axis, start, end as a stop position or a length, step, encoder or free-run acquisition, direction),
// the nominal thickness, the live A-scan during a scan and, for stepped raster scans in the settings
// view, the index axis with its step and uni- or bi-directional pattern.
#include "setora/framework/CCfgPropertyPage.h"

#include "shell/TofdScanPageUndo.h"

class CComboScanAxis;
class CEditFloat;
class QCheckBox;
class QLabel;
class QPushButton;
class QRadioButton;
class SpinButton;

constexpr UINT IDD_TOFD_SCAN_PAGE = 200;
constexpr UINT IDS_VERY_LONG_SCAN = 62528;

class CCfgTofdScanPage : public CCfgPropertyPage {
    Q_OBJECT
public:
    explicit CCfgTofdScanPage(QWidget* parent = nullptr);
    ~CCfgTofdScanPage() override;

    // Moves the radio buttons' and check boxes' states to the members (bSave) or back.
    virtual BOOL DoDataExchange(BOOL bSaveAndValidate);
    BOOL OnInitDialog() override;
    BOOL OnSetActive() override;
    BOOL LoadContext() override;
    BOOL SaveContext() override;
    BOOL SetHelpText(UINT id) override;
    BOOL OnCommand(UINT id, UINT code, QWidget* control) override;

    void OnScanEndRelative();
    void OnScanEndAbsolute();
    // Shows the Invert box for manipulator axis n; with bInvert the axis's direction is flipped first.
    void UpdateEncoderDirection(int axis, BOOL bInvert);
    void ShowSlowAxisFields(BOOL bShow);
    void OnStepAxis();
    void OnReverseScan();
    void OnInvertEncoder();
    // The scan box (bIndex FALSE) or the index box changed: its axis number goes into the context.
    void OnSelchangeAxis(BOOL bIndex);

    // State the tests read.
    int GetEndMode() const { return m_nEndMode; }
    int GetScanMode() const { return m_nScanMode; }
    BOOL IsMotorised() const { return m_bMotorised; }
    int GetSlowShown() const { return m_nSlowShown; }

private:
    void build();
    QWidget* withSpin(CEditFloat* edit, int spinId, SpinButton** spin = nullptr);
    CUTContext* context() const;
    // Checks the radio button of the end mode, leaving the other buttons as the operator set them.
    void showEndMode();
    // Shows the value again with the manipulator axis's units.
    static void reshow(CEditFloat* edit, const char* units);

    CEditFloat* m_editStart = nullptr;
    CEditFloat* m_editEnd = nullptr;
    CEditFloat* m_editStep = nullptr;
    CEditFloat* m_editThickness = nullptr;
    CEditFloat* m_editIndexStart = nullptr;
    CEditFloat* m_editIndexEnd = nullptr;
    CEditFloat* m_editIndexStep = nullptr;
    CComboScanAxis* m_comboAxis = nullptr;
    CComboScanAxis* m_comboIndexAxis = nullptr;
    QRadioButton* m_radioStop = nullptr;
    QRadioButton* m_radioLength = nullptr;
    QRadioButton* m_radioEncoder = nullptr;
    QRadioButton* m_radioFreeRun = nullptr;
    QRadioButton* m_radioUniDir = nullptr;
    QRadioButton* m_radioBiDir = nullptr;
    QCheckBox* m_checkAscan = nullptr;
    QCheckBox* m_checkInvert = nullptr;
    QCheckBox* m_checkStep = nullptr;
    QLabel* m_labelStepAxis = nullptr;
    SpinButton* m_spinIndexStep = nullptr;
    SpinButton* m_spinIndexStart = nullptr;
    SpinButton* m_spinIndexEnd = nullptr;

    int m_nEndMode = 0;
    int m_nScanMode = 1;
    int m_nScanPattern = 1;
    BOOL m_bAscanDuringScan = 0;
    BOOL m_bMotorised = 0;
    int m_nSlowShown = -99;
    TofdScanPageUndo m_undo;
};
