// Command routing through view, document, template, child frame, main frame and application, and
// the update-UI rules of menus and accelerators.
#include "platform/ChildFrame.h"
#include "platform/DocTemplate.h"
#include "platform/Document.h"
#include "platform/MainFrame.h"
#include "platform/View.h"
#include "platform/WinApp.h"
#include "testsupport/QtTestSupport.h"

#include <QAction>
#include <QMdiArea>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {
// Checks which object answers a command and in what order. The fixture builds an application, a
// main frame and one open document, and every level registers handlers that append that level's
// name to the shared g_log. The tests then send an id, directly or as a posted message, and read
// from g_log who answered; the update test reads the state of menu actions instead. SetUp clears
// g_log because it outlives each test.
std::vector<std::string> g_log;

// Each level of the route handles the ids from 100 up to 100 + its level, so id 100 + n is first
// handled at level n.
constexpr UINT kBase = 100;
// The values follow the route from the innermost object outwards and index kNames, so both lists
// must keep the same order. kLevels is 6, which makes id 106 the first one without a handler.
enum Level { kView, kDoc, kTemplate, kFrame, kMain, kApp, kLevels };
const char* kNames[] = {"view", "doc", "template", "frame", "main", "app"};

template <class T> void handleLevel(T* target, int level) {
    for (int id = 0; id <= level; ++id)
        target->onCommand(kBase + id, [level] { g_log.push_back(kNames[level]); });
}

struct TApp : WinApp {
    using WinApp::onCommand;
    using WinApp::onUpdateCommandUI;
};
struct TDoc : Document {
    using Document::onCommand;
    TDoc() { handleLevel(this, kDoc); }
};
struct TView : View {
    using View::onCommand;
    using View::onUpdateCommandUI;
    TView() { handleLevel(this, kView); }
};
struct TFrame : ChildFrame {
    using ChildFrame::onCommand;
    using ChildFrame::onUpdateCommandUI;
    TFrame() { handleLevel(this, kFrame); }
};
struct TTemplate : DocTemplate {
    using DocTemplate::onCommand;
    TTemplate()
        : DocTemplate(
              1, "\nDoc\nDoc\nDoc files (*.doc)\n.DOC", [] { return new TDoc; }, [] { return new TFrame; },
              [] { return new TView; }) {
        handleLevel(this, kTemplate);
    }
};
struct TMain : MainFrame {
    using MainFrame::onCommand;
    using MainFrame::onUpdateCommandUI;
};

class Routing : public ::testing::Test {
protected:
    void SetUp() override {
        testQtApp();
        g_log.clear();
        app = new TApp;
        handleLevel(app, kApp);
        main = new TMain;
        handleLevel(main, kMain);
        app->m_pMainWnd = main;
        tmpl = new TTemplate;
        app->AddDocTemplate(tmpl);
        main->show();
        doc = tmpl->OpenDocumentFile(QString());
        ASSERT_NE(doc, nullptr);
        // The cast holds because the template's factory makes each frame a TFrame; the view below
        // is a TView for the same reason.
        frame = static_cast<TFrame*>(main->MDIGetActive());
        ASSERT_NE(frame, nullptr);
        view = static_cast<TView*>(frame->GetActiveView());
    }
    void TearDown() override {
        delete main;
        delete app;
    }
    TApp* app = nullptr;
    TMain* main = nullptr;
    TTemplate* tmpl = nullptr;
    Document* doc = nullptr;
    TFrame* frame = nullptr;
    TView* view = nullptr;
};

// Id 102, for example, is unknown to view and document but handled by template, frame, main and
// app. Exactly one entry, "template", shows both the order and that the first handler ends the
// route.
TEST_F(Routing, EachLevelIsAskedInTurn) {
    for (int level = 0; level < kLevels; ++level) {
        g_log.clear();
        EXPECT_TRUE(main->routeCommand(kBase + level));
        ASSERT_EQ(g_log.size(), 1u) << level;
        EXPECT_EQ(g_log[0], kNames[level]);
    }
    g_log.clear();
    EXPECT_FALSE(main->OnCmdMsg(kBase + kLevels, CN_COMMAND, nullptr));
    EXPECT_TRUE(g_log.empty());
}

