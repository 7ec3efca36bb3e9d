/*
 * Drives the settings main frame without real hardware or a scan. The fixture builds an app, a
 * frame and one document with two channels. Counting fakes for the hardware and the A-scan bar
 * record what the frame asks of them. Most tests call a handler such as OnTimer, OnDocChange or
 * ConfigureHw directly, then read the counters, the live timer identifier and the channel gates.
 * One group uses the real bar in a visible window, because docked and floating heights exist only
 * once Qt has laid the window out. Fake hardware is added test by test through installHardware, so
 * the cases without hardware need no further setup.
 */
#include "setora/framework/CCfgMainFrame.h"

#include "setora/framework/CCfgDoc.h"
#include "setora/framework/CCfgPropertyPage.h"
#include "setora/framework/CCfgPropertySheet.h"

#include "outside/quibo/tests/plugins/StubQuibo.h"

#include "platform/ChildFrame.h"
#include "platform/DocTemplate.h"
#include "platform/MessageBox.h"
#include "platform/Profile.h"
#include "platform/View.h"

#include <QApplication>
#include <QFile>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace {

// QApplication keeps references to argc and argv, so all three are static and stay valid as long
// as the application object. The pointer is static too: the first call creates the application and
// later calls return the same one, since a process may hold only one.
QApplication& qtApp() {
    static int argc = 1;
    static char name[] = "cfgmainframe_test";
    static char* argv[] = {name, nullptr};
    // Never destroyed: the platform's input devices go with the process.
    static auto* app = new QApplication(argc, argv);
    return *app;
}

// Hardware object 0 that counts what the frame asks of it.
class FakeHw : public StubQuibo {
public:
    int configures = 0;
    int disarms = 0;
    int pulserChecks = 0;
    int powerDowns = 0;
    int diagnostics = 0;
    float allowedVolts = 0.0f; // > 0: the pulser check fails and allows this
    // Runs inside ShowDiagnostics, so a test can look at the frame's state while the diagnostics
    // call is still on the stack.
    std::function<void()> onDiagnostics;

    BOOL Configure(CUTContext*) override {
        ++configures;
        return TRUE;
    }
    BOOL Disarm() override {
        ++disarms;
        return TRUE;
    }
    // Answers 1 when the power is acceptable and leaves the output alone; answers 0 when it is not
    // and writes the voltage that would be. With allowedVolts at 183.7 the caller gets 0 and
    // 183.7.
    int CheckPulserPower(CUTContext*, float* allowed, float*) override {
        ++pulserChecks;
        if (allowedVolts <= 0.0f)
            return 1;
        *allowed = allowedVolts;
        return 0;
    }
    BOOL PowerDown() override {
        ++powerDowns;
        return TRUE;
    }
    void ShowDiagnostics(QWidget*, CMotor*) override {
        ++diagnostics;
        if (onDiagnostics)
            onDiagnostics();
    }
};

class FakeNet : public StubHwNet {
public:
    // Index 0 alone has hardware. The pointer leads to a member, so it is valid just as long as
    // the net itself.
    CQuibo* GetHw(int i) override { return i == 0 ? &fake : nullptr; }
    FakeHw fake;
};

class TestApp : public CCfgApp {
public:
    TestApp() : CCfgApp(QStringLiteral("Test")) {}
    // Called by a test before it needs hardware; until then the frame sees none. The returned
    // pointer reaches into the net given to the app and must not be used after that net is gone.
    FakeHw* installHardware() {
        auto* net = new FakeNet;
        m_pHwNet = net;
        return &net->fake;
    }
};

class FakeBar : public CAscanDlgBar {
public:
    using CAscanDlgBar::CAscanDlgBar;
    int fires = 0;
    int docChanges = 0;
    // What Fire answers. A test sets it to FALSE to see that a failed shot does not stop the
    // window timer.
    BOOL fireResult = TRUE;
    // Calls in the order they came, repeats included, so that a test can compare the whole
    // sequence and notice a superfluous call.
    std::vector<std::pair<UINT, BOOL>> controls;
    BOOL Fire() override {
        ++fires;
        return fireResult;
    }
    void OnDocChange() override { ++docChanges; }
    void EnableControl(UINT id, BOOL enable) override { controls.emplace_back(id, enable); }
};

