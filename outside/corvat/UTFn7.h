#pragma once
// UTFn7: one channel of the context: pulser, receiver and digitiser settings, its transmitting
// and receiving probes, its gates by id and, for TOFD channels, its TOFD record.
#include "CUTGate.h"
#include "CUTProbe.h"
#include "CUTTofd.h"
#include <map>
#include <memory>

class UTFn7 {
public:
    explicit UTFn7(int id = 1);
    UTFn7(const UTFn7& other);
    UTFn7& operator=(const UTFn7& other);

    int GetID() const { return m_ID; }
    void SetID(int id) { m_ID = id; }
    BOOL IsDefined() const { return m_Defined; }
    void Define(BOOL d) { m_Defined = d ? TRUE : FALSE; }
    BOOL IsEnabled() const { return m_Enabled; }
    void Enable(BOOL on) { m_Enabled = on ? TRUE : FALSE; }
    // Bit 0: correction (skip) on.
    DWORD GetFlags() const { return m_Flags; }
    void SetFlags(DWORD f) { m_Flags = f; }
    float GetGain() const { return m_Gain; }
    void SetGain(float db) { m_Gain = db; }
    short GetPulseWidth() const { return m_PulseWidth; }
    void SetPulseWidth(short ns) { m_PulseWidth = ns; }
    short GetVoltage() const { return m_Voltage; }
    void SetVoltage(short v) { m_Voltage = v; }
    short GetPrf() const { return m_Prf; }
    void SetPrf(short hz) { m_Prf = hz; }
    // Digitiser frequency in MHz.
    float GetDigFreq() const { return m_DigFreq; }
    void SetDigFreq(float mhz) { m_DigFreq = mhz; }
    short GetAverages() const { return m_Averages; }
    void SetAverages(short n) { m_Averages = n; }
    float GetVelocity() const { return m_Velocity; }
    void SetVelocity(float v) { m_Velocity = v; }
    float GetHighPass() const { return m_HighPass; }
    void SetHighPass(float mhz) { m_HighPass = mhz; }
    float GetLowPass() const { return m_LowPass; }
    void SetLowPass(float mhz) { m_LowPass = mhz; }
    int GetRectifyType() const { return m_RectifyType; }
    void SetRectifyType(int t) { m_RectifyType = t; }
    float GetRectFreq() const { return m_RectFreq; }
    void SetRectFreq(float mhz) { m_RectFreq = mhz; }
    // Gate units (GateUnit) of all the channel's gates.
    int GetUnits() const { return m_Units; }
    void SetUnits(int units) { m_Units = units; }
    QString GetUnitsText() const { return CUTGate::UnitsText(m_Units); }
    int GetDACCurveID() const { return m_DACCurveID; }
    void SetDACCurveID(int id) { m_DACCurveID = id; }
    // 0 none, 1 DAC, 2 interface trigger.
    int GetDACTrigger() const { return m_DACTrigger; }
    void SetDACTrigger(int t) { m_DACTrigger = t; }

    CUTProbe* GetTxProbeInfo() { return &m_TxProbe; }
    CUTProbe* GetRxProbeInfo() { return &m_RxProbe; }
    const CUTProbe* GetTxProbeInfo() const { return &m_TxProbe; }
    const CUTProbe* GetRxProbeInfo() const { return &m_RxProbe; }

    // The gate of an id, or none.
    CUTGate* GetGate(int id);
    const CUTGate* GetGate(int id) const;
    int GetNumGates() const { return int(m_Gates.size()); }
    // The id of the index-th gate in ascending id order, or 0.
    int GetGateID(int index) const;
    // The lowest unused measurement gate id (1 to 9), or 0.
    int GetFreeGateID() const;
    // Adds (or returns the existing) gate of an id; none for an id out of range or a full channel.
    CUTGate* AddGate(int id);
    BOOL RemoveGate(int id);

    CUTTofd* GetTofdInfo() { return m_Tofd ? m_Tofd.get() : nullptr; }
    const CUTTofd* GetTofdInfo() const { return m_Tofd ? m_Tofd.get() : nullptr; }
    // Gives the channel a TOFD record (keeps one it has).
    CUTTofd* CreateTofdInfo();
    void RemoveTofdInfo() { m_Tofd.reset(); }

    const std::map<int, CUTGate>& Gates() const { return m_Gates; }

    template <class V> void Visit(V& v) {
        v("ID", m_ID);
        v("Defined", m_Defined);
        v("Enabled", m_Enabled);
        v("Flags", m_Flags);
        v("Gain", m_Gain);
        v("PulseWidth", m_PulseWidth);
        v("Voltage", m_Voltage);
        v("Prf", m_Prf);
        v("DigFreq", m_DigFreq);
        v("Averages", m_Averages);
        v("Velocity", m_Velocity);
        v("HighPass", m_HighPass);
        v("LowPass", m_LowPass);
        v("RectifyType", m_RectifyType);
        v("RectFreq", m_RectFreq);
        v("Units", m_Units);
        v("DACCurveID", m_DACCurveID);
        v("DACTrigger", m_DACTrigger);
    }

    int32_t m_ID;
    BOOL m_Defined = TRUE;
    BOOL m_Enabled = TRUE;
    uint32_t m_Flags = 0;
    float m_Gain = 20.0f;
    int16_t m_PulseWidth = 100;
    int16_t m_Voltage = 200;
    int16_t m_Prf = 1000;
    float m_DigFreq = 100.0f;
    int16_t m_Averages = 0;
    float m_Velocity = 5920.0f;
    float m_HighPass = 0.0f;
    float m_LowPass = 0.0f;
    int32_t m_RectifyType = 0;
    float m_RectFreq = 0.0f;
    int32_t m_Units = GATE_MM;
    int32_t m_DACCurveID = 0;
    int32_t m_DACTrigger = 0;
    CUTProbe m_TxProbe;
    CUTProbe m_RxProbe;

private:
    void Rebind();
    std::map<int, CUTGate> m_Gates;
    std::unique_ptr<CUTTofd> m_Tofd;
};
