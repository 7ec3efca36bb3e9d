#pragma once
// The cross-section of one line-scan position as the point slice paints it into its display bitmap:
// plate X across, depth down, each gate hit a 3 x 2 dot in its amplitude colour (skip-corrected
// channels folded back into the plate), under the weld profile drawn in palette index 0.
#include "platform/WinTypes.h"

class CUTContext;
class CVunDIB;
class UTFn3;

namespace linepoint {

constexpr int kMaxVertices = 12;

// The real ranges of the slice: plate X across, depth from minY to maxY down; yTop the larger depth bound.
struct Ranges {
    float minX = 0.0f, maxX = 0.0f, minY = 0.0f, maxY = 0.0f;
};

// Converts up to kMaxVertices pairs (plate X, depth) of count floats into pixels of a W x H display;
// answers the number of ints written into out (2 per vertex; 0 for an empty range or no vertices).
int overlayPixels(const float* vertices, int count, const Ranges& r, int W, int H, int* out);

// Paints the display: background 114, the profile's segments (not one along pixel row 0), the
// fourth vertex's horizontal line, then the row's hits (null row: none).
void paintRow(CVunDIB& display, const int* overlay, int nValues, UTFn3* row, CUTContext* context,
              const Ranges& r);

} // namespace linepoint
