// The scanner and manipulator pages in a settings sheet, driving the simulated motor plug-in whose
// axes hardware object 0 reports as its encoders: read-outs, jog, goto and preset through the real
// dialogs, the motor pointer dropped at a failing call, one axis, a modal sheet and a scan start.
#include "ModalDriver.h"

#include "outside/widgora/CDynLed.h"
#include "platform/FileDialog.h"
#include "setora/dialogs/CDlgAdvScanner.h"
#include "setora/dialogs/CDlgMotorStop.h"
#include "setora/dialogs/CDlgPosition.h"
#include "setora/dialogs/tests/SimMotorRig.h"
#include "setora/framework/CCfgMainFrame.h"
#include "setora/pages/CCfgManipulatorPage.h"
#include "setora/pages/CCfgScannerPage.h"

#include <QApplication>
#include <QFile>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QTimer>

#include <functional>

namespace {

using S = CCfgScannerPage;
using M = CCfgManipulatorPage;

// Fixture for both pages on one document with two axes at 100 counts per millimetre, so 1234
// counts read 12.34 mm. The driver answers dialogs from a timer while a test is blocked inside a
// click. Axis indexes start at 0, while the texts on the pages count from 1.
class ManipulatorPages : public PageHost {
protected:
    // The profile is removed before the motor is loaded, so stall settings written by one test do
    // not reach the next. Both axes are set up before loadMotor() is handed their context, and the
    // positions are zeroed last.
    void SetUp() override {
        PageHost::SetUp();
        answer = IDOK;
        QFile::remove(Profile::path());
        sim = std::make_unique<SimMotorApp>();
        setUpAxis(*ctx(), 0);
        setUpAxis(*ctx(), 1);
        ASSERT_TRUE(sim->loadMotor(*ctx()));
        for (int a = 0; a < 2; ++a)
            ASSERT_TRUE(motor()->SetPosition(a, 0));
    }
    // The order matters: the driver's timer stops first so no tick meets a half-destroyed sheet,
    // the base class then destroys the sheet whose pages use the motor, and only after that do the
    // frame and the motor go.
    void TearDown() override {
        driver.stop();
        PageHost::TearDown();
        delete frame;
        sim->dropMotor();
        sim.reset();
        QFile::remove(Profile::path());
    }
    CMotor* motor() { return sim->GetMotor(); }
    LONG position(int axis) {
        LONG counts = 0;
        EXPECT_TRUE(motor()->GetPosition(axis, &counts));
        return counts;
    }
    UTFn6* axis(int i) { return ctx()->GetManip()->GetAxis(i); }

    QString readOut(int id) { return byId<QLabel>(active(), id)->text(); }
    CDynLed* lamp(int id) { return byId<CDynLed>(active(), id); }

    std::unique_ptr<SimMotorApp> sim;
    CCfgMainFrame* frame = nullptr;
    // The sheet is looked up anew on each tick because open() replaces it. Naming it here keeps a
    // modal sheet from being offered to the steps or counted as an unanswered dialog.
    ModalDriver driver{[this]() -> QWidget* { return sheet.get(); }};
    QList<ModalDriver::Step>& steps = driver.steps;
    int& abandoned = driver.abandoned;
    int& positionDialogs = driver.positionDialogs;
    int& stopDialogs = driver.stopDialogs;
    ModalDriver::Step typePosition(const QString& text) { return driver.typePosition(text); }
    ModalDriver::Step watchStop() { return driver.watchStop(); }
};

} // namespace

