#include "outside/vunlib/CAxisScale.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

struct Layout {
    std::vector<int> pixels;
    std::vector<QString> labels;
};

Layout layout(double start, double end, int length, int spacing) {
    CAxisScale scale;
    scale.SetPixels(length, spacing);
    scale.SetRange(start, end);
    Layout out;
    for (int i = 0; i < scale.GetNumTicks(); ++i) {
        int pixel = -1;
        QString label;
        EXPECT_TRUE(scale.GetTick(i, &pixel, &label));
        out.pixels.push_back(pixel);
        out.labels.push_back(label);
    }
    return out;
}

} // namespace

TEST(CAxisScale, TicksAndLabelsOfForwardAxes) {
    struct Row {
        double start, end;
        int length;
        std::vector<int> pixels;
        std::vector<QString> labels;
    };
    const std::vector<Row> rows = {
        // 400 / 70 = 5 intervals, raw step 4 becomes 5; the end value is a tick.
        {0, 20, 400, {0, 100, 200, 300, 400}, {"0", "5", "10", "15", "20"}},
        // raw step 0.4 becomes 0.5, one decimal.
        {0, 2, 400, {0, 100, 200, 300, 400}, {"0.0", "0.5", "1.0", "1.5", "2.0"}},
        // a start off the step: the first tick is the first multiple at or above it.
        {12.5, 32.5, 400, {50, 150, 250, 350}, {"15", "20", "25", "30"}},
        // raw step 0.025 becomes 0.02, two decimals.
        {0,
         0.15,
         420,
         {0, 56, 112, 168, 224, 280, 336, 392},
         {"0.00", "0.02", "0.04", "0.06", "0.08", "0.10", "0.12", "0.14"}},
        // a short axis still gets at least two intervals.
        {0, 100, 60, {0, 30, 60}, {"0", "50", "100"}},
    };
    for (const Row& row : rows) {
        const Layout got = layout(row.start, row.end, row.length, 70);
        EXPECT_EQ(got.pixels, row.pixels) << row.start << ".." << row.end;
        EXPECT_EQ(got.labels, row.labels) << row.start << ".." << row.end;
    }
}

TEST(CAxisScale, AReversedAxisStepsDownwards) {
    const Layout got = layout(20, 0, 400, 70);
    EXPECT_EQ(got.pixels, (std::vector<int>{0, 100, 200, 300, 400}));
    EXPECT_EQ(got.labels, (std::vector<QString>{"20", "15", "10", "5", "0"}));
}

TEST(CAxisScale, AnEmptyRangeOrLengthHasNoTicks) {
    EXPECT_TRUE(layout(5, 5, 400, 70).pixels.empty());
    EXPECT_TRUE(layout(0, 20, 0, 70).pixels.empty());
    CAxisScale scale;
    scale.SetRange(0, 20);
    EXPECT_EQ(scale.GetNumTicks(), 0) << "no pixels given yet";
    int pixel = 7;
    EXPECT_FALSE(scale.GetTick(0, &pixel, nullptr));
    EXPECT_EQ(pixel, 7);
}