class TestFrame : public CCfgMainFrame {
public:
    int idleWaits = 0;
    // The static cast holds because CreateAscanDlgBar below makes nothing but a FakeBar.
    FakeBar* bar() const { return static_cast<FakeBar*>(GetAscanDlgBar()); }

protected:
    CAscanDlgBar* CreateAscanDlgBar() override { return new FakeBar(this); }
    // Counts instead of running the base wait, so a test can tell that the busy branch was taken.
    void IdleWait() override { ++idleWaits; }
};

class MainFrameTest : public ::testing::Test {
protected:
    // The order matters: the application must exist before any widget, and the old profile must be
    // gone before OnCreate reads the bar height, or a value left by an earlier run would replace
    // the default of 140. The document comes last, once the template is registered with the app.
    void SetUp() override {
        qtApp();
        QFile::remove(Profile::path());
        clearMessageBoxCalls();
        app = std::make_unique<TestApp>();
        frame = new TestFrame;
        app->m_pMainWnd = frame;
        ASSERT_EQ(frame->OnCreate(), 0);
        tmpl =
            DocTemplate::create<CCfgDoc, ChildFrame, View>(10128, QStringLiteral("\nSetup\nSetup\n\n.SET"));
        app->AddDocTemplate(tmpl);
        doc = new CCfgDoc;
        tmpl->AddDocument(doc);
        CUTContext* context = doc->GetUTContext();
        context->SetSystemVoltage(200);
        // Both channels start with gate -3 switched off, so a test that finds it on knows that the
        // frame did it.
        for (int id = 1; id <= 2; ++id) {
            UTFn7 channel;
            channel.AddGate(-3)->Enable(FALSE);
            context->SetChannelInfo(id, channel);
        }
    }
    // The responder goes first because the lambdas set by the tests capture their local variables.
    // The frame is deleted before the app. The profile is removed last, since the end of a frame
    // can write AscanHeight, as the bar height test shows.
    void TearDown() override {
        setMessageBoxResponder({});
        delete frame;
        app.reset();
        QFile::remove(Profile::path());
    }
    // Follows the channel and gate pointers without a null check, so the channel must be one that
    // SetUp made: 1 or 2.
    BOOL gateEnabled(int channelId) {
        return doc->GetUTContext()->GetChannel(channelId)->GetGate(-3)->IsEnabled();
    }

    std::unique_ptr<TestApp> app;
    TestFrame* frame = nullptr;
    DocTemplate* tmpl = nullptr;
    CCfgDoc* doc = nullptr;
};

// With no profile entry the bar takes 140. The height is read in OnCreate, so the written value of
// 200 is checked on a second frame rather than on the one already created.
TEST_F(MainFrameTest, CreationGivesFourPanesAndAHiddenBarOfTheProfileHeight) {
    EXPECT_EQ(frame->paneCount(), 4);
    EXPECT_EQ(frame->paneId(1), 59137u);
    EXPECT_EQ(frame->paneId(3), 59139u);
    EXPECT_NE(frame->GetToolBar(), nullptr);
    EXPECT_FALSE(frame->IsAscanBarVisible());
    EXPECT_EQ(frame->bar()->GetBarHeight(), 140);

    Profile::writeInt("Settings", "AscanHeight", 200);
    TestFrame other;
    ASSERT_EQ(other.OnCreate(), 0);
    EXPECT_EQ(other.bar()->GetBarHeight(), 200);
    // The second frame dies at the end of this scope, so the app is pointed at the fixture's frame
    // again before that.
    app->m_pMainWnd = frame;
}

// Lets the main window lay out what was asked of it.
void settle() {
    // Handling one event can post others, such as a layout request after a resize, so a single
    // pass may leave work waiting. Five rounds let such chains run out.
    for (int round = 0; round < 5; ++round) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
}

// The real bar, painting as under a settings view.
class ShownBar : public CAscanDlgBar {
public:
    using CAscanDlgBar::CAscanDlgBar;

protected:
    BOOL IsSettingsViewActive() const override { return TRUE; }
};

class ShownBarFrame : public CCfgMainFrame {
protected:
    CAscanDlgBar* CreateAscanDlgBar() override { return new ShownBar(this); }
};

