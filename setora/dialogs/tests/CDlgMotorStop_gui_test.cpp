/*
 * Runs the motor dialog modally against a simulated axis and checks when it ends, what it answers
 * and whether it claims arrival. Each test sets the motor going, builds a dialog and passes its
 * modal call to runModal, which can act on the open dialog and limits the wait. AutoModal gets a
 * target and can end with AtDest true; DoModal gets none and ends on a user action or on a stall
 * seen through CheckPosn. Each of these endings returns IDOK, so the tests tell them apart by
 * AtDest, the position and m_guardFired.
 */
#include "setora/dialogs/CDlgMotorStop.h"

#include "SimMotorRig.h"

#include "platform/MessageBox.h"

#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

namespace {

class MotorStopDialogTest : public ::testing::Test {
protected:
    // The profile is removed first so that a tolerance written by an earlier test cannot carry
    // over. The environment variable is cleared because, when set, it lets the dialog end by
    // itself if no position can be read, and just one test wants that. The motor can be used only
    // after loadMotor, so the position is zeroed last.
    void SetUp() override {
        testQtApp();
        QFile::remove(Profile::path());
        qunsetenv("VAXO_NONINTERACTIVE");
        m_app = std::make_unique<SimMotorApp>();
        m_axis = setUpAxis(m_context, 0);
        ASSERT_TRUE(m_app->loadMotor(m_context));
        motor()->SetPosition(0, 0);
    }
    // The motor is dropped while the application that holds it still exists. The variable goes
    // back to "1" and the profile is deleted, so nothing set here reaches later tests.
    void TearDown() override {
        m_app->dropMotor();
        m_app.reset();
        qputenv("VAXO_NONINTERACTIVE", "1");
        QFile::remove(Profile::path());
    }
    CMotor* motor() { return m_app->GetMotor(); }
    LONG position() {
        LONG counts = 0;
        EXPECT_TRUE(motor()->GetPosition(0, &counts));
        return counts;
    }

    // Runs the dialog with `run`, doing `act` once its modal loop runs; a guard ends it after 10 s
    // so a dialog that would stay up fails instead of hanging.
    int runModal(CDlgMotorStop& dlg, const std::function<int()>& run, const std::function<void()>& act = {}) {
        // Reset on each call because the table tests run several dialogs in one fixture. The guard
        // ends the dialog through OnOK, which gives the same IDOK as a normal ending, so callers
        // have to check this flag as well as the result.
        m_guardFired = false;
        QTimer guard;
        guard.setSingleShot(true);
        QObject::connect(&guard, &QTimer::timeout, &dlg, [&] {
            m_guardFired = true;
            dlg.OnOK();
        });
        guard.start(10000);
        // The zero timeout is delivered by the event loop, so act runs after run() has entered the
        // modal loop and the dialog is up. Called directly here, it would act on a dialog that is
        // not yet running.
        if (act)
            QTimer::singleShot(0, &dlg, act);
        return run();
    }

