#pragma once
// What the plate and pipe calibration dialogs share: the map-scan object they work on, the window
// timer of the live read-outs and hardware object 0's encoders their rules use, the three read-out
// edits, the ending with 62507 when no axis pair is found, and Accept.
#include "shell/CalibrateHardware.h"

#include "platform/RegisteredMessage.h"
#include "platform/TimerTable.h"
#include "setora/framework/CCfgDialog.h"

class CKivMapScan;
class QLineEdit;

class CDlgCalibrateBase : public CCfgDialog {
    Q_OBJECT
public:
    void OnAccept();
    void OnTimer(UINT_PTR id);
    // The timer is killed, then the dialog ends.
    void OnDestroy();
    void done(int result) override;
    void reject() override;

protected:
    CDlgCalibrateBase(UINT templateId, CKivMapScan* map, QWidget* parent);

    // One tick of the rules' timer id (other ids are not theirs); their read-outs after it.
    virtual bool tick(UINT id) = 0;
    virtual void stopTimer() = 0;
    virtual QString linearText() const = 0;
    virtual QString angleText() const = 0;
    virtual QString positionText() const = 0;
    // No axis pair: message 62507 and the dialog ends cancelled.
    void refuse();
    void timerEvent(QTimerEvent* e) override;

    CKivMapScan* m_pMapScan;
    TimerTable m_timerTable;
    DialogTimers m_timers;
    Hw0Encoders m_encoders;
    QLineEdit* m_linear = nullptr;
    QLineEdit* m_angle = nullptr;
    QLineEdit* m_position = nullptr;
};