// Follows two heights, docked and floating, through one window's life. Docked goes 170, 230;
// floating starts at 170 although docked is 230, then goes to 260; docking again takes over 260;
// the last floating height, 210, ends up in the profile.
TEST_F(MainFrameTest, TheBarShowsAtTheProfileHeightThenAtTheLastHeightGiven) {
    Profile::writeInt("Settings", "AscanHeight", 170);
    // Held by a pointer so that the test can destroy the window halfway through and then read what
    // it left in the profile.
    auto owned = std::make_unique<ShownBarFrame>();
    ShownBarFrame& window = *owned;
    ASSERT_EQ(window.OnCreate(), 0);
    window.resize(900, 700);
    window.show();
    CAscanDlgBar* bar = window.GetAscanDlgBar();
    const auto showBar = [&] {
        bar->show();
        settle();
    };
    const auto hideBar = [&] {
        bar->hide();
        settle();
    };
    // First shown docked at the top, at the profile height.
    showBar();
    EXPECT_EQ(window.dockWidgetArea(bar), Qt::TopDockWidgetArea);
    EXPECT_EQ(bar->height(), 170);
    hideBar();
    showBar();
    EXPECT_EQ(bar->height(), 170) << "shown again at the same height";
    // The user drags the bar's edge: shown again at that height.
    window.resizeDocks({bar}, {230}, Qt::Vertical);
    settle();
    EXPECT_EQ(bar->height(), 230);
    hideBar();
    showBar();
    EXPECT_EQ(bar->height(), 230);
    // Docked at the bottom it keeps it.
    window.addDockWidget(Qt::BottomDockWidgetArea, bar);
    settle();
    EXPECT_EQ(window.dockWidgetArea(bar), Qt::BottomDockWidgetArea);
    EXPECT_EQ(bar->height(), 230);
    // Floating: the floating height, which the user changes; hidden and shown it stays.
    bar->SwapDock();
    settle();
    ASSERT_TRUE(bar->isFloating());
    EXPECT_EQ(bar->height(), 170);
    bar->resize(bar->width(), 260);
    settle();
    hideBar();
    showBar();
    EXPECT_EQ(bar->height(), 260);
    // Docked again: the docked height the user gave last (the floating height, since the bar
    // follows it).
    bar->SwapDock();
    settle();
    EXPECT_FALSE(bar->isFloating());
    EXPECT_EQ(bar->height(), 260);
    // Floating at a new height, then the end: the floating height is the one kept.
    bar->SwapDock();
    settle();
    bar->resize(bar->width(), 210);
    settle();
    owned.reset();
    // The default of -1 cannot be mistaken for a height, so a missing entry would show as such.
    EXPECT_EQ(Profile::getInt("Settings", "AscanHeight", -1), 210);
}

// The window timer runs in every combination but one: idle mode without the slow flag gives the
// identifier -1 and no timer. The slow flag thus overrides idle mode, as the last row shows with
// 10128.
TEST_F(MainFrameTest, StartAndStopFollowTheIdleFlagAndTheSlowFlag) {
    struct Case {
        BOOL idle;
        BOOL slow;
        int id;
        bool timer;
    } cases[] = {{FALSE, FALSE, 10128, true},
                 {FALSE, TRUE, 10128, true},
                 {TRUE, FALSE, -1, false},
                 {TRUE, TRUE, 10128, true}};
    for (const Case& c : cases) {
        // The idle flag is set before the start because it decides which of the two ways of
        // ticking the start selects.
        app->SetAscanOnIdle(c.idle);
        EXPECT_TRUE(frame->StartLiveAscan(c.slow));
        EXPECT_EQ(frame->GetLiveTimerId(), c.id) << c.idle << c.slow;
        EXPECT_EQ(frame->IsTimerSet(ID_LIVE_ASCAN_TIMER), c.timer) << c.idle << c.slow;
        EXPECT_TRUE(frame->StopLiveAscan());
        EXPECT_EQ(frame->GetLiveTimerId(), 0);
        EXPECT_FALSE(frame->IsTimerSet(ID_LIVE_ASCAN_TIMER));
    }
    EXPECT_TRUE(frame->StopLiveAscan()) << "stopping a stopped A-scan";
    // Stopping clears the identifier but not the slow flag, so a restart, which takes no argument,
    // can carry on at the same speed.
    app->SetAscanOnIdle(FALSE);
    frame->StartLiveAscan(TRUE);
    frame->StopLiveAscan();
    EXPECT_TRUE(frame->RestartLiveAscan());
    EXPECT_TRUE(frame->IsSlowAscan()) << "restart keeps the slow flag";
}

