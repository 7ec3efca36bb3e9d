// The encoded/polar and pulse-echo scan pages on a real scan document, in the settings view's
// modeless sheet or in a modal one.
#include "shell/CCfgEncScanPage.h"
#include "shell/CCfgPeScanPage.h"
#include "shell/CVAXODoc.h"
#include "shell/tests/ShellTestApp.h"

#include "setora/controls/CComboData.h"
#include "setora/controls/CEditFloat.h"
#include "setora/controls/CfgWindow.h"
#include "setora/framework/CCfgPropertySheet.h"

#include "outside/corvat/CUTContext.h"
#include "platform/MessageBox.h"

#include <QCheckBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

const QString kInvalidExtents = QStringLiteral("Invalid scan extents!");

// Returns the first descendant of class T with this control id, or null. A control of another
// class with the same id is passed over. The tests use the result unchecked, so the id and class
// must match a control on the open page.
template <class T = QWidget> T* byId(QWidget* root, int id) {
    for (T* w : root->findChildren<T*>()) {
        if (Cfg::controlId(w) == id)
            return w;
    }
    return nullptr;
}

// Pages find their document through global hooks, which the fixture points at its own doc. Message
// boxes are answered with OK and their texts collected in messages, so a test can check both that
// a page refused and what it said.
class ScanPages : public ::testing::Test {
protected:
    // The responder and the document hook capture this fixture, so both must be taken out again in
    // TearDown before it is destroyed.
    void SetUp() override {
        ShellTestApp::get();
        setMessageBoxResponder([this](const MessageBoxCall& call) {
            messages << call.text;
            return IDOK;
        });
        CCfgPropertyPage::hooks().document = [this](const CCfgPropertyPage&) { return &doc; };
        CCfgPropertyPage::hooks().context = [](CCfgDoc* d) { return d->GetUTContext(); };
        CCfgPropertyPage::hooks().caps = [](CCfgDoc* d) { return d->GetUTCaps(); };
        CCfgPropertyPage::hooks().configureHw = [](CCfgDoc*) { return TRUE; };
        setup(UT_CORR_ENC);
    }
    void TearDown() override {
        // The sheet goes first, while the hooks its page may use are still installed. The page
        // pointer is not cleared, so it must not be used after this.
        sheet.reset();
        setMessageBoxResponder(nullptr);
        CCfgPropertyPage::hooks() = {};
    }

    CUTContext* ctx() { return doc.GetUTContext(); }
    CUTScanAxis* scan(int n) { return ctx()->GetScanInfo()->GetAxis(n); }
    UTFn6* manip(int n) { return ctx()->GetManip()->GetAxis(n); }

    // Two millimetre axes (a third in degrees), scan axis 0 on axis 0 and scan axis 1 on axis 1.
    void setup(int technique) {
        // The defaults come first because the axis settings below have to replace them. This
        // writes to the context and not to an open page, so a test that calls it again opens a new
        // page or reloads afterwards.
        ctx()->SetupDefaults(technique);
        ctx()->GetManip()->SetNumAxes(3);
        for (int n = 0; n < 3; ++n) {
            manip(n)->SetAxisUnits(n == 2 ? AXIS_DEGREES : AXIS_MM);
            manip(n)->SetEncoder(short(n));
        }
        for (int n = 0; n < 2; ++n) {
            scan(n)->SetAxisNumber(n);
            // Several tests compare with these values: an untouched axis still runs from 0 to 200
            // in steps of 2.
            scan(n)->SetStart(0);
            scan(n)->SetEnd(200);
            scan(n)->SetStepSize(2);
        }
    }
    // Shows the page in a modeless sheet, the way the settings view does, where an axis box change
    // is applied at once. The previous sheet is destroyed here, so pointers to its controls are
    // stale after the call.
    template <class Page> Page* open() {
        sheet = std::make_unique<CCfgPropertySheet>();
        auto* p = new Page;
        page = p;
        sheet->AddPage(p);
        sheet->Create(&host);
        return p;
    }
    // The zero timer is queued before DoModal blocks, so the callback runs inside the dialog's own
    // event loop. It must end the sheet, or DoModal does not return. The sheet stays alive after
    // the return, until the next open or runModal replaces it.
    template <class Page> int runModal(const std::function<void()>& inside) {
        sheet = std::make_unique<CCfgPropertySheet>();
        page = new Page;
        sheet->AddPage(page);
        QTimer::singleShot(0, sheet.get(), inside);
        return sheet->DoModal();
    }
    CEditFloat* edit(int id) { return byId<CEditFloat>(page, id); }
    void type(int id, const QString& text) { edit(id)->setText(text); }
    // Qt emits activated for a choice made by the user but not for setCurrentIndex, so the signal
    // is sent by hand to reach handlers that wait for it.
    void choose(int comboId, int index) {
        auto* combo = byId<QComboBox>(page, comboId);
        combo->setCurrentIndex(index);
        emit combo->activated(index);
    }
    // Saves the page directly, without the sheet's buttons; FALSE means that the page refused its
    // input.
    BOOL apply() { return page->SaveContext(); }