TEST_F(Routing, PostedCommandsTakeTheWindowsRoute) {
    // A command posted to the view goes through the view and its document only.
    postMessage(view, WM_COMMAND, kBase + kDoc);
    // Id 104 is handled only by main and app, which a command posted to the view does not reach,
    // so it must leave no entry.
    postMessage(view, WM_COMMAND, kBase + kMain);
    postMessage(main, WM_COMMAND, kBase + kFrame);
    ASSERT_TRUE(waitUntil([] { return g_log.size() >= 2; }));
    // The wait ends at two entries; one more pass over the event queue lets an unwanted third
    // entry show up.
    QCoreApplication::processEvents();
    EXPECT_EQ(g_log, (std::vector<std::string>{"doc", "frame"}));
}

TEST_F(Routing, UpdateHandlersSetActionState) {
    constexpr UINT kDisabled = 200, kNoHandler = 201, kAppOnly = 202, kChecked = 203, kContinue = 204;
    main->buildMenuBar({{"&File",
                         0,
                         {{"Disabled\tCtrl+D", kDisabled},
                          {"None", kNoHandler},
                          {},
                          {"App", kAppOnly},
                          {"Checked", kChecked},
                          {"Continue", kContinue}}}});
    bool viewRan = false;
    // The command handler sits in the view and the update handler in the frame, so the two are
    // looked up separately along the route.
    view->onCommand(kDisabled, [&] { viewRan = true; });
    frame->onUpdateCommandUI(kDisabled, [](CmdUI* ui) { ui->Enable(FALSE); });
    app->onCommand(kAppOnly, [] {});
    view->onUpdateCommandUI(kChecked, [](CmdUI* ui) {
        ui->SetCheck(1);
        ui->SetText("Now checked");
    });
    bool mainUpdated = false;
    // ContinueRouting passes the update on, so main's handler below must run as well.
    view->onUpdateCommandUI(kContinue, [](CmdUI* ui) { ui->ContinueRouting(); });
    main->onUpdateCommandUI(kContinue, [&](CmdUI* ui) {
        mainUpdated = true;
        ui->Enable(TRUE);
    });

    main->OnIdleUpdateCmdUI();
    auto action = [&](UINT id) { return main->actionsFor(id).value(0); };
    ASSERT_NE(action(kDisabled), nullptr);
    EXPECT_EQ(action(kDisabled)->shortcut(), QKeySequence("Ctrl+D"));
    EXPECT_FALSE(action(kDisabled)->isEnabled());
    EXPECT_FALSE(action(kNoHandler)->isEnabled());
    EXPECT_TRUE(action(kAppOnly)->isEnabled());
    EXPECT_TRUE(action(kChecked)->isChecked());
    EXPECT_EQ(action(kChecked)->text(), "Now checked");
    EXPECT_TRUE(mainUpdated);

    // A command that its update disables is not run, even by an accelerator.
    main->setAccelerators({{QKeySequence("F9"), kDisabled}});
    // TRUE means that the id was claimed, not that its handler ran, which is why viewRan is
    // checked too.
    EXPECT_TRUE(main->routeCommand(kDisabled));
    EXPECT_FALSE(viewRan);
    frame->onUpdateCommandUI(kDisabled, [](CmdUI* ui) { ui->Enable(TRUE); });
    main->routeCommand(kDisabled);
    EXPECT_TRUE(viewRan);
}

TEST_F(Routing, ClosedFrameLeavesTheRoute) {
    EXPECT_EQ(main->GetActiveDocument(), doc);
    frame->close(); // unmodified: closes without a question
    EXPECT_EQ(tmpl->documents().size(), 0);
    EXPECT_EQ(main->MDIGetActive(), nullptr);
    g_log.clear();
    // Id 100 has a handler at every level. With the document closed, view, document, template and
    // frame drop out, so main is the first to answer even though the template object still exists.
    EXPECT_TRUE(main->routeCommand(kBase + kView + 0));
    EXPECT_EQ(g_log, (std::vector<std::string>{"main"}));
}
} // namespace