// A tick reaches the bar when its identifier equals the current one and the hardware is not busy.
// The fire count is followed through the whole test: 0 while stopped, 1 after the first good tick,
// 2 after the failed shot, 3 in idle mode.
TEST_F(MainFrameTest, TicksFireOnlyForTheCurrentIdentifierAndNotWhileBusy) {
    FakeHw* hw = app->installHardware();
    FakeBar* bar = frame->bar();
    // The idle identifier -1 as an unsigned value: widening through intptr_t first gives all bits
    // set at pointer width, the form in which it compares equal to -1 converted the same way.
    const UINT_PTR idle = static_cast<UINT_PTR>(static_cast<intptr_t>(-1));

    frame->OnTimer(ID_LIVE_ASCAN_TIMER);
    EXPECT_EQ(bar->fires, 0) << "stopped";

    frame->StartLiveAscan(FALSE);
    frame->OnTimer(ID_LIVE_ASCAN_TIMER);
    EXPECT_EQ(bar->fires, 1);
    frame->OnTimer(idle);
    EXPECT_EQ(bar->fires, 1) << "-1 while timer-driven goes to the default handling";
    hw->busy = true;
    frame->OnTimer(ID_LIVE_ASCAN_TIMER);
    EXPECT_EQ(bar->fires, 1) << "dropped while busy";
    hw->busy = false;
    bar->fireResult = FALSE;
    frame->OnTimer(ID_LIVE_ASCAN_TIMER);
    EXPECT_EQ(bar->fires, 2);
    EXPECT_TRUE(frame->IsTimerSet(ID_LIVE_ASCAN_TIMER)) << "the window timer keeps running";

    app->SetAscanOnIdle(TRUE);
    // The A-scan is started again after the flag changes so that the current identifier becomes
    // -1; from here on a tick with 10128 is the stale one.
    frame->StartLiveAscan(FALSE);
    frame->OnTimer(ID_LIVE_ASCAN_TIMER);
    EXPECT_EQ(bar->fires, 2) << "10128 in idle mode";
    frame->OnTimer(idle);
    EXPECT_EQ(bar->fires, 3);
}

// The one test that waits for the real window timer instead of calling OnTimer. The macro keeps
// the event loop running until three shots have come or five seconds have passed.
TEST_F(MainFrameTest, TheWindowTimerDrivesTheBar) {
    app->installHardware();
    frame->StartLiveAscan(FALSE);
    QTRY_VERIFY_WITH_TIMEOUT(frame->bar()->fires >= 3, 5000);
    frame->StopLiveAscan();
}

// OnIdle answers FALSE, so it asks for no further idle calls, and posts the tick rather than
// firing at once. The shot therefore shows only after the posted events of the frame have been
// sent.
TEST_F(MainFrameTest, IdleModeFiresOncePerIdlePeriodThroughThePostedTick) {
    FakeHw* hw = app->installHardware();
    app->SetAscanOnIdle(TRUE);
    frame->StartLiveAscan(FALSE);
    const int before = frame->bar()->fires;
    EXPECT_FALSE(app->OnIdle(1));
    QCoreApplication::sendPostedEvents(frame);
    EXPECT_EQ(frame->bar()->fires, before + 1);

    hw->busy = true;
    EXPECT_FALSE(app->OnIdle(1));
    QCoreApplication::sendPostedEvents(frame);
    EXPECT_EQ(frame->bar()->fires, before + 1) << "nothing posted while busy";
}

// Inside a modal loop the frame gets its idle time from OnEnterIdle. While busy it waits once and
// fires nothing; afterwards the menu call and the dialog box call together lead to a single shot,
// without a further wait.
TEST_F(MainFrameTest, ModalIdleWaitsWhileBusyAndPostsTheTickInIdleMode) {
    FakeHw* hw = app->installHardware();
    app->SetAscanOnIdle(TRUE);
    frame->StartLiveAscan(FALSE);
    hw->busy = true;
    frame->OnEnterIdle(MSGF_DIALOGBOX, nullptr);
    EXPECT_EQ(frame->idleWaits, 1);
    hw->busy = false;
    hw->busy = false;
    frame->OnEnterIdle(MSGF_MENU, nullptr);
    frame->OnEnterIdle(MSGF_DIALOGBOX, nullptr);
    QCoreApplication::sendPostedEvents(frame);
    EXPECT_EQ(frame->bar()->fires, 1);
    EXPECT_EQ(frame->idleWaits, 1);
}

