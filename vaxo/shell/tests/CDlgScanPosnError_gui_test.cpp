/*
 * Checks the question put to the operator when the scan axis is not at its scan start: first the
 * arithmetic in scanposn on plain numbers, then the dialog on a simulated motor and encoder. The
 * fixture describes one manipulator axis of 100 counts per mm and a scan from 100 mm in 2 mm
 * steps, and leaves the encoder at 0, well off the start. Tests place the axis with SetPosition,
 * press a button or key inside the modal loop through runModal, and compare the result with the
 * count read back by position(). TearDown restores the process-wide message-box responder and
 * unattended variable.
 */
#include "shell/CDlgScanPosnError.h"
#include "shell/CDlgScanPosnErrorRules.h"

#include "setora/dialogs/CDlgMotorStop.h"
#include "setora/dialogs/tests/SimMotorRig.h"

#include "platform/MessageBox.h"

#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace {

TEST(ScanPosnRules, AtTheStartWithinHalfAStep) {
    const float nan = std::nanf("");
    struct Case {
        float start, position, step;
        BOOL at;
    };
    // Half of step 2 is 1, and both edges count: 99.0 and 101.0 are at the start 100, 98.9 is not.
    // The sign of the step makes no difference, a step of 0 demands the exact position, and NaN in
    // any argument answers FALSE.
    const Case cases[] = {
        {100, 99.0f, 2, TRUE},    {100, 101.0f, 2, TRUE}, {100, 100.0f, 2, TRUE},  {100, 98.9f, 2, FALSE},
        {100, 101.1f, 2, FALSE},  {100, 99.0f, -2, TRUE}, {100, 98.9f, -2, FALSE}, {100, 100.0f, 0, TRUE},
        {100, 100.01f, 0, FALSE}, {100, nan, 2, FALSE},   {nan, 100.0f, 2, FALSE}, {100, 100.0f, nan, FALSE},
        {-5, -6.0f, 2, TRUE},
    };
    for (const Case& c : cases)
        EXPECT_EQ(scanposn::IsWithinHalfStep(c.start, c.position, c.step), c.at)
            << c.start << " " << c.position << " " << c.step;
}

TEST(ScanPosnRules, PositionTextAndStartCounts) {
    EXPECT_EQ(scanposn::PositionText(12.5f, AXIS_MM, QStringLiteral("mm")), QStringLiteral("12.50 mm"));
    EXPECT_EQ(scanposn::PositionText(1.0f, AXIS_INCH, QStringLiteral("\"")), QStringLiteral("1.00 \""));
    EXPECT_EQ(scanposn::PositionText(90.0f, AXIS_DEGREES, QStringLiteral("deg")),
              QStringLiteral("90.00 deg"));
    EXPECT_EQ(scanposn::PositionText(1234.0f, AXIS_COUNTS, QStringLiteral("cnts")),
              QStringLiteral("1234 cnts"));
    EXPECT_EQ(scanposn::PositionText(-77.0f, AXIS_COUNTS2, QStringLiteral("cnts")),
              QStringLiteral("-77 cnts"));

    UTFn6 axis;
    axis.SetAxisUnits(AXIS_MM);
    // 1000 counts over 10 mm make 100 counts per mm, so 1.239 mm is 123.9 counts and is cut to
    // 123; the negative value goes to -123, towards zero, not to -124. A result too large for the
    // type stops at INT32_MAX.
    axis.SetCalibEncoderCounts(1000);
    axis.SetCalibDistance(10.0f);
    EXPECT_EQ(scanposn::StartCounts(axis, 1.239f), 123);
    EXPECT_EQ(scanposn::StartCounts(axis, -1.239f), -123);
    EXPECT_EQ(scanposn::StartCounts(axis, 1e30f), INT32_MAX);
}

class ScanPosnDialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        testQtApp();
        QFile::remove(Profile::path());
        qunsetenv("VAXO_NONINTERACTIVE");
        clearMessageBoxCalls();
        setMessageBoxResponder([](const MessageBoxCall&) { return IDOK; });
        m_app = std::make_unique<SimMotorApp>();
        m_axis = setUpAxis(m_context, 0);
        ASSERT_TRUE(m_app->loadMotor(m_context));
        // Scan axis 0 from 100 mm in steps of 2 mm on manipulator axis 0.
        scanAxis(0)->SetAxisNumber(0);
        scanAxis(0)->SetStart(100.0f);
        scanAxis(0)->SetStepSize(2.0f);
        motor()->SetPosition(0, 0);
    }
    void TearDown() override {
        // A test may already have dropped the motor, so there may be none to stop. Otherwise the
        // axis is halted before its motor is taken away.
        if (motor())
            motor()->Stop(0);
        m_app->dropMotor();
        m_app.reset();
        setMessageBoxResponder({});
        qputenv("VAXO_NONINTERACTIVE", "1");
        QFile::remove(Profile::path());
    }
    CMotor* motor() { return m_app->GetMotor(); }
    CUTScanAxis* scanAxis(int n) { return m_context.GetScanInfo()->GetAxis(n); }
    LONG position() {
        LONG counts = 0;
        EXPECT_TRUE(m_app->encoders().GetEncoder(0, &counts));
        return counts;
    }
    static QPushButton* button(QWidget& dlg, const QString& text) {
        for (QPushButton* b : dlg.findChildren<QPushButton*>()) {
            if (b->text() == text)
                return b;
        }
        ADD_FAILURE() << "no button " << text.toStdString();
        return nullptr;
    }

    // Runs the dialog, doing act once its loop runs; a guard cancels it after 10 s.
    int runModal(CDlgScanPosnError& dlg, const std::function<void()>& act = {}) {
        m_guardFired = false;
        QTimer guard;
        guard.setSingleShot(true);
        QObject::connect(&guard, &QTimer::timeout, &dlg, [&] {
            m_guardFired = true;
            // A drive runs the motor-stop dialog in a loop of its own inside this one. It has to
            // be ended first, since done() on the outer dialog does not return from the inner
            // loop.
            if (CDlgMotorStop* stop = dlg.GetMotorStop())
                stop->OnOK();
            dlg.done(-1);
        });
        guard.start(10000);
        if (act)
            QTimer::singleShot(0, &dlg, act);
        return dlg.DoModal();
    }

    CUTContext m_context;
    UTFn6* m_axis = nullptr;
    std::unique_ptr<SimMotorApp> m_app;
    // Set when the guard ended the dialog, so a test can tell this from an answer of its own.
    bool m_guardFired = false;
};

TEST_F(ScanPosnDialogTest, AtTheStartByTheEncoderPosition) {
    struct Case {
        LONG counts;
        BOOL at;
    };
    // Half the 2 mm step is 100 counts, so the window round 10000 runs from 9900 to 10100
    // inclusive; 9890 is 98.9 mm and lies outside.
    const Case cases[] = {{9900, TRUE},  {10100, TRUE},  {10000, TRUE},
                          {9890, FALSE}, {10110, FALSE}, {0, FALSE}};
    for (const Case& c : cases) {
        motor()->SetPosition(0, c.counts);
        CDlgScanPosnError dlg(&m_context, 0);
        EXPECT_TRUE(dlg.FindAxis());
        EXPECT_EQ(dlg.IsAtScanStart(), c.at) << c.counts;
    }
    // Without a readable encoder the position counts as 0.0.
    motor()->SetPosition(0, 10000);
    // The encoder still stands at 10000, but the dialog now works with 0.0 mm: a start of 0.5 lies
    // within the half step of 1 mm, a start of 1.5 does not.
    m_app->encoders().readable = false;
    scanAxis(0)->SetStart(0.5f);
    CDlgScanPosnError unreadable(&m_context, 0);
    EXPECT_TRUE(unreadable.IsAtScanStart());
    scanAxis(0)->SetStart(1.5f);
    EXPECT_FALSE(unreadable.IsAtScanStart());
    m_app->dropHardware();
    EXPECT_FALSE(unreadable.IsAtScanStart());
}

TEST_F(ScanPosnDialogTest, AScanAxisThatNamesNothingIsAtTheStart) {
    // 5 counts are 0.05 mm, far from the start of 100 mm, so TRUE below cannot come from a look at
    // axis 0.
    motor()->SetPosition(0, 5);
    scanAxis(1)->SetAxisNumber(6); // the manipulator has one axis
    struct Case {
        const char* what;
        CUTContext* context;
        USHORT index;
    };
    const Case cases[] = {
        {"no scan axis 2", &m_context, 2},
        {"no scan axis 65535", &m_context, 65535},
        {"a scan axis without a manipulator axis", &m_context, 1},
        {"no context", nullptr, 0},
    };
    for (const Case& c : cases) {
        CDlgScanPosnError dlg(c.context, c.index);
        EXPECT_FALSE(dlg.FindAxis()) << c.what;
        EXPECT_TRUE(dlg.IsAtScanStart()) << c.what;
    }
}

