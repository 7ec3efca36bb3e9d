// Dialog 201 on a record of its own (no view): OK solves and stays open for review until all four
// parameters were given, a solver error keeps it open with the computed values shown, a value out of
// range is refused before anything is written, and Enter in an empty time field starts its pick.
#include "testsupport/PrivateProfileTest.h"
#include "testsupport/QtTestSupport.h"

#include "tofd/CDlgTofd2of4.h"
#include "tofd/TofdSolverRules.h"

#include "outside/corvat/CUTTofd.h"
#include "platform/StringTable.h"
#include "setora/controls/CEditFloat.h"

#include <QApplication>
#include <QCheckBox>
#include <QTimer>

#include <functional>
#include <memory>
#include <vector>

namespace {

class DlgTofd2of4 : public PrivateProfileTest {
protected:
    void SetUp() override {
        testQtApp();
        PrivateProfileTest::SetUp();
        setMessageBoxResponder([this](const MessageBoxCall& c) {
            boxes.push_back(c.text);
            return messageBoxDefaultAnswer(c.type);
        });
        tofd.m_ProbeSeparation = 60.0f;
        tofd.m_Thickness = 20.0f;
        tofd.m_LateralWaveTime = 0.0f;
        tofd.m_BackWallTime = 0.0f;
        tofd.m_ProbeDelay = 0.0f;
        tofd.m_Velocity = 0.0f;
        tofd.m_DigFreq = 100.0f;
        owned = std::make_unique<CDlgTofd2of4>(nullptr, 32789);
        owned->SetRecord(&tofd);
    }
    // Runs the step; act runs while the dialog is open (each time it opens), and OK is pressed after it
    // unless the dialog closed meanwhile.
    int step(const std::function<void()>& act) {
        QTimer::singleShot(0, &dialog(), [this, act] {
            act();
            if (dialog().isVisible())
                QTimer::singleShot(0, &dialog(), [this] {
                    if (dialog().isVisible())
                        dialog().done(99); // the test's own way out: never a result of the dialog
                });
        });
        return dialog().DoModal();
    }
    void type(CEditFloat* edit, const char* text) { edit->setText(QString::fromLatin1(text)); }

    CUTTofd tofd;
    std::unique_ptr<CDlgTofd2of4> owned;
    CDlgTofd2of4& dialog() { return *owned; }
    std::vector<QString> boxes;
};

TEST_F(DlgTofd2of4, TwoValuesAreSolvedAndShownThenTheNextOkCloses) {
    const int first = step([this] {
        type(dialog().m_editLateral, "15");
        type(dialog().m_editDelay, "5");
        dialog().OnOK();
    });
    EXPECT_EQ(first, 99) << "mask 9 stays open for review";
    EXPECT_FLOAT_EQ(tofd.m_Velocity, 6000.0f);
    EXPECT_NEAR(tofd.m_BackWallTime, 17.0185f, 1e-3f);
    EXPECT_EQ(dialog().m_editBackwall->text(), QStringLiteral("17.0185"));
    EXPECT_TRUE(boxes.empty());
    // Reopened, all four are shown: OK closes at once.
    EXPECT_EQ(step([this] { dialog().OnOK(); }), 1);
}

TEST_F(DlgTofd2of4, AnErrorIsShownWithTheComputedValuesAndTheDialogStaysOpen) {
    QString shown;
    const int result = step([&] {
        type(dialog().m_editLateral, "15");
        type(dialog().m_editBackwall, "12");
        dialog().OnOK();
        shown = dialog().m_editBackwall->text();
    });
    EXPECT_EQ(result, 99);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], loadString(tofdsolve::IDS_BACKWALL_ORDER));
    EXPECT_EQ(shown, QStringLiteral("12"));
    // Too few values.
    boxes.clear();
    tofd.m_BackWallTime = 0.0f;
    step([this] {
        type(dialog().m_editBackwall, "0");
        dialog().OnOK();
    });
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], loadString(tofdsolve::IDS_INSUFFICIENT));
}

TEST_F(DlgTofd2of4, AValueOutOfRangeIsRefusedAndNothingIsWritten) {
    tofd.m_ProbeDelay = 5.0f;
    const int result = step([this] {
        type(dialog().m_editLateral, "15");
        type(dialog().m_editDelay, "2000"); // above 1000
        dialog().OnOK();
    });
    EXPECT_EQ(result, 99);
    EXPECT_EQ(tofd.m_LateralWaveTime, 0.0f) << "the record is left unchanged";
    EXPECT_EQ(tofd.m_ProbeDelay, 5.0f);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_TRUE(boxes[0].contains(QStringLiteral("1000"))) << boxes[0].toStdString();
}

TEST_F(DlgTofd2of4, EnterInAnEmptyTimeFieldStartsItsPickAndTheReopenedDialogStoresThePickedTime) {
    for (auto [edit, id] : {std::pair{&CDlgTofd2of4::m_editLateral, CDlgTofd2of4::IDC_LATERAL_CURSOR},
                            std::pair{&CDlgTofd2of4::m_editBackwall, CDlgTofd2of4::IDC_BACKWALL_CURSOR}}) {
        CEditFloat* field = dialog().*edit;
        QString shown;
        const int result = step([&] {
            field->setFocus();
            QApplication::setActiveWindow(&dialog());
            field->setFocus();
            field->clear();
            dialog().OnOK();
            shown = field->text();
        });
        EXPECT_EQ(result, id);
        EXPECT_EQ(dialog().m_nState, id);
        EXPECT_EQ(shown, QStringLiteral("0"));
        // The pick ends on row 1234 (100 MHz, first sample 0): the dialog reopens with 12.34 µs.
        dialog().m_rect = CFloatRect(3.0f, 1234.0f, 3.0f, 1234.0f);
        QString reopened;
        step([&] { reopened = field->text(); });
        EXPECT_EQ(dialog().m_nState, 0);
        EXPECT_EQ(reopened, QStringLiteral("12.34"));
    }
    EXPECT_FLOAT_EQ(tofd.m_LateralWaveTime, 12.34f);
    EXPECT_FLOAT_EQ(tofd.m_BackWallTime, 12.34f);
}

TEST_F(DlgTofd2of4, TheParallelBoxFollowsTheRecordAndIsSaved) {
    tofd.m_Parallel = 1;
    bool checked = false;
    step([&] {
        checked = dialog().findChild<QCheckBox*>()->isChecked();
        dialog().findChild<QCheckBox*>()->setChecked(false);
        EXPECT_TRUE(dialog().SaveToTofd());
    });
    EXPECT_TRUE(checked);
    EXPECT_EQ(tofd.m_Parallel, 0);
    // A cancelled step: state 2 answers at once without showing the dialog().
    dialog().m_nState = 2;
    EXPECT_EQ(dialog().DoModal(), 2);
}

} // namespace
