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

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <mutex>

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

    // Saved and opened again: the same grid and display gates.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("raster.scn"));
    doc->SetPathName(path, FALSE);
    ASSERT_TRUE(view->OnFileSave());
    EXPECT_FALSE(doc->IsModified());
    CPulseEchoDoc reopened;
    reopened.m_bAutoDelete = FALSE;
    ASSERT_TRUE(reopened.OnOpenDocument(path));
    UTFn4& again = *reopened.GetPeaks();
    EXPECT_EQ(again.m_XStart, grid.m_XStart);
    EXPECT_EQ(again.m_YEnd, grid.m_YEnd);
    ASSERT_EQ(again.m_NumRows, grid.m_NumRows);
    for (int r = 0; r < int(grid.m_NumRows); ++r)
        EXPECT_EQ(again.Get(r)->GetNumPeaks(), grid.Get(r)->GetNumPeaks()) << "row " << r;
    const PEGATEINFO* shown = view->m_Display.Gate(1);
    const CUTGate* gate = reopened.GetUTContext()->GetChannel(1)->GetGate(1);
    ASSERT_NE(shown, nullptr);
    ASSERT_NE(gate, nullptr);
    EXPECT_FLOAT_EQ(gate->GetGateStart(), shown->m_Start);
    EXPECT_FLOAT_EQ(gate->GetGateEnd(), shown->m_End);
    EXPECT_EQ(gate->GetThreshold(), shown->m_Threshold & 0x7F);
}

namespace {

// An encoded corrosion map (technique 10) of channel 1's back wall on the simulator's own raster: its
// scanner moves encoder 0 over 1,000 counts and steps encoder 1 by 10 counts at each end. The fast
// axis runs from 0 to 10 mm in 1 mm steps or, reversed, on an encoder counting the other way, from 0
// down to -10 mm in steps of -1 mm; the slow one over 0 ... 0.5 mm.
CUTContext corrosionContext(bool reversed) {
    CUTContext ctx = makeContext();
    ctx.SetTechnique(UT_CORR_ENC);
    UTFn11* scan = ctx.GetScanInfo();
    for (int a = 0; a < 2; ++a)
        ctx.GetManip()->GetAxis(a)->SetDriveType(DRIVE_ENCODER);
    if (reversed)
        ctx.GetManip()->GetAxis(0)->SetCalibEncoderCounts(-1000);
    CUTScanAxis* fast = scan->GetAxis(0);
    fast->SetStart(0.0f);
    fast->SetEnd(reversed ? -10.0f : 10.0f);
    fast->SetStepSize(reversed ? -1.0f : 1.0f);
    CUTScanAxis* slow = scan->GetAxis(1);
    slow->SetStart(0.0f);
    slow->SetEnd(0.5f);
    slow->SetStepSize(0.5f);
    return ctx;
}

} // namespace

TEST_F(PulseEchoScanIt, AnEncodedCorrosionMapPutsEachReadingInTheCellOfItsPosition) {
    ASSERT_TRUE(sim.start());
    CQuibo* hw = connect();
    ASSERT_NE(hw, nullptr);
    for (bool reversed : {false, true}) {
        const LONG zero[2] = {0, 0};
        ASSERT_TRUE(hw->PresetEncoders(0x3, zero));
        startView(corrosionContext(reversed), hw);
        ASSERT_TRUE(view->HasScanThread()) << "reversed " << reversed;
        UTFn4& grid = *doc->GetPeaks();
        // The first line (x 0 ... 10 mm, or 0 ... -10 mm, at y 0) fills the first row's cells.
        auto filled = [&] {
            std::lock_guard<std::recursive_mutex> lock(view->m_Lock);
            int cells = 0;
            for (int c = 0; c < 10; ++c)
                cells += grid.FindPeaksAtPoint(c, 0, 0) ? 1 : 0;
            return cells;
        };
        ASSERT_TRUE(waitUntil([&] { return filled() >= 9; }, 20000)) << "reversed " << reversed << ": " << filled();
        {
            std::lock_guard<std::recursive_mutex> lock(view->m_Lock);
            for (int c = 0; c < 10; ++c)
                for (UTFn2* p = grid.FindPeaksAtPoint(c, 0, 0); p; p = grid.NextPeaksAtPoint()) {
                    EXPECT_EQ(grid.IndexX(p->m_PlateX), c);
                    EXPECT_NEAR(p->m_Depth, 25.0f, 1.0f);
                }
        }
        // Closed while the simulator streams: the worker ends within a bounded wait.
        const auto t0 = std::chrono::steady_clock::now();
        view.reset();
        EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(5));
    }
}