// 1234 / 100 gives 12.34 mm, and 2540 / 100 = 25.4 mm is one inch. The manipulator page writes
// inches with three decimals and two apostrophes, the scanner page with two decimals and a double
// quote.
TEST_F(ManipulatorPages, TheReadOutsShowTheEncoderInTheUnitsOfTheirPage) {
    ctx()->SetTechnique(3); // a technique that offers inches
    axis(1)->SetAxisUnits(AXIS_INCH);
    ASSERT_TRUE(motor()->SetPosition(0, 1234));
    ASSERT_TRUE(motor()->SetPosition(1, 2540));
    auto* manip = new M;
    auto* scanner = new S;
    open({manip, scanner});
    EXPECT_TRUE(manip->positionTimerRunning());
    manip->OnTimer(IDD_MANIPULATOR_PAGE);
    EXPECT_EQ(readOut(11568), QStringLiteral("12.34 mm"));
    EXPECT_EQ(readOut(11569), QStringLiteral("1.000 ''"));
    EXPECT_EQ(byId<QGroupBox>(active(), 12121)->title(), QStringLiteral("Axis 2 - Axis2"));

    ASSERT_TRUE(sheet->SetActivePage(scanner));
    EXPECT_FALSE(manip->positionTimerRunning());
    EXPECT_TRUE(scanner->positionTimerRunning());
    scanner->OnTimer(IDD_SCANNER_PAGE);
    EXPECT_EQ(readOut(S::IDC_POSITION), QStringLiteral("12.34 mm"));
    chooseIndex(S::IDC_AXIS, 1);
    EXPECT_EQ(scanner->currentAxis(), 1);
    scanner->OnTimer(IDD_SCANNER_PAGE);
    EXPECT_EQ(readOut(S::IDC_POSITION), QStringLiteral("1.00 \""));
    EXPECT_TRUE(messages.isEmpty()) << messages.join('|').toStdString();
}

// Values typed for axis 3 must reach no record when the same Apply cuts the count to 1. Axis 3
// keeps velocity 10 rather than 77, and axis 1, which the page then shows, must not receive 77 or
// 33 either.
TEST_F(ManipulatorPages, FewerAxesThanTheAxisShownReloadsAxisOneWithoutStoring) {
    setUpAxis(*ctx(), 2);
    auto* scanner = new S;
    open({scanner});
    chooseIndex(S::IDC_AXIS, 2);
    ASSERT_EQ(scanner->currentAxis(), 2);
    const int before = configures;
    type(S::IDC_VELOCITY, QStringLiteral("77"));
    type(S::IDC_ACCEL, QStringLiteral("33"));
    type(S::IDC_NUM_AXES, QStringLiteral("1"));
    apply();
    EXPECT_EQ(scanner->currentAxis(), 0);
    EXPECT_EQ(ctx()->GetManip()->GetNumAxes(), 1);
    EXPECT_EQ(ctx()->GetManip()->m_Axes[2].GetVelocity(), 10.0f);
    EXPECT_EQ(axis(0)->GetVelocity(), 10.0f);
    EXPECT_EQ(axis(0)->GetAccel(), 10.0f);
    EXPECT_EQ(configures, before) << "the hardware is not configured on that call";
    EXPECT_EQ(text(S::IDC_VELOCITY).left(2), QStringLiteral("10"));
    auto* combo = byId<QComboBox>(active(), S::IDC_AXIS);
    EXPECT_EQ(combo->count(), 1);
}

TEST_F(ManipulatorPages, AMotorCallAnswering0DropsTheMotorUntilTheNextActivation) {
    for (bool manipulatorPage : {true, false}) {
        // No axis is motorised, so the motor refuses the set-up.
        axis(0)->SetDriveType(DRIVE_ENCODER);
        axis(1)->SetDriveType(DRIVE_ENCODER);
        CCfgPropertyPage* page = manipulatorPage ? static_cast<CCfgPropertyPage*>(new M) : new S;
        open({page});
        const int jog = manipulatorPage ? 11672 : int(S::IDC_FWD_SLOW);
        EXPECT_FALSE(manipulatorPage ? static_cast<M*>(page)->motor() : static_cast<S*>(page)->motor());
        EXPECT_FALSE(byId<QAbstractButton>(page, jog)->isEnabled());
        // Since these buttons are disabled, a click on them would do nothing; the jog below is
        // therefore called through DoMove() to test the page itself.
        EXPECT_FALSE(byId<QAbstractButton>(page, 11679)->isEnabled());
        // Jog, limits and hold make no motor call: nothing moves and no stop dialog comes.
        if (manipulatorPage)
            static_cast<M*>(page)->DoMove(0, 1);
        else
            static_cast<S*>(page)->DoMove(100);
        click(11961);
        click(11993);
        QApplication::processEvents();
        EXPECT_EQ(stopDialogs + positionDialogs, 0);

        // Motorised again, the next activation takes the motor afresh.
        axis(0)->SetDriveType(DRIVE_MOTOR);
        axis(1)->SetDriveType(DRIVE_MOTOR);
        page->OnSetActive();
        // The read is a check in itself: position() fails the test if the motor still refuses the
        // axis.
        EXPECT_EQ(position(0), 0);
        EXPECT_TRUE(manipulatorPage ? static_cast<M*>(page)->motor() : static_cast<S*>(page)->motor());
        EXPECT_TRUE(byId<QAbstractButton>(page, jog)->isEnabled());
        sheet.reset();
    }
}

