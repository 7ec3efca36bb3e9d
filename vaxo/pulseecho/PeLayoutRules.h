#pragma once
// Window-free rules of the pulse-echo view's layout and refresh: where the A-scan pane, the colour
// scales, the C-scan and its two projection panes stand in the client area, which display-block
// values are usable, when image rows render as they are drawn, and the top of the depth axis.
#include "pulseecho/PEDISPLAYINFO.h"

#include "outside/vunlib/VunGeometry.h"

class CUTContext;

namespace pelayout {

constexpr int kSwatchHeight = 30;
constexpr int kSwatchGap = 5;

// Pane types of the display block.
enum PaneType : int { PaneNone = 0, PaneSlice = 1, PaneFilled = 2, PaneComposite = 3 };

struct Split {
    CRect ascan;       // empty without an A-scan pane
    CRect depthSwatch; // empty without a depth colour scale
    CRect ampSwatch;   // empty without an amplitude colour scale
    CRect cscan;
    CRect horz; // empty without a horizontal pane
    CRect vert; // empty without a vertical pane
};

// The A-scan pane takes the top quarter; each colour scale a 30-pixel strip at the bottom above a
// 5-pixel gap; the C-scan two thirds of the rest's bottom and right coordinates where a pane is
// shown below it or to its right.
Split split(const CRect& client, bool ascan, bool depthSwatch, bool ampSwatch, int horzType, int vertType);

// Unknown pane types become none, unknown colour modes smallest depth, unknown value modes 1; the
// scale flags become 0 or 1. Answers whether anything was changed.
bool sanitize(PEDISPLAYINFO& info);

// Whether the image renders row by row as it is drawn: never for techniques 3, 5 and 10 to 13, and
// for an opened scan only from 500 rows.
bool rowRender(int technique, bool scanStarted, int rows);

// The top of the depth axis: the largest peak-gate end of the enabled channels, else the last entry
// of the depth colour table; 0 when neither gives one.
float maxDepth(CUTContext& context);

// A horizontal pane's value axis by value mode: depth 0 .. maxDepth (combine smallest), amplitude
// 100 .. 0 (combine largest).
struct ValueAxis {
    float from = 0.0f;
    float to = 0.0f;
    int stretch = 1;
};
ValueAxis valueAxis(int valueMode, float maxDepth);

} // namespace pelayout
