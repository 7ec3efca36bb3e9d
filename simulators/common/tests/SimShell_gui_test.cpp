/*
 * These tests drive the parts a simulator program is started from: the command line switches, the
 * server address taken from a profile file, the instance guard, the log, and the main frame with
 * its tray icon. The frame tests send command ids through OnCommand and then read the effect back
 * from the model, the log or the frame itself. SimLog is one object for the whole process, so a
 * test that depends on the Output flag sets it first.
 */
#include "CInstanceMutex.h"
#include "CMainFrame.h"
#include "SimLog.h"
#include "SimModelCommands.h"
#include "SimShell.h"
#include "SimSockets.h"
#include "platform/Profile.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

// Qt allows one QApplication per process and keeps using argc and argv while it lives, so all of
// them are static and shared by the tests that need widgets.
QApplication& app() {
    static int argc = 1;
    static char name[] = "simshell_gui_test";
    static char* argv[] = {name, nullptr};
    static QApplication a(argc, argv);
    return a;
}

TEST(SimShell, CommandLineSwitchesAreWholeArguments) {
    const SimCommandLine a = parseSimCommandLine({"sim", "quiet", "debug", "/port=6100"});
    EXPECT_TRUE(a.quiet);
    EXPECT_TRUE(a.debug);
    EXPECT_EQ(a.port, 6100);
    // The path contains both switch words but equals neither. Neither port is usable, 70000 being
    // above 65535 and x not a number, so the port stays -1.
    const SimCommandLine b = parseSimCommandLine({"sim", "/tmp/quiet/debug", "/port=70000", "/port=x"});
    EXPECT_FALSE(b.quiet);
    EXPECT_FALSE(b.debug);
    EXPECT_EQ(b.port, -1);
}

TEST(SimShell, ServerAddressFromTheSimulatorsOwnProfile) {
    const QString name = QStringLiteral("SimAddressTest");
    const QString path = Profile::userProfilePath(name);
    ASSERT_TRUE(QDir().mkpath(QFileInfo(path).path()));
    struct Case {
        const char* text; // profile file contents; null: no file
        QStringList args;
        const char* address;
        int port;
    };
    // Each row is resolved against the default port 6000. Section and key names match in any case,
    // quotes are dropped and hex is read: 0x1771 is 6001. A port on the command line beats the
    // file, while a host name or an out-of-range port falls back to the default.
    const Case cases[] = {
        {nullptr, {}, "127.0.0.1", 6000},
        {"[Server]\r\nAddress=0.0.0.0\r\nPort=6100\r\n", {}, "0.0.0.0", 6100},
        {"[server]\nADDRESS = \"::1\"\nport=0x1771\n", {}, "::1", 6001},
        {"[Server]\nPort=6100\n", {"sim", "/port=6200"}, "127.0.0.1", 6200},
        {"[Server]\nAddress=pod.local\nPort=70000\n", {}, "127.0.0.1", 6000},
        {"[Other]\nAddress=0.0.0.0\nPort=6100\n", {}, "127.0.0.1", 6000},
    };
    for (const Case& c : cases) {
        QFile::remove(path);
        if (c.text) {
            // The inner scope closes the file, and so flushes it, before simServerAddress reads
            // it.
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(c.text);
        }
        const SimServerAddress a = simServerAddress(name, 6000, parseSimCommandLine(c.args));
        EXPECT_EQ(a.address, QHostAddress(QString::fromLatin1(c.address))) << (c.text ? c.text : "no file");
        EXPECT_EQ(a.port, c.port) << (c.text ? c.text : "no file");
    }
    QFile::remove(path);
}

TEST(SimShell, InstanceGuardIsExclusive) {
    // The guard excludes a second object even within one process, which is what lets a single test
    // check it.
    CInstanceMutex first, second, other;
    EXPECT_TRUE(first.Create("SimGuardTest"));
    EXPECT_FALSE(second.Create("SimGuardTest"));
    EXPECT_TRUE(other.Create("SimGuardOther")) << "another program name runs side by side";
}

