/*
 * Tests the configuration pages, their sheet and the dialog by driving real Qt widgets. TestPage
 * copies a Settings struct into its controls in LoadContext and back in SaveContext, while the
 * sheet decides when these run: on OK, apply, Enter, a spin click or a tab change. The fixture
 * replaces the hooks for document, hardware, title, scanning and message boxes with lambdas that
 * count calls or return set values. Those hooks are shared by all sheets and some capture the
 * fixture, so they must be cleared before it goes away.
 */
#include <QApplication>
#include <QCheckBox>
#include <QPushButton>
#include <QTabBar>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include "platform/MessageBox.h"
#include "platform/StringTable.h"
#include "setora/controls/CEditShort.h"
#include "setora/controls/CfgHelpText.h"
#include "setora/controls/SpinButton.h"
#include "setora/framework/CCfgDialog.h"
#include "setora/framework/CCfgPropertyPage.h"
#include "setora/framework/CCfgPropertySheet.h"

namespace {

class QtAppEnvironment : public ::testing::Environment {
public:
    // The application is created when the test run starts, not during static initialization, and
    // the arguments are static because QApplication keeps referring to them.
    void SetUp() override {
        static int argc = 1;
        static char name[] = "framework_test";
        static char* argv[] = {name, nullptr};
        m_app = new QApplication(argc, argv);
    }
    void TearDown() override { delete m_app; }

private:
    QApplication* m_app = nullptr;
};
// The initializer runs before main, which registers the environment in time for the run.
// GoogleTest takes ownership of the object, so nothing here deletes it.
const auto* const environment = ::testing::AddGlobalTestEnvironment(new QtAppEnvironment);

// The settings a test page edits, standing in for the inspection context.
struct Settings {
    // Tests compare against these defaults to prove that nothing was saved: prf still at 100 means
    // a refused value did not get through.
    short prf = 100;
    bool flag = false;
};

// A page with one validated edit (1 to 500) and one check box.
class TestPage : public CCfgPropertyPage {
public:
    TestPage(Settings* settings, const QString& title) : settings(settings) {
        setWindowTitle(title);
        auto* layout = new QVBoxLayout(this);
        edit = new CEditShort(this);
        // These limits decide which texts the page refuses and also appear in the message the
        // tests expect.
        edit->Init(1, 500);
        Cfg::setControlId(edit, 1001);
        check = new QCheckBox(QStringLiteral("Flag"), this);
        Cfg::setControlId(check, 1002);
        spin = new SpinButton(this);
        spin->setBuddy(edit);
        layout->addWidget(edit);
        layout->addWidget(check);
        layout->addWidget(spin);
    }
    BOOL LoadContext() override {
        ++loads;
        edit->Set(settings->prf, nullptr);
        check->setChecked(settings->flag);
        return TRUE;
    }
    // Settings are written only after the edit accepts its text, so a refused value such as 70000
    // leaves both fields as they were. The base call comes last; if it fails, the new values are
    // already stored and only the result reports the failure.
    BOOL SaveContext() override {
        ++saves;
        short v = 0;
        if (!edit->Get(&v, 1))
            return FALSE;
        settings->prf = v;
        settings->flag = check->isChecked();
        return CCfgPropertyPage::SaveContext();
    }
    // Not owned. The struct must outlive the page, and several pages may share one.
    Settings* settings;
    CEditShort* edit;
    QCheckBox* check;
    SpinButton* spin;
    int loads = 0;
    int saves = 0;
};

class PropertySheet : public ::testing::Test {
protected:
    void SetUp() override {
        // Answers each message box at once, so a refused value cannot block the run, and keeps its
        // text for the checks.
        setMessageBoxResponder([this](const MessageBoxCall& call) {
            messages << call.text;
            return IDOK;
        });
        // Only the address matters: it serves as a non-null document for the page, and the
        // configure hook below ignores it.
        static int docTag = 0;
        CCfgPropertyPage::hooks().document = [](const CCfgPropertyPage&) {
            return reinterpret_cast<CCfgDoc*>(&docTag);
        };
        CCfgPropertyPage::hooks().configureHw = [this](CCfgDoc*) {
            ++configures;
            return configureResult;
        };
        CCfgPropertySheet::hooks().documentTitle = [](const CCfgPropertySheet&) {
            // The leading space is what separates the document name from the caption in "Scan
            // Setup plate.set".
            return QStringLiteral(" plate.set");
        };
        // Reads the member at each call, so a test can switch scanning on after the sheet exists.
        CCfgPropertySheet::hooks().scanning = [this] { return scanning; };
    }
    void TearDown() override {
        // The responder and two of the hooks capture this fixture, so they are removed before it
        // is destroyed.
        setMessageBoxResponder(nullptr);
        CCfgPropertyPage::hooks() = {};
        CCfgPropertySheet::hooks() = {};
        Cfg::setStatusSink(nullptr);
    }
    QStringList messages;
    int configures = 0;
    BOOL configureResult = TRUE;
    BOOL scanning = FALSE;
    Settings settings;
};

} // namespace

