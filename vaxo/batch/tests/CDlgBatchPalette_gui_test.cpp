// The Colour Palette batch step over pulse-echo scans made by the test: a palette file with a depth
// table only ticks Depth alone and changes only the depth tables; a source without tables starts
// nothing.
#include "batch/CDlgBatchPalette.h"

#include "shell/tests/OfflineAppTest.h"

#include "setora/pages/CCfgColourPage.h"
#include "shell/CVAXODoc.h"

#include <QCheckBox>

#include <gtest/gtest.h>

namespace {

class CDlgBatchPaletteTest : public OfflineAppTest {
protected:
    QString scan(const char* name) {
        CVAXODoc doc;
        doc.GetUTContext()->SetupDefaults(UT_PULSE_ECHO);
        EXPECT_TRUE(doc.SaveFile(path(name)));
        return path(name);
    }
    static CUTContext contextOf(const QString& file) {
        CVAXODoc doc;
        EXPECT_EQ(doc.LoadFile(file, TRUE, FALSE), nullptr);
        return *doc.GetUTContext();
    }
};

TEST_F(CDlgBatchPaletteTest, APaletteFileWithOnlyADepthTableChangesOnlyTheDepthTables) {
    const QString a = scan("a.scn");
    const QString b = scan("b.scn");
    CUTContext original = contextOf(a);
    ASSERT_GT(original.GetDepthColourTable()->GetNumEntries(), 1);
    // A depth palette of the scans' size in other colours.
    UTFn9 depth = *original.GetDepthColourTable();
    for (int i = 0; i < depth.GetNumEntries(); ++i)
        depth.SetColorRef(i, RGB(10 * i, 200, 7));
    const QString pal = path("depth.pal");
    ASSERT_TRUE(CCfgColourPage::SavePalette(pal, &depth));

    CDlgBatchPalette dlg;
    dlg.OnInitDialog();
    dlg.AddFiles({a});
    dlg.AddFiles({b});
    dlg.SetSource(pal);
    // The operator's own ticks of Depth and Amplitude give way to what the source holds.
    dlg.findChild<QCheckBox*>(QString(), Qt::FindChildrenRecursively)->setChecked(false);
    dlg.OnProcess();
    ASSERT_TRUE(dlg.IsRunning());
    EXPECT_TRUE(dlg.IsDepth());
    EXPECT_FALSE(dlg.IsAmplitude());
    ASSERT_TRUE(waitUntil([&] { return !dlg.IsRunning(); }, 10000));
    EXPECT_EQ(dlg.GetStatus(0), QStringLiteral("Ok"));
    EXPECT_EQ(dlg.GetStatus(1), QStringLiteral("Ok"));
    for (const QString& file : {a, b}) {
        CUTContext changed = contextOf(file);
        const UTFn9& d = *changed.GetDepthColourTable();
        ASSERT_EQ(d.GetNumEntries(), depth.GetNumEntries());
        for (int i = 0; i < d.GetNumEntries(); ++i)
            EXPECT_EQ(d.GetColorRef(i), depth.GetColorRef(i)) << i;
        EXPECT_EQ(d.GetPaletteOffset(), original.GetDepthColourTable()->GetPaletteOffset());
        EXPECT_EQ(changed.GetAmpColourTable()->Compare(*original.GetAmpColourTable()), 0);
    }
}

TEST_F(CDlgBatchPaletteTest, ASourceWithoutPalettesStartsNothing) {
    const QString a = scan("a.scn");
    CDlgBatchPalette dlg;
    dlg.OnInitDialog();
    dlg.AddFiles({a});
    QFile(path("empty.pal")).open(QIODevice::WriteOnly);
    dlg.SetSource(path("empty.pal"));
    clearMessageBoxCalls();
    dlg.OnProcess();
    EXPECT_FALSE(dlg.IsRunning());
    ASSERT_EQ(messageBoxCalls().size(), 1u);
    EXPECT_EQ(messageBoxCalls()[0].text, QStringLiteral("Invalid Palette File"));
    // A missing scan as the source: its load error, and nothing starts.
    clearMessageBoxCalls();
    dlg.SetSource(path("none.scn"));
    dlg.OnProcess();
    EXPECT_FALSE(dlg.IsRunning());
    EXPECT_EQ(messageBoxCalls().size(), 1u);
}

} // namespace
