// The TOFD view's display rules: the axis-unit cycles and the zoom rectangles.
#include "tofd/TofdLayoutRules.h"
#include "tofd/TofdViewRules.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using namespace tofdlayout;

TEST(TofdViewRules, VerticalUnitsCycleByTheDepthFlags) {
    struct {
        uint32_t flags;
        std::vector<int> cycle;
    } const cases[] = {
        {0x100, {UnitSamples, UnitDistance, UnitTime, UnitSamples}},
        {0x102, {UnitSamples, UnitDistance, UnitTime, UnitSamples}},
        {0x0, {UnitSamples, UnitTime, UnitSamples}},
        {0x2, {UnitSamples, UnitDistance, UnitSamples}},
        {0x2, {UnitTime, UnitSamples, UnitDistance}},
    };
    for (const auto& c : cases) {
        int units = c.cycle.front();
        for (size_t k = 1; k < c.cycle.size(); ++k) {
            units = tofdview::nextVertUnits(units, c.flags);
            EXPECT_EQ(units, c.cycle[k]) << "flags " << c.flags << " step " << k;
        }
    }
    EXPECT_EQ(tofdview::nextHorzUnits(UnitDistance), UnitLines);
    EXPECT_EQ(tofdview::nextHorzUnits(UnitLines), UnitDistance);
}

TEST(TofdViewRules, ZoomRectangles) {
    struct {
        bool in;
        WinRect view;
        int w, h;
        WinRect result;
    } const cases[] = {
        // The whole data: in leaves the middle half, out keeps the whole.
        {true, WinRect(0, 0, 100, 40), 100, 40, WinRect(25, 10, 75, 30)},
        {false, WinRect(0, 0, 100, 40), 100, 40, WinRect(0, 0, 100, 40)},
        {false, WinRect(25, 10, 75, 30), 100, 40, WinRect(0, 0, 100, 40)},
        {false, WinRect(40, 10, 60, 20), 100, 40, WinRect(30, 5, 70, 25)},
        // Clamped to the data, the exclusive right and bottom reaching W and H.
        {true, WinRect(90, 30, 110, 50), 100, 40, WinRect(95, 35, 100, 40)},
        // Never thinner than one cell.
        {true, WinRect(7, 3, 8, 4), 100, 40, WinRect(7, 3, 8, 4)},
        {true, WinRect(99, 39, 100, 40), 100, 40, WinRect(99, 39, 100, 40)},
        {true, WinRect(0, 0, 3, 3), 1, 1, WinRect(0, 0, 1, 1)},
    };
    for (const auto& c : cases) {
        const WinRect r = c.in ? tofdview::zoomIn(c.view, c.w, c.h) : tofdview::zoomOut(c.view, c.w, c.h);
        EXPECT_EQ(r.left, c.result.left) << c.in << " " << c.view.left;
        EXPECT_EQ(r.top, c.result.top) << c.in << " " << c.view.left;
        EXPECT_EQ(r.right, c.result.right) << c.in << " " << c.view.left;
        EXPECT_EQ(r.bottom, c.result.bottom) << c.in << " " << c.view.left;
    }
}

} // namespace

#include "tofd/TofdSpectrumRules.h"

#include <cmath>

namespace {

TEST(TofdSpectrum, ASinePeaksAtItsFrequency) {
    // Period 8 samples at 100 MHz: 12.5 MHz, bin 8 of 64.
    std::vector<int8_t> s(64);
    for (int i = 0; i < 64; ++i)
        s[size_t(i)] = int8_t(std::lround(100.0 * std::sin(2.0 * 3.14159265358979 * i / 8.0)) + 3);
    const auto bins = tofdspectrum::magnitude(s.data(), 64, 100.0f);
    ASSERT_EQ(bins.size(), 33u);
    EXPECT_FLOAT_EQ(bins[8].first, 12.5f);
    EXPECT_FLOAT_EQ(bins[8].second, 100.0f);
    EXPECT_LT(bins[0].second, 1.0f) << "the mean is removed";
    EXPECT_LT(bins[20].second, 5.0f);
    EXPECT_TRUE(tofdspectrum::magnitude(s.data(), 1, 100.0f).empty());
    // A length that is no power of two is padded: 50 samples give 33 bins of 100 / 64 MHz.
    EXPECT_EQ(tofdspectrum::magnitude(s.data(), 50, 100.0f).size(), 33u);
}

} // namespace
