/*
 * Tests the instrument model and its random generator, partly against literal values and partly
 * against a plain sample-by-sample rewrite of the signal and peak rules. Small helpers build
 * channels and gates and decode the samples that makeAscan writes. The generator is one sequence
 * for the whole process, so tests that compare exact values reset it before both the expected and
 * the actual run. The others allow a tolerance for noise and do not depend on the order in which
 * tests run.
 */
#include "SimModel.h"

#include "LeBytes.h"
#include "SimRandom.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// At 100 MHz a sample lasts 0.01 us, so sample 2500 lies at 25 us. The signal is scaled by gain /
// 20, which makes a gain of 20 neutral. Shape, f1 and f2 keep their zero defaults.
SimChannel channel(std::uint16_t width, float gain, std::uint16_t noise = 0) {
    SimChannel ch;
    ch.rateMHz = 100.0f;
    ch.gainDb = gain;
    ch.width = width;
    ch.noise = noise;
    return ch;
}

SimGate gate(std::int32_t start, std::int32_t length, std::uint32_t type = SimModel::kGateSampled,
             float level = 0) {
    SimGate g;
    g.start = start;
    g.length = length;
    g.type = type;
    g.level = level;
    return g;
}

// Decodes the gate's samples to plain integers; any width other than 16 is read as signed bytes.
// The gate length must not be negative, as it sizes the buffer. A call moves the shared random
// sequence on by one draw per sample.
std::vector<int> samples(const SimModel& m, const SimChannel& ch, const SimGate& g) {
    std::vector<unsigned char> raw(std::size_t(g.length) * std::size_t(ch.bytesPerSample()));
    EXPECT_EQ(m.makeAscan(raw.data(), ch, g), int(raw.size()));
    std::vector<int> v;
    for (std::size_t i = 0; i < std::size_t(g.length); ++i)
        v.push_back(ch.width == 16 ? le::i16(&raw[2 * i]) : std::int8_t(raw[i]));
    return v;
}

// With G = 20 dB the centre values are the amplitudes themselves, give or take the noise of 2.5.
TEST(SimModel, PulsesAndFlawAt100MHz) {
    SimModel m;
    const auto v = samples(m, channel(8, 20), gate(0, 10100));
    // Pulses come every 25 us, each 0.7 times the one before: 100, 70, 49, 34.3, 24.01. The flaw
    // echo sits at 15 us, which is sample 1500. The tolerance of 3.5 is the noise of 2.5 plus up
    // to 1 lost by truncation.
    const struct {
        int at;
        double value;
    } centres[] = {{0, -100}, {2500, -70}, {5000, -49}, {7500, -34.3}, {10000, -24.01}, {1500, -32}};
    for (const auto& c : centres)
        EXPECT_NEAR(v[std::size_t(c.at)], c.value, 3.5) << "sample " << c.at;
    // Samples 1000 and 3700 are at 10 and 37 us, outside the half microsecond around a pulse and
    // the quarter microsecond around the flaw.
    EXPECT_LE(std::abs(v[1000]), 3) << "between pulses only noise";
    EXPECT_LE(std::abs(v[3700]), 3);
}

TEST(SimModel, EchoesMoveWithTheMouse) {
    SimModel m;
    m.mouseMove(0, 0, 200, 100, true, false);
    EXPECT_EQ(m.p1, 0.0f);
    EXPECT_EQ(m.p2, 1.0f);
    // All echoes at time 0: the flaw pulse, last in order, wins inside its window.
    const auto v = samples(m, channel(8, 20), gate(0, 10));
    EXPECT_NEAR(v[0], -32, 3.5);
    // Both buttons are down: 100 of 200 across gives p1 = 0.5, and 50 of 100 down gives p2 = 0.5.
    // The right button also stores the raw coordinates and zeroes both steps, so manual stepping
    // leaves the axes where they were placed.
    m.mouseMove(100, 50, 200, 100, true, true);
    EXPECT_FLOAT_EQ(m.p1, 0.5f);
    EXPECT_FLOAT_EQ(m.p2, 0.5f);
    EXPECT_EQ(m.pos[0], 100);
    EXPECT_EQ(m.pos[1], 50);
    EXPECT_EQ(m.step[0], 0);
    EXPECT_EQ(m.step[1], 0);
}

