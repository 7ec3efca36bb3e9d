// The pod and motor plug-ins loaded by name as the application loads them, against the simulator.
#include "CHwNet.h"
#include "CMotor.h"
#include "CUTContext.h"
#include "SimAxisTable.h"
#include "../../instrument/tests/PluginTestContext.h"
#include "platform/MessageBox.h"
#include "platform/PluginLoader.h"
#include "platform/Profile.h"
#include "testsupport/FreePort.h"
#include "testsupport/SimokapoProcess.h"

#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QTcpServer>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <set>
#include <vector>

namespace {
using namespace plugintest;

// Fixture for tests that reach the hardware through the plug-in interface. Members are destroyed
// in reverse order, so the network goes before the context it was configured with and before the
// simulator it talks to.
class PodPluginIt : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(sim.start());
        Profile::writeString(QStringLiteral("Hw0"), QStringLiteral("Address"), QStringLiteral("-1"));
        // The simulator's port is known once it has started, and the network must find it in the
        // profile, so this comes after start() and before a test calls Init().
        Profile::writeInt(QStringLiteral("Hw0"), QStringLiteral("Port"), sim.port());
        Profile::writeInt(QStringLiteral("Hw0"), QStringLiteral("Compress"), 1);
        // The motor test writes stall settings to this section; removing it keeps them from
        // affecting a test that runs later.
        Profile::deleteSection(QStringLiteral("SimMotor"));
    }
    // A network on the simulator with hardware object 0 configured for the context.
    CQuibo* openConfigured() {
        // A null result covers a failed load, Init, lookup or Configure alike. The pointer belongs
        // with net, so callers must not use it after net.reset().
        net = loadNetwork(QStringLiteral("POD"));
        if (!net || !net->Init(0))
            return nullptr;
        CQuibo* hw = net->GetHw(0);
        return hw && hw->Configure(context.get()) ? hw : nullptr;
    }
    SimokapoProcess sim;
    std::unique_ptr<CUTContext> context = makeContext();
    NetPtr net;
};
} // namespace

TEST_F(PodPluginIt, EveryNameHardwareDetectionWritesLoadsThePod) {
    for (const char* name : {"POD", "OKAPO", "Okapo", "quibo_pod"}) {
        // The network is released at the end of each pass, which is why the count checked below is
        // 1 for each name instead of growing.
        NetPtr n = loadNetwork(QString::fromLatin1(name));
        ASSERT_TRUE(n) << name;
        EXPECT_STREQ(n->GetFamilyName(), "Pod");
        EXPECT_TRUE(n->Init(0)) << name;
        ASSERT_NE(n->GetHw(0), nullptr);
        EXPECT_EQ(n->GetHw(1), nullptr);
        EXPECT_EQ(CHwNet::VaxoCountPresent(), 1);
        EXPECT_EQ(CHwNet::USBCountPresent(), 0);
    }
    EXPECT_EQ(CHwNet::VaxoCountPresent(), 0); // no network left
}

TEST_F(PodPluginIt, NothingAnsweringIsNoHardware) {
    const uint16_t port = freeLoopbackPort();
    ASSERT_NE(port, 0);
    // Replaces the port that SetUp stored, so Init() meets a port nobody answers on although the
    // simulator is running.
    Profile::writeInt(QStringLiteral("Hw0"), QStringLiteral("Port"), port);
    NetPtr n = loadNetwork(QStringLiteral("OKAPO"));
    ASSERT_TRUE(n);
    EXPECT_FALSE(n->Init(0));
    EXPECT_EQ(n->GetHw(0), nullptr);
}

TEST_F(PodPluginIt, CapabilitiesFillTheContextsLimits) {
    net = loadNetwork(QStringLiteral("POD"));
    ASSERT_TRUE(net && net->Init(0));
    // Capabilities are asked for after Init() alone; no Configure() is needed first.
    CUTCaps caps;
    ASSERT_TRUE(net->GetHw(0)->FillCaps(&caps));
    EXPECT_EQ(caps.GetHwName().left(5), QByteArray("Va-xo"));
    EXPECT_EQ(caps.GetNumChannels(), 16);
    EXPECT_EQ(caps.GetNumDigFreq(), 6);
    EXPECT_FLOAT_EQ(caps.GetDigFreq(1), 100.0f);
    EXPECT_EQ(caps.GetMaxHT(), 270);
}