TEST_F(PropertySheet, ModalSheetSavesOnOkayWithoutTouchingTheHardware) {
    CCfgPropertySheet sheet(QStringLiteral("Scan Setup"), nullptr);
    auto* page = new TestPage(&settings, QStringLiteral("&Scan"));
    sheet.AddPage(page);
    QString title;
    QString applyText;
    // DoModal blocks until the sheet closes, so the user's steps are queued beforehand and run
    // once its event loop starts. The title and button text are copied out there for checking
    // afterwards.
    QTimer::singleShot(0, &sheet, [&] {
        title = sheet.windowTitle();
        applyText = sheet.applyButton()->text();
        page->edit->setText("250");
        page->check->click(); // a modal sheet never auto-applies
        EXPECT_EQ(page->saves, 0);
        sheet.applyButton()->click();
    });
    QTimer::singleShot(10000, &sheet, [&] { sheet.done(-1); }); // a hung sheet fails instead of blocking
    EXPECT_EQ(sheet.DoModal(), Cfg::IdOk);
    EXPECT_EQ(applyText, "Okay");
    EXPECT_EQ(title, "Scan Setup plate.set");
    EXPECT_EQ(settings.prf, 250);
    EXPECT_TRUE(settings.flag);
    EXPECT_EQ(configures, 0);
    EXPECT_TRUE(messages.isEmpty());
}

TEST_F(PropertySheet, ModalSheetRefusalKeepsItOpenAndEscapeCloses) {
    CCfgPropertySheet sheet(QStringLiteral("Scan Setup"), nullptr);
    auto* page = new TestPage(&settings, QStringLiteral("Scan"));
    sheet.AddPage(page);
    bool stillOpen = false;
    QTimer::singleShot(0, &sheet, [&] {
        // 70000 is above the limit of 500 and also beyond what a short can hold. It must be
        // refused with the range message, not wrapped to 4464.
        page->edit->setText("70000");
        sheet.okButton()->click();
        // Recorded inside the timer, because the sheet is closed by the time DoModal returns.
        stillOpen = sheet.isVisible();
        QTest::keyClick(page->edit, Qt::Key_Escape);
    });
    QTimer::singleShot(10000, &sheet, [&] { sheet.done(-1); });
    EXPECT_EQ(sheet.DoModal(), Cfg::IdClose);
    EXPECT_TRUE(stillOpen);
    EXPECT_EQ(messages, QStringList{"Please enter a value between 1 and 500"});
    EXPECT_EQ(settings.prf, 100);
}

TEST_F(PropertySheet, ModelessSheetConfiguresOncePerApplyAndAutoApplies) {
    QWidget view;
    CCfgPropertySheet sheet;
    auto* page = new TestPage(&settings, QStringLiteral("Scan"));
    sheet.AddPage(page);
    sheet.Create(&view);
    EXPECT_TRUE(sheet.GetModeless());
    EXPECT_TRUE(sheet.GetAutoApply());
    page->edit->setText("300");
    EXPECT_TRUE(page->OnCommand(Cfg::IdApplyNow, 0, nullptr));
    EXPECT_EQ(settings.prf, 300);
    // From here the count goes up by one for each way of applying: the command, the check box,
    // Enter and the spin click, ending at 4. A double save would show up as a higher number.
    EXPECT_EQ(configures, 1);
    page->check->click(); // a check box applies at once
    EXPECT_TRUE(settings.flag);
    EXPECT_EQ(configures, 2);
    // Enter in the edit applies.
    page->edit->setText("301");
    QTest::keyClick(page->edit, Qt::Key_Return);
    EXPECT_EQ(settings.prf, 301);
    EXPECT_EQ(configures, 3);
    // A spin click steps the buddy and applies.
    page->spin->click(true);
    // The spin steps the edit from 301 to 302, then returns to its middle position 50, ready for
    // the next click in either direction.
    EXPECT_EQ(page->edit->text(), "302");
    EXPECT_EQ(page->spin->position(), 50);
    EXPECT_EQ(settings.prf, 302);
    EXPECT_EQ(configures, 4);
    // Without auto-apply the check box only changes the control.
    sheet.SetAutoApply(FALSE);
    EXPECT_FALSE(sheet.GetAutoApply());
    // This click unchecks the box. The stored flag stays true from the earlier click, which shows
    // that the change was not saved.
    page->check->click();
    EXPECT_TRUE(settings.flag);
    EXPECT_EQ(configures, 4);
    // A failed hardware configuration is a failed save.
    sheet.SetAutoApply(TRUE);
    // The edit still holds the valid 302, so the refusal can only come from the hardware hook.
    configureResult = FALSE;
    EXPECT_FALSE(page->OnApply());
}

