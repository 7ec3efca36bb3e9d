#pragma once
// CCfgScannerPage: the scanner settings page that shows one manipulator axis at a time: the
// manipulator's name and number of axes, the axis's velocity, acceleration and units, its live
// position and limit-switch lamps, and the buttons that jog, drive, preset, toggle hard limits and
// position hold, and open the calibration and advanced dialogs. It loads and saves manipulator
// files (".man") for both manipulator pages.
#include "ManipulatorLink.h"

#include "platform/RegisteredMessage.h"
#include "platform/TimerTable.h"
#include "setora/framework/CCfgPropertyPage.h"

class CComboScanAxis;
class CComboScanUnits;
class CDynLed;
class CEditAxes;
class CEditAxisAccel;
class CEditAxisVel;
class QAbstractButton;
class QLabel;
class QLineEdit;
class UTFn15;
class UTFn6;

constexpr UINT IDD_SCANNER_PAGE = 11671;

class CCfgScannerPage : public CCfgPropertyPage {
    Q_OBJECT
public:
    enum : UINT {
        IDC_LAMP_HIGH = 11960,
        IDC_LAMP_LOW = 11959,
        IDC_AXIS = 11644,
        IDC_UNITS = 11685,
        IDC_NUM_AXES = 11583,
        IDC_VELOCITY = 11571,
        IDC_ACCEL = 11575,
        IDC_NAME = 11580,
        IDC_POSITION = 11568,
        IDC_REV_FAST = 11677,
        IDC_REV_SLOW = 11676,
        IDC_FWD_SLOW = 11672,
        IDC_FWD_FAST = 11675,
        IDC_GOTO = 11679,
        IDC_SET = 11680,
        IDC_LIMITS = 11961,
        IDC_HOLD = 11993,
        IDC_CALIBRATE = 11681,
        IDC_ADVANCED = 11682,
        IDC_LOAD = 11982,
        IDC_SAVE = 12069,
    };

    explicit CCfgScannerPage(QWidget* parent = nullptr);
    ~CCfgScannerPage() override;

    // Reads a manipulator file into manip; FALSE (manip unchanged) when it cannot be opened, is
    // shorter than its header, is of a later version or its record does not load.
    static BOOL LoadMotor(const QString& path, UTFn15* manip);
    // Writes manip as a manipulator file, beside the old one and then renamed over it; FALSE when it
    // could not be written (the old file then stays).
    static BOOL SaveMotor(const QString& path, const UTFn15& manip);

    BOOL OnInitDialog() override;
    BOOL OnSetActive() override;
    BOOL OnKillActive() override;
    BOOL LoadContext() override;
    BOOL SaveContext() override;
    BOOL OnCommand(UINT id, UINT code, QWidget* control) override;
    void OnTimer(UINT_PTR id);

    void DoMove(int speed);
    void OnButtonGoto();
    void OnButtonSet();
    void OnLimits();
    void OnHold();
    void OnCalibrate();
    void OnAxisAdvanced();
    void OnSelChangeScannerAxis();
    void OnLoad();
    void OnSaveMotor();

    short currentAxis() const { return m_nCurAxis; }
    CMotor* motor() const { return m_link.Motor(); }
    CDlgMotorStop* stopDialog() const { return m_link.StopDialog(); }
    bool positionTimerRunning() const { return m_timers.isRunning(IDD_SCANNER_PAGE); }

protected:
    void timerEvent(QTimerEvent* e) override;

private:
    void build();
    UTFn6* axis() const;
    void updateLimits();
    void updateHold();
    void startTimer();
    void stopTimer();

    CDynLed* m_ledHigh = nullptr;
    CDynLed* m_ledLow = nullptr;
    CComboScanAxis* m_comboAxis = nullptr;
    CComboScanUnits* m_comboUnits = nullptr;
    CEditAxes* m_editAxes = nullptr;
    CEditAxisVel* m_editVelocity = nullptr;
    CEditAxisAccel* m_editAccel = nullptr;
    QLineEdit* m_editName = nullptr;
    QLabel* m_position = nullptr;
    QAbstractButton* m_limits = nullptr;
    QAbstractButton* m_hold = nullptr;
    short m_nCurAxis = 0;
    TimerTable m_timers;
    ManipulatorLink m_link;
};