TEST_F(PodPluginIt, TheLiveAscanShowsTheBackWallCompressedOrNot) {
    for (int compress : {1, 0}) {
        // The setting has to be in the profile before the network is loaded and configured, so
        // each pass writes it first and drops the network at its end.
        Profile::writeInt(QStringLiteral("Hw0"), QStringLiteral("Compress"), compress);
        CQuibo* hw = openConfigured();
        ASSERT_NE(hw, nullptr) << compress;
        EXPECT_FALSE(hw->IsBusy());
        QuiboTrace trace;
        ASSERT_TRUE(hw->ReadAscan(0, trace)) << compress;
        ASSERT_EQ(trace.size(), size_t(AscanSamples));
        // Sample 2500 is where the back wall at 25 us falls with 100 samples per microsecond. The
        // absolute value is tested because the echo is negative.
        EXPECT_GT(std::abs(int(trace[2500])), 40) << compress;
        // A refused read also empties the trace, so the samples of the previous successful read
        // cannot be mistaken for new ones.
        EXPECT_FALSE(hw->ReadAscan(5, trace)); // a channel the context does not have
        EXPECT_TRUE(trace.empty());
        // Disarmed, the pod shows nothing until it is started again.
        ASSERT_TRUE(hw->Disarm());
        EXPECT_FALSE(hw->ReadAscan(0, trace));
        net.reset();
    }
}

TEST_F(PodPluginIt, EveryFilterThePodOffersShapesTheEchoesAsTheSimulatorModelsIt) {
    // The low pass goes to the first shaping frequency F1 (the signal times F1 / 25), the high pass to
    // the second F2 (times 1 - F2 / 20); at 20 dB the simulator's back wall is -70 at 25 us before them.
    CQuibo* hw = openConfigured();
    ASSERT_NE(hw, nullptr);
    CUTCaps caps;
    ASSERT_TRUE(hw->FillCaps(&caps));
    ASSERT_GT(caps.GetNumLowPass(), 0);
    ASSERT_GT(caps.GetNumHighPass(), 0);
    struct Case {
        float lowPass, highPass;
    };
    // The filters are varied one at a time: each low pass without a high pass, then each high pass
    // together with the demo's low pass, then neither.
    std::vector<Case> cases;
    for (int i = 0; i < caps.GetNumLowPass(); ++i)
        cases.push_back({caps.GetLowPassFreq(i, 0), 0.0f});
    const float demoLowPass = 15.0f, demoHighPass = 1.0f;
    for (int i = 0; i < caps.GetNumHighPass(); ++i)
        cases.push_back({demoLowPass, caps.GetHighPassFreq(i, 0)});
    cases.push_back({0.0f, 0.0f}); // broadband: no shaping at all
    // Channels are numbered from 1 in the context but from 0 in ReadAscan(), so this is the
    // channel whose trace is read below.
    UTFn7* channel = context->GetChannel(1);
    for (const Case& c : cases) {
        channel->SetLowPass(c.lowPass);
        channel->SetHighPass(c.highPass);
        // New filter values take effect through another Configure() on the same hardware; the
        // network is not reloaded between cases.
        ASSERT_TRUE(hw->Configure(context.get())) << c.lowPass << "/" << c.highPass;
        float factor = 1.0f;
        // With a 15 MHz low pass and a 1 MHz high pass the factor is 0.6 x 0.95 = 0.57, so about
        // -39.9 is expected. Without a low pass the factor stays 1.
        if (c.lowPass != 0.0f)
            factor = c.lowPass / 25.0f * (c.highPass != 0.0f ? 1.0f - c.highPass / 20.0f : 1.0f);
        QuiboTrace trace;
        ASSERT_TRUE(hw->ReadAscan(0, trace));
        ASSERT_EQ(trace.size(), size_t(AscanSamples));
        const float expected = -70.0f * factor;
        // The noise is scaled along with the echo, and the fixed 1.5 leaves room for rounding. A
        // factor of 0.57 allows about 2.9, a factor of 1 allows 4.
        const float tolerance = 2.5f * std::fabs(factor) + 1.5f;
        // Samples are signed bytes, so a strong echo saturates: above roughly 45.7 MHz the low
        // pass alone would take -70 below -128, and the clamp expects -128 there.
        EXPECT_NEAR(float(int8_t(trace[2500])), std::clamp(expected, -128.0f, 127.0f), tolerance)
            << "low pass " << c.lowPass << " MHz, high pass " << c.highPass << " MHz";
    }
    // The demo's filters keep the echoes well above the noise.
    EXPECT_GT(70.0f * demoLowPass / 25.0f * (1.0f - demoHighPass / 20.0f), 10 * 2.5f);
}

