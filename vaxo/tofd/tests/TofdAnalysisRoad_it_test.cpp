// The analysis road on a scan the main program acquired from the pod simulator with the demo profile
// and set-up: the two Cursor picks of the parameter dialog land on the simulator's first echo (taken as
// the lateral wave) and its back wall, solving from the picked times gives the velocity and probe
// delay of the closed form, and SAFT on the scan marks, renames and saves it, the saved file reading
// back equal.
#include "TofdScanFixture.h"
#include "testsupport/DemoProfile.h"
#include "testsupport/QtTestSupport.h"
#include "testsupport/SimokapoProcess.h"

#include "tofd/CDlgTofd2of4.h"
#include "tofd/CDlgTofdSaft.h"
#include "tofd/CTofdDoc.h"
#include "tofd/CTofdView.h"
#include "vungraph/CPlotItem.h"

#include "shell/CMainFrame.h"
#include "shell/CVAXOApp.h"
#include "shell/CVAXODoc.h"
#include "shell/ScanStart.h"

#include "outside/corvat/CUTContext.h"
#include "outside/corvat/CUTTofd.h"
#include "outside/quibo/motor/SimAxisTable.h"
#include "platform/FileDialog.h"
#include "platform/MessageBox.h"
#include "platform/Profile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace {

QApplication* const qtApp = [] {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    return testQtApp();
}();

using tofdtest::on;

class TofdAnalysisRoad : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        ASSERT_TRUE(sim.start());
        SimAxisTable::instance().releaseAll();
        for (int axis = 0; axis < SimAxisTable::AxisCount; ++axis)
            SimAxisTable::instance().setPosition(axis, 0);
        QString error;
        const QString profile = writeDemoProfile(dir.filePath(QStringLiteral("demo")), &error);
        ASSERT_FALSE(profile.isEmpty()) << error.toStdString();
        Profile::setPath(profile);
        Profile::writeInt(QStringLiteral("Hw0"), QStringLiteral("Port"), sim.port());
        setMessageBoxResponder([this](const MessageBoxCall& c) {
            messages.push_back(c.text);
            return (c.type & MB_TYPEMASK) == MB_YESNOCANCEL ? IDNO : messageBoxDefaultAnswer(c.type);
        });
        setFileDialogResponder([this](FileDialogCall& c) {
            if (saveAs.isEmpty())
                return false;
            c.fileName = saveAs;
            c.filterIndex = 0;
            return true;
        });
    }
    void TearDown() override {
        if (vaxo) {
            vaxo->CloseAllDocuments(TRUE);
            delete vaxo->m_pMainWnd;
            vaxo.reset();
        }
        setFileDialogResponder({});
        setMessageBoxResponder({});
        Profile::setPath({});
    }
    CMainFrame* frame() const { return dynamic_cast<CMainFrame*>(vaxo->m_pMainWnd); }
    void settle() {
        for (int i = 0; i < 6; ++i) {
            QCoreApplication::sendPostedEvents();
            QCoreApplication::processEvents();
        }
    }

    QTemporaryDir dir;
    SimokapoProcess sim;
    std::unique_ptr<CVAXOApp> vaxo;
    std::vector<QString> messages;
    QString saveAs;
};

