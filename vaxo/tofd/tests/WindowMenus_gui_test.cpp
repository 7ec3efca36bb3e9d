// The main program's windows, offscreen: a settings window, a TOFD view and then no window show
// their own template's menu, keys and tool bar; every entry of each shown menu reaches a handler
// along the command route, the application's and the main window's commands are in each, and every
// tool-bar button is an entry of the menu it stands with. Ctrl+P prints a settings window, and its
// Print Preview entry opens the preview.
#include "TofdAppTestBase.h"
#include "TofdScanFixture.h"
#include "testsupport/QtTestSupport.h"

#include "tofd/CTofdView.h"

#include "shell/CMainFrame.h"
#include "shell/CVAXOApp.h"
#include "shell/ScanStart.h"
#include "shell/VaxoMenus.h"

#include "setora/framework/CCfgApp.h"
#include "setora/framework/CCfgMainFrame.h"
#include "setora/framework/CCfgView.h"

#include "platform/ChildFrame.h"
#include "platform/Document.h"
#include "platform/PrintDialog.h"
#include "platform/PrintPreview.h"
#include "platform/StatusBar.h"

#include <QAction>
#include <QFontMetrics>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QPrinter>
#include <QProcess>
#include <QTest>
#include <QToolBar>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <set>

namespace {

QApplication* const qt = unattendedTestQtApp();

void settle() {
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// The shown menu's command entries, each with its top-level menu.
std::vector<std::pair<QAction*, QMenu*>> shownEntries(MainFrame& frame) {
    std::vector<std::pair<QAction*, QMenu*>> entries;
    for (QAction* top : frame.menuBar()->actions()) {
        std::function<void(QMenu*)> walk = [&](QMenu* m) {
            for (QAction* a : m->actions()) {
                if (a->menu())
                    walk(a->menu());
                else if (!a->isSeparator() && a->isVisible() && a->data().toUInt() != 0)
                    entries.emplace_back(a, top->menu());
            }
        };
        if (top->menu())
            walk(top->menu());
    }
    return entries;
}

QAction* entryFor(MainFrame& frame, UINT id) {
    for (auto& [action, menu] : shownEntries(frame))
        if (action->data().toUInt() == id)
            return action;
    return nullptr;
}

class WindowMenusTest : public TofdAppTestBase {
protected:
    void SetUp() override {
        TofdAppTestBase::SetUp();
        Profile::writeInt("Settings", "RegisterFileTypes", 0);
        CUTContext setup;
        setup.SetupDefaults(UT_TOFD);
        setFile = path("weld.set");
        ASSERT_TRUE(setup.Save(setFile));
        scanFile = path("weld.scn");
        ASSERT_TRUE(tofdtest::writeScanFile(tofdtest::makeContext(40, 30), scanFile));
        app = std::make_unique<CVAXOApp>();
        app->setArguments({QStringLiteral("/offline"), setFile});
        ASSERT_TRUE(app->InitInstance());
        frame = dynamic_cast<CMainFrame*>(app->m_pMainWnd);
        ASSERT_NE(frame, nullptr);
        settings = frame->GetActiveView();
        ASSERT_NE(dynamic_cast<CCfgView*>(settings), nullptr);
        ASSERT_NE(app->OpenDocumentFile(scanFile), nullptr);
        tofd = dynamic_cast<CTofdView*>(frame->GetActiveView());
        ASSERT_NE(tofd, nullptr);
    }
    CMainFrame* frame = nullptr;
    View* settings = nullptr;
    CTofdView* tofd = nullptr;
    QString setFile, scanFile;
};

TEST_F(WindowMenusTest, EachWindowShowsItsTemplatesMenuWhoseEntriesAllReachAHandler) {
    // The application's and the main window's commands, wanted in every shown menu.
    const std::vector<UINT> everywhere{
        ID_FILE_NEW,       ID_FILE_OPEN,     ID_FILE_IMPORT_SETUP, ID_FILE_DIAGNOSTICS, ID_APP_EXIT,
        ID_SCAN_START,     ID_FLOATING_INFO, ID_MDI_TABS,          ID_VIEW_TOOLBAR,     ID_VIEW_STATUS_BAR,
        ID_VIEW_ASCAN_BAR, ID_ASCAN_RESET,   ID_WINDOW_CASCADE,    ID_WINDOW_TILE_HORZ};
    struct Case {
        const char* name;
        std::function<void()> activate;
        UINT resource;
        std::vector<UINT> own; // the window's own commands
    };
    const std::vector<Case> cases{
        {"settings",
         [&] { frame->MDIActivate(settings->GetParentFrame()); },
         IDR_SETTINGS,
         {ID_FILE_SAVE, ID_FILE_SAVE_AS, ID_FILE_CLOSE, ID_EDIT_COPY, ID_FILE_PRINT, ID_FILE_PRINT_PREVIEW}},
        {"TOFD",
         [&] { frame->MDIActivate(tofd->GetParentFrame()); },
         IDR_TOFD,
         {ID_FILE_SAVE, ID_FILE_SAVE_AS, ID_FILE_CLOSE, ID_FILE_PARTIAL_SAVE, ID_EDIT_COPY_IMAGE,
          ID_SCAN_STOP, ID_SCAN_PAUSE, ID_JOIN_SCANS}},
        {"none", [&] { app->CloseAllDocuments(FALSE); }, IDR_MAINFRAME, {}},
    };
    for (const Case& c : cases) {
        c.activate();
        settle();
        SCOPED_TRACE(c.name);
        ASSERT_EQ(frame->GetShownResourceId(), c.resource);
        const MenuResource* resource = findMenuResource(c.resource);
        ASSERT_NE(resource, nullptr);
        std::set<UINT> shown;
        for (auto& [action, menu] : shownEntries(*frame)) {
            const UINT id = action->data().toUInt();
            shown.insert(id);
            // No entry without a handler: the route from the active window finds one.
            EXPECT_TRUE(frame->OnCmdMsg(id, CN_COMMAND, nullptr, true))
                << action->text().toStdString() << " " << id;
            // Opening its menu runs the entry's update: a disabled entry is one its update disabled.
            QMetaObject::invokeMethod(menu, "aboutToShow");
            CmdUI ui(id);
            frame->updateCommandUI(ui);
            EXPECT_EQ(action->isEnabled(), ui.m_bEnabled != FALSE) << id;
        }
        for (UINT id : everywhere)
            EXPECT_TRUE(shown.count(id)) << "missing " << id;
        for (UINT id : c.own)
            EXPECT_TRUE(shown.count(id)) << "missing the window's " << id;
        // The keys the menu names and the table's own are live, each on its command.
        for (const Accelerator& key : resourceKeys(*resource)) {
            bool live = false;
            for (QAction* a : frame->findChildren<QAction*>())
                live = live || (a->shortcut() == key.key && a->data().toUInt() == key.id);
            EXPECT_TRUE(live) << key.key.toString().toStdString();
        }
        // The tool bar is the resource's; each button is in the shown menu and has its icon and prompt.
        std::vector<UINT> buttons;
        for (QAction* a : frame->GetToolBar()->actions()) {
            if (a->isSeparator())
                continue;
            const UINT id = a->data().toUInt();
            buttons.push_back(id);
            EXPECT_TRUE(shown.count(id)) << "button " << id << " is not in the menu";
            EXPECT_FALSE(a->icon().isNull()) << id;
            EXPECT_FALSE(a->toolTip().isEmpty()) << id;
        }
        std::vector<UINT> wanted;
        for (UINT id : resource->toolbar)
            if (id != 0)
                wanted.push_back(id);
        EXPECT_EQ(buttons, wanted);
    }
}

TEST_F(WindowMenusTest, TheWindowsCommandsReachTheirOwnHandlers) {
    // Ctrl+P in a settings window is Print, and the settings view prints it.
    frame->MDIActivate(settings->GetParentFrame());
    settle();
    QAction* print = entryFor(*frame, ID_FILE_PRINT);
    ASSERT_NE(print, nullptr);
    EXPECT_EQ(print->shortcut(), QKeySequence(QStringLiteral("Ctrl+P")));
    EXPECT_TRUE(settings->OnCmdMsg(ID_FILE_PRINT, CN_COMMAND, nullptr, true));
    EXPECT_TRUE(settings->OnCmdMsg(ID_FILE_PRINT_DIRECT, CN_COMMAND, nullptr, true))
        << "print direct has a handler though no entry";
    EXPECT_EQ(entryFor(*frame, ID_FILE_PRINT_DIRECT), nullptr);
    EXPECT_EQ(entryFor(*frame, ID_EDIT_COPY)->shortcut(), QKeySequence(QStringLiteral("Ctrl+C")));

    // In the TOFD view: Start is always disabled, Stop/Abort and Pause (P) need a scan (Esc is the
    // view's own key, which stops a running scan), Save and Partial Save are the view's.
    frame->MDIActivate(tofd->GetParentFrame());
    settle();
    struct Case {
        UINT id;
        const char* key;
        bool enabled;
    };
    for (const Case& c : std::vector<Case>{{ID_SCAN_START, "Ctrl+A", false},
                                           {ID_SCAN_STOP, "", false},
                                           {ID_SCAN_PAUSE, "P", false},
                                           {ID_FILE_SAVE, "Ctrl+S", true},
                                           {ID_FILE_PARTIAL_SAVE, "", true},
                                           {ID_JOIN_SCANS, "J", true},
                                           {ID_VIEW_ZOOM_AREA, "Z", true},
                                           {ID_ANALYSIS_STRAIGHTEN, "S", true},
                                           {ID_ANALYSIS_REMOVE_LATERAL, "R", true},
                                           {ID_ANALYSIS_NORMALIZE, "N", true}}) {
        QAction* entry = entryFor(*frame, c.id);
        ASSERT_NE(entry, nullptr) << c.id;
        EXPECT_EQ(entry->shortcut(), QKeySequence(QString::fromLatin1(c.key))) << c.id;
        CmdUI ui(c.id);
        frame->updateCommandUI(ui);
        EXPECT_EQ(ui.m_bEnabled != FALSE, c.enabled) << c.id;
    }
    EXPECT_TRUE(tofd->OnCmdMsg(ID_FILE_PARTIAL_SAVE, CN_COMMAND, nullptr, true));
    // The settings window's keys are gone with its menu; the TOFD window prints through its own.
    EXPECT_EQ(entryFor(*frame, ID_EDIT_COPY), nullptr);
    ASSERT_NE(entryFor(*frame, ID_FILE_PRINT), nullptr);
    EXPECT_TRUE(tofd->OnCmdMsg(ID_FILE_PRINT, CN_COMMAND, nullptr, true));
}

TEST_F(WindowMenusTest, CtrlPPrintsTheSettingsListingAndPrintPreviewOpensAndClosesFromTheMenu) {
    frame->MDIActivate(settings->GetParentFrame());
    settle();
    frame->show();
    QApplication::setActiveWindow(frame);
    ASSERT_TRUE(waitUntil([&] { return QApplication::activeWindow() == frame; }));

    // The operator presses Ctrl+P and prints to a PDF file from the print dialog.
    const QString pdf = path("settings.pdf");
    int dialogs = 0;
    setPrintDialogResponder([&](PrintDialogCall& call) {
        ++dialogs;
        call.printer->setOutputFormat(QPrinter::PdfFormat);
        call.printer->setOutputFileName(pdf);
        return true;
    });
    QTest::keyClick(frame, Qt::Key_P, Qt::ControlModifier);
    setPrintDialogResponder({});
    EXPECT_EQ(dialogs, 1);
    QProcess read;
    read.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    ASSERT_TRUE(read.waitForFinished(60000) && read.exitCode() == 0)
        << "pdftotext (poppler-utils) reads the print";
    const QString printed = QString::fromUtf8(read.readAllStandardOutput()).simplified();
    EXPECT_TRUE(printed.startsWith(QStringLiteral("INSPECTION SETTINGS for ") + setFile))
        << printed.left(200).toStdString();
    EXPECT_TRUE(printed.contains(QStringLiteral("Channel 1"))) << printed.left(400).toStdString();

    // File > Print Preview opens the preview of the same pages; its Close key ends it.
    QAction* entry = entryFor(*frame, ID_FILE_PRINT_PREVIEW);
    ASSERT_NE(entry, nullptr);
    entry->trigger();
    QPointer<PrintPreviewWindow> preview = frame->findChild<PrintPreviewWindow*>();
    ASSERT_TRUE(preview);
    EXPECT_TRUE(preview->isVisible());
    EXPECT_GE(preview->pageCount(), 1);
    QApplication::setActiveWindow(preview);
    ASSERT_TRUE(waitUntil([&] { return QApplication::activeWindow() == preview; }));
    QTest::keyClick(preview, Qt::Key_Escape);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(preview.isNull()) << "the preview closed";
    EXPECT_EQ(dialogs, 1) << "the preview asks nothing";
    // Back in the main window, whose settings window is still the active one.
    ASSERT_TRUE(waitUntil([&] { return QApplication::activeWindow() == frame; }));
    settle();
    EXPECT_EQ(frame->GetActiveView(), settings);
    EXPECT_EQ(frame->GetShownResourceId(), IDR_SETTINGS);
}

TEST_F(WindowMenusTest, TheTofdViewsReadOutPanesAndRulersShowOnActivation) {
    frame->MDIActivate(tofd->GetParentFrame());
    settle();
    StatusBar* bar = frame->GetStatusBarWidget();
    EXPECT_EQ(bar->GetIndicators(), (std::vector<UINT>{0, IDS_PANE_POS, IDS_PANE_AMP}));
    tofd->SetPaneText(IDS_PANE_AMP, QStringLiteral("Amp: +42%"));
    EXPECT_EQ(bar->GetPaneText(bar->CommandToIndex(IDS_PANE_AMP)), QStringLiteral("Amp: +42%"));
    // The settings window shows the frame's panes; back in the TOFD view update-UI shows its read-outs.
    frame->MDIActivate(settings->GetParentFrame());
    settle();
    EXPECT_EQ(bar->GetIndicators(),
              (std::vector<UINT>{0, ID_INDICATOR_CAPS, ID_INDICATOR_NUM, ID_INDICATOR_SCRL}));
    frame->MDIActivate(tofd->GetParentFrame());
    settle();
    frame->OnIdleUpdateCmdUI();
    EXPECT_EQ(bar->GetPaneText(bar->CommandToIndex(IDS_PANE_AMP)), QStringLiteral("Amp: +42%"));
}

TEST_F(WindowMenusTest, TheRulersShowTheViewsCaptionsInTheirScaleColours) {
    frame->MDIActivate(tofd->GetParentFrame());
    settle();
    CVunScale* horz = tofd->m_Plot.GetHorzScaleCtrl();
    CVunScale* vert = tofd->m_Plot.GetVertScaleCtrl();
    ASSERT_TRUE(horz && vert);
    EXPECT_EQ(horz->GetCaption(), tofd->GetHorzCaption());
    EXPECT_EQ(horz->GetCaption(), QStringLiteral("Distance (mm)"));
    EXPECT_EQ(vert->GetCaption(), tofd->GetVertCaption());
    EXPECT_EQ(horz->GetColour(), tofd->GetHorzScaleColour());
    EXPECT_EQ(vert->GetColour(), tofd->GetVertScaleColour());
    EXPECT_EQ(horz->GetDigits(), 5);

    // The caption's strip along the ruler's outer edge: ink with the caption, white without.
    auto inkInCaptionStrip = [&](const CVunScale& scale) {
        const QImage shot = tofd->grab().toImage();
        const CRect& r = scale.GetRect();
        const int strip = QFontMetrics(tofd->font()).height() / 2;
        int ink = 0;
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x) {
                const bool inStrip = scale.IsHorizontal() ? y < r.top + strip : x < r.left + strip;
                if (inStrip && qGray(shot.pixel(x, y)) < 160)
                    ++ink;
            }
        return ink;
    };
    for (CVunScale* scale : {horz, vert}) {
        const QString caption = scale->GetCaption();
        EXPECT_GT(inkInCaptionStrip(*scale), 10) << caption.toStdString();
        scale->SetCaption(QString());
        EXPECT_EQ(inkInCaptionStrip(*scale), 0) << caption.toStdString();
        scale->SetCaption(caption);
    }
}

} // namespace
