// The TOFD colour page on a real context: the information of the slider's entry, picking on the strip,
// the colour dialog, ramps in either order, tables of 0 and 1 entries, and palette files through the
// file dialog.
#include "PageHost.h"

#include "setora/pages/CCfgColourRules.h"
#include "setora/pages/CCfgTofdColourPage.h"

#include "outside/widgora/CDlgCustomColor.h"
#include "platform/FileDialog.h"

#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QMouseEvent>
#include <QSlider>
#include <QTemporaryDir>

namespace {

enum : int {
    kStart = 12055,
    kEnd = 11565,
    kFill = 12032,
    kFillApply = 12031,
    kSave = 11967,
    kLoad = 11968,
    kEdit = 12026,
    kRed = 12023,
    kGreen = 12024,
    kBlue = 12025,
    kAmplitude = 12028,
};

// Both dialogs are answered by responders instead of a user: chosen and pick hold the next
// answers, while dialogs and colourTitles collect the titles in the order the dialogs were asked
// for.
class TofdColourPage : public PageHost {
protected:
    void SetUp() override {
        PageHost::SetUp();
        ctx()->SetDefaultTofdColours(128);
        // With this offset, entry n of the table sits at index n + 116 of the page's palette.
        ctx()->GetTofdColourTable()->SetPaletteOffset(116);
        // The responder reads chosen when the dialog is asked for, so a test can change it between
        // clicks. While chosen is empty it returns false and no file is picked.
        setFileDialogResponder([this](FileDialogCall& call) {
            dialogs << call.title;
            call.fileName = chosen;
            return !chosen.isEmpty();
        });
        // It accepts each time, so each colour dialog the page opens ends with pick written to an
        // entry.
        CDlgCustomColor::setResponder([this](ColourDialogCall& call) {
            colourTitles << call.title;
            call.colour = pick;
            return true;
        });
        page = new CCfgTofdColourPage;
        open({page});
        // Clicks and grabs are worked out from the strip's size in pixels, so the host gets a
        // fixed size and is shown first.
        host.resize(700, 500);
        host.show();
    }
    void TearDown() override {
        // Both responders capture this fixture and are held outside it, so they are removed before
        // it goes; a later dialog would otherwise call into a destroyed object.
        setFileDialogResponder({});
        CDlgCustomColor::setResponder({});
        PageHost::TearDown();
    }
    UTFn9* table() { return ctx()->GetTofdColourTable(); }
    QString label(int id) { return byId<QLabel>(active(), id)->text(); }
    void clickStrip(int entry) {
        QWidget* strip = page->strip();
        const int n = table()->GetNumEntries();
        // The press lands in the middle of the entry's band, away from the borders where rounding
        // could pick a neighbour. With 128 entries on a strip 640 wide, entry 10 is pressed at
        // 10.5 * 640 / 128 = 52.5.
        const QPointF at((entry + 0.5) * strip->width() / n, strip->height() / 2);
        QMouseEvent press(QEvent::MouseButtonPress, at, strip->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                          Qt::NoModifier);
        QApplication::sendEvent(strip, &press);
    }

    CCfgTofdColourPage* page = nullptr;
    QTemporaryDir dir;
    QString chosen;
    QStringList dialogs, colourTitles;
    COLORREF pick = RGB(255, 0, 0);
};

} // namespace

TEST_F(TofdColourPage, TheSliderShowsEachEntrysAmplitudeAndColour) {
    ASSERT_EQ(page->GetColourTable(), table());
    EXPECT_EQ(page->slider()->maximum(), 127);
    EXPECT_EQ(page->GetPalette().GetEntryCount(), 128 + 116);
    EXPECT_EQ(page->GetPalette().GetEntry(116 + 127), table()->GetColorRef(127));
    // The entries spread evenly from -100 to 100, so entry i of 128 stands for -100 + 200 * i /
    // 127. Entry 64 gives 0.79, shown as 0.8%; with an even count no entry lies at exactly zero.
    struct Case {
        int entry;
        const char* amplitude;
    } cases[] = {{0, "-100.0%"}, {64, "0.8%"}, {127, "100.0%"}};
    for (const Case& c : cases) {
        page->slider()->setValue(c.entry);
        EXPECT_EQ(label(kAmplitude), QString::fromLatin1(c.amplitude)) << c.entry;
        const COLORREF colour = table()->GetColorRef(c.entry);
        EXPECT_EQ(label(kRed), QString::number(GetRValue(colour))) << c.entry;
        EXPECT_EQ(label(kGreen), QString::number(GetGValue(colour))) << c.entry;
        EXPECT_EQ(label(kBlue), QString::number(GetBValue(colour))) << c.entry;
    }
    // The strip shows band by band what the table holds.
    const QImage strip = page->strip()->grab().toImage();
    // The samples lie one pixel inside each end, within the first and last band, where the default
    // ramp is black and white.
    EXPECT_EQ(QColor(strip.pixel(1, 5)), QColor(0, 0, 0));
    EXPECT_EQ(QColor(strip.pixel(strip.width() - 2, 5)), QColor(255, 255, 255));
}