TEST(SimShell, AppendLogHonoursTheOutputFlag) {
    SimLog& log = SimLog::instance();
    log.clear();
    log.setOutput(false);
    // Port 0 lets the system pick a free port, so the test cannot collide with a running
    // simulator.
    auto server = simCreateServer("Okapo Pod Simulator", nullptr, QHostAddress::LocalHost, 0, {});
    ASSERT_TRUE(server);
    EXPECT_EQ(log.text(), "Okapo Pod Simulator\r\n\r\n") << "only the banner with Output off";
    log.setOutput(true);
    AppendLog("%s", std::string(600, 'x').c_str());
    // The banner is 19 characters and two line ends, 23 in all; the 600 characters are cut to 499.
    EXPECT_EQ(log.text().size(), 23u + 499u) << "a piece is at most 499 characters";
    log.setOutput(false);
}

TEST(SimShell, FrameCommands) {
    app();
    SimModel model;
    SimLog& log = SimLog::instance();
    log.setOutput(false);
    CMainFrame frame({"Okapo Simulator", "&Help > &About SimOkapo...", "Okapo Simulator"}, true,
                     simModelCommands(model));
    EXPECT_FALSE(frame.isVisible());

    frame.OnCommand(CMainFrame::ID_VIEW_OUTPUT);
    EXPECT_TRUE(log.output());
    EXPECT_TRUE(frame.action(CMainFrame::ID_VIEW_OUTPUT)->isChecked());
    frame.OnCommand(CMainFrame::ID_VIEW_OUTPUT);
    EXPECT_FALSE(log.output());
    frame.OnCommand(CMainFrame::ID_VIEW_DISPLAY);
    frame.OnCommand(CMainFrame::ID_VIEW_RECORD);
    EXPECT_TRUE(log.display() && log.record());
    frame.OnCommand(CMainFrame::ID_VIEW_DISPLAY);
    frame.OnCommand(CMainFrame::ID_VIEW_RECORD);

    // Each call counts one message, and the bytes are shown divided by 1024: 2048 gives 2.0 and
    // 512 gives 0.5.
    log.countSent(2048);
    log.countReceived(512);
    frame.OnIdle();
    EXPECT_EQ(frame.statusText(), "Tx: 1(2.0 kb),  Rx: 1(0.5 kb)");
    frame.OnCommand(CMainFrame::ID_VIEW_RESET);
    frame.OnIdle();
    EXPECT_EQ(frame.statusText(), "Tx: 0(0.0 kb),  Rx: 0(0.0 kb)");

    // Output is off here, so AppendLog would add nothing for the clear to remove.
    log.appendAlways("something");
    frame.OnCommand(CMainFrame::ID_VIEW_CLEAR);
    EXPECT_EQ(log.text(), "");

    frame.OnCommand(ID_SETTINGS_8CHANNEL);
    EXPECT_EQ(model.channelCount, 8);
    EXPECT_TRUE(frame.IsChecked(ID_SETTINGS_8CHANNEL));
    EXPECT_FALSE(frame.IsChecked(ID_SETTINGS_16CHANNEL));
    // Command names count encoders from 1 and the step array from 0, so encoder 2 is step[1].
    frame.OnCommand(ID_ENCODER2_REV);
    EXPECT_EQ(model.step[1], -1);
    EXPECT_TRUE(frame.IsChecked(ID_ENCODER2_REV));
    EXPECT_FALSE(frame.IsChecked(ID_ENCODER2_FWD));
    frame.OnCommand(ID_ENCODER1_STOP);
    EXPECT_EQ(model.step[0], 0);
    frame.OnCommand(ID_ENCODERS_RASTER);
    EXPECT_EQ(model.rasterState, 0);
    frame.OnCommand(ID_ENCODERS_FREEHAND);
    EXPECT_TRUE(model.freehand);
    frame.OnCommand(ID_ENCODERS_VTRASTER);
    EXPECT_EQ(model.vtRasterState, 0);
    EXPECT_FALSE(frame.OnCommand(12345));
}

TEST(SimShell, TrayDoubleClickRestoresAndMinimises) {
    app();
    SimModel model;
    CMainFrame frame({"Okapo Simulator", "&Help > &About SimOkapo...", "Okapo Simulator"}, false,
                     simModelCommands(model));
    EXPECT_EQ(frame.tray().GetIcon(), 128);
    frame.tray().OnDoubleClick();
    EXPECT_TRUE(frame.isVisible());
    frame.tray().OnDoubleClick();
    EXPECT_FALSE(frame.isVisible());
    // CSimMirelView hands this same call to the server as its icon callback.
    frame.SetTrayIcon(kIconConnected);
    EXPECT_EQ(frame.tray().GetIcon(), 134);
}

} // namespace