TEST(SimModel, SamplesClampToTheWidth) {
    SimModel m;
    // A gain of 200 multiplies by 10, so the first pulse of -100 becomes -1000 and is held at
    // -128.
    auto v8 = samples(m, channel(8, 200), gate(0, 5));
    EXPECT_EQ(v8[0], -128);
    auto v16 = samples(m, channel(16, 20000), gate(0, 5));
    EXPECT_EQ(v16[0], -32768);
    // 16-bit samples carry a further factor of 256: -100 becomes -25600, and the tolerance grows
    // alike.
    auto mid16 = samples(m, channel(16, 20), gate(0, 1));
    EXPECT_NEAR(mid16[0], -25600, 256 * 3.5);
    EXPECT_EQ(samples(m, channel(8, 0), gate(0, 300)), std::vector<int>(300, 0))
        << "gain 0 silences the noise too";
    // A null buffer is fine here because an empty or negative length writes nothing.
    EXPECT_EQ(m.makeAscan(nullptr, channel(8, 20), gate(0, 0)), 0);
    EXPECT_EQ(m.makeAscan(nullptr, channel(8, 20), gate(0, -5)), 0);
}

// A square carrier at 200 MHz of a 16-bit channel: alternate bursts every 1 us give many peaks.
TEST(SimModel, PeakListStopsAtSixteen) {
    SimModel m;
    // 25 us times 0.04 puts the five pulses at 0, 1, 2, 3 and 4 us.
    m.p1 = 0.04f; // pulses 1 us apart
    SimChannel ch = channel(8, 20);
    ch.shape = 1;
    ch.gateCount = 1;
    ch.gates[0] = gate(0, 3000, SimModel::kGatePeaks, 10);
    m.channels[0] = ch;
    std::vector<unsigned char> rec;
    m.appendRecord(rec, 0, {});
    // The record is a 20-byte header and one peak block: 12 bytes, then 16 pairs of value and
    // position at 8 bytes each, 140 in all.
    ASSERT_EQ(rec.size(), 20u + 140u);
    const unsigned char* peaks = &rec[20 + 12];
    int found = 0;
    // Values are counted here, not positions, because the first peak starts at position 0 and
    // would look like an unused pair.
    for (int i = 0; i < 16; ++i)
        found += le::i32(peaks + 8 * i) != 0;
    EXPECT_GE(found, 5);
    EXPECT_NEAR(le::i32(peaks), -100, 3.5) << "the transmission pulse first, at its most negative";
    // Force many peaks: a flat gate at high gain crosses a low threshold on noise alone.
    m.p1 = 1.0f;
    // A gain of 400 multiplies the noise by 20, to about 50 either way, while a level of 1% gives
    // a threshold of 1. Peaks close whenever a sample falls back within it, which happens often
    // enough in 2000 samples to fill the list.
    m.channels[0].gainDb = 400;
    m.channels[0].gates[0] = gate(3000, 2000, SimModel::kGatePeaks, 1);
    rec.clear();
    m.appendRecord(rec, 0, {});
    int pairs = 0;
    // Positions in this gate start at 3000, so a nonzero one marks a used pair.
    for (int i = 0; i < 16; ++i)
        pairs += le::i32(&rec[20 + 12 + 8 * i + 4]) != 0;
    EXPECT_EQ(pairs, 16);
}

TEST(SimModel, PeakThresholdScalesWithTheDisplayWidth) {
    SimModel m;
    SimChannel ch = channel(16, 20);
    ch.gateCount = 1;
    // Between the pulses only noise of up to 640 remains; a level of 3% is a threshold of 3 scaled
    // to 127 but of 983 scaled to 32767.
    ch.gates[0] = gate(100, 400, SimModel::kGatePeaks, 3.0f);
    // The gate runs from 1 to 5 us, clear of the first pulse, which ends at 0.5 us.
    m.channels[0] = ch;
    std::vector<unsigned char> rec, disp;
    m.appendRecord(rec, 0, {});
    SimModel::RecordOptions d;
    d.displayScale = true;
    m.appendRecord(disp, 0, d);
    // Offset 32 is the first peak's value: 20 bytes of record header and 12 of block header come
    // before it.
    EXPECT_NE(le::i32(&rec[32]), 0) << "the noise crosses 127 x 3%";
    EXPECT_EQ(le::i32(&disp[32]), 0) << "but not 32767 x 3%";
}

