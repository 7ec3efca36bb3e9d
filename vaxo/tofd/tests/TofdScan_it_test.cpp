// A TOFD scan started by the view itself: the first update of a new-scan document plans the scan,
// sets up the real pod plug-in against the simulator, starts the worker and the hardware; the end
// message brings the end of scan (unattended: analyse), and the document then holds M A-scans of
// the simulator's signal. Also the clean failures: no hardware, and a refused set-up.
#include "testsupport/PrivateProfileTest.h"
#include "testsupport/QtTestSupport.h"

#include "tofd/CTofdDoc.h"
#include "tofd/CTofdView.h"
#include "tofd/TofdImageRules.h"

#include "shell/CDlgEndOfScan.h"
#include "shell/VaxoMessages.h"

#include "outside/corvat/CUTContext.h"
#include "outside/corvat/CUTTofd.h"
#include "outside/quibo/CHwNet.h"
#include "outside/quibo/CMotor.h"
#include "outside/quibo/CQuibo.h"
#include "outside/quibo/tests/plugins/StubQuibo.h"
#include "outside/vunlib/CVunDIB.h"
#include "platform/FileDialog.h"
#include "platform/MessageBox.h"
#include "platform/PluginLoader.h"
#include "platform/Profile.h"
#include "platform/SystemAwake.h"
#include "platform/tests/InhibitorStandIn.h"
#include "testsupport/SimokapoProcess.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>

// The simulator launcher of the pod plug-in's tests, compiled into this test.

namespace {

QApplication* const app = [] {
    qputenv("VAXO_NONINTERACTIVE", "1");
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    return testQtApp();
}();

// A TOFD set-up: channel 1 at 100 MHz with its TOFD gate 1 over 0 ... 6 us (600 samples); scan
// axis 0 from 0 to 12 mm in 0.5 mm steps (24 A-scans) on a simulated manipulator axis 0, so that
// every record the hardware delivers takes the next A-scan.
CUTContext makeContext(float step = 0.5f, float end = 12.0f, int drive = DRIVE_SIMULATE, float gateStart = 0.0f,
                       float gateWidth = 6.0f) {
    CUTContext ctx;
    ctx.SetupDefaults(UT_TOFD);
    while (ctx.GetNumChannels() > 0)
        ctx.RemoveChannel(ctx.GetChannelID(0));
    UTFn7 ch(1);
    ch.SetDigFreq(100.0f);
    ch.SetGain(20.0f);
    ch.SetUnits(GATE_US);
    CUTGate* g = ch.AddGate(1);
    g->SetGateType(GATE_TOFD);
    g->SetGateStart(gateStart);
    g->SetGateWidth(gateWidth);
    ch.CreateTofdInfo();
    ctx.SetChannelInfo(1, ch);
    UTFn15* manip = ctx.GetManip();
    manip->SetNumAxes(2);
    for (int a = 0; a < 2; ++a) {
        UTFn6* axis = manip->GetAxis(a);
        axis->SetEncoder(short(a));
        axis->SetDriveType(a == 0 ? drive : DRIVE_ENCODER);
        axis->SetCalibEncoderCounts(1000);
        axis->SetCalibDistance(10.0f);
        axis->SetVelocity(5.0f);
    }
    UTFn11* scan = ctx.GetScanInfo();
    scan->SetFastAxisNumber(0);
    CUTScanAxis* fast = scan->GetAxis(0);
    fast->SetAxisNumber(0);
    fast->SetStart(0.0f);
    fast->SetEnd(end);
    fast->SetStepSize(step);
    return ctx;
}

class TofdScanTest : public PrivateProfileTest {
protected:
    void TearDown() override {
        // The worker drives the motor and the hardware: it goes first.
        view.reset();
        doc.reset();
        net.reset();
        motor.reset();
        PrivateProfileTest::TearDown();
    }
    // A new-scan document holding context, shown in a view that scans with hw.
    void startView(const CUTContext& context, CQuibo* hw, CMotor* motor = nullptr) {
        doc = std::make_unique<CTofdDoc>();
        doc->m_bAutoDelete = FALSE;
        *doc->GetUTContext() = context;
        doc->SetScanStart(TRUE);
        view = std::make_unique<CTofdView>();
        view->resize(400, 300);
        view->setDocument(doc.get());
        view->SetScanHardware(hw, motor);
        view->show();
        view->OnInitialUpdate();
    }
    // The simulated motor for axis 0, with the probe standing at the scan start so that the position
    // check lets a motorised scan go.
    bool startMotorAtScanStart(CQuibo* hw) {
        Profile::deleteSection(QStringLiteral("SimMotor"));
        auto createMotor =
            PluginLoader::loadFunction<CreateMtrObjFn>(QStringLiteral("SIMMOTOR"), "CreateMtrObj");
        if (!createMotor)
            return false;
        motor.reset(createMotor());
        return motor && motor->Init() && hw->PresetEncoder(0, 0) && motor->SetPosition(0, 0);
    }
    // The first message box's text, or nothing.
    static QString firstMessage() {
        const std::vector<MessageBoxCall> calls = messageBoxCalls();
        return calls.empty() ? QString() : calls[0].text;
    }
    // Processes events until done answers true, for at most ms, blocking between events.
    template <class Done> bool processUntil(Done done, int ms) { return waitUntil(done, ms); }

