// The colour page on a real context in a modeless sheet: loading and applying entries, the falling-value
// message shown once, fills and Auto, the no-signal colour from the colour dialog, and palette files saved
// and loaded through the file dialog, the legacy file converted once the operator agrees.
#include "PageHost.h"

#include "setora/pages/CCfgColourPage.h"
#include "setora/pages/CCfgColourRules.h"
#include "setora/controls/CfgHelpText.h"

#include "outside/widgora/CColorButton.h"
#include "outside/widgora/CDlgCustomColor.h"
#include "platform/FileDialog.h"

#include <QFile>
#include <QTemporaryDir>

namespace {

// kColour1 and kValue1 are the first ids of two runs with one control per entry. The tests add an
// index from 0, so kValue1 + 31 is the value of entry 32.
enum : int {
    kPalette = 11643,
    kEntries = 11661,
    kNoSignal = 12067,
    kColour1 = 11610,
    kValue1 = 11714,
    kStartIndex = 12139,
    kEndIndex = 12140,
    kStartValue = 12142,
    kEndValue = 12141,
    kValueFill = 11665,
    kColourFill = 11664,
    kFillApply = 12143,
    kSave = 11967,
    kLoad = 11968,
    kAuto = 11969,
};

class ColourPage : public PageHost {
protected:
    void SetUp() override {
        PageHost::SetUp();
        // Answers in place of the file dialog: it notes the title, then returns the path in
        // chosen. An empty chosen acts as a cancelled dialog.
        setFileDialogResponder([this](FileDialogCall& call) {
            dialogs << call.title;
            if (chosen.isEmpty())
                return false;
            call.fileName = chosen;
            return true;
        });
        page = new CCfgColourPage;
        open({page});
    }
    void TearDown() override {
        // The responders outlive the test, and the file one captures this fixture, so both are
        // cleared before the fixture goes.
        setFileDialogResponder({});
        CDlgCustomColor::setResponder({});
        PageHost::TearDown();
    }
    UTFn9* depth() { return ctx()->GetDepthColourTable(); }
    UTFn9* amp() { return ctx()->GetAmpColourTable(); }
    void writeFile(const QString& path, const QByteArray& bytes) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The file is closed, and so fully written, when f leaves scope; a load that follows sees
        // all the bytes.
        f.write(bytes);
    }
    void load(const QString& path) {
        chosen = path;
        click(kLoad);
    }

    CCfgColourPage* page = nullptr;
    QTemporaryDir dir;
    QString chosen;
    QStringList dialogs;
};

} // namespace

TEST_F(ColourPage, OpensOnTheDepthPaletteAndRaisedEntriesTakeTheLastValue) {
    ASSERT_EQ(page->GetPalKind(), ColourRules::KindDepthMm);
    EXPECT_EQ(page->GetPalette(), depth());
    EXPECT_EQ(depth()->GetKind(), UTFn9::kDepthKind);
    ASSERT_EQ(depth()->GetNumEntries(), 32);
    EXPECT_EQ(text(kEntries), QStringLiteral("32"));
    EXPECT_EQ(text(kValue1 + 31), QStringLiteral("%1 mm").arg(double(depth()->GetValue(31)), 0, 'f', 1));

    // Eight entries applied, then ten: entries 9 and 10 start from entry 8.
    type(kEntries, QStringLiteral("8"));
    apply();
    ASSERT_EQ(depth()->GetNumEntries(), 8);
    // Index 8 is the ninth entry, the first past the eight now held. The enabled state is read
    // from the box two levels above the edit field.
    EXPECT_FALSE(edit(kValue1 + 8)->parentWidget()->parentWidget()->isEnabled());
    const float eighth = depth()->GetValue(7);
    type(kEntries, QStringLiteral("10"));
    apply();
    ASSERT_EQ(depth()->GetNumEntries(), 10);
    EXPECT_EQ(depth()->GetValue(8), eighth);
    EXPECT_EQ(depth()->GetValue(9), eighth);
    EXPECT_EQ(text(kValue1 + 9), text(kValue1 + 7));
    EXPECT_TRUE(messages.isEmpty()) << messages.join('|').toStdString();

    // The amplitude palette in percent.
    chooseIndex(kPalette, 0);
    // Choosing another palette switches the page at once, without an apply.
    EXPECT_EQ(page->GetPalKind(), ColourRules::KindAmplitude);
    EXPECT_EQ(page->GetPalette(), amp());
    EXPECT_TRUE(text(kValue1).endsWith(QStringLiteral("%")));
    EXPECT_FALSE(byId<QAbstractButton>(active(), kAuto)->isEnabled());
}

