/*
 * Operates the real scan page inside a property sheet and checks what reaches the scan document.
 * Static hooks give the page its document, context and hardware call, and a responder collects
 * message box texts in place of showing them. A test first prepares the context, then opens the
 * sheet, types and clicks by control id, saves with apply() and reads the axes back. Some buttons
 * write to the context at once and others wait for the save; the modal tests at the end show which
 * of these writes a cancel takes back.
 */
#include "shell/CCfgTofdScanPage.h"
#include "shell/CVAXODoc.h"
#include "shell/tests/ShellTestApp.h"

#include "setora/controls/CComboData.h"
#include "setora/controls/CEditFloat.h"
#include "setora/controls/CfgWindow.h"
#include "setora/framework/CCfgPropertySheet.h"

#include "outside/corvat/CUTContext.h"
#include "platform/MessageBox.h"
#include "platform/Profile.h"

#include <QCheckBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

enum : int {
    kStart = 217,
    kStop = 1281,
    kLength = 1282,
    kEnd = 203,
    kStep = 206,
    kAxis = 225,
    kEncoder = 1000,
    kFreeRun = 1001,
    kThickness = 208,
    kIndexStart = 218,
    kIndexEnd = 204,
    kIndexStep = 207,
    kIndexAxis = 226,
    kReverse = 1273,
    kInvert = 1283,
    kStepOn = 1292,
};

const QString kVeryLong = QStringLiteral(
    "WARNING! The scan length you have specified is very long\n\nPlease check and/or retry scanning in "
    "smaller segments");

// Gives null when no child of type T carries the id. The helpers in the fixture use the result
// directly, so the id and the type must both match a control on the page.
template <class T = QWidget> T* byId(QWidget* root, int id) {
    for (T* w : root->findChildren<T*>()) {
        if (Cfg::controlId(w) == id)
            return w;
    }
    return nullptr;
}

// The page on a real scan document, in the settings view's modeless sheet or in a modal one.
class TofdScanPage : public ::testing::Test {
protected:
    void SetUp() override {
        ShellTestApp::get();
        // The end mode is kept in the profile, which outlives a page and a test. Without this
        // reset, a test that saved in length mode would change how the next one starts.
        Profile::writeInt(QStringLiteral("Settings"), QStringLiteral("LengthNotStop"), 0);
        // Answers OK at once, so no message box waits for a user and blocks the run.
        setMessageBoxResponder([this](const MessageBoxCall& call) {
            messages << call.text;
            return IDOK;
        });
        // The hooks are shared by all pages and capture this fixture, so they must be gone before
        // it is destroyed.
        CCfgPropertyPage::hooks().document = [this](const CCfgPropertyPage&) { return &doc; };
        CCfgPropertyPage::hooks().context = [](CCfgDoc* d) { return d->GetUTContext(); };
        CCfgPropertyPage::hooks().caps = [](CCfgDoc* d) { return d->GetUTCaps(); };
        CCfgPropertyPage::hooks().configureHw = [this](CCfgDoc*) {
            ++configures;
            return TRUE;
        };
        setup(UT_TOFD);
    }
    void TearDown() override {
        // The sheet goes first, while the responder and the hooks that its pages may call are
        // still in place.
        sheet.reset();
        setMessageBoxResponder(nullptr);
        CCfgPropertyPage::hooks() = {};
    }

    CUTContext* ctx() { return doc.GetUTContext(); }
    CUTScanAxis* fast() { return ctx()->GetScanInfo()->GetAxis(0); }
    CUTScanAxis* slow() { return ctx()->GetScanInfo()->GetAxis(1); }
    UTFn6* manip(int n) { return ctx()->GetManip()->GetAxis(n); }

