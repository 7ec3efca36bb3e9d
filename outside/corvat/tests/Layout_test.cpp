// Records whose layout other code relies on: the capabilities words as the scan-plan plug-in
// stores them, colour bands, gate clock conversions, report places.
#include "CUTContext.h"
#include <QtEndian>
#include <cstring>
#include <gtest/gtest.h>

namespace {

// Stores the words one after another from byte offset at, four bytes each and low byte first
// whatever the host's order. There is no bounds check: at plus four times the number of words must
// stay within the buffer.
void words(unsigned char* caps, int at, std::initializer_list<uint32_t> ws) {
    for (uint32_t w : ws) {
        qToLittleEndian(w, caps + at);
        at += 4;
    }
}
// The bit pattern is copied out with memcpy, as reading a float through an integer pointer is
// undefined in C++. It then takes the same little-endian path as the plain words.
void floats(unsigned char* caps, int at, std::initializer_list<float> fs) {
    for (float f : fs) {
        uint32_t w;
        std::memcpy(&w, &f, 4);
        qToLittleEndian(w, caps + at);
        at += 4;
    }
}
uint32_t bits(float f) {
    uint32_t w;
    std::memcpy(&w, &f, 4);
    return w;
}

// The record is built as raw bytes at fixed offsets and only then copied over a UTCAPS. A member
// added, resized or moved in that struct therefore shows up as wrong readings here, even though
// everything still compiles.
TEST(Layout, CapabilitiesWordsReadAsTheScanPlanPluginStoresThem) {
    unsigned char raw[sizeof(UTCAPS)] = {};
    words(raw, 128, {0x00010000, 0x00010000, 1, 0, 1, 1, 0x00010008, 0x0000FFFF, 6});
    floats(raw, 164, {175, 87.5f, 43.75f, 21.875f, 10.9375f, 5.46875f});
    floats(raw, 228, {4096, 4096});
    words(raw, 236, {0x01000100, 0x000803E8, 0x02000000, 0x010E0032, 1, 1, 0x0226000F, 5, 0, 0xFFF60003,
                     0x0000006E, bits(0.1f), 8});
    floats(raw, 288, {0.55f, 1, 2, 3.5f, 7, 13, 23});
    words(raw, 356, {8});
    floats(raw, 360, {0.2f, 0.4f, 0.7f, 1.25f, 2.5f, 4.25f, 8, 15});
    words(raw, 428, {8});
    floats(raw, 432, {0.235f, 0.45f, 1.1f, 2.05f, 5.1f, 10.2f, 20.4f});
    words(raw, 500, {0x00100020, 0x00100010, 6, 0x00010000, 0x42400064, 0, 0x00004000, 1});
    UTCAPS rec;
    std::memcpy(&rec, raw, sizeof rec);
    CUTCaps caps;
    caps.Set(rec);
    EXPECT_EQ(caps.GetNumDigFreq(), 6);
    EXPECT_FLOAT_EQ(caps.GetDigFreq(0), 175.0f);
    // Only six frequencies are written from byte 164 on, so index 6 has nothing behind it and must
    // read 0.
    EXPECT_FLOAT_EQ(caps.GetDigFreq(6), 0.0f);
    EXPECT_EQ(caps.GetDigBits(), 8);
    // The lower gain limit is below zero, so its 16-bit half 0xFFF6 has to be read as signed: -10,
    // not 65526.
    EXPECT_EQ(caps.GetMinGain(), -10);
    EXPECT_EQ(caps.GetMaxGain(), 110);
    EXPECT_FLOAT_EQ(caps.GetGainResolution(), 0.1f);
    EXPECT_EQ(caps.GetNumHighPass(), 8);
    EXPECT_FLOAT_EQ(caps.GetHighPassFreq(0, 0), 0.55f);
    // Eight filters are counted but seven frequencies are written, so the last index gives the
    // zero the buffer began with. The low-pass list below has all eight, and its index 7 gives 15.
    EXPECT_FLOAT_EQ(caps.GetHighPassFreq(7, 0), 0.0f);
    EXPECT_EQ(caps.GetNumLowPass(), 8);
    EXPECT_FLOAT_EQ(caps.GetLowPassFreq(7, 0), 15.0f);
    EXPECT_EQ(caps.GetNumRect(), 8);
    EXPECT_EQ(caps.GetMinHT(), 50);
    EXPECT_EQ(caps.GetMaxHT(), 270);
    EXPECT_EQ(caps.GetMinPW(), 15);
    EXPECT_EQ(caps.GetMaxPW(), 550);
    EXPECT_EQ(caps.GetMinPrfHz(), 100);
    EXPECT_EQ(caps.GetMaxPoints(), 65536u);
    EXPECT_EQ(caps.GetDigBitsMask(), 0u);
}

// Each entry's value is the inclusive upper end of its band, and the result is the palette offset
// plus the entry's index. So 10.0 still belongs to entry 0 and gives 42, 10.5 falls to entry 1 and
// gives 43, while values below zero or above the last entry give -1.
TEST(Layout, ColourBandsFollowTheImageRule) {
    UTFn9 pal;
    pal.SetNumEntries(3);
    pal.SetValue(0, 10.0f);
    pal.SetValue(1, 20.0f);
    pal.SetValue(2, 30.0f);
    pal.SetPaletteOffset(42);
    struct {
        float v;
        int want;
    } cases[] = {{-1.0f, -1}, {0.0f, 42}, {10.0f, 42}, {10.5f, 43}, {20.0f, 43}, {30.0f, 44}, {30.5f, -1}};
    for (const auto& c : cases)
        EXPECT_EQ(pal.CalcColour(c.v), c.want) << c.v;
    EXPECT_FALSE(pal.SetNumEntries(257));
}

TEST(Layout, GateClocksConvertThroughTheChannel) {
    UTFn7 ch(1);
    ch.SetDigFreq(100.0f);
    ch.SetVelocity(6000.0f);
    ch.SetUnits(GATE_MM);
    ch.GetRxProbeInfo()->SetShoeDelay(2.0f);
    CUTGate* g = ch.AddGate(1);
    ASSERT_TRUE(g);
    // 100 clocks = 1 µs = 3 mm of depth at 6000 m/s; clock 0 lies 2 µs (6 mm) before the part.
    EXPECT_FLOAT_EQ(g->ClkToUnit(100.0f, FALSE), 3.0f);
    EXPECT_FLOAT_EQ(g->ClkToUnit(0.0f, TRUE), -6.0f);
    // A unit passed as third argument takes the place of the channel's own, so the same 100 clocks
    // read as time and not as 3 mm.
    EXPECT_FLOAT_EQ(g->ClkToUnit(100.0f, FALSE, GATE_US), 1.0f);
    // The round trip goes through the shoe delay both ways: 250 clocks are 2.5 µs, less 2 µs
    // leaves 0.5 µs or 1.5 mm, and 1.5 mm must come back as 250 clocks.
    EXPECT_FLOAT_EQ(g->UnitToClk(g->ClkToUnit(250.0f, TRUE), TRUE), 250.0f);
    const UTFn7 copy = ch;
    // A gate converts with the settings of the channel it points to. Copying a channel must
    // therefore point the copied gates at the copy, or they would follow the original and dangle
    // once it is gone.
    EXPECT_EQ(copy.GetGate(1)->GetChannel(), &copy);
    EXPECT_EQ(ch.AddGate(42), nullptr);
}

// Gate positions from a file can lie beyond 32-bit clock counts: they are held at the ends and said
// not to fit, never converted with undefined results.
TEST(Layout, GateSamplesBeyondThirtyTwoBitsAreHeldAndFlagged) {
    // At 100 samples per µs, a start of 10 and a width of 20 give 1000, 2000 and an end of 3000. A
    // value of 1e12 µs would be 1e14 samples, so it is held at the 32-bit limit of its sign. One
    // value out of range is enough to clear the flag, even where the width is an exact 100.
    const struct {
        float start, width;
        int startSamples, endSamples, widthSamples;
        bool fits;
    } cases[] = {
        {10.0f, 20.0f, 1000, 3000, 2000, true},          {0.0f, 1e12f, 0, INT32_MAX, INT32_MAX, false},
        {1e12f, 1.0f, INT32_MAX, INT32_MAX, 100, false}, {-1e12f, 1.0f, INT32_MIN, INT32_MIN, 100, false},
        {0.0f, -1e12f, 0, INT32_MIN, INT32_MIN, false},
    };
    UTFn7 ch(1);
    ch.SetDigFreq(100.0f);
    ch.SetUnits(GATE_US);
    CUTGate* g = ch.AddGate(1);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.start);
        SCOPED_TRACE(c.width);
        g->SetGateStart(c.start);
        g->SetGateWidth(c.width);
        EXPECT_EQ(g->GetGateStartSamples(), c.startSamples);
        EXPECT_EQ(g->GetGateEndSamples(), c.endSamples);
        EXPECT_EQ(g->GetGateWidthSamples(), c.widthSamples);
        EXPECT_EQ(bool(g->SamplesFitInt32()), c.fits);
    }
}

