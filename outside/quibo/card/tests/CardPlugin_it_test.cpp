// The card plug-in loaded by name as the application loads it, against the card simulator in the
// test's own runtime folder.
#include "../../instrument/tests/PluginTestContext.h"
#include "CHwNet.h"
#include "CMotor.h"
#include "CUTContext.h"
#include "SimAxisTable.h"
#include "SimmirelProcess.h"
#include "platform/MessageBox.h"
#include "platform/PluginLoader.h"
#include "platform/Profile.h"

#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <algorithm>
#include <cmath>
#include <memory>
#include <set>
#include <vector>

namespace {
using namespace plugintest;

class CardPluginIt : public ::testing::Test {
protected:
    void SetUp() override {
        // Each test runs against its own simulator process, so encoder values or a kill in one
        // test do not reach the next.
        ASSERT_TRUE(sim.start());
        Profile::deleteSection(QStringLiteral("SimMotor"));
    }
    // A network on the simulator with hardware object 0 configured for the context.
    CQuibo* openConfigured() {
        // The network is kept in the fixture because it owns the hardware object; the returned
        // pointer is good only until net is reset or replaced.
        net = loadNetwork(QStringLiteral("MIREL"));
        if (!net || !net->Init(0))
            return nullptr;
        CQuibo* hw = net->GetHw(0);
        return hw && hw->Configure(context.get()) ? hw : nullptr;
    }
    // Members are destroyed in reverse order: the network goes first, then the context, and the
    // simulator last, so the card object is closed while its simulator can still answer.
    SimmirelProcess sim;
    std::unique_ptr<CUTContext> context = makeContext();
    NetPtr net;
};
} // namespace

TEST_F(CardPluginIt, MirelLoadsTheCardWhichCountsWhileTheSimulatorAnswers) {
    // The three names must all lead to the same plug-in. Each network is released at the end of
    // its round, before the next name is loaded.
    for (const char* name : {"MIREL", "Mirel", "quibo_card"}) {
        NetPtr n = loadNetwork(QString::fromLatin1(name));
        ASSERT_TRUE(n) << name;
        EXPECT_STREQ(n->GetFamilyName(), "Mirel");
        EXPECT_TRUE(n->Init(0)) << name;
        ASSERT_NE(n->GetHw(0), nullptr);
        EXPECT_STREQ(n->GetHw(0)->GetRuntimeClassName(), "CMIRELBoard");
        EXPECT_EQ(n->GetHw(1), nullptr);
    }
    EXPECT_EQ(CHwNet::VaxoCountPresent(), 1);
    int devices[4] = {-1, -1, -1, -1};
    int count = 0;
    EXPECT_TRUE(CHwNet::VaxoListDevices(devices, 4, &count, 0, 0, 0));
    EXPECT_EQ(count, 1);
    EXPECT_EQ(devices[0], 0);
    EXPECT_EQ(CHwNet::USBCountPresent(), 0);

    // Without a simulator the plug-in still loads and creates its network; it is Init() that
    // fails, leaving no hardware object and a text that says why.
    sim.kill();
    EXPECT_EQ(CHwNet::VaxoCountPresent(), 0);
    EXPECT_FALSE(CHwNet::VaxoListDevices(devices, 4, &count, 0, 0, 0));
    NetPtr n = loadNetwork(QStringLiteral("MIREL"));
    ASSERT_TRUE(n);
    EXPECT_FALSE(n->Init(0));
    EXPECT_EQ(n->GetHw(0), nullptr);
    EXPECT_FALSE(n->GetInitError().isEmpty());
}

