// The position, advanced axis and encoder calibration dialogs on a real inspection context, with the
// simulated motor plug-in (a servo drive) or the step-drive test motor behind the application.
#include "setora/dialogs/CDlgAdvScanner.h"
#include "setora/dialogs/CDlgEncCalibrate.h"
#include "setora/dialogs/CDlgPosition.h"

#include "SimMotorRig.h"

#include "setora/controls/CComboData.h"

#include "platform/MessageBox.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// Searches the whole widget tree below root, not just direct children, and matches on the control
// id as well as on T. Null means that no widget of type T has the id, so a caller that uses the
// result directly relies on the control being there.
template <class T = QWidget> T* byId(QWidget* root, int id) {
    for (T* w : root->findChildren<T*>()) {
        if (Cfg::controlId(w) == id)
            return w;
    }
    return nullptr;
}

// An application whose motor is the step-drive test plug-in and which has no hardware network.
class StepDriveApp : public CCfgApp {
public:
    // The motor name must be in the profile before LoadMotor runs, because that is where the
    // plug-in is looked up. Loading counts as successful only if the motor also reports itself as
    // a step drive, so the step-drive tests cannot run on a servo unnoticed.
    bool load() {
        Profile::writeString(QStringLiteral("Hardware"), QStringLiteral("Motor"),
                             QStringLiteral("quibotest_stepmotor"));
        return LoadMotor() && m_pMotor && m_pMotor->IsStepDrive();
    }
};

// Each test gets a fresh context with two axes, then chooses its motor with useSimMotor or
// useStepDrive; the position dialog needs neither.
class AxisDialogs : public ::testing::Test {
protected:
    // The QApplication must exist before any widget is made. Removing the profile keeps a motor
    // name written by an earlier test from being picked up. The responder answers each message box
    // with OK, so a refusal cannot block the run, and keeps its text for the test to compare.
    void SetUp() override {
        testQtApp();
        QFile::remove(Profile::path());
        setMessageBoxResponder([this](const MessageBoxCall& call) {
            messages << call.text;
            return IDOK;
        });
        axis = setUpAxis(context, 0);
        second = setUpAxis(context, 1);
    }
    // The motor is dropped while the encoder object that points to it still exists. The responder
    // captures this fixture, so it has to be replaced before the fixture goes away.
    void TearDown() override {
        if (sim)
            sim->dropMotor();
        sim.reset();
        step.reset();
        setMessageBoxResponder({});
        QFile::remove(Profile::path());
    }
    // Needs the axes from SetUp, since loadMotor configures the motor from the context.
    void useSimMotor() {
        sim = std::make_unique<SimMotorApp>();
        ASSERT_TRUE(sim->loadMotor(context));
    }
    void useStepDrive() {
        step = std::make_unique<StepDriveApp>();
        ASSERT_TRUE(step->load());
    }
    // Returns void because ASSERT_TRUE leaves the function with a plain return. A missing field is
    // reported with its id.
    static void type(QWidget* dlg, int id, const QString& text) {
        auto* e = byId<QLineEdit>(dlg, id);
        ASSERT_TRUE(e) << id;
        e->setText(text);
    }
    // The marker for a missing field keeps it distinct from an empty one, which the last test
    // depends on.
    static QString text(QWidget* dlg, int id) {
        auto* e = byId<QLineEdit>(dlg, id);
        return e ? e->text() : QStringLiteral("<none>");
    }

    // Declared before the two applications, so it is destroyed after them; the simulated motor was
    // configured with its address.
    CUTContext context;
    // Both axes are borrowed from the context's manipulator and must not be deleted here.
    UTFn6* axis = nullptr;
    UTFn6* second = nullptr;
    std::unique_ptr<SimMotorApp> sim;
    std::unique_ptr<StepDriveApp> step;
    QStringList messages;
};

} // namespace