    // The fixture's simulator started and the pod hardware connected to it; null when either failed.
    CQuibo* startSimulator();

    SimokapoProcess ownSim;
    std::unique_ptr<CHwNet> net;
    std::unique_ptr<CMotor> motor;
    std::unique_ptr<CTofdDoc> doc;
    std::unique_ptr<CTofdView> view;
};

// The pod plug-in's hardware object 0, talking to sim.
CQuibo* connect(const SimokapoProcess& sim, std::unique_ptr<CHwNet>& net) {
    Profile::writeString(QStringLiteral("Hw0"), QStringLiteral("Address"), QStringLiteral("-1"));
    Profile::writeInt(QStringLiteral("Hw0"), QStringLiteral("Port"), sim.port());
    Profile::writeInt(QStringLiteral("Hw0"), QStringLiteral("Compress"), 1);
    auto createNet = PluginLoader::loadFunction<CreateHwNetFn>(QStringLiteral("POD"), "CreateHwNet");
    if (!createNet)
        return nullptr;
    net.reset(createNet());
    return net->Init(0) ? net->GetHw(0) : nullptr;
}

CQuibo* TofdScanTest::startSimulator() {
    return ownSim.start() ? connect(ownSim, net) : nullptr;
}

namespace {

// The image equals, byte for byte, what a rebuild from the record gives: a new image of M x N pixels
// in its background, the record's indexes written with a row stride of M.
void expectTheImageOfARebuild(const CVunDIB& image, const CUTTofd& record) {
    const int M = record.m_NumAscans, N = record.m_NumSamples;
    ASSERT_EQ(image.DibWidth(), M);
    ASSERT_EQ(image.DibPixelHeight(), N);
    std::vector<BYTE> rebuilt(size_t(image.BytesPerLine()) * size_t(N), image.GetBackground());
    ASSERT_TRUE(tofdimage::buildImage(record.m_pData, M, N, rebuilt.data(), M));
    EXPECT_TRUE(std::equal(rebuilt.begin(), rebuilt.end(), image.GetBitsAddress()));
}

} // namespace

TEST_F(TofdScanTest, TheViewAcquiresEveryAscanFromTheSimulatorAndEndsTheScan) {
    SimokapoProcess sim;
    ASSERT_TRUE(sim.start());
    CQuibo* hw = connect(sim, net);
    ASSERT_NE(hw, nullptr);

    startView(makeContext(), hw);
    ASSERT_TRUE(view->HasScanThread()) << "the start did not run the worker";
    EXPECT_TRUE(doc->IsModified());
    CUTTofd* record = view->GetTofdRecord();
    ASSERT_NE(record, nullptr);
    const int M = record->m_NumAscans, N = record->m_NumSamples;
    EXPECT_EQ(M, 24);
    EXPECT_EQ(N, 600);
    ASSERT_NE(view->m_pImage, nullptr);
    const BYTE* painted = view->m_pImage->GetBitsAddress();

    ASSERT_TRUE(processUntil([&] { return view->GetEndChoice() != 0; }, 30000)) << "the scan did not end";
    EXPECT_EQ(view->GetEndChoice(), CDlgEndOfScan::IDC_ANALYSIS);
    EXPECT_FALSE(view->HasScanThread());
    EXPECT_TRUE(doc->IsModified()) << "an analysed scan stays unsaved";
    EXPECT_TRUE(messageBoxCalls().empty());

    // Every A-scan holds the simulator's signal; the record keeps M A-scans of N samples.
    ASSERT_EQ(record->m_NumAscans, M);
    ASSERT_EQ(record->m_NumSamples, N);
    ASSERT_NE(record->m_pData, nullptr);
    int empty = 0;
    std::string missing;
    for (int a = 0; a < M; ++a) {
        const int8_t* s = record->m_pData + int64_t(a) * N;
        int peak = 0;
        for (int j = 0; j < N; ++j)
            peak = std::max(peak, std::abs(int(s[j])));
        if (peak == 0) {
            ++empty;
            missing += std::to_string(a) + " ";
        }
    }
    EXPECT_EQ(empty, 0) << "of " << M << " A-scans; empty: " << missing;
    EXPECT_FLOAT_EQ(record->m_ScanStart, 0.0f);
    EXPECT_FLOAT_EQ(record->m_ScanStep, 0.5f);
    EXPECT_FLOAT_EQ(record->m_ScanEnd, 12.0f);

    // Saved in the own format, the scan reopens with the same A-scans.
    const QString file = dir.filePath(QStringLiteral("scan.scn"));
    ASSERT_TRUE(doc->SaveFile(file));
    CTofdDoc reopened;
    reopened.m_bAutoDelete = FALSE;
    ASSERT_TRUE(reopened.OnOpenDocument(file));
    const CUTTofd* saved = reopened.GetUTContext()->GetChannel(1)->GetTofdInfo();
    ASSERT_NE(saved, nullptr);
    ASSERT_EQ(saved->m_NumAscans, M);
    ASSERT_EQ(saved->m_NumSamples, N);
    ASSERT_NE(saved->m_pData, nullptr);
    EXPECT_TRUE(std::equal(saved->m_pData, saved->m_pData + int64_t(M) * N, record->m_pData));

    // The image kept at the end shows the samples.
    ASSERT_NE(view->m_pImage, nullptr);
    ASSERT_EQ(view->m_pImage->DibWidth(), M);
    const BYTE* bits = view->m_pImage->GetBitsAddress();
    for (int a = 0; a < M; ++a)
        for (int j = 0; j < N; j += 37)
            ASSERT_EQ(bits[size_t(j) * M + a], tofdimage::sampleIndex(record->m_pData[int64_t(a) * N + j]))
                << a << "," << j;
    expectTheImageOfARebuild(*view->m_pImage, *record);
    EXPECT_EQ(view->m_pImage->GetBitsAddress(), painted) << "the end keeps the image the worker painted";
}

TEST_F(TofdScanTest, AMotorisedScanDrivesThroughItsEndAndFillsEveryAscan) {
    SimokapoProcess sim;
    ASSERT_TRUE(sim.start());
    CQuibo* hw = connect(sim, net);
    ASSERT_NE(hw, nullptr);
    ASSERT_TRUE(startMotorAtScanStart(hw));

    // 2 mm steps at 5 mm/s: each A-scan has 400 ms of travel to be fetched in, even on a busy machine.
    startView(makeContext(2.0f, 20.0f, DRIVE_MOTOR), hw, motor.get());
    ASSERT_TRUE(view->HasScanThread()) << qPrintable(firstMessage());
    EXPECT_EQ(view->m_nMotorAxis, 0);
    CUTTofd* record = view->GetTofdRecord();
    const int M = record->m_NumAscans, N = record->m_NumSamples;
    EXPECT_EQ(M, 10);
    ASSERT_TRUE(processUntil([&] { return view->GetEndChoice() != 0; }, 30000)) << "the scan did not end";
    EXPECT_EQ(view->GetEndChoice(), CDlgEndOfScan::IDC_ANALYSIS);
    EXPECT_GT(view->GetColumnRefreshes(), 0) << "the live image was never refreshed";
    int empty = 0;
    for (int a = 0; a < M; ++a) {
        const int8_t* p = record->m_pData + int64_t(a) * N;
        empty += std::none_of(p, p + N, [](int8_t s) { return s != 0; });
    }
    EXPECT_EQ(empty, 0) << "of " << M;
}

TEST_F(TofdScanTest, StopAbortConfirmedEndsTheScanEarlyAsAborted) {
    InhibitorStandIn inhibitor;
    ASSERT_TRUE(inhibitor.valid());
    SimokapoProcess sim;
    ASSERT_TRUE(sim.start());
    CQuibo* hw = connect(sim, net);
    ASSERT_NE(hw, nullptr);
    // The motor crosses the 10,000 mm at 5 mm/s: the scan is far from its end when the stop comes.
    ASSERT_TRUE(startMotorAtScanStart(hw));
    startView(makeContext(0.5f, 10000.0f, DRIVE_MOTOR), hw, motor.get());
    ASSERT_TRUE(view->HasScanThread()) << qPrintable(firstMessage());
    CUTTofd* record = view->GetTofdRecord();
    const int M = record->m_NumAscans, N = record->m_NumSamples;
    ASSERT_EQ(M, 20000);
    // Columns not acquired yet show the ramp's end; the image keeps its own background.
    ASSERT_NE(view->m_pImage, nullptr);
    EXPECT_EQ(view->m_pImage->GetPixelIndex(M - 1, N - 1), tofdimage::kRampLast);
    EXPECT_EQ(view->m_pImage->GetBackground(), CVunDIB().GetBackground());
    // While the worker runs, what would replace or write the buffer or its files is disabled, and
    // Stop/Abort and Pause are enabled.
    std::vector<UINT> ids{ID_FILE_SAVE, ID_FILE_SAVE_AS, ID_SCAN_STOP, ID_SCAN_PAUSE};
    ids.insert(ids.end(), std::begin(kTofdBufferCommands), std::end(kTofdBufferCommands));
    for (UINT id : ids) {
        CmdUI ui(id);
        ASSERT_TRUE(view->OnCmdMsg(id, CN_UPDATE_COMMAND_UI, &ui)) << id;
        EXPECT_EQ(ui.m_bEnabled, (id == ID_SCAN_STOP || id == ID_SCAN_PAUSE) ? TRUE : FALSE) << id;
    }
    // The computer is kept from sleeping while the scan runs.
    EXPECT_TRUE(systemawake::IsHeld());
    EXPECT_TRUE(inhibitor.recorded().contains("--why=A scan is running\n"));
    // A save posted anyway (it skips the menu's update) writes nothing and asks for no file.
    int dialogs = 0;
    setFileDialogResponder([&dialogs](FileDialogCall&) { return ++dialogs, false; });
    postMessage(view.get(), WM_COMMAND, ID_FILE_SAVE);
    postMessage(view.get(), WM_COMMAND, ID_FILE_PARTIAL_SAVE);
    setMessageBoxResponder([](const MessageBoxCall&) { return IDYES; });
    postMessage(view.get(), WM_COMMAND, ID_SCAN_STOP);

    ASSERT_TRUE(processUntil([&] { return view->GetEndChoice() != 0; }, 30000)) << "the scan did not end";
    ASSERT_EQ(messageBoxCalls().size(), 1u);
    EXPECT_EQ(messageBoxCalls()[0].text, QStringLiteral("Do you really want to stop/abort the scan ?"));
    EXPECT_FALSE(view->HasScanThread());
    // Aborted: trailing A-scans are empty, and a trim would remove them.
    const int8_t* last = record->m_pData + int64_t(M - 1) * N;
    EXPECT_TRUE(std::all_of(last, last + N, [](int8_t s) { return s == 0; }));
    EXPECT_TRUE(view->TrimEmptyAscans(TRUE));
    EXPECT_EQ(record->m_NumAscans, M) << "the unattended end does not truncate";
    // Columns never acquired show the empty A-scan's index, not the start fill.
    ASSERT_NE(view->m_pImage, nullptr);
    EXPECT_EQ(view->m_pImage->GetPixelIndex(M - 1, 0), tofdimage::sampleIndex(0));
    expectTheImageOfARebuild(*view->m_pImage, *record);
    CmdUI stop(ID_SCAN_STOP);
    view->OnCmdMsg(ID_SCAN_STOP, CN_UPDATE_COMMAND_UI, &stop);
    EXPECT_FALSE(stop.m_bEnabled) << "nothing to stop once the scan ended";
    EXPECT_EQ(dialogs, 0);
    setFileDialogResponder({});
    EXPECT_FALSE(systemawake::IsHeld()) << "the hold ends with the scan";
}

TEST_F(TofdScanTest, TheOnsetSearchFindsTheEchoesOfAnAcquiredScanAtTheirRows) {
    CQuibo* hw = startSimulator();
    ASSERT_NE(hw, nullptr);
    // The gate over 10 ... 30 us: the simulator's first echo at 15 us (row 500, 0.5 us long) stands
    // for the lateral wave, its back-wall echo at 25 us (row 1500, 1 us long) for the back wall.
    startView(makeContext(0.5f, 12.0f, DRIVE_SIMULATE, 10.0f, 20.0f), hw);
    ASSERT_TRUE(view->HasScanThread());
    ASSERT_TRUE(processUntil([&] { return view->GetEndChoice() != 0; }, 30000)) << "the scan did not end";
    ASSERT_EQ(view->GetTofdRecord()->m_NumSamples, 2000);
    const int lateral = view->FindSignalOnset(TRUE);
    const int back = view->FindSignalOnset(FALSE);
    EXPECT_NEAR(lateral, 475, 60);
    EXPECT_NEAR(back, 1450, 60);
}

TEST_F(TofdScanTest, EscStopsARunningScanAndTheToolsWaitForItsEnd) {
    CQuibo* hw = startSimulator();
    ASSERT_NE(hw, nullptr);
    ASSERT_TRUE(startMotorAtScanStart(hw));
    startView(makeContext(0.5f, 10000.0f, DRIVE_MOTOR), hw, motor.get());
    ASSERT_TRUE(view->HasScanThread()) << qPrintable(firstMessage());
    // Posted anyway (they skip the menu's update), the tools start nothing while the scan runs.
    for (UINT id : {ID_ANALYSIS_STRAIGHTEN, ID_ANALYSIS_REMOVE_LATERAL, ID_ANALYSIS_NORMALIZE})
        postMessage(view.get(), WM_COMMAND, id);
    setMessageBoxResponder([](const MessageBoxCall&) { return IDYES; });
    postMessage(view.get(), WM_COMMAND, ID_KEY_ESCAPE);
    ASSERT_TRUE(processUntil([&] { return view->GetEndChoice() != 0; }, 30000)) << "Esc did not stop the scan";
    ASSERT_FALSE(messageBoxCalls().empty());
    EXPECT_EQ(messageBoxCalls()[0].text, QStringLiteral("Do you really want to stop/abort the scan ?"));
    EXPECT_EQ(view->m_pTool, nullptr);
    EXPECT_FALSE(view->HasScanThread());
}

TEST_F(TofdScanTest, DecliningToResumeAPauseTrimsAndEndsTheScan) {
    SimokapoProcess sim;
    ASSERT_TRUE(sim.start());
    CQuibo* hw = connect(sim, net);
    ASSERT_NE(hw, nullptr);
    // The motor crosses the 10,000 mm at 5 mm/s, so the scan is still mid-way when the pause comes,
    // however late the view gets to it; a simulated drive takes an A-scan per record and can finish first.
    ASSERT_TRUE(startMotorAtScanStart(hw));
    startView(makeContext(0.5f, 10000.0f, DRIVE_MOTOR), hw, motor.get());
    ASSERT_TRUE(view->HasScanThread()) << qPrintable(firstMessage());
    CUTTofd* record = view->GetTofdRecord();
    const int M = record->m_NumAscans, N = record->m_NumSamples;
    ASSERT_EQ(M, 20000);
    // Columns not acquired yet show the ramp's end; the image keeps its own background.
    ASSERT_NE(view->m_pImage, nullptr);
    EXPECT_EQ(view->m_pImage->GetPixelIndex(M - 1, N - 1), tofdimage::kRampLast);
    EXPECT_EQ(view->m_pImage->GetBackground(), CVunDIB().GetBackground());
    // Pause once A-scans have arrived.
    ASSERT_TRUE(
        processUntil([&] { return view->GetColumnRefreshes() > 0 || view->GetEndChoice() != 0; }, 30000))
        << "no data arrived";
    ASSERT_EQ(view->GetEndChoice(), 0) << "the scan ended before the pause";
    setMessageBoxResponder([](const MessageBoxCall&) { return IDNO; });
    postMessage(view.get(), WM_COMMAND, ID_SCAN_PAUSE);

    ASSERT_TRUE(processUntil([&] { return view->GetEndChoice() != 0; }, 30000)) << "the scan did not end";
    ASSERT_EQ(messageBoxCalls().size(), 1u);
    EXPECT_EQ(messageBoxCalls()[0].text, QStringLiteral("Scanning Paused!\n\nDo you wish to resume?"));
    EXPECT_FALSE(view->HasScanThread());
    // The empty A-scans went before the end; the last one kept holds data.
    const int kept = record->m_NumAscans;
    EXPECT_GT(kept, 0);
    EXPECT_LT(kept, M);
    const int8_t* last = record->m_pData + int64_t(kept - 1) * N;
    EXPECT_TRUE(std::any_of(last, last + N, [](int8_t s) { return s != 0; })) << [&] {
        std::string t = std::to_string(kept) + " of " + std::to_string(M) + ", empty:";
        for (int a = 0; a < M; ++a) {
            const int8_t* p = record->m_pData + int64_t(a) * N;
            if (a < kept + 5 && std::none_of(p, p + N, [](int8_t s) { return s != 0; })) {
                t += ' ';
                t += std::to_string(a);
            }
        }
        return t;
    }();
    EXPECT_FLOAT_EQ(record->m_ScanEnd, record->m_ScanStart + 0.5f * float(kept));
    EXPECT_FALSE(view->TrimEmptyAscans(TRUE)) << "nothing left to trim";
    ASSERT_NE(view->m_pImage, nullptr);
    EXPECT_EQ(view->m_pImage->DibWidth(), kept);
}

TEST_F(TofdScanTest, WithoutHardwareTheStartFailsCleanly) {
    startView(makeContext(), nullptr);
    EXPECT_FALSE(view->HasScanThread());
    QCoreApplication::sendPostedEvents();
    // The end message 255 closed the scan without asking to save it.
    EXPECT_FALSE(doc->IsModified());
    EXPECT_EQ(view->GetEndChoice(), 0);
    EXPECT_TRUE(messageBoxCalls().empty());
}

TEST_F(TofdScanTest, AScanOfFortyThousandAscansAcquiresShowsAndReopens) {
    SimokapoProcess sim;
    ASSERT_TRUE(sim.start());
    CQuibo* hw = connect(sim, net);
    ASSERT_NE(hw, nullptr);
    // 40,000 A-scans (20,000 mm in 0.5 mm steps) of 600 samples: wider than a Qt image may be.
    startView(makeContext(0.5f, 20000.0f), hw);
    ASSERT_TRUE(view->HasScanThread()) << qPrintable(firstMessage());
    CUTTofd* record = view->GetTofdRecord();
    const int M = record->m_NumAscans, N = record->m_NumSamples;
    ASSERT_EQ(M, 40000);
    ASSERT_NE(view->m_pImage, nullptr);
    EXPECT_EQ(view->m_pImage->DibWidth(), M);
    ASSERT_TRUE(processUntil([&] { return view->GetEndChoice() != 0; }, 240000)) << "the scan did not end";
    EXPECT_EQ(view->GetEndChoice(), CDlgEndOfScan::IDC_ANALYSIS);
    int empty = 0;
    for (int a = 0; a < M; ++a) {
        const int8_t* p = record->m_pData + int64_t(a) * N;
        empty += std::none_of(p, p + N, [](int8_t v) { return v != 0; });
    }
    EXPECT_EQ(empty, 0) << "of " << M;
    // The view shows it: the plot reads the M x N image, and paints.
    EXPECT_EQ(view->m_Plot.GetPlotAddress(), view->m_pImage->GetBitsAddress());
    EXPECT_FALSE(view->grab().isNull());

    // Saved and opened again, it comes back with its picture.
    const QString file = dir.filePath(QStringLiteral("long.scn"));
    ASSERT_TRUE(doc->SaveFile(file));
    view.reset();
    doc.reset();
    doc = std::make_unique<CTofdDoc>();
    doc->m_bAutoDelete = FALSE;
    ASSERT_TRUE(doc->OnOpenDocument(file));
    view = std::make_unique<CTofdView>();
    view->resize(400, 300);
    view->setDocument(doc.get());
    view->OnInitialUpdate();
    ASSERT_NE(view->m_pImage, nullptr);
    EXPECT_EQ(view->m_pImage->DibWidth(), M);
    EXPECT_EQ(view->m_pImage->DibPixelHeight(), N);
    EXPECT_EQ(view->m_Plot.GetPlotAddress(), view->m_pImage->GetBitsAddress());
    EXPECT_TRUE(messageBoxCalls().empty()) << qPrintable(firstMessage());
}

TEST_F(TofdScanTest, AScanPastTheDataModelsLimitIsRefusedBeforeTheHardwareStarts) {
    // The hardware object counts what is asked of it.
    struct CountingQuibo : StubQuibo {
        int calls = 0;
        BOOL Disarm() override { return ++calls, TRUE; }
        BOOL Configure(CUTContext*) override { return ++calls, TRUE; }
        BOOL ConfigureScan(CUTContext*) override { return ++calls, TRUE; }
        BOOL Start(int, int, int) override { return ++calls, TRUE; }
    } hw;
    // 4,000,000 A-scans of 600 samples: 2.4e9 samples, past the 2^31 a record holds.
    startView(makeContext(0.5f, 2000000.0f), &hw);
    EXPECT_FALSE(view->HasScanThread());
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(hw.calls, 0) << "nothing is sent to the hardware";
    EXPECT_EQ(view->GetTofdRecord()->m_pData, nullptr) << "nothing is allocated";
    ASSERT_EQ(messageBoxCalls().size(), 1u);
    const QString text = messageBoxCalls()[0].text;
    EXPECT_TRUE(text.contains(QStringLiteral("4000000 A-scans of 600 samples"))) << qPrintable(text);
    EXPECT_TRUE(text.contains(QString::number(qint64(1) << 31))) << qPrintable(text);
}

TEST_F(TofdScanTest, AZeroStepIsRefusedWithAMessage) {
    // A hardware object is never reached: the plan is refused first.
    startView(makeContext(0.0f), nullptr);
    EXPECT_FALSE(view->HasScanThread());
    QCoreApplication::sendPostedEvents();
    ASSERT_EQ(messageBoxCalls().size(), 1u);
    EXPECT_FALSE(messageBoxCalls()[0].text.isEmpty());
    EXPECT_FALSE(doc->IsModified());
    EXPECT_EQ(view->GetTofdRecord()->m_pData, nullptr);
}

} // namespace