TEST_F(PropertySheet, RefusingPageKeepsItsTabAndDisabledTabsBounceBack) {
    QWidget view;
    CCfgPropertySheet sheet;
    // The second and third pages edit a separate struct, so a change in settings can only come
    // from the first page.
    Settings other;
    auto* first = new TestPage(&settings, QStringLiteral("&Channel"));
    auto* second = new TestPage(&other, QStringLiteral("&Gates"));
    auto* third = new TestPage(&other, QStringLiteral("&DAC"));
    sheet.AddPage(first);
    sheet.AddPage(second);
    sheet.AddPage(third);
    sheet.SetTabText(2, "D&AC curve"); // before the window exists: kept for later
    sheet.Create(&view);
    EXPECT_EQ(sheet.tabBar()->tabText(2), "D&AC curve");
    // 0 is below the minimum of 1. Leaving the page saves it first, so the refusal sends both the
    // sheet and the tab bar back to index 0.
    first->edit->setText("0");
    sheet.tabBar()->setCurrentIndex(1);
    EXPECT_EQ(sheet.GetActiveIndex(), 0);
    EXPECT_EQ(sheet.tabBar()->currentIndex(), 0);
    EXPECT_EQ(messages, QStringList{"Please enter a value between 1 and 500"});
    // With a valid value in the edit, the disabled page is the only thing left to stop the next
    // switch.
    first->edit->setText("42");
    sheet.EnablePage(1, FALSE);
    sheet.tabBar()->setCurrentIndex(1);
    EXPECT_EQ(sheet.GetActiveIndex(), 0);
    EXPECT_EQ(sheet.tabBar()->currentIndex(), 0);
    sheet.EnablePage(second, TRUE);
    sheet.tabBar()->setCurrentIndex(1);
    EXPECT_EQ(sheet.GetActiveIndex(), 1);
    // Leaving the first page stored its value without any apply.
    EXPECT_EQ(settings.prf, 42);
    // A count of 1 shows that the two bounced switches and the successful one together loaded the
    // page just once.
    EXPECT_EQ(second->loads, 1);
    // Alt+A picks the first tab holding "&A" or "&a".
    QTest::keyClick(second->edit, Qt::Key_A, Qt::AltModifier);
    EXPECT_EQ(sheet.GetActiveIndex(), 2);
    // By class: the first page of that class name; none of another class.
    EXPECT_FALSE(sheet.SetActivePage(&QWidget::staticMetaObject));
    EXPECT_TRUE(sheet.SetActivePage(&CCfgPropertyPage::staticMetaObject));
    EXPECT_EQ(sheet.GetActiveIndex(), 0);
    // An index of -1 must be harmless, and the next call still renames tab 0.
    sheet.SetTabText(-1, "ignored");
    sheet.SetTabText(0, "Chan");
    EXPECT_EQ(sheet.tabBar()->tabText(0), "Chan");
}

TEST_F(PropertySheet, TitleShowsOfflineWhileScanning) {
    QWidget view;
    CCfgPropertySheet sheet;
    sheet.AddPage(new TestPage(&settings, QStringLiteral("Scan")));
    sheet.Create(&view);
    // This sheet has no caption, so the title is just the hook's text with its leading space.
    EXPECT_EQ(sheet.windowTitle(), " plate.set");
    scanning = TRUE;
    // The title is rebuilt by this call, which picks up the new scanning state and shows the
    // offline mark in place of the document name.
    sheet.SetTitle("Settings");
    EXPECT_EQ(sheet.windowTitle(), "Settings - [Offline]");
}

TEST_F(PropertySheet, SpinPositionsMapToScrollCodes) {
    // The delta is 50 minus the position, so 45 gives 5 and 53 gives -3. One step uses a line code
    // and larger ones a page code. Positions 0 and 1 are exceptions that count as single steps,
    // giving 1 and -1 where the formula would give 50 and 49.
    struct Case {
        int position;
        UINT code;
        int delta;
    } cases[] = {{51, Cfg::SbLineDown, -1},    {49, Cfg::SbLineUp, 1}, {53, Cfg::SbPageDown, -3},
                 {45, Cfg::SbPageUp, 5},       {0, Cfg::SbLineUp, 1},  {1, Cfg::SbLineDown, -1},
                 {50, Cfg::SbThumbPosition, 0}};
    for (const Case& c : cases) {
        // 99 is no expected delta, so an output that was left unwritten fails the check.
        int d = 99;
        EXPECT_EQ(Cfg::spinScrollCode(c.position, &d), c.code) << c.position;
        EXPECT_EQ(d, c.delta) << c.position;
    }
}

