#pragma once
// UTFn6: one manipulator axis: its name, units, encoder and drive, motion and servo settings,
// limits, and the calibration that converts between encoder counts (quanta) and real units.
#include "UTTypes.h"
#include <QString>

class UTFn6 {
public:
    const QString& GetName() const { return m_Name; }
    void SetName(const QString& name) { m_Name = name.left(64); }
    int GetAxisUnits() const { return m_AxisUnits; }
    void SetAxisUnits(int units) { m_AxisUnits = units; }
    // "mm", the inch mark, the degree sign or "cnts" for the axis units, or for the units given.
    QString GetUnitsText(int units = -1) const;
    short GetEncoder() const { return m_Encoder; }
    void SetEncoder(short n) { m_Encoder = n; }
    int GetDriveType() const { return m_DriveType; }
    int GetDriveTypeA() const { return m_DriveType; }
    void SetDriveType(int t) { m_DriveType = t; }
    // +1 or -1.
    int GetDirection() const { return m_Direction; }
    void SetDirection(int d) { m_Direction = d < 0 ? -1 : 1; }
    int GetLinearState() const { return m_LinearState; }
    void SetLinearState(int s) { m_LinearState = s; }
    float GetStall() const { return m_Stall; }
    void SetStall(float seconds) { m_Stall = seconds; }
    BOOL GetPosnHold() const { return m_PosnHold; }
    void SetPosnHold(BOOL on) { m_PosnHold = on ? TRUE : FALSE; }
    float GetVelocity() const { return m_Velocity; }
    void SetVelocity(float v) { m_Velocity = v; }
    float GetAccel() const { return m_Accel; }
    void SetAccel(float a) { m_Accel = a; }
    float GetP() const { return m_P; }
    void SetP(float v) { m_P = v; }
    float GetI() const { return m_I; }
    void SetI(float v) { m_I = v; }
    float GetD() const { return m_D; }
    void SetD(float v) { m_D = v; }
    float GetOvershoot() const { return m_Overshoot; }
    void SetOvershoot(float v) { m_Overshoot = v; }
    LONG GetCalibEncoderCounts() const { return m_CalibCounts; }
    void SetCalibEncoderCounts(LONG counts) { m_CalibCounts = counts; }
    // Distance that the calibration counts cover, in mm (degrees for an angular axis).
    float GetCalibDistance() const { return m_CalibDistance; }
    void SetCalibDistance(float d) { m_CalibDistance = d; }
    BOOL HasDifferentialInputs() const { return m_Differential; }
    void SetDifferentialInputs(BOOL on) { m_Differential = on ? TRUE : FALSE; }
    BOOL AreEncoderWiresReversed() const { return m_WiresReversed; }
    void ReverseEncoderWires(BOOL on) { m_WiresReversed = on ? TRUE : FALSE; }
    BOOL AreLimitsEnabled() const { return m_LimitsEnabled; }
    void EnableLimits(BOOL on) { m_LimitsEnabled = on ? TRUE : FALSE; }
    BOOL AreLimitsDirectional() const { return m_LimitsDirectional; }
    void EnableDirectionalLimits(BOOL on) { m_LimitsDirectional = on ? TRUE : FALSE; }

    // Real position (in the axis units, or the units given) to encoder counts.
    float RealToQp(float real, int units = -1) const;
    // Encoder counts to a real position in the axis units, or the units given.
    float QpToReal(float counts, int units = -1) const;

    template <class V> void Visit(V& v) {
        v("Name", m_Name);
        v("AxisUnits", m_AxisUnits);
        v("Encoder", m_Encoder);
        v("DriveType", m_DriveType);
        v("Direction", m_Direction);
        v("LinearState", m_LinearState);
        v("Stall", m_Stall);
        v("PosnHold", m_PosnHold);
        v("Velocity", m_Velocity);
        v("Accel", m_Accel);
        v("P", m_P);
        v("I", m_I);
        v("D", m_D);
        v("Overshoot", m_Overshoot);
        v("CalibCounts", m_CalibCounts);
        v("CalibDistance", m_CalibDistance);
        v("Differential", m_Differential);
        v("WiresReversed", m_WiresReversed);
        v("LimitsEnabled", m_LimitsEnabled);
        v("LimitsDirectional", m_LimitsDirectional);
    }

    QString m_Name;
    int32_t m_AxisUnits = AXIS_MM;
    int16_t m_Encoder = 0;
    int32_t m_DriveType = DRIVE_ENCODER;
    int32_t m_Direction = 1;
    int32_t m_LinearState = 0;
    float m_Stall = 2.0f;
    BOOL m_PosnHold = FALSE;
    float m_Velocity = 10.0f;
    float m_Accel = 10.0f;
    float m_P = 1.0f;
    float m_I = 0.0f;
    float m_D = 0.0f;
    float m_Overshoot = 0.0f;
    int32_t m_CalibCounts = 1000;
    float m_CalibDistance = 10.0f;
    BOOL m_Differential = FALSE;
    BOOL m_WiresReversed = FALSE;
    BOOL m_LimitsEnabled = FALSE;
    BOOL m_LimitsDirectional = FALSE;

private:
    // Counts per mm (per degree, per count) for the units given.
    double CountsPer(int units) const;
};
