// The thumbnail browser's rules: the folder's order, the log line and outcome of a file, the grid of
// cells and the point under the mouse, the shared colour list.
#include "shell/BrowseRules.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using namespace browse;

TEST(BrowseRules, TheFolderIsListedWholeInNameOrder) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The names are created out of order, and two differ only in case, so the test needs a file
    // system that tells A.scn from a.scn.
    for (const char* name : {"b.scn", "A.scn", "a.scn", "notes", ".hidden", "c.set"})
        QFile(dir.filePath(QString::fromLatin1(name))).open(QIODevice::WriteOnly);
    ASSERT_TRUE(QDir(dir.path()).mkdir("sub"));
    // The order is by character code: dots, then capitals, then small letters. The folder "sub" is
    // sorted among the files, not grouped apart.
    EXPECT_EQ(ListFolder(dir.path()),
              (QStringList{".", "..", ".hidden", "A.scn", "a.scn", "b.scn", "c.set", "notes", "sub"}));
    QTemporaryDir empty;
    EXPECT_EQ(ListFolder(empty.path()), (QStringList{".", ".."}));
    // A missing folder gives no entries at all, whereas an empty one still gives its two dot
    // entries.
    EXPECT_TRUE(ListFolder(dir.filePath("missing")).isEmpty());
    EXPECT_TRUE(ListFolder(QString()).isEmpty());
}

TEST(BrowseRules, ALoadMessageGivesTheOutcomeAndTheLogStatus) {
    const struct {
        const char* message;
        Outcome outcome;
        const char* status;
    } cases[] = {
        {nullptr, Outcome::Loaded, "Ok"},
        {"Error - detail", Outcome::Error, "Error"},
        {"File not supported - old version", Outcome::Unsupported, "File not supported"},
        {" - starts with the separator", Outcome::Error, " - starts with the separator"},
        {"Read error", Outcome::Error, "Read error"},
        {"a - b - c", Outcome::Error, "a"},
    };
    // The status is the text before the first " - ", so "a - b - c" gives "a". A separator at the
    // very start does not cut, which keeps the status from being empty.
    for (const auto& c : cases) {
        EXPECT_EQ(Classify(c.message), c.outcome) << (c.message ? c.message : "none");
        EXPECT_EQ(LogStatus(c.message), QString::fromUtf8(c.status)) << (c.message ? c.message : "none");
    }
}

TEST(BrowseRules, LogNamesArePaddedTo44AndLongerOnesKeptWhole) {
    const QString ten(10, QLatin1Char('n'));
    const QString fifty(50, QLatin1Char('l'));
    // Ten characters and 34 spaces make 44; one more space always separates name and status.
    EXPECT_EQ(LogLine(ten, QStringLiteral("Ok")), ten + QString(34, QLatin1Char(' ')) + QStringLiteral(" Ok\n"));
    EXPECT_EQ(LogLine(fifty, QStringLiteral("Error")), fifty + QStringLiteral(" Error\n"));
}

TEST(BrowseRules, CellsFillRowsAndAPointFindsItsItem) {
    // 640 / 150 leaves four whole columns. The count never falls below one, even at width 0, while
    // rows round up: 9 items in 4 columns need 3.
    EXPECT_EQ(Columns(640, 150), 4);
    EXPECT_EQ(Columns(100, 150), 1);
    EXPECT_EQ(Columns(0, 150), 1);
    EXPECT_EQ(Rows(9, 4), 3);
    EXPECT_EQ(Rows(8, 4), 2);
    EXPECT_EQ(Rows(0, 4), 0);
    const struct {
        QPoint point;
        int scrollY;
        int index;
    } cases[] = {
        {{0, 0}, 0, 0},        {{149, 179}, 0, 0},   {{150, 0}, 0, 1},    {{599, 0}, 0, 3},
        {{600, 0}, 0, -1},     {{0, 180}, 0, 4},     {{0, 0}, 180, 4},    {{160, 10}, 360, 9},
        {{310, 370}, 0, -1},   {{-1, 0}, 0, -1},
    };
    // With ten items, (160, 10) scrolled by 360 lies in row 2, column 1: 2 * 4 + 1 = 9, the last
    // item. One column further would be 10, so it gives -1. At x = 600 the point is right of the
    // fourth column and must not run on into the next row.
    for (const auto& c : cases)
        EXPECT_EQ(HitTest(c.point, c.scrollY, 150, 180, 4, 10), c.index)
            << c.point.x() << "," << c.point.y() << " scrolled " << c.scrollY;
}

TEST(BrowseRules, ThePaletteTakesEachColourOnceUpToItsLimit) {
    std::vector<PaletteEntry> palette;
    RGBQUAD table[4];
    table[0].rgbRed = 1;
    table[1].rgbGreen = 2;
    table[2].rgbRed = 1; // the same as the first
    table[3].rgbBlue = 3;
    MergePalette(palette, table, 4);
    ASSERT_EQ(palette.size(), 3u);
    EXPECT_EQ(palette[0], (PaletteEntry{1, 0, 0, 0}));
    EXPECT_EQ(palette[2], (PaletteEntry{0, 0, 3, 0}));
    // Merging the same table again adds nothing: colours are compared with the whole palette, not
    // just within one table.
    MergePalette(palette, table, 4);
    EXPECT_EQ(palette.size(), 3u);
    std::vector<RGBQUAD> many(256);
    // Each block offers 256 new colours. Blue starts at 10, apart from the three colours already
    // held, and rises to 11 at block 256, where green wraps to 0.
    for (int block = 0; block < 300 && palette.size() < kMaxPaletteEntries; ++block) {
        for (int i = 0; i < 256; ++i) {
            many[size_t(i)].rgbRed = BYTE(i);
            many[size_t(i)].rgbGreen = BYTE(block);
            many[size_t(i)].rgbBlue = BYTE(block >> 8) + 10;
        }
        MergePalette(palette, many.data(), 256);
    }
    // The size grows from 3 in steps of 256, so a merge may reach the limit partway through a
    // table and must stop there.
    EXPECT_EQ(palette.size(), kMaxPaletteEntries);
}

} // namespace