// Without hardware the call fails but still makes the document current. While scanning it answers
// TRUE and touches nothing, so a caller must not take TRUE as proof that the hardware was
// configured.
TEST_F(MainFrameTest, ConfigureHwDoesNothingWhileScanningAndNeedsHardware) {
    EXPECT_FALSE(frame->ConfigureHw(doc)) << "no hardware";
    EXPECT_EQ(frame->GetCurrentDoc(), doc);
    FakeHw* hw = app->installHardware();
    frame->SetScanningFlag(TRUE);
    EXPECT_TRUE(frame->ConfigureHw(doc));
    EXPECT_EQ(hw->configures, 0);
    EXPECT_EQ(hw->pulserChecks, 0);
    frame->SetScanningFlag(FALSE);
    EXPECT_TRUE(frame->ConfigureHw(doc));
    EXPECT_EQ(hw->configures, 1);
    EXPECT_EQ(hw->disarms, 0) << "no multiplexer";
}

// An allowed 183.7 V is offered as 180 V, the next multiple of five below; rounding to the
// nearest, 185, would exceed what the hardware allows. Cancel leaves both the voltage and the
// hardware as they were.
TEST_F(MainFrameTest, PulserCheckProposesTheVoltageRoundedDownToFive) {
    FakeHw* hw = app->installHardware();
    hw->allowedVolts = 183.7f;
    std::vector<QString> texts;
    setMessageBoxResponder([&](const MessageBoxCall& call) {
        texts.push_back(call.text);
        return IDCANCEL;
    });
    EXPECT_FALSE(frame->ConfigureHw(doc));
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_TRUE(texts[0].startsWith("Pulser Power Error!\n\n"));
    EXPECT_TRUE(texts[0].contains("reducing the the voltage from 200V to 180V\nClick Cancel"))
        << texts[0].toStdString();
    EXPECT_EQ(doc->GetUTContext()->GetSystemVoltage(), 200) << "Cancel changes nothing";
    EXPECT_EQ(hw->configures, 0);

    setMessageBoxResponder([](const MessageBoxCall&) { return IDOK; });
    EXPECT_TRUE(frame->ConfigureHw(doc));
    EXPECT_EQ(doc->GetUTContext()->GetSystemVoltage(), 180);
    // The count runs over both calls: one check in the cancelled call, then two in the accepted
    // one, before and after the voltage is lowered.
    EXPECT_EQ(hw->pulserChecks, 3) << "checked once more after the fix";
    EXPECT_EQ(hw->configures, 1);
}

TEST_F(MainFrameTest, ANestedConfigureStaysOutOfThePulserCheck) {
    FakeHw* hw = app->installHardware();
    hw->allowedVolts = 100.0f;
    // Starts as TRUE so that the FALSE expected below can only come from the nested call.
    BOOL nested = TRUE;
    // The box is answered while the outer ConfigureHw is still running, so calling it from here
    // re-enters it, as an event handled under a real message box could. The inner call must fail
    // and leave the single configure to the outer one.
    setMessageBoxResponder([&](const MessageBoxCall&) {
        nested = frame->ConfigureHw(doc);
        return IDOK;
    });
    EXPECT_TRUE(frame->ConfigureHw(doc));
    EXPECT_FALSE(nested);
    EXPECT_EQ(hw->configures, 1);
    // With the check passing again, a refusal here could come only from a guard that was left set.
    hw->allowedVolts = 0.0f;
    EXPECT_TRUE(frame->ConfigureHw(doc)) << "the guard is cleared afterwards";
}

// Pages and sheets hold no pointer to the frame but call static hooks, which the frame's creation
// must have filled in; hence the check for an empty hook before the call. The two configures are
// one through the hook and one through the document.
TEST_F(MainFrameTest, PagesAndSheetsReachTheFrame) {
    FakeHw* hw = app->installHardware();
    ASSERT_TRUE(CCfgPropertyPage::hooks().configureHw);
    EXPECT_TRUE(CCfgPropertyPage::hooks().configureHw(doc));
    EXPECT_TRUE(doc->ConfigureHw());
    EXPECT_EQ(hw->configures, 2);
    frame->SetScanningFlag(TRUE);
    EXPECT_TRUE(CCfgPropertySheet::hooks().scanning());
    frame->SetScanningFlag(FALSE);
    EXPECT_FALSE(CCfgPropertySheet::hooks().scanning());
}

