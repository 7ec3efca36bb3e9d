#pragma once
// CUTScanAxis: one scan axis of the scan information (0 scan or fast axis, 1 index or slow
// axis): the manipulator axis that drives it, start, end and step in its units. A stored step
// is negative when the start lies above the end.
#include "UTTypes.h"

class CUTScanAxis {
public:
    BOOL IsDefined() const { return m_Defined; }
    void Define(BOOL d) { m_Defined = d ? TRUE : FALSE; }
    int GetAxisNumber() const { return m_AxisNumber; }
    void SetAxisNumber(int n) { m_AxisNumber = n; }
    float GetStart() const { return m_Start; }
    void SetStart(float v) { m_Start = v; }
    float GetEnd() const { return m_End; }
    void SetEnd(float v) { m_End = v; }
    float GetStepSize() const { return m_Step; }
    void SetStepSize(float v) { m_Step = v; }
    int GetNumBins() const { return m_NumBins; }
    void SetNumBins(int n) { m_NumBins = n; }
    BOOL IsPositionStamped() const { return m_PositionStamped; }
    void SetPositionStamped(BOOL on) { m_PositionStamped = on ? TRUE : FALSE; }

    template <class V> void Visit(V& v) {
        v("Defined", m_Defined);
        v("AxisNumber", m_AxisNumber);
        v("Start", m_Start);
        v("End", m_End);
        v("Step", m_Step);
        v("NumBins", m_NumBins);
        v("PositionStamped", m_PositionStamped);
    }

    BOOL m_Defined = TRUE;
    int32_t m_AxisNumber = 0;
    float m_Start = 0.0f;
    float m_End = 100.0f;
    float m_Step = 1.0f;
    int32_t m_NumBins = 0;
    BOOL m_PositionStamped = FALSE;
};
