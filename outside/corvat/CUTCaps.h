/*
 * Holds one UTCAPS record by value, replaced whole through Set or edited in place through Record.
 * Most getters hand back the stored field as it is, and the BOOL ones reduce any non-zero value to
 * 1. The list counts are different: they are limited to the array size, so a loop from 0 up to a
 * positive count stays inside the record whatever was written there. A new object already carries
 * the SetDefaults limits.
 */
#pragma once
// CUTCaps: the hardware limits of an inspection context, read through getters from its UTCAPS
// record. Frequency lists are indexed from 0; indexes outside a list read as 0.
#include "UTCAPS.h"
#include <QByteArray>

class CUTCaps {
public:
    CUTCaps();
    // Writes through this reference are not checked; the list getters apply their bounds on each
    // read instead.
    UTCAPS& Record() { return m_Caps; }
    const UTCAPS& Record() const { return m_Caps; }
    void Set(const UTCAPS& caps) { m_Caps = caps; }
    // Leaves every count at 0, so the lists read as empty, which differs from the state of a new
    // object.
    void Clear();
    // Limits of a set-up that no hardware has reported (used by a fresh context).
    void SetDefaults();

    QByteArray GetHwName() const;
    DWORD GetHwVersion() const { return m_Caps.HwVersion; }
    DWORD GetMsgVersion() const { return m_Caps.MsgVersion; }
    int GetNumChannels() const { return m_Caps.NumChannels; }
    int GetMaxSequenceEntries() const { return m_Caps.MaxSequenceEntries; }
    int GetNumGates() const { return m_Caps.NumGates; }
    BOOL GetOverlapGates() const { return m_Caps.OverlapGates != 0; }
    int GetNumDACs() const { return m_Caps.NumDACs; }
    BOOL GetVideoTracking() const { return m_Caps.VideoTracking != 0; }
    int GetNumEncoders() const { return m_Caps.NumEncoders; }
    int GetNumDigFreq() const;
    float GetDigFreq(int i) const;
    int GetDigBits() const { return m_Caps.DigBits; }
    DWORD GetDigBitsMask() const { return m_Caps.DigBitsMask; }
    BOOL GetDelayTiedToDig() const { return m_Caps.DelayTiedToDig != 0; }
    int GetMinGain() const { return m_Caps.MinGain; }
    int GetMaxGain() const { return m_Caps.MaxGain; }
    float GetGainResolution() const { return m_Caps.GainResolution; }
    int GetNumLowPass() const;
    // A non-zero scaled argument multiplies the entry only if IsScaleLPF is also non-zero and the
    // scale frequency is above 0. Pass 0 to get the value as listed.
    float GetLowPassFreq(int i, int scaled) const;
    BOOL GetGlobalLowPass() const { return m_Caps.GlobalLowPass != 0; }
    int IsScaleLPF() const { return m_Caps.ScaleLPF; }
    int GetNumHighPass() const;
    float GetHighPassFreq(int i, int scaled) const;
    BOOL GetGlobalHighPass() const { return m_Caps.GlobalHighPass != 0; }
    int IsScaleHPF() const { return m_Caps.ScaleHPF; }
    // May be negative: below -1 the list holds FIR tap counts, -1 lists nothing. Bounded by the list
    // either way.
    int GetNumRect() const;
    // Take the absolute value of GetNumRect when looping, since a negative count is valid here.
    float GetRectFreq(int i, int scaled) const;
    BOOL GetGlobalRect() const { return m_Caps.GlobalRect != 0; }
    int IsScaleRFF() const { return m_Caps.ScaleRFF; }
    float GetFiltScaleFreq() const { return m_Caps.FiltScaleFreq; }
    int GetMinPW() const { return m_Caps.MinPW; }
    int GetMaxPW() const { return m_Caps.MaxPW; }
    int GetPWResolution() const { return m_Caps.PWResolution; }
    BOOL GetGlobalPW() const { return m_Caps.GlobalPW != 0; }
    int GetMinHT() const { return m_Caps.MinHT; }
    int GetMaxHT() const { return m_Caps.MaxHT; }
    int GetHTResolution() const { return m_Caps.HTResolution; }
    BOOL GetGlobalHT() const { return m_Caps.GlobalHT != 0; }
    BOOL GetGlobalAvg() const { return m_Caps.GlobalAvg != 0; }
    BOOL GetPower2Avg() const { return m_Caps.Power2Avg != 0; }
    int GetMaxAvg() const { return m_Caps.MaxAvg; }
    int GetMinPrfHz() const { return m_Caps.MinPrfHz; }
    int GetMaxPrfHz() const { return m_Caps.MaxPrfHz; }
    int GetMaxPulserPower() const { return m_Caps.MaxPulserPower; }
    int GetMinTrigPulse() const { return m_Caps.MinTrigPulse; }
    UINT GetFastMemSize() const { return m_Caps.FastMemSize; }
    UINT GetMainMemSize() const { return m_Caps.MainMemSize; }
    UINT GetMaxPoints() const { return m_Caps.MaxPoints; }
    float GetMaxDelay() const { return m_Caps.MaxDelay; }
    float GetMaxRange() const { return m_Caps.MaxRange; }
    UINT GetDIPSettings() const { return m_Caps.DIPSettings; }
    UINT GetThruPut() const { return m_Caps.ThruPut; }

private:
    UTCAPS m_Caps;
};
