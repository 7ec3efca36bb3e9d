/*
 * Checks how command line arguments become switches and what start-up does with them. A table
 * feeds argument lists straight to CmdLineSwitches::parse and compares both results, the returned
 * switches and the CCommandLineInfo it fills. The other tests drive a CCmdLineApp, mostly through
 * setArguments, ParseCommandLine and ProcessShellCommand in that order, with a RecordingWindow as
 * main window to catch the commands sent. The shift key query is set through a static function and
 * outlives a single app, so the fixture resets it after each test.
 */
#include "setora/framework/CCmdLineApp.h"

#include "platform/DocManager.h"
#include "platform/Document.h"
#include "platform/RegisteredMessage.h"

#include <QApplication>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

// Builds the application on the first call and returns the same object afterwards, since Qt allows
// one instance per process. QApplication takes argc by reference and keeps using argv, so both are
// static as well and declared before it.
QApplication& qtApp() {
    static int argc = 1;
    static char name[] = "cmdline_test";
    static char* argv[] = {name, nullptr};
    static QApplication app(argc, argv);
    return app;
}

struct ParseCase {
    const char* what;
    QStringList args;
    CCommandLineInfo::ShellCommand command;
    QString file;
    BOOL split, comments, variables, offline, printing, reporting;
    // The rows list these values in this order. Unset is 0 for the page and -999 for the contrast,
    // because 0 is a contrast a user can ask for with /a=0.
    int page, contrast;
    QString report;
};

// Numbers are read up to the first character that does not fit: /n=-12x gives page -12 and /a=x
// gives contrast 0. Switches match by exact case, so /S is not a switch and, as the first plain
// argument, becomes the file name.
TEST(CmdLineSwitches, ParsesTheSwitchesAsWholeArguments) {
    using C = CCommandLineInfo;
    // /r counts only directly before the file name. The argument after the file then becomes the
    // report name, with outer spaces and quotes removed, so a.scn followed by " \"x y\" " yields x
    // y. A switch in that place keeps its own meaning: /r a.scn /s sets bSplit and leaves the name
    // empty.
    const ParseCase cases[] = {
        {"empty", {}, C::FileNew, {}, 0, 0, 0, 0, 0, 0, 0, -999, {}},
        {"flags", {"/s", "/c", "/v", "/offline"}, C::FileNew, {}, 1, 1, 1, 1, 0, 0, 0, -999, {}},
        {"upper case sets nothing",
         {"/S", "/C", "/V", "/OFFLINE"},
         C::FileOpen,
         "/S",
         0,
         0,
         0,
         0,
         0,
         0,
         0,
         -999,
         {}},
        {"a switch inside a path sets nothing",
         {"/data/s/c/v/a.scn"},
         C::FileOpen,
         "/data/s/c/v/a.scn",
         0,
         0,
         0,
         0,
         0,
         0,
         0,
         -999,
         {}},
        {"page and contrast", {"/n=3", "/a=0"}, C::FileNew, {}, 0, 0, 0, 0, 0, 0, 3, 0, {}},
        {"page with sign and junk", {"/n=-12x", "/a=25"}, C::FileNew, {}, 0, 0, 0, 0, 0, 0, -12, 25, {}},
        {"contrast -999 is not set", {"/a=-999"}, C::FileNew, {}, 0, 0, 0, 0, 0, 0, 0, -999, {}},
        {"contrast below -999", {"/a=-1000"}, C::FileNew, {}, 0, 0, 0, 0, 0, 0, 0, -1000, {}},
        {"contrast letter gives 0", {"/a=x"}, C::FileNew, {}, 0, 0, 0, 0, 0, 0, 0, 0, {}},
        {"report, quoted name of two words",
         {"/r", "/scans/my scan.scn", "Weld report"},
         C::FileOpen,
         "/scans/my scan.scn",
         0,
         0,
         0,
         0,
         0,
         1,
         0,
         -999,
         "Weld report"},
        {"report, one word", {"/r", "a.scn", "rep"}, C::FileOpen, "a.scn", 0, 0, 0, 0, 0, 1, 0, -999, "rep"},
        {"report name trimmed, quotes dropped",
         {"/r", "a.scn", " \"x y\" "},
         C::FileOpen,
         "a.scn",
         0,
         0,
         0,
         0,
         0,
         1,
         0,
         -999,
         "x y"},
        {"report without a name", {"/r", "a.scn"}, C::FileOpen, "a.scn", 0, 0, 0, 0, 0, 1, 0, -999, {}},
        {"report name is not a switch",
         {"/r", "a.scn", "/s"},
         C::FileOpen,
         "a.scn",
         1,
         0,
         0,
         0,
         0,
         1,
         0,
         -999,
         {}},
        {"/r after the file", {"a.scn", "/r", "rep"}, C::FileOpen, "a.scn", 0, 0, 0, 0, 0, 0, 0, -999, {}},
        {"/r not right before the file",
         {"/r", "/s", "a.scn", "rep"},
         C::FileOpen,
         "a.scn",
         1,
         0,
         0,
         0,
         0,
         0,
         0,
         -999,
         {}},
        {"/r without a file", {"/r"}, C::FileNew, {}, 0, 0, 0, 0, 0, 0, 0, -999, {}},
        {"print", {"/p", "a.scn"}, C::FilePrint, "a.scn", 0, 0, 0, 0, 1, 0, 0, -999, {}},
        {"print to",
         {"/pt", "a.scn", "printer", "driver", "port"},
         C::FilePrintTo,
         "a.scn",
         0,
         0,
         0,
         0,
         1,
         0,
         0,
         -999,
         {}},
        {"report while printing",
         {"/p", "/r", "a.scn", "rep"},
         C::FilePrint,
         "a.scn",
         0,
         0,
         0,
         0,
         1,
         1,
         0,
         -999,
         "rep"},
    };
    for (const ParseCase& c : cases) {
        // Each row starts from a new info, because parse writes into it and a file name left from
        // an earlier row would spoil the next one.
        CCommandLineInfo info;
        const CmdLineSwitches s = CmdLineSwitches::parse(c.args, info);
        SCOPED_TRACE(c.what);
        EXPECT_EQ(info.m_nShellCommand, c.command);
        EXPECT_EQ(info.m_strFileName, c.file);
        EXPECT_EQ(s.bSplit, c.split);
        EXPECT_EQ(s.bComments, c.comments);
        EXPECT_EQ(s.bVariables, c.variables);
        EXPECT_EQ(s.bOffline, c.offline);
        EXPECT_EQ(s.bPrinting, c.printing);
        EXPECT_EQ(s.bReporting, c.reporting);
        EXPECT_EQ(s.nPage, c.page);
        EXPECT_EQ(s.nContrast, c.contrast);
        EXPECT_EQ(s.strReportName, c.report);
        // The splash screen is expected only when no file is named, so this value follows from the
        // file column and needs none of its own.
        EXPECT_EQ(info.m_bShowSplash, c.file.isEmpty() ? TRUE : FALSE);
    }
}

