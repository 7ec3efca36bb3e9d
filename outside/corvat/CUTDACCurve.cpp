/*
 * Keeps the points in one vector, so a successful SetDACPoints can leave pointers from GetDACPoint
 * dangling.
 */
#include "CUTDACCurve.h"

CUTDACPoint* CUTDACCurve::GetDACPoint(int i) {
    return (i >= 0 && i < GetNumDACPoints()) ? &m_Points[size_t(i)] : nullptr;
}

BOOL CUTDACCurve::SetDACPoints(int n, const CUTDACPoint* points) {
    if (n < 0 || n > kUTMaxDACPoints || (n > 0 && !points))
        return FALSE;
    m_Points.assign(points, points + n);
    return TRUE;
}

float CUTDACCurve::GetMaxGainInCurve() const {
    // Starting from 0 makes an empty or wholly negative curve report 0.
    float best = 0.0f;
    for (const CUTDACPoint& p : m_Points)
        best = p.m_Gain > best ? p.m_Gain : best;
    return best;
}