    CUTContext m_context;
    UTFn6* m_axis = nullptr;
    std::unique_ptr<SimMotorApp> m_app;
    bool m_guardFired = false;
};

// The axis has 100 counts to the millimetre: 20 counts show as 0.2mm and 300 as 3.0mm. The first
// case starts on its target, so the dialog has to end without seeing any movement.
TEST_F(MotorStopDialogTest, DrivingEndsOnArrivalWithAtDest) {
    struct Case {
        const char* what;
        LONG target;
        bool asCounts;
        const char* shows;
    };
    const Case cases[] = {
        {"already there", 20, true, "Driving Axis1 from 0.2mm to 0.2mm"},
        {"a short move, counts", 300, true, "to 3.0mm"},
        {"a short move, real units", 300, false, "to 3.0mm"},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(motor()->SetPosition(0, 20));
        ASSERT_TRUE(motor()->Goto(0, c.target));
        CDlgMotorStop dlg(nullptr, m_axis, nullptr, TRUE);
        EXPECT_EQ(dlg.windowTitle(), QStringLiteral("Move"));
        // The argument type picks the overload: a LONG is taken as counts, a float as real units.
        // QpToReal turns 300 counts into 3.0, so both forms have to end at the same place.
        const int result = runModal(dlg, [&] {
            return c.asCounts ? dlg.AutoModal(c.target) : dlg.AutoModal(m_axis->QpToReal(float(c.target)));
        });
        motor()->Stop(0);
        EXPECT_FALSE(m_guardFired) << c.what;
        EXPECT_EQ(result, IDOK) << c.what;
        EXPECT_TRUE(dlg.AtDest()) << c.what;
        // Arrival means being within the tolerance of the target, so an exact match would be too
        // strict here.
        EXPECT_LE(std::abs(position() - c.target), dlg.rules().GetTolerance()) << c.what;
        EXPECT_TRUE(dlg.statusLabel()->text().contains(QLatin1String(c.shows)))
            << dlg.statusLabel()->text().toStdString();
    }
}

// Keys and clicks are sent to an open dialog whose target is out of reach, so an early end can
// come only from the input. The key of scan code 0x2C, with or without Alt, and a system key leave
// it up.
TEST_F(MotorStopDialogTest, EveryKeyAndMouseButtonStopsAtOnceButTheKeyOfScanCode2C) {
    struct Case {
        const char* what;
        std::function<void(QWidget*)> send;
        bool stops;
        bool mouse = false; // clicks go to the status line, keys to the focused control
    };
    // The fourth QKeyEvent argument is the native scan code. X11 key codes lie 8 above the
    // keyboard's own, so 52 stands for 44, which is 0x2C. QTest::keyClick offers no such argument,
    // hence the hand-built event.
    auto key = [](int qtKey, quint32 x11, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        return [=](QWidget* w) {
            QKeyEvent press(QEvent::KeyPress, qtKey, mods, x11, 0, 0);
            QApplication::sendEvent(w, &press);
        };
    };
    auto click = [](Qt::MouseButton b) { return [=](QWidget* w) { QTest::mousePress(w, b); }; };
    const Case cases[] = {
        {"Escape", key(Qt::Key_Escape, 9), true},
        {"Enter", key(Qt::Key_Return, 36), true},
        {"space", key(Qt::Key_Space, 65), true},
        {"a letter without a key code", key(Qt::Key_A, 0), true},
        {"left button", click(Qt::LeftButton), true, true},
        {"right button", click(Qt::RightButton), true, true},
        {"middle button", click(Qt::MiddleButton), true, true},
        {"scan code 0x2C", key(Qt::Key_Z, 52), false},
        {"scan code 0x2C with Alt", key(Qt::Key_Z, 52, Qt::AltModifier), false},
        {"a system key", key(Qt::Key_X, 53, Qt::AltModifier), false},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(motor()->Goto(0, 1000000)); // far away: arrives only after minutes
        CDlgMotorStop dlg(nullptr, m_axis, "Driving", TRUE);
        // Taken before the fallback Escape below. That Escape ends the dialogs which ignored their
        // input, so the result is IDOK in both groups and this flag alone separates them.
        bool stillUp = false;
        const int result = runModal(
            dlg, [&] { return dlg.AutoModal(LONG(1000000)); },
            [&] {
                EXPECT_EQ(dlg.windowTitle(), QStringLiteral("Driving"));
                // A real key press goes to the focused control and not to the dialog, so the stop
                // has to work from there too. The dialog itself is the target when nothing has the
                // focus.
                QWidget* target = dlg.focusWidget() ? dlg.focusWidget() : &dlg;
                if (c.mouse)
                    target = dlg.statusLabel();
                c.send(target);
                QCoreApplication::processEvents(); // the posted stop, if any, runs here
                stillUp = dlg.isVisible();
                if (stillUp)
                    QTest::keyClick(&dlg, Qt::Key_Escape);
            });
        motor()->Stop(0);
        EXPECT_FALSE(m_guardFired) << c.what;
        EXPECT_EQ(result, IDOK) << c.what;
        // Stopping by hand far from 1000000 counts must not be reported as arrival.
        EXPECT_FALSE(dlg.AtDest()) << c.what;
        EXPECT_EQ(stillUp, !c.stops) << c.what;
    }
}

// The answer stays IDOK even for reject() and done(IDCANCEL), so a caller cannot read a cancel
// from it. Without a caption and the fourth argument the title is "Stop"; with TRUE and no caption
// it is "Move".
TEST_F(MotorStopDialogTest, EveryWayOfEndingAnswersOk) {
    struct Case {
        const char* what;
        std::function<void(CDlgMotorStop&)> end;
    };
    const Case cases[] = {
        {"OK button", [](CDlgMotorStop& d) { d.findChild<QPushButton*>()->click(); }},
        {"window closed", [](CDlgMotorStop& d) { d.close(); }},
        {"rejected", [](CDlgMotorStop& d) { d.reject(); }},
        {"ended with another code", [](CDlgMotorStop& d) { d.done(IDCANCEL); }},
    };
    for (const Case& c : cases) {
        CDlgMotorStop dlg(nullptr, m_axis);
        EXPECT_EQ(dlg.windowTitle(), QStringLiteral("Stop"));
        EXPECT_EQ(runModal(
                      dlg, [&] { return dlg.DoModal(); }, [&] { c.end(dlg); }),
                  IDOK)
            << c.what;
        EXPECT_FALSE(m_guardFired) << c.what;
    }
}

TEST_F(MotorStopDialogTest, WatchingEndsAfterTheStallTimeOnceTheOwnerFeedsAStillAxis) {
    // The owner's position timer feeds the dialog while the axis moves 300 counts and stops: about
    // 50 counts between two checks, beyond the tolerance of 0.1 mm (10 counts).
    Profile::writeString(QStringLiteral("Io"), QStringLiteral("PositionTolerance"), QStringLiteral("0.1"));
    // The stall time is set on the axis before the dialog is built for it, and the profile is
    // written earlier still, because the dialog takes its tolerance from there.
    m_axis->SetStall(0.5f);
    ASSERT_TRUE(motor()->Goto(0, 300));
    CDlgMotorStop dlg(nullptr, m_axis);
    int checks = 0;
    QTimer owner;
    QObject::connect(&owner, &QTimer::timeout, &dlg, [&] {
        LONG counts = 0;
        // Stands in for the owner's position timer: the dialog gets its readings through
        // CheckPosn.
        if (dlg.GetAxis() == m_axis && m_app->encoders().GetEncoder(0, &counts)) {
            dlg.CheckPosn(counts);
            ++checks;
        }
    });
    owner.start(50);
    const int result = runModal(dlg, [&] { return dlg.DoModal(); });
    owner.stop();
    motor()->Stop(0);
    EXPECT_FALSE(m_guardFired);
    EXPECT_EQ(result, IDOK);
    // The axis did reach its own target, but DoModal was given none, so the dialog reports no
    // arrival.
    EXPECT_FALSE(dlg.AtDest());
    EXPECT_EQ(position(), 300) << "the dialog ended only once the axis had stopped";
    // Standing still shows only by comparing readings, so one check cannot be enough.
    EXPECT_GE(checks, 2);
}

TEST_F(MotorStopDialogTest, TakesTheToleranceFromTheProfile) {
    Profile::writeString(QStringLiteral("Io"), QStringLiteral("PositionTolerance"), QStringLiteral("1.5"));
    CDlgMotorStop dlg(nullptr, m_axis, nullptr, TRUE);
    // Called directly, without a modal loop, to load the rules; OnDestroy below closes the pair.
    // At 100 counts to the millimetre, 1.5 mm becomes 150 counts.
    dlg.OnInitDialog();
    EXPECT_EQ(dlg.rules().GetTolerance(), 150);
    EXPECT_EQ(dlg.rules().GetStallTime(), 200);
    dlg.OnDestroy();
}

// With the hardware dropped there is no position to judge arrival or a stall by, and nobody is
// there to press a key. The dialog has to give up before the guard does, and without claiming
// arrival.
TEST_F(MotorStopDialogTest, UnattendedItEndsByItselfWhenNothingCanBeRead) {
    qputenv("VAXO_NONINTERACTIVE", "1");
    m_app->dropHardware();
    ASSERT_TRUE(motor()->Goto(0, 1000000));
    CDlgMotorStop dlg(nullptr, m_axis, nullptr, TRUE);
    const int result = runModal(dlg, [&] { return dlg.AutoModal(LONG(1000000)); });
    motor()->Stop(0);
    EXPECT_FALSE(m_guardFired);
    EXPECT_EQ(result, IDOK);
    EXPECT_FALSE(dlg.AtDest());
}

} // namespace