TEST_F(TofdAnalysisRoad, PicksOnAnAcquiredScanSolveTheGeometryAndSaftIsSavedAndReadBack) {
    vaxo = std::make_unique<CVAXOApp>();
    ASSERT_TRUE(vaxo->InitInstance());
    ASSERT_FALSE(vaxo->IsOffline());
    ASSERT_NE(frame(), nullptr);
    frame()->resize(1200, 900);
    frame()->show();
    frame()->routeCommand(ID_SCAN_START);
    CTofdView* view = nullptr;
    ASSERT_TRUE(waitUntil(
        [&] {
            view = dynamic_cast<CTofdView*>(frame()->GetActiveView());
            return view && view->GetEndChoice() != 0;
        },
        90000));
    ASSERT_TRUE(waitUntil([&] { return !view->HasScanThread(); }, 10000));
    CUTTofd* t = view->GetTofdRecord();
    ASSERT_NE(t, nullptr);
    ASSERT_GT(t->m_NumAscans, 10);

    // The picks: nothing known but the separation and the thickness of the simulator's plate (echoes
    // 10 µs apart behind a first echo at 15 µs fit a 40 mm plate at 50 mm separation).
    t->m_LateralWaveTime = t->m_BackWallTime = t->m_ProbeDelay = t->m_Velocity = 0.0f;
    t->m_ProbeSeparation = 50.0f;
    t->m_Thickness = 40.0f;
    auto pickHere = [&] {
        CPlotItem* cross = view->m_Plot.GetItemList().Get(1000);
        ASSERT_NE(cross, nullptr) << "no pick cross-hair";
        const CRect& r = cross->GetScrnRect();
        view->OnMouseMove(0, CPoint(r.left, r.top));
    };
    tofdtest::runWithDialogs(*frame(), ID_ANALYSIS_HYPERBOLIC,
                             {on<CDlgTofd2of4>([](CDlgTofd2of4& d) { d.OnLateralCursor(); })});
    settle();
    messages.clear();
    pickHere();
    tofdtest::runWithDialogs(*frame(), ID_KEY_ENTER,
                             {on<CDlgTofd2of4>([](CDlgTofd2of4& d) { d.OnBackwallCursor(); })});
    settle();
    pickHere();
    float TL = 0, TB = 0;
    tofdtest::runWithDialogs(*frame(), ID_KEY_ENTER,
                             {on<CDlgTofd2of4>([&](CDlgTofd2of4& d) {
                                  TL = t->m_LateralWaveTime;
                                  TB = t->m_BackWallTime;
                                  d.OnOK(); // lateral and back wall given: velocity and delay solved
                              }),
                              on<CDlgTofd2of4>([](CDlgTofd2of4& d) { d.OnOK(); })});
    // The simulator's first echo is at 15 µs, its back wall at 25 µs (half-widths 0.25 and 0.5 µs): the
    // picks land at their onsets.
    for (const QString& m : messages)
        ADD_FAILURE() << "message: " << m.toStdString();
    EXPECT_NEAR(TL, 15.0f, 0.6f);
    EXPECT_NEAR(TB, 25.0f, 0.9f);
    EXPECT_LT(TL, 15.05f);
    EXPECT_LT(TB, 25.05f);
    const float S = t->m_ProbeSeparation / 1000.0f, T = t->m_Thickness / 1000.0f;
    const float R = std::sqrt(S * S / 4.0f + T * T);
    const float v = (2.0f * R - S) / ((TB - TL) / 1e6f);
    EXPECT_NEAR(t->m_Velocity, v, 0.5f);
    EXPECT_NEAR(t->m_ProbeDelay, TL - S / v * 1e6f, 1e-2f);
    EXPECT_GT(t->m_ProbeDelay, 0.0f);
    ASSERT_NE(view->m_Plot.GetItemList().Get(1010), nullptr) << "the cursors are shown";
    frame()->routeCommand(ID_KEY_ESCAPE);
    settle();
    ASSERT_EQ(view->m_pTool, nullptr);

    // SAFT on the acquired scan: both dialogs accepted.
    const QString before = view->GetDocument()->GetTitle();
    ASSERT_TRUE(view->GetDocument()->GetPathName().isEmpty()) << "a new scan, never saved";
    tofdtest::runWithDialogs(*frame(), ID_ANALYSIS_SAFT,
                             {on<CDlgTofd2of4>([](CDlgTofd2of4& d) { d.OnOK(); }),
                              on<CDlgTofdSaft>([](CDlgTofdSaft& d) { d.OnOK(); })},
                             30000);
    EXPECT_EQ(view->m_pTool, nullptr);
    EXPECT_TRUE(t->m_ProcessFlags & 0x4);
    // Renamed by its title only: the new scan has no folder, and Save asks where.
    EXPECT_NE(view->GetDocument()->GetTitle(), before);
    EXPECT_TRUE(view->GetDocument()->GetPathName().isEmpty());
    const std::vector<int8_t> processed(t->m_pData,
                                        t->m_pData + size_t(t->m_NumAscans) * size_t(t->m_NumSamples));
    saveAs = dir.filePath(QStringLiteral("saft.scn"));
    frame()->routeCommand(ID_FILE_SAVE);
    settle();
    ASSERT_TRUE(QFile::exists(saveAs)) << "saved under " << view->GetDocument()->GetPathName().toStdString();
    EXPECT_FALSE(QFile::exists(QDir::current().filePath(view->GetDocument()->GetTitle())))
        << "nothing written unasked";
    CVAXODoc saved;
    ASSERT_EQ(saved.LoadFile(saveAs, TRUE, TRUE), nullptr);
    const UTFn7* channel = saved.GetUTContext()->GetChannel(saved.GetUTContext()->GetChannelID(0));
    ASSERT_NE(channel, nullptr);
    const CUTTofd* reread = channel->GetTofdInfo();
    ASSERT_NE(reread, nullptr);
    EXPECT_TRUE(reread->m_ProcessFlags & 0x4);
    ASSERT_EQ(reread->m_NumAscans, t->m_NumAscans);
    EXPECT_EQ(std::vector<int8_t>(reread->m_pData, reread->m_pData + processed.size()), processed);
}

} // namespace