    // Common starting point: scan axis 0 runs from 0 to 500 in steps of 1 on manipulator axis 0,
    // and both manipulator axes use millimetres, drive type 1 and direction 1.
    void setup(int technique) {
        ctx()->SetupDefaults(technique);
        ctx()->GetManip()->SetNumAxes(2);
        UTFn11* si = ctx()->GetScanInfo();
        si->SetFastAxisNumber(0);
        si->SetSlowAxisNumber(1);
        fast()->SetAxisNumber(0);
        slow()->SetAxisNumber(1);
        fast()->SetStart(0);
        fast()->SetEnd(500);
        fast()->SetStepSize(1);
        for (int n = 0; n < 2; ++n) {
            manip(n)->SetAxisUnits(AXIS_MM);
            manip(n)->SetDriveType(1);
            manip(n)->SetDirection(1);
        }
    }
    // Builds a new sheet and page, and replaces the sheet of an earlier call. The page is filled
    // from the context as it opens, so a test sets its values beforehand.
    void open() {
        sheet = std::make_unique<CCfgPropertySheet>();
        page = new CCfgTofdScanPage;
        sheet->AddPage(page);
        sheet->Create(&host);
    }
    // Runs a modal sheet holding the page; inside runs once the sheet is up and must end it.
    int runModal(const std::function<void()>& inside) {
        sheet = std::make_unique<CCfgPropertySheet>();
        page = new CCfgTofdScanPage;
        sheet->AddPage(page);
        // The zero timer is queued before DoModal() blocks and fires once the modal event loop
        // runs. Tying it to the sheet drops the call if the sheet is gone by then.
        QTimer::singleShot(0, sheet.get(), inside);
        return sheet->DoModal();
    }
    CEditFloat* edit(int id) { return byId<CEditFloat>(page, id); }
    void type(int id, const QString& text) { edit(id)->setText(text); }
    float shown(int id) { return edit(id)->GetFloat(); }
    void click(int id) { byId<QAbstractButton>(page, id)->click(); }
    void choose(int comboId, int index) {
        auto* combo = byId<QComboBox>(page, comboId);
        combo->setCurrentIndex(index);
        // Qt emits activated for a user's choice but not for setCurrentIndex(), so the signal is
        // sent by hand to reach the page's handler.
        emit combo->activated(index);
    }
    BOOL apply() { return page->SaveContext(); }
    void stepped(float start, float end, float step) {
        slow()->SetStart(start);
        slow()->SetEnd(end);
        slow()->SetStepSize(step);
        ctx()->GetScanInfo()->SetSlowAxisEnable(TRUE);
    }

    // Members are constructed before SetUp() runs, and Qt aborts when a QWidget is made without an
    // application. The call in SetUp() would therefore come too late for the host below.
    struct App {
        App() { ShellTestApp::get(); }
    } app; // before the widgets
    QWidget host;
    CVAXODoc doc;
    std::unique_ptr<CCfgPropertySheet> sheet;
    CCfgTofdScanPage* page = nullptr;
    QStringList messages;
    int configures = 0;
};

TEST_F(TofdScanPage, LengthModeStoresTheEnd) {
    open();
    click(kLength);
    struct Case {
        const char* start;
        const char* length;
        float end, step;
    };
    // Length -50 from 100 ends at 50, and the step typed as 2 is saved as -2 because the scan then
    // runs downwards.
    const Case cases[] = {{"100", "50", 150, 2}, {"100", "-50", 50, -2}};
    for (const Case& c : cases) {
        type(kStart, QString::fromLatin1(c.start));
        type(kEnd, QString::fromLatin1(c.length));
        type(kStep, QStringLiteral("2"));
        ASSERT_TRUE(apply());
        EXPECT_FLOAT_EQ(fast()->GetEnd(), c.end) << c.length;
        EXPECT_FLOAT_EQ(fast()->GetStepSize(), c.step) << c.length;
    }
    // Saving also records length mode in the profile, where a page opened later finds it.
    EXPECT_EQ(Profile::getInt(QStringLiteral("Settings"), QStringLiteral("LengthNotStop"), 0), 1);
    EXPECT_TRUE(messages.isEmpty());
}

// The end stays at 400 while the field changes its meaning: 400 - 100 = 300 as a length, and 100 +
// 300 = 400 as a stop again.
TEST_F(TofdScanPage, SwitchingEndModesConvertsTheField) {
    fast()->SetStart(100);
    fast()->SetEnd(400);
    open();
    EXPECT_FLOAT_EQ(shown(kEnd), 400);
    click(kLength);
    EXPECT_EQ(page->GetEndMode(), 1);
    EXPECT_FLOAT_EQ(shown(kEnd), 300);
    click(kLength); // already length: nothing changes
    EXPECT_FLOAT_EQ(shown(kEnd), 300);
    click(kStop);
    EXPECT_FLOAT_EQ(shown(kEnd), 400);
    // Switching keeps the unsaved choices of the other buttons.
    click(kFreeRun);
    // Free run is chosen but not saved, so reloading the page from the context during a mode
    // switch would lose it.
    click(kLength);
    click(kStop);
    EXPECT_TRUE(byId<QRadioButton>(page, kFreeRun)->isChecked());
    // The next page starts in the mode last saved.
    click(kLength);
    ASSERT_TRUE(apply());
    // A new page has no memory of the last one; its length mode comes from the profile.
    open();
    EXPECT_EQ(page->GetEndMode(), 1);
    EXPECT_FLOAT_EQ(shown(kEnd), 300);
}

