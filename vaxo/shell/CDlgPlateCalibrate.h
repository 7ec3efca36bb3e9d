#pragma once
// The plate calibration of a polar scan: the probe is set on a first and a second datum point, the
// distance between them is typed in, and the map-scan object derives the plate model from the
// readings shown at the second point. The live readings of the linear and angular encoders, and
// once calibrated the probe's plate position, follow every 100 ms.
#include "shell/CDlgCalibrateBase.h"
#include "shell/CalibrateRules.h"

class CEditFloat;
class QPushButton;

class CDlgPlateCalibrate : public CDlgCalibrateBase {
    Q_OBJECT
public:
    static constexpr UINT IDD = 188;
    enum : int {
        IDC_LINEAR = 1210,
        IDC_ANGLE = 1047,
        IDC_LENGTH = 1212,
        IDC_POSITION = 1214,
        IDC_FIRST_DATUM = 1043,
        IDC_SECOND_DATUM = 1044,
        IDC_CALIBRATE = 1213,
        IDC_ACCEPT = 1216,
    };

    // map is not owned; the caller reads what it and its context hold afterwards.
    CDlgPlateCalibrate(CKivMapScan* map, QWidget* parent = nullptr);
    ~CDlgPlateCalibrate() override;

    BOOL OnInitDialog() override;
    BOOL OnCommand(UINT id, UINT code, QWidget* control) override;
    // Enter or Accept: with the focus in Measured Length it calibrates instead of closing.
    void OnOK();
    void OnFirstDatum();
    void OnSecondDatum();
    void OnCalibrate();

    const PlateCalibrateRules& rules() const { return m_rules; }

protected:
    void keyPressEvent(QKeyEvent* e) override;
    bool tick(UINT id) override;
    void stopTimer() override { m_rules.Stop(); }
    QString linearText() const override { return m_rules.LinearText(); }
    QString angleText() const override { return m_rules.AngleText(); }
    QString positionText() const override { return m_rules.PositionText(); }

private:
    void showState();

    PlateCalibrateRules m_rules;
    CEditFloat* m_editLength = nullptr;
    QPushButton* m_first = nullptr;
    QPushButton* m_second = nullptr;
    QPushButton* m_calibrate = nullptr;
    QPushButton* m_accept = nullptr;
};