// Letters and an empty string are accepted just like a number: the dialog hands the text back
// unchanged and leaves its meaning to the caller.
TEST_F(AxisDialogs, ThePositionDialogTakesFreeTextUnderTheCallersCaptionAndPrompt) {
    for (const char* typed : {"12.5", "abc", ""}) {
        CDlgPosition dlg;
        dlg.m_pCaption = "Goto";
        dlg.m_pPrompt = "Drive to";
        // DoModal blocks, so the checks and the typing are queued first and run once its event
        // loop starts. The references captured stay valid because DoModal returns before the loop
        // pass ends.
        QTimer::singleShot(0, &dlg, [&] {
            EXPECT_EQ(dlg.windowTitle(), QStringLiteral("Goto"));
            EXPECT_EQ(byId<QLabel>(&dlg, CDlgPosition::IDC_PROMPT)->text(), QStringLiteral("Drive to"));
            type(&dlg, CDlgPosition::IDC_POSITION, QString::fromUtf8(typed));
            dlg.OnOK();
        });
        EXPECT_EQ(dlg.DoModal(), IDOK) << typed;
        EXPECT_EQ(dlg.m_strPosition, QString::fromUtf8(typed));
    }
    EXPECT_TRUE(messages.isEmpty());
}

TEST_F(AxisDialogs, TheEncoderConnectorIsOneBasedAndLimitedToFour) {
    useSimMotor();
    struct Case {
        const char* connector;
        bool accepted;
        short encoder;
    };
    // The last column is the stored, zero-based encoder: connector 4 gives 3. In the refused cases
    // it is 1, the value set before each dialog.
    const Case cases[] = {{"1", true, 0}, {"4", true, 3}, {"0", false, 1}, {"5", false, 1}};
    for (const Case& c : cases) {
        // Restores the starting state, since an accepted case changes the axis. Encoder 1 is what
        // makes the field open with connector 2.
        second->SetEncoder(1);
        second->SetName(QStringLiteral("Axis2"));
        messages.clear();
        CDlgAdvScanner dlg(&context, 1);
        dlg.OnInitDialog();
        EXPECT_EQ(dlg.windowTitle(), QStringLiteral("Axis 2 Advanced Configuration"));
        EXPECT_EQ(text(&dlg, CDlgAdvScanner::IDC_CONNECTOR), QStringLiteral("2"));
        type(&dlg, CDlgAdvScanner::IDC_CONNECTOR, QString::fromUtf8(c.connector));
        type(&dlg, CDlgAdvScanner::IDC_NAME, QStringLiteral("Index"));
        dlg.OnOK();
        EXPECT_EQ(dlg.result() == IDOK, c.accepted) << c.connector;
        EXPECT_EQ(second->GetEncoder(), c.encoder) << c.connector;
        // A refusal names the limits and stores nothing at all.
        EXPECT_EQ(second->GetName() == QStringLiteral("Index"), c.accepted) << c.connector;
        EXPECT_EQ(messages, c.accepted ? QStringList{}
                                       : QStringList{QStringLiteral("Please enter a value between 1 and 4")})
            << c.connector;
    }
}

// The settings made here pass through the controls and back on OK. Only the calibration fields are
// typed, so any other value that changes was lost in the dialog.
TEST_F(AxisDialogs, TheAdvancedDialogKeepsWhatItIsGiven) {
    useSimMotor();
    axis->SetDirection(-1);
    axis->SetDriveType(DRIVE_ARRAY);
    axis->SetDifferentialInputs(TRUE);
    axis->ReverseEncoderWires(TRUE);
    axis->EnableDirectionalLimits(TRUE);
    axis->SetP(250);
    axis->SetI(3);
    axis->SetD(1200);
    axis->SetStall(1.5f);
    CDlgAdvScanner dlg(&context, 0);
    dlg.OnInitDialog();
    EXPECT_TRUE(byId<QAbstractButton>(&dlg, CDlgAdvScanner::IDC_REVERSE)->isChecked());
    EXPECT_FALSE(byId<QAbstractButton>(&dlg, CDlgAdvScanner::IDC_FORWARD)->isChecked());
    auto* drive = byId<QComboBox>(&dlg, CDlgAdvScanner::IDC_DRIVE_TYPE);
    EXPECT_EQ(drive->currentText(), QStringLiteral("Array"));
    EXPECT_EQ(byId<QLabel>(&dlg, CDlgAdvScanner::IDC_LABEL_P)->text(), QStringLiteral("P (Proportional)"));
    EXPECT_EQ(byId<QLabel>(&dlg, CDlgAdvScanner::IDC_UNITS)->text(), QStringLiteral("mm"));
    // The dialog is never shown, so isVisible would be false for every control. isVisibleTo tells
    // whether the control would appear along with the dialog.
    EXPECT_FALSE(byId<QComboBox>(&dlg, CDlgAdvScanner::IDC_MICRO_STEPS)->isVisibleTo(&dlg));
    type(&dlg, CDlgAdvScanner::IDC_CALIB_DISTANCE, QStringLiteral("40000"));
    type(&dlg, CDlgAdvScanner::IDC_CALIB_COUNTS, QStringLiteral("123456"));
    dlg.OnOK();
    ASSERT_EQ(dlg.result(), IDOK) << messages.join('|').toStdString();
    EXPECT_EQ(axis->GetDirection(), -1);
    EXPECT_EQ(axis->GetDriveType(), DRIVE_ARRAY);
    EXPECT_TRUE(axis->HasDifferentialInputs());
    EXPECT_TRUE(axis->AreEncoderWiresReversed());
    EXPECT_TRUE(axis->AreLimitsDirectional());
    EXPECT_EQ(axis->GetCalibDistance(), 40000.0f);
    EXPECT_EQ(axis->GetCalibEncoderCounts(), 123456);
    EXPECT_EQ(axis->GetP(), 250.0f);
    EXPECT_EQ(axis->GetI(), 3.0f);
    EXPECT_EQ(axis->GetD(), 1200.0f);
    EXPECT_EQ(axis->GetStall(), 1.5f);

    // Forward stores +1; a servo's I term stops at 4.
    CDlgAdvScanner again(&context, 0);
    again.OnInitDialog();
    byId<QAbstractButton>(&again, CDlgAdvScanner::IDC_FORWARD)->setChecked(true);
    type(&again, CDlgAdvScanner::IDC_TERM_I, QStringLiteral("5"));
    again.OnOK();
    EXPECT_NE(again.result(), IDOK);
    EXPECT_EQ(axis->GetDirection(), -1);
    type(&again, CDlgAdvScanner::IDC_TERM_I, QStringLiteral("4"));
    again.OnOK();
    EXPECT_EQ(again.result(), IDOK);
    EXPECT_EQ(axis->GetDirection(), 1);
}

