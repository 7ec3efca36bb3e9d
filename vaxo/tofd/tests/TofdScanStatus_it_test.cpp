// What an inspector sees of a scan in the status bar, from what they have: the main program in
// hardware mode on the pod simulator and the simulated motor, a TOFD set-up opened in a settings
// window, Scan > Start by its key. While the scan runs the TOFD view's menu and its scanning panes
// are shown and "Scan Position" moves, and is kept across a switch of windows; Stop/Abort reaches
// the scan from the settings window too; at the end the idle panes return, and the rulers carry
// the view's captions.
#include "TofdAppTestBase.h"
#include "testsupport/QtTestSupport.h"

#include "tofd/CTofdView.h"

#include "shell/CMainFrame.h"
#include "shell/CVAXOApp.h"
#include "shell/ScanStart.h"
#include "shell/VaxoMenus.h"

#include "outside/corvat/CUTContext.h"
#include "testsupport/SimokapoProcess.h"
#include "platform/StatusBar.h"
#include "testsupport/QtTestSupport.h"

#include <QTest>
#include <gtest/gtest.h>

#include <memory>
#include <set>


namespace {

QApplication* const qt = unattendedTestQtApp();

// A TOFD set-up on the motorised axis 0: 0 ... 20 mm in 2 mm steps at 5 mm/s, so the scan takes
// about four seconds and the position moves through many refreshes.
CUTContext motorisedSetup() {
    CUTContext ctx;
    ctx.SetupDefaults(UT_TOFD);
    UTFn6* axis = ctx.GetManip()->GetAxis(0);
    axis->SetDriveType(DRIVE_MOTOR);
    axis->SetEncoder(0);
    axis->SetCalibEncoderCounts(1000);
    axis->SetCalibDistance(10.0f);
    axis->SetVelocity(5.0f);
    CUTScanAxis* fast = ctx.GetScanInfo()->GetAxis(0);
    fast->SetStart(0.0f);
    fast->SetEnd(20.0f);
    fast->SetStepSize(2.0f);
    return ctx;
}

using TofdScanStatusTest = TofdAppTestBase;

TEST_F(TofdScanStatusTest, TheScanningPanesShowAPositionThatMovesAndTheIdleOnesReturnAtTheEnd) {
    SimokapoProcess sim;
    ASSERT_TRUE(sim.start());
    Profile::writeString("Hardware", "Hw", "POD");
    Profile::writeString("Hardware", "Motor", "SIMMOTOR");
    Profile::writeString("Hw0", "Address", "-1");
    Profile::writeInt("Hw0", "Port", sim.port());
    Profile::writeInt("Settings", "RegisterFileTypes", 0);
    const QString setFile = path("weld.set");
    ASSERT_TRUE(motorisedSetup().Save(setFile));

    app = std::make_unique<CVAXOApp>();
    app->setArguments({setFile});
    ASSERT_TRUE(app->InitInstance());
    ASSERT_FALSE(app->IsOffline()) << "the pod did not load";
    auto* frame = dynamic_cast<CMainFrame*>(app->m_pMainWnd);
    ASSERT_NE(frame, nullptr);
    View* settings = frame->GetActiveView();
    ASSERT_NE(settings, nullptr);
    ASSERT_EQ(frame->GetShownResourceId(), IDR_SETTINGS);
    StatusBar* bar = frame->GetStatusBarWidget();

    // Scan > Start by its key.
    frame->show();
    QApplication::setActiveWindow(frame);
    ASSERT_TRUE(waitUntil([&] { return QApplication::activeWindow() == frame; }));
    QTest::keyClick(frame, Qt::Key_A, Qt::ControlModifier);
    ASSERT_TRUE(waitUntil([&] { return dynamic_cast<CTofdView*>(frame->GetActiveView()) != nullptr; }))
        << "no TOFD view";
    auto* view = dynamic_cast<CTofdView*>(frame->GetActiveView());
    ASSERT_TRUE(view->HasScanThread());
    EXPECT_EQ(frame->GetShownResourceId(), IDR_TOFD);
    const std::vector<UINT> scanning{0, IDS_PANE_SCAN_POS, IDS_PANE_POS, IDS_PANE_AMP};
    EXPECT_EQ(bar->GetIndicators(), scanning);

    // The position as the status bar shows it, read at every event until the scan ends.
    std::set<QString> positions;
    bool stopReachable = false;
    bool positionKept = false;
    QString latest;
    const bool ended = waitUntil(
        [&] {
            if (view->HasScanThread() && bar->GetIndicators() == scanning) {
                const QString text = bar->GetPaneText(bar->CommandToIndex(IDS_PANE_SCAN_POS));
                if (text.startsWith(QStringLiteral("Scan Position: "))) {
                    positions.insert(text);
                    latest = text;
                }
                if (positions.size() == 3 && !stopReachable) {
                    // From the settings window Stop/Abort is there for the running scan.
                    frame->MDIActivate(settings->GetParentFrame());
                    CmdUI ui(ID_SCAN_STOP);
                    frame->updateCommandUI(ui);
                    stopReachable = ui.m_bEnabled != FALSE;
                    frame->MDIActivate(view->GetParentFrame());
                    // Back in the scan, the position shown last is there again at once.
                    positionKept = bar->GetPaneText(bar->CommandToIndex(IDS_PANE_SCAN_POS)) == latest;
                }
            }
            return view->GetEndChoice() != 0;
        },
        60000);
    ASSERT_TRUE(ended) << "the scan did not end";
    EXPECT_GE(positions.size(), 3u) << "the scan position did not move";
    EXPECT_TRUE(stopReachable);
    EXPECT_TRUE(positionKept);
    EXPECT_EQ(bar->GetIndicators(), (std::vector<UINT>{0, IDS_PANE_POS, IDS_PANE_AMP}));

    // The rulers carry the view's captions.
    const CVunScale* horz = view->m_Plot.GetHorzScaleCtrl();
    const CVunScale* vert = view->m_Plot.GetVertScaleCtrl();
    ASSERT_TRUE(horz && vert);
    EXPECT_EQ(horz->GetCaption(), QStringLiteral("Distance (mm)"));
    EXPECT_EQ(vert->GetCaption(), view->GetVertCaption());
    EXPECT_FALSE(vert->GetCaption().isEmpty());
}

} // namespace