TEST_F(CardPluginIt, CapabilitiesFillTheContextsLimits) {
    net = loadNetwork(QStringLiteral("MIREL"));
    ASSERT_TRUE(net && net->Init(0));
    CUTCaps caps;
    // In CardCaps the digitizer count is read at offset 132 - 20 = 112 and the channel count at
    // 486 - 84 = 402, so the values checked here lie in differently shifted parts of the card's
    // block.
    ASSERT_TRUE(net->GetHw(0)->FillCaps(&caps));
    EXPECT_EQ(caps.GetHwName(), QByteArray("Va-xo PCI Card Simulator"));
    EXPECT_EQ(caps.GetNumChannels(), 16);
    EXPECT_EQ(caps.GetNumDigFreq(), 6);
    EXPECT_FLOAT_EQ(caps.GetDigFreq(1), 87.5f);
    EXPECT_EQ(caps.GetMaxHT(), 270);
    EXPECT_EQ(caps.GetNumLowPass(), 8);
    EXPECT_FLOAT_EQ(caps.GetLowPassFreq(7, 0), 15.0f);
}

TEST_F(CardPluginIt, TheLiveAscanShowsTheBackWall) {
    CQuibo* hw = openConfigured();
    ASSERT_NE(hw, nullptr);
    EXPECT_FALSE(hw->IsBusy());
    QuiboTrace trace;
    ASSERT_TRUE(hw->ReadAscan(0, trace));
    ASSERT_EQ(trace.size(), size_t(AscanSamples));
    // Sample 2500 lies on the echo and sample 2000 in the quiet stretch before it. The absolute
    // value is taken because the echo may swing either way.
    EXPECT_GT(std::abs(int(trace[2500])), 40);
    EXPECT_LT(std::abs(int(trace[2000])), 10);
    EXPECT_FALSE(hw->ReadAscan(5, trace)); // a channel the context does not have
    // A refused read must also empty the trace, or the caller could take the previous channel's
    // samples for this one's.
    EXPECT_TRUE(trace.empty());
    // Disarmed, the card shows nothing until it is configured or started again.
    ASSERT_TRUE(hw->Disarm());
    EXPECT_FALSE(hw->ReadAscan(0, trace));
    ASSERT_TRUE(hw->Configure(context.get()));
    EXPECT_TRUE(hw->ReadAscan(0, trace));
}

TEST_F(CardPluginIt, ASetupBeyondTheCardsBufferIsRefusedBeforeItIsSent) {
    CQuibo* hw = openConfigured();
    ASSERT_NE(hw, nullptr);
    // 32 channels of 60 µs at 100 MHz: more than one display write of the card holds, though the
    // channels one by one would fit.
    UTFn7 base = *context->GetChannel(1);
    base.GetGate(kGateAscan)->SetGateWidth(60.0f);
    for (int id = 2; id <= 32; ++id) {
        UTFn7 ch = base;
        ch.SetID(id);
        context->SetChannelInfo(id, ch);
    }
    EXPECT_FALSE(hw->Configure(context.get()));
    // The low 16 bits hold the error code, as in CardLink::Error, so they must be non-zero after a
    // failure.
    EXPECT_NE(hw->GetError() & 0xFFFF, 0);
    EXPECT_NE(hw->GetErrorText(), nullptr);
}

TEST_F(CardPluginIt, BlocksWhileRunningCarryRecordsAndAdvancingCounts) {
    CQuibo* hw = openConfigured();
    ASSERT_NE(hw, nullptr);
    expectBlocksWhileRunning(hw, context.get());
}

TEST_F(CardPluginIt, EncodersPresetReadBackIncludingTwoAndThree) {
    net = loadNetwork(QStringLiteral("MIREL"));
    ASSERT_TRUE(net && net->Init(0));
    CQuibo* hw = net->GetHw(0);
    const LONG four[4] = {10, 20, 3000, -4000};
    ASSERT_TRUE(hw->PresetEncoders(0xF, four));
    LONG got[4] = {};
    // Mask 0xC has bits 2 and 3 set. The results are packed from the start of the array, so
    // encoder 2 lands in got[0] and encoder 3 in got[1].
    ASSERT_TRUE(hw->GetEncoders(0xC, got));
    EXPECT_EQ(got[0], 3000);
    EXPECT_EQ(got[1], -4000);
    ASSERT_TRUE(hw->PresetEncoder(3, 77));
    LONG one = 0;
    ASSERT_TRUE(hw->GetEncoder(3, &one));
    EXPECT_EQ(one, 77);
    // Presetting encoder 3 alone must leave encoder 2 at the 3000 set earlier.
    ASSERT_TRUE(hw->GetEncoder(2, &one));
    EXPECT_EQ(one, 3000);
    EXPECT_FALSE(hw->GetEncoder(8, &one));
}

