// The main frame: the partner command server end to end over its local socket, the program's own
// message to the partner, the capture request, the preference toggles and the join driver.
#include "shell/CMainFrame.h"

#include "ShellTestApp.h"

#include "setora/devices/K9ZTComs.h"

#include "platform/ChildFrame.h"
#include "platform/DocTemplate.h"
#include "platform/Document.h"
#include "platform/MessageBox.h"
#include "platform/Profile.h"
#include "platform/View.h"
#include "testsupport/PrivateSystemBus.h"
#include "testsupport/QtTestSupport.h"

#include "PartnerTestPeer.h"

#include <QFile>
#include <QMdiArea>
#include <QMenu>
#include <QMenuBar>

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <memory>
#include <thread>

namespace {

// The frame with Scan > Start counted instead of run.
class TestFrame : public CMainFrame {
public:
    int scans = 0;
    TestFrame() {
        // Registered after the base constructor has run, so the command reaches this counter and
        // no real scan starts.
        onCommand(ID_SCAN_START, [this] { ++scans; });
    }
};

using Partner = PartnerTestPeer;

// Gives the raw bytes of a block as they travel over the socket. The 77 is a marker: finding it in
// the block that the frame sends back later proves that the received block was kept and reused.
// The array copies the bytes, so the local block may go.
QByteArray blockFor(const char* path) {
    CopyDataBlock b;
    b.nReserved2 = 77;
    b.setPath(QString::fromLatin1(path));
    return QByteArray(reinterpret_cast<const char*>(&b), sizeof b);
}

class MainFrameTest : public ::testing::Test {
protected:
    void SetUp() override {
        app = &ShellTestApp::get();
        // Removed before the frame is created, because OnCreate reads the stored preferences and
        // settings left by another test would change its start.
        QFile::remove(Profile::path());
        clearMessageBoxCalls();
        setMessageBoxResponder([](const MessageBoxCall& call) { return messageBoxDefaultAnswer(call.type); });
        frame = std::make_unique<TestFrame>();
        app->m_pMainWnd = frame.get();
        ASSERT_EQ(frame->OnCreate(), 0);
    }
    void TearDown() override {
        // The application outlives the frame, so its pointer is cleared before the frame is
        // destroyed. The tube grid setting is reset for the same reason: a partner scan command
        // turns it on, and the next test shares the application.
        app->m_pMainWnd = nullptr;
        frame.reset();
        app->SetTubeGrid(FALSE);
        setMessageBoxResponder({});
        QFile::remove(Profile::path());
    }
    ShellTestApp* app = nullptr;
    std::unique_ptr<TestFrame> frame;
};

TEST_F(MainFrameTest, PartnerCommandsOverTheSocketAndTheProgramsOwnMessage) {
    ASSERT_TRUE(frame->GetPartnerLink().IsListening());
    // step tells how far the partner has come, go lets it continue. The thread stores its results
    // before it raises step, so the main thread may read them once it has seen the new value.
    std::atomic<int> step{0};
    std::atomic<int> go{0};
    // -1 is none of the expected replies, so a call that was not made shows up in the checks.
    int64_t replies[4] = {-1, -1, -1, -1};
    uint32_t sentKind = 0, sentCode = 0;
    QByteArray sent;
    // The partner needs its own thread: its calls wait for replies which the frame gives on the
    // main thread.
    std::thread partner([&] {
        Partner p(frame->GetPartnerLink().ServerPath());
        if (p.ok()) {
            replies[0] = p.call(19741);
            replies[1] = p.call(19745, blockFor("/data/tube1.scn"));
            step = 1;
            // Holds the second file command back until the scanning flag is set, so that it meets
            // a running scan.
            while (go.load() == 0)
                std::this_thread::yield();
            replies[2] = p.call(19745, blockFor("/data/tube2.scn"));
            replies[3] = p.call(19743, QByteArray(1039, '\0')); // a block of the wrong size
            step = 2;
            // Waits for the frame's own message and answers it; the value given here is what
            // SendCopyData returns below.
            if (p.read(sentKind, sentCode, sent))
                p.reply(0x40004D22);
        }
        // Reached even if the connection failed, so the waits on the main thread end and the
        // untouched replies show the failure.
        step = 3;
    });
    ASSERT_TRUE(waitUntil([&] { return step.load() >= 1; }));
    EXPECT_EQ(replies[0], 0x40004D1C);
    // 0x4D21 is 19745, so the reply repeats the command's number in its low half, with 0x4000
    // above it when the command was accepted and 0x8000 when it came during a scan.
    EXPECT_EQ(replies[1], 0x40004D21);
    EXPECT_EQ(frame->scans, 1);
    EXPECT_TRUE(app->IsTubeGrid());
    EXPECT_NE(frame->GetPartnerWnd(), 0u);

    frame->SetScanningFlag(TRUE);
    go = 1;
    ASSERT_TRUE(waitUntil([&] { return step.load() >= 2; }));
    EXPECT_EQ(replies[2], 0x80004D21);
    // The block of 1039 bytes is one short of the 1040 needed. It gets 0 and leaves the stored
    // block alone, as the path checked next shows.
    EXPECT_EQ(replies[3], 0);
    EXPECT_EQ(frame->scans, 1);
    EXPECT_EQ(frame->GetCopyData().path(), "/data/tube2.scn"); // replaced while scanning all the same

    // Changed in the stored block itself, which SendCopyData then sends with its own code filled
    // in. The path and the 77 of the last accepted block therefore go back to the partner.
    frame->GetCopyData().bHasPeaks = 1;
    EXPECT_EQ(frame->SendCopyData(19746), 0x40004D22);
    ASSERT_TRUE(waitUntil([&] { return step.load() >= 3; }));
    // Comes before the sent values are read, since they are plain variables written by the thread.
    partner.join();
    EXPECT_EQ(sentKind, PartnerLink::kCommand);
    EXPECT_EQ(sentCode, 19746u);
    ASSERT_EQ(sent.size(), 1040);
    CopyDataBlock back;
    std::memcpy(&back, sent.constData(), sizeof back);
    EXPECT_EQ(back.nCode, 19746);
    EXPECT_EQ(back.nReserved2, 77);
    EXPECT_EQ(back.bHasPeaks, 1);
    EXPECT_EQ(back.path(), "/data/tube2.scn");

    // The partner's connection closed: it is forgotten, and a send goes nowhere.
    ASSERT_TRUE(waitUntil([&] { return frame->GetPartnerWnd() == 0; }));
    EXPECT_EQ(frame->SendCopyData(19746), 0);
}

TEST_F(MainFrameTest, CaptureRequestOpensTheCaptureSetupAndScans) {
    Profile::writeString("K9ZT", "SetFile", "");
    EXPECT_EQ(sendMessage(frame.get(), K9ZT_CAPTURE_MSG, 0, 0), 0);
    EXPECT_EQ(frame->scans, 1);
    EXPECT_TRUE(messageBoxCalls().empty());

    frame->SetScanningFlag(TRUE);
    // During a scan the request is still answered with 0, but the count stays at 1: no second scan
    // is started.
    EXPECT_EQ(sendMessage(frame.get(), K9ZT_CAPTURE_MSG, 0, 0), 0);
    EXPECT_EQ(frame->scans, 1);
    frame->SetScanningFlag(FALSE);

    // A set-up that does not open: the document manager says so, and the scan starts all the same.
    Profile::writeString("K9ZT", "SetFile", "${VAXO_TEST_WORK}/missing.set");
    // Posted, not sent, so it is handled later from the event queue; the check has to wait for the
    // scan count instead of reading it at once.
    postMessage(frame.get(), K9ZT_CAPTURE_MSG);
    ASSERT_TRUE(waitUntil([&] { return frame->scans == 2; }));
    EXPECT_FALSE(messageBoxCalls().empty());
}

TEST_F(MainFrameTest, PreferencesAreRememberedInTheProfile) {
    EXPECT_FALSE(frame->IsMirrored());
    frame->OnFloatingInfo();
    EXPECT_TRUE(frame->IsMirrored());
    EXPECT_EQ(Profile::getInt("Settings", "Mirror", -1), 1);
    frame->OnFloatingInfo();
    EXPECT_FALSE(frame->IsMirrored());
    EXPECT_EQ(Profile::getInt("Settings", "Mirror", -1), 0);

    frame->OnMdiTabs();
    EXPECT_EQ(frame->mdiArea()->viewMode(), QMdiArea::TabbedView);
    frame->OnFloatingInfo();
    // The tab setting is checked after OnDestroy, while the mirror setting was already found in
    // the profile right after its toggle.
    frame->OnDestroy();
    EXPECT_EQ(Profile::getInt("Settings", "MdiTabs", -1), 1);
    EXPECT_EQ(Profile::getInt("Settings", "Mirror", -1), 1);

    // Both come back on at creation.
    TestFrame next;
    // The second frame lives on the stack, so the application's pointer must go back to the
    // fixture's frame before this test ends.
    app->m_pMainWnd = &next;
    ASSERT_EQ(next.OnCreate(), 0);
    EXPECT_TRUE(next.HasMdiTabs());
    EXPECT_TRUE(next.IsMirrored());
    CmdUI ui(ID_MDI_TABS);
    // Asks the frame for the command's state as a menu would; the handler puts its check mark into
    // ui.
    next.OnCmdMsg(ID_MDI_TABS, CN_UPDATE_COMMAND_UI, &ui);
    EXPECT_EQ(ui.m_nCheck, 1);
    app->m_pMainWnd = frame.get();
}

// The first command makes a tool, sets state 2 and runs one step, and the next command runs
// another step on the same tool. Once the state is 1, a command closes the second scan and deletes
// the tool without a further step.
TEST_F(MainFrameTest, JoinScansDrivesTheToolUntilItIsFinished) {
    struct Tool : CMainFrameJoinTool {
        int state = 0;
        // The counters live outside the tool, because the frame deletes it and the test still has
        // to read them afterwards.
        int* steps;
        int* closes;
        int* alive;
        Tool(int* s, int* c, int* a) : steps(s), closes(c), alive(a) { ++*alive; }
        ~Tool() override { --*alive; }
        int GetState() const override { return state; }
        void SetState(int s) override { state = s; }
        void CloseSecondScan() override { ++*closes; }
        void JoinScans() override { ++*steps; }
    };
    int steps = 0, closes = 0, alive = 0;
    Tool* made = nullptr;
    CMainFrame::SetJoinToolFactory([&](CMainFrame*) { return made = new Tool(&steps, &closes, &alive); });
    frame->OnCmdMsg(ID_JOIN_SCANS, CN_COMMAND, nullptr);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->state, 2);
    EXPECT_EQ(steps, 1);
    frame->OnCmdMsg(ID_JOIN_SCANS, CN_COMMAND, nullptr);
    EXPECT_EQ(steps, 2);
    // Finishes the joining by hand. After the next command made points to a deleted object, so the
    // checks use the counters alone.
    made->state = 1;
    frame->OnCmdMsg(ID_JOIN_SCANS, CN_COMMAND, nullptr);
    EXPECT_EQ(closes, 1);
    EXPECT_EQ(alive, 0);
    EXPECT_EQ(steps, 2);
    // The factory is shared by the class and captures locals of this test by reference, so it must
    // not stay behind.
    CMainFrame::SetJoinToolFactory({});
}

