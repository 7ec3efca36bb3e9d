#pragma once
// The plate and pipe calibration dialogs apart from their windows: their states, which controls each
// state enables, the live read-outs of the linear and angular encoders, encoder zeroing and the
// calibration calls on the map-scan object. The window timer and hardware object 0 stand behind
// small interfaces, so tests step the ticks and script the encoders.
#include "platform/WinTypes.h"

#include <QString>

class CKivMapScan;
class CUTContext;

// Window timers by identifier; setting a running one again restarts it.
class CalibrateTimers {
public:
    virtual ~CalibrateTimers() = default;
    virtual void setTimer(UINT id, UINT ms) = 0;
    virtual void killTimer(UINT id) = 0;
};

// The encoders of the hardware object: counts of the encoders in the mask, in ascending order.
class CalibrateEncoders {
public:
    virtual ~CalibrateEncoders() = default;
    virtual BOOL GetEncoders(DWORD mask, LONG* counts) = 0;
    virtual BOOL PresetEncoders(DWORD mask, const LONG* counts) = 0;
};

// The linear and angular axis pair of a calibration and how their encoders are read.
class CalibrateAxes {
public:
    static constexpr UINT PeriodMs = 100;

    // Takes the manipulator axes linear and angular of the context; Usable() is FALSE unless both
    // exist with distinct encoder numbers from 0 to 31.
    CalibrateAxes(CUTContext* context, short linear, short angular);
    BOOL Usable() const { return m_usable; }
    // One read of both encoders: the linear reading and the angle in the axes' own units. FALSE
    // without a usable pair, without encoders, or when the read fails.
    BOOL Read(CalibrateEncoders* encoders, float* linear, float* angle) const;
    // Presets both encoders to 0 (nothing without encoders).
    void Zero(CalibrateEncoders* encoders) const;

private:
    CUTContext* m_pContext;
    short m_linear;
    short m_angular;
    int m_linearEncoder = -1;
    int m_angularEncoder = -1;
    BOOL m_usable = FALSE;
};

// The texts of the read-outs.
namespace CalibrateText {
// "%1.1f, %1.1f mm", or "Uncalibrated" when either coordinate is not finite.
QString Position(float x, float y);
// The number a read-out begins with (0 for none).
float Number(const QString& text);
extern const char* const Uncalibrated;
} // namespace CalibrateText

class PlateCalibrateRules {
public:
    static constexpr UINT TimerId = 188;
    enum State { WaitingFirst, FirstSet, SecondSet, Calibrated };

    PlateCalibrateRules(CKivMapScan& map, CalibrateTimers& timers, CalibrateEncoders* encoders);

    // Sets the context's geometry type to plate and finds the axis pair into the map-scan object;
    // FALSE when there is none (the dialog then shows 62507 and ends cancelled). Otherwise starts the
    // timer and enters the first state.
    BOOL Start();
    void FirstDatum();
    void SecondDatum();
    // Calibrates from the read-outs shown and the measured length: null on success, else the error
    // text (the state is the second-datum state again).
    const char* Calibrate(float length);
    void Tick();
    void Stop();

    State GetState() const { return m_state; }
    BOOL FirstEnabled() const { return m_state == WaitingFirst; }
    BOOL SecondEnabled() const { return m_state == FirstSet; }
    BOOL LengthEnabled() const { return m_state == SecondSet; }
    BOOL CalibrateEnabled() const { return m_state == SecondSet; }
    BOOL PositionEnabled() const { return m_positionEnabled; }
    BOOL AcceptEnabled() const { return m_state == Calibrated; }
    BOOL TimerRunning() const { return m_timer; }
    const QString& LinearText() const { return m_linearText; }
    const QString& AngleText() const { return m_angleText; }
    const QString& PositionText() const { return m_positionText; }

private:
    void startTimer();
    void stopTimer();

    CKivMapScan& m_map;
    CalibrateTimers& m_timers;
    CalibrateEncoders* m_encoders;
    CalibrateAxes m_axes;
    State m_state = WaitingFirst;
    BOOL m_positionEnabled = FALSE;
    BOOL m_timer = FALSE;
    QString m_linearText, m_angleText, m_positionText;
};

class PipeCalibrateRules {
public:
    static constexpr UINT TimerId = 1211;

    PipeCalibrateRules(CKivMapScan& map, CalibrateTimers& timers, CalibrateEncoders* encoders);

    // Sets the context's geometry type to cylinder, loads the pipe parameters from the context and
    // finds the axis pair; FALSE when there is none (62507, cancelled). Otherwise starts the timer.
    BOOL Start();
    // The probe stands on the calibration point: zeroes the encoders, takes the four parameters as
    // whole millimetres and calibrates; null on success, else the error text.
    const char* ResetCalibrate(float radius, float probeHeight, float positionerHeight, float distance);
    // Zeroes the encoders only.
    void Reset();
    void Tick();
    void Stop();

    BOOL PositionEnabled() const { return m_calibrated; }
    BOOL AcceptEnabled() const { return m_calibrated; }
    BOOL TimerRunning() const { return m_timer; }
    short LinearAxis() const { return m_linear; }
    short AngularAxis() const { return m_angular; }
    const QString& LinearText() const { return m_linearText; }
    const QString& AngleText() const { return m_angleText; }
    const QString& PositionText() const { return m_positionText; }

private:
    CKivMapScan& m_map;
    CalibrateTimers& m_timers;
    CalibrateEncoders* m_encoders;
    short m_linear = -1;
    short m_angular = -1;
    CalibrateAxes m_axes;
    BOOL m_calibrated = FALSE;
    BOOL m_timer = FALSE;
    QString m_linearText, m_angleText, m_positionText;
};