TEST_F(CardPluginIt, AMotorGotoIsSeenByTheEncodersAndInTheRecords) {
    CQuibo* hw = openConfigured();
    ASSERT_NE(hw, nullptr);
    auto create = PluginLoader::loadFunction<CreateMtrObjFn>(QStringLiteral("SIMMOTOR"), "CreateMtrObj");
    ASSERT_NE(create, nullptr);
    std::unique_ptr<CMotor> motor(create());
    ASSERT_TRUE(motor->Init());
    ASSERT_TRUE(motor->Configure(context.get(), -1));
    // Encoder and motor are both set to 0 before the move, so that they count from the same origin
    // and can be compared at the end.
    ASSERT_TRUE(hw->PresetEncoder(0, 0));
    ASSERT_TRUE(motor->SetPosition(0, 0));
    ASSERT_TRUE(motor->Goto(0, 4000)); // beyond where the card's own raster sweep turns
    ASSERT_TRUE(hw->Start(-1, -1, 1));

    std::set<LONG> seen;
    LONG recorded = -1;
    // Every block is read to its end, so recorded holds the count of its last record; reading
    // stops once that is 4000 or the time limit is reached.
    EXPECT_TRUE(readBlocks(hw, 5000, [&](CQuiboBlock& b) {
        LONG c[QUIBO_MAX_ENCODERS] = {};
        while (b.GetNextRecord(nullptr, nullptr, nullptr, c) != QUIBO_REC_END) {
            recorded = c[0];
            seen.insert(recorded);
        }
        return recorded == 4000;
    })) << recorded;
    // The start and end positions alone would give two values, so a third proves that records were
    // taken during the move.
    EXPECT_GT(seen.size(), 2u) << "the move is seen on its way";
    LONG enc = 0, pos = 0;
    ASSERT_TRUE(hw->GetEncoder(0, &enc));
    ASSERT_TRUE(motor->GetPosition(0, &pos));
    EXPECT_EQ(enc, 4000);
    EXPECT_EQ(pos, enc);
    // The hardware network goes first, then the motor.
    net.reset();
    EXPECT_TRUE(motor->Stop(0));
    motor.reset();
    // Once the motor object is gone, no axis may still be marked as driven in the shared table.
    EXPECT_FALSE(SimAxisTable::instance().anyDriven());
}

TEST_F(CardPluginIt, ASimulatorKilledMidReadIsAnErrorWithinTheBoundedWait) {
    CQuibo* hw = openConfigured();
    ASSERT_NE(hw, nullptr);
    // The kill is handed over as a callback, so the helper can choose the moment and then look for
    // errors.
    expectErrorsOnceGone(hw, context.get(), [this] { sim.kill(); });
}

