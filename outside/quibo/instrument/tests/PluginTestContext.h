#pragma once
// What the hardware plug-ins' integration tests share: the context they configure, the plug-in loaded
// by name as the application loads it, and the wait for data blocks.
#include "CHwNet.h"
#include "CQuibo.h"
#include "CUTContext.h"
#include "platform/PluginLoader.h"

#include <gtest/gtest.h>

#include <QDeadlineTimer>

#include <functional>
#include <memory>
#include <set>

namespace plugintest {
constexpr int AscanSamples = 3000; // 30 µs at 100 MHz

// Channel 1: the A-scan range over the first back wall at 25 µs, a peak gate on it and its A-scan
// store; manipulator axis 0 on encoder 0, motorised, fast.
inline std::unique_ptr<CUTContext> makeContext() {
    auto ctx = std::make_unique<CUTContext>();
    ctx->SetupDefaults(UT_PULSE_ECHO);
    while (ctx->GetNumChannels() > 0)
        ctx->RemoveChannel(ctx->GetChannelID(0));
    UTFn7 ch(1);
    ch.SetDigFreq(100.0f);
    ch.SetGain(20.0f);
    ch.SetUnits(GATE_US);
    auto gate = [&](int id, int type, float start, float width) {
        CUTGate* g = ch.AddGate(id);
        g->SetGateType(type);
        g->SetGateStart(start);
        g->SetGateWidth(width);
        g->SetThreshold(20);
    };
    gate(kGateAscan, GATE_RF, 0.0f, 30.0f);
    gate(1, GATE_PEAK, 23.0f, 4.0f);
    gate(11, GATE_RF, 23.0f, 4.0f);
    ctx->SetChannelInfo(1, ch);
    UTFn15* manip = ctx->GetManip();
    manip->SetNumAxes(2);
    for (int a = 0; a < 2; ++a) {
        UTFn6* axis = manip->GetAxis(a);
        axis->SetEncoder(short(a));
        axis->SetDriveType(a == 0 ? DRIVE_MOTOR : DRIVE_ENCODER);
        axis->SetCalibEncoderCounts(1000);
        axis->SetCalibDistance(10.0f);
        axis->SetVelocity(500.0f); // mm/s: 50,000 counts/s
        ctx->GetScanInfo()->GetAxis(a)->SetAxisNumber(a);
    }
    return ctx;
}

struct NetDeleter {
    void operator()(CHwNet* n) const { delete n; }
};
using NetPtr = std::unique_ptr<CHwNet, NetDeleter>;

inline NetPtr loadNetwork(const QString& name) {
    QString error;
    auto create = PluginLoader::loadFunction<CreateHwNetFn>(name, "CreateHwNet", &error);
    EXPECT_NE(create, nullptr) << name.toStdString() << ": " << error.toStdString();
    return NetPtr(create ? create() : nullptr);
}

// Waits on the data event and reads blocks until `enough` says so or the time is up.
template <class F> bool readBlocks(CQuibo* hw, int ms, F enough) {
    const QDeadlineTimer deadline(ms);
    while (!deadline.hasExpired()) {
        hw->GetDataEvent()->wait(1000);
        CQuiboBlock* b = nullptr;
        if (!hw->ReadBlock(&b, 100000))
            continue;
        std::unique_ptr<CQuiboBlock> owned(b);
        if (enough(*b))
            return true;
    }
    return false;
}
// Running, blocks carry the context's A-scan and peak records with advancing counts; paused and
// disarmed, none is left; powered down, the instrument must be configured again.
inline void expectBlocksWhileRunning(CQuibo* hw, CUTContext* context) {
    ASSERT_TRUE(hw->ConfigureScan(context));
    ASSERT_NE(hw->GetDataEvent(), nullptr);
    ASSERT_TRUE(hw->Start(-1, -1, 1));
    std::set<int> types;
    std::set<LONG> counts;
    int lastSequence = 0;
    const bool done = readBlocks(hw, 10000, [&](CQuiboBlock& b) {
        short channel = 0;
        int gate = 0;
        BYTE* payload = nullptr;
        LONG c[QUIBO_MAX_ENCODERS] = {};
        for (int t; (t = b.GetNextRecord(&channel, &gate, &payload, c)) != QUIBO_REC_END;) {
            types.insert(t);
            counts.insert(c[0]);
            EXPECT_EQ(channel, 1);
            EXPECT_GE(b.GetSequence(), lastSequence);
            lastSequence = b.GetSequence();
            if (t == QUIBO_REC_ASCAN) {
                EXPECT_EQ(gate, 11);
                EXPECT_EQ(b.GetPayloadSize(), 4 + 400);
                EXPECT_EQ(payload[0] | payload[1] << 8, 400);
            } else if (t == QUIBO_REC_PEAK) {
                EXPECT_EQ(gate, 1);
                EXPECT_EQ(b.GetPayloadSize(), 8);
                const int time = payload[4] | payload[5] << 8;
                EXPECT_GE(time, 2300);
                EXPECT_LT(time, 2700);
            }
        }
        return counts.size() >= 3 && types.count(QUIBO_REC_ASCAN) && types.count(QUIBO_REC_PEAK);
    });
    EXPECT_TRUE(done) << counts.size() << " positions";
    EXPECT_TRUE(hw->Pause());
    EXPECT_TRUE(hw->Disarm());
    CQuiboBlock* b = nullptr;
    EXPECT_FALSE(hw->ReadBlock(&b, 100000));
    EXPECT_EQ(hw->GetError() & 0xFFFF, 0);
    // Powered down, the instrument is busy until configured again.
    EXPECT_TRUE(hw->PowerDown());
    EXPECT_TRUE(hw->IsBusy());
    EXPECT_FALSE(hw->Start(-1, -1, 1));
    EXPECT_TRUE(hw->ConfigureScan(context));
    EXPECT_FALSE(hw->IsBusy());
}

// The instrument gone (kill ends it) while blocks are read: the reader's error within the bounded
// waits, and every call fails after it.
inline void expectErrorsOnceGone(CQuibo* hw, CUTContext* context, const std::function<void()>& kill) {
    ASSERT_TRUE(hw->Start(-1, -1, 1));
    ASSERT_TRUE(hw->GetDataEvent()->wait(5000));
    kill();
    const QDeadlineTimer deadline(10000);
    bool failed = false;
    while (!failed && !deadline.hasExpired()) {
        hw->GetDataEvent()->wait(1000);
        CQuiboBlock* b = nullptr;
        if (hw->ReadBlock(&b, 100000)) {
            delete b;
            continue;
        }
        failed = (hw->GetError() & 0xFFFF) != 0;
    }
    EXPECT_TRUE(failed);
    EXPECT_NE(hw->GetErrorText(), nullptr);
    EXPECT_TRUE(hw->IsBusy());
    QuiboTrace trace;
    EXPECT_FALSE(hw->ReadAscan(0, trace));
    LONG c = 0;
    EXPECT_FALSE(hw->GetEncoder(0, &c));
    EXPECT_FALSE(hw->Configure(context));
}
} // namespace plugintest