TEST(SimModel, RasterSweep) {
    SimModel m;
    // A hundred steps of 10 take axis 0 to 1000, where the state changes to 2. Ten more take axis
    // 1 to 10 and the state to 3, in which axis 0 runs back.
    for (int i = 0; i < 100; ++i)
        m.stepRaster();
    EXPECT_EQ(m.pos[0], 1000);
    EXPECT_EQ(m.rasterState, 2);
    for (int i = 0; i < 10; ++i)
        m.stepRaster();
    EXPECT_EQ(m.pos[1], 10);
    EXPECT_EQ(m.rasterState, 3);
    m.stepRaster();
    EXPECT_EQ(m.pos[0], 990);
    // Toggling does not remember the phase: state 3 goes to 0 and then to 1.
    m.toggleRaster();
    EXPECT_EQ(m.rasterState, 0);
    m.toggleRaster();
    EXPECT_EQ(m.rasterState, 1);
}

TEST(SimModel, FreehandStaysOnThePlate) {
    SimModel m;
    for (int i = 0; i < 5000; ++i) {
        m.stepFreehand();
        // An assertion ends the test at the first bad step, where an expectation could report
        // thousands.
        ASSERT_GE(m.pos[0], 0);
        ASSERT_LE(m.pos[1], 999);
    }
}

TEST(SimModel, GeneratorIsTheClassicSequence) {
    // Other tests in the same process may have drawn numbers already. From state 1 the next state
    // is 214013 + 2531011 = 2745024, and its upper half is 41.
    simRandReset();
    EXPECT_EQ(simRand(), 41);
    EXPECT_EQ(simRand(), 18467);
    EXPECT_EQ(simRand(), 6334);
}

TEST(SimModel, GeneratorFillsAsItsCallsWould) {
    // The lengths lie around the fill's block of 16: 15 uses single calls only, 16 is one block,
    // 17 a block and one call, and 4099 is 256 blocks and three calls.
    for (int n : {0, 1, 3, 4, 5, 7, 8, 9, 15, 16, 17, 31, 32, 33, 1000, 4099}) {
        simRandReset();
        // A few draws first, so that the fill also starts from states other than the initial one;
        // n = 17 skips two.
        for (int k = 0; k < n % 5; ++k)
            simRand();
        std::vector<int> want(static_cast<std::size_t>(n));
        for (int& r : want)
            r = simRand();
        // The draw after the run shows whether the fill leaves the generator's state where single
        // calls would.
        const int after = simRand();
        simRandReset();
        for (int k = 0; k < n % 5; ++k)
            simRand();
        std::vector<std::uint16_t> got(static_cast<std::size_t>(n));
        simRandFill(got.data(), n);
        EXPECT_EQ(std::vector<int>(got.begin(), got.end()), want) << n;
        EXPECT_EQ(simRand(), after) << n;
    }
}