// SetScanningFlag answers the previous value, which is why the first call gives FALSE and the next
// two TRUE. Three calls make four entries: the repeated TRUE sends nothing, and each real change
// sends two.
TEST_F(MainFrameTest, TheScanningFlagLocksTheBarsStartAndWidth) {
    EXPECT_FALSE(frame->SetScanningFlag(TRUE));
    EXPECT_TRUE(frame->SetScanningFlag(TRUE));
    EXPECT_TRUE(frame->SetScanningFlag(FALSE));
    const std::vector<std::pair<UINT, BOOL>> expected = {
        {11460, FALSE}, {11461, FALSE}, {11460, TRUE}, {11461, TRUE}};
    EXPECT_EQ(frame->bar()->controls, expected) << "only changes reach the bar";
}

TEST_F(MainFrameTest, TheBarToggleSwitchesTheAscanGatesAndTheHardware) {
    FakeHw* hw = app->installHardware();
    // Gives the frame a current document; the toggle works on that document's gates, and without
    // one there would be nothing to switch.
    frame->OnDocChange(doc);
    EXPECT_FALSE(gateEnabled(1));

    frame->routeCommand(ID_VIEW_ASCAN_BAR);
    EXPECT_TRUE(frame->IsAscanBarVisible());
    EXPECT_TRUE(gateEnabled(1));
    EXPECT_TRUE(gateEnabled(2));
    EXPECT_EQ(hw->configures, 1);
    EXPECT_EQ(frame->GetLiveTimerId(), 10128);
    // The check mark is asked for through the command routing, as a menu would, and must agree
    // with the bar being visible.
    CmdUI ui(ID_VIEW_ASCAN_BAR);
    frame->updateCommandUI(ui);
    EXPECT_EQ(ui.m_nCheck, 1);

    frame->routeCommand(ID_VIEW_ASCAN_BAR);
    EXPECT_FALSE(frame->IsAscanBarVisible());
    EXPECT_FALSE(gateEnabled(1));
    EXPECT_FALSE(gateEnabled(2));
    EXPECT_EQ(hw->disarms, 1);
    EXPECT_EQ(frame->GetLiveTimerId(), 0);

    // During a scan the toggle still shows the bar, but the gates stay off and the configure count
    // stays at 1, so that a running scan keeps its settings.
    frame->SetScanningFlag(TRUE);
    frame->OnViewAscanBar();
    EXPECT_FALSE(gateEnabled(1)) << "gates and hardware stay while scanning";
    EXPECT_EQ(hw->configures, 1);
    EXPECT_TRUE(frame->IsAscanBarVisible());
}

TEST_F(MainFrameTest, AClosedCurrentDocumentIsForgotten) {
    app->installHardware();
    frame->OnDocChange(doc);
    tmpl->RemoveDocument(doc);
    EXPECT_EQ(frame->GetCurrentDoc(), nullptr);
    frame->OnViewAscanBar(); // must not reach the removed document
    EXPECT_TRUE(frame->IsAscanBarVisible());
    // Gives the document back to the template so that TearDown finds the fixture as SetUp left it.
    tmpl->AddDocument(doc);
}

// A document change restarts a running A-scan only when it is on the window timer although idle
// mode is asked for. The bar hears of each change regardless, which makes three in the end.
TEST_F(MainFrameTest, DocChangeRestartsOnlyATimerThatShouldBeIdle) {
    app->SetAscanOnIdle(FALSE);
    frame->StartLiveAscan(FALSE);
    frame->OnDocChange(doc);
    EXPECT_EQ(frame->GetLiveTimerId(), 10128) << "timer mode asked: left running";
    EXPECT_EQ(frame->bar()->docChanges, 1);

    app->SetAscanOnIdle(TRUE);
    frame->OnDocChange();
    EXPECT_EQ(frame->GetLiveTimerId(), -1) << "restarted in normal mode, so idle";

    // A slow start gives a window timer even in idle mode, the very state that was restarted as -1
    // above without a scan. The scanning flag is now the thing that keeps 10128 in place.
    frame->StartLiveAscan(TRUE);
    frame->SetScanningFlag(TRUE);
    frame->OnDocChange();
    EXPECT_EQ(frame->GetLiveTimerId(), 10128) << "not while scanning";
    EXPECT_EQ(frame->bar()->docChanges, 3);
}

