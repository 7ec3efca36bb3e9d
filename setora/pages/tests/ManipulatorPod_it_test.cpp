// The manipulator page on the program's own plug-ins: the pod plug-in talking to the pod simulator
// (a child process on a free port) and the simulated motor, whose axes the pod reports as its
// encoders. Goto and jog are seen on the pod's encoders and the read-out, Set presets both, and an
// axis that sticks ends the stop dialog.
#include "ModalDriver.h"

#include "setora/dialogs/tests/SimMotorRig.h"
#include "setora/pages/CCfgManipulatorPage.h"

#include "outside/quibo/CQuibo.h"
#include "testsupport/SimokapoProcess.h"

#include <QFile>
#include <QLabel>

namespace {

// The application as the program starts it in hardware mode: the plug-ins named in the profile.
class PodApp : public CCfgApp {
public:
    bool start(quint16 port) {
        Profile::writeString(QStringLiteral("Hardware"), QStringLiteral("Hw"), QStringLiteral("POD"));
        Profile::writeString(QStringLiteral("Hardware"), QStringLiteral("Motor"), QStringLiteral("SIMMOTOR"));
        Profile::writeString(QStringLiteral("Hw0"), QStringLiteral("Address"), QStringLiteral("-1"));
        Profile::writeInt(QStringLiteral("Hw0"), QStringLiteral("Port"), port);
        return LoadHwNet(nullptr) && GetHwNet()->Init(0) && GetHw(0) && LoadMotor();
    }
};

class ManipulatorOnThePod : public PageHost {
protected:
    void SetUp() override {
        PageHost::SetUp();
        answer = IDOK;
        QFile::remove(Profile::path());
        ASSERT_TRUE(sim.start());
        setUpAxis(*ctx(), 0);
        setUpAxis(*ctx(), 1);
        ASSERT_TRUE(app.start(sim.port()));
        ASSERT_TRUE(app.GetMotor()->Configure(ctx(), -1));
        for (int a = 0; a < 2; ++a) {
            ASSERT_TRUE(app.GetHw(0)->PresetEncoder(a, 0));
            ASSERT_TRUE(app.GetMotor()->SetPosition(a, 0));
        }
        page = new CCfgManipulatorPage;
        open({page});
    }
    void TearDown() override {
        driver.stop();
        PageHost::TearDown();
        QFile::remove(Profile::path());
    }
    LONG encoder(int e) {
        LONG counts = -1;
        EXPECT_TRUE(app.GetHw(0)->GetEncoder(e, &counts));
        return counts;
    }
    LONG motorAt(int axis) {
        LONG counts = -1;
        EXPECT_TRUE(app.GetMotor()->GetPosition(axis, &counts));
        return counts;
    }
    QString readOut(int id) {
        page->OnTimer(IDD_MANIPULATOR_PAGE);
        return byId<QLabel>(page, id)->text();
    }

    SimokapoProcess sim;
    PodApp app;
    CCfgManipulatorPage* page = nullptr;
    ModalDriver driver{[this]() -> QWidget* { return sheet.get(); }};
};

} // namespace

TEST_F(ManipulatorOnThePod, GotoJogAndSetAreSeenOnThePodsEncoders) {
    ASSERT_TRUE(page->motor());
    // Goto 4 mm on axis 1: the stop dialog watches until the axis stands at 400 counts.
    driver.steps = {driver.typePosition(QStringLiteral("4")), driver.watchStop()};
    click(11679);
    EXPECT_EQ(driver.stopDialogs, 1);
    EXPECT_NEAR(encoder(0), 400, 1);
    EXPECT_EQ(readOut(11568), QStringLiteral("4.00 mm"));

    // A jog backwards on axis 2 creeps at the page's jog speed until the stop dialog sees no step.
    driver.steps = {driver.watchStop()};
    click(11678);
    EXPECT_EQ(driver.stopDialogs, 2);
    EXPECT_LT(encoder(1), 0);
    EXPECT_EQ(encoder(0), motorAt(0));

    // Set 12.5 mm on axis 2: encoder and motor both read 1250 counts.
    driver.steps = {driver.typePosition(QStringLiteral("12.5"))};
    click(11704);
    EXPECT_EQ(encoder(1), 1250);
    EXPECT_EQ(motorAt(1), 1250);
    EXPECT_EQ(readOut(11569), QStringLiteral("12.50 mm"));
    EXPECT_EQ(driver.abandoned, 0);
    EXPECT_TRUE(messages.isEmpty()) << messages.join('|').toStdString();
}

TEST_F(ManipulatorOnThePod, AnAxisThatSticksEndsTheStopDialog) {
    Profile::writeInt(QStringLiteral("SimMotor"), QStringLiteral("StallAxis"), 0);
    Profile::writeInt(QStringLiteral("SimMotor"), QStringLiteral("StallAt"), 150);
    page->OnSetActive(); // configures the motor again, which takes the stall
    driver.steps = {driver.typePosition(QStringLiteral("20")), driver.watchStop()};
    click(11679);
    EXPECT_EQ(driver.stopDialogs, 1);
    EXPECT_EQ(driver.abandoned, 0);
    EXPECT_EQ(encoder(0), 150);
    EXPECT_EQ(readOut(11568), QStringLiteral("1.50 mm"));
}
