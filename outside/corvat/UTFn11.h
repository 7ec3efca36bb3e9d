#pragma once
// UTFn11: the scan information of the context: the two scan axes, which of them is fast and
// which slow, whether the slow axis steps and whether acquisition triggers on position.
#include "CUTScanAxis.h"

class UTFn11 {
public:
    // Scan axis 0 or 1, or none.
    CUTScanAxis* GetAxis(int n) { return (n >= 0 && n < kUTMaxScanAxes) ? &m_Axes[n] : nullptr; }
    const CUTScanAxis* GetAxis(int n) const { return (n >= 0 && n < kUTMaxScanAxes) ? &m_Axes[n] : nullptr; }
    int GetFastAxisNumber() const { return m_FastAxis; }
    void SetFastAxisNumber(int n) { m_FastAxis = n; }
    int GetSlowAxisNumber() const { return m_SlowAxis; }
    void SetSlowAxisNumber(int n) { m_SlowAxis = n; }
    BOOL IsSlowAxisEnabled() const { return m_SlowEnabled; }
    void SetSlowAxisEnable(BOOL on) { m_SlowEnabled = on ? TRUE : FALSE; }
    BOOL IsTriggeringOnPosition() const { return m_TriggerOnPosition; }
    void SetTriggerOnPosition(BOOL on) { m_TriggerOnPosition = on ? TRUE : FALSE; }

    template <class V> void Visit(V& v) {
        v("FastAxis", m_FastAxis);
        v("SlowAxis", m_SlowAxis);
        v("SlowEnabled", m_SlowEnabled);
        v("TriggerOnPosition", m_TriggerOnPosition);
    }

    CUTScanAxis m_Axes[kUTMaxScanAxes];
    int32_t m_FastAxis = 0;
    int32_t m_SlowAxis = 1;
    BOOL m_SlowEnabled = FALSE;
    BOOL m_TriggerOnPosition = TRUE;
};
