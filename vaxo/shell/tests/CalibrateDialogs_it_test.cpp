// The plate and pipe calibration dialogs against the pod simulator through the pod plug-in: the live
// read-outs come from the simulator's encoders, and zeroing reaches them.
#include "shell/CDlgPipeCalibrate.h"
#include "shell/CDlgPlateCalibrate.h"
#include "shell/tests/ShellTestApp.h"

#include "pulseecho/CKivMapScan.h"

#include "outside/corvat/CUTContext.h"
#include "outside/quibo/CQuibo.h"
#include "platform/MessageBox.h"
#include "platform/Profile.h"
#include "setora/controls/CEditFloat.h"
#include "testsupport/SimokapoProcess.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

// The quotes make blanks at the end visible in a failure message; some of the read-outs compared
// here end in one.
void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}

namespace {

// Linear axis 0 on encoder 1 (100 counts per mm), angular axis 1 on encoder 0 (10 counts per
// degree); scan axis 0 is the angular one.
constexpr int kLinearEncoder = 1;
constexpr int kAngularEncoder = 0;

// Each test gets its own simulator process, context and map, while the application object is
// shared. The dialogs work on the map, which reaches the settings through its context pointer.
class CalibrateDialogs : public ::testing::Test {
protected:
    void SetUp() override {
        ShellTestApp::get();
        ASSERT_TRUE(sim.start());
        // The connection settings are written before the plug-in is selected below, and the
        // simulator has to be running by then because its port is known only after the start.
        Profile::writeString(QStringLiteral("Hw0"), QStringLiteral("Address"), QStringLiteral("-1"));
        Profile::writeInt(QStringLiteral("Hw0"), QStringLiteral("Port"), sim.port());
        ASSERT_TRUE(ShellTestApp::get().useHardware(QStringLiteral("POD")));
        hw = ShellTestApp::get().GetHw(0);
        ASSERT_NE(hw, nullptr);
        // Box texts are collected in the fixture and answered with OK. The lambda holds this, so
        // TearDown has to remove it before the fixture is destroyed.
        setMessageBoxResponder([this](const MessageBoxCall& call) {
            messages << call.text;
            return IDOK;
        });
        ctx.SetupDefaults(UT_CORR_POLAR);
        ctx.GetManip()->SetNumAxes(2);
        axis(0, AXIS_MM, kLinearEncoder, 100);
        axis(1, AXIS_DEGREES, kAngularEncoder, 10);
        // The two assignments cross over: scan axis 0 uses manipulator axis 1 and scan axis 1 uses
        // axis 0. A dialog that mixed up the two numberings would show angle and distance swapped.
        ctx.GetScanInfo()->GetAxis(0)->SetAxisNumber(1);
        ctx.GetScanInfo()->GetAxis(1)->SetAxisNumber(0);
        map.m_pContext = &ctx;
        // Start position for all tests: 777 counts at 100 per mm are 7.77 mm, shown as 7.8, and 55
        // counts at 10 per degree are 5.5 degrees.
        at(777, 55);
    }
    void TearDown() override {
        setMessageBoxResponder({});
        // Lets go of the pod hardware so that the next test starts without it.
        ShellTestApp::get().useTestHardware(FALSE);
    }
    void axis(int n, int units, short encoder, LONG countsPerUnit) {
        UTFn6* a = ctx.GetManip()->GetAxis(n);
        a->SetAxisUnits(units);
        a->SetEncoder(encoder);
        // With a calibration distance of 1 the count given here is directly the number of counts
        // per mm or degree.
        a->SetCalibEncoderCounts(countsPerUnit);
        a->SetCalibDistance(1);
    }
    // The probe moved: the simulator's encoders read these counts.
    void at(LONG linear, LONG angular) {
        // The values go by encoder number, not by axis. Encoder 0 is the angular one, so its count
        // comes first, and both bits of the mask are set.
        const LONG counts[2] = {angular, linear}; // ascending encoder order
        ASSERT_TRUE(hw->PresetEncoders((1u << kLinearEncoder) | (1u << kAngularEncoder), counts));
    }
    std::pair<LONG, LONG> encoders() {
        // The start values are not zero, so a reading that never arrived cannot pass for zeroed
        // encoders. The result is swapped back to linear first, angular second.
        LONG counts[2] = {-1, -1};
        EXPECT_TRUE(hw->GetEncoders((1u << kLinearEncoder) | (1u << kAngularEncoder), counts));
        return {counts[1], counts[0]};
    }
    static QString text(QWidget& dlg, int id) { return qobject_cast<QLineEdit*>(byId(dlg, id))->text(); }
    static QWidget* byId(QWidget& dlg, int id) {
        for (QWidget* w : dlg.findChildren<QWidget*>()) {
            if (Cfg::controlId(w) == id)
                return w;
        }
        ADD_FAILURE() << "no control " << id;
        return nullptr;
    }
    static void click(QWidget& dlg, int id) { qobject_cast<QPushButton*>(byId(dlg, id))->click(); }
    static bool enabled(QWidget& dlg, int id) { return byId(dlg, id)->isEnabled(); }
    // Waits (bounded) until the read-out shows text.
    static bool shows(QWidget& dlg, int id, const QString& wanted) {
        // Waiting this way keeps the event loop going, so the dialog's timer can go on refreshing
        // the read-out meanwhile.
        return QTest::qWaitFor([&] { return text(dlg, id) == wanted; }, 5000);
    }
    // Runs the dialog, doing act once its loop runs; a guard cancels it after 20 s.
    int runModal(CCfgDialog& dlg, const std::function<void()>& act) {
        // DoModal blocks until the dialog closes. The actions are therefore queued beforehand and
        // run inside its loop. If they never close the dialog, the guard ends it with -1, which
        // matches neither IDOK nor IDCANCEL and so fails the test.
        QTimer guard;
        guard.setSingleShot(true);
        QObject::connect(&guard, &QTimer::timeout, &dlg, [&] { dlg.done(-1); });
        guard.start(20000);
        QTimer::singleShot(0, &dlg, act);
        return dlg.DoModal();
    }

