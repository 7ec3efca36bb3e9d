/*
 * Checks the IIR filter design function and the table of Bessel poles behind its Bessel designs.
 * The filter tests, except the one for null outputs, go through design(), which hands over
 * full-size buffers filled with a marker value, so they can also see which entries were left
 * alone. Results are compared with a few literal second-order values and with a table of reference
 * designs. The last test examines the pole table directly, without designing a filter.
 */
#include "setora/filters/BesselPoles.h"
#include "setora/filters/DesignIirFilter.h"

#include "IirReferences.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <vector>

namespace {

// The sizes fit the highest order, 10: eleven numerator and ten denominator coefficients. The -7
// marks an entry as unwritten, and -1 is a result the function does not answer.
struct Design {
    int result = -1;
    double gain = -7;
    std::vector<double> x = std::vector<double>(11, -7);
    std::vector<double> y = std::vector<double>(10, -7);
};

Design design(int order, float corner, int flags) {
    Design d;
    d.result = DesignIirFilter(order, corner, flags, &d.gain, d.x.data(), d.y.data());
    return d;
}

// Within a few parts in 10^9 of the reference, or of 1 for values below 1.
void expectNear(double actual, double expected, const char* what, int i) {
    // The tolerance is absolute up to 1 and relative above: 5e-9 for an expected 0.5, 1e-5 for an
    // expected 2000.
    EXPECT_NEAR(actual, expected, 5e-9 * std::max(1.0, std::fabs(expected))) << what << "[" << i << "]";
}

} // namespace

TEST(DesignIirFilter, RefusesInvalidArgumentsAndWritesNothing) {
    struct Case {
        int order;
        int flags;
    } cases[] = {
        {0, IIR_BUTTERWORTH + IIR_LOWPASS},
        {11, IIR_BUTTERWORTH + IIR_LOWPASS},
        {-2, IIR_BESSEL + IIR_HIGHPASS},
        {2, IIR_BESSEL + IIR_BUTTERWORTH + IIR_LOWPASS}, // both characteristics
        {2, IIR_BUTTERWORTH},                            // no response
        {2, IIR_LOWPASS},                                // no characteristic
        {2, IIR_BESSEL + IIR_LOWPASS + IIR_HIGHPASS},    // both responses
        {2, 0},
    };
    for (const Case& c : cases) {
        // The corner is an ordinary one, so a refusal can only come from the order or the flags.
        const Design d = design(c.order, 0.1f, c.flags);
        EXPECT_EQ(d.result, 0) << c.order << " " << c.flags;
        EXPECT_EQ(d.gain, -7);
        EXPECT_TRUE(std::all_of(d.x.begin(), d.x.end(), [](double v) { return v == -7; }));
        EXPECT_TRUE(std::all_of(d.y.begin(), d.y.end(), [](double v) { return v == -7; }));
    }
}

// The gains follow from the coefficients. For the Butterworth low-pass at z = 1 it is 4 / (1 -
// 1.142981 + 0.412802) = 14.8246; the high-pass has the same denominator, taken at z = -1: 4 / (1
// + 1.142981 + 0.412802) = 1.5651.
TEST(DesignIirFilter, SecondOrderDesignsAtATenthOfTheSamplingRate) {
    struct Case {
        int flags;
        double gain;
        double y0, y1;
    } cases[] = {
        {IIR_BUTTERWORTH + IIR_LOWPASS, 14.8246, -0.412802, 1.142981},
        {IIR_BUTTERWORTH + IIR_HIGHPASS, 1.5651, -0.412802, 1.142981},
        {IIR_BESSEL + IIR_LOWPASS, 11.0448, -0.241141, 0.878981},
    };
    for (const Case& c : cases) {
        const Design d = design(2, 0.1f, c.flags);
        ASSERT_EQ(d.result, 1) << c.flags;
        EXPECT_NEAR(d.gain, c.gain, 5e-5) << c.flags;
        EXPECT_NEAR(d.y[0], c.y0, 1e-6) << c.flags;
        EXPECT_NEAR(d.y[1], c.y1, 1e-6) << c.flags;
        // The high-pass numerator z^2 - 2z + 1 comes back as absolute values, as the low-pass one.
        EXPECT_DOUBLE_EQ(d.x[0], 1);
        EXPECT_DOUBLE_EQ(d.x[1], 2);
        EXPECT_DOUBLE_EQ(d.x[2], 1);
        EXPECT_EQ(d.x[3], -7) << "only order + 1 numerator coefficients are written";
        EXPECT_EQ(d.y[2], -7) << "only order denominator coefficients are written";
    }
}

