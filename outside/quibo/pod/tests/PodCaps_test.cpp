/*
 * Checks two fixed byte layouts: the 512-byte capability block that PodCaps::toUtcaps turns into
 * limits, and the bytes that PodChannelConfig::encode makes for a channel. The first test plants
 * values at known offsets and expects them converted; the second reads the encoding back front to
 * back, so one wrong skip shifts every later field.
 */
#include "PodCaps.h"
#include "PodChannelConfig.h"
#include "PodWire.h"

#include <gtest/gtest.h>

#include <cstring>

TEST(PodCaps, TheCapabilityBlockFillsTheLimitsRecord) {
    std::vector<uint8_t> b(512, 0);
    std::strcpy(reinterpret_cast<char*>(b.data()), "Pod Simulator");
    auto put32 = [&](size_t at, uint32_t v) { std::memcpy(&b[at], &v, 4); };
    auto put16 = [&](size_t at, uint16_t v) { std::memcpy(&b[at], &v, 2); };
    put32(132, 6);
    const uint32_t rates[] = {200000000, 100000000, 50000000, 25000000, 12500000, 6250000};
    for (int i = 0; i < 6; ++i)
        put32(136 + 4 * size_t(i), rates[i]);
    put16(212, 1000);
    put16(214, 8);
    put16(236, 50);
    put16(238, 270);
    // Gain limits travel as signed hundredths: -1000 becomes -10 and 11000 becomes 110.
    put16(260, uint16_t(int16_t(-1000)));
    put16(262, 11000);
    put32(336, 99); // more filters than either record holds
    put16(486, 8);
    put32(508, 1000000);

    UTCAPS caps;
    ASSERT_TRUE(PodCaps::toUtcaps(b.data(), b.size(), caps));
    EXPECT_STREQ(caps.HwName, "Pod Simulator");
    EXPECT_EQ(caps.NumDigFreq, 6);
    EXPECT_FLOAT_EQ(caps.DigFreq[0], 200.0f);
    EXPECT_FLOAT_EQ(caps.DigFreq[5], 6.25f);
    EXPECT_EQ(caps.MaxPulserPower, 1000);
    EXPECT_EQ(caps.DigBits, 8);
    EXPECT_EQ(caps.MinHT, 50);
    EXPECT_EQ(caps.MaxHT, 270);
    EXPECT_EQ(caps.MinGain, -10);
    EXPECT_EQ(caps.MaxGain, 110);
    EXPECT_EQ(caps.NumLowPass, kCapsFreqs);
    EXPECT_EQ(caps.NumChannels, 8);
    // The planted 1000000 does not fit and is held at 65535 instead of wrapping.
    EXPECT_EQ(caps.MaxPrfHz, 65535);

    // One byte short of the full block is refused.
    EXPECT_FALSE(PodCaps::toUtcaps(b.data(), 511, caps));
}

TEST(PodChannelConfig, EncodesTheFieldsThePodReads) {
    PodChannelConfig c;
    c.index = 5;
    c.channelId = 6;
    c.sampleBits = 16;
    c.gainHundredths = -250;
    c.lowPassHz = 15000000;
    c.highPassHz = 550000;
    c.pulseShape = 1;
    c.sampleRateHz = 50000000;
    PodChannelConfig::Gate g;
    g.layout.kind = PodGate::Peaks;
    g.layout.start = 120;
    g.layout.length = 400;
    g.levelTenths = 205;
    // The default gate in front proves the stride: 56 bytes of header plus 24 for gate 0 put the
    // checked gate at byte 80.
    c.gates = {PodChannelConfig::Gate{}, g};
    const std::vector<uint8_t> bytes = c.encode();
    ASSERT_EQ(bytes.size(), 56u + 2 * 24u);
    PodReader r(bytes.data(), bytes.size());
    EXPECT_EQ(r.u16(), 5);
    EXPECT_EQ(r.u16(), 16);
    r.skip(14);
    EXPECT_EQ(r.i16(), -250);
    EXPECT_EQ(r.i32(), 550000);
    EXPECT_EQ(r.i32(), 15000000);
    EXPECT_EQ(r.u8(), 1);
    r.skip(7);
    EXPECT_EQ(r.u32(), 50000000u);
    r.skip(12);
    EXPECT_EQ(r.i16(), 2);
    r.skip(2 + 24);
    EXPECT_EQ(r.u8(), 4);
    r.skip(3);
    EXPECT_EQ(r.i32(), 205);
    EXPECT_EQ(r.i32(), 120);
    EXPECT_EQ(r.i32(), 400);
    EXPECT_TRUE(r.ok());

    const PodChannel layout = c.layout();
    EXPECT_TRUE(layout.used);
    EXPECT_EQ(layout.sampleBytes, 2);
    EXPECT_EQ(layout.gates.size(), 2u);
}
