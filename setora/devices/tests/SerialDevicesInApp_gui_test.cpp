// The application's serial devices on real ports: start-up with the orientation sensor and the
// inclinometer, the multiplexer boards on ports of their own, and a settings page's Apply that
// configures a present board.
#include "setora/devices/BNO055.h"
#include "setora/devices/CQOLMux.h"
#include "setora/devices/LDInc.h"
#include "setora/framework/CCfgApp.h"
#include "setora/framework/CCfgMainFrame.h"
#include "setora/framework/CCfgView.h"
#include "setora/pages/CCfgChanPanPage.h"

#include "ScriptedBoard.h"

#include "outside/quibo/tests/plugins/StubQuibo.h"
#include "platform/DocTemplate.h"
#include "platform/MessageBox.h"
#include "platform/Profile.h"

#include <QApplication>
#include <QFile>

#include <gtest/gtest.h>

#include <memory>

namespace {

// The statics give argc and argv the lifetime QApplication requires, since it keeps references to
// them. One instance serves all tests in the process.
QApplication& qtApp() {
    static int argc = 1;
    static char name[] = "serialdevices_test";
    static char* argv[] = {name, nullptr};
    static QApplication app(argc, argv);
    return app;
}

// Makes two members of the application public so that the MuxApply fixture can put its own
// hardware and board in place.
class TestApp : public CCfgApp {
public:
    using CCfgApp::m_pHwNet;
    using CCfgApp::m_pQOLMux;
};

QStringList messages() {
    QStringList texts;
    for (const MessageBoxCall& c : messageBoxCalls())
        texts << c.text;
    return texts;
}

// The bridge's answers to the sensor's set-up, up to the step given (6: all of them).
void scriptBridge(PtyDevice& bridge, int steps) {
    // The requests are in the order of the set-up, and replies[i] belongs to requests[i].
    // Answering just the first one plays a bridge that is there with no sensor behind it.
    const QByteArray requests[] = {bytes({0x5A, 0x02, 0x60, 0x0E}), bytes({0x55, 0x51, 0x00, 0x01}),
                                   bytes({0x55, 0x50, 0x41, 0x01, 0x21}),
                                   bytes({0x55, 0x50, 0x42, 0x01, 0x04}),
                                   bytes({0x55, 0x50, 0x3D, 0x01, 0x0C})};
    const QByteArray replies[] = {bytes({0xFF, 0x00}), bytes({0xA0}), bytes({0x01}), bytes({0x01}),
                                  bytes({0x01})};
    // The second bound keeps i inside the two five-entry arrays whatever steps is.
    for (int i = 0; i < steps && i < 5; ++i)
        bridge.answer(requests[i], replies[i]);
    // The pump commands are answered in every scenario, even with steps 0. The third byte is 0x01
    // for the control value 0x80 and 0x00 for the other two, so the first request is 55 C8 01 01
    // 80.
    for (int control : {0x80, 0xFD, 0x00})
        bridge.answer(bytes({0x55, 0xC8, control == 0x80 ? 0x01 : 0x00, 0x01, control}), bytes({0x01}));
}

// Starts and ends each test without a profile file and with the shift key reported as up, so
// neither stored settings nor the real keyboard can change what the application does at start-up.
class SerialApp : public ::testing::Test {
protected:
    void SetUp() override {
        qtApp();
        QFile::remove(Profile::path());
        clearMessageBoxCalls();
        CCmdLineApp::SetShiftKeyQuery([] { return false; });
    }
    void TearDown() override {
        CCmdLineApp::SetShiftKeyQuery({});
        QFile::remove(Profile::path());
    }
    SerialFolder folder;
};

TEST_F(SerialApp, StartUpOpensTheSensorAndTheInclinometerOnTheirPorts) {
    struct Case {
        const char* what;
        int bridgeSteps; // how far the bridge answers the sensor's set-up
        QStringList messages;
        bool sensorKept;
    };
    // The sensor object survives when the bridge alone answers, with a message; it is dropped when
    // the bridge is silent as well. The inclinometer is expected to open in all three cases.
    const Case cases[] = {
        {"sensor ready", 5, {}, true},
        {"bridge without sensor", 1, {"BNO055 not found but I2C/SPI detected so continuing"}, true},
        {"silent bridge", 0, {"BNO055 error (COM4)"}, false},
    };
    // The profile values are the port numbers, matching the links 3 and 4 made in the loop below.
    Profile::writeInt("Hardware", "LDInc", 3);
    Profile::writeInt("Hardware", "BNO055", 4);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        clearMessageBoxCalls();
        // Fresh devices for each case, so bytes and scripted answers from one case cannot reach
        // the next.
        PtyDevice inclinometer; // silent: the inclinometer's start-up asks nothing
        PtyDevice bridge;
        folder.link(3, inclinometer.path());
        folder.link(4, bridge.path());
        // Must be scripted before InitInstance(), which already talks to the bridge.
        scriptBridge(bridge, c.bridgeSteps);
        {
            TestApp app;
            EXPECT_TRUE(app.InitInstance());
            EXPECT_EQ(messages(), c.messages);
            ASSERT_NE(app.GetLDInc(), nullptr);
            EXPECT_TRUE(app.GetLDInc()->IsOpen());
            EXPECT_EQ(app.GetBNO055() != nullptr, c.sensorKept);
            // A rejected sensor must also release its port, not merely leave the pointer null.
            EXPECT_EQ(CSerinoClass::isHeld(4), c.sensorKept);
            if (c.sensorKept) {
                EXPECT_TRUE(bridge.received().startsWith(bytes({0x5A, 0x02, 0x60, 0x0E})));
            }
            // Discards the set-up traffic so that what is left after the block is what the
            // application's destruction sent.
            bridge.clearReceived();
        }
        // The application has been destroyed by now, and both ports must be free for the next
        // case.
        EXPECT_FALSE(CSerinoClass::isHeld(3));
        EXPECT_FALSE(CSerinoClass::isHeld(4));
        EXPECT_TRUE(inclinometer.received().isEmpty());
        // At the end the pump is switched off: backwards at full speed, then stopped.
        const QByteArray pumpOff = c.sensorKept ? bytes({0x55, 0xC8, 0x01, 0x01, 0x80, 0x55, 0xC8, 0x00, 0x01,
                                                         0xFD, 0x55, 0xC8, 0x00, 0x01, 0x00})
                                                : QByteArray();
        // Compared as hex text so that a failure prints readable bytes.
        EXPECT_EQ(bridge.received().toHex(' '), pumpOff.toHex(' '));
    }
}

