#pragma once
// CCfgManipulatorPage: the settings page of a two-axis scanner, both axes side by side: the
// manipulator's name and number of axes, and per axis its live position, units, velocity,
// acceleration, hard limits with their lamps, position hold, jog, goto and preset buttons and the
// calibration and advanced dialogs. It loads and saves manipulator files. On a modal sheet (the scan
// views' set-up) there is no live read-out and the presets do nothing.
#include "ManipulatorLink.h"

#include "platform/RegisteredMessage.h"
#include "platform/TimerTable.h"
#include "setora/framework/CCfgPropertyPage.h"

class CComboScanUnits;
class CDynLed;
class CEditAxes;
class CEditAxisAccel;
class CEditAxisVel;
class QAbstractButton;
class QGroupBox;
class QLabel;
class QLineEdit;
class UTFn6;

constexpr UINT IDD_MANIPULATOR_PAGE = 12071;

class CCfgManipulatorPage : public CCfgPropertyPage {
    Q_OBJECT
public:
    enum : UINT {
        IDC_NUM_AXES = 11583,
        IDC_NAME = 11580,
        IDC_LOAD = 11982,
        IDC_SAVE = 12069,
    };
    // The controls of one axis, axis 1 first.
    struct AxisIds {
        int group, position, units, limits, fwdLamp, revLamp, velocity, accel, calibrate, advanced, hold, rev,
            fwd, gotoButton, preset;
    };
    static constexpr AxisIds kAxisIds[2] = {
        {12120, 11568, 11685, 11961, 11959, 11960, 11571, 11575, 11681, 11682, 11993, 11676, 11672, 11679,
         11680},
        {12121, 11569, 11686, 11962, 11963, 11964, 11572, 11576, 11683, 11684, 11994, 11678, 11674, 11688,
         11704},
    };

    explicit CCfgManipulatorPage(QWidget* parent = nullptr);
    ~CCfgManipulatorPage() override;

    BOOL OnInitDialog() override;
    BOOL OnSetActive() override;
    BOOL OnKillActive() override;
    BOOL LoadContext() override;
    BOOL SaveContext() override;
    BOOL OnCommand(UINT id, UINT code, QWidget* control) override;
    void OnTimer(UINT_PTR id);

    BOOL DoMove(int axis, int direction);
    void DoGoto(int axis);
    BOOL DoSet(int axis);
    void DoPosnHold(int axis);
    void DoLimits(int axis);
    void DoCalibrate(int axis);
    BOOL DoAdvanced(int axis);
    void DisplayPosition(int axis);
    void OnSelChangeAxisUnits(int axis);
    void OnLoadMotor();
    void OnSaveMotor();

    void UpdateAxes(int axes);
    void UpdateLimits();
    void UpdateHold();
    void InitPosnTimer();
    void KillPosnTimer();

    CMotor* motor() const { return m_link.Motor(); }
    CDlgMotorStop* stopDialog() const { return m_link.StopDialog(); }
    bool positionTimerRunning() const { return m_timers.isRunning(IDD_MANIPULATOR_PAGE); }

protected:
    void timerEvent(QTimerEvent* e) override;

private:
    struct AxisControls {
        QGroupBox* group = nullptr;
        QLabel* position = nullptr;
        CComboScanUnits* units = nullptr;
        QAbstractButton* limits = nullptr;
        CDynLed* fwdLamp = nullptr;
        CDynLed* revLamp = nullptr;
        CEditAxisVel* velocity = nullptr;
        CEditAxisAccel* accel = nullptr;
        QAbstractButton* hold = nullptr;
    };
    void build();
    QGroupBox* buildAxis(int i);
    UTFn6* axis(int i) const;
    QWidget* control(int id) const;
    bool modeless() const;
    static bool scanning();

    CEditAxes* m_editAxes = nullptr;
    QLineEdit* m_editName = nullptr;
    AxisControls m_axes[2];
    TimerTable m_timers;
    ManipulatorLink m_link;
};