// The same text is reached by a byte offset and by a place number, four bytes to a place: offset
// 80 is place 20 and offset 92 is place 23. A negative offset or a place past the end answers an
// empty string.
TEST(Layout, ReportPlacesAndHeaderOffsetsAgree) {
    UTFn16 report;
    report.SetTextAt(80, QStringLiteral("report"));
    EXPECT_EQ(report.GetText(20), QStringLiteral("report"));
    report.SetTextAt(92, QStringLiteral("scanner"));
    EXPECT_EQ(report.GetText(23), QStringLiteral("scanner"));
    EXPECT_TRUE(report.GetTextAt(-1).isEmpty());
    EXPECT_TRUE(report.GetText(32).isEmpty());
}

TEST(Layout, DefaultsAreCompleteForEveryTechnique) {
    for (int t = 0; t < kUTNumTechniques; ++t) {
        SCOPED_TRACE(t);
        CUTContext ctx;
        ctx.GetCaps()->Record().NumGates = 3; // kept: the capabilities are the hardware's
        ctx.SetupDefaults(t);
        EXPECT_EQ(ctx.GetTechnique(), t);
        EXPECT_EQ(ctx.GetCaps()->GetNumGates(), 3);
        ASSERT_GE(ctx.GetNumChannels(), 1);
        for (int i = 0; i < ctx.GetNumChannels(); ++i) {
            const UTFn7* ch = ctx.GetChannel(ctx.GetChannelID(i));
            ASSERT_TRUE(ch);
            EXPECT_TRUE(ch->GetGate(kGateAscan));
            EXPECT_TRUE(ch->GetGate(1));
        }
        EXPECT_GT(ctx.GetDepthColourTable()->GetNumEntries(), 0);
        EXPECT_EQ(ctx.GetTofdColourTable()->GetNumEntries(), 128);
        EXPECT_EQ(ctx.GetManip()->GetNumAxes(), 2);
        EXPECT_TRUE(ctx.GetScanInfo()->GetAxis(0));
        // TOFD settings are expected on channel 1 for these three techniques and must be absent
        // for the others. The next line dereferences channel 1 directly, so every technique has to
        // create a channel with that ID.
        const bool tofd = t == 0 || t == 2 || t == 9;
        EXPECT_EQ(ctx.GetChannel(1)->GetTofdInfo() != nullptr, tofd);
    }
}

} // namespace