TEST_F(ColourPage, FallingValuesAreRefusedWithOneMessagePerContent) {
    // A copy, because the page works on the very table that depth() returns.
    const UTFn9 before = *depth();
    type(kValue1 + 2, QStringLiteral("0.5"));
    apply();
    // The same content is refused again but silently, which is why one message is expected after
    // two applies.
    apply();
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].startsWith(QStringLiteral("Please enter the points so that the ranges are ascending!")));
    // The message names the pair at fault: entry 3 with 0.5 mm lies below entry 2.
    EXPECT_TRUE(messages[0].contains(QStringLiteral("Points #2 (")) && messages[0].contains(QStringLiteral("#3 (0.5mm)")))
        << messages[0].toStdString();
    EXPECT_EQ(depth()->Compare(before), 0);
    // Other content warns again.
    type(kValue1 + 2, QStringLiteral("0.4"));
    apply();
    EXPECT_EQ(messages.size(), 2);
}

TEST_F(ColourPage, FillsAndAutoWorkOnTheEntriesHeld) {
    // Value fill over every entry from 10 to 320 mm, the indexes given in reverse order.
    click(kValueFill);
    EXPECT_EQ(page->GetFillMode(), UINT(kValueFill));
    EXPECT_TRUE(edit(kStartValue)->parentWidget()->isEnabled());
    EXPECT_EQ(text(kEndIndex), QStringLiteral("32"));
    type(kStartIndex, QStringLiteral("32"));
    type(kEndIndex, QStringLiteral("1"));
    type(kStartValue, QStringLiteral("10"));
    type(kEndValue, QStringLiteral("320"));
    click(kFillApply);
    // Applying a fill also leaves the fill mode, so the mode reads 0 again.
    EXPECT_EQ(page->GetFillMode(), 0u);
    // The 31 steps from 10 to 320 are 10 mm each, so entry 2 gets 20. The reversed indexes are put
    // in order first; otherwise entry 1 would get 320.
    EXPECT_FLOAT_EQ(depth()->GetValue(0), 10.0f);
    EXPECT_FLOAT_EQ(depth()->GetValue(1), 20.0f);
    EXPECT_FLOAT_EQ(depth()->GetValue(31), 320.0f);
    EXPECT_EQ(text(kValue1 + 31), QStringLiteral("320.0 mm"));

    // Colour fill between entries 1 and 3, an end index past the entries held is kept to them.
    depth()->SetColorRef(0, RGB(0, 0, 0));
    depth()->SetColorRef(31, RGB(200, 100, 0));
    // The table was changed behind the page's back, so the page must read it again before the fill
    // uses the new end colours.
    page->LoadContext();
    click(kColourFill);
    EXPECT_FALSE(edit(kStartValue)->parentWidget()->isEnabled());
    type(kStartIndex, QStringLiteral("1"));
    type(kEndIndex, QStringLiteral("99"));
    click(kFillApply);
    // End index 99 is cut to 32, so index 16 lies 16/31 of the way: 200 * 16 / 31 = 103.2 gives
    // 103 and 100 * 16 / 31 = 51.6 gives 52.
    EXPECT_EQ(depth()->GetColorRef(16), RGB(103, 52, 0));

    // Auto spreads the values over the gates, shallowest start to deepest end.
    float lo = 0, hi = 0;
    // The limits are asked of the context and not written down, so the test does not depend on
    // where the set-up places its gates.
    ASSERT_TRUE(ctx()->GetMinMaxPeakGate(&lo, &hi, FALSE, 0));
    click(kAuto);
    EXPECT_FLOAT_EQ(depth()->GetValue(0), lo);
    EXPECT_FLOAT_EQ(depth()->GetValue(31), hi);
    apply();
    EXPECT_TRUE(messages.isEmpty()) << messages.join('|').toStdString();

    // An empty palette: fills and Auto do nothing.
    depth()->SetNumEntries(0);
    page->LoadContext();
    EXPECT_EQ(text(kEntries), QStringLiteral("0"));
    click(kValueFill);
    click(kFillApply);
    click(kAuto);
    apply();
    EXPECT_EQ(depth()->GetNumEntries(), 0);
}

