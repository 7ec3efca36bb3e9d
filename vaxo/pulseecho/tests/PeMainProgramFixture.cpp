/*
 * Runs the whole application inside a test, with its profile reset before and removed after. SetUp
 * prepares the profile, open then builds the application and returns the active view, and TearDown
 * closes the documents before it deletes the main window and, last, the application.
 */
#include "PeMainProgramFixture.h"

#include "platform/ChildFrame.h"
#include "platform/Profile.h"
#include "testsupport/QtTestSupport.h"

#include <QFile>

void PeMainProgram::SetUp() {
    testQtApp();
    ASSERT_TRUE(dir.isValid());
    QFile::remove(Profile::path());
    Profile::writeInt("Settings", "RegisterFileTypes", 0);
}

void PeMainProgram::TearDown() {
    // The application is null in a test that never called open.
    if (app) {
        app->CloseAllDocuments(TRUE);
        delete app->m_pMainWnd;
        app.reset();
    }
    QFile::remove(Profile::path());
}

CPulseEchoView* PeMainProgram::open(const QString& file, const QStringList& switches) {
    app = std::make_unique<CVAXOApp>();
    app->setArguments(QStringList{QStringLiteral("/offline")} + switches + QStringList{file});
    if (!app->InitInstance())
        return nullptr;
    frame = dynamic_cast<CMainFrame*>(app->m_pMainWnd);
    if (!frame)
        return nullptr;
    frame->resize(1000, 800);
    auto* view = dynamic_cast<CPulseEchoView*>(frame->GetActiveView());
    if (view) {
        view->GetParentFrame()->resize(900, 700);
        // Waits at most 2000 ms for the resize to reach the view, which is returned either way.
        waitUntil([&] { return view->width() > 600; }, 2000);
    }
    return view;
}
