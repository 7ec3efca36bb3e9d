/*
 * Drives the A-scan cursor dialog against a live bar and checks that the two stay in step. The
 * fixture opens the dialog through the bar's own command; the tests then write to the bar and call
 * Load, or work the controls, and compare the bar's members with the fields and labels. Both sides
 * share the four slots of m_fCursor and m_nCursorType: amplitude 1 and 2, then time 1 and 2. The
 * last test puts the dialog over a plain widget, where it must leave the main window's bar alone.
 */
#include "setora/dialogs/CDlgAscanCursor.h"

#include "BarHost.h"

#include "setora/controls/CEditFloat.h"
#include "setora/controls/SpinButton.h"

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

namespace {

enum : UINT { kSpinAmp1 = 12094, kSpinTime2 = 12093 };

class AscanCursorTest : public barhost::BarHost {
protected:
    // Opens the bar's cursor dialog over channel 1, rectified or not.
    CDlgAscanCursor* open(bool rectified) {
        showChannel(100.0f, rectified ? 3 : 0);
        // Cursors is a toggle: it opens the dialog when there is none and closes it when there is
        // one, so open must not be called while a dialog is still up.
        bar->Cursors();
        return bar->m_pCursorDlg;
    }
    template <class T> T* control(CDlgAscanCursor* dlg, UINT id) {
        // The cast gives null when the id is missing or belongs to another widget class. Callers
        // use the result at once, so T has to match the control.
        return qobject_cast<T*>(dlg->GetControl(id));
    }
    QString label(CDlgAscanCursor* dlg, UINT id) { return control<QLabel>(dlg, id)->text(); }
};

} // namespace

TEST_F(AscanCursorTest, AmplitudeLimitsFollowTheRectification) {
    // Both limits are inclusive: a rectified signal takes 0 to 100, an unrectified one -100 to
    // 100.
    struct Case {
        bool rectified;
        const char* amplitude;
        bool accepted;
    } cases[] = {
        {true, "0", true},     {true, "100", true},  {true, "-1", false},    {true, "101", false},
        {false, "-100", true}, {false, "100", true}, {false, "-101", false}, {false, "-40", true},
    };
    QStringList shown;
    // Collects the text of each box and gives its default answer, so that a refusing Save returns
    // without an operator.
    setMessageBoxResponder([&](const MessageBoxCall& call) {
        shown << call.text;
        return messageBoxDefaultAnswer(call.type);
    });
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.rectified ? "rectified " : "unrectified ") << c.amplitude);
        CDlgAscanCursor* dlg = open(c.rectified);
        ASSERT_TRUE(dlg);
        // A known 50 in the bar shows later whether a refused value was written over it.
        bar->m_fCursor[0] = 50;
        dlg->Load();
        shown.clear();
        // Save checks both amplitudes, so each field goes back to 50 before the other is tried.
        // Otherwise the first bad value would also refuse the second Save.
        for (UINT id : {UINT(CDlgAscanCursor::IDC_AMP1), UINT(CDlgAscanCursor::IDC_AMP2)}) {
            control<QLineEdit>(dlg, id)->setText(QString::fromLatin1(c.amplitude));
            EXPECT_EQ(dlg->Save(), c.accepted ? TRUE : FALSE) << id;
            control<QLineEdit>(dlg, id)->setText(QStringLiteral("50"));
        }
        // The loop left 50 in the first field, so the tried text is entered once more before the
        // store is checked. On a rectified signal 100 ends up in the bar, while 101 leaves the 50
        // there.
        const float expected = c.accepted ? QString::fromLatin1(c.amplitude).toFloat() : 50;
        control<QLineEdit>(dlg, CDlgAscanCursor::IDC_AMP1)->setText(QString::fromLatin1(c.amplitude));
        dlg->Save();
        EXPECT_FLOAT_EQ(bar->m_fCursor[0], expected) << "a refused value stores nothing";
        EXPECT_EQ(shown.isEmpty(), c.accepted) << "a refused value names the limits";
        bar->Cursors(); // closes it
        EXPECT_EQ(bar->m_pCursorDlg, nullptr);
    }
}