// Qt converts "nan" and "-inf" successfully, so a page that looked only at the conversion flag
// would accept them; they have to be refused like plain text and an empty field.
TEST_F(ManipulatorPages, GotoAndSetRefuseAPositionThatIsNoNumber) {
    for (bool manipulatorPage : {true, false}) {
        for (const char* typed : {"abc", "nan", "", "-inf"}) {
            messages.clear();
            open({manipulatorPage ? static_cast<CCfgPropertyPage*>(new M) : new S});
            // Steps must be queued before the click, because the click returns only after the
            // modal dialog has closed.
            steps = {typePosition(QString::fromUtf8(typed))};
            click(11679);
            steps = {typePosition(QString::fromUtf8(typed))};
            click(11680);
            EXPECT_EQ(messages, QStringList(2, QStringLiteral("Please enter a position as a number")))
                << typed;
            EXPECT_EQ(stopDialogs, 0) << typed;
            EXPECT_EQ(position(0), 0) << typed;
            sheet.reset();
        }
    }
    // Two pages, four texts and two buttons make 2 x 4 x 2 = 16 dialogs.
    EXPECT_EQ(positionDialogs, 16);
    EXPECT_EQ(abandoned, 0);
}

TEST_F(ManipulatorPages, GotoDrivesTheAxisAndSetPresetsEncoderAndMotor) {
    for (bool manipulatorPage : {true, false}) {
        // The first round leaves the axis at 1250 counts, so the second has to start from zero
        // again.
        ASSERT_TRUE(motor()->SetPosition(0, 0));
        CCfgPropertyPage* page = manipulatorPage ? static_cast<CCfgPropertyPage*>(new M) : new S;
        open({page});
        stopDialogs = 0;
        // Goto 3 mm: the stop dialog watches until the axis stands still at 300 counts.
        steps = {typePosition(QStringLiteral("3")), watchStop()};
        // Two dialogs follow from this one click, in the order of the steps: the position is taken
        // first, then the stop dialog stays up while the axis covers 3 x 100 counts.
        click(11679);
        EXPECT_EQ(stopDialogs, 1);
        EXPECT_EQ(abandoned, 0);
        EXPECT_NEAR(position(0), 300, 1);
        if (manipulatorPage)
            static_cast<M*>(page)->OnTimer(IDD_MANIPULATOR_PAGE);
        else
            static_cast<S*>(page)->OnTimer(IDD_SCANNER_PAGE);
        EXPECT_EQ(readOut(11568), QStringLiteral("3.00 mm"));

        // Set 12.5 mm: the encoder and the motor both read 1250 counts.
        steps = {typePosition(QStringLiteral("12.5"))};
        click(11680);
        LONG encoder = 0;
        ASSERT_TRUE(sim->encoders().GetEncoder(0, &encoder));
        EXPECT_EQ(encoder, 1250);
        EXPECT_EQ(position(0), 1250);
        sheet.reset();
    }
    EXPECT_TRUE(messages.isEmpty()) << messages.join('|').toStdString();
}