    // Members are built in the order of their declaration, and Qt needs an application object
    // before the first QWidget, so this one must stay above host.
    struct App {
        App() { ShellTestApp::get(); }
    } app; // before the widgets
    QWidget host;
    CVAXODoc doc;
    // Declared after host and doc so that it is destroyed before either of them.
    std::unique_ptr<CCfgPropertySheet> sheet;
    CCfgPropertyPage* page = nullptr;
    QStringList messages;
};

using Enc = CCfgEncScanPage;
using Pe = CCfgPeScanPage;

// The sign of the step is derived from the extents: from 100 to 0 a typed 5 is stored as -5, and
// reloading the page shows 5 again.
TEST_F(ScanPages, TheStepPointsFromStartToEndAndIsShownWithoutSign) {
    struct Case {
        int start, end, step, axis;
    };
    // Both pages, both axes.
    for (const Case& c : {Case{Enc::IDC_X_START, Enc::IDC_X_FINISH, Enc::IDC_X_STEP, 0},
                          Case{Enc::IDC_Y_START, Enc::IDC_Y_FINISH, Enc::IDC_Y_STEP, 1}}) {
        open<Enc>();
        type(c.start, QStringLiteral("100"));
        type(c.end, QStringLiteral("0"));
        type(c.step, QStringLiteral("5"));
        ASSERT_TRUE(apply());
        EXPECT_FLOAT_EQ(scan(c.axis)->GetStart(), 100);
        EXPECT_FLOAT_EQ(scan(c.axis)->GetEnd(), 0);
        EXPECT_FLOAT_EQ(scan(c.axis)->GetStepSize(), -5);
        ASSERT_TRUE(page->LoadContext());
        EXPECT_FLOAT_EQ(edit(c.step)->GetFloat(), 5);
    }
    for (const Case& c : {Case{Pe::IDC_X_START, Pe::IDC_X_END, Pe::IDC_X_STEP, 0},
                          Case{Pe::IDC_Y_START, Pe::IDC_Y_END, Pe::IDC_Y_STEP, 1}}) {
        // The pass before left an axis running backwards, so the context is set up again.
        setup(UT_PULSE_ECHO);
        open<Pe>();
        type(c.start, QStringLiteral("100"));
        type(c.end, QStringLiteral("0"));
        type(c.step, QStringLiteral("5"));
        ASSERT_TRUE(apply());
        EXPECT_FLOAT_EQ(scan(c.axis)->GetStepSize(), -5);
        ASSERT_TRUE(page->LoadContext());
        EXPECT_FLOAT_EQ(edit(c.step)->GetFloat(), 5);
    }
    EXPECT_TRUE(messages.isEmpty()) << messages.join('|').toStdString();
}