// The synthetic A-scan computed sample by sample, every step in the order of its definition.
std::vector<unsigned char> referenceAscan(const SimModel& m, const SimChannel& ch, const SimGate& g) {
    std::vector<unsigned char> out;
    if (g.length <= 0 || ch.rateMHz <= 0)
        return out;
    // The constant is 2 pi in single precision widened to double, while the pulse envelope below
    // uses pi in double precision. The bytes are compared exactly, so neither may be replaced by
    // the other.
    auto carrier = [&](double d) {
        return ch.shape == 0 ? std::cos(6.2831854820251465 * 5.0 * d) : ch.shape == 1 ? 1.0 : -1.0;
    };
    for (std::int32_t i = 0; i < g.length; ++i) {
        // Samples divided by MHz give microseconds. A negative start is allowed and gives times
        // before 0.
        const double t = (double(g.start) + double(i)) / double(ch.rateMHz);
        double v = 0;
        float a = 100.0f;
        for (int k = 0; k < 5; ++k) {
            // The echo's place is worked out in float and widened only afterwards; doing it in
            // double could round differently and change a byte.
            const double d = t - double(25.0f * float(k) * m.p1);
            // An echo replaces the value instead of adding to it, so where windows overlap the
            // later one wins. With p1 = 0 all five pulses meet at time 0 and the weakest is left,
            // until the flaw echo replaces that too.
            if (d >= -0.5 && d <= 0.5)
                v = -double(a) * carrier(d) * std::cos(3.14159265358979323846 * d);
            a *= 0.7f;
        }
        const double df = t - double(15.0f * m.p1);
        if (df >= -0.25 && df <= 0.25)
            v = -32.0 * carrier(df) * std::cos(6.2831854820251465 * df);
        // One draw is taken for each sample, even if the gain will silence it. With ch.noise at 0
        // the term spans -2.5 to 2.5; at 256 the span is zero and a constant -2.5 remains; above
        // 256 the factor is negative, so the noise falls as the draw rises.
        v = v + double(simRand()) / 32767.0 * (5.0 * (256.0 - double(ch.noise)) / 256.0) - 2.5;
        v = v * double(m.p2) * double(ch.gainDb) / 20.0;
        // Shaping starts at 0.5 us. With f1 = 5 and f2 = 2 the factor is 5 / 25 x (1 - 2 / 20) =
        // 0.18. While f1 is 0, f2 has no effect.
        if (t >= 0.5 && ch.f1 != 0.0f) {
            v = v * double(ch.f1) / 25.0;
            if (ch.f2 != 0.0f)
                v = v * (1.0 - double(ch.f2) / 20.0);
        }
        if (ch.width == 16) {
            // Clamping comes before the conversion, because converting a double beyond the range
            // of int is undefined. The low byte goes out first.
            const int s = int(std::clamp(std::trunc(256.0 * v), -32768.0, 32767.0));
            out.push_back(static_cast<unsigned char>(s));
            out.push_back(static_cast<unsigned char>(s >> 8));
        } else {
            out.push_back(static_cast<unsigned char>(std::int8_t(std::clamp(std::trunc(v), -128.0, 127.0))));
        }
    }
    return out;
}

