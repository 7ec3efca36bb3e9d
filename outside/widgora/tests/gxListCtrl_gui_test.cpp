/*
 * Drives a real, shown list control and checks its item states, row data, column widths, styles
 * and double clicks. The fixture fills three rows with check boxes and records every
 * itemStateChanged signal as a tuple of row, old state and new state. Tests then act through the
 * control's own methods or through simulated keys and mouse clicks, and compare the recorded
 * signals or the values read back. A QApplication must exist before the list is built, which the
 * fixture's second base class sees to.
 */
#include "outside/widgora/gxListCtrl.h"

#include <QApplication>
#include <QHeaderView>
#include <QTest>

#include <gtest/gtest.h>

#include <tuple>
#include <vector>

namespace {

// One application for the whole run, left to the process's end.
void qtApp() {
    // QApplication refers to argc and argv for its whole life, so they can't be locals of a
    // finished call.
    static int argc = 1;
    static char name[] = "gxlist_test";
    static char* argv[] = {name, nullptr};
    static auto* app = QApplication::instance() ? nullptr : new QApplication(argc, argv);
    (void)app;
}

using Change = std::tuple<int, UINT, UINT>;

// The application exists before the list the fixture holds.
struct WithApp {
    WithApp() { qtApp(); }
};

// Base classes are constructed before members, so WithApp creates the application before list, a
// widget, is built. Making WithApp a member declared after list would break this.
class ListCtrl : public ::testing::Test, WithApp {
protected:
    void SetUp() override {
        list.InsertColumn(0, QStringLiteral("Chan"));
        list.InsertColumn(1, QStringLiteral("Gain"));
        list.SetExtendedStyle(gxListCtrl::GridLines | gxListCtrl::CheckBoxes | gxListCtrl::FullRowSelect);
        // Rows 0 to 2 get the texts "1" to "3", the gains "0.0", "10.0" and "20.0", and the words
        // 100 to 102.
        for (int i = 0; i < 3; ++i) {
            list.InsertItem(i, QString::number(i + 1));
            list.SetItemText(i, 1, QStringLiteral("%1.0").arg(10 * i));
            list.SetItemData(i, quintptr(100 + i));
        }
        // Connected only after the rows are filled, so the states set up by inserting them don't
        // show in changes.
        QObject::connect(&list, &gxListCtrl::itemStateChanged,
                         [this](int item, UINT o, UINT n) { changes.emplace_back(item, o, n); });
        list.resize(400, 200);
        list.show();
    }

    gxListCtrl list;
    std::vector<Change> changes;
};

// Selecting a row also focuses it, and both bits change in one signal. With a ticked box the full
// state is 0x2003.
constexpr UINT kSel = gxListCtrl::Selected | gxListCtrl::Focused;
constexpr UINT kOn = gxListCtrl::Checked;
constexpr UINT kOff = gxListCtrl::Unchecked;

} // namespace

TEST_F(ListCtrl, ReportsEachStateChangeWithItsOldAndNewState) {
    struct Case {
        const char* what;
        std::function<void(gxListCtrl&)> act;
        std::vector<Change> expected;
    };
    // The cases run in order on one list, each starting from the state the last one left. Row 1
    // stays ticked from the first case, so when the selection moves from row 2 to row 1, row 2
    // reports losing its bits first and row 1 then goes from kOn to kSel | kOn. The space key acts
    // on row 1 because it was the last one selected.
    const Case cases[] = {
        {"ticking a box", [](gxListCtrl& l) { l.SetCheck(1, TRUE); }, {{1, kOff, kOn}}},
        {"ticking it again changes nothing", [](gxListCtrl& l) { l.SetCheck(1, TRUE); }, {}},
        {"selecting a row", [](gxListCtrl& l) { l.SelectItem(2); }, {{2, kOff, kSel | kOff}}},
        {"moving the selection", [](gxListCtrl& l) { l.SelectItem(1); },
         {{2, kSel | kOff, kOff}, {1, kOn, kSel | kOn}}},
        {"clearing the selected row's box", [](gxListCtrl& l) { l.SetCheck(1, FALSE); },
         {{1, kSel | kOn, kSel | kOff}}},
        {"space on the focused row", [](gxListCtrl& l) { QTest::keyClick(&l, Qt::Key_Space); },
         {{1, kSel | kOff, kSel | kOn}}},
    };
    for (const Case& c : cases) {
        // Cleared before each action, so an empty expected list proves that the action sent no
        // signal.
        changes.clear();
        c.act(list);
        EXPECT_EQ(changes, c.expected) << c.what;
    }
    EXPECT_EQ(list.GetFirstSelectedItem(), 1);
    EXPECT_TRUE(list.GetCheck(1));
    EXPECT_FALSE(list.GetCheck(0));
}

