// A Multi-PE raster scanned by the view itself against the simulator through the pod plug-in, with
// the simulated motor driving both axes: the first update of a new-scan document sets up the
// hardware and the worker, the raster runs to its end, and every cell of every row holds a peak at
// the simulator's back-wall echo.
#include "testsupport/PrivateProfileTest.h"
#include "testsupport/QtTestSupport.h"

#include "pulseecho/CPulseEchoDoc.h"
#include "pulseecho/CPulseEchoView.h"

#include "outside/corvat/CUTContext.h"
#include "outside/quibo/CHwNet.h"
#include "outside/quibo/CMotor.h"
#include "outside/quibo/CQuibo.h"
#include "outside/quibo/motor/SimAxisTable.h"
#include "platform/MessageBox.h"
#include "platform/PluginLoader.h"
#include "platform/Profile.h"
#include "testsupport/SimokapoProcess.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

QApplication* const app = [] {
    qputenv("VAXO_NONINTERACTIVE", "1");
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    return testQtApp();
}();

// Channel 1 at 100 MHz with a peak gate over the simulator's back wall at 25 us; scan axes 0 and 1
// over 0 ... 10 and 0 ... 4 mm in 2 mm steps on motorised axes 0 and 1; 100 counts per mm.
CUTContext makeContext() {
    CUTContext ctx;
    ctx.SetupDefaults(UTTechniqueType(3));
    while (ctx.GetNumChannels() > 0)
        ctx.RemoveChannel(ctx.GetChannelID(0));
    UTFn7 ch(1);
    ch.SetDigFreq(100.0f);
    ch.SetGain(20.0f);
    ch.SetUnits(GATE_US);
    CUTGate* g = ch.AddGate(1);
    g->SetGateType(GATE_PEAK);
    g->SetGateStart(23.0f);
    g->SetGateWidth(4.0f);
    g->SetThreshold(20);
    ctx.SetChannelInfo(1, ch);
    UTFn15* manip = ctx.GetManip();
    manip->SetNumAxes(2);
    UTFn11* scan = ctx.GetScanInfo();
    for (int a = 0; a < 2; ++a) {
        UTFn6* axis = manip->GetAxis(a);
        axis->SetEncoder(short(a));
        axis->SetDriveType(DRIVE_MOTOR);
        axis->SetCalibEncoderCounts(1000);
        axis->SetCalibDistance(10.0f);
        axis->SetVelocity(200.0f);
        axis->SetAxisUnits(AXIS_MM);
        CUTScanAxis* s = scan->GetAxis(a);
        s->SetAxisNumber(a);
        s->SetStart(0.0f);
        s->SetEnd(a == 0 ? 10.0f : 4.0f);
        s->SetStepSize(2.0f);
    }
    if (CUTScanAxis* third = scan->GetAxis(2))
        third->SetStart(0.0f);
    return ctx;
}

class PulseEchoScanIt : public PrivateProfileTest {
protected:
    void TearDown() override {
        view.reset();
        doc.reset();
        net.reset();
        motor.reset();
        PrivateProfileTest::TearDown();
    }
    CQuibo* connect() {
        Profile::writeString(QStringLiteral("Hw0"), QStringLiteral("Address"), QStringLiteral("-1"));
        Profile::writeInt(QStringLiteral("Hw0"), QStringLiteral("Port"), sim.port());
        auto createNet = PluginLoader::loadFunction<CreateHwNetFn>(QStringLiteral("POD"), "CreateHwNet");
        if (!createNet)
            return nullptr;
        net.reset(createNet());
        return net->Init(0) ? net->GetHw(0) : nullptr;
    }
    // The simulated motor with both axes at the scan start.
    bool startMotor(CQuibo* hw) {
        Profile::deleteSection(QStringLiteral("SimMotor"));
        auto create = PluginLoader::loadFunction<CreateMtrObjFn>(QStringLiteral("SIMMOTOR"), "CreateMtrObj");
        if (!create)
            return false;
        motor.reset(create());
        const LONG zero[2] = {0, 0};
        return motor && motor->Init() && hw->PresetEncoders(0x3, zero) && motor->SetPosition(0, 0) &&
               motor->SetPosition(1, 0);
    }
    void startView(const CUTContext& context, CQuibo* hw) {
        doc = std::make_unique<CPulseEchoDoc>();
        doc->m_bAutoDelete = FALSE;
        *doc->GetUTContext() = context;
        doc->SetScanStart(TRUE);
        view = std::make_unique<CPulseEchoView>();
        view->resize(500, 400);
        view->setDocument(doc.get());
        view->SetScanHardware(hw, motor.get());
        view->show();
        view->OnInitialUpdate();
    }

    SimokapoProcess sim;
    std::unique_ptr<CHwNet> net;
    std::unique_ptr<CMotor> motor;
    std::unique_ptr<CPulseEchoDoc> doc;
    std::unique_ptr<CPulseEchoView> view;
};

} // namespace

TEST_F(PulseEchoScanIt, AMotorisedMultiPeRasterFillsEveryCellWithTheBackWallEcho) {
    ASSERT_TRUE(sim.start());
    CQuibo* hw = connect();
    ASSERT_NE(hw, nullptr);
    ASSERT_TRUE(startMotor(hw));
    startView(makeContext(), hw);
    ASSERT_TRUE(view->HasScanThread()) << "the start did not run the worker";
    EXPECT_TRUE(messageBoxCalls().empty());

    ASSERT_TRUE(waitUntil([&] { return !view->HasScanThread(); }, 60000)) << "the raster did not end";
    EXPECT_FALSE(SimAxisTable::instance().isMoving(0));
    UTFn4& grid = *doc->GetPeaks();
    int size[2];
    doc->GetGridSize(size);
    ASSERT_GT(size[0], 0);
    // The rows the raster scanned below the slow axis's end: 0 and 2 mm.
    for (float y : {0.0f, 2.0f}) {
        const int row = grid.IndexY(y);
        for (float x = 0.0f; x < 10.0f; x += 2.0f) {
            const int column = grid.IndexX(x);
            int peaks = 0;
            for (UTFn2* p = grid.FindPeaksAtPoint(column, row, 0); p; p = grid.NextPeaksAtPoint()) {
                ++peaks;
                EXPECT_NEAR(p->m_Depth, 25.0f, 1.0f) << "x " << x << " y " << y;
            }
            EXPECT_GT(peaks, 0) << "no peak at x " << x << ", y " << y;
        }
    }
    EXPECT_TRUE(doc->IsModified());
}