TEST_F(AxisDialogs, AStepDriveShowsItsTermsAndTheNearestMicroStep) {
    useStepDrive();
    // A D term of 20 selects the entry 16, and OK writes that choice back, so the axis ends with
    // 16 although nobody edited it.
    axis->SetD(20);
    axis->SetP(50);
    CDlgAdvScanner dlg(&context, 0);
    dlg.OnInitDialog();
    EXPECT_EQ(byId<QLabel>(&dlg, CDlgAdvScanner::IDC_LABEL_P)->text(), QStringLiteral("Current (%)"));
    EXPECT_EQ(byId<QLabel>(&dlg, CDlgAdvScanner::IDC_LABEL_I)->text(), QStringLiteral("Pulse Divisor"));
    EXPECT_EQ(byId<QLabel>(&dlg, CDlgAdvScanner::IDC_LABEL_D)->text(), QStringLiteral("Micro-steps"));
    auto* micro = byId<QComboBox>(&dlg, CDlgAdvScanner::IDC_MICRO_STEPS);
    EXPECT_TRUE(micro->isVisibleTo(&dlg));
    EXPECT_FALSE(byId<QLineEdit>(&dlg, CDlgAdvScanner::IDC_TERM_D)->isVisibleTo(&dlg));
    EXPECT_EQ(micro->currentText(), QStringLiteral("16"));
    struct Case {
        const char* p;
        const char* i;
        bool accepted;
    };
    for (const Case& c : {Case{"101", "1", false}, Case{"100", "14", false}, Case{"100", "13", true}}) {
        type(&dlg, CDlgAdvScanner::IDC_TERM_P, QString::fromUtf8(c.p));
        type(&dlg, CDlgAdvScanner::IDC_TERM_I, QString::fromUtf8(c.i));
        dlg.OnOK();
        EXPECT_EQ(dlg.result() == IDOK, c.accepted) << c.p << " " << c.i;
    }
    EXPECT_EQ(axis->GetD(), 16.0f);
    EXPECT_EQ(axis->GetP(), 100.0f);
    EXPECT_EQ(axis->GetI(), 13.0f);
}