TEST_F(ListCtrl, RowsKeepTheirWordsAndTextsThroughInsertAndDelete) {
    list.InsertItem(0, QStringLiteral("9"));
    list.SetItemData(0, 999);
    ASSERT_EQ(list.GetItemCount(), 4);
    // The new row pushed the others down by one: the word 100 moves from row 0 to row 1, and the
    // gain "20.0" from row 2 to row 3.
    EXPECT_EQ(list.GetItemData(1), quintptr(100));
    EXPECT_EQ(list.GetItemText(3, 1), QStringLiteral("20.0"));
    EXPECT_TRUE(list.DeleteItem(0));
    EXPECT_EQ(list.GetItemData(0), quintptr(100));
    // A row that doesn't exist is refused with FALSE or read as 0; neither call changes the list.
    EXPECT_FALSE(list.DeleteItem(7));
    EXPECT_EQ(list.GetItemData(7), quintptr(0));
    // Selects a row first, so that emptying the list must also drop the selection.
    list.SelectItem(2);
    list.DeleteAllItems();
    EXPECT_EQ(list.GetItemCount(), 0);
    EXPECT_EQ(list.GetFirstSelectedItem(), -1);
    EXPECT_FALSE(list.SelectItem(0));
}

TEST_F(ListCtrl, ColumnsFitTheirTitlesOrTheirContents) {
    list.SetItemText(0, 1, QStringLiteral("a much longer text than the title"));
    // Mode 0 looks at the title alone, although the cell above is far wider; mode 1 then widens
    // the column to fit that cell.
    list.Autosize(0);
    const int titleWidth = list.columnWidth(1);
    EXPECT_EQ(titleWidth, list.horizontalHeader()->sectionSizeHint(1));
    list.Autosize(1);
    EXPECT_GT(list.columnWidth(1), titleWidth);
    // A column never becomes narrower than its title.
    list.SetItemText(0, 1, QString());
    list.SetItemText(1, 1, QString());
    list.SetItemText(2, 1, QString());
    list.SetHeaderText(1, QStringLiteral("A wide column title"));
    list.Autosize(1);
    EXPECT_GE(list.columnWidth(1), list.horizontalHeader()->sectionSizeHint(1));
    EXPECT_EQ(list.GetHeaderText(1), QStringLiteral("A wide column title"));
}

TEST_F(ListCtrl, StylesSwitchGridCheckBoxesAndDragging) {
    EXPECT_TRUE(list.showGrid());
    EXPECT_EQ(list.selectionBehavior(), QAbstractItemView::SelectRows);
    EXPECT_FALSE(list.horizontalHeader()->sectionsMovable());
    list.SetCheck(0, TRUE);
    // The new style replaces the old one whole: passing only HeaderDragDrop also turns off the
    // grid and the check boxes. Row 0, ticked just before, then reads as unchecked and can't be
    // ticked.
    list.SetExtendedStyle(gxListCtrl::HeaderDragDrop);
    EXPECT_FALSE(list.showGrid());
    EXPECT_TRUE(list.horizontalHeader()->sectionsMovable());
    EXPECT_FALSE(list.GetCheck(0));
    EXPECT_FALSE(list.SetCheck(0, TRUE));
    EXPECT_FALSE(list.item(0, 0)->flags() & Qt::ItemIsUserCheckable);
}

TEST_F(ListCtrl, ADoubleClickNamesTheRow) {
    int clicked = -1;
    QObject::connect(&list, &gxListCtrl::itemDoubleClicked, [&](int item) { clicked = item; });
    // visualRect gives viewport coordinates, which is why the mouse events go to the viewport and
    // not to the list itself.
    const QRect r = list.visualRect(list.model()->index(2, 1));
    // The plain click comes first because Qt's item views report a double click only on the cell
    // that was pressed before it.
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, r.center());
    QTest::mouseDClick(list.viewport(), Qt::LeftButton, {}, r.center());
    EXPECT_EQ(clicked, 2);
}