// Differences are absolute, so 20 and 75 give 55 in either order. Amplitudes are shown without
// decimals and times with two.
TEST_F(AscanCursorTest, DifferencesAreShownFromTheBarsPositions) {
    struct Case {
        float amp1, amp2, time1, time2;
        const char* ampDiff;
        const char* timeDiff;
    } cases[] = {
        {20, 75, 12.5f, 10.25f, "55", "2.25"},
        {75, 20, 0, 100, "55", "100.00"},
        {-30, 30, 7, 7, "60", "0.00"},
    };
    CDlgAscanCursor* dlg = open(false);
    ASSERT_TRUE(dlg);
    for (const Case& c : cases) {
        bar->m_fCursor[0] = c.amp1;
        bar->m_fCursor[1] = c.amp2;
        bar->m_fCursor[2] = c.time1;
        bar->m_fCursor[3] = c.time2;
        EXPECT_TRUE(dlg->Load());
        EXPECT_EQ(label(dlg, CDlgAscanCursor::IDC_AMP_DIFF), c.ampDiff);
        EXPECT_EQ(label(dlg, CDlgAscanCursor::IDC_TIME_DIFF), c.timeDiff);
        EXPECT_FLOAT_EQ(control<CEditFloat>(dlg, CDlgAscanCursor::IDC_TIME1)->GetFloat(), c.time1);
        EXPECT_FLOAT_EQ(control<CEditFloat>(dlg, CDlgAscanCursor::IDC_AMP2)->GetFloat(), c.amp2);
    }
    // Typed values and Apply: the bar takes them and the differences follow.
    control<QLineEdit>(dlg, CDlgAscanCursor::IDC_AMP1)->setText(QStringLiteral("10"));
    control<QLineEdit>(dlg, CDlgAscanCursor::IDC_TIME2)->setText(QStringLiteral("9.5"));
    control<QAbstractButton>(dlg, Cfg::IdOk)->click();
    EXPECT_TRUE(dlg->isVisible()) << "Apply keeps the dialog open";
    EXPECT_FLOAT_EQ(bar->m_fCursor[0], 10);
    EXPECT_FLOAT_EQ(bar->m_fCursor[3], 9.5f);
    // The second amplitude is still 30 and the first time still 7 from the last row, so 30 - 10
    // gives 20 and 9.5 - 7 gives 2.50.
    EXPECT_EQ(label(dlg, CDlgAscanCursor::IDC_AMP_DIFF), "20");
    EXPECT_EQ(label(dlg, CDlgAscanCursor::IDC_TIME_DIFF), "2.50");
}

TEST_F(AscanCursorTest, EachSpinStepIsAppliedAtOnce) {
    CDlgAscanCursor* dlg = open(false);
    ASSERT_TRUE(dlg);
    bar->m_fCursor[0] = 40;
    bar->m_fCursor[3] = 5;
    dlg->Load();
    // Save is not called here: the click itself has to carry the new value to the bar. True steps
    // up, 40 to 41, and false steps down, 5 to 4.9.
    control<SpinButton>(dlg, kSpinAmp1)->click(true);
    EXPECT_FLOAT_EQ(bar->m_fCursor[0], 41) << "step 1";
    control<SpinButton>(dlg, kSpinTime2)->click(false);
    EXPECT_FLOAT_EQ(bar->m_fCursor[3], 4.9f) << "step 0.1";
}

TEST_F(AscanCursorTest, TheBoxesShowAndHideEachPair) {
    CDlgAscanCursor* dlg = open(false);
    ASSERT_TRUE(dlg);
    auto* amplitude = control<QAbstractButton>(dlg, CDlgAscanCursor::IDC_AMPLITUDE);
    auto* timebase = control<QAbstractButton>(dlg, CDlgAscanCursor::IDC_TIMEBASE);
    // The rows below count on both boxes starting checked, because each click toggles: the first
    // one hides the amplitude pair.
    ASSERT_TRUE(amplitude->isChecked());
    ASSERT_TRUE(timebase->isChecked());
    struct Step {
        QAbstractButton* box;
        // The state of all four slots after the click, so each row builds on the one before it. A
        // shown amplitude slot holds 1, a shown time slot 2 and a hidden slot 0.
        int types[4];
    } steps[] = {
        {amplitude, {0, 0, 2, 2}},
        {timebase, {0, 0, 0, 0}},
        {amplitude, {1, 1, 0, 0}},
        {timebase, {1, 1, 2, 2}},
    };
    for (const Step& s : steps) {
        s.box->click();
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(bar->m_nCursorType[i], s.types[i]) << i;
        // Both slots of a pair change together, so the first one tells whether the pair's fields
        // should be enabled.
        const bool amp = s.types[0] != 0;
        const bool time = s.types[2] != 0;
        EXPECT_EQ(dlg->GetControl(CDlgAscanCursor::IDC_AMP1)->isEnabled(), amp);
        EXPECT_EQ(dlg->GetControl(CDlgAscanCursor::IDC_AMP2)->isEnabled(), amp);
        EXPECT_EQ(dlg->GetControl(CDlgAscanCursor::IDC_AMP_DIFF)->isEnabled(), amp);
        EXPECT_EQ(dlg->GetControl(CDlgAscanCursor::IDC_TIME1)->isEnabled(), time);
        EXPECT_EQ(dlg->GetControl(CDlgAscanCursor::IDC_TIME2)->isEnabled(), time);
        EXPECT_EQ(dlg->GetControl(CDlgAscanCursor::IDC_TIME_DIFF)->isEnabled(), time);
    }
}

