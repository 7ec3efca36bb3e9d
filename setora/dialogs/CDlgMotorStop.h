#pragma once
// The small modal dialog that stands on the screen while one scanner axis moves. It ends at once on
// any key or mouse button (but the key of scan code 0x2C), and by itself when the axis stops moving
// (watching mode, fed by its owner through CheckPosn) or has reached the target it was given
// (driving mode, AutoModal, reading the encoder itself). Every ending answers IDOK; AtDest tells
// whether the target was reached. It never commands the motor: the caller starts the axis before and
// stops it after.
#include "CDlgMotorStopRules.h"

#include "platform/RegisteredMessage.h"
#include "platform/TimerTable.h"
#include "setora/framework/CCfgDialog.h"

#include <memory>

class QLabel;
class UTFn6;

class CDlgMotorStop : public CCfgDialog {
    Q_OBJECT
public:
    static constexpr UINT IDD_WATCH = 11901;
    static constexpr UINT IDD_DRIVE = 12201;
    static constexpr UINT IDC_STATUS = 12227;

    // automatic: driving mode (template 12201), else watching mode (11901). title (UTF-8) replaces
    // the template's caption when it is not empty.
    explicit CDlgMotorStop(QWidget* parent = nullptr, UTFn6* axis = nullptr, const char* title = nullptr,
                           BOOL automatic = FALSE);
    ~CDlgMotorStop() override;

    // Drives to target (axis real units, or encoder counts) and runs the dialog; the DoModal result.
    int AutoModal(float target);
    int AutoModal(LONG target);
    // The axis's current encoder counts; TRUE while it still moves (see CDlgMotorStopRules).
    BOOL CheckPosn(LONG counts);
    BOOL AtDest() const { return m_rules.AtDest(); }
    UTFn6* GetAxis() const { return m_rules.GetAxis(); }
    const CDlgMotorStopRules& rules() const { return m_rules; }

    BOOL OnInitDialog() override;
    // The operator's stop: TRUE when the event was consumed (the dialog is ending).
    BOOL PreTranslateMessage(QEvent* event);
    void OnOK();
    void OnTimer(UINT_PTR id);
    void OnDestroy();
    // Every ending answers IDOK.
    void done(int result) override;

    // The status line of driving mode (null in watching mode).
    QLabel* statusLabel() const { return m_status; }

protected:
    bool event(QEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;
    void timerEvent(QTimerEvent* e) override;
    void showEvent(QShowEvent* e) override;

private:
    class Timers;
    void postOK();
    void showStatus();

    CDlgMotorStopRules m_rules;
    QString m_strTitle;
    bool m_bAutoPoll = false;
    bool m_bCentred = false;
    TimerTable m_timerTable;
    std::unique_ptr<Timers> m_timers;
    QLabel* m_status = nullptr;
};
