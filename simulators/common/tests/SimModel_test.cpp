#include "SimModel.h"

#include "LeBytes.h"
#include "SimRandom.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

SimChannel channel(std::uint16_t width, float gain, std::uint16_t noise = 0) {
    SimChannel ch;
    ch.rateMHz = 100.0f;
    ch.gainDb = gain;
    ch.width = width;
    ch.noise = noise;
    return ch;
}

SimGate gate(std::int32_t start, std::int32_t length, std::uint32_t type = SimModel::kGateSampled, float level = 0) {
    SimGate g;
    g.start = start;
    g.length = length;
    g.type = type;
    g.level = level;
    return g;
}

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
    const struct {
        int at;
        double value;
    } centres[] = {{0, -100}, {2500, -70}, {5000, -49}, {7500, -34.3}, {10000, -24.01}, {1500, -32}};
    for (const auto& c : centres)
        EXPECT_NEAR(v[std::size_t(c.at)], c.value, 3.5) << "sample " << c.at;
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
    auto v8 = samples(m, channel(8, 200), gate(0, 5));
    EXPECT_EQ(v8[0], -128);
    auto v16 = samples(m, channel(16, 20000), gate(0, 5));
    EXPECT_EQ(v16[0], -32768);
    auto mid16 = samples(m, channel(16, 20), gate(0, 1));
    EXPECT_NEAR(mid16[0], -25600, 256 * 3.5);
    EXPECT_EQ(samples(m, channel(8, 0), gate(0, 300)), std::vector<int>(300, 0)) << "gain 0 silences the noise too";
    EXPECT_EQ(m.makeAscan(nullptr, channel(8, 20), gate(0, 0)), 0);
    EXPECT_EQ(m.makeAscan(nullptr, channel(8, 20), gate(0, -5)), 0);
}

// A square carrier at 200 MHz of a 16-bit channel: alternate bursts every 1 us give many peaks.
TEST(SimModel, PeakListStopsAtSixteen) {
    SimModel m;
    m.p1 = 0.04f; // pulses 1 us apart
    SimChannel ch = channel(8, 20);
    ch.shape = 1;
    ch.gateCount = 1;
    ch.gates[0] = gate(0, 3000, SimModel::kGatePeaks, 10);
    m.channels[0] = ch;
    std::vector<unsigned char> rec;
    m.appendRecord(rec, 0, {});
    ASSERT_EQ(rec.size(), 20u + 140u);
    const unsigned char* peaks = &rec[20 + 12];
    int found = 0;
    for (int i = 0; i < 16; ++i)
        found += le::i32(peaks + 8 * i) != 0;
    EXPECT_GE(found, 5);
    EXPECT_NEAR(le::i32(peaks), -100, 3.5) << "the transmission pulse first, at its most negative";
    // Force many peaks: a flat gate at high gain crosses a low threshold on noise alone.
    m.p1 = 1.0f;
    m.channels[0].gainDb = 400;
    m.channels[0].gates[0] = gate(3000, 2000, SimModel::kGatePeaks, 1);
    rec.clear();
    m.appendRecord(rec, 0, {});
    int pairs = 0;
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
    m.channels[0] = ch;
    std::vector<unsigned char> rec, disp;
    m.appendRecord(rec, 0, {});
    SimModel::RecordOptions d;
    d.displayScale = true;
    m.appendRecord(disp, 0, d);
    EXPECT_NE(le::i32(&rec[32]), 0) << "the noise crosses 127 x 3%";
    EXPECT_EQ(le::i32(&disp[32]), 0) << "but not 32767 x 3%";
}

TEST(SimModel, RasterSweep) {
    SimModel m;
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
    m.toggleRaster();
    EXPECT_EQ(m.rasterState, 0);
    m.toggleRaster();
    EXPECT_EQ(m.rasterState, 1);
}

TEST(SimModel, FreehandStaysOnThePlate) {
    SimModel m;
    for (int i = 0; i < 5000; ++i) {
        m.stepFreehand();
        ASSERT_GE(m.pos[0], 0);
        ASSERT_LE(m.pos[1], 999);
    }
}

TEST(SimModel, GeneratorIsTheClassicSequence) {
    simRandReset();
    EXPECT_EQ(simRand(), 41);
    EXPECT_EQ(simRand(), 18467);
    EXPECT_EQ(simRand(), 6334);
}

} // namespace