// Start and end both at 7 give an extent of zero. Both axes are compared afterwards, so a page
// that had stored one axis before refusing the other would be noticed.
TEST_F(ScanPages, AZeroExtentOnEitherAxisWritesNothing) {
    struct Case {
        int technique, start, end;
    };
    for (const Case& c : {Case{UT_CORR_ENC, Enc::IDC_X_START, Enc::IDC_X_FINISH},
                          Case{UT_CORR_ENC, Enc::IDC_Y_START, Enc::IDC_Y_FINISH},
                          Case{UT_PULSE_ECHO, Pe::IDC_X_START, Pe::IDC_X_END},
                          Case{UT_PULSE_ECHO, Pe::IDC_Y_START, Pe::IDC_Y_END}}) {
        setup(c.technique);
        if (c.technique == UT_PULSE_ECHO)
            open<Pe>();
        else
            open<Enc>();
        type(c.start, QStringLiteral("7"));
        type(c.end, QStringLiteral("7"));
        messages.clear();
        EXPECT_FALSE(apply());
        EXPECT_EQ(messages, QStringList{kInvalidExtents});
        for (int n = 0; n < 2; ++n) {
            EXPECT_FLOAT_EQ(scan(n)->GetStart(), 0);
            EXPECT_FLOAT_EQ(scan(n)->GetEnd(), 200);
        }
    }
}