// A main window that records the commands it is sent.
class RecordingWindow : public QWidget, public MessageTarget {
public:
    RecordingWindow() : MessageTarget(this) {}
    BOOL OnCommand(WPARAM wParam, LPARAM) override {
        // The command id sits in the low 16 bits of wParam, so the upper half is masked off before
        // storing.
        commands.push_back(static_cast<UINT>(wParam & 0xFFFF));
        return TRUE;
    }
    // The message handling sees each event first, and QWidget gets only those it did not take.
    bool event(QEvent* e) override { return handleWindowEvent(e) || QWidget::event(e); }
    std::vector<UINT> commands;
};

class CmdLineAppTest : public ::testing::Test {
protected:
    void SetUp() override { qtApp(); }
    // An empty function removes the query a test installed, so a simulated shift key cannot leak
    // into the next test.
    void TearDown() override { CCmdLineApp::SetShiftKeyQuery({}); }
};

TEST_F(CmdLineAppTest, ReportModeSendsTheReportCommandEvenWhenTheFileFailsToOpen) {
    // Both rounds use the same missing file. Adding /v changes only which report command is
    // expected.
    for (bool variables : {false, true}) {
        CCmdLineApp app(QStringLiteral("Vaxo"));
        QStringList args{"/r", "/nowhere/missing.scn", "rep"};
        if (variables)
            args << "/v";
        app.setArguments(args);
        RecordingWindow window;
        app.m_pMainWnd = &window;
        CCommandLineInfo info;
        app.ParseCommandLine(info);
        ASSERT_TRUE(app.IsReporting());
        EXPECT_EQ(app.GetReportName(), "rep");
        // The result is FALSE because the file cannot be opened, yet the report command must still
        // have reached the window.
        EXPECT_FALSE(app.ProcessShellCommand(info));
        EXPECT_EQ(app.m_nCmdShow, 0);
        // The app must not keep a pointer to info, which is a local of this loop round.
        EXPECT_EQ(app.m_pCmdInfo, nullptr);
        ASSERT_EQ(window.commands.size(), 1u);
        EXPECT_EQ(window.commands[0], variables ? ID_REPORT_VARIABLES : ID_REPORT_EXPORT);
        // The window is declared after the app and so is destroyed first. Clearing the pointer
        // keeps the app from holding a dead window during its own destruction.
        app.m_pMainWnd = nullptr;
    }
}