TEST_F(TofdScanPage, AVeryLongScanWarnsButSaves) {
    open();
    struct Case {
        const char* end;
        bool warns;
    };
    // The limit itself passes silently. Just above it the warning appears once, but the save goes
    // through and the end is stored as typed.
    for (const Case& c : {Case{"25000", false}, Case{"25000.5", true}}) {
        messages.clear();
        type(kStart, QStringLiteral("0"));
        type(kEnd, QString::fromLatin1(c.end));
        EXPECT_TRUE(apply()) << c.end;
        EXPECT_FLOAT_EQ(fast()->GetEnd(), QString::fromLatin1(c.end).toFloat());
        EXPECT_EQ(messages, c.warns ? QStringList{kVeryLong} : QStringList{}) << c.end;
    }
}

TEST_F(TofdScanPage, ARefusedFieldWritesNothing) {
    open();
    type(kStart, QStringLiteral("10"));
    type(kStep, QStringLiteral("0.05"));
    EXPECT_FALSE(apply());
    ASSERT_EQ(messages.size(), 1);
    // The typed 10 was acceptable, but the start keeps its 0: a refused step stops the save before
    // the first write, and the hardware is not configured either.
    EXPECT_FLOAT_EQ(fast()->GetStart(), 0);
    EXPECT_EQ(configures, 0);
}

// The page remembers that it found a motorised axis, type 0. Free run stores 4, and returning to
// encoder mode then stores 0 again instead of 1.
TEST_F(TofdScanPage, DriveTypesFreeRunEncoderAndSticky) {
    manip(0)->SetDriveType(0);
    open();
    EXPECT_TRUE(page->IsMotorised());
    click(kFreeRun);
    ASSERT_TRUE(apply());
    EXPECT_EQ(manip(0)->GetDriveType(), 4);
    click(kEncoder);
    ASSERT_TRUE(apply());
    EXPECT_EQ(manip(0)->GetDriveType(), 0);

    // A page that first meets the axis as 4 cannot know of a motor, so encoder mode stores 1.
    manip(0)->SetDriveType(4);
    open();
    EXPECT_FALSE(page->IsMotorised());
    EXPECT_TRUE(byId<QRadioButton>(page, kFreeRun)->isChecked());
    click(kEncoder);
    ASSERT_TRUE(apply());
    EXPECT_EQ(manip(0)->GetDriveType(), 1);
}

TEST_F(TofdScanPage, ReverseTwiceIsTheIdentity) {
    open();
    EXPECT_EQ(byId<QCheckBox>(page, kInvert)->checkState(), Qt::Checked);
    // Swaps the start and end shown, and turns the manipulator's direction at once without waiting
    // for a save.
    click(kReverse);
    EXPECT_FLOAT_EQ(shown(kStart), 500);
    EXPECT_FLOAT_EQ(shown(kEnd), 0);
    EXPECT_EQ(manip(0)->GetDirection(), -1);
    EXPECT_EQ(byId<QCheckBox>(page, kInvert)->checkState(), Qt::Unchecked);
    click(kReverse);
    EXPECT_FLOAT_EQ(shown(kStart), 0);
    EXPECT_FLOAT_EQ(shown(kEnd), 500);
    EXPECT_EQ(manip(0)->GetDirection(), 1);

    // In length mode the stretch is kept and run the other way.
    click(kLength);
    type(kStart, QStringLiteral("100"));
    type(kEnd, QStringLiteral("50"));
    // 100 with length 50 becomes start 150 with length -50. The save then stores end 100 and turns
    // the step of 1 into -1.
    click(kReverse);
    EXPECT_FLOAT_EQ(shown(kStart), 150);
    EXPECT_FLOAT_EQ(shown(kEnd), -50);
    ASSERT_TRUE(apply());
    EXPECT_FLOAT_EQ(fast()->GetStart(), 150);
    EXPECT_FLOAT_EQ(fast()->GetEnd(), 100);
    EXPECT_FLOAT_EQ(fast()->GetStepSize(), -1);
    // One save, one configuration: the three reversals did not touch the hardware.
    EXPECT_EQ(configures, 1);
}

