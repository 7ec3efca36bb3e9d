// The 3-D view's geometry without a window: which primitives a grid gives, the heights and normals of
// its cells, the camera's angles, aspect ratio and light.
#include "shell/C3DDisplayList.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

constexpr uint32_t kRed = 0x0000FF;

// A grid of width x height points one unit apart, height 0, every point with data in colour.
std::vector<C3DPoint> grid(int width, int height, uint32_t colour = kRed) {
    std::vector<C3DPoint> points;
    for (int r = 0; r < height; ++r)
        for (int c = 0; c < width; ++c)
            points.push_back({float(c), 0.0f, float(r), colour});
    return points;
}

TEST(C3DDisplayList, GridsTooSmallGiveAnEmptyList) {
    const struct {
        int width, height;
        size_t points;
    } cases[] = {{1, 5, 5}, {5, 1, 5}, {0, 0, 0}, {-2, 3, 6}, {3, 3, 8}};
    for (const auto& c : cases) {
        std::vector<C3DPoint> points(c.points);
        for (const bool wire : {false, true})
            EXPECT_TRUE(C3DDisplayList::Build(points, c.width, c.height, false, wire).empty())
                << c.width << " x " << c.height << " wire " << wire;
    }
}

TEST(C3DDisplayList, AWireFrameDrawsOneWhiteStripPerRowButTheLastThroughAllButTheLastColumn) {
    const auto list = C3DDisplayList::Build(grid(3, 3), 3, 3, false, true);
    ASSERT_EQ(list.size(), 2u);
    for (int r = 0; r < 2; ++r) {
        EXPECT_EQ(list[size_t(r)].kind, C3DPrimitive::LineStrip);
        EXPECT_EQ(list[size_t(r)].colour, (C3DVertex{1, 1, 1}));
        ASSERT_EQ(list[size_t(r)].vertices.size(), 2u);
        EXPECT_EQ(list[size_t(r)].vertices[0], (C3DVertex{0, 0, float(r)}));
        EXPECT_EQ(list[size_t(r)].vertices[1], (C3DVertex{1, 0, float(r)}));
    }
    EXPECT_EQ(C3DDisplayList::Build(grid(5, 4), 5, 4, false, true).size(), 3u);
}

TEST(C3DDisplayList, ASurfaceDrawsEachCellWithDataAtItsFirstCornerAsOneQuad) {
    auto points = grid(3, 3);
    points[4].colour = C3DPoint::kNoData; // p0 of the last cell
    const auto list = C3DDisplayList::Build(points, 3, 3, false, false);
    ASSERT_EQ(list.size(), 3u);
    const auto& first = list[0];
    EXPECT_EQ(first.kind, C3DPrimitive::Quad);
    ASSERT_EQ(first.vertices.size(), 4u);
    // p0 = (r, c), p1 = (r + 1, c), p2 = (r + 1, c + 1), p3 = (r, c + 1).
    EXPECT_EQ(first.vertices[0], (C3DVertex{0, 0, 0}));
    EXPECT_EQ(first.vertices[1], (C3DVertex{0, 0, 1}));
    EXPECT_EQ(first.vertices[2], (C3DVertex{1, 0, 1}));
    EXPECT_EQ(first.vertices[3], (C3DVertex{1, 0, 0}));
    EXPECT_EQ(first.colour, (C3DVertex{1, 0, 0}));
    // A cell whose p0 has no data leaves a hole: the cell of row 1, column 1 is missing.
    EXPECT_EQ(list[2].vertices[0], (C3DVertex{0, 0, 1}));
}

