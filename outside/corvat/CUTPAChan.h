#pragma once
// CUTPAChan: the focal laws of a phased-array channel: an aperture of elements that steps along the
// array from a start element, the laws' count given.
#include "CUTPAMask.h"

class CUTPAChan {
public:
    // First element of the first law (elements count from 0).
    short GetStart() const { return m_Start; }
    void SetStart(short element) { m_Start = element; }
    // Last element any law may use.
    float GetEnd() const { return m_End; }
    void SetEnd(float element) { m_End = element; }
    // Elements fired together by one law.
    short GetAperture() const { return m_Aperture; }
    void SetAperture(short elements) { m_Aperture = elements; }
    // Elements from one law's first element to the next one's.
    float GetStep() const { return m_Step; }
    void SetStep(float elements) { m_Step = elements; }
    short GetNumFocalLaws() const { return m_NumFocalLaws; }
    void SetNumFocalLaws(short laws) { m_NumFocalLaws = laws; }

    // The elements of law (0 to the count - 1): the aperture from start + law x step (truncated),
    // none beyond the end element; FALSE, and an empty mask, for a law out of range.
    BOOL CalcFocalLaw(int law, CUTPAMask& mask) const;

private:
    short m_Start = 0;
    float m_End = 0.0f;
    short m_Aperture = 1;
    float m_Step = 1.0f;
    short m_NumFocalLaws = 1;
};