// Every byte of the A-scan and the noise draws it takes, over sample rates, gate positions, echo
// positions, shapes, widths, gains, noise levels and shaping, gates short and long, one after another
// (so tables made for earlier gates are used again).
TEST(SimModel, AscanBytesFollowTheDefinition) {
    struct Case {
        float rate;
        std::int32_t start, length;
        float p1, p2;
        std::uint8_t shape;
        std::uint16_t width;
        float gain;
        std::uint16_t noise;
        float f1, f2;
    };
    // The 175 MHz row is a single sample at 4370 / 175 = 24.97 us, inside the pulse centred on 25
    // us. At 0.000001 MHz neighbouring samples are a second apart, and only the third, at time 0,
    // meets an echo.
    const Case cases[] = {
        {100.0f, 0, 10100, 1.0f, 1.0f, 0, 0, 20.0f, 0, 0, 0},
        {100.0f, 0, 10100, 1.0f, 1.0f, 0, 0, 20.0f, 0, 0, 0},
        {100.0f, 0, 4096, 1.0f, 1.0f, 0, 0, 20.0f, 0, 5.0f, 2.0f},
        {100.0f, 0, 2048, 1.0f, 1.0f, 0, 0, 20.0f, 0, 5.0f, 2.0f},
        {200.0f, -300, 9000, 0.37f, 0.8f, 1, 16, 33.0f, 100, 2.25f, 0},
        {6.25f, 5, 400, 0.0f, 1.0f, 2, 8, 40.0f, 300, 1.0f, 7.0f},
        {12.5f, 100, 3000, 1.0f, 0.0f, 0, 16, -12.0f, 256, 23.0f, 15.0f},
        {50.0f, 0, 70000, 0.5f, 1.0f, 0, 16, 60.0f, 65535, 0, 3.0f},
        {3.0f, 0, 200, 1.0f, 1.0f, 0, 0, 0.0f, 0, 0, 0},
        {175.0f, 4370, 1, 1.0f, 1.0f, 0, 0, 20.0f, 0, 0, 0},
        {100.0f, 2450, 101, 1.0f, 1.0f, 0, 0, 20.0f, 0, 0.55f, 0},
        {0.000001f, -2, 5, 1.0f, 1.0f, 1, 16, 20.0f, 0, 1.0f, 1.0f},
        // The same gate with the echoes moved, then at another rate: runs cut anew.
        {100.0f, 0, 4096, 0.5f, 1.0f, 0, 0, 20.0f, 0, 0, 0},
        {50.0f, 0, 4096, 0.5f, 1.0f, 0, 0, 20.0f, 0, 0, 0},
        // 8-bit noise of 8 value changes, of 10, of many, falling with the draw, and constant; the
        // long gates draw the values at which the noise changes many times.
        {100.0f, 3000, 200000, 1.0f, 1.0f, 0, 0, 20.0f, 0, 0, 0},
        {100.0f, 3000, 200000, 1.0f, 1.0f, 0, 8, 32.0f, 0, 0, 0},
        {100.0f, 0, 4096, 1.0f, 1.0f, 0, 8, 32.0f, 0, 0, 0},
        {100.0f, 0, 4096, 1.0f, 1.0f, 0, 8, 40.0f, 0, 0, 0},
        {100.0f, 0, 4096, 1.0f, 1.0f, 0, 8, 200.0f, 0, 5.0f, 0},
        {100.0f, 0, 4096, 1.0f, 1.0f, 0, 8, -30.0f, 0, 0, 0},
        {100.0f, 0, 4096, 1.0f, 1.0f, 0, 8, 20.0f, 0, 30.0f, 25.0f},
        {100.0f, 0, 4096, 1.0f, 1.0f, 0, 8, 0.5f, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SimModel m;
        m.p1 = c.p1;
        m.p2 = c.p2;
        SimChannel ch = channel(c.width, c.gain, c.noise);
        ch.rateMHz = c.rate;
        ch.shape = c.shape;
        ch.f1 = c.f1;
        ch.f2 = c.f2;
        const SimGate g = gate(c.start, c.length);
        // Both runs start from the second number of the sequence, so their noise is identical and
        // the bytes can be compared exactly.
        simRandReset();
        simRand();
        const auto want = referenceAscan(m, ch, g);
        // Drawn after the reference run and compared at the end, so a surplus or missing draw
        // shows even if the bytes agree.
        const int next = simRand();
        simRandReset();
        simRand();
        std::vector<unsigned char> got(want.size());
        ASSERT_EQ(m.makeAscan(got.data(), ch, g), int(want.size()));
        EXPECT_EQ(got, want) << c.rate << " MHz, start " << c.start << ", p1 " << c.p1;
        EXPECT_EQ(simRand(), next) << "one draw per sample";
    }
}

// The peak block of a record with one peak gate, against the peak rule applied sample by sample to the
// gate's samples: thresholds low and high, negative and beyond every sample, both widths, peaks cut at
// sixteen and a peak still open at the last sample.
TEST(SimModel, PeakBlockFollowsTheDefinition) {
    struct Case {
        std::uint16_t width;
        float gain;
        float level;
        std::int32_t start, length;
        bool displayScale;
    };
    const Case cases[] = {
        {0, 20.0f, 20.0f, 0, 2048, false}, {0, 20.0f, 1.0f, 0, 3000, false},
        {0, 60.0f, 0.0f, 100, 900, false}, {16, 20.0f, 20.0f, 0, 2048, true},
        {16, 20.0f, 0.004f, 0, 500, true}, {16, 40.0f, 50.0f, 2400, 300, false},
        {0, 20.0f, -3.0f, 0, 40, false},   {0, 20.0f, 1e9f, 0, 3000, false},
        {16, 20.0f, -1e9f, 0, 30, true},   {0, 20.0f, 20.0f, 1490, 20, false},
        {0, 20.0f, 20.0f, 0, 1, false},    {0, -20.0f, 30.0f, 0, 2600, false},
        // The flaw echo at the end of the gate, and just past whole blocks of samples.
        {0, 20.0f, 20.0f, 1484, 33, false}, {16, 20.0f, 20.0f, 1490, 17, false},
        {0, 20.0f, 20.0f, 1459, 49, false}, {16, 20.0f, 20.0f, 1467, 41, false},
    };
    for (const Case& c : cases) {
        SimModel m;
        // A channel other than 0, so that a record built from the wrong channel would fail.
        SimChannel& ch = m.channels[3];
        ch = channel(c.width, c.gain);
        ch.gateCount = 1;
        ch.gates[0] = gate(c.start, c.length, SimModel::kGatePeaks, c.level);

        // The record makes its own samples from the same starting state, so this copy has the same
        // noise as the one searched for peaks.
        simRandReset();
        const std::vector<int> s = samples(m, ch, ch.gates[0]);
        const int scale = c.displayScale && c.width == 16 ? 32767 : 127;
        // A level of 20% gives 25.4, cut to 25, or 6553 on the 16-bit scale. A level of -3% gives
        // -3, which every sample exceeds on one side or the other, so one peak stays open to the
        // end of the gate.
        const double th = std::trunc(double(scale) * double(c.level) / 100.0);
        // Pairs without a peak are expected to be zero, so the whole list can be compared at once.
        std::vector<std::int32_t> pairs(32, 0);
        int count = 0;
        bool open = false;
        std::int32_t value = 0, position = 0;
        for (std::size_t i = 0; i < s.size() && count < 16; ++i) {
            // The last sample does not open or extend a peak; it closes one that is still open. A
            // gate of one sample therefore gives no peaks.
            const bool last = i + 1 == s.size();
            if ((s[i] < -th || s[i] > th) && !last) {
                if (!open) {
                    open = true;
                    // The position stays that of the first sample beyond the threshold, while the
                    // value goes on to follow the extreme. A sample is compared in the direction
                    // of its own sign, so +30 directly after -40 replaces it.
                    position = c.start + std::int32_t(i);
                    value = s[i];
                } else if ((s[i] < 0 && s[i] < value) || (s[i] >= 0 && s[i] > value)) {
                    value = s[i];
                }
            } else if (open) {
                pairs[std::size_t(2 * count)] = value;
                pairs[std::size_t(2 * count + 1)] = position;
                ++count;
                open = false;
            }
        }

        simRandReset();
        std::vector<unsigned char> record;
        SimModel::RecordOptions opt;
        opt.displayScale = c.displayScale;
        m.appendRecord(record, 3, opt);
        ASSERT_EQ(record.size(), 20u + 140u);
        std::vector<std::int32_t> got;
        // The 32 integers are read as value and position in turn, matching the layout of pairs.
        for (int k = 0; k < 32; ++k)
            got.push_back(std::int32_t(le::u32(&record[20 + 12 + 4 * std::size_t(k)])));
        EXPECT_EQ(got, pairs) << "width " << c.width << ", level " << c.level << ", length " << c.length;
    }
}

} // namespace