TEST(C3DDisplayList, CornersWithoutDataTakeTheAverageHeightOfThoseWithData) {
    const struct {
        const char* name;
        float y[4];
        bool data[4];
        bool flat;
        float drawn[4];
    } cases[] = {
        {"only p0", {2, 9, 9, 9}, {true, false, false, false}, false, {2, 2, 2, 2}},
        {"p0 and p2", {2, 9, 4, 9}, {true, false, true, false}, false, {2, 3, 4, 3}},
        {"all", {1, 2, 3, 4}, {true, true, true, true}, false, {1, 2, 3, 4}},
        {"three", {3, 6, 9, 0}, {true, true, true, false}, false, {3, 6, 9, 6}},
        {"flat", {1, 2, 3, 4}, {true, true, true, true}, true, {1, 1, 1, 1}},
    };
    for (const auto& c : cases) {
        auto points = grid(2, 2);
        // Grid order is row by row: p0 = 0, p3 = 1, p1 = 2, p2 = 3.
        const int index[4] = {0, 2, 3, 1};
        for (int i = 0; i < 4; ++i) {
            points[size_t(index[i])].y = c.y[i];
            if (!c.data[i])
                points[size_t(index[i])].colour = C3DPoint::kNoData;
        }
        const auto list = C3DDisplayList::Build(points, 2, 2, c.flat, false);
        ASSERT_EQ(list.size(), 1u) << c.name;
        for (int i = 0; i < 4; ++i)
            EXPECT_FLOAT_EQ(list[0].vertices[size_t(i)][1], c.drawn[i]) << c.name << " corner " << i;
    }
}

TEST(C3DDisplayList, NormalsAreUnitLengthAndADegenerateCellPointsUp) {
    // A flat cell in the x-z plane.
    auto n = C3DDisplayList::CellNormal({0, 0, 0}, {0, 0, 1}, {1, 0, 0});
    EXPECT_FLOAT_EQ(std::hypot(n[0], n[1], n[2]), 1.0f);
    EXPECT_FLOAT_EQ(std::fabs(n[1]), 1.0f);
    // A cell sloping up along z: the normal leans back.
    n = C3DDisplayList::CellNormal({0, 0, 0}, {0, 1, 1}, {1, 0, 0});
    EXPECT_FLOAT_EQ(std::hypot(n[0], n[1], n[2]), 1.0f);
    EXPECT_NE(n[2], 0.0f);
    // All corners in one place: no division by zero.
    EXPECT_EQ(C3DDisplayList::CellNormal({1, 1, 1}, {1, 1, 1}, {1, 1, 1}), (C3DVertex{0, 1, 0}));
    auto points = grid(2, 2);
    for (auto& p : points)
        p.x = p.z = 0;
    const auto list = C3DDisplayList::Build(points, 2, 2, false, false);
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].normal, (C3DVertex{0, 1, 0}));
}

TEST(C3DDisplayList, AnglesStayWithinOneTurn) {
    const struct {
        float in, out;
    } cases[] = {{370, 10}, {-360, -360}, {360, 360}, {-370, -10}, {725, 5}, {0, 0}, {1.0e30f, 0}};
    for (const auto& c : cases) {
        const float got = C3DDisplayList::AngleInRange(c.in);
        EXPECT_GE(got, -360.0f);
        EXPECT_LE(got, 360.0f);
        if (std::fabs(c.in) < 1.0e6f) {
            EXPECT_FLOAT_EQ(got, c.out) << c.in;
        }
    }
    EXPECT_EQ(C3DDisplayList::AngleInRange(NAN), 0.0f);
}

TEST(C3DDisplayList, TheAspectRatioIsTheLongerSideOverTheShorter) {
    EXPECT_DOUBLE_EQ(C3DDisplayList::AspectRatio(800, 200), 4.0);
    EXPECT_DOUBLE_EQ(C3DDisplayList::AspectRatio(200, 800), 4.0);
    EXPECT_DOUBLE_EQ(C3DDisplayList::AspectRatio(300, 300), 1.0);
    EXPECT_EQ(C3DDisplayList::AspectRatio(0, 800), 0.0);
    EXPECT_EQ(C3DDisplayList::AspectRatio(800, 0), 0.0);
}

TEST(C3DDisplayList, TheLightStandsByPercentOfTheExtentsFromTheCentre) {
    const auto p = C3DDisplayList::LightPosition({50, 80, 100}, {200, 10, 40});
    EXPECT_FLOAT_EQ(p[0], 0);
    EXPECT_FLOAT_EQ(p[1], 3);
    EXPECT_FLOAT_EQ(p[2], 20);
    EXPECT_FLOAT_EQ(p[3], 1);
}

} // namespace
