// The colour button and the colour dialog: a click opens the dialog with the button's colour and
// title, OK changes the colour (and says so once), Cancel keeps it, a run without an operator cancels,
// and the button's face shows its colour.
#include "outside/widgora/CColorButton.h"
#include "outside/widgora/CDlgCustomColor.h"

#include "platform/MessageBox.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QImage>

#include <gtest/gtest.h>

#include <vector>

namespace {

// QApplication keeps references to argc and argv for as long as it lives, so they are static, as
// is the application, which is created on the first call and never deleted. An instance that
// already exists is used instead.
void qtApp() {
    static int argc = 1;
    static char name[] = "colorbutton_test";
    static char* argv[] = {name, nullptr};
    static auto* app = QApplication::instance() ? nullptr : new QApplication(argc, argv);
    (void)app;
}

// Each test gets a fresh button and an empty list of reported colours. The dialog's responder is
// static and outlives a test, so TearDown clears it; otherwise a lambda holding references to a
// finished test's locals would stay installed.
class ColourButton : public ::testing::Test {
protected:
    void SetUp() override {
        qtApp();
        button = std::make_unique<CColorButton>();
        QObject::connect(button.get(), &CColorButton::colourChanged, [this](COLORREF c) { changes.push_back(c); });
    }
    void TearDown() override { CDlgCustomColor::setResponder({}); }

    std::unique_ptr<CColorButton> button;
    std::vector<COLORREF> changes;
};

} // namespace

TEST_F(ColourButton, AClickPicksAColourThroughTheDialog) {
    button->SetColor(RGB(1, 2, 3));
    button->SetDialogTitle(QStringLiteral("No Signal"));
    // The changes field is the running total of signals since the start of the test, not the
    // number for one case.
    struct Case {
        bool ok;
        COLORREF answer;
        COLORREF after;
        size_t changes;
    };
    std::vector<ColourDialogCall> calls;
    // In order: OK with a new colour reports once; Cancel leaves colour and count alone; OK with
    // the colour already set reports nothing; and 0xFF00FF00 loses its high byte, leaving
    // 0x00FF00, which is RGB(0, 255, 0).
    for (const Case& c : {Case{true, RGB(200, 10, 20), RGB(200, 10, 20), 1}, Case{false, RGB(9, 9, 9), RGB(200, 10, 20), 1},
                          Case{true, RGB(200, 10, 20), RGB(200, 10, 20), 1}, Case{true, 0xFF00FF00, RGB(0, 255, 0), 2}}) {
        CDlgCustomColor::setResponder([&](ColourDialogCall& call) {
            // The call is copied before the answer overwrites its colour, so calls holds the
            // colour each dialog opened with.
            calls.push_back(call);
            call.colour = c.answer;
            return c.ok;
        });
        button->click();
        EXPECT_EQ(button->GetColor(), c.after);
        EXPECT_EQ(changes.size(), c.changes);
    }
    ASSERT_EQ(calls.size(), 4u);
    EXPECT_EQ(calls[0].title, QStringLiteral("No Signal"));
    EXPECT_EQ(calls[0].colour, RGB(1, 2, 3));
    EXPECT_EQ(calls[1].colour, RGB(200, 10, 20));
}

TEST_F(ColourButton, WithoutAnOperatorTheDialogIsCancelled) {
    // With no responder installed, this variable is what makes DoModal return at once. If it were
    // unset the test should stop here rather than wait on a real dialog.
    ASSERT_NE(qEnvironmentVariableIntValue("VAXO_NONINTERACTIVE"), 0);
    CDlgCustomColor dlg(RGB(5, 6, 7));
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    EXPECT_EQ(dlg.GetColor(), RGB(5, 6, 7));
    button->SetColor(RGB(5, 6, 7));
    EXPECT_FALSE(button->Pick());
    EXPECT_TRUE(changes.empty());
}

TEST_F(ColourButton, TheFaceShowsTheColour) {
    button->resize(40, 30);
    button->SetColor(RGB(0, 128, 255));
    // The middle pixel is compared because it lies clear of the border; the disabled face must
    // differ at the same place.
    const QImage shot = button->grab().toImage();
    EXPECT_EQ(QColor(shot.pixel(shot.width() / 2, shot.height() / 2)), QColor(0, 128, 255));
    button->setEnabled(false);
    const QImage off = button->grab().toImage();
    EXPECT_NE(QColor(off.pixel(off.width() / 2, off.height() / 2)), QColor(0, 128, 255));
}

TEST_F(ColourButton, ADefaultColourIsKeptWholeShownAsTextAndARightClickReturnsToIt) {
    button->SetDefaultColor(0xFF000000, QStringLiteral("No Fill"));
    button->SetColor(0xFF000000);
    EXPECT_EQ(button->GetColor(), 0xFF000000u) << "the default keeps its high byte";
    button->resize(80, 30);
    const QImage text = button->grab().toImage();
    // Another colour with a high byte is still masked.
    button->SetColor(0xFF0000FF);
    EXPECT_EQ(button->GetColor(), 0x0000FFu);
    EXPECT_NE(button->grab().toImage(), text) << "a swatch, not the text";
    // The event is sent straight to the button and handled before sendEvent returns, so the colour
    // can be checked on the next line.
    QContextMenuEvent menu(QContextMenuEvent::Mouse, QPoint(5, 5), button->mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(button.get(), &menu);
    EXPECT_EQ(button->GetColor(), 0xFF000000u);
    // Two SetColor calls came before this, yet only the right click is counted: setting a colour
    // from code is silent.
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_EQ(changes.back(), 0xFF000000u);
    EXPECT_EQ(button->grab().toImage(), text);
}