TEST_F(TofdScanPage, InvertIsIndeterminateWithoutTheAxis) {
    open();
    click(kInvert);
    EXPECT_EQ(manip(0)->GetDirection(), -1);
    EXPECT_EQ(byId<QCheckBox>(page, kInvert)->checkState(), Qt::Unchecked);
    // The axis disappears while the page is open, so the box has no direction left to show and
    // must not keep its last state.
    ctx()->GetManip()->SetNumAxes(0);
    click(kInvert);
    EXPECT_EQ(byId<QCheckBox>(page, kInvert)->checkState(), Qt::PartiallyChecked);
}

TEST_F(TofdScanPage, ASaveWithoutAManipulatorAxisSaysSo) {
    open();
    type(kStart, QStringLiteral("7"));
    // Taken away after opening, so the save itself has to notice. The typed 7 is not stored,
    // because the check comes before the writes.
    ctx()->GetManip()->SetNumAxes(0);
    EXPECT_FALSE(apply());
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].contains(QStringLiteral("manipulator"))) << messages[0].toStdString();
    EXPECT_FLOAT_EQ(fast()->GetStart(), 0);

    messages.clear();
    ctx()->GetManip()->SetNumAxes(2);
    // The manipulator axes are back, so this time the save stops at the scan axis number, which
    // fits no axis, and names that in its message.
    ctx()->GetScanInfo()->SetFastAxisNumber(5);
    EXPECT_FALSE(apply());
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].contains(QStringLiteral("scan axis"))) << messages[0].toStdString();
    EXPECT_EQ(configures, 0);
}

TEST_F(TofdScanPage, TechniqueZeroHasNoIndexAxisAndDisablesTheSlowAxis) {
    // Gives the context an enabled index axis with a step of 5, so that the 0 and the disabled
    // flag below are shown to come from the save.
    stepped(0, 100, 5);
    open();
    EXPECT_TRUE(byId<QCheckBox>(page, kStepOn)->isHidden());
    EXPECT_TRUE(edit(kIndexStep)->isHidden());
    EXPECT_TRUE(byId<QWidget>(page, kIndexAxis)->isHidden());
    ASSERT_TRUE(apply());
    EXPECT_FLOAT_EQ(slow()->GetStepSize(), 0);
    EXPECT_FALSE(ctx()->GetScanInfo()->IsSlowAxisEnabled());
}

TEST_F(TofdScanPage, IndexStepRoundTrips) {
    struct Case {
        float start, end, stored;
    };
    // Saving an untouched page must not alter the step, even where it points against the stretch,
    // as with -5 from 0 to 100.
    const Case cases[] = {{0, 100, 5}, {100, 0, -5}, {0, 100, -5}, {100, 0, 5}};
    for (const Case& c : cases) {
        // Each row starts from fresh defaults, since the save of the row before has written to the
        // same axes.
        setup(UT_TOFD_MULTI);
        stepped(c.start, c.end, c.stored);
        open();
        ASSERT_FALSE(edit(kIndexStep)->isHidden());
        EXPECT_TRUE(byId<QCheckBox>(page, kStepOn)->isChecked());
        ASSERT_TRUE(apply());
        EXPECT_FLOAT_EQ(slow()->GetStepSize(), c.stored) << c.start << " " << c.end;
        EXPECT_FLOAT_EQ(slow()->GetStart(), c.start);
        EXPECT_FLOAT_EQ(slow()->GetEnd(), c.end);
        EXPECT_TRUE(ctx()->GetScanInfo()->IsSlowAxisEnabled());
    }
    // A typed positive step from 100 down to 0 is stored pointing from start to end.
    setup(UT_TOFD_MULTI);
    stepped(100, 0, -5);
    open();
    EXPECT_FLOAT_EQ(shown(kIndexStep), 5);
}

TEST_F(TofdScanPage, StepBoxSavesOnceThenHidesTheIndexControls) {
    setup(UT_LINE_SCAN);
    stepped(0, 50, 2);
    // Differs from the scan axis's type 1, so the 1 found later shows that the save copied it.
    manip(1)->SetDriveType(4);
    open();
    auto* step = byId<QCheckBox>(page, kStepOn);
    ASSERT_FALSE(step->isHidden());
    type(kIndexStep, QStringLiteral("3"));
    // Clearing the box saves the page first, while the typed 3 still counts, and then hides the
    // index fields. The next save finds the box clear and stores step 0 with the slow axis
    // disabled.
    click(kStepOn);
    EXPECT_FALSE(step->isChecked());
    EXPECT_TRUE(edit(kIndexStep)->isHidden());
    EXPECT_FLOAT_EQ(slow()->GetStepSize(), 3);
    EXPECT_EQ(manip(1)->GetDriveType(), 1); // same drive type as the scan axis
    ASSERT_TRUE(apply());
    EXPECT_FLOAT_EQ(slow()->GetStepSize(), 0);
    EXPECT_FALSE(ctx()->GetScanInfo()->IsSlowAxisEnabled());
}