TEST_F(ManipulatorPages, AJogShowsTheStopDialogAndAStalledAxisEndsIt) {
    // The axis sticks at 40 counts: the watching dialog ends after the stall time.
    Profile::writeInt(QStringLiteral("SimMotor"), QStringLiteral("StallAxis"), 0);
    // Both settings must be in the profile before the page is opened, because the motor picks them
    // up when activation configures it.
    Profile::writeInt(QStringLiteral("SimMotor"), QStringLiteral("StallAt"), 40);
    auto* scanner = new S;
    open({scanner});
    steps = {watchStop()};
    click(S::IDC_FWD_FAST);
    EXPECT_EQ(stopDialogs, 1);
    // The driver gives up after 1000 unanswered ticks of 10 ms, so 0 here shows that the dialog
    // closed by itself within about ten seconds.
    EXPECT_EQ(abandoned, 0);
    EXPECT_FALSE(scanner->stopDialog());
    EXPECT_EQ(position(0), 40);
    // The axis was stopped afterwards: it stays where it is.
    QApplication::processEvents();
    EXPECT_EQ(position(0), 40);
}

TEST_F(ManipulatorPages, OneAxisDisablesTheSecondAxisControls) {
    ctx()->GetManip()->SetNumAxes(1);
    auto* manip = new M;
    open({manip});
    for (int id : {11569, 11686, 11962, 11572, 11576, 11683, 11684, 11994, 11704, 11678, 11674, 11688})
        EXPECT_FALSE(byId<QWidget>(manip, id)->isEnabled()) << id;
    for (int id : {11568, 11685, 11676, 11672, 11679, 11680})
        EXPECT_TRUE(byId<QWidget>(manip, id)->isEnabled()) << id;
    // 777 counts would read 7.77 mm if the page still showed this axis; the blank proves that it
    // does not.
    ASSERT_TRUE(motor()->SetPosition(1, 777));
    manip->OnTimer(IDD_MANIPULATOR_PAGE);
    EXPECT_EQ(readOut(11569), QStringLiteral(" "));
    // Only axis 1 is stored; axis 2 keeps its record.
    type(11571, QStringLiteral("20"));
    // setText() works on a disabled field too, so 30 really stands in the control when Apply runs
    // and must be passed over.
    type(11572, QStringLiteral("30"));
    apply();
    EXPECT_EQ(axis(0)->GetVelocity(), 20.0f);
    EXPECT_EQ(ctx()->GetManip()->m_Axes[1].GetVelocity(), 10.0f);
    // Two axes again: the second axis's controls come back.
    type(M::IDC_NUM_AXES, QStringLiteral("2"));
    apply();
    EXPECT_TRUE(byId<QWidget>(manip, 11572)->isEnabled());
    EXPECT_TRUE(byId<QWidget>(manip, 11674)->isEnabled());
}

TEST_F(ManipulatorPages, LimitsAndHoldToggleTheAxisAndItsLamps) {
    auto* manip = new M;
    open({manip});
    EXPECT_EQ(lamp(11959)->colour(), CDynLed::Grey);
    // A click flips the setting, so the second click further down takes the lamps back to grey.
    // Grey stands for limits switched off, green for limits on with no switch active.
    click(11961);
    EXPECT_TRUE(axis(0)->AreLimitsEnabled());
    EXPECT_EQ(lamp(11959)->colour(), CDynLed::Green);
    // The simulated scanner's switches are never active: both lamps stay green.
    manip->OnTimer(IDD_MANIPULATOR_PAGE);
    EXPECT_EQ(lamp(11959)->colour(), CDynLed::Green);
    EXPECT_EQ(lamp(11960)->colour(), CDynLed::Green);
    EXPECT_EQ(lamp(11963)->colour(), CDynLed::Grey);
    click(11994);
    EXPECT_TRUE(axis(1)->GetPosnHold());
    EXPECT_TRUE(byId<QAbstractButton>(manip, 11994)->isChecked());
    click(11961);
    EXPECT_FALSE(axis(0)->AreLimitsEnabled());
    EXPECT_EQ(lamp(11960)->colour(), CDynLed::Grey);
}