TEST_F(MainFrameTest, OpeningAMenuTellsTheActiveView) {
    struct MenuView : View {
        std::vector<WPARAM> menus;
        MenuView() {
            // Receives the menu as its WPARAM, which is compared below with the address of the
            // opened QMenu.
            onMessage(WM_INITMENU, [this](WPARAM menu, LPARAM) -> LRESULT {
                menus.push_back(menu);
                return 0;
            });
        }
    };
    frame.reset(); // the program's frame is created by LoadFrame
    frame = std::make_unique<TestFrame>();
    app->m_pMainWnd = frame.get();
    ASSERT_TRUE(frame->LoadFrame(102));
    QMenu* first = frame->menuBar()->actions().value(0)->menu();
    ASSERT_NE(first, nullptr);
    QMetaObject::invokeMethod(first, "aboutToShow"); // no active view: nothing to tell

    DocTemplate tmpl(
        1, "\nDoc\nDoc", [] { return new Document; }, [] { return new ChildFrame; },
        [] { return new MenuView; });
    Document* doc = tmpl.CreateNewDocument();
    ASSERT_TRUE(doc->OnNewDocument());
    ChildFrame* child = tmpl.CreateNewFrame(doc, nullptr);
    ASSERT_NE(child, nullptr);
    tmpl.InitialUpdateFrame(child, doc, TRUE);
    frame->MDIActivate(child);
    auto* view = dynamic_cast<MenuView*>(doc->GetFirstView());
    ASSERT_NE(view, nullptr);
    // The message goes to the active view, so without this condition an empty list would say
    // nothing about the menu.
    ASSERT_EQ(CCfgApp::GetActiveView(), view);
    QMetaObject::invokeMethod(first, "aboutToShow");
    ASSERT_EQ(view->menus.size(), 1u);
    EXPECT_EQ(view->menus[0], reinterpret_cast<WPARAM>(first));
    // Closes the document, and with it the view and the child frame, while the template is still
    // alive; the template is a local of this test.
    doc->OnCloseDocument();
}