TEST_F(ColourPage, TheNoSignalColourComesFromTheColourDialog) {
    CDlgCustomColor::setResponder([](ColourDialogCall& call) {
        call.colour = RGB(12, 34, 56);
        return true;
    });
    // The one responder answers both buttons. The no-signal colour goes to entry 0 of the type
    // colour table, the other to entry 3 of the depth palette.
    click(kNoSignal);
    click(kColour1 + 3);
    apply();
    EXPECT_EQ(ctx()->GetTypeColourTable()->GetColorRef(0), RGB(12, 34, 56));
    EXPECT_EQ(depth()->GetColorRef(3), RGB(12, 34, 56));
}

TEST_F(ColourPage, AContextTableOfMoreThan32EntriesIsShownAndSavedAs32) {
    // Colours and values are separate vectors and have to be resized together to keep one of each
    // per entry.
    depth()->m_Colours.resize(40, RGB(1, 1, 1));
    depth()->m_Values.resize(40, 1000.0f);
    page->LoadContext();
    EXPECT_EQ(text(kEntries), QStringLiteral("32"));
    apply();
    // The page holds 32 entries, so an apply cuts the table in the context as well and its last
    // eight entries are lost.
    EXPECT_EQ(depth()->GetNumEntries(), 32);
}

TEST_F(ColourPage, PalettesAreSavedAndLoadedThroughTheFileDialog) {
    const QString saved = dir.filePath(QStringLiteral("depth.pal"));
    chosen = saved;
    click(kSave);
    ASSERT_EQ(dialogs, QStringList{QStringLiteral("Save Palette")});
    const UTFn9 original = *depth();
    QFile f(saved);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The saved file must match paletteBytes byte for byte; the same function builds the files
    // loaded below.
    EXPECT_EQ(f.readAll(), ColourRules::paletteBytes(original));

    struct Case {
        const char* what;
        QByteArray bytes;
        bool loads;
    };
    UTFn9 ten = original, forty, amplitude = original;
    ten.SetNumEntries(10);
    forty.SetNumEntries(40);
    // Rising values, so that a falling order cannot be the reason this palette is refused.
    for (int i = 0; i < 40; ++i)
        forty.SetValue(i, float(i));
    amplitude.SetKind(UTFn9::kAmpKind);
    for (const Case& c : {Case{"ten entries", ColourRules::paletteBytes(ten), true},
                          Case{"forty entries", ColourRules::paletteBytes(forty), false},
                          Case{"an amplitude palette", ColourRules::paletteBytes(amplitude), false},
                          Case{"not a palette", QByteArray("hello"), false}}) {
        messages.clear();
        // Starting each case from 3 entries keeps the outcomes apart: 10 after a load, still 3
        // after a refusal.
        depth()->SetNumEntries(3);
        const UTFn9 before = *depth();
        writeFile(dir.filePath(QStringLiteral("in.pal")), c.bytes);
        load(dir.filePath(QStringLiteral("in.pal")));
        if (c.loads) {
            EXPECT_TRUE(messages.isEmpty()) << c.what;
            EXPECT_EQ(depth()->GetNumEntries(), 10) << c.what;
            EXPECT_EQ(depth()->GetKind(), UTFn9::kDepthKind) << c.what;
            EXPECT_EQ(text(kEntries), QStringLiteral("10")) << c.what;
        } else {
            EXPECT_EQ(messages, QStringList{QStringLiteral("Error loading palette or not compatible with current palette type")}) << c.what;
            // A refused file must leave the table wholly as it was, not partly filled.
            EXPECT_EQ(depth()->Compare(before), 0) << c.what;
        }
    }

    // A failed save says so.
    messages.clear();
    // The folder does not exist, so the file cannot be created.
    chosen = dir.filePath(QStringLiteral("no/such/folder/x.pal"));
    click(kSave);
    EXPECT_EQ(messages, QStringList{QStringLiteral("Error saving palette")});
}

