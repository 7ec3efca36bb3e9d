#pragma once
// The timing and decisions of the motor-stop dialog apart from its window: the axis's stall time and
// tolerance, the position check of watching and driving mode, what each timer tick does, and which
// input stops the movement. The dialog's window timers stand behind MotorStopTimers, so the rules
// run against a hand-stepped clock as well as against real timers.
#include "platform/WinTypes.h"

#include <QString>

#include <functional>
#include <optional>

class UTFn6;

// Window timers by identifier; setting a running one again restarts it.
class MotorStopTimers {
public:
    virtual ~MotorStopTimers() = default;
    virtual void setTimer(UINT id, UINT ms) = 0;
    virtual void killTimer(UINT id) = 0;
};

// What the operator did, as the dialog's message filter sees it.
enum class MotorStopInput { KeyDown, SysKeyDown, ButtonDown, Other };

class CDlgMotorStopRules {
public:
    static constexpr UINT CloseTimerId = 11901;
    static constexpr UINT PollTimerId = 12201;
    static constexpr UINT FirstPollMs = 1;
    static constexpr UINT PollPeriodMs = 250;
    static constexpr UINT ArrivalDelayMs = 250;
    static constexpr int DefaultStallMs = 1000;
    static constexpr int DefaultTolerance = 10;
    static constexpr int MinTolerance = 5;
    // The one scan code that does not stop the movement.
    static constexpr int PassScanCode = 0x2C;

    enum Mode { Watching = 0, Driving = 1, Arrived = 2 };

    CDlgMotorStopRules(UTFn6* axis, BOOL automatic);

    // Takes the axis's stall time and the tolerance from toleranceText (profile "Io"/
    // "PositionTolerance", millimetres); without an axis the defaults stay. Unattended (no operator
    // to end it), the close timer runs from here with the stall time, so the dialog always ends.
    void Setup(const QString& toleranceText, bool unattended, MotorStopTimers& timers);
    // The tolerance in counts for a profile text: default 0.5 mm, at least MinTolerance counts.
    static int ToleranceCounts(const UTFn6& axis, const QString& toleranceText);

    // The target in the axis's real units, or in counts (recorded as the real position of them).
    void SetTarget(float real);
    void SetTarget(LONG counts);
    // Driving by itself: the first encoder read comes at once.
    void StartPolling(MotorStopTimers& timers);

    // TRUE while the axis still moves (driving: not yet within the tolerance of the target;
    // watching: moved beyond the tolerance since the last check).
    BOOL CheckPosn(LONG counts, MotorStopTimers& timers);
    // A tick of timer id. readEncoder answers the axis's encoder counts, or nothing when it cannot
    // be read. TRUE when the dialog is to end now.
    bool OnTimer(UINT id, const std::function<std::optional<LONG>(int encoder)>& readEncoder,
                 MotorStopTimers& timers);
    // Kills both timers (the dialog is ending).
    void StopTimers(MotorStopTimers& timers);

    // Whether an input ends the dialog at once; scanCode is the keyboard scan code of a key.
    static bool StopsOnInput(MotorStopInput input, int scanCode);
    // The keyboard scan code (bits 16 to 23 of a key message) of an X11 key code as the display
    // reports it; 0 for a code that names no key.
    static int ScanCodeFromX11(quint32 keycode);

    BOOL AtDest() const { return m_nMode == Arrived ? TRUE : FALSE; }
    UTFn6* GetAxis() const { return m_pAxis; }
    int GetMode() const { return m_nMode; }
    int GetStallTime() const { return m_nStallTime; }
    int GetTolerance() const { return m_nTolerance; }
    BOOL IsSelfPolling() const { return m_bSelfPolling; }
    float GetTarget() const { return m_fTarget; }
    // The driving read-out, empty until a driving-mode check.
    const QString& GetStatusText() const { return m_strStatus; }

private:
    void restartCloseTimer(UINT ms, MotorStopTimers& timers);

    UTFn6* m_pAxis;
    LONG m_nLastPosn = 0;
    UINT m_nCloseTimer = 0;
    UINT m_nPollTimer = 0;
    int m_nStallTime = DefaultStallMs;
    int m_nTolerance = DefaultTolerance;
    BOOL m_bSelfPolling = FALSE;
    int m_nMode;
    float m_fTarget = 0.0f;
    bool m_bUnattended = false;
    QString m_strStatus;
};