TEST_F(MainFrameTest, TheScanMenuStartsStopsAndPausesScans) {
    // LoadFrame creates the window itself, so it needs a new frame and not the one on which SetUp
    // has already called OnCreate.
    frame.reset();
    frame = std::make_unique<TestFrame>();
    app->m_pMainWnd = frame.get();
    ASSERT_TRUE(frame->LoadFrame(102));
    QMenu* scan = nullptr;
    // Found by its title, ampersand included, so the test does not depend on the menu's place in
    // the bar.
    for (QAction* top : frame->menuBar()->actions())
        if (top->text() == QStringLiteral("&Scan"))
            scan = top->menu();
    ASSERT_NE(scan, nullptr);
    const QList<QAction*> items = scan->actions();
    ASSERT_EQ(items.size(), 3);
    EXPECT_EQ(items[0]->data().toUInt(), ID_SCAN_START);
    EXPECT_EQ(items[0]->shortcut(), QKeySequence(QStringLiteral("Ctrl+A")));
    EXPECT_EQ(items[1]->data().toUInt(), ID_SCAN_STOP);
    EXPECT_EQ(items[2]->data().toUInt(), ID_SCAN_PAUSE);
    // Without a scanning view Stop/Abort and Pause have nothing to act on.
    QMetaObject::invokeMethod(scan, "aboutToShow");
    // The enabled state is worked out when the menu is about to show, which is why that signal
    // comes first.
    EXPECT_FALSE(items[1]->isEnabled());
    EXPECT_FALSE(items[2]->isEnabled());
}

