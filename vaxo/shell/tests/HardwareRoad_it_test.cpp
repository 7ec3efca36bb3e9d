// A user's road through the application's commands, from what the user has: the demo profile and
// set-up the run command writes, a real pod simulator, and the main program in hardware mode with
// its menus. Power Save is offered for the connected pod and remembered; Detect Pod finds the pod
// that answers on the loop-back address and points the program at it; Detect Card finds no card
// without the card module; About and Print Setup open from the menus.
#include "shell/AppCommandRules.h"
#include "shell/CMainFrame.h"
#include "shell/CVAXOApp.h"
#include "shell/PingHost.h"

#include "platform/MessageBox.h"
#include "platform/PrintDialog.h"
#include "platform/Profile.h"
#include "testsupport/DemoProfile.h"
#include "testsupport/QtTestSupport.h"
#include "testsupport/SimokapoProcess.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

QApplication* const qtApp = [] {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    return testQtApp();
}();

class HardwareRoad : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        ASSERT_TRUE(sim.start());
        QString error;
        const QString profile = writeDemoProfile(dir.filePath(QStringLiteral("demo")), &error);
        ASSERT_FALSE(profile.isEmpty()) << error.toStdString();
        Profile::setPath(profile);
        Profile::writeInt(QStringLiteral("Hw0"), QStringLiteral("Port"), sim.port());
        setMessageBoxResponder([this](const MessageBoxCall& c) {
            shown << c.text;
            return answer ? answer(c) : messageBoxDefaultAnswer(c.type);
        });
        app = std::make_unique<CVAXOApp>();
        ASSERT_TRUE(app->InitInstance());
        ASSERT_NE(app->GetHw(0), nullptr) << "the demo starts in hardware mode";
    }
    void TearDown() override {
        if (app) {
            app->CloseAllDocuments(TRUE);
            delete app->m_pMainWnd;
            app.reset();
        }
        setMessageBoxResponder({});
        Profile::setPath({});
    }
    // The menu entry of a command in the menu bar the main window shows now, its menu updated.
    QAction* entry(UINT id) {
        QAction* found = nullptr;
        std::function<void(QMenu*)> walk = [&](QMenu* menu) {
            QMetaObject::invokeMethod(menu, "aboutToShow");
            for (QAction* a : menu->actions()) {
                if (a->menu())
                    walk(a->menu());
                else if (a->data().toUInt() == id)
                    found = a;
            }
        };
        for (QAction* top : app->m_pMainWnd->findChild<QMenuBar*>()->actions())
            if (top->menu())
                walk(top->menu());
        return found;
    }
    bool shownStarting(const char* text) const {
        for (const QString& s : shown)
            if (s.startsWith(QLatin1String(text)))
                return true;
        return false;
    }

    QTemporaryDir dir;
    SimokapoProcess sim;
    std::unique_ptr<CVAXOApp> app;
    QStringList shown;
    std::function<int(const MessageBoxCall&)> answer;
};

TEST_F(HardwareRoad, PowerSaveDetectionAboutAndPrintSetupFromTheMenus) {
    // Power Save: offered while the pod is connected, checked once chosen.
    QAction* powerSave = entry(ID_POWER_SAVE);
    ASSERT_NE(powerSave, nullptr);
    EXPECT_TRUE(powerSave->isEnabled());
    EXPECT_FALSE(powerSave->isChecked());
    powerSave->trigger();
    EXPECT_EQ(Profile::getInt("Settings", "PowerSave", 0), 1);
    EXPECT_TRUE(entry(ID_POWER_SAVE)->isChecked());

    // Detect Card: no card without its module, and the simulation address is already set.
    answer = [](const MessageBoxCall&) { return IDNO; };
    ASSERT_NE(entry(ID_DETECT_CARD), nullptr);
    entry(ID_DETECT_CARD)->trigger();
    EXPECT_TRUE(shownStarting("System currently setup for non-Vaxo PCI hardware!"));
    EXPECT_TRUE(shownStarting("No Vaxo hardware detected and system already configured"));
    EXPECT_EQ(Profile::getString("Hardware", "Hw"), "POD");
    EXPECT_EQ(Profile::getString("Hw0", "Address"), "-1");

    // About and Print Setup open and close (unattended).
    shown.clear();
    entry(ID_APP_ABOUT)->trigger();
    int dialogs = 0;
    setPrintDialogResponder([&](PrintDialogCall&) {
        ++dialogs;
        return false;
    });
    entry(ID_FILE_PRINT_SETUP)->trigger();
    setPrintDialogResponder({});
    EXPECT_EQ(dialogs, 1);
    EXPECT_TRUE(shown.isEmpty());

    // Detect Pod: the pod answers at the address the user gave; the program is pointed at it, and the
    // restart is declined.
    if (!systemEchoChannel()->open())
        GTEST_SKIP() << "neither a datagram nor a raw ICMP socket opens for this user";
    Profile::writeString("Hardware", "PodAddress1", "127.0.0.1");
    shown.clear();
    answer = [](const MessageBoxCall& c) {
        return c.text.startsWith(QLatin1String("You need to close")) ? IDNO : IDYES;
    };
    entry(ID_DETECT_POD)->trigger();
    EXPECT_TRUE(shownStarting("System currently setup for non-Vaxo pod hardware!"));
    EXPECT_TRUE(shownStarting("Vaxo hardware detected (ID=127.0.0.1) but system currently not configured "
                              "correctly (using ID=-1)"));
    EXPECT_TRUE(shownStarting("You need to close and re-start the application"));
    EXPECT_EQ(Profile::getString("Hardware", "Hw"), "OKAPO");
    EXPECT_EQ(Profile::getString("Hw0", "Address"), "127.0.0.1");
    EXPECT_TRUE(app->m_pMainWnd->isVisible()) << "no restart";
}

} // namespace