TEST_F(PropertySheet, DialogHelpLineAndTooltips) {
    QStringList status;
    Cfg::setStatusSink([&](const QString& t) { status << t; });
    // The text before the line feed goes to the help line and the text after it to the tooltip.
    // String 2002 has nothing before its line feed, so both places show it whole.
    registerStringTable(
        {{2001, "Gain\nThe receiver gain in decibels, applied to every channel of the current set-up now"},
         {2002, "\nStarts with a line feed"}});
    CCfgDialog dialog(nullptr);
    auto* layout = new QVBoxLayout(&dialog);
    auto* a = new CEditShort(&dialog);
    auto* b = new CEditShort(&dialog);
    auto* c = new CEditShort(&dialog);
    Cfg::setControlId(a, 2001);
    Cfg::setControlId(b, 2002);
    Cfg::setControlId(c, 2002);
    layout->addWidget(a);
    layout->addWidget(b);
    layout->addWidget(c);
    dialog.show();
    // Drops whatever showing the dialog may have sent, so that only the three calls below are
    // counted.
    status.clear();
    dialog.SetHelpText(a);
    dialog.SetHelpText(b);
    dialog.SetHelpText(c); // same id: no refresh
    EXPECT_EQ(status, (QStringList{"Gain", "\nStarts with a line feed"}));
    QString tip;
    EXPECT_TRUE(dialog.OnToolTips(a, &tip));
    EXPECT_EQ(tip, QStringLiteral(
                       "The receiver gain in decibels, applied to every channel of the current set-up now")
                       .left(79));
    // The tooltip text is cut to 79 characters.
    EXPECT_EQ(tip.size(), 79);
    EXPECT_TRUE(dialog.OnToolTips(b, &tip));
    EXPECT_EQ(tip, "\nStarts with a line feed");
    auto* none = new CEditShort(&dialog);
    // 2003 is not in the table registered above, so the help line falls back to its default text
    // and the tooltip request is refused.
    Cfg::setControlId(none, 2003);
    status.clear();
    dialog.SetHelpText(none);
    EXPECT_EQ(status, QStringList{"For Help, press F1"});
    EXPECT_FALSE(dialog.OnToolTips(none, &tip));

    // A spin steps its buddy; one with the buddy-integer style is left alone.
    SpinButton spin(&dialog);
    spin.setBuddy(a);
    a->Init(0, 10);
    a->Set(short(5), nullptr);
    spin.click(true);
    EXPECT_EQ(a->text(), "6");
    spin.setBuddyInt(true);
    spin.click(true);
    EXPECT_EQ(a->text(), "6");
}

// Deleting a sheet or dialog whose control holds the focus moves the focus while its children go;
// no focus handler of the half-destroyed window may run then (AddressSanitizer sees it if one does).
TEST_F(PropertySheet, DeletingAWindowWithAFocusedControlLeavesNoHandlerRunning) {
    for (int kind = 0; kind < 2; ++kind) {
        SCOPED_TRACE(kind == 0 ? "sheet" : "dialog");
        // Both kinds are handled through the common base, so the same steps and the same delete
        // cover the sheet and the dialog.
        QDialog* window = nullptr;
        QWidget* control = nullptr;
        if (kind == 0) {
            auto* sheet = new CCfgPropertySheet(QStringLiteral("Scan Setup"), nullptr);
            auto* page = new TestPage(&settings, QStringLiteral("Scan"));
            sheet->AddPage(page);
            sheet->SetHelpLine(TRUE);
            window = sheet;
            // The edit belongs to the window and dies with it, so it is not used after the delete.
            control = page->edit;
        } else {
            auto* dialog = new CCfgDialog(nullptr);
            dialog->SetHelpLine(TRUE);
            control = new CEditShort(dialog);
            window = dialog;
        }
        window->show();
        QApplication::setActiveWindow(window);
        control->setFocus();
        // Focus may arrive only after the window system has activated the window, so the test
        // waits up to 5 seconds. It stops here if focus does not come, as deleting an unfocused
        // window would prove nothing.
        ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() == control; }, 5000));
        delete window;
        EXPECT_EQ(QApplication::focusWidget(), nullptr);
    }
}