TEST_F(MainFrameTest, TheFileMenuListsTheRecentFilesNewestFirst) {
    frame.reset();
    frame = std::make_unique<TestFrame>();
    app->m_pMainWnd = frame.get();
    ASSERT_TRUE(frame->LoadFrame(102));
    QMenu* file = frame->menuBar()->actions().value(0)->menu();
    ASSERT_NE(file, nullptr);
    app->AddToRecentFileList(QStringLiteral("/scans/a.scn"));
    app->AddToRecentFileList(QStringLiteral("/scans/b&c.scn"));
    QMetaObject::invokeMethod(file, "aboutToShow");
    QList<QAction*> entries;
    for (QAction* a : file->actions()) {
        const UINT id = a->data().toUInt();
        // Picks the recent files out of the other entries by their id range and skips hidden ones.
        if (a->isVisible() && id >= ID_FILE_MRU_FILE1 && id <= ID_FILE_MRU_LAST)
            entries.append(a);
    }
    // At least two, not exactly two, because the list belongs to the shared application and may
    // hold files from elsewhere.
    ASSERT_GE(entries.size(), 2);
    // The file added last comes first. Its ampersand is doubled so that the menu shows it as a
    // character: "b&c" becomes "b&&c", while the single one before the 1 marks the access key.
    EXPECT_EQ(entries[0]->text(), QStringLiteral("&1 /scans/b&&c.scn"));
    EXPECT_EQ(entries[0]->data().toUInt(), ID_FILE_MRU_FILE1);
    EXPECT_EQ(entries[1]->text(), QStringLiteral("&2 /scans/a.scn"));
    EXPECT_TRUE(entries[0]->isEnabled());
    // Opening the menu again rebuilds the entries instead of adding to them.
    QMetaObject::invokeMethod(file, "aboutToShow");
    int again = 0;
    for (QAction* a : file->actions())
        again += a->isVisible() && a->data().toUInt() == ID_FILE_MRU_FILE1 ? 1 : 0;
    EXPECT_EQ(again, 1);
}

