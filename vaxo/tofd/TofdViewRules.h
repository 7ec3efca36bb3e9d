#pragma once
// Pure rules of the TOFD view's display commands: the axis-unit cycles and the zoom rectangles, kept
// apart from the view so they are testable without a window.
#include "platform/WinRect.h"

#include <cstdint>

namespace tofdview {

// The horizontal units after Axis Units (Horz): distance and lines alternate.
int nextHorzUnits(int units);
// The vertical units after Axis Units (Vert) for a record with the processing flags: time goes to
// samples; depth to time with a known depth (0x100), else to samples; samples to depth when the depth is
// known or linearised (0x2 or 0x100), else to time.
int nextVertUnits(int units, uint32_t flags);
// Zoom In: a quarter of the view off each side, limited to the data (w x h cells, right and bottom
// exclusive); never narrower or lower than one cell.
WinRect zoomIn(const WinRect& view, int w, int h);
// Zoom Out: half the view added on each side, limited to the data.
WinRect zoomOut(const WinRect& view, int w, int h);

} // namespace tofdview