TEST_F(ScanPosnDialogTest, ShowsTheAxisTheStartAndThePositionEvery250Ms) {
    struct Case {
        int units;
        LONG counts;
        const char* start;
        const char* shown;
    };
    // 1250 counts at 100 per mm are 12.50 mm; 2540 counts are 25.4 mm, shown as 1.00 inch. The
    // start keeps its number 100 in all three cases and only takes the unit text.
    const Case cases[] = {
        {AXIS_MM, 1250, "100 mm", "12.50 mm"},
        {AXIS_INCH, 2540, "100 \"", "1.00 \""},
        {AXIS_COUNTS, 1250, "100 cnts", "1250 cnts"},
    };
    for (const Case& c : cases) {
        m_axis->SetAxisUnits(c.units);
        motor()->SetPosition(0, c.counts);
        CDlgScanPosnError dlg(&m_context, 0);
        QString shown;
        const int result = runModal(dlg, [&] {
            EXPECT_EQ(dlg.edit(CDlgScanPosnError::IDC_AXIS)->text(), QStringLiteral("#1 Axis1"));
            EXPECT_EQ(dlg.edit(CDlgScanPosnError::IDC_START)->text(), QString::fromUtf8(c.start));
            QLineEdit* position = dlg.edit(CDlgScanPosnError::IDC_POSITION);
            EXPECT_TRUE(position->text().isEmpty()) << "written by the timer only";
            EXPECT_TRUE(QTest::qWaitFor([&] { return !position->text().isEmpty(); }, 5000));
            shown = position->text();
            QTest::keyClick(&dlg, Qt::Key_Escape);
        });
        EXPECT_EQ(result, IDCANCEL);
        EXPECT_EQ(shown, QString::fromUtf8(c.shown));
    }
}

TEST_F(ScanPosnDialogTest, DriveMovesTheAxisToTheStartThroughTheMotorStopDialog) {
    scanAxis(0)->SetStart(2.0f); // 200 counts, 0.2 s away
    // A step of 1 mm gives a half step of 50 counts, the same tolerance the last check allows
    // round 200.
    scanAxis(0)->SetStepSize(1.0f);
    CDlgScanPosnError dlg(&m_context, 0);
    ASSERT_FALSE(dlg.IsAtScanStart());
    bool sawMotorStop = false;
    QTimer watch;
    // The motor-stop dialog exists only during the drive, while the click has not yet returned, so
    // a timer polls for it and the flag keeps what was seen once.
    QObject::connect(&watch, &QTimer::timeout, &dlg,
                     [&] { sawMotorStop = sawMotorStop || dlg.GetMotorStop(); });
    watch.start(10);
    const int result = runModal(dlg, [&] { button(dlg, QStringLiteral("&Drive"))->click(); });
    EXPECT_FALSE(m_guardFired);
    EXPECT_EQ(result, IDOK);
    EXPECT_TRUE(sawMotorStop);
    EXPECT_EQ(dlg.GetMotorStop(), nullptr);
    EXPECT_LE(std::abs(position() - 200), 50);
}

TEST_F(ScanPosnDialogTest, DriveStoppedByTheOperatorShortOfTheStartLeavesTheDialogOpen) {
    CDlgScanPosnError dlg(&m_context, 0); // 100 mm away: ten seconds of travel
    bool stillOpen = false;
    QTimer stopper;
    QObject::connect(&stopper, &QTimer::timeout, &dlg, [&] {
        if (CDlgMotorStop* stop = dlg.GetMotorStop(); stop && stop->isVisible())
            QTest::keyClick(stop, Qt::Key_Space);
    });
    stopper.start(10);
    const int result = runModal(dlg, [&] {
        button(dlg, QStringLiteral("&Drive"))->click(); // returns once the operator has stopped it
        stillOpen = dlg.isVisible();
        stopper.stop();
        button(dlg, QStringLiteral("&Cancel"))->click();
    });
    EXPECT_FALSE(m_guardFired);
    EXPECT_TRUE(stillOpen);
    EXPECT_EQ(result, IDCANCEL);
    const LONG stoppedAt = position();
    // 9900 is the lower edge of the start window. The wait below must time out: an axis still
    // travelling at about 1000 counts a second would show a change within the 100 ms.
    EXPECT_LT(stoppedAt, 9900);
    EXPECT_FALSE(QTest::qWaitFor([&] { return position() != stoppedAt; }, 100)) << "the axis was stopped";
}

