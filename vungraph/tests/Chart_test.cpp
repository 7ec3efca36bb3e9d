// Chart traces and read-outs, and the automatic scale.
#include "CVunChart.h"

#include <gtest/gtest.h>

namespace {
// Builds a trace from a flat x, y list; the null array makes the constructor allocate. The list
// needs an even length, since the count is halved: 4 values make 2 points.
CVunTrace* trace(std::initializer_list<float> xy) {
    auto* t = new CVunTrace(static_cast<int>(xy.size() / 2), nullptr);
    int i = 0;
    for (float v : xy)
        t->GetData()[i++] = v;
    return t;
}
} // namespace

TEST(Chart, HoldsAtMostTenTraces) {
    CVunChart chart;
    for (int i = 0; i < 10; ++i)
        EXPECT_TRUE(chart.AddTrace(new CVunTrace));
    // The eleventh trace is a local, so the chart must neither keep nor free a trace it refuses.
    CVunTrace refused;
    EXPECT_FALSE(chart.AddTrace(&refused));
    EXPECT_EQ(chart.GetTraceCount(), 10);
    EXPECT_EQ(chart.GetTrace(10), nullptr);
    EXPECT_EQ(chart.GetTrace(-1), nullptr);
}

TEST(Chart, ReadOuts) {
    CVunChart chart;
    chart.AddTrace(trace({1, 10, 2, 20}));
    // Between points Y is interpolated (1.5 is halfway from 10 to 20, so 15) and the index is that
    // of the nearer point, the lower one on a tie. Outside the trace the end point answers.
    struct {
        float x;
        float y;
        int index;
    } cases[] = {{1.5f, 15.0f, 0}, {0.5f, 10.0f, 0}, {5.0f, 20.0f, 1}, {1.6f, 16.0f, 1}, {2.0f, 20.0f, 1}};
    for (auto c : cases) {
        EXPECT_FLOAT_EQ(chart.GetYfromX(c.x, 0), c.y) << c.x;
        EXPECT_EQ(chart.GetXIndexFromRealX(c.x, 0), c.index) << c.x;
    }
    EXPECT_EQ(chart.GetXIndexFromRealX(1.5f, 1), -1); // no such trace
}

TEST(Chart, PicksTheTraceAtX) {
    CVunChart chart;
    chart.AddTrace(trace({0, 1, 5, 2, 10, 3}));
    chart.AddTrace(trace({5, 7, 10, 8, 15, 9}));
    // x = 12 lies only within the second trace (5 to 15), x = 3 only within the first (0 to 10), x
    // = 5 within both and x = 20 within neither.
    EXPECT_EQ(chart.GetChartFromRealX(12), 1);
    EXPECT_EQ(chart.GetChartFromRealX(3), 0);
    EXPECT_EQ(chart.GetChartFromRealX(5), 0); // a tie goes to the earlier trace
    EXPECT_EQ(chart.GetChartFromRealX(20), -1);
    // With 0x8000 in place of a trace number, the trace is picked by X: 12.5 is halfway between
    // (10, 8) and (15, 9), hence 8.5, and 20 finds none.
    EXPECT_FLOAT_EQ(chart.GetYfromX(20, static_cast<short>(0x8000)), -1.0f);
    EXPECT_FLOAT_EQ(chart.GetYfromX(12.5f, static_cast<short>(0x8000)), 8.5f);
}

TEST(Chart, ReadOutsOfDegenerateTraces) {
    CVunChart chart;
    chart.AddTrace(new CVunTrace);             // no points
    chart.AddTrace(trace({3, 42}));            // one point
    chart.AddTrace(trace({1, 5, 1, 9, 2, 0})); // equal neighbouring X
    EXPECT_EQ(chart.GetXIndexFromRealX(1, 0), -1);
    EXPECT_FLOAT_EQ(chart.GetYfromX(1, 0), -1.0f);
    EXPECT_EQ(chart.GetXIndexFromRealX(7, 1), 0);
    EXPECT_FLOAT_EQ(chart.GetYfromX(7, 1), 42.0f);
    EXPECT_FLOAT_EQ(chart.GetYfromX(-7, 1), 42.0f);
    // Two points share x = 1, so either Y is accepted; the zero X step must not spoil the result.
    float y = chart.GetYfromX(1, 2);
    EXPECT_TRUE(y == 5.0f || y == 9.0f) << y;
    EXPECT_FLOAT_EQ(chart.GetYfromX(1.5f, 2), 4.5f);
}

TEST(Chart, AutomaticScale) {
    CVunChart chart;
    chart.SetPlotAddrSize(nullptr, 100, 50);
    chart.SetScaleX(0, 0); // no points: the scale stays
    EXPECT_FLOAT_EQ(chart.GetMinRealX(), 0.0f);
    EXPECT_FLOAT_EQ(chart.GetRealXPerColumn(), 0.0f);
    chart.AddTrace(trace({0.3f, -5.5f, 9.2f, -2.0f}));
    // The limits widen to whole numbers: 0.3 to 9.2 becomes 0 to 10.
    chart.SetScaleX(0, 0);
    EXPECT_FLOAT_EQ(chart.GetMinRealX(), 0.0f);
    EXPECT_FLOAT_EQ(chart.GetMaxRealX(), 10.0f);
    // All values negative: the maximum comes from the points, not from a start near zero.
    chart.SetScaleY(0, 0);
    EXPECT_FLOAT_EQ(chart.GetMinRealY(), -6.0f);
    EXPECT_FLOAT_EQ(chart.GetMaxRealY(), -2.0f);
    // With equal X values the range would be empty, so the maximum is raised by one, to 5.
    CVunChart flat;
    flat.SetPlotAddrSize(nullptr, 10, 10);
    flat.AddTrace(trace({4, 4, 4, 4}));
    flat.SetScaleX(0, 0);
    EXPECT_FLOAT_EQ(flat.GetMinRealX(), 4.0f);
    EXPECT_FLOAT_EQ(flat.GetMaxRealX(), 5.0f);
    // A decreasing first point is still seen as the maximum.
    CVunChart down;
    down.SetPlotAddrSize(nullptr, 10, 10);
    down.AddTrace(trace({7.5f, 0, 2.5f, 0}));
    down.SetScaleX(0, 0);
    EXPECT_FLOAT_EQ(down.GetMinRealX(), 2.0f);
    EXPECT_FLOAT_EQ(down.GetMaxRealX(), 8.0f);
}