TEST_F(TofdColourPage, EditingAnEntryGoesThroughTheColourDialog) {
    // One press does three things: it moves the slider to the entry, opens the dialog, and writes
    // the colour to both the table and the palette, there at 10 + 116 = 126.
    clickStrip(10);
    EXPECT_EQ(page->slider()->value(), 10);
    ASSERT_EQ(colourTitles.size(), 1);
    EXPECT_EQ(colourTitles[0], QStringLiteral("Edit Colour of %1%").arg(page->GetAmpText(10)));
    EXPECT_EQ(table()->GetColorRef(10), RGB(255, 0, 0));
    EXPECT_EQ(page->GetPalette().GetEntry(126), RGB(255, 0, 0));
    EXPECT_EQ(label(kRed), QStringLiteral("255"));

    page->slider()->setValue(0);
    // The Edit button has no position of its own and takes the slider's entry.
    click(kEdit);
    EXPECT_EQ(colourTitles.last(), QStringLiteral("Edit Colour of -100.0%"));
    EXPECT_EQ(table()->GetColorRef(0), RGB(255, 0, 0));

    // With Fill ticked and the focus in the start edit, the strip fills that edit instead.
    click(kFill);
    ASSERT_TRUE(edit(kStart)->isEnabled());
    edit(kStart)->setFocus();
    QApplication::processEvents();
    // A platform may not give the window the focus, so this part runs only where the edit really
    // has it. The count of titles staying at 2 shows that no dialog opened.
    if (QApplication::focusWidget() == edit(kStart)) {
        clickStrip(32);
        EXPECT_EQ(text(kStart), page->GetAmpText(32));
        EXPECT_EQ(colourTitles.size(), 2);
    }
}

TEST_F(TofdColourPage, ARampRunsBetweenTheIndexesOfItsEndsInEitherOrder) {
    for (auto [start, end] : {std::pair{"50", "-50"}, std::pair{"-50", "50"}}) {
        // Each pass starts from the default grey again, so the second order cannot pass on what
        // the first one left behind.
        ctx()->SetDefaultTofdColours(128);
        table()->SetColorRef(32, RGB(0, 0, 200));
        table()->SetColorRef(96, RGB(200, 0, 0));
        click(kFill);
        type(kStart, QString::fromLatin1(start));
        type(kEnd, QString::fromLatin1(end));
        click(kFillApply);
        // -50 and 50 lead to entries 32 and 96. Entry 64 is halfway, so red is (0 + 200) / 2 =
        // 100, blue is (200 + 0) / 2 = 100 and green stays 0.
        EXPECT_EQ(table()->GetColorRef(64), RGB(100, 0, 100)) << start;
        // The ends and what lies outside keep their colours.
        EXPECT_EQ(table()->GetColorRef(31), RGB(62, 62, 62)) << start;
        // The default grey is entry * 255 / 127 cut to a whole number: 31 gives 62.2, hence 62,
        // and 97 gives 194.8, hence 194.
        EXPECT_EQ(table()->GetColorRef(97), RGB(194, 194, 194)) << start;
        // Applying the ramp unticks Fill and disables its edits, which is why the click at the top
        // of the next pass ticks it again.
        EXPECT_FALSE(byId<QCheckBox>(active(), kFill)->isChecked());
        EXPECT_FALSE(edit(kStart)->isEnabled());
    }
    // Ends outside -100 to 100 are refused with the edit's message.
    click(kFill);
    type(kStart, QStringLiteral("150"));
    click(kFillApply);
    EXPECT_EQ(messages.size(), 1);
}

