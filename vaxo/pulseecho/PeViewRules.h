#pragma once
// The arithmetic of the pulse-echo view's mouse, zoom and analysis commands, without a window:
// zoom steps, edge scrolling, read-out texts, highlight marks, thickness adjustment, the removal of
// stored A-scans and the 3-D surface of the visible grid.
#include "outside/vunlib/VunGeometry.h"
#include "platform/WinTypes.h"

#include <QString>

#include <vector>

class UTFn3;
class UTFn4;
class UTFn9;

namespace peview {

// Zoom In: a quarter of the width (height) off each side; clamped to [0, width - 1] and
// [0, height - 1] unless noClamp.
CRect zoomIn(const CRect& view, int width, int height, bool noClamp);
// Zoom Out: half the width (height) added on each side, clamped to [0, width] and [0, height].
CRect zoomOut(const CRect& view, int width, int height);
// Edge scrolling along one axis: the step when the mouse stands on the plot's first (last) pixel
// and the view can move that way: at least one grid unit, else a quarter of the view.
int edgeStep(int mouse, int plotFirst, int plotLast, int viewFirst, int viewEnd, int dataExtent);

// Read-out texts.
QString positionText(float x, float y, const QString& xUnits, const QString& yUnits);
struct CursorTexts {
    QString pos;
    QString diff;
    QString area;
};
// The selected cursor k (1 or 2) at (x, y), the other at (x2, y2).
CursorTexts cursorTexts(int k, float x, float y, float x2, float y2, const QString& xUnits,
                        const QString& yUnits);
// Depth, amplitude and channel panes; empty values when channel is 0 (no peak shown).
QString depthText(int channel, float depth, int unit, const QString& unitText);
QString ampText(int channel, int amplitude);
QString chanText(int channel);
// Min, Max and Avg panes of a corrosion map; blank while a value is missing.
std::vector<QString> statsTexts(float min, float max, float avg, int unit, const QString& unitText);
// The X unit text of the position: none when it is the Y unit's.
QString xUnitText(const QString& xUnits, const QString& yUnits);

// Marks the view columns of a grid line whose hit, unfiltered peaks in [x0, x1] include a depth in
// [low, high] (inclusive); marks has one entry per view column. Answers whether any peak was
// examined.
bool highlightMarks(UTFn3& line, float x0, float x1, float xStep, float low, float high,
                    std::vector<uint8_t>& marks);

// Adds delta to every hit depth of the grid (never below 0); answers how many depths changed.
int adjustThickness(UTFn4& grid, int columns, int rows, float delta);
// Whether a typed thickness change is applied: more than 0.05 mm either way.
bool adjustApplies(float delta);
// Drops every peak's A-scan; peaks that only held one (flags 0 or 0x80 afterwards) are removed.
void deleteAllAscans(UTFn4& grid, int rows);

// The 3-D surface of the visible part view of the grid: w × h points row by row, with their
// heights scaled about the surface's middle, and the view's height scale.
struct SurfacePoint {
    float x = 0, y = 0, z = 0;
    COLORREF colour = 0xFFFFFF;
};
struct Surface {
    int w = 0, h = 0;
    float heightScale = 1.0f;
    float minDepth = 0.0f, maxDepth = 0.0f;
    std::vector<SurfacePoint> points;
};
// imageColours: the C-scan image's colour table, indexed by what the depth table's CalcColour gives.
// Points without a coloured depth lie white at the least depth.
Surface surface(UTFn4& grid, const CRect& view, const UTFn9& depthTable,
                const std::vector<COLORREF>& imageColours);
// The 3-D window of a scan: "<title> - 3-D" with the modified marker removed.
QString surfaceTitle(const QString& scanTitle);
// Whether a 3-D window's title belongs to the scan (compared whole, modified markers removed).
bool isSurfaceOf(const QString& windowTitle, const QString& scanTitle);

} // namespace peview