    SimokapoProcess sim;
    CQuibo* hw = nullptr;
    CUTContext ctx;
    CKivMapScan map;
    QStringList messages;
};

using Plate = CDlgPlateCalibrate;
using Pipe = CDlgPipeCalibrate;

TEST_F(CalibrateDialogs, ThePlateIsCalibratedFromTheReadingsAtTheSecondDatum) {
    Plate dlg(&map);
    const int result = runModal(dlg, [&] {
        EXPECT_TRUE(shows(dlg, Plate::IDC_LINEAR, QStringLiteral("7.8  mm")));
        EXPECT_TRUE(shows(dlg, Plate::IDC_ANGLE, QString::fromUtf8("5.5 \xC2\xB0 ")));
        EXPECT_EQ(text(dlg, Plate::IDC_POSITION), QStringLiteral("Uncalibrated"));
        // The first datum becomes the origin: both encoders are set to zero, and the buttons move
        // on to the second datum.
        click(dlg, Plate::IDC_FIRST_DATUM);
        EXPECT_EQ(encoders(), std::make_pair(LONG(0), LONG(0))) << "zeroed at the first datum";
        EXPECT_TRUE(enabled(dlg, Plate::IDC_SECOND_DATUM));
        EXPECT_FALSE(enabled(dlg, Plate::IDC_FIRST_DATUM));

        // A first try at a point that gives no reference: back to the second-datum state.
        EXPECT_TRUE(shows(dlg, Plate::IDC_LINEAR, QStringLiteral("0.0  mm")));
        // The probe has not moved since zeroing, so both datums coincide and no reference can be
        // worked out from them.
        click(dlg, Plate::IDC_SECOND_DATUM);
        auto* length = qobject_cast<CEditFloat*>(byId(dlg, Plate::IDC_LENGTH));
        length->setFocus();
        length->setText(QStringLiteral("200"));
        QTest::keyClick(length, Qt::Key_Return);
        EXPECT_EQ(messages, QStringList{QStringLiteral("Bad reference point")});
        EXPECT_TRUE(dlg.isVisible()) << "Enter in Measured Length calibrates, it does not close";
        EXPECT_TRUE(enabled(dlg, Plate::IDC_CALIBRATE));
        EXPECT_FALSE(enabled(dlg, Plate::IDC_ACCEPT));

        // The real second datum, 123.46 mm and 20 degrees away: it enters as 123.5.
        dlg.OnFirstDatum();
        // 12346 counts are 123.46 mm, shown with one decimal as 123.5; 200 counts are 20 degrees.
        at(12346, 200);
        EXPECT_TRUE(shows(dlg, Plate::IDC_LINEAR, QStringLiteral("123.5  mm")));
        EXPECT_TRUE(shows(dlg, Plate::IDC_ANGLE, QString::fromUtf8("20.0 \xC2\xB0 ")));
        click(dlg, Plate::IDC_SECOND_DATUM);
        // The probe is moved away after the click, and the wait leaves time for several refreshes.
        // The read-out must hold the value taken at the second datum.
        at(0, 0);
        QTest::qWait(250);
        EXPECT_EQ(text(dlg, Plate::IDC_LINEAR), QStringLiteral("123.5  mm")) << "frozen at the second datum";
        length->setFocus();
        length->setText(QStringLiteral("200"));
        // The list still holds the message from the first try and would spoil the check that this
        // one raises none.
        messages.clear();
        QTest::keyClick(length, Qt::Key_Return);
        EXPECT_TRUE(messages.isEmpty()) << messages.join('|').toStdString();
        EXPECT_TRUE(enabled(dlg, Plate::IDC_ACCEPT));
        EXPECT_TRUE(enabled(dlg, Plate::IDC_POSITION));
        // Back at the second datum, the live position is now worked out from the calibration and
        // shown in mm instead of "Uncalibrated".
        at(12346, 200);
        EXPECT_TRUE(QTest::qWaitFor(
            [&] { return text(dlg, Plate::IDC_POSITION).endsWith(QStringLiteral(" mm")); }, 5000))
            << text(dlg, Plate::IDC_POSITION).toStdString();
        click(dlg, Plate::IDC_ACCEPT);
    });
    EXPECT_EQ(result, IDOK);
    // The reference is the rounded value of the read-out, 123.5, not the 123.46 mm the encoder
    // stands for.
    EXPECT_FLOAT_EQ(map.m_RefLinear, 123.5f);
    EXPECT_FLOAT_EQ(map.m_RefAngle, 20.0f);
    EXPECT_FLOAT_EQ(map.m_RefLength, 200.0f);
    EXPECT_EQ(ctx.GetGeometry()->GetGeomType(), 1);
    // The plate fields of the geometry carry the calibration: the linear reference goes into the
    // thickness and the measured length into the weld axis.
    EXPECT_FLOAT_EQ(ctx.GetGeometry()->GetPlateThickness(), 123.5f);
    EXPECT_EQ(ctx.GetGeometry()->GetPlateWeldAxis(), 200);
    // The refresh timer must not outlive the dialog's loop.
    EXPECT_FALSE(dlg.rules().TimerRunning());
}

TEST_F(CalibrateDialogs, EnterOutsideMeasuredLengthClosesWithoutStoring) {
    // A value no calibration here would give, so it shows whether closing the dialog stored
    // anything.
    ctx.GetGeometry()->SetPlateThickness(9);
    Plate dlg(&map);
    const int result = runModal(dlg, [&] {
        EXPECT_TRUE(shows(dlg, Plate::IDC_LINEAR, QStringLiteral("7.8  mm")));
        // The key goes to the dialog itself and not to the length field, so it acts as the default
        // button and closes with IDOK.
        QTest::keyClick(&dlg, Qt::Key_Return);
    });
    EXPECT_EQ(result, IDOK);
    EXPECT_FLOAT_EQ(ctx.GetGeometry()->GetPlateThickness(), 9) << "nothing stored";
    EXPECT_EQ(ctx.GetGeometry()->GetGeomType(), 1) << "the geometry type set at the start stays";
}

TEST_F(CalibrateDialogs, ThePipeIsUncalibratedUntilResetAndCalibrate) {
    ctx.GetGeometry()->SetGeomType(2);
    // The dialog takes its first radius from the geometry, which is checked below before another
    // one is typed.
    ctx.GetGeometry()->SetCylInnerRadius(300);
    Pipe dlg(&map);
    const int result = runModal(dlg, [&] {
        EXPECT_TRUE(shows(dlg, Pipe::IDC_LINEAR, QStringLiteral("7.8 mm")));
        EXPECT_TRUE(shows(dlg, Pipe::IDC_ANGLE, QString::fromUtf8("5.5 \xC2\xB0")));
        EXPECT_EQ(text(dlg, Pipe::IDC_POSITION), QStringLiteral("Uncalibrated"));
        EXPECT_FALSE(enabled(dlg, Pipe::IDC_ACCEPT));
        EXPECT_FALSE(byId(dlg, Pipe::IDC_RESET)->isVisible());
        EXPECT_FLOAT_EQ(qobject_cast<CEditFloat*>(byId(dlg, Pipe::IDC_RADIUS))->GetFloat(), 300);
        // The radius is cut to whole millimetres, not rounded: 250.9 ends up as 250 in the map and
        // in the geometry.
        qobject_cast<QLineEdit*>(byId(dlg, Pipe::IDC_RADIUS))->setText(QStringLiteral("250.9"));
        qobject_cast<QLineEdit*>(byId(dlg, Pipe::IDC_POSITIONER_HEIGHT))->setText(QStringLiteral("100"));
        qobject_cast<QLineEdit*>(byId(dlg, Pipe::IDC_PROBE_HEIGHT))->setText(QStringLiteral("50"));
        qobject_cast<QLineEdit*>(byId(dlg, Pipe::IDC_DISTANCE))->setText(QStringLiteral("20"));
        // Several refreshes pass with all fields filled in. Typing values alone must not
        // calibrate; only the button does.
        QTest::qWait(250);
        EXPECT_EQ(text(dlg, Pipe::IDC_POSITION), QStringLiteral("Uncalibrated"));
        click(dlg, Pipe::IDC_RESET_CALIBRATE);
        EXPECT_TRUE(messages.isEmpty()) << messages.join('|').toStdString();
        EXPECT_EQ(encoders(), std::make_pair(LONG(0), LONG(0))) << "zeroed on the calibration point";
        EXPECT_EQ(map.m_PipeRadius, 250);
        EXPECT_TRUE(enabled(dlg, Pipe::IDC_ACCEPT));
        EXPECT_TRUE(QTest::qWaitFor(
            [&] { return text(dlg, Pipe::IDC_POSITION) != QStringLiteral("Uncalibrated"); }, 5000));
        EXPECT_TRUE(text(dlg, Pipe::IDC_POSITION).endsWith(QStringLiteral(" mm")));
        click(dlg, Pipe::IDC_ACCEPT);
    });
    EXPECT_EQ(result, IDOK);
    EXPECT_EQ(ctx.GetGeometry()->GetGeomType(), 2);
    EXPECT_FLOAT_EQ(ctx.GetGeometry()->GetCylInnerRadius(), 250);
    // As with the plate, geometry fields take the typed values: the positioner height goes into
    // the outer radius, the probe height into the thickness and the distance into the weld
    // position.
    EXPECT_FLOAT_EQ(ctx.GetGeometry()->GetCylOuterRadius(), 100);
    EXPECT_FLOAT_EQ(ctx.GetGeometry()->GetCylThickness(), 50);
    EXPECT_EQ(ctx.GetGeometry()->GetCylWeldPosition(), 20);
}

// Without a hardware object the dialogs still run: no readings, no zeroing.
TEST_F(CalibrateDialogs, WithoutHardwareTheDialogsShowNoReadings) {
    ShellTestApp::get().useTestHardware(FALSE);
    Pipe dlg(&map);
    const int result = runModal(dlg, [&] {
        // Gives the refresh timer time to run, so an empty read-out means that there was nothing
        // to show and not that it was read too early.
        QTest::qWait(250);
        EXPECT_TRUE(text(dlg, Pipe::IDC_LINEAR).isEmpty());
        qobject_cast<QLineEdit*>(byId(dlg, Pipe::IDC_POSITIONER_HEIGHT))->setText(QStringLiteral("100"));
        qobject_cast<QLineEdit*>(byId(dlg, Pipe::IDC_PROBE_HEIGHT))->setText(QStringLiteral("50"));
        // The calculation rests on the typed values, so it succeeds and enables Accept even with
        // no encoders to zero.
        click(dlg, Pipe::IDC_RESET_CALIBRATE);
        EXPECT_TRUE(enabled(dlg, Pipe::IDC_ACCEPT));
        click(dlg, IDCANCEL);
    });
    EXPECT_EQ(result, IDCANCEL);
    EXPECT_EQ(ctx.GetGeometry()->GetGeomType(), 2) << "set at the start, kept on Cancel";
}

} // namespace