// A first-order prototype has a single real pole, and being 3 dB down at 1 rad/s puts it at -1 for
// both characteristics.
TEST(DesignIirFilter, FirstOrderBesselAndButterworthAreTheSameFilter) {
    for (int response : {IIR_LOWPASS, IIR_HIGHPASS}) {
        const Design bessel = design(1, 0.05f, IIR_BESSEL + response);
        const Design butterworth = design(1, 0.05f, IIR_BUTTERWORTH + response);
        EXPECT_DOUBLE_EQ(bessel.gain, butterworth.gain);
        EXPECT_DOUBLE_EQ(bessel.y[0], butterworth.y[0]);
    }
}

TEST(DesignIirFilter, MatchesAnIndependentDesignForEveryOrderCharacteristicAndResponse) {
    int checked = 0;
    for (const IirReference& r : kIirReferences) {
        SCOPED_TRACE(testing::Message()
                     << "order " << r.order << " flags " << r.flags << " corner " << r.corner);
        const Design d = design(r.order, r.corner, r.flags);
        ASSERT_EQ(d.result, 1);
        // Purely relative, because the gain becomes very large for high orders at low corners.
        EXPECT_NEAR(d.gain, r.gain, 1e-7 * r.gain) << "gain";
        for (int i = 0; i <= r.order; ++i)
            expectNear(d.x[size_t(i)], r.x[i], "x", i);
        for (int i = 0; i < r.order; ++i)
            expectNear(d.y[size_t(i)], r.y[i], "y", i);
        ++checked;
    }
    // Ten orders, two characteristics, two responses and five designs of each make 200. Without
    // this count an empty or shortened table would pass.
    EXPECT_EQ(checked, 10 * 2 * 2 * 5);
}

TEST(DesignIirFilter, NullOutputsAreSkipped) {
    // Starts at 0, as y does below, so a nonzero value proves that the one output asked for was
    // written.
    double gain = 0;
    EXPECT_EQ(DesignIirFilter(4, 0.2f, IIR_BESSEL + IIR_HIGHPASS, &gain, nullptr, nullptr), 1);
    EXPECT_GT(gain, 0);
    double y[10] = {};
    EXPECT_EQ(DesignIirFilter(4, 0.2f, IIR_BESSEL + IIR_HIGHPASS, nullptr, nullptr, y), 1);
    EXPECT_NE(y[0], 0);
}

TEST(BesselPoles, EveryOrderHasItsRowsWithTheRealPoleOfAnOddOrderFirst) {
    for (int order = 1; order <= 10; ++order) {
        const int first = besselFirstRow(order);
        // A conjugate pair takes one row, so order 5 has 1 + 2 = 3 rows.
        const int rows = order % 2 + order / 2;
        ASSERT_LE(first + rows, kBesselPoleCount);
        // Order 10 is the last in the table and has no successor to compare with; the bound above
        // covers its end.
        if (order < 10) {
            EXPECT_EQ(first + rows, besselFirstRow(order + 1)) << "the orders' rows follow one another";
        }
        for (int i = 0; i < rows; ++i) {
            const BesselPole& p = kBesselPoles[first + i];
            EXPECT_LT(p.re, 0) << order;
            if (i == 0 && order % 2 != 0) {
                EXPECT_EQ(p.im, 0) << order;
            } else {
                EXPECT_GT(p.im, 0) << order;
            }
        }
        // The prototype is 3 dB down at 1 rad/s: |prod(-p)| / |prod(j - p)| = 1 / sqrt(2).
        std::complex<double> num = 1, den = 1;
        for (int i = 0; i < rows; ++i) {
            const BesselPole& row = kBesselPoles[first + i];
            // A row with a zero imaginary part is one pole; any other stands for itself and its
            // conjugate. For order 5 this gives 1 + 2 + 2 = 5 factors.
            const int members = row.im == 0 ? 1 : 2;
            for (int m = 0; m < members; ++m) {
                const std::complex<double> p(row.re, m == 0 ? row.im : -row.im);
                num *= -p;
                den *= std::complex<double>(0, 1) - p;
            }
        }
        // For order 1 with its pole at -1 the quotient is 1 / |1 + j| = 0.7071.
        EXPECT_NEAR(std::abs(num / den), std::sqrt(0.5), 1e-10) << order;
    }
}