TEST(SimModelCard, EncoderStepsTakeRasterThenFreehandThenManualOnFourAxes) {
    SimModel m;
    m.stepEncoders();
    EXPECT_EQ(m.pos[0], 10) << "raster first";
    // Raster has to be off, since it takes precedence over freehand.
    m.rasterState = 0;
    m.freehand = true;
    m.pos[2] = 5;
    m.stepEncoders();
    EXPECT_EQ(m.pos[2], 5) << "freehand moves axes 0 and 1 only";
    m.freehand = false;
    // Differing steps and signs tell the axes apart: the first four move by +2, -3, +4 and -5.
    m.dir = {1, -1, 1, -1, 1, 1, 1, 1};
    m.step = {2, 3, 4, 5, 6, 6, 6, 6};
    const auto before = m.pos;
    m.stepEncoders();
    for (int k = 0; k < 4; ++k)
        EXPECT_EQ(m.pos[size_t(k)], before[size_t(k)] + m.dir[size_t(k)] * m.step[size_t(k)]) << k;
    EXPECT_EQ(m.pos[4], before[4]) << "manual steps stop at axis 3";
}

TEST(SimModelCard, TheVideoBumpSweepsTheFrameAndLightsIt) {
    SimModel m;
    m.makeImage();
    EXPECT_TRUE(m.frame.empty()) << "no frame while its size is 0";

    m.resetVideo(40, 30);
    m.ledCurrent = 200;
    m.ledTarget = 250;
    struct Step {
        int state;     // the video-target raster state after the step
        int x, y;      // the bump after the step
    };
    // State 1 moves right by 10 to the edge, state 2 down by 2 until more than 9 lines lie between,
    // state 3 left by 10.
    const Step steps[] = {{1, 10, 0}, {1, 20, 0}, {1, 30, 0}, {2, 39, 0}, {2, 39, 2}, {2, 39, 4},
                          {2, 39, 6}, {2, 39, 8}, {3, 39, 10}, {3, 29, 10}};
    for (const Step& s : steps) {
        m.makeImage();
        EXPECT_EQ(m.vtRasterState, s.state) << s.x << "," << s.y;
        EXPECT_EQ(m.bumpX, s.x);
        EXPECT_EQ(m.bumpY, s.y);
        EXPECT_EQ(m.pos[2], s.x) << "axes 2 and 3 follow the bump";
        EXPECT_EQ(m.pos[3], s.y);
    }
    ASSERT_EQ(m.frame.size(), 40u * 30u);
    // The frame is stored row by row, 40 bytes to a row: the bump at (29, 10) is byte 429.
    const int centre = m.frame[size_t(m.bumpY) * 40 + size_t(m.bumpX)];
    EXPECT_EQ(centre, m.ledCurrent) << "the bump's centre has the current brightness";
    EXPECT_LT(m.frame[size_t(m.bumpY) * 40 + size_t(m.bumpX - 10)], centre);
    // Pixel 0 is about 31 pixels from the bump at (29, 10).
    EXPECT_EQ(m.frame[0], 0) << "beyond 20 pixels of the bump the frame is dark";
    EXPECT_GE(m.ledCurrent, 200) << "the brightness moves towards its target";
    EXPECT_LE(m.ledCurrent, 255);

    // A size change also puts the axes fed by the video back to 0; axis 2 stood at 29 before.
    m.resetVideo(8, 8);
    EXPECT_TRUE(m.frame.empty());
    EXPECT_EQ(m.pos[2], 0);
    EXPECT_EQ(m.pos[7], 0);
}

