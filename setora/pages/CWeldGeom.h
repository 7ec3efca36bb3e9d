#pragma once
// CWeldGeom: which dimensions a weld kind uses; CVButtWeldGeom is the class of the weld overlay
// page's 19 kinds. The offset and thickness apply to every kind.
#include "platform/WinTypes.h"

class CWeldGeom {
public:
    virtual ~CWeldGeom() = default;

    BOOL m_bOffset = TRUE;
    BOOL m_bThickness = TRUE;
    BOOL m_bUpperHeight = FALSE;
    BOOL m_bCentreHeight = FALSE;
    BOOL m_bLowerHeight = FALSE;
    BOOL m_bCentreWidth = FALSE;
    BOOL m_bAngle[4] = {FALSE, FALSE, FALSE, FALSE};
};

class CVButtWeldGeom : public CWeldGeom {};
