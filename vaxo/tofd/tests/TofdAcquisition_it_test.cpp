// A whole TOFD scan through the real pod plug-in against the simulator, with the simulated motor
// driving the scan axis: the worker acquires M A-scans of N samples into the record's buffer and
// the image, refreshes the view and ends the scan when the probe passes the end.
#include "tofd/TofdAcquisition.h"

#include "TofdAcquisitionWindow.h"
#include "testsupport/QtTestSupport.h"

#include "outside/corvat/CUTContext.h"
#include "outside/corvat/CUTTofd.h"
#include "outside/quibo/CHwNet.h"
#include "outside/quibo/CMotor.h"
#include "platform/PluginLoader.h"
#include "platform/Profile.h"
#include "shell/CMtrStallHandler.h"
#include "shell/VaxoMessages.h"
#include "testsupport/SimokapoProcess.h"
#include "tofd/TofdImageRules.h"
#include "tofd/TofdScanSetup.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

// The simulator launcher of the pod plug-in's tests, compiled into this test.

namespace {

// A TOFD set-up: channel 1 at 100 MHz with its TOFD gate 1 over 0 ... 6 µs; scan axis 0 from 0 to
// 20 mm in 0.5 mm steps on manipulator axis 0 (encoder 0, motorised, 100 counts per mm, 5 mm/s).
std::unique_ptr<CUTContext> makeContext() {
    auto ctx = std::make_unique<CUTContext>();
    ctx->SetupDefaults(UT_TOFD);
    while (ctx->GetNumChannels() > 0)
        ctx->RemoveChannel(ctx->GetChannelID(0));
    UTFn7 ch(1);
    ch.SetDigFreq(100.0f);
    ch.SetGain(20.0f);
    ch.SetUnits(GATE_US);
    CUTGate* g = ch.AddGate(1);
    g->SetGateType(GATE_TOFD);
    g->SetGateStart(0.0f);
    g->SetGateWidth(6.0f);
    ch.CreateTofdInfo();
    ctx->SetChannelInfo(1, ch);
    UTFn15* manip = ctx->GetManip();
    manip->SetNumAxes(2);
    for (int a = 0; a < 2; ++a) {
        UTFn6* axis = manip->GetAxis(a);
        axis->SetEncoder(short(a));
        axis->SetDriveType(a == 0 ? DRIVE_MOTOR : DRIVE_ENCODER);
        axis->SetCalibEncoderCounts(1000);
        axis->SetCalibDistance(10.0f);
        axis->SetVelocity(5.0f);
    }
    UTFn11* scan = ctx->GetScanInfo();
    scan->SetFastAxisNumber(0);
    CUTScanAxis* fast = scan->GetAxis(0);
    fast->SetAxisNumber(0);
    fast->SetStart(0.0f);
    fast->SetEnd(20.0f);
    fast->SetStepSize(0.5f);
    return ctx;
}

} // namespace