TEST_F(MainFrameTest, EditPreferencesToggleTheWindowTabsAndShowTheirState) {
    frame.reset();
    frame = std::make_unique<TestFrame>();
    app->m_pMainWnd = frame.get();
    ASSERT_TRUE(frame->LoadFrame(102));
    const QList<QAction*> tabs = frame->actionsFor(ID_MDI_TABS);
    ASSERT_EQ(tabs.size(), 1);
    QMenu* preferences = nullptr;
    for (QAction* top : frame->menuBar()->actions())
        if (top->text() == QStringLiteral("&Edit") && top->menu())
            for (QAction* sub : top->menu()->actions())
                if (sub->menu() && sub->text() == QStringLiteral("Preferences"))
                    preferences = sub->menu();
    ASSERT_NE(preferences, nullptr);
    // The entry in the submenu must be the same action as the one registered for the command, or
    // triggering one would not show in the other.
    ASSERT_TRUE(preferences->actions().contains(tabs[0]));
    ASSERT_EQ(frame->actionsFor(ID_FLOATING_INFO).size(), 1);
    // Compared with the state found here, so the test holds whether the tabs start on or off.
    const BOOL before = frame->HasMdiTabs();
    tabs[0]->trigger();
    EXPECT_NE(frame->HasMdiTabs(), before);
    QMetaObject::invokeMethod(preferences, "aboutToShow");
    EXPECT_EQ(tabs[0]->isChecked(), frame->HasMdiTabs() != FALSE);
}

TEST_F(MainFrameTest, JoiningIsDisabledWhileAScanRuns) {
    // FALSE comes last, so the frame is left without a running scan.
    for (BOOL scanning : {TRUE, FALSE}) {
        frame->SetScanningFlag(scanning);
        CmdUI ui(ID_JOIN_SCANS);
        // The return value proves that a handler took the request; otherwise the enabled flag
        // would just hold its starting value.
        ASSERT_TRUE(frame->OnCmdMsg(ID_JOIN_SCANS, CN_UPDATE_COMMAND_UI, &ui));
        EXPECT_EQ(ui.m_bEnabled, !scanning) << scanning;
    }
}

TEST_F(MainFrameTest, TheComputersSleepPowersTheHardwareDownBeforeTheSystemMaySleep) {
    PrivateSystemBus bus;
    if (!bus.start())
        GTEST_SKIP() << "dbus-daemon does not start here";
    ASSERT_TRUE(bus.startLogind());
    // Hardware must be present before the sleep is announced, as powering it down is what this
    // test observes. It must not be busy yet, or the later check would prove nothing.
    app->useTestHardware(TRUE);
    ASSERT_NE(app->GetHw(0), nullptr);
    ASSERT_FALSE(app->GetHw(0)->IsBusy());
    // A main window made while the bus runs watches it.
    app->m_pMainWnd = nullptr;
    frame.reset();
    frame = std::make_unique<TestFrame>();
    app->m_pMainWnd = frame.get();
    ASSERT_EQ(frame->OnCreate(), 0);
    TestLogind& logind = bus.logind();
    // The frame holds one inhibitor lock. In "delay" mode logind puts off the sleep until the lock
    // is released or its time limit runs out, which gives the program time to act.
    ASSERT_TRUE(waitUntil([&] { return logind.inhibitors().size() == 1 && logind.held(0); }));
    EXPECT_EQ(logind.inhibitors()[0].args.value(3), "delay");

    ASSERT_TRUE(bus.announceSleep(true));
    // Releasing the lock lets the computer sleep, so the hardware has to be powered down by then;
    // it is checked right after the release.
    ASSERT_TRUE(waitUntil([&] { return !logind.held(0); }));
    EXPECT_TRUE(app->GetHw(0)->IsBusy()) << "the stub hardware is busy once powered down";
    app->m_pMainWnd = nullptr;
    // The frame goes before the hardware it powers down and before the bus it watches, which ends
    // with this test.
    frame.reset();
    app->useTestHardware(FALSE);
}

} // namespace
