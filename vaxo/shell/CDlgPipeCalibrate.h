#pragma once
// The pipe calibration of a polar scan: with the pipe radius, the positioner and probe heights and
// the calibration point distance typed in and the probe on the calibration point, Reset & Calibrate
// takes the current readings as the origin of the pipe model. The live readings of the linear and
// angular encoders, and once calibrated the probe's plate position, follow every 100 ms.
#include "shell/CDlgCalibrateBase.h"
#include "shell/CalibrateRules.h"

class CEditFloat;
class QPushButton;

class CDlgPipeCalibrate : public CDlgCalibrateBase {
    Q_OBJECT
public:
    static constexpr UINT IDD = 1211;
    enum : int {
        IDC_RADIUS = 1215,
        IDC_POSITIONER_HEIGHT = 1217,
        IDC_PROBE_HEIGHT = 1218,
        IDC_DISTANCE = 1054,
        IDC_LINEAR = 1058,
        IDC_ANGLE = 1059,
        IDC_POSITION = 1057,
        IDC_RESET = 1060,
        IDC_RESET_CALIBRATE = 1055,
        IDC_ACCEPT = 1056,
    };

    // map is not owned; the caller reads what it and its context hold afterwards.
    CDlgPipeCalibrate(CKivMapScan* map, QWidget* parent = nullptr);
    ~CDlgPipeCalibrate() override;

    BOOL OnInitDialog() override;
    BOOL OnCommand(UINT id, UINT code, QWidget* control) override;
    void OnReset();
    void OnResetCalibrate();

    const PipeCalibrateRules& rules() const { return m_rules; }

protected:
    bool tick(UINT id) override;
    void stopTimer() override { m_rules.Stop(); }
    QString linearText() const override { return m_rules.LinearText(); }
    QString angleText() const override { return m_rules.AngleText(); }
    QString positionText() const override { return m_rules.PositionText(); }

private:
    void showState();

    PipeCalibrateRules m_rules;
    CEditFloat* m_editRadius = nullptr;
    CEditFloat* m_editPositionerHeight = nullptr;
    CEditFloat* m_editProbeHeight = nullptr;
    CEditFloat* m_editDistance = nullptr;
    QPushButton* m_accept = nullptr;
};