TEST_F(CmdLineAppTest, WithoutReportModeTheFrameworkCommandRuns) {
    CCmdLineApp app;
    app.setArguments({"/nowhere/missing.scn"});
    RecordingWindow window;
    app.m_pMainWnd = &window;
    CCommandLineInfo info;
    app.ParseCommandLine(info);
    EXPECT_FALSE(app.IsReporting());
    EXPECT_FALSE(app.ProcessShellCommand(info)); // the open fails
    EXPECT_TRUE(window.commands.empty());
    CCommandLineInfo fresh;
    EXPECT_TRUE(app.ProcessShellCommand(fresh)); // FileNew with a main window
    app.m_pMainWnd = nullptr;
}

// A document manager whose every open succeeds with one document, recording the paths.
class OpeningDocManager : public DocManager {
public:
    Document* OpenDocumentFile(const QString& path) override {
        opened << path;
        // The returned document is a member, so it is valid for as long as the manager lives and
        // must not be deleted by a caller.
        return &doc;
    }
    Document doc;
    QStringList opened;
};

TEST_F(CmdLineAppTest, PrintingOpensTheFileHiddenSendsPrintAndEndsStartUp) {
    for (const char* flag : {"/p", "/pt"}) {
        CCmdLineApp app;
        // The test keeps this pointer to read the recorded paths after handing the manager to the
        // app, and does not delete it itself.
        auto* manager = new OpeningDocManager;
        app.SetDocManager(manager);
        // The third argument must not be opened as a second file under either flag. The check on
        // the opened paths expects a.scn alone.
        app.setArguments({QString::fromLatin1(flag), "/scans/a.scn", "Printer"});
        RecordingWindow window;
        app.m_pMainWnd = &window;
        CCommandLineInfo info;
        app.ParseCommandLine(info);
        EXPECT_TRUE(app.IsPrinting());
        // Here FALSE does not mean a failed open, as this manager's open succeeds. It tells the
        // caller to stop starting up once the print command is sent.
        EXPECT_FALSE(app.ProcessShellCommand(info));
        EXPECT_EQ(manager->opened, QStringList{"/scans/a.scn"});
        EXPECT_EQ(app.m_nCmdShow, 0);
        EXPECT_EQ(window.commands, std::vector<UINT>{ID_FILE_PRINT_DIRECT});
        app.m_pMainWnd = nullptr;
    }
}

TEST_F(CmdLineAppTest, ShiftAtStartSetsOfflineWhateverTheCommandLineSays) {
    CCmdLineApp app;
    app.setArguments({"/s"});
    CCommandLineInfo info;
    app.ParseCommandLine(info);
    EXPECT_FALSE(app.IsOffline());
    // The query is installed after the parse, so the app is still online until InitInstance asks
    // for the key. The split switch from the command line must survive that step.
    CCmdLineApp::SetShiftKeyQuery([] { return true; });
    EXPECT_TRUE(app.InitInstance());
    EXPECT_TRUE(app.IsOffline());
    EXPECT_TRUE(app.IsSplit());
    EXPECT_TRUE(app.IsUsingPrivateINI());
}

TEST_F(CmdLineAppTest, AccessorsAndTheExitCode) {
    CCmdLineApp app;
    // A fixed answer keeps the real keyboard state from deciding whether the app starts offline.
    CCmdLineApp::SetShiftKeyQuery([] { return false; });
    EXPECT_TRUE(app.InitInstance());
    EXPECT_FALSE(app.IsOffline());
    EXPECT_FALSE(app.IsContrastSet());
    EXPECT_EQ(app.GetContrast(), -999);
    app.SetExitCode(100);
    EXPECT_EQ(app.ExitInstance(), 100);
    // The setters work on an app that has not parsed a command line.
    app.Report(TRUE);
    EXPECT_TRUE(app.IsReporting());
    app.SetReportName("out.rtf");
    EXPECT_EQ(app.GetReportName(), "out.rtf");
    CmdUI ui(ID_FILE_NEW);
    EXPECT_TRUE(ui.DoUpdate(&app, TRUE));
    EXPECT_TRUE(ui.m_bEnabled);
}

} // namespace
