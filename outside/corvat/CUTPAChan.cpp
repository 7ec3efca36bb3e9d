/*
 * Turns a law number into a run of elements: start 2, step 1.5 and aperture 4 give law 3 elements
 * 6 to 9, if the end allows.
 */
#include "CUTPAChan.h"

#include <algorithm>
#include <cmath>

BOOL CUTPAChan::CalcFocalLaw(int law, CUTPAMask& mask) const {
    mask.Clear();
    if (law < 0 || law >= m_NumFocalLaws)
        return FALSE;
    const int first = m_Start + int(std::floor(double(law) * m_Step));
    const int last = std::min(first + m_Aperture - 1, int(m_End));
    for (int e = first; e <= last; ++e)
        mask.SetElement(e);
    return TRUE;
}