TEST_F(ManipulatorPages, RenamingAnAxisInTheAdvancedDialogRenamesItsGroup) {
    auto* manip = new M;
    open({manip});
    // Returning false leaves the step first in the list for the next tick, so another modal window
    // cannot use it up. OnOK() closes the dialog, which lets the click below return.
    steps = {[](QWidget* w) {
        auto* dlg = qobject_cast<CDlgAdvScanner*>(w);
        if (!dlg)
            return false;
        byId<QLineEdit>(dlg, CDlgAdvScanner::IDC_NAME)->setText(QStringLiteral("Scan"));
        dlg->OnOK();
        return true;
    }};
    click(11682);
    EXPECT_EQ(axis(0)->GetName(), QStringLiteral("Scan"));
    EXPECT_EQ(byId<QGroupBox>(manip, 12120)->title(), QStringLiteral("Axis 1 - Scan"));
    EXPECT_TRUE(manip->positionTimerRunning());
}

TEST_F(ManipulatorPages, OnAModalSheetThereIsNoReadOutAndPresetsDoNothing) {
    auto* manip = new M;
    sheet = std::make_unique<CCfgPropertySheet>(QStringLiteral("Scan Setup"), nullptr, 0);
    sheet->AddPage(manip);
    bool checked = false;
    // Queued before DoModal(), which blocks: the checks then run inside the sheet's own event
    // loop. With the sheet as context object, the call is dropped should the sheet be destroyed
    // first.
    QTimer::singleShot(0, sheet.get(), [&] {
        checked = true;
        EXPECT_FALSE(manip->positionTimerRunning());
        EXPECT_EQ(byId<QLabel>(manip, 11568)->text(), QStringLiteral(" "));
        // A preset asks nothing and changes nothing.
        steps = {typePosition(QStringLiteral("5"))};
        byId<QAbstractButton>(manip, 11680)->click();
        EXPECT_EQ(positionDialogs, 0);
        steps.clear();
        EXPECT_EQ(position(0), 0);
        // A jog still shows the stop dialog, which only the operator ends here.
        steps = {[this](QWidget* w) {
            auto* dlg = qobject_cast<CDlgMotorStop*>(w);
            if (!dlg)
                return false;
            ++stopDialogs;
            // watchStop() would leave the dialog up, so this step closes it with Escape.
            // sendEvent() delivers the key straight to the dialog, whichever widget has the focus.
            QKeyEvent key(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier, 9, 0, 0);
            QApplication::sendEvent(dlg, &key);
            return true;
        }};
        byId<QAbstractButton>(manip, 11672)->click();
        EXPECT_EQ(stopDialogs, 1);
        // This has to be reached: the driver ignores the sheet, so its ten-second guard would not
        // end DoModal().
        sheet->EndDialog(Cfg::IdCancel);
    });
    sheet->DoModal();
    EXPECT_TRUE(checked);
    EXPECT_EQ(abandoned, 0);
}

// The page acts on the scan at its next tick, not when the flag is set. That tick must stop the
// timer without refreshing the label, or the 500 counts would appear as 5.00 mm.
TEST_F(ManipulatorPages, AScanStartingWhileThePageIsActiveStopsTheReadOut) {
    frame = new CCfgMainFrame;
    sim->m_pMainWnd = frame;
    auto* manip = new M;
    open({manip});
    ASSERT_TRUE(manip->positionTimerRunning());
    manip->OnTimer(IDD_MANIPULATOR_PAGE);
    EXPECT_EQ(readOut(11568), QStringLiteral("0.00 mm"));
    frame->SetScanningFlag(TRUE);
    ASSERT_TRUE(motor()->SetPosition(0, 500));
    manip->OnTimer(IDD_MANIPULATOR_PAGE);
    EXPECT_FALSE(manip->positionTimerRunning());
    EXPECT_EQ(readOut(11568), QStringLiteral("0.00 mm"));
    frame->SetScanningFlag(FALSE);
    // TearDown() deletes the frame while sim still exists, so the application must not keep
    // pointing at it.
    sim->m_pMainWnd = nullptr;
}

