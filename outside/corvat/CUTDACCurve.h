#pragma once
// CUTDACCurve: a distance-amplitude correction curve of the context, up to 16 points of
// position (in the curve's units) and gain in dB.
#include "UTTypes.h"
#include <cstddef>
#include <vector>

class CUTDACPoint {
public:
    CUTDACPoint() = default;
    CUTDACPoint(float posn, float gain) : m_Posn(posn), m_Gain(gain) {}
    float GetPosn() const { return m_Posn; }
    void SetPosn(float p) { m_Posn = p; }
    float GetGain() const { return m_Gain; }
    void SetGain(float g) { m_Gain = g; }
    bool operator==(const CUTDACPoint&) const = default;

    float m_Posn = 0.0f;
    float m_Gain = 0.0f;
};

class CUTDACCurve {
public:
    explicit CUTDACCurve(int id = 1) : m_ID(id) {}
    int GetID() const { return m_ID; }
    void SetID(int id) { m_ID = id; }
    int GetDACUnits() const { return m_Units; }
    void SetDACUnits(int units) { m_Units = units; }
    float GetVelocity() const { return m_Velocity; }
    void SetVelocity(float v) { m_Velocity = v; }
    int GetNumDACPoints() const { return int(m_Points.size()); }
    // The point at index i, or none.
    CUTDACPoint* GetDACPoint(int i);
    // Takes n points (at most 16); FALSE and no change for a count out of range.
    BOOL SetDACPoints(int n, const CUTDACPoint* points);
    float GetMaxGainInCurve() const;
    const std::vector<CUTDACPoint>& Points() const { return m_Points; }

    template <class V> void Visit(V& v) {
        v("ID", m_ID);
        v("Units", m_Units);
        v("Velocity", m_Velocity);
    }

    int32_t m_ID;
    int32_t m_Units = DAC_MM;
    float m_Velocity = 5920.0f;
    std::vector<CUTDACPoint> m_Points;
};
