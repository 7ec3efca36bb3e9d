#pragma once
// The creation record of a scroll plot, filled by its owner and read by CVunScrollPlot::Create.
#include "CPalette.h"
#include "VunBitmapInfo.h"
#include "VunGeometry.h"
#include "platform/WinTypes.h"

class QWidget;

using VUNSTRETCH = int;

struct VUNSCROLLPLOT {
    CRect rect;                    // control rectangle; the layout may narrow it (draw modes 0x01, 0x02)
    QWidget* parent = nullptr;     // window that holds the control
    int reserved = 0;              // kept by the plot, no meaning to it
    unsigned char* data = nullptr; // the owner's data buffer, one byte per cell
    BITMAPINFO* bmi = nullptr;     // data size and colour table, or null
    float minRealX = 0.0f;
    float maxRealX = 0.0f;
    float minRealY = 0.0f;
    float maxRealY = 0.0f;
    UINT style = 0;
    CPalette* palette = nullptr; // not owned
    VUNSTRETCH stretch = 0;
};
