/*
 * Converts a grid of surface points, stored row by row, into line strips or coloured quads with
 * normals, and supplies the angle, aspect and light arithmetic for showing them. Build is the
 * centre: it settles the corner heights of each cell and passes the finished corners to
 * CellNormal. Nothing is kept between calls.
 */
#include "C3DDisplayList.h"

#include <cmath>

namespace {

// Red is the lowest byte, then green, then blue, each scaled to 0..1.
C3DVertex colourOf(uint32_t colour) {
    return {float(colour & 0xFF) / 255.0f, float((colour >> 8) & 0xFF) / 255.0f,
            float((colour >> 16) & 0xFF) / 255.0f};
}

C3DVertex at(const C3DPoint& p, float height) {
    return {p.x, height, p.z};
}

} // namespace

// The cross product of the edges p0-p3 and p1-p0, without the terms that vanish when p0 and p3
// share z and p0 and p1 share x. A level cell gives (0, 1, 0), as does one without area.
C3DVertex C3DDisplayList::CellNormal(const C3DVertex& p0, const C3DVertex& p1, const C3DVertex& p3) {
    const double a = double(p0[1] - p3[1]) * (p1[2] - p0[2]);
    const double b = -double(p0[0] - p3[0]) * (p1[2] - p0[2]);
    const double c = double(p0[0] - p3[0]) * (p1[1] - p0[1]);
    const double length = std::sqrt(a * a + b * b + c * c);
    if (!(length > 0) || !std::isfinite(length))
        return {0, 1, 0};
    return {float(a / length), float(b / length), float(c / length)};
}

std::vector<C3DPrimitive> C3DDisplayList::Build(const std::vector<C3DPoint>& grid, int width, int height,
                                                bool flat, bool wireFrame) {
    std::vector<C3DPrimitive> list;
    if (width < 2 || height < 2 || grid.size() < size_t(width) * size_t(height))
        return list;
    const auto point = [&](int r, int c) -> const C3DPoint& { return grid[size_t(r) * size_t(width) + size_t(c)]; };
    if (wireFrame) {
        for (int r = 0; r < height - 1; ++r) {
            C3DPrimitive strip;
            strip.kind = C3DPrimitive::LineStrip;
            for (int c = 0; c < width - 1; ++c)
                strip.vertices.push_back(at(point(r, c), point(r, c).y));
            list.push_back(std::move(strip));
        }
        return list;
    }
    for (int r = 0; r < height - 1; ++r) {
        for (int c = 0; c < width - 1; ++c) {
            // The corners run round the cell; the normal below relies on 0, 1 and 3 being in this
            // order.
            const C3DPoint* corner[4] = {&point(r, c), &point(r + 1, c), &point(r + 1, c + 1), &point(r, c + 1)};
            // The first corner supplies the colour, so a cell without it is left out.
            if (!corner[0]->HasData())
                continue;
            float y[4];
            if (flat) {
                for (float& h : y)
                    h = corner[0]->y;
            } else {
                float sum = 0;
                int count = 0;
                for (const C3DPoint* p : corner) {
                    if (p->HasData()) {
                        sum += p->y;
                        ++count;
                    }
                }
                // Stands in for missing corners: heights 2, 4, none and 6 give 12 / 3 = 4. The
                // first corner has data, so count is at least 1.
                const float average = count > 1 ? sum / float(count) : sum;
                for (int i = 0; i < 4; ++i)
                    y[i] = corner[i]->HasData() ? corner[i]->y : average;
            }
            C3DPrimitive quad;
            for (int i = 0; i < 4; ++i)
                quad.vertices.push_back(at(*corner[i], y[i]));
            quad.normal = CellNormal(quad.vertices[0], quad.vertices[1], quad.vertices[3]);
            quad.colour = colourOf(corner[0]->colour);
            list.push_back(std::move(quad));
        }
    }
    return list;
}

float C3DDisplayList::AngleInRange(float degrees) {
    if (!std::isfinite(degrees))
        return 0;
    // Far outside a turn, stepping by 360 would not change a float at all.
    if (std::fabs(degrees) > 1.0e6f)
        degrees = std::fmod(degrees, 360.0f);
    while (degrees < -360.0f)
        degrees += 360.0f;
    while (degrees > 360.0f)
        degrees -= 360.0f;
    // Both ends are allowed: 360 stays 360, while 725 becomes 5.
    return degrees;
}

double C3DDisplayList::AspectRatio(int width, int height) {
    if (width <= 0 || height <= 0)
        return 0;
    // The longer side is divided by the shorter, so 800 x 400 and 400 x 800 both give 2.
    return width >= height ? double(width) / height : double(height) / width;
}

std::array<float, 4> C3DDisplayList::LightPosition(const std::array<int, 3>& percent,
                                                   const std::array<float, 3>& extent) {
    std::array<float, 4> position{0, 0, 0, 1.0f};
    // 50 percent is the centre: 75 percent of an extent of 8 gives 25 * 8 / 100 = 2.
    for (int i = 0; i < 3; ++i)
        position[size_t(i)] = float(percent[size_t(i)] - 50) * extent[size_t(i)] / 100.0f;
    return position;
}
