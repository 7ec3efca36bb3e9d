/*
 * Drives the application object through TestApp, a subclass that opens up its owned pointers, and
 * through test doubles for pods, motors, windows and file prompts. A typical test writes profile
 * keys, builds a fresh TestApp, calls one load, idle or command method, and then checks the
 * result, the held pointers and the recorded message boxes. The profile file, the message box log
 * and the Shift key query are shared by the whole process, so the fixture resets them around the
 * tests. Profile keys must be written before the call that reads them. Doubles handed over with
 * new are deleted by the application.
 */
#include "setora/framework/CCfgApp.h"

#include "setora/devices/BNO055.h"
#include "setora/devices/CQOLMux.h"
#include "setora/devices/K9ZTComs.h"
#include "setora/devices/LDInc.h"

#include "outside/quibo/tests/plugins/StubQuibo.h"

#include "platform/DocManager.h"
#include "platform/DocTemplate.h"
#include "platform/MessageBox.h"
#include "platform/Profile.h"
#include "platform/RegisteredMessage.h"

#include <QApplication>
#include <QFile>
#include <QWidget>

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

// Builds the one QApplication on the first call and returns it afterwards. Qt keeps references to
// argc and argv, so both are static and live as long as the application object.
QApplication& qtApp() {
    static int argc = 1;
    static char name[] = "cfgapp_test";
    static char* argv[] = {name, nullptr};
    static QApplication app(argc, argv);
    return app;
}

// The application with its owned objects reachable, so tests can hand it test doubles.
class TestApp : public CCfgApp {
public:
    using CCfgApp::m_pBNO055;
    using CCfgApp::m_pHwNet;
    using CCfgApp::m_pK9ZT;
    using CCfgApp::m_pLDInc;
    using CCfgApp::m_pMotor;
    using CCfgApp::m_pQOLMux;
    using CCfgApp::m_pQOLMux2;
    void setOffline(BOOL on) { m_bOffline = on; }
    void setViewer(BOOL on) { m_bViewer = on; }
};

// Removes the profile file both before and after a test, so a key left by one test, or by a run
// that was cut short, cannot change what the next one loads.
class CfgAppTest : public ::testing::Test {
protected:
    void SetUp() override {
        qtApp();
        QFile::remove(Profile::path());
        clearMessageBoxCalls();
        // Pins the Shift key to "not held". Start-up goes offline when Shift is down, so a key
        // really held on the machine would otherwise change the outcome.
        CCmdLineApp::SetShiftKeyQuery([] { return false; });
    }
    void TearDown() override {
        CCmdLineApp::SetShiftKeyQuery({});
        QFile::remove(Profile::path());
    }
    // Reduces the recorded boxes to their texts, in the order they were shown.
    static QStringList messages() {
        QStringList texts;
        for (const MessageBoxCall& c : messageBoxCalls())
            texts << c.text;
        return texts;
    }
};