TEST_F(PodPluginIt, BlocksWhileRunningCarryRecordsAndAdvancingCounts) {
    CQuibo* hw = openConfigured();
    ASSERT_NE(hw, nullptr);
    expectBlocksWhileRunning(hw, context.get());
}

TEST_F(PodPluginIt, EncodersPresetReadBackIncludingTwoAndThree) {
    net = loadNetwork(QStringLiteral("POD"));
    ASSERT_TRUE(net && net->Init(0));
    CQuibo* hw = net->GetHw(0);
    const LONG four[4] = {10, 20, 3000, -4000};
    ASSERT_TRUE(hw->PresetEncoders(0xF, four));
    LONG got[4] = {};
    // The results are packed in the order of the set mask bits: 0xC selects encoders 2 and 3,
    // which arrive in got[0] and got[1], not in got[2] and got[3].
    ASSERT_TRUE(hw->GetEncoders(0xC, got));
    EXPECT_EQ(got[0], 3000);
    EXPECT_EQ(got[1], -4000);
    ASSERT_TRUE(hw->PresetEncoder(3, 77));
    LONG one = 0;
    ASSERT_TRUE(hw->GetEncoder(3, &one));
    EXPECT_EQ(one, 77);
    // Presetting encoder 3 alone must leave its neighbour at the value from the group preset.
    ASSERT_TRUE(hw->GetEncoder(2, &one));
    EXPECT_EQ(one, 3000);
    EXPECT_FALSE(hw->GetEncoder(8, &one));
}

TEST_F(PodPluginIt, AMotorGotoIsSeenByTheEncodersAndAStalledAxisStops) {
    for (bool stall : {false, true}) {
        // The first pass runs with the section empty from SetUp. The stall has to be in the
        // profile before the motor is created and initialised in the second pass.
        if (stall) {
            Profile::writeInt(QStringLiteral("SimMotor"), QStringLiteral("StallAxis"), 0);
            Profile::writeInt(QStringLiteral("SimMotor"), QStringLiteral("StallAt"), 300);
        }
        CQuibo* hw = openConfigured();
        ASSERT_NE(hw, nullptr);
        auto create = PluginLoader::loadFunction<CreateMtrObjFn>(QStringLiteral("SIMMOTOR"), "CreateMtrObj");
        ASSERT_NE(create, nullptr);
        std::unique_ptr<CMotor> motor(create());
        ASSERT_TRUE(motor->Init());
        ASSERT_TRUE(motor->Configure(context.get(), -1));
        EXPECT_FALSE(motor->IsStepDrive());
        // Encoder and motor both start from zero, so their final counts can be compared directly.
        ASSERT_TRUE(hw->PresetEncoder(0, 0));
        ASSERT_TRUE(motor->SetPosition(0, 0));
        EXPECT_FALSE(motor->Goto(1, 100)); // an encoder axis is not the motor's
        ASSERT_TRUE(motor->Goto(0, 1000));
        ASSERT_TRUE(hw->Start(-1, -1, 1));

        // The data event serves here as a pause of at most 20 ms between polls of the axis table.
        // The assertion after the loop tells an axis that stopped from a deadline that ran out.
        const QDeadlineTimer deadline(5000);
        while (SimAxisTable::instance().isMoving(0) && !deadline.hasExpired())
            hw->GetDataEvent()->wait(20);
        ASSERT_FALSE(SimAxisTable::instance().isMoving(0));
        LONG enc = 0, pos = 0;
        ASSERT_TRUE(hw->GetEncoder(0, &enc));
        ASSERT_TRUE(motor->GetPosition(0, &pos));
        // The stalled axis stops at 300 on its way to 1000, and both the encoder and the motor
        // must report where it really stopped.
        EXPECT_EQ(enc, stall ? 300 : 1000);
        EXPECT_EQ(pos, enc);
        // The records built now carry the motor's position too.
        LONG recorded = -1;
        // Blocks built during the move may still be queued with lower counts, so reading goes on
        // until the last record of a block shows the final position.
        EXPECT_TRUE(readBlocks(hw, 5000, [&](CQuiboBlock& b) {
            LONG c[QUIBO_MAX_ENCODERS] = {};
            while (b.GetNextRecord(nullptr, nullptr, nullptr, c) != QUIBO_REC_END)
                recorded = c[0];
            return recorded == enc;
        })) << recorded;
        // The hardware network goes first, then the motor.
        net.reset();
        // The motor must keep working after the network has gone, since the two plug-ins are
        // released separately.
        EXPECT_TRUE(motor->Goto(0, 0));
        EXPECT_TRUE(motor->Stop(0));
        motor.reset();
        // The axis table is shared by the whole process, so an axis left driven would carry over
        // into the next pass.
        EXPECT_FALSE(SimAxisTable::instance().anyDriven());
    }
}