TEST_F(TofdColourPage, TablesOfNoneAndOneEntryDoNotBreakThePage) {
    for (int n : {0, 1}) {
        table()->SetNumEntries(n);
        // The count was changed directly on the table, so the page is given the same table again
        // to take up the new slider range and label.
        page->SetColourTable(table());
        EXPECT_EQ(page->slider()->isEnabled(), n > 0) << n;
        // A single entry leaves no span between first and last to divide by; its label is 100.0%.
        // With no entry the label is empty.
        EXPECT_EQ(label(kAmplitude), n ? QStringLiteral("100.0%") : QString()) << n;
        click(kEdit);
        clickStrip(0);
        click(kFill);
        type(kStart, QStringLiteral("-100"));
        type(kEnd, QStringLiteral("100"));
        click(kFillApply);
        EXPECT_EQ(table()->GetNumEntries(), n);
        page->strip()->grab();
        // Setting the state, rather than clicking, leaves the box unticked whether or not the
        // apply already did so, and the next pass's click then ticks it.
        byId<QCheckBox>(active(), kFill)->setChecked(false);
    }
    EXPECT_EQ(colourTitles.size(), 2u) << "one entry: Edit and the strip open the dialog";
}

TEST_F(TofdColourPage, TheTableIsSavedAndLoadedThroughTheFileDialog) {
    const QString path = dir.filePath(QStringLiteral("tofd.pal"));
    chosen = path;
    click(kSave);
    // The saved file is read into a separate table, so the check does not depend on the page's own
    // loading.
    UTFn9 back;
    ASSERT_TRUE(ColourRules::readPalette(path, back));
    EXPECT_EQ(back.GetNumEntries(), 128);

    // A 64-entry palette: the slider follows the table's new count.
    UTFn9 half;
    half.SetGreyRamp(64);
    ASSERT_TRUE(ColourRules::writePalette(path, half));
    // The slider is left at 127, beyond the end of the 64 entries about to be loaded, so the load
    // has to bring it back to 63.
    page->slider()->setValue(127);
    click(kLoad);
    EXPECT_EQ(dialogs, (QStringList{QStringLiteral("Save Palette"), QStringLiteral("Load Palette")}));
    EXPECT_EQ(table()->GetNumEntries(), 64);
    // The table written to the file was not given this offset, so loading replaces the colours and
    // the count but keeps the offset the page's table had.
    EXPECT_EQ(table()->GetPaletteOffset(), 116);
    EXPECT_EQ(page->slider()->maximum(), 63);
    EXPECT_EQ(label(kAmplitude), QStringLiteral("100.0%"));

    QFile bad(dir.filePath(QStringLiteral("bad.pal")));
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    bad.write("not a palette");
    bad.close();
    chosen = bad.fileName();
    click(kLoad);
    EXPECT_EQ(messages, QStringList{QStringLiteral("Error loading palette or it is not compatible with current palette type")});
    // A failed load leaves the table as the last good one made it.
    EXPECT_EQ(table()->GetNumEntries(), 64);

    messages.clear();
    // The folder does not exist in the temporary directory, so the file cannot be created.
    chosen = dir.filePath(QStringLiteral("none/x.pal"));
    click(kSave);
    EXPECT_EQ(messages, QStringList{QStringLiteral("Error saving palette")});
}

TEST_F(TofdColourPage, PointingAtTheStripMovesTheSliderAndEnterOnTheSliderEdits) {
    QWidget* strip = page->strip();
    const QPointF at(96.5 * strip->width() / 128, strip->height() / 2);
    QMouseEvent move(QEvent::MouseMove, at, strip->mapToGlobal(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(strip, &move);
    EXPECT_EQ(page->slider()->value(), 96);
    // Moving without a button only selects the entry; opening the dialog takes a press, the Edit
    // button or Enter.
    EXPECT_TRUE(colourTitles.isEmpty());
    // A point of the page off the strip is no entry.
    EXPECT_EQ(page->GetIndex(CPoint(strip->geometry().left() - 1, strip->geometry().top())), -1);

    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(page->slider(), &enter);
    ASSERT_EQ(colourTitles.size(), 1);
    // Entry 96 stands for -100 + 200 * 96 / 127 = 51.2.
    EXPECT_EQ(colourTitles[0], QStringLiteral("Edit Colour of 51.2%"));
    EXPECT_EQ(table()->GetColorRef(96), RGB(255, 0, 0));
}