TEST(SimModelCard, TheCapabilityBlockIsTheCardsOwn) {
    SimModel m;
    // Differs from the default of 16, so the fields that hold 8 show that the setting was used.
    m.channelCount = 8;
    const std::vector<unsigned char> b = m.cardCapabilities();
    // An assertion, because the reads below use fixed offsets into the block.
    ASSERT_EQ(b.size(), size_t(SimModel::kCardCapabilityBytes));
    EXPECT_STREQ(reinterpret_cast<const char*>(b.data()), "Va-xo PCI Card Simulator");
    struct Field {
        int at;
        std::uint32_t value;
    } fields[] = {{88, 1}, {104, 8}, {112, 6}, {116, 175000000}, {140, 2734375}, {180, 4096000},
                  {316, 8}, {348, 15000000}, {388, 1}, {392, 128}, {408, 2}, {416, 1}, {424, 1000000}};
    for (const Field& f : fields)
        EXPECT_EQ(le::u32(b.data() + f.at), f.value) << "offset " << f.at;
    // These two 16-bit fields share four bytes, so they are read one by one.
    EXPECT_EQ(le::u16(b.data() + 400), 32u);
    EXPECT_EQ(le::u16(b.data() + 402), 8u) << "the Settings menu's channel count";
    EXPECT_EQ(le::i16(b.data() + 240), -1000);
    EXPECT_EQ(b[415], 0x18);
}
