/*
 * Checks how PodSetup::fromContext turns a CUTContext into the settings for the pod. All three
 * tests start from the same context with channels 1 and 3: one converts it as it stands, one
 * spoils a fresh copy in a single way per case and expects a refusal, and one varies the technique
 * and reads back the encoder settings. Gate times go in as microseconds and come out as sample
 * counts, so the expected numbers are the times multiplied by the channel's digitiser rate.
 */
#include "CUTContext.h"
#include "PodSetup.h"

#include <gtest/gtest.h>

namespace {
UTFn7 channel(int id, float digFreq) {
    UTFn7 ch(id);
    ch.SetDigFreq(digFreq);
    ch.SetGain(20.0f);
    ch.SetUnits(GATE_US);
    return ch;
}

void addGate(UTFn7& ch, int id, int type, float start, float width) {
    // A failed ASSERT returns from this helper only, so the calling code carries on with the gate
    // missing.
    CUTGate* g = ch.AddGate(id);
    ASSERT_NE(g, nullptr) << id;
    g->SetGateType(type);
    g->SetGateStart(start);
    g->SetGateWidth(width);
    g->SetThreshold(25);
}

// Channel 1: A-scan range, a peak gate and its A-scan store; channel 3: a loss-of-signal gate.
CUTContext twoChannelContext() {
    CUTContext ctx;
    ctx.SetupDefaults(UT_PULSE_ECHO);
    // The list shrinks with each removal, so index 0 is taken until nothing is left; any channel
    // the defaults bring would upset the count of two that the tests expect.
    while (ctx.GetNumChannels() > 0)
        ctx.RemoveChannel(ctx.GetChannelID(0));
    UTFn7 one = channel(1, 100.0f);
    addGate(one, kGateAscan, GATE_RF, 0.0f, 30.0f);
    addGate(one, 1, GATE_PEAK, 20.0f, 10.0f);
    addGate(one, 11, GATE_RF, 20.0f, 10.0f);
    ctx.SetChannelInfo(1, one);
    UTFn7 three = channel(3, 50.0f);
    addGate(three, 1, GATE_LOSS, 10.0f, 4.0f);
    ctx.SetChannelInfo(3, three);
    return ctx;
}

// The pointer leads into ch.gates and holds only while that vector is unchanged; null means the id
// is absent.
const PodGate* gateById(const PodChannel& ch, int id) {
    for (const PodGate& g : ch.gates)
        if (g.gateId == id)
            return &g;
    return nullptr;
}
} // namespace

TEST(PodSetup, LiveSetupsSendTheTraceGateFirstAndScansLeaveItOut) {
    CUTContext ctx = twoChannelContext();
    for (bool live : {true, false}) {
        PodSetup s;
        ASSERT_TRUE(PodSetup::fromContext(ctx, live, s)) << live;
        ASSERT_EQ(s.channels.size(), 2u);
        // The layout is indexed by channel id minus one, so id 3 sits at index 2 and the missing
        // id 2 shows as unused, while s.channels is packed and holds just the two that exist.
        const PodChannel& one = s.layout.channels[0];
        const PodChannel& three = s.layout.channels[2];
        EXPECT_TRUE(one.used);
        EXPECT_FALSE(s.layout.channels[1].used);
        EXPECT_EQ(three.channelId, 3);
        EXPECT_EQ(s.channels[0].sampleRateHz, 100000000u);
        EXPECT_EQ(s.channels[0].gainHundredths, 2000);
        if (live) {
            ASSERT_EQ(one.gates.size(), 3u);
            EXPECT_EQ(one.gates[0].gateId, kGateAscan);
            EXPECT_EQ(one.gates[0].kind, PodGate::Sampled);
            EXPECT_FALSE(one.gates[0].stored);
            // 30 us at 100 samples per us.
            EXPECT_EQ(one.gates[0].length, 3000);
        } else {
            EXPECT_EQ(gateById(one, kGateAscan), nullptr);
        }
        const PodGate* peak = gateById(one, 1);
        ASSERT_NE(peak, nullptr);
        EXPECT_EQ(peak->kind, PodGate::Peaks);
        // The start of 20 us becomes 20 x 100 = 2000 samples and the width of 10 us becomes 1000.
        EXPECT_EQ(peak->start, 2000);
        EXPECT_EQ(peak->length, 1000);
        const PodGate* store = gateById(one, 11);
        ASSERT_NE(store, nullptr);
        EXPECT_EQ(store->kind, PodGate::Sampled);
        EXPECT_TRUE(store->stored);
        const PodGate* loss = gateById(three, 1);
        ASSERT_NE(loss, nullptr);
        EXPECT_TRUE(loss->lossOfSignal);
        EXPECT_EQ(s.channels[0].gates.back().levelTenths, 250);
    }
}

