/*
 * Starts the whole application object repeatedly inside one process and checks what start-up,
 * commands, printing and exit do. The fixture gives each test an empty profile, an empty port log
 * and scripted answers in place of message boxes. A test writes the profile entries it needs,
 * calls start and then InitInstance, and looks at the windows, documents, messages, port writes
 * and profile that result. The profile outlives close, so a test can start the program again and
 * see what the last run left behind. The QApplication is shared by all tests, while the
 * application object is made anew for each start.
 */
#include "shell/CVAXOApp.h"

#include "shell/AppCommandRules.h"
#include "shell/CAboutDlg.h"

#include "shell/CChildFrame.h"
#include "shell/CDocManagerExRules.h"
#include "shell/CMainFrame.h"
#include "shell/CVAXODocTemplate.h"
#include "shell/CVAXOView.h"

#include "setora/devices/K9ZTComs.h"

#include "outside/vunlib/CVunDIB.h"
#include "outside/widgora/CMfcStatusBar.h"
#include "parsova/ShellRegistry.h"
#include "platform/CursorClip.h"
#include "platform/DocManager.h"
#include "platform/DocTemplate.h"
#include "platform/Document.h"
#include "platform/MessageBox.h"
#include "platform/NamedMutex.h"
#include "platform/PluginLoader.h"
#include "platform/PrintDialog.h"
#include "platform/PrintInfo.h"
#include "platform/PrintPreview.h"
#include "platform/Profile.h"
#include "platform/StringTable.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMdiArea>
#include <QMenuBar>
#include <QPointer>
#include <QPrinter>
#include <QProcess>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTest>
#include <QTimer>
#include <QUrl>

#include <gtest/gtest.h>

#include <iostream>

