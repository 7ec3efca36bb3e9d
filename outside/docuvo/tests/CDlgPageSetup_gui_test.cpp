// The page set-up dialog on a print header: what it shows, what OK hands back and Cancel keeps, and
// Edit Labels through a derived dialog.
#include "CDlgPageSetup.h"

#include "DocuvoTestApp.h"

#include <QApplication>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// Places refer to these fields by row: 0 blank, 1 Report No., 2 Client, 3 Item, 4 Filename. The
// null name ends the table, which leaves five choices in a combo box.
const PrintHeaderField kFields[] = {{"< Blank >", 0, 0}, {"Report No.", 80, 30}, {"Client", 20, 30},
                                    {"Item", 48, 30},    {"Filename", -1, -1},   {nullptr, 0, 0}};

// Runs the dialog, doing act once it is up; a guard ends a dialog that stays up.
int run(CDlgPageSetup& dlg, const std::function<void()>& act) {
    // Both timers are set before DoModal, which blocks; they fire inside its event loop. The
    // guard's -1 differs from the 1 and 2 expected for OK and Cancel, so a stuck dialog shows up
    // as a wrong result.
    QTimer::singleShot(0, &dlg, act);
    QTimer::singleShot(10000, &dlg, [&] { dlg.done(-1); });
    return dlg.DoModal();
}

class Labels : public CDlgPageSetup {
public:
    using CDlgPageSetup::CDlgPageSetup;
    // Changes the caption in the dialog's header and then has the dialog show it; the calls
    // counter proves that the button reached this override.
    void DoEditLabels() override {
        ++calls;
        GetPrintHeader()->SetCaption(2, 3, QStringLiteral("Part"));
        UpdateComboBoxes();
    }
    int calls = 0;
};

} // namespace

TEST(PageSetupDialog, ShowsTheHeaderAndHandsItBackOnlyOnOk) {
    qtApp();
    CPrintHeader header(kFields);
    // Margins are held in 0.1 mm and shown in mm, so 125 appears as 12.5. The right margin is
    // negative because it is added to the page's right edge; -200 appears as 20.0.
    header.SetMargin(0, 125);
    header.SetMargin(2, -200);
    header.SetPlaceField(1, 1, 4);
    const struct {
        const char* what;
        bool ok;
    } cases[] = {{"OK", true}, {"Cancel", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case edits its own copy, so what OK stores cannot leak into the Cancel case.
        CPrintHeader h = header;
        CDlgPageSetup dlg(nullptr, &h);
        EXPECT_DOUBLE_EQ(dlg.marginBox(0)->value(), 12.5);
        EXPECT_DOUBLE_EQ(dlg.marginBox(1)->value(), 15.0);
        EXPECT_DOUBLE_EQ(dlg.marginBox(2)->value(), 20.0) << "the right margin shown as a distance";
        EXPECT_EQ(dlg.captionLabel(1, 1)->text(), QStringLiteral("Report"));
        EXPECT_EQ(dlg.placeCombo(1, 1)->currentText(), QStringLiteral("Filename"));
        EXPECT_EQ(dlg.placeCombo(1, 3)->currentText(), QStringLiteral("Client"))
            << "the default of its caption";
        EXPECT_EQ(dlg.placeCombo(3, 2)->currentText(), QStringLiteral("< Blank >")) << "no such field here";
        EXPECT_EQ(dlg.placeCombo(6, 3)->count(), 5);
        const int result = run(dlg, [&] {
            dlg.marginBox(2)->setValue(7.5);
            dlg.marginBox(3)->setValue(30.0);
            dlg.placeCombo(2, 3)->setCurrentIndex(
                dlg.placeCombo(2, 3)->findText(QStringLiteral("Report No.")));
            if (c.ok)
                dlg.accept();
            else
                dlg.reject();
        });
        EXPECT_EQ(result, c.ok ? 1 : 2);
        EXPECT_EQ(h.GetMargin(0), 125);
        // The 7.5 entered comes back as -75, with the sign restored. After Cancel, the values from
        // before the dialog must remain: -200 here, the default 150 at the bottom and field 3
        // (Item) at row 2, column 3.
        EXPECT_EQ(h.GetMargin(2), c.ok ? -75 : -200);
        EXPECT_EQ(h.GetMargin(3), c.ok ? 300 : 150);
        EXPECT_EQ(h.GetPlaceField(2, 3), c.ok ? 1 : 3);
        // Nobody touched this place, so its field survives both ways of closing.
        EXPECT_EQ(h.GetPlaceField(1, 1), 4);
    }
}

TEST(PageSetupDialog, EditLabelsShowsTheNewCaptionsAndCancelDropsThem) {
    qtApp();
    CPrintHeader header(kFields);
    for (bool ok : {false, true}) {
        CPrintHeader h = header;
        Labels dlg(nullptr, &h);
        run(dlg, [&] {
            // The click runs DoEditLabels at once, so the new caption can be checked on the next
            // line while the dialog is still open.
            dlg.editLabelsButton()->click();
            EXPECT_EQ(dlg.captionLabel(2, 3)->text(), QStringLiteral("Part"));
            EXPECT_EQ(dlg.placeCombo(2, 3)->currentText(), QStringLiteral("Item")) << "the choice stays";
            if (ok)
                dlg.accept();
            else
                dlg.reject();
        });
        EXPECT_EQ(dlg.calls, 1);
        // The edited caption reaches the caller's header only through OK, although the dialog had
        // already shown it.
        EXPECT_EQ(h.GetCaption(2, 3), ok ? QStringLiteral("Part") : QStringLiteral("Item"));
    }
}