TEST(TofdAcquisitionIt, AMotorisedScanFromTheSimulatorFillsEveryAscan) {
    testQtApp();
    SimokapoProcess sim;
    ASSERT_TRUE(sim.start());
    Profile::writeString(QStringLiteral("Hw0"), QStringLiteral("Address"), QStringLiteral("-1"));
    Profile::writeInt(QStringLiteral("Hw0"), QStringLiteral("Port"), sim.port());
    Profile::writeInt(QStringLiteral("Hw0"), QStringLiteral("Compress"), 1);
    Profile::deleteSection(QStringLiteral("SimMotor"));

    auto ctx = makeContext();
    UTFn7* channel = ctx->GetChannel(1);
    ASSERT_NE(channel, nullptr);
    tofdscan::TofdScanPlan plan;
    ASSERT_EQ(tofdscan::MakePlan(*ctx, channel, plan), tofdscan::kOk);
    ASSERT_EQ(plan.numAscans, 40);
    tofdscan::ApplyToAxis(*ctx, plan);
    CUTTofd* record = channel->GetTofdInfo();
    ASSERT_NE(record, nullptr);
    ASSERT_TRUE(record->AllocSamples(plan.numAscans, plan.numSamples));
    tofdscan::FillRecord(*record, plan, *channel, *ctx);
    const int M = plan.numAscans, N = plan.numSamples;

    auto createNet = PluginLoader::loadFunction<CreateHwNetFn>(QStringLiteral("POD"), "CreateHwNet");
    ASSERT_NE(createNet, nullptr);
    std::unique_ptr<CHwNet> net(createNet());
    ASSERT_TRUE(net->Init(0));
    CQuibo* hw = net->GetHw(0);
    ASSERT_NE(hw, nullptr);
    auto createMotor = PluginLoader::loadFunction<CreateMtrObjFn>(QStringLiteral("SIMMOTOR"), "CreateMtrObj");
    ASSERT_NE(createMotor, nullptr);
    std::unique_ptr<CMotor> motor(createMotor());
    ASSERT_TRUE(motor->Init());
    ASSERT_TRUE(motor->Configure(ctx.get(), -1));

    // The start as the view makes it: disarm, preset, configure, worker, hardware start, motor goto.
    ASSERT_TRUE(hw->Disarm());
    ASSERT_TRUE(hw->PresetEncoder(plan.encoder, 0));
    ASSERT_TRUE(motor->SetPosition(plan.manipAxis, 0));
    ASSERT_TRUE(hw->ConfigureScan(ctx.get())) << (hw->GetErrorText() ? hw->GetErrorText() : "");

    std::vector<BYTE> pixels(size_t(M) * N, 0);
    std::recursive_mutex lock;
    Window window;
    CMtrStallHandler stall;
    TofdAcquisition acq(lock);
    TofdAcquisition::Config cfg;
    cfg.hw = hw;
    cfg.motor = motor.get();
    cfg.context = ctx.get();
    cfg.record = record;
    cfg.pixels = pixels.data();
    cfg.stride = M;
    cfg.target = &window;
    cfg.plan = plan;
    cfg.motorAxis = plan.manipAxis;
    cfg.motorTarget = plan.motorTarget;
    cfg.stall = &stall;
    ASSERT_TRUE(acq.Start(cfg));
    acq.Release();
    ASSERT_TRUE(hw->Start(-1, -1, 1));
    ASSERT_TRUE(motor->Goto(plan.manipAxis, plan.motorTarget));

    ASSERT_TRUE(window.waitFor(vaxomsg::TofdTerm, 30000)) << "the scan did not reach its end";
    acq.Stop();
    EXPECT_EQ(window.count(vaxomsg::TofdTerm), 1);
    EXPECT_EQ(window.count(vaxomsg::TofdStall), 0);
    int refreshedEnd = 0;
    for (const TofdRefresh& r : window.refreshes())
        refreshedEnd = std::max(refreshedEnd, r.hasColumns ? r.end : 0);
    EXPECT_GT(refreshedEnd, 0) << "the refreshes name the columns written";

    // Every A-scan holds the simulator's signal, and the image shows it.
    int empty = 0;
    std::string missing;
    for (int a = 0; a < M; ++a) {
        if (pixels[a] == 0)
            missing += std::to_string(a) + " ";
        const int8_t* s = record->m_pData + int64_t(a) * N;
        int peak = 0;
        for (int j = 0; j < N; ++j) {
            peak = std::max(peak, std::abs(int(s[j])));
            if (pixels[a] != 0) {
                ASSERT_EQ(pixels[size_t(j) * M + a], tofdimage::sampleIndex(s[j])) << a << "," << j;
            }
        }
        empty += peak == 0;
    }
    EXPECT_EQ(empty, 0) << "of " << M << " A-scans; never written: " << missing;

    net.reset();
    EXPECT_TRUE(motor->Stop(plan.manipAxis));
    motor.reset();
}
