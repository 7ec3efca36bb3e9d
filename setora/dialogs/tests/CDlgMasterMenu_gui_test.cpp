/*
 * Presses each button of the new set-up dialog and checks what its caller gets back: a technique
 * button ends with 1 and sets m_nTechnique, while a command button ends with its own id and leaves
 * m_nTechnique as it was.
 */
#include "setora/dialogs/CDlgMasterMenu.h"

#include "setora/controls/CfgWindow.h"

#include <QApplication>
#include <QPushButton>

#include <gtest/gtest.h>

namespace {

QApplication& qtApp() {
    static int argc = 1;
    static char name[] = "mastermenu_test";
    static char* argv[] = {name, nullptr};
    static QApplication app(argc, argv);
    return app;
}

// Finds a button by its control id, or gives null when the dialog has none with that id.
QPushButton* button(QWidget* dlg, UINT id) {
    for (QPushButton* b : dlg->findChildren<QPushButton*>()) {
        if (Cfg::controlId(b) == int(id))
            return b;
    }
    return nullptr;
}

} // namespace

TEST(CDlgMasterMenu, EachButtonGivesItsTechniqueOrCommand) {
    qtApp();
    struct Case {
        UINT id;
        int result;
        int technique;
    };
    const Case cases[] = {
        {1228, 1, 0},  {1229, 1, 2}, {1230, 1, 7},  {1231, 1, 5},       {1232, 1, 10},      {1233, 1, 11},
        {1235, 1, 12}, {1236, 1, 3}, {1238, 1, 13}, {57601, 57601, -1}, {32848, 32848, -1}, {2, 2, -1},
    };
    for (const Case& c : cases) {
        CDlgMasterMenu dlg;
        // A start value that is no technique, so the command rows can show that it was not
        // touched.
        dlg.m_nTechnique = -1;
        dlg.show();
        EXPECT_EQ(dlg.windowTitle(), QStringLiteral("New Setup..."));
        QPushButton* b = button(&dlg, c.id);
        ASSERT_TRUE(b) << c.id;
        EXPECT_TRUE(b->isEnabled());
        b->click();
        EXPECT_EQ(dlg.result(), c.result) << c.id;
        EXPECT_EQ(dlg.m_nTechnique, c.technique) << c.id;
        EXPECT_EQ(CDlgMasterMenu::TechniqueOf(c.id), c.technique);
    }
    // As many as the rows above, so a button added to the dialog needs a row of its own.
    EXPECT_EQ(CDlgMasterMenu::ButtonIds().size(), 12);
    CDlgMasterMenu dlg;
    EXPECT_EQ(button(&dlg, 1229)->text(), QStringLiteral("TOFD - Multiple\nChannel && Probes"));
}