// A FALSE result alone is ambiguous, so the flag tells the two cases apart: 0 means the profile
// asks for no hardware, 1 means a load was tried or refused. The key "*" gives FALSE with 0, while
// an unknown library gives FALSE with 1.
TEST_F(CfgAppTest, LoadsTheHardwarePluginNamedByTheProfile) {
    struct Case {
        const char* what;
        const char* hw; // null: key absent
        int requested;
        BOOL result;
    };
    // Names holding a path are refused even if they point at a real library, while a plain name is
    // matched without regard to case: "QuiboTest_HwNet" loads the plugin.
    const Case cases[] = {
        {"absent", nullptr, 0, FALSE},
        {"star", "*", 0, FALSE},
        {"empty is a requested load that fails", "", 1, FALSE},
        {"missing library", "NoSuchHardware", 1, FALSE},
        {"library without the export", "QUIBOTEST_NOEXPORT", 1, FALSE},
        {"refused name with a slash", "../plugins/quibotest_hwnet", 1, FALSE},
        {"refused absolute path", "/tmp/libquibotest_hwnet.so", 1, FALSE},
        {"another letter case", "QuiboTest_HwNet", 1, TRUE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // An empty name is written as a key and a null one deletes the key, because the two must
        // give different flags: 1 for "" and 0 for absent.
        if (c.hw)
            Profile::writeString("Hardware", "Hw", QString::fromLatin1(c.hw));
        else
            Profile::deleteKey("Hardware", "Hw");
        // A new application for each case, so hardware held from an earlier row cannot satisfy a
        // later one.
        TestApp app;
        // Starts at -1, which no case expects, so a call that leaves the flag untouched fails the
        // test.
        int requested = -1;
        EXPECT_EQ(app.LoadHwNet(&requested), c.result);
        EXPECT_EQ(requested, c.requested);
        EXPECT_EQ(app.GetHwNet() != nullptr, c.result == TRUE);
        EXPECT_EQ(app.GetHw(0) != nullptr, c.result == TRUE);
        // This is the second load on the same object, so a repeated call must also give the same
        // answer when the hardware is already held.
        EXPECT_EQ(app.LoadHwNet(nullptr), c.result); // a null flag is allowed
    }
}

// Unlike the hardware key, an empty or absent motor name counts as success with nothing held. The
// result and the pointer are independent: a motor whose Init fails gives FALSE but stays available
// through GetMotor, so callers must not take FALSE to mean null.
TEST_F(CfgAppTest, LoadsTheMotorPluginNamedByTheProfile) {
    struct Case {
        const char* what;
        const char* motor;
        BOOL result;
        bool held;
    };
    const Case cases[] = {
        {"empty: no motor", "", TRUE, false},
        {"absent: no motor", nullptr, TRUE, false},
        {"motor whose Init succeeds", "QUIBOTEST_MOTOR", TRUE, true},
        {"motor whose Init fails is kept", "quibotest_badmotor", FALSE, true},
        {"missing library", "NoSuchMotor", FALSE, false},
        {"library without the export", "quibotest_noexport", FALSE, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.motor)
            Profile::writeString("Hardware", "Motor", QString::fromLatin1(c.motor));
        else
            Profile::deleteKey("Hardware", "Motor");
        TestApp app;
        EXPECT_EQ(app.LoadMotor(), c.result);
        EXPECT_EQ(app.GetMotor() != nullptr, c.held);
        // Runs for the cases without a motor as well, so freeing nothing has to be accepted.
        app.FreeMotor();
        EXPECT_EQ(app.GetMotor(), nullptr);
    }
}

// A pod whose serial pass-through answers the version command of the boards listed.
class MuxPod : public StubQuibo {
public:
    explicit MuxPod(QByteArray answering) : m_answering(std::move(answering)) {}
    // Only this pairing of channel number and name opens, so a caller using another channel gets
    // no connection at all.
    BOOL OpenSerialChannel(int id, const char* name) override {
        return id == 100 && std::strcmp(name, "EZSERVO") == 0 ? TRUE : FALSE;
    }
    // Returns the number of bytes put into reply, with 0 standing for a board that stays silent.
    // The address is the third byte: with "8" as the answering set, a command to '8' gets a reply
    // and one to '9' gets 0.
    int SerialExchange(const char* send, int length, char* reply, int capacity) override {
        if (length <= 0)
            return 0;
        const QByteArray cmd(send, length);
        // 0xFF "/" address letter "\r\n"
        if (cmd.size() < 5 || static_cast<unsigned char>(cmd[0]) != 0xFF || !m_answering.contains(cmd[2]))
            return 0;
        // The version answer starts with a zero byte, so its length of 27 is given explicitly;
        // taken as a C string it would be empty. The size check above guarantees that index 3
        // exists.
        const QByteArray answer = cmd[3] == 'V' || cmd[3] == 'W'
                                      ? QByteArray("\0/0PA Switch version-1078\r\n", 27)
                                      : QByteArray("/0\r\n");
        // Cuts the answer to the caller's buffer. No terminator is added, so the caller must rely
        // on the returned count.
        const int n = std::min<int>(capacity, answer.size());
        memcpy(reply, answer.constData(), n);
        return n;
    }

private:
    QByteArray m_answering;
};

class MuxNet : public StubHwNet {
public:
    explicit MuxNet(QByteArray answering) : pod(std::move(answering)) {}
    // Only pod 0 exists. The pointer leads to a member, so it is valid only while this network
    // object lives.
    CQuibo* GetHw(int i) override { return i == 0 ? &pod : nullptr; }
    MuxPod pod;
};

TEST_F(CfgAppTest, MultiplexerBoardsComeInPairsOrNotAtAll) {
    Profile::writeString("Hardware", "Hw", "Okapo");
    struct Case {
        const char* what;
        QByteArray answering;
        BOOL quiet;
        BOOL result;
        bool message;
    };
    // With "8" alone the first board connects and the second does not, and the whole load fails.
    // The quiet argument suppresses the message box but leaves the result FALSE.
    const Case cases[] = {
        {"both boards answer", "89", FALSE, TRUE, false},
        {"first answers, second does not", "8", FALSE, FALSE, true},
        {"first answers, second does not, quiet", "8", TRUE, FALSE, false},
        {"no board answers", "", FALSE, FALSE, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        clearMessageBoxCalls();
        TestApp app;
        // The application takes ownership, so the network and the pod inside it go away with app
        // at the end of the case.
        app.m_pHwNet = new MuxNet(c.answering);
        EXPECT_EQ(app.LoadQOLMux(c.quiet), c.result);
        EXPECT_EQ(messages().contains("Error connecting to Mux board"), c.message);
        if (c.result) {
            ASSERT_NE(app.GetQOLMux(), nullptr);
            ASSERT_NE(app.GetQOLMux2(), nullptr);
            EXPECT_EQ(app.GetQOLMux()->GetAddr(), '8');
            EXPECT_EQ(app.GetQOLMux2()->GetAddr(), '9');
            // The element ranges join without a gap: the first board ends at 23 and the second
            // runs from 24 to 47, which is 24 elements.
            EXPECT_EQ(app.GetQOLMux()->GetLastElement(), 23);
            EXPECT_EQ(app.GetQOLMux2()->GetFirstElement(), 24);
            EXPECT_EQ(app.GetQOLMux2()->GetLastElement(), 47);
            EXPECT_EQ(app.GetQOLMux2()->GetElementProbe(), 1);
            EXPECT_TRUE(app.GetQOLMux()->IsTopSide());
        } else {
            // The first board must be dropped too, even where it answered, so that no caller works
            // with half a multiplexer.
            EXPECT_EQ(app.GetQOLMux(), nullptr);
            EXPECT_EQ(app.GetQOLMux2(), nullptr);
        }
    }
}

// Success does not imply two boards: when simulating, GetQOLMux2 stays null, and code using the
// second board has to check for that.
TEST_F(CfgAppTest, ASimulatedMultiplexerIsOneBoardWithoutConnecting) {
    Profile::writeInt("PhasedArray", "Simulate", 1);
    TestApp app; // no hardware at all
    EXPECT_TRUE(app.LoadQOLMux(FALSE));
    ASSERT_NE(app.GetQOLMux(), nullptr);
    EXPECT_TRUE(app.GetQOLMux()->IsSimulate());
    EXPECT_EQ(app.GetQOLMux2(), nullptr);
    QString version;
    EXPECT_TRUE(app.GetQOLMux()->GetVersion(version));
    EXPECT_EQ(version, "/0PA Switch version: 05");
}

// Test doubles that record when they go.
std::vector<std::string> g_deleted;

// The doubles in this group mark their destructors override, which compiles only while the base
// destructor is virtual. Without a virtual one, deleting through the base pointer would skip the
// record.
struct RecLDInc : LDInc {
    ~RecLDInc() override { g_deleted.push_back("inclinometer"); }
};
struct RecBNO055 : BNO055 {
    // Records the pump call in the same list as the deletions, so the test can see that the pump
    // is switched off while the sensor object still exists.
    int Pump(int on) override {
        g_deleted.push_back(on ? "pump on" : "pump off");
        return 1;
    }
    ~RecBNO055() override { g_deleted.push_back("orientation sensor"); }
};
// Carries a name because two boards of the same type are held and their order matters. The member
// is still intact while the destructor body runs, so it can be recorded there.
struct RecMux : CQOLMux {
    explicit RecMux(const char* name) : m_name(name) {}
    ~RecMux() override { g_deleted.push_back(m_name); }
    std::string m_name;
};
struct RecK9ZT : K9ZTComs {
    ~RecK9ZT() override { g_deleted.push_back("capture link"); }
};
// The overrides are fixed answers; only the destructor's record matters to the order test.
struct RecMotor : CMotor {
    ~RecMotor() override { g_deleted.push_back("motor"); }
    BOOL Init() override { return TRUE; }
    BOOL Configure(CUTContext*, int) override { return TRUE; }
    BOOL GetPosition(int, LONG*) override { return TRUE; }
    BOOL SetPosition(int, LONG) override { return TRUE; }
    BOOL Jog(int, int) override { return TRUE; }
    BOOL Goto(int, LONG) override { return TRUE; }
    BOOL Stop(int) override { return TRUE; }
    BOOL GetLimits(int, int*, int*) override { return TRUE; }
    BOOL IsStepDrive() const override { return FALSE; }
};

TEST_F(CfgAppTest, DeletesWhatItOwnsInItsOrder) {
    g_deleted.clear();
    {
        // Lives in an inner block so that its destructor has run, and filled the list, before the
        // comparison.
        TestApp app;
        app.m_pHwNet = new StubHwNet([] { g_deleted.push_back("hardware network"); });
        app.m_pLDInc = new RecLDInc;
        app.m_pBNO055 = new RecBNO055;
        app.m_pQOLMux = new RecMux("first mux");
        app.m_pQOLMux2 = new RecMux("second mux");
        app.SetK9ZT(new RecK9ZT);
        app.m_pMotor = new RecMotor;
    }
    // The order is part of the contract: the hardware network goes first and the motor last, with
    // "pump off" directly before its sensor.
    const std::vector<std::string> expected{"hardware network",   "inclinometer", "pump off",
                                            "orientation sensor", "first mux",    "second mux",
                                            "capture link",       "motor"};
    EXPECT_EQ(g_deleted, expected);
}

// A main window whose live A-scan is idle-driven (-1), timer-driven or off, recording its ticks.
class LiveFrame : public QWidget, public MessageTarget, public CCfgLiveAscanFrame {
public:
    LiveFrame() : MessageTarget(this) {}
    int GetLiveTimerId() const override { return liveId; }
    // The id arrives unsigned, so the idle tick's -1 shows up as a huge value; the signed cast
    // turns it back into -1 for the comparison.
    void OnTimer(UINT_PTR id) override { ticks.push_back(static_cast<intptr_t>(id)); }
    // Posted window messages are offered to the message target first and reach OnTimer that way;
    // what it does not handle goes on to the normal widget processing.
    bool event(QEvent* e) override { return handleWindowEvent(e) || QWidget::event(e); }
    int liveId = -1;
    std::vector<intptr_t> ticks;
};

TEST_F(CfgAppTest, IdlePostsOneLiveTickUnlessTheHardwareIsBusy) {
    TestApp app;
    auto* net = new StubHwNet;
    app.m_pHwNet = net;
    LiveFrame frame;
    app.m_pMainWnd = &frame;
    // Delivers only the queued window messages, to any receiver. A tick is posted rather than
    // called directly, so without this step the list would stay empty even when idle had posted
    // one.
    auto drain = [] { QCoreApplication::sendPostedEvents(nullptr, WinMessageEvent::eventType()); };

    // Without the idle flag the framework's idle processing answers.
    EXPECT_FALSE(app.OnIdle(1));
    drain();
    EXPECT_TRUE(frame.ticks.empty());

    app.SetAscanOnIdle(TRUE);
    // The first idle call only asks for another by returning TRUE; the tick belongs to count 1.
    EXPECT_TRUE(app.OnIdle(0));
    drain();
    EXPECT_TRUE(frame.ticks.empty());

    // Busy hardware suppresses the tick, though the idle flag is set and the count is the one that
    // would post.
    net->hw.busy = true;
    EXPECT_FALSE(app.OnIdle(1));
    drain();
    EXPECT_TRUE(frame.ticks.empty());

    net->hw.busy = false;
    // Posts exactly one tick and returns FALSE, so idle processing does not ask to be called
    // again.
    EXPECT_FALSE(app.OnIdle(1));
    drain();
    ASSERT_EQ(frame.ticks.size(), 1u);
    EXPECT_EQ(frame.ticks[0], -1);

    frame.liveId = 10128; // timer-driven: idle posts nothing
    EXPECT_FALSE(app.OnIdle(2));
    drain();
    EXPECT_EQ(frame.ticks.size(), 1u);
    // The frame is declared after app and so is destroyed before it; clearing the pointer keeps
    // the application from holding a dead window.
    app.m_pMainWnd = nullptr;
}

TEST_F(CfgAppTest, StartReadsTheIdleFlagAndOpensTheSerialDevicesUnlessOffline) {
    Profile::writeInt("Hardware", "AscanOnIdle", 1);
    Profile::writeInt("Hardware", "LDInc", 3);
    Profile::writeInt("Hardware", "BNO055", 4);
    {
        TestApp app;
        // Has to be set before InitInstance, which decides there whether to open the devices. The
        // idle flag is still read when offline, and the absence of messages shows that no device
        // was tried.
        app.setOffline(TRUE);
        EXPECT_TRUE(app.InitInstance());
        EXPECT_TRUE(app.IsAscanOnIdle());
        EXPECT_EQ(app.GetLDInc(), nullptr);
        EXPECT_EQ(app.GetBNO055(), nullptr);
        EXPECT_TRUE(messages().isEmpty());
    }
    {
        CCmdLineApp::SetShiftKeyQuery([] { return true; }); // Shift held: offline too
        TestApp app;
        EXPECT_TRUE(app.InitInstance());
        EXPECT_TRUE(app.IsOffline());
        EXPECT_TRUE(messages().isEmpty());
        // Puts the key back to "not held"; otherwise the next block would start offline and report
        // no devices.
        CCmdLineApp::SetShiftKeyQuery([] { return false; });
    }
    {
        TestApp app;
        EXPECT_TRUE(app.InitInstance()); // a device that fails never stops start-up
        EXPECT_EQ(app.GetLDInc(), nullptr);
        EXPECT_EQ(app.GetBNO055(), nullptr);
        // The profile numbers become port names, 3 giving COM3 and 4 giving COM4, and the
        // inclinometer is tried first. The test expects no such device on the machine it runs on.
        EXPECT_EQ(messages(), QStringList({"LDInc not found (COM3)", "USB I2C/SPI not found (COM4)"}));
    }
}

// A settings template that records what it is asked to open.
class RecordingTemplate : public DocTemplate {
public:
    RecordingTemplate() : DocTemplate(10128, QString(), nullptr, nullptr, nullptr) {}
    // Records the request and returns null, so no document is created. An empty path means a new
    // document and is stored as "<new>".
    Document* OpenDocumentFile(const QString& path, BOOL makeVisible) override {
        opened << (path.isEmpty() ? QStringLiteral("<new>") : path);
        visible = makeVisible;
        // Sampled during the call, because the flag is already cleared again when the import
        // command returns.
        importing = CCfgApp::GetApp()->IsImportingSettings();
        return nullptr;
    }
    QStringList opened;
    BOOL visible = FALSE;
    BOOL importing = FALSE; // the application's importing flag while the file opened
};

class ChoosingDocManager : public DocManager {
public:
    // Replaces the file dialog: an empty choice acts as a cancel, and a prompt for saving is
    // always declined.
    BOOL DoPromptFileName(QString& fileName, const QString& title, DWORD flags, BOOL open,
                          DocTemplate*) override {
        titles << title;
        lastFlags = flags;
        if (choice.isEmpty() || !open)
            return FALSE;
        fileName = choice;
        return TRUE;
    }
    QString choice;
    QStringList titles;
    DWORD lastFlags = 0;
};

TEST_F(CfgAppTest, FileNewAndImportOpenThroughTheSettingsTemplate) {
    TestApp app;
    RecordingTemplate tmpl;
    auto* manager = new ChoosingDocManager;
    app.SetDocManager(manager);
    app.SetSettingsTemplate(&tmpl);

    EXPECT_TRUE(app.OnCmdMsg(ID_FILE_NEW, CN_COMMAND, nullptr));
    EXPECT_EQ(tmpl.opened, QStringList{"<new>"});
    EXPECT_TRUE(tmpl.visible);

    // The manager's choice is still empty here, so the prompt reports a cancel and nothing reaches
    // the template.
    app.OnImportSettings(); // cancelled
    EXPECT_FALSE(app.IsImportingSettings());
    EXPECT_EQ(manager->titles, QStringList{"Import Setup From"});
    EXPECT_EQ(manager->lastFlags, 0x1004u);

    manager->choice = "/scans/a.scn";
    EXPECT_TRUE(app.OnCmdMsg(ID_FILE_IMPORT_SETUP, CN_COMMAND, nullptr));
    // The file opens as an import, and the flag ends with it (this template opens nothing).
    EXPECT_TRUE(tmpl.importing);
    EXPECT_FALSE(app.IsImportingSettings());
    EXPECT_EQ(tmpl.opened, QStringList({"<new>", "/scans/a.scn"}));

    CmdUI ui(ID_FILE_IMPORT_SETUP);
    ui.DoUpdate(&app, TRUE);
    EXPECT_TRUE(ui.m_bEnabled);
    // Viewer mode disables both New and Import. Each query below uses a new CmdUI, so the enabled
    // state of the earlier one cannot carry over.
    app.setViewer(TRUE);
    CmdUI viewerUi(ID_FILE_IMPORT_SETUP);
    viewerUi.DoUpdate(&app, TRUE);
    EXPECT_FALSE(viewerUi.m_bEnabled);
    CmdUI newUi(ID_FILE_NEW);
    newUi.DoUpdate(&app, TRUE);
    EXPECT_FALSE(newUi.m_bEnabled);
}

TEST_F(CfgAppTest, ProbeLayoutWithoutAnActiveDocumentReportsAnError) {
    TestApp app;
    app.OnNewProbePan();
    EXPECT_EQ(messages(), QStringList{"Error creating Probe layout"});
    EXPECT_EQ(messageBoxCalls().back().type, MB_OK | MB_ICONEXCLAMATION);
    EXPECT_EQ(CCfgApp::GetActiveView(), nullptr);
    EXPECT_EQ(CCfgApp::GetActiveDoc(), nullptr);
    EXPECT_FALSE(CCfgApp::IsScreenSaverRunning());
}

TEST_F(CfgAppTest, TheLanguageSettingUsesOnlyItsLow16Bits) {
    // The language lives in a user profile separate from the file the fixture removes, so this
    // test deletes it itself at the end.
    Profile user(CCfgApp::UserProfilePath());
    struct Case {
        int value;
        int language;
    };
    // The upper half is dropped: 0x30409 becomes 0x0409, and 0x10000 becomes 0, the same as no
    // language set.
    for (const Case& c : {Case{0, 0}, Case{0x0407, 0x0407}, Case{0x10000, 0}, Case{0x30409, 0x0409}}) {
        user.setInt("Settings", "Language", c.value);
        EXPECT_EQ(CCfgApp::LanguageSetting(), c.language) << c.value;
    }
    // Reading the key from the ordinary profile must return the default "none", which shows that
    // the setting was not written there.
    EXPECT_FALSE(Profile::getString("Settings", "Language", "none") != "none"); // not the private profile
    QFile::remove(CCfgApp::UserProfilePath());
}

} // namespace
