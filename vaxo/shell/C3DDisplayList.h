#pragma once
// The 3-D surface view's geometry, worked out without a window or OpenGL: the primitives its display
// list holds for a grid of coloured height points (white line strips for a wire frame, one lit
// quadrilateral per cell for a surface), and the rules of its camera (angles kept within a turn,
// the projection's aspect ratio, the light's position).
#include <array>
#include <cstdint>
#include <vector>

// One point of the surface grid.
struct C3DPoint {
    float x = 0; // across a row
    float y = 0; // height
    float z = 0; // from row to row
    uint32_t colour = kNoData; // COLORREF (red in the low byte)

    static constexpr uint32_t kNoData = 0xFFFFFF;
    bool HasData() const { return colour != kNoData; }
};

using C3DVertex = std::array<float, 3>;

// One primitive of the display list: a line strip (any number of vertices) or a quadrilateral
// (four vertices p0, p1, p2, p3) with its normal.
struct C3DPrimitive {
    enum Kind { LineStrip, Quad };
    Kind kind = Quad;
    C3DVertex normal{0, 1, 0};
    C3DVertex colour{1, 1, 1}; // red, green, blue from 0 to 1
    std::vector<C3DVertex> vertices;
};

class C3DDisplayList {
public:
    // The primitives of a grid of width x height points (index row x width + column). A grid with fewer
    // than two rows or columns, or with fewer points than width x height, gives none. flat puts every
    // cell at the height of its first corner.
    static std::vector<C3DPrimitive> Build(const std::vector<C3DPoint>& grid, int width, int height, bool flat,
                                           bool wireFrame);
    // The cell's normal for corners p0, p1 and p3 (heights as drawn); (0, 1, 0) for a degenerate cell.
    static C3DVertex CellNormal(const C3DVertex& p0, const C3DVertex& p1, const C3DVertex& p3);

    // An angle brought within one turn: 360 added while below -360, subtracted while above 360.
    static float AngleInRange(float degrees);
    // The projection's aspect ratio: the longer side over the shorter (at least 1); 0 when a side is 0.
    static double AspectRatio(int width, int height);
    // The light's position for the percentages (50 = the surface's centre) and the surface's extents.
    static std::array<float, 4> LightPosition(const std::array<int, 3>& percent, const std::array<float, 3>& extent);
};