// Axis 0 is switched to inches while axis 1 stays in millimetres, so a single page has to apply
// two sets of limits side by side.
TEST_F(ScanPages, LimitsAndUnitsFollowTheManipulatorAxis) {
    manip(0)->SetAxisUnits(AXIS_INCH);
    open<Enc>();
    struct Case {
        int id;
        const char* text;
        bool accepted;
    };
    // The limits themselves are accepted: on the inch axis 1000 passes and 1000.5 does not, and a
    // step of 2 passes where 2.1 does not. The millimetre axis takes a start of 99999, far beyond
    // the inch limit, but refuses a step of 0.5.
    const Case cases[] = {
        {Enc::IDC_X_START, "-1000", true},   {Enc::IDC_X_START, "1000", true},
        {Enc::IDC_X_START, "1000.5", false}, {Enc::IDC_X_STEP, "0.1", true},
        {Enc::IDC_X_STEP, "2", true},        {Enc::IDC_X_STEP, "2.1", false},
        {Enc::IDC_Y_START, "99999", true},   {Enc::IDC_Y_STEP, "0.5", false},
        {Enc::IDC_Y_STEP, "199", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Reloading drops the text of a refused case. Accepted cases have been written to the
        // context and come back, so the X start is put to 0 before the case's own text is typed.
        ASSERT_TRUE(page->LoadContext());
        type(Enc::IDC_X_START, QStringLiteral("0"));
        type(c.id, QString::fromLatin1(c.text));
        messages.clear();
        EXPECT_EQ(apply(), c.accepted ? TRUE : FALSE);
        EXPECT_EQ(messages.size(), c.accepted ? 0 : 1);
    }
    ASSERT_TRUE(page->LoadContext());
    EXPECT_TRUE(edit(Enc::IDC_X_START)->text().endsWith(QStringLiteral("\"")));
    type(Enc::IDC_X_STEP, QStringLiteral("3"));
    messages.clear();
    EXPECT_FALSE(apply());
    EXPECT_EQ(messages, QStringList{QStringLiteral("Please enter a value between 0.1 \" and 2.0 \"")});
    // The X step is made valid first, since otherwise its refusal would be reported in place of
    // the one for Y. The upper limit of 200 mm is not the extent: the accepted start of 99999 is
    // still stored on this axis.
    type(Enc::IDC_X_STEP, QStringLiteral("1"));
    type(Enc::IDC_Y_STEP, QStringLiteral("250"));
    messages.clear();
    EXPECT_FALSE(apply());
    EXPECT_EQ(messages, QStringList{QStringLiteral("Please enter a value between 1 mm and 200 mm")});

    // Polar positions are plate coordinates: millimetres on both axes, also for an axis in degrees.
    for (int t : {UT_CORR_POLAR, UT_CORR_MULTI_POLAR}) {
        setup(t);
        // Scan axis 0 now lies on the axis in degrees, so the unit would be a degree sign if it
        // were taken from the manipulator. The same assignment under UT_CORR_ENC, at the end of
        // the test, does show that sign.
        scan(0)->SetAxisNumber(2);
        open<Enc>();
        for (int id : {Enc::IDC_X_START, Enc::IDC_X_STEP, Enc::IDC_Y_FINISH})
            EXPECT_TRUE(edit(id)->text().endsWith(QStringLiteral(" mm"))) << t << " " << id;
    }
    setup(UT_CORR_ENC);
    scan(0)->SetAxisNumber(2);
    open<Enc>();
    EXPECT_TRUE(edit(Enc::IDC_X_START)->text().endsWith(QString::fromUtf8("\xC2\xB0")));
}

TEST_F(ScanPages, TheScannerTypeIsShownAndKept) {
    struct Case {
        int technique;
        const char* shown;
        int stored;
    };
    // Saving keeps 3, 10, 11 and 13 as they are but turns 4 into 11, and both of these are shown
    // as Polar.
    for (const Case& c : {Case{3, "Encoded", 3}, Case{10, "Encoded", 10}, Case{4, "Polar", 11},
                          Case{11, "Polar", 11}, Case{13, "Polar", 13}}) {
        SCOPED_TRACE(c.technique);
        setup(c.technique);
        open<Enc>();
        // This local hides the fixture's type() for the rest of the loop body.
        auto* type = byId<QComboBox>(page, Enc::IDC_SCANNER_TYPE);
        EXPECT_EQ(type->currentText(), QString::fromLatin1(c.shown));
        EXPECT_FALSE(type->isEnabled());
        const bool polar = std::string(c.shown) == "Polar";
        EXPECT_EQ(byId<QPushButton>(page, Enc::IDC_PLATE_CALIBRATE)->isEnabled(), polar);
        EXPECT_EQ(byId<QPushButton>(page, Enc::IDC_PIPE_CALIBRATE)->isEnabled(), polar);
        ASSERT_TRUE(apply());
        EXPECT_EQ(int(ctx()->GetTechnique()), c.stored);
    }
    // The page is still the one from the last case. The box is compared with the context after one
    // click, so the test does not depend on its initial state.
    auto* check = byId<QCheckBox>(page, Enc::IDC_ASCAN_DURING_SCAN);
    check->click();
    ASSERT_TRUE(apply());
    EXPECT_EQ(ctx()->GetSystemInfo()->GetAscanDuringScan(), check->isChecked() ? TRUE : FALSE);
}

// The page writes an axis choice to the context before Apply in both kinds of sheet. In a modal
// one it must therefore remember the old axis numbers and restore them on Cancel.
TEST_F(ScanPages, AnAxisBoxChangeReachesTheContextAndCancelTakesItBack) {
    // In the settings view's sheet the change is applied at once.
    open<Enc>();
    choose(Enc::IDC_X_AXIS, 2);
    EXPECT_EQ(scan(0)->GetAxisNumber(), 2);
    EXPECT_TRUE(edit(Enc::IDC_X_START)->text().endsWith(QString::fromUtf8("\xC2\xB0")));

    setup(UT_CORR_ENC);
    scan(0)->SetStart(10);
    // The checks inside run while the dialog is open and show that the new axis numbers are
    // already in the context. Cancel then brings back 0 and 1, but not the geometry type set
    // meanwhile, so restoring a copy of the whole context would fail here.
    const int cancelled = runModal<Enc>([this] {
        choose(Enc::IDC_X_AXIS, 2);
        choose(Enc::IDC_Y_AXIS, 0);
        EXPECT_EQ(scan(0)->GetAxisNumber(), 2) << "before Apply";
        EXPECT_EQ(scan(1)->GetAxisNumber(), 0);
        ctx()->GetGeometry()->SetGeomType(2); // as a calibration dialog would
        sheet->EndDialog(int(Cfg::IdCancel));
    });
    EXPECT_EQ(cancelled, int(Cfg::IdCancel));
    EXPECT_EQ(scan(0)->GetAxisNumber(), 0);
    EXPECT_EQ(scan(1)->GetAxisNumber(), 1);
    EXPECT_EQ(ctx()->GetGeometry()->GetGeomType(), 2) << "only the axis writes are undone";

    // Starts from the axis numbers that Cancel restored. OK keeps the choice, so the restoring
    // must depend on how the sheet was closed.
    const int ok = runModal<Enc>([this] {
        choose(Enc::IDC_X_AXIS, 2);
        sheet->okButton()->click();
    });
    EXPECT_EQ(ok, int(Cfg::IdOk));
    EXPECT_EQ(scan(0)->GetAxisNumber(), 2);
}

TEST_F(ScanPages, AnAxisBoxWithoutSelectionIsRefused) {
    for (bool pe : {false, true}) {
        setup(pe ? UT_PULSE_ECHO : UT_CORR_ENC);
        // Without manipulator axes the axis boxes have nothing to select. The step of 2 and the
        // technique are checked below to show that the refused save wrote neither.
        ctx()->GetManip()->SetNumAxes(0);
        if (pe)
            open<Pe>();
        else
            open<Enc>();
        messages.clear();
        EXPECT_FALSE(apply());
        EXPECT_EQ(messages, QStringList{QString::fromUtf8(kNoAxisChosen)});
        EXPECT_FLOAT_EQ(scan(0)->GetStepSize(), 2);
        EXPECT_EQ(int(ctx()->GetTechnique()), pe ? UT_PULSE_ECHO : UT_CORR_ENC);
    }
}

TEST_F(ScanPages, CalibrationButtonsApplyFirst) {
    setup(UT_CORR_POLAR);
    ctx()->GetGeometry()->SetGeomType(0);
    open<Enc>();
    // A step of 0 is below the lower limit, so the save made by the button fails. The geometry
    // type set to 0 above would change if the dialog were reached.
    type(Enc::IDC_X_STEP, QStringLiteral("0"));
    byId<QPushButton>(page, Enc::IDC_PLATE_CALIBRATE)->click();
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].startsWith(QStringLiteral("Please enter a value between")))
        << messages[0].toStdString();
    EXPECT_EQ(ctx()->GetGeometry()->GetGeomType(), 0) << "no dialog opened";

    // Two millimetre axes: the dialogs end at once with 62507, having set their geometry type.
    type(Enc::IDC_X_STEP, QStringLiteral("2"));
    const QString noPair = QString::fromUtf8(
        "Please ensure you have defined a linear axis (in mm) and a polar axis (in degrees \xC2\xB0)");
    struct Case {
        int button, geometry;
    };
    // With a valid step the click gets past the save. The dialog leaves 1 for the plate and 2 for
    // the pipe, which tells which of them was opened.
    for (const Case& c : {Case{Enc::IDC_PLATE_CALIBRATE, 1}, Case{Enc::IDC_PIPE_CALIBRATE, 2}}) {
        messages.clear();
        byId<QPushButton>(page, c.button)->click();
        EXPECT_EQ(messages, QStringList{noPair});
        EXPECT_EQ(ctx()->GetGeometry()->GetGeomType(), c.geometry);
    }
}

