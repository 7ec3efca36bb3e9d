// The application base: idle processing from the event loop, the loop's end and exit code, start-up
// failure, modal-loop idle, and the command line.
#include "platform/MainFrame.h"
#include "platform/Profile.h"
#include "platform/RegisteredMessage.h"
#include "platform/WinApp.h"
#include "testsupport/QtTestSupport.h"

#include <QDialog>
#include <QPointer>
#include <QTimer>

#include <gtest/gtest.h>

#include <vector>

namespace {
struct IdleApp : WinApp {
    std::vector<LONG> counts;
    LONG more = 2; // answers TRUE below this count
    BOOL OnIdle(LONG count) override {
        counts.push_back(count);
        // The base still does its idle work, but its answer is dropped. With more at 2, counts 0
        // and 1 ask for another call and count 2 ends the round, which gives the 0, 1, 2 expected
        // below.
        WinApp::OnIdle(count);
        return count < more;
    }
};

TEST(WinAppIdle, CountsRiseUntilFalseAndRestartAfterAnEvent) {
    testQtApp();
    IdleApp app;
    EXPECT_EQ(WinApp::instance(), &app);
    ASSERT_TRUE(waitUntil([&] { return app.counts.size() >= 3; }));
    EXPECT_EQ(app.counts, (std::vector<LONG>{0, 1, 2}));
    // Resting: a quiet loop makes no further calls (a posted event is what wakes it).
    app.counts.clear();
    QObject target;
    // The queue takes over the event and deletes it. Handling it ends the rest, and counting
    // starts again at 0.
    QCoreApplication::postEvent(&target, new QEvent(QEvent::User));
    ASSERT_TRUE(waitUntil([&] { return app.counts.size() >= 3; }));
    EXPECT_EQ(app.counts, (std::vector<LONG>{0, 1, 2}));
}

struct LoopApp : WinApp {
    bool initOk = true;
    int exitCalls = 0;
    QPointer<MainFrame> frame;
    // The window is made and shown even when start-up is going to fail, so the failing case has
    // something to destroy.
    BOOL InitInstance() override {
        frame = new MainFrame;
        m_pMainWnd = frame;
        frame->show();
        return initOk;
    }
    int ExitInstance() override {
        ++exitCalls;
        // The offset makes the exit code differ from a plain 0, so a result of 40 shows that this
        // method's answer was used.
        return WinApp::ExitInstance() + 40;
    }
};

TEST(WinAppLoop, ClosingTheMainWindowEndsRunWithExitInstancesCode) {
    testQtApp();
    LoopApp app;
    // The frame does not exist yet. The timer fires only once the loop is running, and the pointer
    // is read at that time.
    QTimer::singleShot(0, [&] { app.frame->close(); });
    EXPECT_EQ(app.winMain(), 40);
    EXPECT_EQ(app.exitCalls, 1);
    EXPECT_EQ(app.m_pMainWnd, nullptr);
    // The closed window is deleted later, through the event queue, and the loop has already ended,
    // so the deletion is carried out here.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(app.frame.isNull());
}

TEST(WinAppLoop, FailedStartUpDestroysTheMainWindowAndRunsNoLoop) {
    testQtApp();
    LoopApp app;
    app.initOk = false;
    EXPECT_EQ(app.winMain(), 40);
    EXPECT_EQ(app.exitCalls, 1);
    // No deferred deletions are pushed through first: after a failed start the window must already
    // be gone when winMain returns.
    EXPECT_TRUE(app.frame.isNull());
}

struct IdleFrame : MainFrame {
    int enterIdle = 0;
    QWidget* modal = nullptr;
    void OnEnterIdle(UINT why, QWidget* who) override {
        if (why == MSGF_DIALOGBOX) {
            ++enterIdle;
            modal = who;
            // Ends the dialog from within its own idle call. Nothing else closes it, so exec()
            // would not return if this call never came.
            if (auto* d = qobject_cast<QDialog*>(who))
                d->reject();
        }
    }
};

TEST(WinAppIdle, ModalLoopGoesToTheFramesEnterIdle) {
    testQtApp();
    IdleApp app;
    auto* frame = new IdleFrame;
    app.m_pMainWnd = frame;
    frame->show();
    {
        QDialog dialog(frame);
        EXPECT_EQ(dialog.exec(), QDialog::Rejected);
        EXPECT_GE(frame->enterIdle, 1);
        EXPECT_EQ(frame->modal, &dialog);
    }
    delete frame;
}

TEST(WinAppCommandLine, ArgumentsAndRawText) {
    testQtApp();
    WinApp app("Vaxo");
    EXPECT_EQ(app.appName(), "Vaxo");
    app.setArguments({"/r", "/home/a b/scan.scn", "Report"});
    // Only the argument that holds a blank is put in quotes; the others are joined with single
    // blanks.
    EXPECT_EQ(app.commandLine(), "/r \"/home/a b/scan.scn\" Report");
    EXPECT_EQ(app.arguments().size(), 3);
    // The list holds two entries, newest first. It goes from /a to /b /a, then /a /b when /a is
    // used again, and /c pushes out /b.
    app.LoadStdProfileSettings(2);
    app.AddToRecentFileList("/a");
    app.AddToRecentFileList("/b");
    app.AddToRecentFileList("/a");
    app.AddToRecentFileList("/c");
    EXPECT_EQ(app.recentFiles(), (QStringList{"/c", "/a"}));
}

TEST(WinAppRecentFiles, KeptInTheProfileAcrossRuns) {
    testQtApp();
    // The list is kept on disk, so entries from an earlier run are removed before the test and its
    // own are removed at the end.
    Profile::deleteSection("Recent File List");
    {
        WinApp unloaded("Vaxo");
        unloaded.AddToRecentFileList("/x"); // a program that never loaded the list leaves it alone
    }
    EXPECT_TRUE(Profile::getString("Recent File List", "File1").isEmpty());
    {
        WinApp first("Vaxo");
        first.LoadStdProfileSettings(3);
        // Four names go into a list of three, so /a drops out. File1 is the newest, which leaves
        // /d, /c and /b as File1 to File3.
        for (const char* p : {"/a", "/b", "/c", "/d"})
            first.AddToRecentFileList(p);
    }
    EXPECT_EQ(Profile::getString("Recent File List", "File1"), "/d");
    EXPECT_EQ(Profile::getString("Recent File List", "File3"), "/b");
    EXPECT_TRUE(Profile::getString("Recent File List", "File4").isEmpty());
    {
        WinApp next("Vaxo");
        next.LoadStdProfileSettings(3);
        EXPECT_EQ(next.recentFiles(), (QStringList{"/d", "/c", "/b"}));
        // A name already in the list moves to the front and is not entered twice, so nothing drops
        // out.
        next.AddToRecentFileList("/b");
        EXPECT_EQ(next.recentFiles(), (QStringList{"/b", "/d", "/c"}));
    }
    {
        WinApp shorter("Vaxo");
        // A smaller limit keeps the newest entries of the stored list, here two of the three.
        shorter.LoadStdProfileSettings(2);
        EXPECT_EQ(shorter.recentFiles(), (QStringList{"/b", "/d"}));
    }
    Profile::deleteSection("Recent File List");
}
} // namespace
