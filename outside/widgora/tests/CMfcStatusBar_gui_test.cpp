// The status bar as the views use it, on a real main window: indicator sets installed from a view,
// texts and colours by pane id, prompts by string id, the default help, the text read back, and the
// floating mirror that repeats the panes and keeps its place in the profile; texts a worker thread
// sends through the status channel land in the bar's panes.
#include "outside/widgora/CMfcStatusBar.h"
#include "outside/widgora/CMfcThreadComm.h"

#include "platform/MainFrame.h"
#include "platform/Profile.h"
#include "platform/StringTable.h"
#include "platform/WinApp.h"
#include "testsupport/QtTestSupport.h"

#include <QLabel>
#include <QTemporaryDir>
#include <QTest>

#include <thread>

#include <gtest/gtest.h>

namespace {

constexpr UINT kPos = 7200, kAmp = 7201, kPrompt = 7202;
const StringTableRegistrar g_strings{
    {kPos, "Pos: +0000mm, +0000mm"}, {kAmp, "Amp: +000%"}, {kPrompt, "Pick the first corner\nPick"}};

class StatusBarTest : public ::testing::Test {
protected:
    void SetUp() override {
        testQtApp();
        ASSERT_TRUE(dir.isValid());
        Profile::setPath(dir.filePath("Vaxo.ini"));
        app = new WinApp;
        main = new MainFrame;
        app->m_pMainWnd = main;
        bar = new CMfcStatusBar(main);
        main->SetStatusBarWidget(bar);
        const UINT frame[] = {0, ID_INDICATOR_CAPS};
        main->SetIndicators(frame, 2);
        main->show();
    }
    void TearDown() override {
        delete main;
        delete app;
        Profile::setPath({});
    }
    QTemporaryDir dir;
    WinApp* app = nullptr;
    MainFrame* main = nullptr;
    CMfcStatusBar* bar = nullptr;
};

TEST_F(StatusBarTest, AViewsPanesTakeTextsColoursAndPromptsByTheirIds) {
    ASSERT_EQ(CMfcStatusBar::GetStatusBar(), bar);
    CMfcStatusBar::SetStatusBarText(0, QStringLiteral("Working"));
    const UINT set[] = {0, kPos, kAmp};
    ASSERT_TRUE(CMfcStatusBar::StaticSetIndicators(set, 3));
    EXPECT_EQ(bar->GetIndicators(), (std::vector<UINT>{0, kPos, kAmp}));
    EXPECT_EQ(bar->GetPaneText(0), "Working") << "the message stays across a new set";

    CMfcStatusBar::SetStatusBarText(kAmp, "Amp: %+d%%", 42);
    CMfcStatusBar::SetStatusBarText(kPos, QStringLiteral("Pos: +12mm, +3mm"));
    CMfcStatusBar::SetStatusBarText(4242, QStringLiteral("nowhere")); // no such pane: nothing happens
    EXPECT_EQ(CMfcStatusBar::GetStatusBarText(kAmp), "Amp: +42%");
    // Read back as a view reads a pane: the bar, the pane's index, its text.
    CMfcStatusBar* readBack = CMfcStatusBar::GetStatusBar();
    EXPECT_EQ(readBack->GetPaneText(readBack->CommandToIndex(kPos)), "Pos: +12mm, +3mm");

    CMfcStatusBar::SetStatusBarColour(kPos, RGB(255, 255, 0), FALSE);
    EXPECT_EQ(bar->GetPaneColour(1), RGB(255, 255, 0));
    CMfcStatusBar::SetStatusBarColour(kPos, RGB(255, 255, 0), TRUE);
    EXPECT_EQ(bar->GetPaneColour(1), kDefaultPaneColour);

    CMfcStatusBar::SetStatusBarText(kPrompt);
    EXPECT_EQ(bar->GetPaneText(0), "Pick the first corner");
    CMfcStatusBar::SetDefaultHelp();
    EXPECT_EQ(bar->GetPaneText(0), "For Help, press F1");
}

TEST_F(StatusBarTest, TheMirrorRepeatsThePanesAndKeepsItsPlaceInTheProfile) {
    const UINT set[] = {0, kPos, kAmp};
    CMfcStatusBar::StaticSetIndicators(set, 3);
    CMfcStatusBar::SetStatusBarText(kPos, QStringLiteral("Pos: +1mm, +2mm"));
    EXPECT_EQ(bar->GetMirror(), nullptr);
    bar->RestoreStateFromINI();
    CMfcStatusWnd* mirror = bar->GetMirror();
    ASSERT_NE(mirror, nullptr);
    EXPECT_TRUE(mirror->isVisible());
    mirror->SetStatusFont(-18);
    EXPECT_EQ(mirror->GetTexts(), QStringList{"Pos: +1mm, +2mm"}) << "empty panes are left out";
    CMfcStatusBar::SetStatusBarText(kAmp, QStringLiteral("Amp: +7%"));
    EXPECT_EQ(mirror->GetTexts(), (QStringList{"Pos: +1mm, +2mm", "Amp: +7%"}));
    for (QLabel* label : mirror->findChildren<QLabel*>())
        EXPECT_EQ(label->font().pixelSize(), 18);

    // Moved and closed, it comes back where it was left.
    mirror->move(120, 90);
    bar->DestroyMirror();
    EXPECT_EQ(bar->GetMirror(), nullptr);
    EXPECT_EQ(Profile::getInt("StatusMirror", "Left", 0), 120);
    EXPECT_EQ(Profile::getInt("StatusMirror", "Top", 0), 90);
    bar->RestoreStateFromINI();
    ASSERT_NE(bar->GetMirror(), nullptr);
    EXPECT_EQ(bar->GetMirror()->pos(), QPoint(120, 90));
    // A place on no screen is not used.
    bar->DestroyMirror();
    Profile::writeInt("StatusMirror", "Left", -100000);
    bar->RestoreStateFromINI();
    EXPECT_NE(bar->GetMirror()->pos(), QPoint(-100000, 90));
}

// A scan view's window: it hands the channel's message to its channel.
struct ScanWindow : QObject, MessageTarget {
    explicit ScanWindow(CMfcThreadComm& comm) : MessageTarget(this) {
        onMessage(CMfcThreadComm::GetMessage(),
                  [&comm](WPARAM w, LPARAM l) { return comm.ProcessThreadCommMsg(w, l); });
    }
    bool event(QEvent* e) override { return handleWindowEvent(e) || QObject::event(e); }
};

TEST_F(StatusBarTest, AWorkersTextsLandInTheBarsPanesAndMirrorUntilTheBarGoes) {
    const UINT set[] = {0, kPos, kAmp};
    CMfcStatusBar::StaticSetIndicators(set, 3);
    bar->RestoreStateFromINI();
    CMfcThreadComm comm;
    ScanWindow window(comm);
    comm.SetWnd(&window);
    std::thread([&] {
        comm.SetStatusBarText(1, QStringLiteral("Pos: +5mm, +1mm"));
        comm.SetStatusBarText(2, QStringLiteral("Amp: +61%"));
    }).join();
    ASSERT_TRUE(QTest::qWaitFor([&] { return bar->GetPaneText(2) == QStringLiteral("Amp: +61%"); }, 30000));
    EXPECT_EQ(CMfcStatusBar::GetStatusBarText(kPos), QStringLiteral("Pos: +5mm, +1mm")) << "pane 1 by index";
    CMfcStatusWnd* mirror = bar->GetMirror();
    ASSERT_NE(mirror, nullptr);
    EXPECT_EQ(mirror->GetTexts(), (QStringList{"Pos: +5mm, +1mm", "Amp: +61%"}));
    // The mirror grew to show every text whole.
    int wanted = 0;
    for (QLabel* label : mirror->findChildren<QLabel*>()) {
        EXPECT_TRUE(label->isVisible()) << label->text().toStdString();
        wanted += label->sizeHint().width();
    }
    EXPECT_GE(mirror->width(), wanted);

    // A bar replaced by a plain one takes its sink with it: the texts go to the new bar.
    auto* plain = new StatusBar(main);
    main->SetStatusBarWidget(plain);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    main->SetIndicators(set, 3);
    std::thread([&] { comm.SetStatusBarText(2, QStringLiteral("Amp: +9%")); }).join();
    ASSERT_TRUE(QTest::qWaitFor([&] { return plain->GetPaneText(2) == QStringLiteral("Amp: +9%"); }, 30000));
}

} // namespace