TEST_F(ScanPages, ThePulseEchoPageEditsOvershootPatternAndGeometry) {
    setup(UT_PULSE_ECHO);
    // Scan axis 0 lies on manipulator axis 0, so the page must show this axis's overshoot and
    // pattern.
    manip(0)->SetOvershoot(2);
    manip(0)->SetLinearState(1);
    open<Pe>();
    auto* geometry = byId<QComboBox>(page, Pe::IDC_GEOMETRY);
    EXPECT_EQ(geometry->currentText(), QStringLiteral("Flat Plate"));
    EXPECT_FALSE(geometry->isEnabled());
    EXPECT_TRUE(byId<QRadioButton>(page, Pe::IDC_BI_DIR)->isChecked());
    EXPECT_FLOAT_EQ(edit(Pe::IDC_OVERSHOOT)->GetFloat(), 2);
    struct Case {
        int id;
        const char* text;
        bool accepted;
    };
    // The order matters, because accepted values stay in the context: the checks after the loop
    // expect the last accepted ones, 7.3, 1000 and 25.
    const Case cases[] = {
        {Pe::IDC_OVERSHOOT, "10.5", false}, {Pe::IDC_OVERSHOOT, "7.3", true}, {Pe::IDC_WELD, "-1000", true},
        {Pe::IDC_WELD, "1000", true},       {Pe::IDC_WELD, "-1000.5", false}, {Pe::IDC_THICKNESS, "25", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        type(c.id, QString::fromLatin1(c.text));
        messages.clear();
        EXPECT_EQ(apply(), c.accepted ? TRUE : FALSE);
        if (!c.accepted) {
            ASSERT_EQ(messages.size(), 1);
            if (c.id == Pe::IDC_OVERSHOOT) {
                EXPECT_EQ(messages[0], QStringLiteral("Please enter a value between 0.0 mm and 10.0 mm"));
            }
            // The page is not reloaded between cases, so a refused text would make the following
            // ones fail too. The weld field gets 1000, the value expected at the end.
            type(c.id, c.id == Pe::IDC_WELD ? QStringLiteral("1000") : QStringLiteral("0"));
        }
    }
    EXPECT_FLOAT_EQ(manip(0)->GetOvershoot(), 7.3f) << "stored as typed";
    EXPECT_FLOAT_EQ(ctx()->GetGeometry()->GetPlateWeldPosition(), 1000);
    EXPECT_FLOAT_EQ(ctx()->GetGeometry()->GetPlateThickness(), 25);
    // The uni-directional button stores linear state 0, the bi-directional one 1.
    byId<QRadioButton>(page, Pe::IDC_UNI_DIR)->click();
    ASSERT_TRUE(apply());
    EXPECT_EQ(manip(0)->GetLinearState(), 0);
}

// Overshoot and pattern belong to the manipulator axis, not to the scan axis. The typed 3.5 must
// be stored on axis 0 before the switch; storing it afterwards would overwrite the 4 of axis 1,
// which the page shows once it is reloaded.
TEST_F(ScanPages, APrimaryAxisChangeStoresOvershootOnTheOldAxis) {
    setup(UT_PULSE_ECHO);
    manip(1)->SetOvershoot(4);
    manip(1)->SetLinearState(1);
    open<Pe>();
    type(Pe::IDC_OVERSHOOT, QStringLiteral("3.5"));
    byId<QRadioButton>(page, Pe::IDC_BI_DIR)->click();
    choose(Pe::IDC_X_AXIS, 1); // applied at once in the settings view
    EXPECT_EQ(scan(0)->GetAxisNumber(), 1);
    EXPECT_FLOAT_EQ(manip(0)->GetOvershoot(), 3.5f);
    EXPECT_EQ(manip(0)->GetLinearState(), 1);
    EXPECT_FLOAT_EQ(manip(1)->GetOvershoot(), 4);
    ASSERT_TRUE(page->LoadContext());
    EXPECT_FLOAT_EQ(edit(Pe::IDC_OVERSHOOT)->GetFloat(), 4);
}

} // namespace