TEST_F(SerialApp, BoardsOnTheirOwnPortsComeInPairsOrNotAtAll) {
    ScriptedBoard first('8'), second('9');
    folder.link(5, first.path());
    folder.link(6, second.path());
    {
        // The inner block destroys this application, and with it releases ports 5 and 6, before
        // the second half opens port 5 again.
        TestApp app;
        EXPECT_TRUE(app.LoadQOLMux(FALSE));
        ASSERT_NE(app.GetQOLMux(), nullptr);
        ASSERT_NE(app.GetQOLMux2(), nullptr);
        EXPECT_EQ(app.GetQOLMux()->portNumber(), 5);
        EXPECT_EQ(app.GetQOLMux2()->portNumber(), 6);
        // 2001 comes from the end of the default version text, "PA Switch version-2001".
        EXPECT_EQ(app.GetQOLMux()->GetProjectID(), 2001);
        // The element ranges of the pair join without a gap: the first board ends at 23 and the
        // second begins at 24.
        EXPECT_EQ(app.GetQOLMux()->GetLastElement(), 23);
        EXPECT_EQ(app.GetQOLMux2()->GetFirstElement(), 24);
        EXPECT_EQ(app.GetQOLMux2()->GetElementProbe(), 1);
        EXPECT_TRUE(messages().isEmpty());
    }
    EXPECT_FALSE(CSerinoClass::isHeld(5));
    EXPECT_FALSE(CSerinoClass::isHeld(6));

    // The first board is still linked and still answers, yet it must not be kept alone.
    folder.hide(6); // the second board is gone
    TestApp app;
    EXPECT_FALSE(app.LoadQOLMux(FALSE));
    EXPECT_EQ(app.GetQOLMux(), nullptr);
    EXPECT_EQ(app.GetQOLMux2(), nullptr);
    EXPECT_EQ(messages(), QStringList{"Error connecting to Mux board"});
    // Checked while the application is alive, so the port must have been closed by the failed
    // LoadQOLMux() and not by a destructor.
    EXPECT_FALSE(CSerinoClass::isHeld(5)) << "the first board's port is closed again";
}