TEST(PodSetup, ContextsThePodCannotTakeAreRefused) {
    struct Case {
        const char* what;
        std::function<void(CUTContext&)> spoil;
    };
    // At 100 samples per us, 5000 us is 500000 samples, which fits 32 bits and is refused for its
    // length alone, while 1e12 us is 1e14 samples and does not fit. The negative values test the
    // lower side: the last case puts the gate's end near -1e14.
    const Case cases[] = {
        {"channel id above 32", [](CUTContext& c) { c.SetChannelInfo(33, channel(33, 100.0f)); }},
        {"no digitiser rate", [](CUTContext& c) { c.GetChannel(1)->SetDigFreq(0.0f); }},
        {"gate longer than the pod holds",
         [](CUTContext& c) { c.GetChannel(1)->GetGate(11)->SetGateWidth(5000.0f); }},
        {"gate wider than 32-bit samples",
         [](CUTContext& c) { c.GetChannel(1)->GetGate(1)->SetGateWidth(1e12f); }},
        {"gate starting beyond 32-bit samples",
         [](CUTContext& c) { c.GetChannel(1)->GetGate(1)->SetGateStart(-1e12f); }},
        {"gate ending beyond 32-bit samples",
         [](CUTContext& c) { c.GetChannel(1)->GetGate(1)->SetGateWidth(-1e12f); }},
    };
    for (const Case& c : cases) {
        // Each case gets a new context, so a refusal can come only from its own change.
        CUTContext ctx = twoChannelContext();
        c.spoil(ctx);
        PodSetup s;
        EXPECT_FALSE(PodSetup::fromContext(ctx, true, s)) << c.what;
    }
}

TEST(PodSetup, RecordsCarryTheScanAxesEncoders) {
    struct Case {
        int technique;
        uint32_t mask;
    };
    // Axis 0 reads encoder 2 (bit value 4) and axis 1 reads encoder 0 (bit value 1). Pulse echo
    // reports both, 4 + 1 = 5; the other two techniques report only the first axis.
    for (const Case& c : {Case{UT_PULSE_ECHO, 0x5u}, Case{UT_TOFD, 0x4u}, Case{UT_LINE_SCAN, 0x4u}}) {
        CUTContext ctx = twoChannelContext();
        ctx.SetTechnique(c.technique);
        UTFn15* manip = ctx.GetManip();
        ASSERT_TRUE(manip->SetNumAxes(2));
        manip->GetAxis(0)->SetEncoder(2);
        manip->GetAxis(1)->SetEncoder(0);
        manip->GetAxis(1)->SetDirection(-1);
        ctx.GetScanInfo()->GetAxis(0)->SetAxisNumber(0);
        ctx.GetScanInfo()->GetAxis(1)->SetAxisNumber(1);
        PodSetup s;
        ASSERT_TRUE(PodSetup::fromContext(ctx, false, s));
        EXPECT_EQ(s.layout.encoderMask, c.mask) << c.technique;
        // Bits 1 to 3 are set and bit 0 is clear, so a clear bit marks the reversed direction.
        EXPECT_EQ(s.encoderInvert, 0xEu); // encoder 0 counts down
        EXPECT_EQ(s.scanConfig.size(), 16u);
    }
}