// The percentage is steps over total, cut to a whole number: one of three gives 33, three of three
// gives 100. A step before any total is set must not divide by zero and leaves the text alone.
TEST_F(MainFrameTest, ProgressTexts) {
    EXPECT_EQ(frame->paneText(0), "For Help, press F1") << "the idle text";
    frame->StepProgress();
    EXPECT_EQ(frame->paneText(0), "For Help, press F1") << "no total yet";
    frame->AddProgress(3);
    frame->StepProgress();
    EXPECT_EQ(frame->paneText(0), "Processing 33%...");
    frame->StepProgress();
    frame->StepProgress();
    EXPECT_EQ(frame->paneText(0), "Processing 100%...");
    frame->RemoveProgress();
    EXPECT_EQ(frame->paneText(0), "Completed");
}

// The power-down count is kept through the test: 1 after the query, 2 after the suspend, unchanged
// for event 7 and for busy hardware, 4 after the screen saver and monitor commands. During a scan
// the query is denied and the count stays.
TEST_F(MainFrameTest, PowerEventsPowerDownIdleHardwareAndRefuseSuspendWhileScanning) {
    FakeHw* hw = app->installHardware();
    EXPECT_EQ(sendMessage(frame, WM_POWERBROADCAST, PBT_APMQUERYSUSPEND), TRUE);
    EXPECT_EQ(hw->powerDowns, 1);
    EXPECT_EQ(frame->OnPowerBroadcast(PBT_APMSUSPEND), TRUE);
    EXPECT_EQ(hw->powerDowns, 2);
    EXPECT_EQ(frame->OnPowerBroadcast(7), TRUE);
    EXPECT_EQ(hw->powerDowns, 2);
    hw->busy = true;
    frame->OnPowerBroadcast(PBT_APMSUSPEND);
    EXPECT_EQ(hw->powerDowns, 2) << "busy hardware is left alone";
    hw->busy = false;
    // Windows uses the low four bits of a system command for itself, so the handler must mask them
    // before comparing; the added 0x2 would defeat a plain comparison.
    sendMessage(frame, WM_SYSCOMMAND, SC_SCREENSAVE | 0x2);
    sendMessage(frame, WM_SYSCOMMAND, SC_MONITORPOWER);
    EXPECT_EQ(hw->powerDowns, 4);
    frame->SetScanningFlag(TRUE);
    EXPECT_EQ(frame->OnPowerBroadcast(PBT_APMQUERYSUSPEND), BROADCAST_QUERY_DENY);
    frame->OnSysCommand(SC_SCREENSAVE);
    EXPECT_EQ(hw->powerDowns, 4);
}

TEST_F(MainFrameTest, DiagnosticsStopsTheAscanAndRestoresItAfterwards) {
    FakeHw* hw = app->installHardware();
    CmdUI ui(ID_FILE_DIAGNOSTICS);
    frame->updateCommandUI(ui);
    EXPECT_TRUE(ui.m_bEnabled);
    frame->OnDocChange(doc);
    frame->StartLiveAscan(FALSE);
    // 99 is no identifier seen in these tests, so the 0 expected later proves both that the
    // callback ran and that the A-scan was stopped by then.
    int timerDuring = 99;
    BOOL noiseDuring = FALSE;
    hw->onDiagnostics = [&] {
        timerDuring = frame->GetLiveTimerId();
        noiseDuring = frame->bar()->GetNoiseStats();
    };
    frame->routeCommand(ID_FILE_DIAGNOSTICS);
    EXPECT_EQ(hw->diagnostics, 1);
    EXPECT_EQ(timerDuring, 0);
    EXPECT_TRUE(noiseDuring);
    EXPECT_FALSE(frame->bar()->GetNoiseStats());
    EXPECT_EQ(frame->GetLiveTimerId(), 10128);
    EXPECT_EQ(hw->configures, 1) << "the current document configured again";

    // A second run with the A-scan stopped must leave it stopped: diagnostics restores the earlier
    // state and does not simply start it. The third call comes during a scan and never reaches the
    // hardware, so the count stays at 2.
    frame->StopLiveAscan();
    frame->OnDiagnostics();
    EXPECT_EQ(frame->GetLiveTimerId(), 0) << "not started when it did not run";
    frame->SetScanningFlag(TRUE);
    frame->OnDiagnostics();
    EXPECT_EQ(hw->diagnostics, 2);
}

TEST_F(MainFrameTest, DiagnosticsIsDisabledWithoutHardware) {
    CmdUI ui(ID_FILE_DIAGNOSTICS);
    frame->updateCommandUI(ui);
    EXPECT_FALSE(ui.m_bEnabled);
}

} // namespace