// The settings view of a hardware-mode application with a multiplexer board.
class Net : public StubHwNet {
public:
    // One device at index 0; a null for other indexes ends the list.
    CQuibo* GetHw(int i) override { return i == 0 ? &hw : nullptr; }
    StubQuibo hw;
};

class MuxApply : public SerialApp {
protected:
    // The order matters: the board is linked before Connect() opens its port, and the frame is the
    // application's main window before OnCreate() runs.
    void SetUp() override {
        SerialApp::SetUp();
        folder.link(2, board.path());
        app = std::make_unique<TestApp>();
        app->m_pHwNet = new Net;
        app->m_pQOLMux = new CQOLMux('8');
        ASSERT_TRUE(app->m_pQOLMux->Connect());
        frame = new CCfgMainFrame;
        app->m_pMainWnd = frame;
        ASSERT_EQ(frame->OnCreate(), 0);
        tmpl = DocTemplate::create<CCfgDoc, CCfgFixedChildFrame, CCfgView>(
            10128, QStringLiteral("\nSetup\nSetup\nSetup (*.set)\n.set"));
        app->AddDocTemplate(tmpl);
        // Drops the commands of the connection, so the tests see what Apply and ConfigureHw()
        // send.
        board.forget();
    }
    // Documents close while the frame and the application still exist, the frame goes next and the
    // application last.
    void TearDown() override {
        app->CloseAllDocuments(TRUE);
        delete frame;
        app.reset();
        SerialApp::TearDown();
    }
    ScriptedBoard board{'8'};
    std::unique_ptr<TestApp> app;
    CCfgMainFrame* frame = nullptr;
    DocTemplate* tmpl = nullptr;
};

TEST_F(MuxApply, ApplyConfiguresAPresentBoardForTheCurrentChannel) {
    app->SetNewTechnique(UTTechniqueType(10));
    // An empty path opens a new document instead of loading a file.
    auto* doc = dynamic_cast<CCfgDoc*>(tmpl->OpenDocumentFile(QString()));
    ASSERT_TRUE(doc);
    auto* view = dynamic_cast<CCfgView*>(doc->GetFirstView());
    ASSERT_TRUE(view);
    CCfgChanPanPage* page = view->GetChanPage(IDD_CHAN_PAN_SINGLE);
    ASSERT_TRUE(page);
    page->OnSetActive();
    EXPECT_TRUE(page->OnApply());
    const QStringList first = board.commands();
    // The commands between the first two and the last are not checked one by one; their number is,
    // before the list is indexed.
    ASSERT_GE(first.size(), 5);
    EXPECT_EQ(first.mid(0, 2), QStringList({"/8H", "/8L01"}));
    EXPECT_EQ(first.last(), "/8G00");
    EXPECT_FALSE(messages().contains("PA Mux error"));

    // With the record emptied, a second Apply with the same settings must send nothing at all.
    board.forget();
    EXPECT_TRUE(page->OnApply());
    EXPECT_TRUE(board.commands().isEmpty()) << "nothing changed";

    // Another transmitter element (set in the context, which the page would write back): the board
    // is stopped, given the new mask and started again.
    doc->GetUTContext()->GetChannel(1)->GetTxProbeInfo()->SetID(7);
    EXPECT_TRUE(frame->ConfigureHw(doc));
    CUTPAMask mask;
    // Probe IDs count from 1 and mask elements from 0, so ID 7 is element 6.
    mask.SetElement(6);
    EXPECT_EQ(board.commands(), QStringList({"/8H", "/8C00" + mask.GetMaskHex(32), "/8M00", "/8G00"}));
    EXPECT_FALSE(messages().contains("PA Mux error"));

    // A board that no longer answers is reported, and the configuration still goes on.
    board.silence();
    // The ID has to change again; with ID 7 nothing would be sent and the silence would go
    // unnoticed.
    doc->GetUTContext()->GetChannel(1)->GetTxProbeInfo()->SetID(8);
    EXPECT_TRUE(frame->ConfigureHw(doc));
    EXPECT_TRUE(messages().contains("PA Mux error"));
}

} // namespace
