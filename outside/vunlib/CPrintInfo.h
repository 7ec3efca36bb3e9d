#pragma once
// What a print job tells the drawing code: the page's drawing rectangle in logical units.
#include "VunGeometry.h"

class CPrintInfo {
public:
    CRect m_rectDraw;
    int m_nCurPage = 1;
};