TEST_F(AscanCursorTest, CursorButtonsPlaceWithTheMouseAndCloseEndsThePlacement) {
    const std::pair<UINT, int> buttons[] = {
        {CDlgAscanCursor::IDC_CURSOR_AMP1, 0},
        {CDlgAscanCursor::IDC_CURSOR_AMP2, 1},
        {CDlgAscanCursor::IDC_CURSOR_TIME1, 2},
        {CDlgAscanCursor::IDC_CURSOR_TIME2, 3},
    };
    for (auto [id, index] : buttons) {
        // Close takes the dialog down at the end of each round, so every button gets a fresh one.
        CDlgAscanCursor* dlg = open(false);
        ASSERT_TRUE(dlg);
        control<QAbstractButton>(dlg, id)->click();
        EXPECT_EQ(bar->GetSelectedCursor(), index) << id;
        EXPECT_EQ(bar->m_nSelType, index < 2 ? CAscanDlgBar::CursorAmplitude : CAscanDlgBar::CursorTime);
        control<QAbstractButton>(dlg, Cfg::IdCancel)->click();
        EXPECT_EQ(bar->GetSelectedCursor(), -1) << "Close ends the placement";
        EXPECT_EQ(bar->m_pCursorDlg, nullptr);
        EXPECT_FALSE(bar->IsCursor());
        QApplication::processEvents(); // the dialog deletes itself
    }
}

TEST_F(AscanCursorTest, FunctionKeysTwoToEightGoToTheMainWindow) {
    CDlgAscanCursor* dlg = open(false);
    ASSERT_TRUE(dlg);
    // Taken before any key, since the checks below are relative: a scroll moves the start by a
    // quarter of the width, a zoom halves the width.
    const float start = bar->GetAscanStart();
    const float width = bar->GetAscanWidth();
    // The key goes to an edit field inside the dialog, so it has to get past the focused child to
    // reach the main window.
    QTest::keyClick(dlg->GetControl(CDlgAscanCursor::IDC_AMP1), Qt::Key_F6);
    // Lets a command that the key has posted run before the bar is read.
    QApplication::processEvents();
    EXPECT_FLOAT_EQ(bar->GetAscanStart(), start + width / 4) << "A-scan > Scroll Right";
    QTest::keyClick(dlg->GetControl(CDlgAscanCursor::IDC_AMP1), Qt::Key_F3);
    QApplication::processEvents();
    EXPECT_FLOAT_EQ(bar->GetAscanWidth(), width / 2) << "A-scan > Zoom In";
    // F1 and F9 stay with the dialog: nothing changes in the main window.
    for (Qt::Key key : {Qt::Key_F1, Qt::Key_F9})
        QTest::keyClick(dlg->GetControl(CDlgAscanCursor::IDC_AMP1), key);
    QApplication::processEvents();
    EXPECT_FLOAT_EQ(bar->GetAscanWidth(), width / 2);
    EXPECT_EQ(bar->m_pCursorDlg, dlg);
    // F8 is A-scan > Cursors: the main window closes the dialog.
    QTest::keyClick(dlg->GetControl(CDlgAscanCursor::IDC_AMP1), Qt::Key_F8);
    QApplication::processEvents();
    EXPECT_FALSE(bar->IsCursor());
}

TEST_F(AscanCursorTest, OverAWindowThatIsNoBarItDoesNothing) {
    QWidget owner;
    // Made on the heap because the dialog deletes itself after OnCancel; a local object would be
    // destroyed twice.
    auto* dlg = new CDlgAscanCursor(&owner);
    ASSERT_TRUE(dlg->Create(CDlgAscanCursor::IDD, &owner));
    EXPECT_EQ(dlg->Bar(), nullptr);
    EXPECT_FALSE(dlg->Load());
    EXPECT_FALSE(dlg->Save());
    // The handlers are called directly, without a click, so each has to cope with the missing bar
    // by itself.
    dlg->OnCursorAmp1();
    dlg->OnAmplitude();
    EXPECT_EQ(bar->GetSelectedCursor(), -1);
    EXPECT_EQ(bar->m_nCursorType[0], CAscanDlgBar::CursorAmplitude) << "the main window's bar is not touched";
    dlg->OnCancel();
    QApplication::processEvents(); // the dialog deletes itself
}