TEST_F(TofdScanPage, CheckingStepShowsEmptyIndexFieldsThatSaveAsZero) {
    setup(UT_TOFD_MULTI);
    slow()->SetStart(0);
    slow()->SetEnd(40);
    // A step of 0 opens the page with the box clear and the index fields hidden.
    slow()->SetStepSize(0);
    open();
    auto* step = byId<QCheckBox>(page, kStepOn);
    ASSERT_FALSE(step->isHidden());
    ASSERT_TRUE(edit(kIndexStep)->isHidden());
    // Shows the fields without loading them. Saved while empty they count as 0, which disables the
    // slow axis and raises no message.
    click(kStepOn);
    ASSERT_FALSE(edit(kIndexStep)->isHidden());
    EXPECT_TRUE(edit(kIndexStep)->text().isEmpty());
    ASSERT_TRUE(apply());
    EXPECT_FLOAT_EQ(slow()->GetStepSize(), 0);
    EXPECT_FALSE(ctx()->GetScanInfo()->IsSlowAxisEnabled());
    EXPECT_TRUE(messages.isEmpty());
    // The next activation fills them from the context.
    slow()->SetStart(5);
    slow()->SetEnd(45);
    slow()->SetStepSize(2);
    // Activating the page reads the context again, so the values set just above replace the empty
    // fields.
    ASSERT_TRUE(page->OnSetActive());
    EXPECT_FLOAT_EQ(shown(kIndexStep), 2);
    EXPECT_FLOAT_EQ(shown(kIndexStart), 5);
}

TEST_F(TofdScanPage, ChoosingAnAxisWritesItAtOnce) {
    // Inches on the second axis make the change visible: after the choice the start field must
    // carry the inch mark.
    manip(1)->SetAxisUnits(AXIS_INCH);
    open();
    choose(kAxis, 1);
    EXPECT_EQ(fast()->GetAxisNumber(), 1);
    EXPECT_TRUE(edit(kStart)->text().endsWith(QStringLiteral("\""))) << edit(kStart)->text().toStdString();
}

TEST_F(TofdScanPage, CancelOnAModalSheetUndoesThePageWritesOnly) {
    fast()->SetStart(10);
    const int result = runModal([this] {
        // The invert and the two reversals flip the direction three times, from 1 to -1, and the
        // axis choice follows. Cancel has to return to the values before the first of these
        // writes.
        click(kInvert);
        click(kReverse);
        click(kReverse);
        choose(kAxis, 1);
        // Not written by the page, so the cancel must leave 321 in place; restoring a copy of the
        // whole context would lose it.
        fast()->SetEnd(321); // someone else's change
        sheet->EndDialog(int(Cfg::IdCancel));
    });
    EXPECT_EQ(result, int(Cfg::IdCancel));
    EXPECT_EQ(fast()->GetAxisNumber(), 0);
    EXPECT_EQ(manip(0)->GetDirection(), 1);
    EXPECT_EQ(manip(1)->GetDirection(), 1);
    EXPECT_FLOAT_EQ(fast()->GetStart(), 10);
    EXPECT_FLOAT_EQ(fast()->GetEnd(), 321);

    // Closing the sheet's window cancels too.
    const int rejected = runModal([this] {
        click(kInvert);
        // Ends with a different result code from the Cancel button, but the page's direct writes
        // have to be undone just the same.
        sheet->reject();
    });
    EXPECT_EQ(rejected, int(QDialog::Rejected));
    EXPECT_EQ(manip(0)->GetDirection(), 1);

    const int ok = runModal([this] {
        click(kInvert);
        click(kFreeRun);
        // OK keeps the inverted direction, which was written at once, and also saves the free run
        // choice, which had been waiting on the page.
        sheet->okButton()->click();
    });
    EXPECT_EQ(ok, int(Cfg::IdOk));
    EXPECT_EQ(manip(0)->GetDirection(), -1);
    EXPECT_EQ(manip(0)->GetDriveType(), 4);
}

} // namespace