TEST_F(CardPluginIt, PulserCheckDiagnosticsAndTheCallsTheCardDoesNotHave) {
    CQuibo* hw = openConfigured();
    ASSERT_NE(hw, nullptr);
    float allowed = 0, second = -1;
    context->GetSystemInfo()->SetVoltage(100);
    context->GetChannel(1)->SetPulseWidth(100);
    EXPECT_EQ(hw->CheckPulserPower(context.get(), &allowed, &second), 1);
    // The power allowed must cover the 100 set above, since the check accepted that setting.
    EXPECT_GE(allowed, 100.0f);

    // Earlier calls are dropped, so the single one counted below must come from ShowDiagnostics().
    clearMessageBoxCalls();
    hw->ShowDiagnostics(nullptr, nullptr);
    const auto calls = messageBoxCalls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_TRUE(calls[0].text.contains(QStringLiteral("Va-xo PCI Card Simulator")))
        << calls[0].text.toStdString();

    EXPECT_FALSE(hw->ConfigureVideo(768, 576, QuiboRect{}, 25, 1, 0, 50)) << "an empty tracking window";
    EXPECT_FALSE(hw->OpenSerialChannel(100, "EZSERVO"));
    char reply[8];
    // The exchange reports failure as -1, which cannot be mistaken for an empty reply of 0 bytes.
    EXPECT_EQ(hw->SerialExchange("x", 1, reply, int(sizeof reply)), -1);
    EXPECT_FALSE(hw->HasMotorPositions());
}

// The camera: the tracking window configured, video started, a frame read back in lines, with the
// simulator's target where the camera encoders 6 and 7 (its axes 2 and 3) report it.
TEST_F(CardPluginIt, TheCameraShowsItsTargetWhereEncodersSixAndSevenSayItIs) {
    net = loadNetwork(QStringLiteral("MIREL"));
    ASSERT_TRUE(net && net->Init(0));
    EXPECT_TRUE(net->EnableVideo(0, 1, 0));
    EXPECT_TRUE(net->SetMode(1, 1, -1));
    CQuibo* hw = net->GetHw(0);
    const int w = 576, h = 576;
    // The window is centred across the picture: (768 - 576) / 2 = 96 columns are left out on
    // either side, and all 576 lines are kept.
    ASSERT_TRUE(hw->ConfigureVideo(768, 576, QuiboRect{96, 0, 96 + w, h}, 25, 1, 2, 200));
    ASSERT_TRUE(hw->SetLedDrive(200));
    std::vector<BYTE> frame(size_t(w) * h);
    EXPECT_FALSE(hw->GetVideoImage(frame.data(), w, h)) << "no frame before video starts";
    ASSERT_TRUE(hw->StartVideo());
    ASSERT_TRUE(hw->Start(-1, -1, 1)) << "keeps video mode";
    const LONG at[2] = {200, 101};
    ASSERT_TRUE(hw->PresetEncoders(0xC, at));
    int brightest = 0;
    LONG target[2] = {};
    size_t peak = 0;
    // The light level starts dark and rises towards the drive frame by frame.
    for (int i = 0; i < 40 && brightest < 40; ++i) {
        ASSERT_TRUE(hw->GetVideoImage(frame.data(), w, h));
        // Read straight after the frame, so that the position compared below belongs to the
        // picture just taken.
        ASSERT_TRUE(hw->GetEncoders(0xC0, target));
        peak = size_t(std::max_element(frame.begin(), frame.end()) - frame.begin());
        brightest = frame[peak];
    }
    // Stops the test here if the picture stayed dark, since the peak of a dark frame says nothing
    // about the target.
    ASSERT_GE(brightest, 40);
    EXPECT_EQ(LONG(peak % w), target[0]);
    EXPECT_EQ(LONG(peak / w), target[1]) << "odd lines come from the second field";
    QuiboVideoStatus status;
    ASSERT_TRUE(hw->GetVideoStatus(&status));
    short led = 0;
    ASSERT_TRUE(hw->GetLed(&led));
    EXPECT_GT(status.values[0], 0);
    // The two readings are separate requests, so a small difference between them is allowed.
    EXPECT_NEAR(status.values[0], led, 8);
    EXPECT_FALSE(hw->GetVideoImage(frame.data(), 100, 100)) << "a frame of another size";
    ASSERT_TRUE(hw->StopVideo());
    EXPECT_FALSE(hw->GetVideoImage(frame.data(), w, h));
}
