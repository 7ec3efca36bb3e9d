// The menu, keys and tool bar that the main window shows follow the active child's template, with
// the frame's own when no child (or one without a resource) is active; status-bar panes take their
// width from their template text and their text from update-UI.
#include "platform/ChildFrame.h"
#include "platform/DocTemplate.h"
#include "platform/Document.h"
#include "platform/MainFrame.h"
#include "platform/MenuResource.h"
#include "platform/StatusBar.h"
#include "platform/StringTable.h"
#include "platform/View.h"
#include "platform/WinApp.h"
#include "testsupport/QtTestSupport.h"

#include <QAction>
#include <QFontMetrics>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QStatusBar>
#include <QToolBar>

#include <gtest/gtest.h>

#include <set>
#include <vector>

namespace {

// kNoRes gets a template but no registered menu resource, which makes its child the case that
// falls back to the frame's own.
constexpr UINT kFrameRes = 7001, kRes1 = 7002, kRes2 = 7003, kNoRes = 7004;
constexpr UINT kCmdFrame = 300, kCmdOne = 301, kCmdTwo = 302, kCmdKey = 303, kPane = 7100;

// The part before the newline is the status-bar prompt, the part after it the tooltip. The pane's
// string serves as the template for its width.
const StringTableRegistrar g_strings{{kPane, "Wide: 0000000000000000"}, {kCmdOne, "Do one thing\nOne"}};

// Makes the two registration methods public, so that a test can attach handlers to a view from
// outside.
struct TView : View {
    using View::onCommand;
    using View::onUpdateCommandUI;
};
struct TApp : WinApp {};

DocTemplate* makeTemplate(UINT id) {
    return new DocTemplate(
        id, "\nDoc\nDoc", [] { return new Document; }, [] { return new ChildFrame; },
        [] { return new TView; });
}

// The ids of the shown menu's entries, in order.
std::vector<UINT> shownMenu(MainFrame& main) {
    std::vector<UINT> ids;
    // Depth first: a submenu's entries take the place of the entry that opens it. Separators and
    // entries with id 0 are left out. The lambda has a std::function type because it calls itself.
    std::function<void(QMenu*)> walk = [&](QMenu* m) {
        for (QAction* a : m->actions()) {
            if (a->menu())
                walk(a->menu());
            else if (!a->isSeparator() && a->data().toUInt() != 0)
                ids.push_back(a->data().toUInt());
        }
    };
    for (QAction* top : main.menuBar()->actions())
        if (top->menu())
            walk(top->menu());
    return ids;
}

std::vector<UINT> shownToolBar(MainFrame& main) {
    std::vector<UINT> ids;
    // A separator becomes 0, the same mark the resource's tool bar list uses, so {kCmdFrame, 0,
    // kCmdOne} can be compared directly.
    for (QAction* a : main.toolBar()->actions())
        ids.push_back(a->isSeparator() ? 0 : a->data().toUInt());
    return ids;
}

// Runs what is queued, replaced bars and entries going included.
void settle() {
    // processEvents() does not by itself deliver the deletions that deleteLater() has queued, so
    // these are sent explicitly. Without the second call, replaced actions could still be children
    // of the main window and turn up in activeKeys().
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// The commands whose keys act now: key -> id.
std::map<QString, UINT> activeKeys(MainFrame& main) {
    std::map<QString, UINT> keys;
    // Searches the whole object tree below the window and not just the shown menu, so a leftover
    // action of a replaced menu would show up here as an extra key.
    for (QAction* a : main.findChildren<QAction*>()) {
        if (!a->shortcut().isEmpty() && a->data().toUInt() != 0)
            keys[a->shortcut().toString()] = a->data().toUInt();
    }
    return keys;
}

class WindowResources : public ::testing::Test {
protected:
    void SetUp() override {
        // Qt needs its application object before the first widget is built, so this comes before
        // the main window.
        testQtApp();
        // The three parts of a resource are the menu, the key table and the tool bar's command
        // ids. This one has no key table; its only key comes from the text after the tab.
        registerMenuResource(
            kFrameRes, {{MenuItem("&File", 0, {MenuItem("Frame\tCtrl+F", kCmdFrame)})}, {}, {kCmdFrame}});
        registerMenuResource(kRes1, {{MenuItem("&File", 0, {MenuItem("Frame\tCtrl+F", kCmdFrame)}),
                                      MenuItem("&One", 0, {MenuItem("One\tCtrl+1", kCmdOne)})},
                                     // Ctrl+1 again is the menu's; Esc is the table's own.
                                     {{QKeySequence("Ctrl+1"), kCmdKey}, {QKeySequence("Esc"), kCmdKey}},
                                     {kCmdFrame, 0, kCmdOne}});
        registerMenuResource(kRes2, {{MenuItem("&Two", 0, {MenuItem("Two", kCmdTwo)})}, {}, {kCmdTwo}});
        app = new TApp;
        main = new MainFrame;
        app->m_pMainWnd = main;
        // The order fixes the argument of open(): 0 is kRes1, 1 is kRes2 and 2 is kNoRes.
        for (UINT id : {kRes1, kRes2, kNoRes}) {
            templates.push_back(makeTemplate(id));
            app->AddDocTemplate(templates.back());
        }
        ASSERT_TRUE(main->LoadMenuResource(kFrameRes));
        main->show();
    }
    void TearDown() override {
        // The window goes first, while the application object whose m_pMainWnd points to it still
        // exists.
        delete main;
        delete app;
    }
    ChildFrame* open(int templateIndex) {
        // The new child is read back as the active one, so the helper relies on opening a document
        // activating its window. It returns null when no document was opened.
        Document* doc = templates[size_t(templateIndex)]->OpenDocumentFile(QString());
        return doc ? main->MDIGetActive() : nullptr;
    }
    TApp* app = nullptr;
    MainFrame* main = nullptr;
    std::vector<DocTemplate*> templates;
};

TEST_F(WindowResources, TheShownMenuKeysAndToolBarFollowTheActiveChild) {
    EXPECT_FALSE(main->LoadMenuResource(9999)) << "no such resource";
    ChildFrame* one = open(0);
    ChildFrame* two = open(1);
    ChildFrame* none = open(2);
    ASSERT_TRUE(one && two && none);
    struct Case {
        ChildFrame* active;
        UINT resource;
        std::vector<UINT> menu;
        std::vector<UINT> toolbar;
        std::map<QString, UINT> keys;
    };
    // The first child comes back as the last row, so its menu, tool bar and keys must be restored
    // after two other sets and not just built once. Its table also binds Ctrl+1 to kCmdKey, yet
    // kCmdOne is expected, since the menu's key wins.
    const std::vector<Case> cases{
        {one,
         kRes1,
         {kCmdFrame, kCmdOne},
         {kCmdFrame, 0, kCmdOne},
         {{"Ctrl+F", kCmdFrame}, {"Ctrl+1", kCmdOne}, {"Esc", kCmdKey}}},
        {two, kRes2, {kCmdTwo}, {kCmdTwo}, {}},
        {none, kFrameRes, {kCmdFrame}, {kCmdFrame}, {{"Ctrl+F", kCmdFrame}}},
        {one,
         kRes1,
         {kCmdFrame, kCmdOne},
         {kCmdFrame, 0, kCmdOne},
         {{"Ctrl+F", kCmdFrame}, {"Ctrl+1", kCmdOne}, {"Esc", kCmdKey}}},
    };
    for (const Case& c : cases) {
        main->MDIActivate(c.active);
        // Replaced actions must be gone before the lists are read, or the old keys would be
        // counted with the new.
        settle();
        EXPECT_EQ(main->GetShownResourceId(), c.resource);
        EXPECT_EQ(shownMenu(*main), c.menu) << c.resource;
        EXPECT_EQ(shownToolBar(*main), c.toolbar) << c.resource;
        EXPECT_EQ(activeKeys(*main), c.keys) << c.resource;
    }
    // A button carries its command's prompt; the route runs it like the menu entry.
    main->MDIActivate(one);
    // With this child active the tool bar ends in kCmdOne, whose string supplies both texts
    // checked below.
    QAction* button = main->toolBar()->actions().last();
    EXPECT_EQ(button->toolTip(), "One");
    EXPECT_EQ(button->statusTip(), "Do one thing");
    // The last child going shows the frame's own again.
    for (ChildFrame* f : {one, two, none})
        f->GetActiveDocument()->OnCloseDocument();
    settle();
    EXPECT_EQ(main->GetShownResourceId(), kFrameRes);
    EXPECT_EQ(shownMenu(*main), std::vector<UINT>{kCmdFrame});
}

TEST_F(WindowResources, AMenuCommandThatClosesItsChildRunsToTheEnd) {
    // The command of an entry of the shown menu closes the window whose menu it is: the menu is
    // replaced while its entry still runs.
    ChildFrame* one = open(0);
    ASSERT_NE(one, nullptr);
    // The cast holds because makeTemplate() gives every template a factory that builds a TView.
    auto* view = static_cast<TView*>(one->GetActiveView());
    bool ran = false;
    view->onCommand(kCmdOne, [&] {
        one->GetActiveDocument()->OnCloseDocument();
        ran = true;
    });
    // value(0) yields null for an empty list, where indexing would be out of range.
    QAction* entry = main->actionsFor(kCmdOne).value(0);
    ASSERT_NE(entry, nullptr);
    // trigger() runs the handler before it returns, so the child closes while its own entry is
    // still on the call stack. The entry has to outlive that call. The flag is set after the
    // close, so it also proves that the handler got past it.
    entry->trigger();
    EXPECT_TRUE(ran);
    // Only once the queued deletions have run can the child's entries be expected to be gone.
    settle();
    EXPECT_EQ(main->GetShownResourceId(), kFrameRes);
    EXPECT_TRUE(main->actionsFor(kCmdOne).isEmpty());
}

TEST_F(WindowResources, AMaximisedChildKeepsItsWindowButtonsInTheNewMenuBar) {
    ChildFrame* one = open(0);
    ChildFrame* two = open(1);
    ASSERT_TRUE(one && two);
    // The second child was opened last and is already active, so the first round maximises without
    // a switch. The second round then changes the active child, and with it the menu, while a
    // maximised window exists.
    for (ChildFrame* f : {two, one}) {
        main->MDIActivate(f);
        f->showMaximized();
        settle();
        SCOPED_TRACE(f == one ? "one" : "two");
        ASSERT_TRUE(f->isMaximized());
        // Qt puts the buttons of a maximised sub-window into the menu bar's corner, so a bar that
        // is replaced or refilled must end up with them again.
        EXPECT_NE(main->menuBar()->cornerWidget(Qt::TopRightCorner), nullptr)
            << "no restore and close buttons for the maximised window";
    }
}

TEST_F(WindowResources, ViewTogglesHideAndShowTheBars) {
    struct Case {
        UINT id;
        std::function<QWidget*()> bar;
    };
    // Each bar is fetched through a function at every check, so no pointer is kept across a
    // command that might replace it.
    const std::vector<Case> cases{{ID_VIEW_TOOLBAR, [&] { return main->toolBar(); }},
                                  {ID_VIEW_STATUS_BAR, [&] { return main->GetStatusBarWidget(); }}};
    for (const Case& c : cases) {
        ASSERT_FALSE(c.bar()->isHidden()) << c.id;
        // The same command is sent twice: the first hides the bar, the second shows it again, and
        // the check mark must follow each time. isHidden() reports the bar's own state, whatever
        // its parents' visibility.
        for (bool shown : {false, true}) {
            EXPECT_TRUE(main->routeCommand(c.id));
            EXPECT_EQ(!c.bar()->isHidden(), shown) << c.id;
            CmdUI ui(c.id);
            main->updateCommandUI(ui);
            EXPECT_EQ(ui.m_nCheck, shown ? 1 : 0) << c.id;
        }
    }
}

TEST_F(WindowResources, PanesAreAsWideAsTheirTemplateAndTakeTheirTextFromUpdateUI) {
    ChildFrame* one = open(0);
    ASSERT_NE(one, nullptr);
    // Id 0 is the message pane at index 0, which puts kPane at index 1 and the caps indicator at
    // index 2.
    const UINT ids[] = {0, kPane, ID_INDICATOR_CAPS};
    main->SetIndicators(ids, 3);
    StatusBar* bar = main->GetStatusBarWidget();
    ASSERT_EQ(bar->CommandToIndex(kPane), 1);
    // Measured in the label's own font, because another font would give a different width for the
    // same template.
    const QFontMetrics fm(bar->paneLabel(1)->font());
    EXPECT_GE(bar->paneLabel(1)->minimumWidth(), fm.horizontalAdvance(loadString(kPane)));
    EXPECT_EQ(bar->CommandToIndex(4242), -1);

    auto* view = static_cast<TView*>(one->GetActiveView());
    bool enabled = true;
    // The flag is captured by reference, so changing it below alters what the next update does
    // without registering the handler again.
    view->onUpdateCommandUI(kPane, [&](CmdUI* ui) {
        ui->Enable(enabled);
        if (enabled)
            ui->SetText("Wide: 42");
    });
    // The idle update is called directly, so the test need not wait for the event loop to become
    // idle.
    main->OnIdleUpdateCmdUI();
    EXPECT_EQ(bar->GetPaneText(1), "Wide: 42");
    EXPECT_EQ(bar->GetPaneText(2), "CAP") << "a pane without a handler keeps its text";
    // While disabled the handler sets no text, so the empty pane results from Enable(false) alone
    // and not from an empty SetText().
    enabled = false;
    main->OnIdleUpdateCmdUI();
    EXPECT_EQ(bar->GetPaneText(1), "") << "a disabled pane shows nothing";

    // Colours: a pane's own, then the bar's again.
    bar->SetPaneColour(1, RGB(255, 255, 0));
    EXPECT_EQ(bar->GetPaneColour(1), RGB(255, 255, 0));
    EXPECT_EQ(bar->paneLabel(1)->palette().color(QPalette::Window), QColor(255, 255, 0));
    // The default colour turns the label's own fill off, which lets the bar's background show
    // through again.
    bar->SetPaneColour(1, kDefaultPaneColour);
    EXPECT_FALSE(bar->paneLabel(1)->autoFillBackground());

    // A view's own panes last until the active child changes; then the frame's return. The message
    // stays through both.
    main->SetMessageText("Reading the scan");
    const UINT viewSet[] = {0, kPane};
    bar->SetIndicators(viewSet, 2);
    EXPECT_EQ(bar->GetPaneText(0), "Reading the scan");
    // Opening a child of another template changes the active child, and that switch brings the
    // frame's three panes back in place of the two set above.
    ChildFrame* two = open(1);
    ASSERT_NE(two, nullptr);
    EXPECT_EQ(bar->GetIndicators(), (std::vector<UINT>{0, kPane, ID_INDICATOR_CAPS}));
    EXPECT_EQ(bar->GetPaneText(0), "Reading the scan");
}

TEST_F(WindowResources, TheWindowMenuListsTheOpenWindowsAndActivatesTheChosenOne) {
    constexpr UINT kWindowRes = 7005;
    registerMenuResource(kWindowRes, {{MenuItem("&Window", 0,
                                                {MenuItem("&Cascade", ID_WINDOW_CASCADE),
                                                 MenuItem("&Tile", ID_WINDOW_TILE_HORZ)})},
                                      {},
                                      {}});
    ASSERT_TRUE(main->LoadMenuResource(kWindowRes));
    // The resource has a single top-level menu, so the first one is the window menu. The children
    // opened below use the template without a resource, so this frame menu stays shown.
    QMenu* window = main->menuBar()->actions().front()->menu();
    ASSERT_NE(window, nullptr);
    auto listed = [&] {
        // The list is brought up to date when the menu is about to open, so the signal is emitted
        // by hand and no popup is needed.
        emit window->aboutToShow();
        QStringList entries;
        for (QAction* a : window->actions()) {
            const UINT id = a->data().toUInt();
            // The id range picks out the window entries and leaves Cascade and Tile aside.
            if (id >= ID_WINDOW_FIRST_CHILD && id <= ID_WINDOW_LAST_CHILD)
                entries << (a->isChecked() ? "[x] " : "[ ] ") + a->text();
        }
        return entries;
    };
    EXPECT_EQ(listed(), QStringList()) << "no window, no list";
    std::vector<ChildFrame*> frames;
    for (const char* title : {"Alpha", "B&C", "Gamma"}) {
        frames.push_back(open(2));
        ASSERT_NE(frames.back(), nullptr);
        frames.back()->GetActiveDocument()->SetTitle(title);
        // The document's new title has to reach its frame, since the list names the windows.
        frames.back()->OnUpdateFrameTitle(TRUE);
    }
    settle();
    // The ampersand before the number makes the digit the entry's access key. One inside a title
    // is doubled, so B&C becomes B&&C and shows a plain ampersand. Gamma is checked as the window
    // opened last.
    EXPECT_EQ(listed(), (QStringList{"[ ] &1 Alpha", "[ ] &2 B&&C", "[x] &3 Gamma"}));
    // Choosing an entry activates its window, which the list then checks; opening it again
    // does not repeat the entries.
    for (QAction* a : window->actions()) {
        if (a->data().toUInt() == ID_WINDOW_FIRST_CHILD)
            a->trigger();
    }
    settle();
    EXPECT_EQ(main->MDIGetActive(), frames[0]);
    EXPECT_EQ(listed(), (QStringList{"[x] &1 Alpha", "[ ] &2 B&&C", "[ ] &3 Gamma"}));
    frames[1]->GetActiveDocument()->OnCloseDocument();
    settle();
    // Numbers follow the position in the list, so Gamma moves from 3 to 2 when the window before
    // it closes.
    EXPECT_EQ(listed(), (QStringList{"[x] &1 Alpha", "[ ] &2 Gamma"}));
}

TEST_F(WindowResources, TilingBesideAFixedSizeWindowKeepsTheFrameOnTheScreen) {
    const QSize available = main->screen()->availableGeometry().size();
    // Starting at half the screen leaves the frame room to grow, so the checks below test the
    // limit and not the starting size.
    main->resize(available.width() / 2, available.height() / 2);
    ChildFrame* fixed = open(2);
    ChildFrame* other = open(2);
    ASSERT_TRUE(fixed && other);
    // Wider than the screen's half: side by side the two need more than the screen.
    fixed->setFixedSize(available.width() * 3 / 4, available.height() / 3);
    settle();
    main->routeCommand(ID_WINDOW_TILE_HORZ);
    // Handling one layout change can post another, so several rounds are run before the sizes are
    // read.
    for (int i = 0; i < 5; ++i)
        settle();
    EXPECT_LE(main->frameGeometry().width(), available.width());
    EXPECT_LE(main->frameGeometry().height(), available.height());
    // The status bar lies inside the window, its right-hand end included.
    EXPECT_TRUE(main->statusBar()->isVisible());
    // Both sides use QRect's inclusive right(), so equality means that the bar ends exactly at the
    // window's edge.
    EXPECT_LE(main->statusBar()->geometry().right(), main->rect().right());
    EXPECT_LE(main->statusBar()->geometry().bottom(), main->rect().bottom());
    // A fixed-size window as high as the screen beside another: the frame's panes stay within it too.
    fixed->setFixedSize(available.width() / 3, available.height());
    main->routeCommand(ID_WINDOW_TILE_HORZ);
    for (int i = 0; i < 5; ++i)
        settle();
    EXPECT_LE(main->frameGeometry().height(), available.height());
    EXPECT_LE(main->statusBar()->geometry().bottom(), main->rect().bottom());
}

// Width and height are limited separately, without keeping the proportions: 2600 x 600 on 1920 x
// 1040 becomes 1920 x 600. A default QSize is -1 x -1, so a plain minimum would turn the unknown
// screen into a negative frame size.
TEST(FrameSizeRule, TheFrameNeverGrowsBeyondTheAvailableScreen) {
    const struct {
        QSize wanted, available, bounded;
    } cases[] = {
        {{800, 600}, {1920, 1040}, {800, 600}},   // fits: unchanged
        {{2600, 600}, {1920, 1040}, {1920, 600}}, // too wide
        {{800, 1500}, {1920, 1040}, {800, 1040}}, // too high
        {{3000, 2000}, {1920, 1040}, {1920, 1040}},
        {{800, 600}, {}, {800, 600}}, // no screen known: left alone
    };
    for (const auto& c : cases)
        EXPECT_EQ(MainFrame::boundedFrameSize(c.wanted, c.available), c.bounded) << c.wanted.width();
}

TEST(MenuResourceRules, KeysComeFromTheMenuFirstThenTheTable) {
    MenuResource r{{MenuItem("&A", 0,
                             {MenuItem("One\tCtrl+1", 1), MenuItem(),
                              MenuItem("Sub", 0, {MenuItem("Two\tF2", 2)}), MenuItem("Three", 3)})},
                   {{QKeySequence("F2"), 9}, {QKeySequence("P"), 4}},
                   {}};
    // Parents with id 0 and the blank MenuItem() give no command, and the submenu's entry keeps
    // its place between its neighbours.
    EXPECT_EQ(menuCommands(r.menu), (std::vector<UINT>{1, 2, 3}));
    std::vector<std::pair<QString, UINT>> keys;
    for (const Accelerator& k : resourceKeys(r))
        keys.emplace_back(k.key.toString(), k.id);
    // F2 stands in both places: the menu's command 2 wins and the table's 9 is dropped. P is only
    // in the table, so it follows the menu's keys.
    EXPECT_EQ(keys, (std::vector<std::pair<QString, UINT>>{{"Ctrl+1", 1}, {"F2", 2}, {"P", 4}}));
    // Prompts: status text and tooltip, or the one text for both.
    EXPECT_EQ(commandStatusText(301), "Do one thing");
    EXPECT_EQ(commandToolTip(301), "One");
    EXPECT_EQ(commandStatusText(ID_FILE_OPEN), "Open an existing document");
    // An id without a string gives an empty text.
    EXPECT_EQ(commandToolTip(4243), "");
}

} // namespace
