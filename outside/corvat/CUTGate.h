#pragma once
// CUTGate: one gate of a channel (A-scan range -3, interface -1, measurement gates 1 and up,
// A-scan storage gates 11 and up). Start and width are in the channel's gate units; the clock
// conversions use the channel's digitiser frequency, velocity and receive-probe delay.
#include "UTTypes.h"
#include <QString>

class UTFn7;

class CUTGate {
public:
    explicit CUTGate(int id = 1) : m_ID(id) {}

    int GetID() const { return m_ID; }
    BOOL IsDefined() const { return m_Defined; }
    void Define(BOOL defined) { m_Defined = defined ? TRUE : FALSE; }
    BOOL IsEnabled() const { return m_Enabled; }
    void Enable(BOOL enable) { m_Enabled = enable ? TRUE : FALSE; }
    int GetGateType() const { return m_Type; }
    void SetGateType(int type) { m_Type = type; }
    float GetGateStart() const { return m_Start; }
    void SetGateStart(float start) { m_Start = start; }
    float GetGateWidth() const { return m_Width; }
    void SetGateWidth(float width) { m_Width = width; }
    float GetGateEnd() const { return m_Start + m_Width; }
    short GetThreshold() const { return m_Threshold; }
    void SetThreshold(short level) { m_Threshold = level; }
    short GetRecordThreshold() const { return m_RecordThreshold; }
    void SetRecordThreshold(short level) { m_RecordThreshold = level; }
    // The interface gain of an interface gate.
    int GetParameterFlag() const { return m_ParameterFlag; }
    void SetParameterFlag(int flag) { m_ParameterFlag = flag; }
    int GetDisplayMode() const { return m_DisplayMode; }
    void SetDisplayMode(int mode) { m_DisplayMode = mode; }
    int GetScaleTarget() const { return m_ScaleTarget; }
    void SetScaleTarget(int target) { m_ScaleTarget = target; }
    int GetPersistence() const { return m_Persistence; }
    void Persist(int persistence) { m_Persistence = persistence; }

    // Units of the owning channel (GateUnit); 0 without a channel.
    int GetGateUnits() const;
    // " µs", " mm" or the inch mark for the gate units, or for the units given.
    QString GetUnitsText(int units = -1) const;
    static QString UnitsText(int units);

    // scale x clocks (+ offset): the position of a clock count in the gate units, or in the
    // units given; the offset is the position of clock 0 (the receive probe's delay).
    float ClkToUnit(float clocks, BOOL withOffset, int units = -1) const;
    // The inverse of ClkToUnit.
    float UnitToClk(float value, BOOL withOffset, int units = -1) const;
    // The gate in clock counts, truncated and held inside 32 bits.
    int GetGateStartSamples() const;
    int GetGateEndSamples() const;
    int GetGateWidthSamples() const;
    // Whether start, end and width in clock counts fit in 32 bits without being held at an end.
    BOOL SamplesFitInt32() const;

    void Bind(UTFn7* channel) { m_pChannel = channel; }
    UTFn7* GetChannel() const { return m_pChannel; }

    template <class V> void Visit(V& v) {
        v("ID", m_ID);
        v("Defined", m_Defined);
        v("Enabled", m_Enabled);
        v("Type", m_Type);
        v("Start", m_Start);
        v("Width", m_Width);
        v("Threshold", m_Threshold);
        v("RecordThreshold", m_RecordThreshold);
        v("ParameterFlag", m_ParameterFlag);
        v("DisplayMode", m_DisplayMode);
        v("ScaleTarget", m_ScaleTarget);
        v("Persistence", m_Persistence);
    }

    int32_t m_ID;
    BOOL m_Defined = TRUE;
    BOOL m_Enabled = TRUE;
    int32_t m_Type = GATE_PEAK;
    float m_Start = 0.0f;
    float m_Width = 10.0f;
    int16_t m_Threshold = 20;
    int16_t m_RecordThreshold = 0;
    int32_t m_ParameterFlag = 0;
    int32_t m_DisplayMode = 0;
    int32_t m_ScaleTarget = 0;
    int32_t m_Persistence = 0;

private:
    // Units per clock and the position of clock 0 in the units given.
    void Scale(int units, double& perClock, double& atZero) const;
    UTFn7* m_pChannel = nullptr;
};