TEST_F(ScanPosnDialogTest, ARefusedDriveOrderLeavesTheDialogOpen) {
    CUTContext nothingMotorised;
    motor()->Configure(&nothingMotorised, -1); // the motor now drives no axis
    CDlgScanPosnError dlg(&m_context, 0);
    bool stillOpen = false;
    const int result = runModal(dlg, [&] {
        button(dlg, QStringLiteral("&Drive"))->click();
        stillOpen = dlg.isVisible() && !dlg.GetMotorStop();
        QTest::keyClick(&dlg, Qt::Key_Escape);
    });
    EXPECT_TRUE(stillOpen);
    EXPECT_EQ(result, IDCANCEL);
}

// Both buttons end with IDOK, so the encoder tells them apart: Reset writes the start, 100 mm or
// 10000 counts, without a drive, and Ignore leaves 1234.
TEST_F(ScanPosnDialogTest, ResetPresetsTheEncoderToTheStartAndIgnoreGoesOn) {
    motor()->SetPosition(0, 1234);
    CDlgScanPosnError reset(&m_context, 0);
    EXPECT_EQ(runModal(reset, [&] { button(reset, QStringLiteral("&Reset"))->click(); }), IDOK);
    EXPECT_EQ(position(), 10000);
    EXPECT_TRUE(reset.IsAtScanStart());

    motor()->SetPosition(0, 1234);
    CDlgScanPosnError ignore(&m_context, 0);
    EXPECT_EQ(runModal(ignore, [&] { button(ignore, QStringLiteral("&Ignore"))->click(); }), IDOK);
    EXPECT_EQ(position(), 1234);
    EXPECT_FALSE(ignore.IsAtScanStart());
}

TEST_F(ScanPosnDialogTest, NoMotorDriveForAMotorisedAxisCancels) {
    m_app->dropMotor();
    struct Case {
        const char* what;
        int drive;
        bool unattended;
        int result;
        int messages;
    };
    // A motorised axis without a motor gives the message and cancels, with or without an operator.
    // An encoder-only axis needs no motor: attended, the dialog waits for a button; unattended, it
    // cancels without a message.
    const Case cases[] = {
        {"motorised", DRIVE_MOTOR, false, IDCANCEL, 1},
        {"motorised, unattended", DRIVE_MOTOR, true, IDCANCEL, 1},
        {"encoder only: the dialog stays for the operator", DRIVE_ENCODER, false, IDOK, 0},
        {"encoder only, unattended", DRIVE_ENCODER, true, IDCANCEL, 0},
    };
    for (const Case& c : cases) {
        m_axis->SetDriveType(c.drive);
        if (c.unattended)
            qputenv("VAXO_NONINTERACTIVE", "1");
        clearMessageBoxCalls();
        CDlgScanPosnError dlg(&m_context, 0);
        bool shown = false;
        const int result = runModal(dlg, [&] {
            shown = true;
            if (dlg.isVisible())
                QTimer::singleShot(0, &dlg, [&] { button(dlg, QStringLiteral("&Ignore"))->click(); });
        });
        // Cleared inside the loop, so that an unattended case does not carry over to the next one,
        // and before the ASSERT that can leave the test.
        qunsetenv("VAXO_NONINTERACTIVE");
        EXPECT_EQ(result, c.result) << c.what;
        EXPECT_FALSE(c.unattended && shown) << c.what;
        const auto calls = messageBoxCalls();
        ASSERT_EQ(int(calls.size()), c.messages) << c.what;
        if (c.messages) {
            EXPECT_EQ(calls.front().text, QStringLiteral("No Motor Drive detected!"));
        }
    }
}

} // namespace