TEST_F(ColourPage, TheLegacyFileLoadsAsColoursOnlyWhenTheOperatorAgrees) {
    // The old format is 128 colours of three bytes, 384 in all, with no values.
    QByteArray legacy(384, '\0');
    for (int i = 0; i < 128; ++i) {
        // Red rises from 0 to 63 in steps of two colours. The load adds up groups of four: the
        // last group gives 62 + 62 + 63 + 63 = 250, the first 0 + 0 + 1 + 1 = 2, and the constant
        // 10 gives 40.
        legacy[3 * i] = char(i / 2);
        legacy[3 * i + 1] = char(10);
        legacy[3 * i + 2] = char(10);
    }
    const QString path = dir.filePath(QStringLiteral("old.pal"));
    writeFile(path, legacy);
    const UTFn9 before = *depth();

    answer = IDNO;
    load(path);
    ASSERT_EQ(messages, QStringList{QStringLiteral("The palette only contains colours\n\nDo you wish to load anyway?")});
    EXPECT_EQ(depth()->Compare(before), 0);

    answer = IDYES;
    load(path);
    // The second message is the same question asked again; agreeing brings no error message.
    EXPECT_EQ(messages.size(), 2);
    ASSERT_EQ(depth()->GetNumEntries(), 32);
    EXPECT_EQ(depth()->GetKind(), UTFn9::kDepthKind);
    // Reversed: the reddest group comes first; the values stay.
    EXPECT_EQ(depth()->GetColorRef(0), RGB(250, 40, 40));
    EXPECT_EQ(depth()->GetColorRef(31), RGB(2, 40, 40));
    for (int i = 0; i < 32; ++i)
        EXPECT_EQ(depth()->GetValue(i), before.GetValue(i));
    // The colour buttons follow the load by themselves; the test does not reload the page.
    EXPECT_EQ(byId<CColorButton>(active(), kColour1)->GetColor(), RGB(250, 40, 40));
}

TEST_F(ColourPage, LeavingThePageForgetsTheLastWarningAndRowsHaveTheirOwnHelp) {
    type(kValue1 + 2, QStringLiteral("0.5"));
    apply();
    apply();
    ASSERT_EQ(messages.size(), 1);
    // False means the page refuses to be left while its values fall.
    EXPECT_FALSE(page->OnKillActive());
    EXPECT_EQ(messages.size(), 2) << "leaving forgets the warning, so it is shown again";
    // The warning shown on leaving is remembered in its turn, so this apply with the same content
    // stays silent.
    apply();
    EXPECT_EQ(messages.size(), 2);

    QString status;
    Cfg::setStatusSink([&status](const QString& text) { status = text; });
    EXPECT_TRUE(page->SetHelpText(kColour1 + 4));
    // Help texts count points from 1, so offset 4 is point 5.
    EXPECT_EQ(status, QStringLiteral("Select the colour for point #5"));
    EXPECT_TRUE(page->SetHelpText(kValue1 + 31));
    EXPECT_EQ(status, QStringLiteral("Enter the value for point #32"));
    // Auto is not one of the entry rows, so the page declines it; its text comes from the general
    // help table.
    EXPECT_FALSE(page->SetHelpText(kAuto));
    EXPECT_EQ(Cfg::helpLineText(kAuto),
              QStringLiteral("Click to set the palette start & end values to cover gates in channel(s)"));
    // The sink holds a reference to the local status and must be removed before that goes out of
    // scope.
    Cfg::setStatusSink({});
}