namespace {

// Encoders of their own (not the motor's), and positions that may be said to come from the motor.
class OwnEncoders : public StubQuibo {
public:
    LONG counts[8] = {};
    BOOL motorPositions = FALSE;
    BOOL HasMotorPositions() override { return motorPositions; }
    // An index outside 0 to 7 or a null pointer gives FALSE and leaves the output untouched.
    BOOL GetEncoder(int e, LONG* out) override {
        if (e < 0 || e >= 8 || !out)
            return FALSE;
        *out = counts[e];
        return TRUE;
    }
    BOOL PresetEncoder(int e, LONG value) override {
        if (e < 0 || e >= 8)
            return FALSE;
        counts[e] = value;
        return TRUE;
    }
};

class OwnEncoderNet : public SimEncoderNet {
public:
    CQuibo* GetHw(int i) override { return i == 0 ? &own : nullptr; }
    OwnEncoders own;
};

// The simulated motor beside encoders of hardware object 0 that it does not move.
class OwnEncoderApp : public CCfgApp {
public:
    OwnEncoderApp() { m_pHwNet = &net; }
    // The motor is freed while net still exists. The pointer is then cleared because net, a
    // member, is destroyed before the base destructor runs, which must not find a dangling
    // address.
    ~OwnEncoderApp() override {
        FreeMotor();
        m_pHwNet = nullptr;
    }
    bool loadMotor() {
        Profile::writeString(QStringLiteral("Hardware"), QStringLiteral("Motor"), QStringLiteral("SIMMOTOR"));
        return LoadMotor() && m_pMotor;
    }
    void dropMotor() { FreeMotor(); }
    OwnEncoderNet net;
};

// Here motor and encoder hold separate counts, so the read-out reveals which of them the page
// used. The other fixture cannot show this, since its encoders are the motor's own axes.
class ScannerPageEncoders : public PageHost {
protected:
    void SetUp() override {
        PageHost::SetUp();
        answer = IDOK;
        QFile::remove(Profile::path());
        setUpAxis(*ctx(), 0);
        setUpAxis(*ctx(), 1);
        ASSERT_TRUE(app.loadMotor());
        ASSERT_TRUE(app.GetMotor()->Configure(ctx(), -1));
        ASSERT_TRUE(app.GetMotor()->SetPosition(0, 0));
    }
    void TearDown() override {
        driver.stop();
        PageHost::TearDown();
        QFile::remove(Profile::path());
    }
    OwnEncoderApp app;
    ModalDriver driver{[this]() -> QWidget* { return sheet.get(); }};
};

} // namespace

// 700 counts on the motor and 250 on the encoder make 7.00 and 2.50 mm, so the source of each
// reading is plain. One tick must cover both the failed read and the fallback, with no stale value
// in between.
TEST_F(ScannerPageEncoders, AFailingMotorPositionDropsTheMotorAndTheEncoderIsShownOnThatTick) {
    app.net.own.motorPositions = TRUE;
    app.net.own.counts[0] = 250;
    ASSERT_TRUE(app.GetMotor()->SetPosition(0, 700));
    auto* scanner = new S;
    open({scanner});
    // Positions come from the motor while it answers.
    scanner->OnTimer(IDD_SCANNER_PAGE);
    EXPECT_EQ(byId<QLabel>(scanner, S::IDC_POSITION)->text(), QStringLiteral("7.00 mm"));
    // The motor no longer drives axis 1: its position read fails, so the encoder shows.
    ctx()->GetManip()->GetAxis(0)->SetDriveType(DRIVE_ENCODER);
    // The motor is configured without the page being told, so the page still holds its pointer
    // when the tick comes.
    ASSERT_TRUE(app.GetMotor()->Configure(ctx(), -1));
    scanner->OnTimer(IDD_SCANNER_PAGE);
    EXPECT_FALSE(scanner->motor());
    EXPECT_EQ(byId<QLabel>(scanner, S::IDC_POSITION)->text(), QStringLiteral("2.50 mm"));
    EXPECT_TRUE(scanner->positionTimerRunning());
}