TEST_F(PodPluginIt, ASimulatorKilledMidReadIsAnErrorWithinBoundedTime) {
    CQuibo* hw = openConfigured();
    ASSERT_NE(hw, nullptr);
    // The kill is passed as a callback so that the shared helper decides at which point of the
    // reading the simulator disappears.
    expectErrorsOnceGone(hw, context.get(), [this] { sim.kill(); });
}

TEST_F(PodPluginIt, SerialChannelPulserCheckDiagnosticsAndVideoAnswers) {
    CQuibo* hw = openConfigured();
    ASSERT_NE(hw, nullptr);
    ASSERT_TRUE(hw->OpenSerialChannel(100, "EZSERVO"));
    char reply[198];
    const char command[] = "\xff"
                           "VER\r\n";
    // The length leaves out the literal's terminating zero, so six bytes are sent: 0xFF, VER, CR
    // and LF. The next call shows that a negative length is refused.
    EXPECT_EQ(hw->SerialExchange(command, int(sizeof command - 1), reply, int(sizeof reply)), 0);
    EXPECT_EQ(hw->SerialExchange(command, -1, reply, int(sizeof reply)), -1);

    float allowed = 0, second = -1;
    // A modest load is accepted with an allowed voltage no lower than the 100 asked for. Raising
    // the repetition rate, pulse width and voltage then makes the check fail, and it reports a
    // lower but still positive voltage.
    context->GetSystemInfo()->SetVoltage(100);
    context->GetChannel(1)->SetPulseWidth(100);
    EXPECT_EQ(hw->CheckPulserPower(context.get(), &allowed, &second), 1);
    EXPECT_GE(allowed, 100.0f);
    context->GetSystemInfo()->SetPrf(20000);
    context->GetChannel(1)->SetPulseWidth(500);
    context->GetSystemInfo()->SetVoltage(260);
    EXPECT_EQ(hw->CheckPulserPower(context.get(), &allowed, &second), 0);
    EXPECT_LT(allowed, 260.0f);
    EXPECT_GT(allowed, 0.0f);

    // Clearing the recorded calls first lets the count of one below refer to the diagnostics
    // alone.
    clearMessageBoxCalls();
    hw->ShowDiagnostics(nullptr, nullptr);
    const auto calls = messageBoxCalls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_TRUE(calls[0].text.contains(QStringLiteral("00-01-02-03-04-05"))) << calls[0].text.toStdString();

    EXPECT_FALSE(hw->ConfigureVideo(768, 576, QuiboRect{}, 25, 1, 0, 50));
    EXPECT_TRUE(hw->SetLedDrive(50));
    // Starting from -1 shows that GetLed() writes a zero even though it returns false.
    short led = -1;
    EXPECT_FALSE(hw->GetLed(&led));
    EXPECT_EQ(led, 0);
    EXPECT_FALSE(hw->HasMotorPositions());
}