namespace {

QApplication& qtApp() {
    // QApplication keeps references to argc and argv, so both must live as long as it does.
    static int argc = 1;
    static char name[] = "vaxoapp_test";
    static char* argv[] = {name, nullptr};
    // Never destroyed: the platform's input devices go with the process.
    static auto* app = new QApplication(argc, argv);
    return *app;
}

// The names are fixed, so a test that relies on a file being absent has to remove it first.
QString workFile(const QString& name) {
    return QDir(qEnvironmentVariable("VAXO_TEST_WORK", QDir::tempPath())).filePath(name);
}

QString portLog() {
    return workFile(QStringLiteral("port.log"));
}

// Gives one entry per logged write, such as "888 255" for the address and the value. A missing log
// counts as no writes, so a test can expect silence without the file ever having been made.
QStringList portWrites() {
    QFile f(portLog());
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromLatin1(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// The application with the start-up's inner steps reachable.
class TestApp : public CVAXOApp {
public:
    using CVAXOApp::ApplyHardwareSwitches;
    using CVAXOApp::m_InstanceMutex;
};

class VaxoAppTest : public ::testing::Test {
protected:
    // Runs before each test and removes what an earlier one may have left in the profile, the port
    // log and the message list.
    void SetUp() override {
        qtApp();
        QFile::remove(Profile::path());
        QFile::remove(portLog());
        // The log's name goes into the environment before a start can load the port library. The
        // alias below makes a load of inpout32 pick up inpout32_record instead, and portWrites
        // reads the lines it leaves.
        qputenv("VAXO_PORT_LOG", portLog().toLocal8Bit());
        PluginLoader::addAlias(QStringLiteral("inpout32"), QStringLiteral("inpout32_record"));
        clearMessageBoxCalls();
        // The query reads the fixture's flag when it is called, so a test can still set shift
        // after SetUp. It refers to the fixture, so TearDown takes it away.
        CCmdLineApp::SetShiftKeyQuery([this] { return shift; });
        // The shell association question is answered in the profile unless a test asks for it.
        Profile::writeInt("Settings", "RegisterFileTypes", 0);
    }
    // The program is closed before the responder and the shift query are removed, and the profile
    // is deleted last, so that nothing written while closing reaches the next test.
    void TearDown() override {
        close();
        setMessageBoxResponder({});
        CCmdLineApp::SetShiftKeyQuery({});
        QFile::remove(Profile::path());
    }
    // Builds the application without initialising it. The new object is made before the assignment
    // destroys an old one, so a test that starts twice calls close or resets app in between.
    TestApp& start(const QStringList& args = {}) {
        app = std::make_unique<TestApp>();
        app->setArguments(args);
        return *app;
    }
    // Has to come before InitInstance. The entry stays in the profile, so a later start in the
    // same test is in hardware mode too.
    void hardware() { Profile::writeString("Hardware", "Hw", "quibotest_hwnet"); }
    // Starts the program with its floating information window on: the window, or null.
    QWidget* startWithMirror() {
        // A failed start gives null as well, so callers need to check just the returned window.
        if (!start().InitInstance())
            return nullptr;
        auto* main = dynamic_cast<CMainFrame*>(app->GetMainWnd());
        if (!main)
            return nullptr;
        if (!main->IsMirrored())
            main->OnFloatingInfo();
        return main->GetStatusBar()->GetMirror();
    }
    // The order matters: the documents are closed while their frames still exist, then the main
    // window goes, then the application object. It does nothing when no application is left, so a
    // test may close for itself and TearDown can follow.
    void close() {
        if (!app)
            return;
        app->CloseAllDocuments(TRUE);
        delete app->m_pMainWnd;
        app.reset();
    }
    // Compares the whole text with the string table, so it finds messages without inserted values.
    // It looks at the messages since the last clearMessageBoxCalls.
    bool shown(UINT stringId) const {
        for (const MessageBoxCall& call : messageBoxCalls())
            if (call.text == loadString(stringId))
                return true;
        return false;
    }
    // Saves a default pulse-echo context, which gives a file that the settings template can really
    // load.
    static QString settingsFile(const QString& name) {
        CUTContext context;
        context.SetupDefaults(UT_PULSE_ECHO);
        const QString path = workFile(name);
        EXPECT_TRUE(context.Save(path));
        return path;
    }

    bool shift = false;
    std::unique_ptr<TestApp> app;
};

TEST_F(VaxoAppTest, AnalysisOnlyStartShowsTheMainWindowWithoutGuardOrHardware) {
    // Hardware is named in the profile on purpose, so its absence below can come from the switch
    // alone.
    hardware();
    ASSERT_TRUE(start({"/offline"}).InitInstance());
    EXPECT_TRUE(app->IsOffline());
    auto* frame = dynamic_cast<CMainFrame*>(app->GetMainWnd());
    ASSERT_NE(frame, nullptr);
    EXPECT_TRUE(frame->isVisible());
    EXPECT_EQ(frame->windowTitle(), "Vaxo");
    EXPECT_FALSE(app->m_InstanceMutex.IsHeld());
    EXPECT_EQ(app->GetHw(0), nullptr);
    EXPECT_FALSE(app->IsPortOutputLoaded());
    EXPECT_TRUE(portWrites().isEmpty());
    // With an empty profile the maximise option starts switched on.
    EXPECT_EQ(app->GetMaxView(), 1);
}

// In a mask, bit n stands for technique n: 0x1 is technique 0, 0x4 is 2, 0x80 is 7, and 0x3C28
// holds 3, 5 and 10 to 13. Resource id 134 occurs twice with different masks, so an id does not
// identify a template.
TEST_F(VaxoAppTest, TemplatesInRegistrationOrderWithTheirMasks) {
    ASSERT_TRUE(start().InitInstance());
    const auto& templates = app->docTemplates();
    ASSERT_EQ(templates.size(), 8u);
    const UINT ids[] = {129, 134, 134, 155, 10128, 130, 110, 111};
    const int32_t masks[] = {0x1, 0x4, 0x80, 0x3C28, -1, -1, -1, -1};
    QList<int32_t> maskList;
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(templates[size_t(i)]->GetResourceId(), ids[i]) << i;
        EXPECT_EQ(CVAXODocTemplate::MaskOf(templates[size_t(i)]), masks[i]) << i;
        maskList << CVAXODocTemplate::MaskOf(templates[size_t(i)]);
    }
    // Ties the named templates to their places in the registration order; reordering the
    // registrations would break these four.
    EXPECT_EQ(app->GetSettingsTemplate(), templates[4]);
    EXPECT_EQ(app->GetBrowseTemplate(), templates[5]);
    EXPECT_EQ(app->GetChartTemplate(), templates[6]);
    EXPECT_EQ(app->Get3DTemplate(), templates[7]);
    EXPECT_EQ(templates[0]->docString(DocTemplate::filterExt), ".SCN");
    EXPECT_EQ(templates[4]->docString(DocTemplate::filterExt), ".SET");

    // Every technique 0 to 31 and -1 over the registered templates: the bit masks first, the browse
    // template for the rest (the settings template is passed over).
    for (int t = -1; t < 32; ++t) {
        // Index 5 is the browse template. The settings template at index 4 comes earlier and has
        // the mask -1, in which each bit is set, so it would win if -1 were read as a bit mask.
        int expected = 5;
        if (t == 0)
            expected = 0;
        else if (t == 2)
            expected = 1;
        else if (t == 7)
            expected = 2;
        else if (t == 3 || t == 5 || (t >= 10 && t <= 13))
            expected = 3;
        EXPECT_EQ(docmanager::templateForTechnique(maskList, t), expected) << t;
    }
}

// A scan file on the command line implies analysis only, a settings file does not, and the
// extension is compared without regard to case. An explicit hardware switch beats both the scan
// file and /offline. Switches must match a whole argument, so the folder in "/data/hw/a.scn" and
// the word "/hwx" leave the scan file's choice in place.
TEST_F(VaxoAppTest, CommandLineChoosesTheModeByWholeArgumentsAndTheExtension) {
    struct Case {
        QStringList args;
        int offline;
    } cases[] = {
        {{"a.scn"}, 1},
        {{"a.scn", "/offline", "/hw"}, 0},
        {{"a.scn", "/hardware"}, 0},
        {{"A.SET"}, 0},
        {{"a.set", "/offline"}, 1},
        {{"/data/hw/a.scn"}, 1},
        {{"/hwx", "a.scn"}, 1},
        {{}, 0},
    };
    for (const Case& c : cases) {
        TestApp& a = start(c.args);
        CCommandLineInfo info;
        a.ParseCommandLine(info);
        a.ApplyHardwareSwitches(info);
        EXPECT_EQ(a.IsOffline(), c.offline) << c.args.join(' ').toStdString();
        // Only the command line was handled and InitInstance never ran, so dropping the object is
        // enough.
        app.reset();
    }
}

// The value is combined with the Xor entry before it goes out: the 0 written at start becomes 0 ^
// 255 = 255, and the later 1 becomes 254.
TEST_F(VaxoAppTest, HardwareModeLoadsTheHardwareTakesTheGuardAndWritesPortZero) {
    hardware();
    Profile::writeInt("IO", "Address", 888);
    Profile::writeInt("IO", "Xor", 255);
    ASSERT_TRUE(start().InitInstance());
    EXPECT_FALSE(app->IsOffline());
    ASSERT_NE(app->GetHw(0), nullptr);
    EXPECT_TRUE(app->GetHw(0)->IsBusy()) << "powered down at start";
    EXPECT_TRUE(app->m_InstanceMutex.IsHeld());
    EXPECT_FALSE(shown(IDS_NO_MOTOR)) << "no motor named is no failure";
    EXPECT_TRUE(app->IsPortOutputLoaded());
    EXPECT_EQ(portWrites(), QStringList{"888 255"});
    EXPECT_TRUE(app->WritePortOutput(1));
    EXPECT_EQ(portWrites().last(), "888 254");

    // A second mutex object of the same name is refused even inside one process, so no second
    // program is needed for this check.
    NamedMutex other;
    EXPECT_FALSE(other.tryLock(app->m_InstanceMutex.GetName())) << "a second instance is kept out";
}

// The usable addresses run from 1 to 65534, with both ends of the 16-bit range left out. The
// profile has no address during the start, so the start writes nothing either. Without an Xor
// entry the 3 goes out unchanged.
TEST_F(VaxoAppTest, PortAddressOutsideTheRangeWritesNothing) {
    hardware();
    ASSERT_TRUE(start().InitInstance());
    for (int address : {0, 65535, -1}) {
        Profile::writeInt("IO", "Address", address);
        EXPECT_FALSE(app->WritePortOutput(0)) << address;
    }
    EXPECT_TRUE(portWrites().isEmpty());
    Profile::writeInt("IO", "Address", 65534);
    EXPECT_TRUE(app->WritePortOutput(3)) << "read on every call";
    EXPECT_EQ(portWrites(), QStringList{"65534 3"});
}

// The second start still has the bad motor in its profile, so the missing message and the null
// motor come from serial mode.
TEST_F(VaxoAppTest, FailingMotorIsReportedAndSerialModeSkipsIt) {
    hardware();
    Profile::writeString("Hardware", "Motor", "quibotest_badmotor");
    ASSERT_TRUE(start().InitInstance());
    EXPECT_TRUE(shown(IDS_NO_MOTOR));
    close();

    // The recorded messages outlive the application, so the report of the first start has to be
    // cleared before the second is judged.
    clearMessageBoxCalls();
    Profile::writeInt("IO", "Serial", 1);
    ASSERT_TRUE(start().InitInstance());
    EXPECT_TRUE(app->IsSerialMode());
    EXPECT_FALSE(shown(IDS_NO_MOTOR));
    EXPECT_EQ(app->GetMotor(), nullptr);
}

// Without a switch the program sets out in hardware mode, takes the guard, and falls back when the
// plug-in fails. It keeps the guard then, unlike a start with /offline, which never takes it.
TEST_F(VaxoAppTest, AHardwarePluginThatCannotLoadMeansAnalysisOnly) {
    Profile::writeString("Hardware", "Hw", "quibotest_noexport");
    ASSERT_TRUE(start().InitInstance());
    EXPECT_TRUE(app->IsOffline());
    EXPECT_EQ(app->GetHwNet(), nullptr);
    EXPECT_TRUE(app->m_InstanceMutex.IsHeld()) << "a plain start takes the guard before the plug-in loads";
}

TEST_F(VaxoAppTest, HardwareThatDoesNotStartIsReportedOnceAndReleased) {
    // A loop-back port where nothing listens.
    quint16 freePort = 0;
    {
        // Listening on port 0 makes the system choose a free port. The probe closes at the end of
        // the block, so the number is known and a connection to it finds no listener.
        QTcpServer probe;
        ASSERT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
        freePort = probe.serverPort();
    }
    const QString port = QString::number(freePort);
    struct Case {
        const char* hw;
        QStringList expected; // in the one message shown
    } cases[] = {
        {"nosuchplugin", {"\"nosuchplugin\"", "could not be loaded", "analysis-only"}},
        {"quibotest_noexport", {"\"quibotest_noexport\"", "could not be loaded", "analysis-only"}},
        {"POD", {"No pod answered at 127.0.0.1, port " + port + ".", "analysis-only"}},
        {"*", {}}, // no hardware named: nothing to report
    };
    for (const Case& c : cases) {
        // The address "-1" has to turn into the loop-back address: the message expected for the
        // POD row names 127.0.0.1.
        Profile::writeString("Hardware", "Hw", c.hw);
        Profile::writeString("Hw0", "Address", "-1");
        Profile::writeString("Hw0", "Port", port);
        clearMessageBoxCalls();
        ASSERT_TRUE(start().InitInstance()) << c.hw;
        EXPECT_TRUE(app->IsOffline()) << c.hw;
        EXPECT_EQ(app->GetHwNet(), nullptr) << c.hw;
        EXPECT_EQ(app->GetHw(0), nullptr) << c.hw;
        QStringList failures;
        // Either phrase marks a failure report, so one fault told in two boxes would count as two
        // and fail the size check below.
        for (const MessageBoxCall& call : messageBoxCalls())
            if (call.text.contains("analysis-only") || call.text.contains("could not be loaded"))
                failures << call.text;
        if (c.expected.isEmpty()) {
            EXPECT_TRUE(failures.isEmpty()) << c.hw << ": " << failures.join('|').toStdString();
        } else {
            ASSERT_EQ(failures.size(), 1) << c.hw << ": " << failures.join('|').toStdString();
            for (const QString& part : c.expected)
                EXPECT_TRUE(failures[0].contains(part)) << c.hw << ": " << failures[0].toStdString();
        }
        close();
    }
}

// The test's own mutex plays the other copy. The name is read while the application still exists,
// and the lock can be taken only after close has let go of it.
TEST_F(VaxoAppTest, SecondInstanceIsRefusedInHardwareModeOnly) {
    hardware();
    ASSERT_TRUE(start().InitInstance());
    const QString name = app->m_InstanceMutex.GetName();
    NamedMutex first;
    close();
    ASSERT_TRUE(first.tryLock(name)) << "the guard goes with the application";

    EXPECT_FALSE(start().InitInstance());
    EXPECT_TRUE(shown(IDS_ANOTHER_COPY));
    EXPECT_EQ(messageBoxCalls().back().type & MB_ICONMASK, MB_ICONERROR);
    // A refused start is taken down without closing documents. The main window may be null here,
    // which delete accepts.
    delete app->m_pMainWnd;
    app.reset();

    clearMessageBoxCalls();
    // The other copy's lock is still held, so this start succeeds because analysis-only mode does
    // not ask for the guard.
    EXPECT_TRUE(start({"/offline"}).InitInstance());
    EXPECT_FALSE(shown(IDS_ANOTHER_COPY));
}

TEST_F(VaxoAppTest, ShiftAtStartForcesAnalysisOnlyBeforeTheGuard) {
    hardware();
    shift = true;
    // The set-up file is a loadable one, so an empty document list means that reopening was
    // skipped and not that it failed.
    Profile::writeString("Settings", "LastSetup", settingsFile("shift.set"));
    ASSERT_TRUE(start().InitInstance());
    EXPECT_TRUE(app->IsOffline());
    EXPECT_FALSE(app->m_InstanceMutex.IsHeld());
    EXPECT_TRUE(app->GetSettingsTemplate()->documents().isEmpty()) << "nothing reopened";
}

// Goes through three files under one profile entry: 64 bytes, which is left alone, 65 bytes, which
// is tried and fails, and a real settings file, which opens. The last start repeats the good file
// without hardware to show that the mode matters as well as the size.
TEST_F(VaxoAppTest, LastSetupIsReopenedOnlyAbove64BytesInHardwareMode) {
    hardware();
    QFile small(workFile("small.set"));
    ASSERT_TRUE(small.open(QIODevice::WriteOnly));
    small.write(QByteArray(64, 'x'));
    small.close();
    Profile::writeString("Settings", "LastSetup", small.fileName());
    ASSERT_TRUE(start().InitInstance());
    EXPECT_TRUE(app->GetSettingsTemplate()->documents().isEmpty());
    EXPECT_TRUE(messageBoxCalls().empty()) << "a 64-byte file is not even tried";
    close();

    // 65 bytes are tried: the load fails, shows its message, and no document stays.
    ASSERT_TRUE(small.open(QIODevice::Append));
    small.write("x");
    small.close();
    ASSERT_TRUE(start().InitInstance());
    EXPECT_FALSE(messageBoxCalls().empty());
    EXPECT_TRUE(app->GetSettingsTemplate()->documents().isEmpty());
    // A failed load must also take its window with it, not just the document.
    EXPECT_TRUE(app->GetMainWnd()->findChildren<ChildFrame*>().isEmpty());
    close();

    const QString good = settingsFile("good.set");
    Profile::writeString("Settings", "LastSetup", good);
    ASSERT_TRUE(start().InitInstance());
    ASSERT_EQ(app->GetSettingsTemplate()->documents().size(), 1);
    Document* doc = app->GetSettingsTemplate()->documents().first();
    EXPECT_TRUE(samePath(doc->GetPathName(), good));
    EXPECT_EQ(app->recentFiles().size(), 1);
    close();

    // LastSetup still names the good file; only the hardware entry changes, so the empty list
    // comes from the mode.
    Profile::writeString("Hardware", "Hw", "*");
    ASSERT_TRUE(start().InitInstance());
    EXPECT_TRUE(app->GetSettingsTemplate()->documents().isEmpty()) << "not in analysis-only mode";
}

// A LastSetup of just "DefaultSetup" stands for the file at DefaultSetupPath. The document gets
// that name as its title but no path, so it still counts as unnamed.
TEST_F(VaxoAppTest, TheBareDefaultSetupNameOpensTheDefaultFileWithoutAPath) {
    hardware();
    const QString path = CVAXODoc::DefaultSetupPath();
    QDir().mkpath(QFileInfo(path).absolutePath());
    // QFile::copy does not overwrite, so a file left from another run would make the copy fail.
    QFile::remove(path);
    ASSERT_TRUE(QFile::copy(settingsFile("default-src.set"), path));
    Profile::writeString("Settings", "LastSetup", "DefaultSetup");
    ASSERT_TRUE(start().InitInstance());
    ASSERT_EQ(app->GetSettingsTemplate()->documents().size(), 1);
    Document* doc = app->GetSettingsTemplate()->documents().first();
    EXPECT_EQ(doc->GetTitle(), "DefaultSetup");
    EXPECT_TRUE(doc->GetPathName().isEmpty());
    // This file lies in the user's data folder, where it could be reopened by another test, so it
    // is removed here.
    QFile::remove(path);
}

// SaveAllModified is the step that may refuse an exit. When it agrees, it leaves the shutdown flag
// set and brings LastSetup up to date, which with no settings document open means emptying it.
// When the user cancels, the flag is taken back and the entry stays as it was.
TEST_F(VaxoAppTest, SaveAllModifiedSetsTheShutdownFlagAndForgetsAMissingSetup) {
    ASSERT_TRUE(start().InitInstance());
    Profile::writeString("Settings", "LastSetup", "/somewhere/a.set");
    EXPECT_TRUE(app->SaveAllModified());
    EXPECT_TRUE(app->IsShuttingDown());
    EXPECT_FALSE(Profile::getString("Settings", "LastSetup").size()) << "no settings document was open";
    close();

    ASSERT_TRUE(start().InitInstance());
    Profile::writeString("Settings", "LastSetup", "/somewhere/a.set");
    Document* doc = app->GetSettingsTemplate()->OpenDocumentFile(settingsFile("open.set"), TRUE);
    ASSERT_NE(doc, nullptr);
    // Without the modified flag there would be no question to cancel.
    doc->SetModifiedFlag(TRUE);
    setMessageBoxResponder([](const MessageBoxCall&) { return IDCANCEL; });
    EXPECT_FALSE(app->SaveAllModified());
    EXPECT_FALSE(app->IsShuttingDown()) << "a cancel clears the flag";
    EXPECT_EQ(Profile::getString("Settings", "LastSetup"), "/somewhere/a.set");
    // The same document is asked about again: No discards the changes and lets the shutdown go
    // ahead.
    setMessageBoxResponder([](const MessageBoxCall&) { return IDNO; });
    EXPECT_TRUE(app->SaveAllModified());
    EXPECT_TRUE(app->IsShuttingDown());
}

TEST_F(VaxoAppTest, FileExitEndsTheLoopAndShutdownResetsThePortAndWritesMaxView) {
    hardware();
    Profile::writeInt("IO", "Address", 888);
    Profile::writeString("Settings", "LastSetup", "/somewhere/a.set");
    ASSERT_TRUE(start().InitInstance());
    // The default is 1, so reading 0 back after the exit shows that the value was really written.
    app->SetMaxView(0);
    auto* frame = dynamic_cast<CMainFrame*>(app->GetMainWnd());
    ASSERT_NE(frame, nullptr);
    // The timer is queued before Run and fires once the event loop turns. Without it Run would not
    // return.
    QTimer::singleShot(0, frame, [frame] { frame->routeCommand(ID_APP_EXIT); });
    EXPECT_EQ(app->Run(), 0);
    EXPECT_EQ(app->GetMainWnd(), nullptr) << "the main window is gone";
    EXPECT_EQ(Profile::getInt("Settings", "MaxView", 1), 0);
    EXPECT_TRUE(Profile::getString("Settings", "LastSetup").isEmpty());
    // Without an Xor entry the zero goes out as it is, and the log holds exactly the write at
    // start and the one at shutdown.
    EXPECT_EQ(portWrites(), (QStringList{"888 0", "888 0"})) << "0 at start and at exit";
    EXPECT_FALSE(app->IsPortOutputLoaded());
    app.reset();
}

// Three starts share one profile. The first exit records a named file, the second start reopens it
// and swaps it for an unnamed set-up, and the third start reopens the file that the second exit
// wrote for it.
TEST_F(VaxoAppTest, ExitRecordsTheOpenSetupAndTheNextStartReopensIt) {
    hardware();
    const QString named = settingsFile("named.set");
    ASSERT_TRUE(start().InitInstance());
    ASSERT_NE(app->GetSettingsTemplate()->OpenDocumentFile(named, TRUE), nullptr);
    // Here the exit command goes straight to the application's handler, not through the main
    // frame's route.
    QTimer::singleShot(0, app->GetMainWnd(), [this] { app->OnCmdMsg(ID_APP_EXIT, CN_COMMAND, nullptr); });
    app->Run();
    EXPECT_TRUE(samePath(Profile::getString("Settings", "LastSetup"), named));
    app.reset();

    // An unnamed set-up is kept as the default set-up in the user's data folder.
    const QString defaultPath = CVAXODoc::DefaultSetupPath();
    QFile::remove(defaultPath);
    ASSERT_TRUE(start().InitInstance());
    ASSERT_EQ(app->GetSettingsTemplate()->documents().size(), 1) << "the named set-up was reopened";
    // The reopened set-up must go first, or the exit would find two settings documents and could
    // record the named one again.
    app->CloseAllDocuments(FALSE);
    // An empty file name makes a new document instead of opening one.
    ASSERT_NE(app->GetSettingsTemplate()->OpenDocumentFile(QString(), TRUE), nullptr);
    QTimer::singleShot(0, app->GetMainWnd(), [this] { app->OnCmdMsg(ID_APP_EXIT, CN_COMMAND, nullptr); });
    app->Run();
    EXPECT_EQ(Profile::getString("Settings", "LastSetup"), defaultPath);
    // A file of 64 bytes or fewer would not be reopened, so the size is part of what the next
    // start depends on.
    EXPECT_GT(QFileInfo(defaultPath).size(), 64);
    app.reset();

    ASSERT_TRUE(start().InitInstance());
    ASSERT_EQ(app->GetSettingsTemplate()->documents().size(), 1);
    // The exit stored the full path, not the bare default name, so this time the document does
    // have a path.
    EXPECT_TRUE(samePath(app->GetSettingsTemplate()->documents().first()->GetPathName(), defaultPath));
    QFile::remove(defaultPath);
}

// A negative setting means the question is still open, while 0 and 1 are settled answers and are
// left alone. A setting of 1 with no question asked does not register the types again, so the
// registry stays empty in that row. The question turns -1 with Yes into 1, and -5 with No into 0.
TEST_F(VaxoAppTest, RegisterFileTypesAsksOnceWhileNegative) {
    struct Case {
        int setting;
        int answer;
        bool asked;
        int stored;
    } cases[] = {{0, IDYES, false, 0}, {1, IDYES, false, 1}, {-1, IDYES, true, 1}, {-5, IDNO, true, 0}};
    const parsova::ShellRegistry registry;
    for (const Case& c : cases) {
        // Both extensions are removed before each row, so a registration found afterwards was made
        // by this start.
        registry.unregisterExtension(".scn");
        registry.unregisterExtension(".set");
        Profile::writeInt("Settings", "RegisterFileTypes", c.setting);
        clearMessageBoxCalls();
        setMessageBoxResponder([&](const MessageBoxCall& call) {
            // The default button must be the second one, so that pressing Enter without reading
            // does not change the user's associations.
            EXPECT_EQ(call.type & MB_DEFMASK, MB_DEFBUTTON2);
            return c.answer;
        });
        ASSERT_TRUE(start().InitInstance());
        EXPECT_EQ(shown(IDS_ASSOCIATE_FILES), c.asked) << c.setting;
        EXPECT_EQ(Profile::getInt("Settings", "RegisterFileTypes", -1), c.stored) << c.setting;
        const bool registered = !registry.registeredType(".scn").isEmpty();
        EXPECT_EQ(registered, c.asked && c.answer == IDYES) << c.setting;
        EXPECT_EQ(!registry.registeredType(".set").isEmpty(), registered) << c.setting;
        close();
    }
    registry.unregisterExtension(".scn");
    registry.unregisterExtension(".set");
}

// What the desktop makes of a ".scn" file after the association question: the program's type and its
// entry after Yes, neither after a later No. Asked through xdg-mime with the GIO back end, which reads the
// shared mime database as the desktop's file managers do (the generic back end asks file(1), which knows
// no user types); without those tools the user's databases are read directly.
TEST_F(VaxoAppTest, YesToTheAssociationMakesTheDesktopOpenScanFilesWithTheProgram) {
    // The paths read below are built from this variable, so the test fails at once when it is not
    // set.
    const QString dataHome = qEnvironmentVariable("XDG_DATA_HOME");
    ASSERT_FALSE(dataHome.isEmpty());
    const QString type = parsova::ShellRegistry::mimeTypeFor(QStringLiteral("VAXO.Document"));
    const QString entry = QFileInfo(parsova::ShellRegistry().desktopEntryPath(type)).fileName();
    const QString scan = workFile(QStringLiteral("plate.scn"));
    {
        QFile f(scan);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The content gives no hint of the type, so a match has to come from the file's extension.
        f.write("not a scan, only its name says so");
    }
    const bool tools = !QStandardPaths::findExecutable(QStringLiteral("xdg-mime")).isEmpty() &&
                       !QStandardPaths::findExecutable(QStringLiteral("gio")).isEmpty();
    const bool databases =
        !QStandardPaths::findExecutable(QStringLiteral("update-mime-database")).isEmpty() &&
        !QStandardPaths::findExecutable(QStringLiteral("update-desktop-database")).isEmpty();
    // These two tools build the databases that the desktop reads. Without them even a correct
    // registration could not be seen, so the test is skipped and not failed.
    if (!databases)
        GTEST_SKIP() << "update-mime-database or update-desktop-database is not installed: nothing to check";
    if (!tools)
        std::cout << "xdg-mime or gio is not installed: reading the user's databases instead\n";
    auto xdgMime = [](const QStringList& args) {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("XDG_CURRENT_DESKTOP"), QStringLiteral("GNOME"));
        p.setProcessEnvironment(env);
        p.start(QStringLiteral("xdg-mime"), args);
        EXPECT_TRUE(p.waitForFinished(60000));
        return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
    };
    auto fileType = [&]() -> QString {
        if (tools)
            return xdgMime({QStringLiteral("query"), QStringLiteral("filetype"), scan});
        // Lines in this file have the form weight:type:pattern, so the entry sought is "80:", the
        // program's type and ":*.scn".
        QFile globs(dataHome + QStringLiteral("/mime/globs2"));
        return globs.open(QIODevice::ReadOnly) && globs.readAll().contains(("80:" + type + ":*.scn").toUtf8())
                   ? type
                   : QString();
    };
    auto defaultApp = [&]() -> QString {
        if (tools)
            return xdgMime({QStringLiteral("query"), QStringLiteral("default"), type});
        // This cache maps each type to its desktop entries in lines of the form type=entry.
        QFile cache(dataHome + QStringLiteral("/applications/mimeinfo.cache"));
        return cache.open(QIODevice::ReadOnly) && cache.readAll().contains((type + "=" + entry).toUtf8())
                   ? entry
                   : QString();
    };
    // The order is part of the test: Yes registers the program, and the No that follows must take
    // that registration away again.
    for (const int answer : {IDYES, IDNO}) {
        // The answer replaces the negative setting, so it has to be put back or the second pass
        // would ask nothing.
        Profile::writeInt("Settings", "RegisterFileTypes", -1);
        setMessageBoxResponder([answer](const MessageBoxCall&) { return answer; });
        ASSERT_TRUE(start({"/offline"}).InitInstance());
        close();
        if (answer == IDYES) {
            EXPECT_EQ(fileType(), type);
            EXPECT_EQ(defaultApp(), entry);
        } else {
            EXPECT_NE(fileType(), type);
            EXPECT_NE(defaultApp(), entry);
        }
    }
    // Nothing was written outside the user's data folder's mime and applications folders.
    const QStringList top = QDir(dataHome).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
    // The program's own data folder is accepted as well, since other starts may have written a
    // default set-up there.
    for (const QString& name : top)
        EXPECT_TRUE(name == QLatin1String("mime") || name == QLatin1String("applications") ||
                    name == QLatin1String("Vaxo"))
            << name.toStdString();
}

TEST_F(VaxoAppTest, PrintOptionsAndTheProfileAccessors) {
    ASSERT_TRUE(start().InitInstance());
    // The low seven bits are replaced by the remembered options and the rest is kept. On the first
    // print the options are 0x09, so 0x104 loses its 0x04 and becomes 0x109.
    DWORD flags = 0x04 | 0x100;
    app->ApplyPrintOptions(&flags);
    EXPECT_EQ(flags, 0x109u) << "first print: selection, no page numbers";
    // Of the remembered options six bits are used: 0xFF gives 0x3F, and with the 0x180 kept from
    // 0x1FF the result is 0x1BF. Bit 0x40 is dropped.
    app->SetPrintOptions(0xFF);
    flags = 0x1FF;
    app->ApplyPrintOptions(&flags);
    EXPECT_EQ(flags, 0x1BFu);
    // These entries are written after the start, so the accessors must read the profile when
    // called. IsSerialIO passes on the number itself, here 2, and not just yes or no.
    Profile::writeInt("IO", "Serial", 2);
    Profile::writeInt("Hardware", "SystemSerial", 4711);
    EXPECT_EQ(app->IsSerialIO(), 2);
    EXPECT_EQ(app->GetSystemSerial(), 4711);
}

TEST_F(VaxoAppTest, ChartViewsAndMaximisedChildFrames) {
    ASSERT_TRUE(start().InitInstance());
    app->SetMaxView(0);
    View* first = app->CreateChartView();
    ASSERT_NE(first, nullptr);
    ASSERT_EQ(app->GetChartTemplate()->documents().size(), 1);
    // A new chart must not count as modified, so that it gives no cause for a save question.
    EXPECT_FALSE(app->GetChartTemplate()->documents().first()->IsModified());
    ASSERT_NE(first->GetParentFrame(), nullptr);
    EXPECT_FALSE(first->GetParentFrame()->isMaximized()) << "MaxView off: the framework's behaviour";
    first->GetParentFrame()->showNormal();

    app->SetMaxView(1);
    View* second = app->CreateChartView();
    ASSERT_NE(second, nullptr);
    EXPECT_TRUE(second->GetParentFrame()->isMaximized()) << "MaxView on: the default show command maximises";
    // The first frame is put back to normal size, so that its maximised state further down can
    // come only from its activation.
    first->GetParentFrame()->showNormal();
    first->GetParentFrame()->MDIActivate();
    EXPECT_TRUE(first->GetParentFrame()->isMaximized()) << "an activated frame is maximised again";
}

// OnBeginPrinting has to remember whether it hid the window itself, since OnEndPrinting shows it
// again only in that case. Both are called without a device or print information, which the base
// view does not need here.
TEST_F(VaxoAppTest, ViewBasePrintingHidesAShownMirrorOnly) {
    QWidget* mirror = startWithMirror();
    ASSERT_NE(mirror, nullptr);
    ASSERT_EQ(CVAXOView::StatusBarMirror(), mirror);
    CVAXOView view;
    view.OnBeginPrinting(nullptr, nullptr);
    EXPECT_FALSE(mirror->isVisible());
    view.OnEndPrinting(nullptr, nullptr);
    EXPECT_TRUE(mirror->isVisible());

    mirror->hide();
    view.OnBeginPrinting(nullptr, nullptr);
    view.OnEndPrinting(nullptr, nullptr);
    EXPECT_FALSE(mirror->isVisible()) << "a hidden mirror stays hidden";

    EXPECT_EQ(view.CreateScanBitmap(0), nullptr);
    CVunDIB dib;
    ASSERT_TRUE(dib.Create(4, 4));
    // Entry 10 is marked because it is the first one past the ten system colours, entries 0 to 9.
    // Finding 77 there afterwards shows that the copy stops in time.
    dib.GetClrTabAddress()[10].rgbRed = 77;
    RGBQUAD* table = view.CopySystemPalette(&dib);
    // The colours are written into the bitmap's own table and its address is returned, so the
    // caller gets nothing to free.
    ASSERT_EQ(table, dib.GetClrTabAddress());
    EXPECT_EQ(table[1].rgbRed, 128);
    EXPECT_EQ(table[1].rgbBlue, 0);
    EXPECT_EQ(table[9].rgbBlue, 240);
    EXPECT_EQ(table[10].rgbRed, 77) << "the rest of the table is left alone";
}

// A scan view that notes, for each page it prints, whether the floating mirror was on screen.
class PageNotingView : public CVAXOView {
public:
    // Notes the state before the base class draws, one entry per page, so the length of the list
    // also gives the number of pages printed.
    void OnPrint(QPainter* dc, CPrintInfo* info) override {
        QWidget* mirror = StatusBarMirror();
        mirrorShownAtPage.push_back(mirror && mirror->isVisible());
        CVAXOView::OnPrint(dc, info);
    }
    std::vector<bool> mirrorShownAtPage;
};

TEST_F(VaxoAppTest, TheMirrorIsOffScreenWhileAScanViewPrintsOrPreviewsAndBackAfter) {
    QWidget* mirror = startWithMirror();
    ASSERT_TRUE(mirror && mirror->isVisible());
    const QString pdf = workFile(QStringLiteral("scanview.pdf"));
    QFile::remove(pdf);
    // Sends the output to a PDF file, so that no real printer is needed.
    setPrinterSetup([&](QPrinter& p) {
        p.setOutputFormat(QPrinter::PdfFormat);
        p.setOutputFileName(pdf);
    });
    PageNotingView view;
    // Print Direct: through the print loop, without the dialog.
    view.OnFilePrint(TRUE);
    EXPECT_TRUE(QFile::exists(pdf));
    // One entry that is false means one page was printed and the mirror was hidden at that moment.
    EXPECT_EQ(view.mirrorShownAtPage, std::vector<bool>{false});
    EXPECT_TRUE(mirror->isVisible());

    // The preview draws its pages at once and keeps the mirror away until it closes.
    view.OnFilePrintPreview();
    // A QPointer becomes null when its window is destroyed, which lets the test see the deletion
    // below without touching a dead object.
    QPointer<PrintPreviewWindow> preview = app->GetMainWnd()->findChild<PrintPreviewWindow*>();
    ASSERT_TRUE(preview);
    EXPECT_FALSE(mirror->isVisible());
    preview->close();
    // The closed window is deleted through a deferred event. No event loop runs here, so the event
    // has to be delivered by hand before the mirror is looked at.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(preview.isNull());
    EXPECT_TRUE(mirror->isVisible());
    setPrinterSetup({});
}

// The link is enabled in the profile for both starts, so the first one shows that the entry alone
// is not enough.
TEST_F(VaxoAppTest, TheCaptureLinkIsMadeInHardwareModeAndClosedAtExit) {
    Profile::writeInt("K9ZT", "Enable", 1);
    Profile::writeInt("K9ZT", "Port", 0);
    ASSERT_TRUE(start({"/offline"}).InitInstance());
    EXPECT_EQ(app->GetK9ZT(), nullptr) << "not in analysis-only mode";
    close();

    hardware();
    ASSERT_TRUE(start().InitInstance());
    ASSERT_NE(app->GetK9ZT(), nullptr);
    EXPECT_EQ(app->GetMainWnd()->windowTitle(), "Vaxo - K9ZT");
    // The exit step is called directly, without Run, so the link has to be gone while the
    // application object still exists.
    app->ExitInstance();
    EXPECT_EQ(app->GetK9ZT(), nullptr);
}

// TRUE stores the clip area and the capture and then frees both; FALSE puts the stored pair back.
// The calls belong together, one before a dialog and one after it.
TEST_F(VaxoAppTest, CursorStateIsFreedAroundADialogAndRestoredAfterwards) {
    const QRect clip(10, 10, 100, 100);
    cursorclip::clipCursor(&clip);
    QWidget owner;
    cursorclip::setCapture(&owner);
    SaveRestoreCursorState(TRUE);
    EXPECT_TRUE(cursorclip::getClipCursor().isNull());
    EXPECT_EQ(cursorclip::getCapture(), nullptr);
    SaveRestoreCursorState(FALSE);
    EXPECT_EQ(cursorclip::getClipCursor(), clip);
    EXPECT_EQ(cursorclip::getCapture(), &owner);
    // Clip and capture are shared by the whole process, and the captured widget is about to be
    // destroyed, so both are let go here.
    cursorclip::releaseCapture();
    cursorclip::clipCursor(nullptr);
}

// The state an update handler gives a command through the main window's route.
CmdUI updated(QWidget* main, UINT id) {
    // The TRUE passed to DoUpdate disables a command for which no handler is found, so a missing
    // handler shows up as a disabled entry. The cast crosses from the widget side of the main
    // window to its command side.
    CmdUI ui(id);
    ui.DoUpdate(dynamic_cast<CmdTarget*>(main), TRUE);
    return ui;
}

TEST_F(VaxoAppTest, TheApplicationsCommandsAreEnabledAndCheckedAsTheirRulesSay) {
    struct Case {
        UINT id;
        bool enabledOffline;
        bool enabledHardware;
        int check;
    } cases[] = {
        {ID_APP_ABOUT, true, true, 0},
        {ID_FILE_NEW, false, true, 0},
        {ID_TOGGLE_MAXVIEW, true, true, 1},
        {ID_FILE_BROWSE, true, true, 0},
        {ID_FILE_PRINT_MULTIPLE, true, true, 0},
        {ID_OFFICE_XP_MENU, false, false, 0},
        {ID_FILE_IMPORT_SETUP, true, true, 0},
        {ID_FILE_FORMAT_LIBS, true, true, 0},
        {ID_FILE_PRINT_SETUP, true, true, 0},
        {ID_DETECT_CARD, true, true, 0},
        {ID_DETECT_POD, true, true, 0},
        {ID_BATCH_MINMAX, true, true, 0},
        {ID_BATCH_PALETTE, true, true, 0},
        {ID_BATCH_REPORT_TEXT, true, true, 0},
        {ID_BATCH_SCAN_TO_BITMAP, true, true, 0},
        // No acquisition device is present here (the stub network lists none, no card module).
        {ID_POWER_SAVE, false, false, 0},
    };
    // The setting is switched on, so the disabled power save entry comes from the missing device
    // and not from the profile.
    Profile::writeInt("Settings", "PowerSave", 1);
    for (bool offline : {true, false}) {
        if (!offline)
            hardware();
        ASSERT_TRUE(start(offline ? QStringList{"/offline"} : QStringList{}).InitInstance());
        ASSERT_EQ(app->IsOffline() != 0, offline);
        for (const Case& c : cases) {
            const CmdUI ui = updated(app->GetMainWnd(), c.id);
            EXPECT_EQ(ui.m_bEnabled != 0, offline ? c.enabledOffline : c.enabledHardware)
                << c.id << (offline ? " offline" : " hardware");
            EXPECT_EQ(ui.m_nCheck, c.check) << c.id;
        }
        // The second pass expects this entry checked again, so a toggle followed by a plain close
        // must not carry over into the next start.
        app->OnToggleMaxView();
        EXPECT_EQ(updated(app->GetMainWnd(), ID_TOGGLE_MAXVIEW).m_nCheck, 0);
        close();
    }
}

// The batch dialogs are replaced by counters, so a row can tell whether its dialog would have
// opened. Rows share one running application, and a document left open by a row is used again by
// the next one that wants it. The number of boxes shows how far the questions went: the Min/Max
// row agrees to closing, cancels the save and so sees two boxes, keeps its file and runs nothing.
TEST_F(VaxoAppTest, BatchCommandsCloseTheOpenFilesOnlyWhenEveryQuestionAgrees) {
    ASSERT_TRUE(start({"/offline"}).InitInstance());
    std::map<UINT, int> runs;
    for (UINT id : {ID_FILE_PRINT_MULTIPLE, ID_BATCH_MINMAX, ID_BATCH_PALETTE, ID_BATCH_REPORT_TEXT,
                    ID_BATCH_SCAN_TO_BITMAP})
        CVAXOApp::SetBatchDialog(id, [&runs, id] { ++runs[id]; });
    const QString setup = settingsFile(QStringLiteral("batch.set"));
    struct Case {
        UINT id;
        bool documentOpen;
        bool modified;
        int closeAnswer; // to the closing question
        int saveAnswer;  // to a save prompt
        bool scanning;
        bool closed;
        bool dialogRuns;
        size_t boxes;
    } cases[] = {
        {ID_FILE_PRINT_MULTIPLE, true, false, IDCANCEL, IDNO, false, false, false, 1},
        {ID_FILE_PRINT_MULTIPLE, true, false, IDOK, IDNO, false, true, true, 1},
        {ID_FILE_PRINT_MULTIPLE, false, false, IDOK, IDNO, false, true, true, 0},
        {ID_BATCH_MINMAX, true, true, IDOK, IDCANCEL, false, false, false, 2},
        {ID_BATCH_PALETTE, true, true, IDOK, IDNO, false, true, true, 2},
        {ID_BATCH_REPORT_TEXT, true, false, IDCANCEL, IDNO, false, false, false, 1},
        {ID_BATCH_SCAN_TO_BITMAP, false, false, IDOK, IDNO, false, true, true, 0},
        // While a scan runs nothing is asked, closed or run.
        {ID_BATCH_SCAN_TO_BITMAP, true, false, IDOK, IDNO, true, false, false, 1},
    };
    auto* frame = dynamic_cast<CMainFrame*>(app->GetMainWnd());
    ASSERT_NE(frame, nullptr);
    int index = 0;
    for (const Case& c : cases) {
        Document* doc = nullptr;
        if (!c.documentOpen) {
            // Dropping the modified flag first keeps the save question away while the row is being
            // prepared.
            if (Document* left = app->GetSettingsTemplate()->documents().value(0))
                left->SetModifiedFlag(FALSE);
            app->CloseAllDocuments(FALSE);
        }
        // A file is opened only when none is left, so a document kept by a refused command is not
        // joined by a second one.
        if (c.documentOpen && app->docManager()->GetOpenDocumentCount() == 0)
            doc = app->OpenDocumentFile(setup);
        else if (c.documentOpen)
            doc = app->GetSettingsTemplate()->documents().value(0);
        if (c.documentOpen) {
            ASSERT_NE(doc, nullptr) << index;
            doc->SetModifiedFlag(c.modified ? TRUE : FALSE);
        }
        frame->SetScanningFlag(c.scanning ? TRUE : FALSE);
        // Cleared after the preparation, so that the counts cover the command alone.
        runs.clear();
        clearMessageBoxCalls();
        // Two different questions can come up in one command, and the text tells them apart.
        setMessageBoxResponder([&](const MessageBoxCall& call) {
            return call.text == loadString(IDS_BATCH_CLOSES_FILES) ? c.closeAnswer : c.saveAnswer;
        });
        frame->OnCmdMsg(c.id, CN_COMMAND, nullptr);
        // Must be reset before the next row, or its document handling would run as if a scan were
        // still going on.
        frame->SetScanningFlag(FALSE);
        const auto calls = messageBoxCalls();
        EXPECT_EQ(calls.size(), c.boxes) << index;
        if (c.documentOpen && !calls.empty()) {
            EXPECT_EQ(calls[0].text, c.scanning
                                         ? QStringLiteral("Scan already in progress - please wait until "
                                                          "this scan has completed")
                                         : loadString(IDS_BATCH_CLOSES_FILES))
                << index;
        }
        // Rows that begin without a document also expect true here, since none may have been
        // opened.
        EXPECT_EQ(app->docManager()->GetOpenDocumentCount() == 0, c.closed) << index;
        EXPECT_EQ(runs[c.id], c.dialogRuns ? 1 : 0) << index;
        ++index;
    }
    // The counters refer to locals of this test, so they are removed before it ends.
    for (UINT id : {ID_FILE_PRINT_MULTIPLE, ID_BATCH_MINMAX, ID_BATCH_PALETTE, ID_BATCH_REPORT_TEXT,
                    ID_BATCH_SCAN_TO_BITMAP})
        CVAXOApp::SetBatchDialog(id, {});
}

TEST_F(VaxoAppTest, HelpOpensTheContextsPageElseTheDefaultPageElseSaysItIsNotInstalled) {
    ASSERT_TRUE(start({"/offline"}).InitInstance());
    // The folder name has a dot of its own, so the page names come out right only if the help
    // file's own extension is what gets replaced.
    const QString folder = workFile(QStringLiteral("Help.D"));
    QDir(folder).removeRecursively();
    ASSERT_TRUE(QDir().mkpath(folder));
    app->SetHelpFilePath(folder + QStringLiteral("/VAXO.HLP"));
    std::vector<QString> opened;
    // The opener notes the page and reports success, so no browser is started.
    CVAXOApp::SetHelpOpener([&](const QUrl& url) {
        opened.push_back(QFileInfo(url.toLocalFile()).fileName());
        return true;
    });
    auto write = [&](const char* name) {
        QFile f(folder + QLatin1Char('/') + QLatin1String(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("<html></html>");
    };
    // Nothing installed.
    app->WinHelp(0x10064, HELP_CONTEXT);
    EXPECT_TRUE(opened.empty());
    EXPECT_TRUE(shown(IDS_NO_HELP));
    clearMessageBoxCalls();

    write("VAXO.html");
    write("VAXO-100.html");
    struct Case {
        // 0x10065 stands for page 101, which was not written, so the default page is taken.
        // HELP_FINDER goes to the default page even where the number has a page of its own.
        uintptr_t data;
        UINT command;
        const char* page;
    } cases[] = {
        {0x10064, HELP_CONTEXT, "VAXO-100.html"},
        {0x10065, HELP_CONTEXT, "VAXO.html"},
        {0x10064, HELP_FINDER, "VAXO.html"},
    };
    for (const Case& c : cases) {
        opened.clear();
        app->WinHelp(c.data, c.command);
        EXPECT_EQ(opened, std::vector<QString>{c.page}) << c.data;
    }
    EXPECT_TRUE(messageBoxCalls().empty());

    // The Help menu's entry and F1 reach the same pages.
    opened.clear();
    // The capturing opener is still installed, so both commands are judged by the pages they would
    // have opened.
    dynamic_cast<CmdTarget*>(app->GetMainWnd())->OnCmdMsg(ID_HELP_FINDER, CN_COMMAND, nullptr);
    dynamic_cast<CmdTarget*>(app->GetMainWnd())->OnCmdMsg(ID_HELP, CN_COMMAND, nullptr);
    EXPECT_EQ(opened, (std::vector<QString>{"VAXO.html", "VAXO.html"}));
    CVAXOApp::SetHelpOpener({});
}

// The responder stands in for the dialog: it changes the printer and returns true, as if the user
// had pressed OK. What it sets has to reach a print job made later, and the flags it saw have to
// be remembered.
TEST_F(VaxoAppTest, PrintSetupOffersTheFirstOptionsAndEveryLaterJobTakesTheChosenPrinter) {
    ASSERT_TRUE(start({"/offline"}).InitInstance());
    const QString pdf = workFile(QStringLiteral("setup.pdf"));
    std::vector<DWORD> offered;
    setPrintDialogResponder([&](PrintDialogCall& call) {
        offered.push_back(call.Flags);
        call.printer->setOutputFormat(QPrinter::PdfFormat);
        call.printer->setOutputFileName(pdf);
        call.printer->setPageOrientation(QPageLayout::Landscape);
        return true;
    });
    dynamic_cast<CmdTarget*>(app->GetMainWnd())->OnCmdMsg(ID_FILE_PRINT_SETUP, CN_COMMAND, nullptr);
    ASSERT_EQ(offered.size(), 1u);
    EXPECT_EQ(offered[0], PD_SELECTION | PD_NOPAGENUMS | PD_HIDEPRINTTOFILE | PD_USEDEVMODECOPIESANDCOLLATE)
        << "selection set, page numbers disabled, selection offered";
    EXPECT_EQ(app->GetPrintOptions(), offered[0]);

    // The job is created after the set-up and is given no settings of its own, so the file name
    // and the orientation can come only from the printer chosen there.
    CPrintInfo job;
    QPrinter* printer = job.GetPrinter();
    EXPECT_EQ(printer->outputFileName(), pdf);
    EXPECT_EQ(printer->pageLayout().orientation(), QPageLayout::Landscape);

    // The second set-up starts from the remembered options.
    dynamic_cast<CmdTarget*>(app->GetMainWnd())->OnCmdMsg(ID_FILE_PRINT_SETUP, CN_COMMAND, nullptr);
    ASSERT_EQ(offered.size(), 2u);
    // This is the same rule as in ApplyPrintOptions: the low seven bits come back without 0x40.
    // None of the four flags offered first uses that bit, so the second offer equals the first.
    EXPECT_EQ(offered[1], (offered[0] & ~DWORD(0x7F)) | (offered[0] & 0x3F));
    setPrintDialogResponder({});
}

TEST_F(VaxoAppTest, TheAboutBoxNamesTheProgramItsSystemNumberAndVersion) {
    Profile::writeInt("Hardware", "SystemSerial", 4711);
    ASSERT_TRUE(start({"/offline"}).InitInstance());
    // The dialog is filled by calling OnInitDialog directly, so its texts can be read without
    // showing it.
    CAboutDlg dlg;
    dlg.OnInitDialog();
    EXPECT_EQ(dlg.text(CAboutDlg::IDC_APP_NAME), "Vaxo  -  Serial Number 4711");
    EXPECT_TRUE(dlg.text(CAboutDlg::IDC_VERSION).startsWith("Version ")) << dlg.text(1061).toStdString();
    EXPECT_TRUE(dlg.text(CAboutDlg::IDC_VERSION).contains(" (Build "));
}

// One box lists what was found, with a tab inside the entries, so the test needs at least one
// format plug-in in the plug-in folder.
TEST_F(VaxoAppTest, TheFileFormatLibraryListNamesEachPluginOfThePluginFolder) {
    ASSERT_TRUE(start({"/offline"}).InitInstance());
    dynamic_cast<CmdTarget*>(app->GetMainWnd())->OnCmdMsg(ID_FILE_FORMAT_LIBS, CN_COMMAND, nullptr);
    const auto calls = messageBoxCalls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_TRUE(
        calls[0].text.startsWith("The following File Format libraries were found & configured:-\n   "))
        << calls[0].text.toStdString();
    EXPECT_TRUE(calls[0].text.contains("\t ")) << calls[0].text.toStdString();
    EXPECT_EQ(calls[0].type & MB_ICONMASK, MB_ICONINFORMATION);
    // The search leaves its result in the profile, which was empty when the test began.
    EXPECT_FALSE(Profile::getString("Settings", "Import").isEmpty()) << "the search is remembered";
}

TEST_F(VaxoAppTest, TheMainWindowsMenusCarryTheApplicationsEntriesAndBrowseOpensABrowser) {
    ASSERT_TRUE(start({"/offline"}).InitInstance());
    QMenuBar* bar = app->GetMainWnd()->findChild<QMenuBar*>();
    ASSERT_NE(bar, nullptr);
    // Every entry of a menu, with its path, by command.
    std::map<UINT, QString> entries;
    // Goes down into submenus and joins their titles, so an entry is found together with its
    // place, for instance "&Edit > Detect Hardware > Detect Pod...". It is a std::function because
    // it has to call itself. Entries without a command number, such as separators, are left out.
    std::function<void(QMenu*, const QString&)> walk = [&](QMenu* menu, const QString& path) {
        for (QAction* a : menu->actions()) {
            if (a->menu())
                walk(a->menu(), path + a->text() + " > ");
            else if (a->data().toUInt())
                entries[a->data().toUInt()] = path + a->text();
        }
    };
    for (QAction* top : bar->actions())
        if (top->menu())
            walk(top->menu(), top->text() + " > ");
    const std::map<UINT, QString> expected = {
        {ID_APP_ABOUT, "&Help > &About..."},
        {ID_FILE_BROWSE, "&File > Browse..."},
        {ID_FILE_PRINT_MULTIPLE, "&File > Print Multiple..."},
        {ID_FILE_PRINT_SETUP, "&File > P&rint Setup..."},
        {ID_BATCH_MINMAX, "&File > Batch Process > Min/Max/Avg..."},
        {ID_BATCH_PALETTE, "&File > Batch Process > Colour Palette..."},
        {ID_BATCH_REPORT_TEXT, "&File > Batch Process > Report Text..."},
        {ID_BATCH_SCAN_TO_BITMAP, "&File > Batch Process > Scan to Bitmap..."},
        {ID_TOGGLE_MAXVIEW, "&Edit > Preferences > Maximize Scan Windows"},
        {ID_OFFICE_XP_MENU, "&Edit > Preferences > Office XP Menu Style"},
        {ID_FILE_FORMAT_LIBS, "&Edit > Configure File Format Libraries..."},
        {ID_DETECT_CARD, "&Edit > Detect Hardware > Detect Card..."},
        {ID_DETECT_POD, "&Edit > Detect Hardware > Detect Pod..."},
        {ID_POWER_SAVE, "&Edit > Power Save"},
    };
    // A command missing from the menus is looked up as an empty text, so it fails the comparison
    // too. The ampersands are compared as well, since they set the keyboard letters.
    for (const auto& [id, path] : expected)
        EXPECT_EQ(entries[id], path) << id;

    // Browse twice: one browser, the old one replaced.
    for (int i = 0; i < 2; ++i)
        dynamic_cast<CmdTarget*>(app->GetMainWnd())->OnCmdMsg(ID_FILE_BROWSE, CN_COMMAND, nullptr);
    // The count is taken after both commands, so a browser left over from the first one would show
    // here.
    ASSERT_EQ(app->GetBrowseTemplate()->documents().size(), 1);
    EXPECT_FALSE(shown(IDS_BROWSE_ERROR));
}

} // namespace