TEST_F(ScannerPageEncoders, WithoutAMotorJogAndGotoAreOffButSetStillPresetsTheEncoder) {
    app.dropMotor();
    auto* scanner = new S;
    open({scanner});
    for (int id : {S::IDC_REV_FAST, S::IDC_REV_SLOW, S::IDC_FWD_SLOW, S::IDC_FWD_FAST, S::IDC_GOTO})
        EXPECT_FALSE(byId<QWidget>(scanner, id)->isEnabled()) << id;
    // A preset writes the encoder and needs no motor, unlike jog and Goto.
    EXPECT_TRUE(byId<QWidget>(scanner, S::IDC_SET)->isEnabled());
    driver.steps = {driver.typePosition(QStringLiteral("-4.2"))};
    click(S::IDC_SET);
    // -4.2 mm times 100 counts gives -420: the sign is kept and no count is lost to rounding.
    EXPECT_EQ(app.net.own.counts[0], -420);
    scanner->OnTimer(IDD_SCANNER_PAGE);
    EXPECT_EQ(byId<QLabel>(scanner, S::IDC_POSITION)->text(), QStringLiteral("-4.20 mm"));
    EXPECT_EQ(driver.abandoned, 0);
}

TEST_F(ManipulatorPages, TheScannerPageRenamesItsAxisAndLoadsAManipulatorFile) {
    auto* scanner = new S;
    open({scanner});
    chooseIndex(S::IDC_AXIS, 1);
    steps = {[](QWidget* w) {
        auto* dlg = qobject_cast<CDlgAdvScanner*>(w);
        if (!dlg)
            return false;
        byId<QLineEdit>(dlg, CDlgAdvScanner::IDC_NAME)->setText(QStringLiteral("Index"));
        dlg->OnOK();
        return true;
    }};
    click(S::IDC_ADVANCED);
    auto* axes = byId<QComboBox>(scanner, S::IDC_AXIS);
    EXPECT_EQ(axes->itemText(1), QStringLiteral("Index (Axis 2)"));
    EXPECT_EQ(axes->currentIndex(), 1);
    EXPECT_TRUE(scanner->positionTimerRunning());

    // Saved, changed, and loaded back: the page shows the file's manipulator and its first axis.
    const QString path = QString::fromLocal8Bit(qgetenv("VAXO_TEST_WORK")) + QStringLiteral("/scanner.man");
    QFile::remove(path); // the work folder outlives a run: no overwrite question from the last one
    QStringList titles;
    // The function captures locals by reference, so it is cleared below before they go out of
    // scope.
    setFileDialogResponder([&](FileDialogCall& call) {
        titles << call.title;
        call.fileName = path;
        return true;
    });
    click(S::IDC_SAVE);
    const QString savedName = ctx()->GetManip()->GetName();
    // Both names are altered in the record alone, so finding the old ones again proves that they
    // came from the file.
    ctx()->GetManip()->SetName(QStringLiteral("changed"));
    ctx()->GetManip()->GetAxis(1)->SetName(QStringLiteral("changed"));
    click(S::IDC_LOAD);
    setFileDialogResponder({});
    EXPECT_EQ(titles, (QStringList{QStringLiteral("Save Manipulator"), QStringLiteral("Load Manipulator")}));
    EXPECT_EQ(ctx()->GetManip()->GetAxis(1)->GetName(), QStringLiteral("Index"));
    EXPECT_EQ(axes->itemText(1), QStringLiteral("Index (Axis 2)"));
    EXPECT_EQ(ctx()->GetManip()->GetName(), savedName);
    EXPECT_EQ(text(S::IDC_NAME), savedName);
    EXPECT_TRUE(scanner->positionTimerRunning());
    EXPECT_TRUE(messages.isEmpty()) << messages.join('|').toStdString();
}

TEST_F(ManipulatorPages, OnlyTheJoggedAxisFeedsTheStopDialog) {
    auto* manip = new M;
    open({manip});
    // Axis 1 runs on towards a far target while axis 2 creeps: were axis 1's readings fed to the stop
    // dialog of axis 2, they would keep it up until axis 1 arrives, long after the guard gives up.
    ASSERT_TRUE(motor()->Goto(0, 1000000));
    steps = {watchStop()};
    click(11674);
    EXPECT_EQ(stopDialogs, 1);
    EXPECT_EQ(abandoned, 0);
    EXPECT_GT(position(1), 0);
    // Axis 1 was still under way when the dialog closed, so its movement did not hold the dialog
    // open.
    EXPECT_LT(position(0), 1000000);
    // Axis 1 would otherwise still be running when the fixture is taken down.
    motor()->Stop(0);
}