// The factor of four applies in both directions: motor position 1000 is shown as 4000, and OK
// divides it again and stores 1000 counts for 250 mm.
TEST_F(AxisDialogs, CalibratingAStepDriveShowsFourTimesTheMotorCountsAndStoresThem) {
    useStepDrive();
    CMotor* motor = step->GetMotor();
    ASSERT_TRUE(motor->SetPosition(0, 1000));
    CDlgEncCalibrate dlg(&context, 0);
    dlg.OnInitDialog();
    EXPECT_EQ(dlg.windowTitle(), QStringLiteral("Calibrate Encoder - Axis 1"));
    EXPECT_EQ(byId<QLabel>(&dlg, CDlgEncCalibrate::IDC_UNITS)->text(), QStringLiteral("mm"));
    // No event loop runs here, so the timer handler that fills the counts field is called by hand.
    dlg.OnTimer(CDlgEncCalibrate::IDD);
    EXPECT_EQ(text(&dlg, CDlgEncCalibrate::IDC_COUNTS), QStringLiteral("4000"));
    type(&dlg, CDlgEncCalibrate::IDC_DISTANCE, QStringLiteral("250"));
    dlg.OnOK();
    ASSERT_EQ(dlg.result(), IDOK) << messages.join('|').toStdString();
    EXPECT_EQ(axis->GetCalibEncoderCounts(), 1000);
    EXPECT_EQ(axis->GetCalibDistance(), 250.0f);

    // Reset zeroes the motor; a reading that stores no whole count is refused.
    CDlgEncCalibrate again(&context, 0);
    again.OnInitDialog();
    again.OnReset();
    // Starts at -1 so that the 0 expected below can only come from the motor.
    LONG counts = -1;
    ASSERT_TRUE(motor->GetPosition(0, &counts));
    EXPECT_EQ(counts, 0);
    // Three displayed counts are less than one motor count, as 3 / 4 leaves 0 whole counts. The
    // calibration stored by the first dialog must survive the refusal.
    type(&again, CDlgEncCalibrate::IDC_COUNTS, QStringLiteral("3"));
    type(&again, CDlgEncCalibrate::IDC_DISTANCE, QStringLiteral("10"));
    again.OnOK();
    EXPECT_NE(again.result(), IDOK);
    EXPECT_EQ(axis->GetCalibEncoderCounts(), 1000);
    EXPECT_EQ(messages.value(0), QStringLiteral("Please enter a value between 1 and 2147483647"));
}

TEST_F(AxisDialogs, TheCalibrationIsValidatedAndStaysOpenWhenRefused) {
    useSimMotor();
    // Presetting the encoder sets the simulated motor's position. The negative value shows that
    // the dialog drops the sign, and it holds for all cases because the dialogs only read it.
    sim->encoders().PresetEncoder(0, -1234);
    struct Case {
        const char* counts;
        const char* distance;
        bool accepted;
    };
    // Every refused case has one bad field beside a good one, so the refusal can be traced to that
    // field.
    const Case cases[] = {
        {"abc", "10", false}, {"0", "10", false},        {"1234", "abc", false},
        {"1234", "0", false}, {"1234", "100001", false}, {"1234", "100", true},
    };
    for (const Case& c : cases) {
        messages.clear();
        // Differs from the 1234 that an accepted case stores, so the final check can tell a stored
        // calibration from an untouched one.
        axis->SetCalibEncoderCounts(1000);
        CDlgEncCalibrate dlg(&context, 0);
        dlg.OnInitDialog();
        dlg.OnTimer(CDlgEncCalibrate::IDD);
        // The encoder of hardware object 0, its size only.
        EXPECT_EQ(text(&dlg, CDlgEncCalibrate::IDC_COUNTS), QStringLiteral("1234"));
        type(&dlg, CDlgEncCalibrate::IDC_COUNTS, QString::fromUtf8(c.counts));
        type(&dlg, CDlgEncCalibrate::IDC_DISTANCE, QString::fromUtf8(c.distance));
        dlg.OnOK();
        EXPECT_EQ(dlg.result() == IDOK, c.accepted) << c.counts << " " << c.distance;
        EXPECT_EQ(messages.isEmpty(), c.accepted) << c.counts << " " << c.distance;
        EXPECT_EQ(axis->GetCalibEncoderCounts(), c.accepted ? 1234 : 1000) << c.counts << " " << c.distance;
    }
    // Without hardware or motor nothing is shown.
    sim->dropMotor();
    // With the motor already gone, this removes the other source of counts. The field must then
    // exist and be empty.
    sim->dropHardware();
    CDlgEncCalibrate none(&context, 0);
    none.OnInitDialog();
    none.OnTimer(CDlgEncCalibrate::IDD);
    EXPECT_EQ(text(&none, CDlgEncCalibrate::IDC_COUNTS), QString());
}
