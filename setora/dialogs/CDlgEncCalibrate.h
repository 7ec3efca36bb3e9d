#pragma once
// "Calibrate Encoder - Axis %d": the live encoder counts of one axis, a reset to zero, and OK storing
// the counts over a known distance as the axis's calibration pair. With a step drive the motor's
// positions are shown four times finer and stored a quarter as large.
#include "platform/RegisteredMessage.h"
#include "platform/TimerTable.h"
#include "setora/framework/CCfgDialog.h"

#include <optional>

class CEditFloat;
class CEditLong;
class CUTContext;
class QLabel;
class UTFn6;

class CDlgEncCalibrate : public CCfgDialog {
    Q_OBJECT
public:
    enum : UINT {
        IDD = 11997,
        IDC_COUNTS = 12054,
        IDC_DISTANCE = 12061,
        IDC_UNITS = 12012,
        IDC_RESET = 12011,
    };

    CDlgEncCalibrate(CUTContext* context, short axis, QWidget* parent = nullptr);
    ~CDlgEncCalibrate() override;

    BOOL OnInitDialog() override;
    // Stores the counts (a quarter of them for a step drive) and the distance when both lie within
    // the advanced dialog's limits; otherwise the refused field's message, and the dialog stays.
    void OnOK();
    void OnReset();
    void OnTimer(UINT_PTR id);
    void OnDestroy();

    // The counts of the axis now: the encoder of hardware object 0, else the motor (four times for a
    // step drive); nothing when neither answers.
    std::optional<LONG> ReadCounts() const;

protected:
    void accept() override { OnOK(); }
    void done(int result) override;
    void timerEvent(QTimerEvent* e) override;

private:
    UTFn6* axis() const;
    bool stepDrive() const;

    CEditLong* m_editCounts = nullptr;
    CEditFloat* m_editDistance = nullptr;
    QLabel* m_units = nullptr;
    TimerTable m_timers;
    CUTContext* m_pContext;
    short m_nAxis;
};
