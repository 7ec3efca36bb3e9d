// The batch dialogs' rules: names relative to the common folder, the Min/Max/Avg walk over a peak grid,
// and the batch-print list's renumbering and moves.
#include "batch/BatchRules.h"

#include "outside/corvat/UTFn4.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using namespace batch;

TEST(BatchRules, NamesAreShownRelativeToTheDeepestFolderHoldingThemAll) {
    QString common;
    QStringList names;
    // RelativeName may rewrite the entries already in names, so the new name is appended only
    // after it returns.
    const auto add = [&](const char* path) {
        const QString name = RelativeName(common, names, QString::fromUtf8(path));
        names << name;
        return name;
    };
    EXPECT_EQ(add("/a/b/x.scn"), "x.scn");
    EXPECT_EQ(common, "/a/b/");
    EXPECT_EQ(add("/a/b/w.scn"), "w.scn");
    // The file lies outside /a/b/, so the common folder climbs to /a/ and both earlier names gain
    // "b/".
    EXPECT_EQ(add("/a/c/y.scn"), "c/y.scn");
    EXPECT_EQ(common, "/a/");
    EXPECT_EQ(names, (QStringList{"b/x.scn", "b/w.scn", "c/y.scn"}));
    EXPECT_EQ(add("/d/z.scn"), "d/z.scn");
    EXPECT_EQ(common, "/");
    EXPECT_EQ(names, (QStringList{"a/b/x.scn", "a/b/w.scn", "a/c/y.scn", "d/z.scn"}));
    // Names are compared as they are: another letter case is another folder.
    common = "/A/";
    names = QStringList{"x.scn"};
    EXPECT_EQ(RelativeName(common, names, "/a/y.scn"), "a/y.scn");
    EXPECT_EQ(common, "/");
    EXPECT_EQ(names, QStringList{"A/x.scn"});
    // A prefix of a folder name is no common folder; the path is cleaned first.
    common = "/data/ab/";
    names = QStringList{"x.scn"};
    EXPECT_EQ(RelativeName(common, names, "/data/abc/./y.scn"), "abc/y.scn");
    EXPECT_EQ(common, "/data/");
    // An empty list takes the new file's folder afresh.
    names.clear();
    // common still holds /data/ here; the empty list is what makes it give way to /q/ instead of
    // climbing to the shared root.
    EXPECT_EQ(RelativeName(common, names, "/q/r.scn"), "r.scn");
    EXPECT_EQ(common, "/q/");
}

UTFn2 peak(float x, float y, float depth, uint8_t flags = PEAK_HIT) {
    UTFn2 p{};
    p.m_Flags = flags;
    p.m_PlateX = x;
    p.m_PlateY = y;
    p.m_Depth = depth;
    return p;
}

UTFn4 grid(float step = 1.0f) {
    UTFn4 g;
    g.m_XStart = 0;
    g.m_XEnd = 4;
    g.m_XStep = step;
    g.m_YStart = 0;
    g.m_YEnd = 2;
    g.m_YStep = 1;
    return g;
}

TEST(BatchRules, MinMaxAvgTakesEachCellsLeastGatedUnfilteredDepth) {
    UTFn4 g = grid();
    g.Add(peak(0.2f, 0, 5.0f));
    g.Add(peak(0.6f, 0, 3.0f)); // the cell's least: 3
    g.Add(peak(1.5f, 0, 9.0f));
    g.Add(peak(2.5f, 1, 1.0f, PEAK_HIT | PEAK_FILTERED)); // filtered out
    g.Add(peak(2.6f, 1, 0.5f, PEAK_NOSIGNAL));            // no gate hit
    g.Add(peak(2.7f, 1, 0.0f));                           // a depth of 0 is no reading
    g.Add(peak(3.5f, 1, 6.0f, PEAK_HIT2));
    MinMaxAvg r;
    // The cells' least depths are 3, 9 and 6; the cell from x = 2 has no usable peak. That gives
    // min 3, max 9 and average (3 + 9 + 6) / 3 = 6, where counting the 5.0 as well would give
    // 5.75.
    ASSERT_TRUE(ComputeMinMaxAvg(g, r));
    EXPECT_FLOAT_EQ(r.min, 3.0f);
    EXPECT_FLOAT_EQ(r.max, 9.0f);
    EXPECT_FLOAT_EQ(r.avg, 6.0f);
}

TEST(BatchRules, MinMaxAvgWithoutReadingsOrCellsIsNoPe) {
    MinMaxAvg r;
    UTFn4 empty = grid();
    EXPECT_FALSE(ComputeMinMaxAvg(empty, r));
    UTFn4 zeros = grid();
    zeros.Add(peak(0.5f, 0, 0.0f));
    zeros.Add(peak(1.5f, 0, 4.0f, PEAK_HIT | PEAK_FILTERED));
    EXPECT_FALSE(ComputeMinMaxAvg(zeros, r));
    // The one peak added below would be a valid reading, so the X step alone decides the result:
    // none of these values can divide the X range into cells.
    for (const float step : {0.0f, std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(), -1.0f}) {
        UTFn4 g = grid();
        g.Add(peak(0.5f, 0, 4.0f));
        g.m_XStep = step;
        EXPECT_FALSE(ComputeMinMaxAvg(g, r)) << step;
    }
}

// Each pair gives a row's page text and selection; the page lands in cells[1], which pagesOf reads
// back.
std::vector<PrintRow> rows(std::initializer_list<std::pair<const char*, bool>> pages) {
    std::vector<PrintRow> out;
    int i = 0;
    for (const auto& [page, selected] : pages)
        out.push_back({{QStringLiteral("/s/%1.scn").arg(i++), QString::fromUtf8(page), QString()}, selected});
    return out;
}

QStringList pagesOf(const std::vector<PrintRow>& list) {
    QStringList pages;
    for (const PrintRow& r : list)
        pages << r.cells[1];
    return pages;
}

TEST(BatchRules, RenumberingCountsOnFromTheFirstRowRenumbered) {
    // With rows selected, only those are renumbered: the first keeps its 7, the 3 becomes 8 and
    // the unselected rows stay.
    auto list = rows({{"1", false}, {"7", true}, {"3", true}, {"9", false}});
    RenumberPages(list);
    EXPECT_EQ(pagesOf(list), (QStringList{"1", "7", "8", "9"}));
    // With none selected every row takes part. The first keeps its text, but a 0 counts as page 1,
    // so the next rows become 2 and 3.
    list = rows({{"0", false}, {"5", false}, {"5", false}});
    RenumberPages(list);
    EXPECT_EQ(pagesOf(list), (QStringList{"0", "2", "3"}));
    // Text that is no number also counts as 1 and is left as it stands. The unselected 4 uses up
    // no number, so the last row gets 2.
    list = rows({{"x", true}, {"4", false}, {"4", true}});
    RenumberPages(list);
    EXPECT_EQ(pagesOf(list), (QStringList{"x", "4", "2"}));
}

TEST(BatchRules, SelectedRowsMoveOnePlaceAndTheEndsStay) {
    auto list = rows({{"1", true}, {"2", false}, {"3", false}});
    EXPECT_FALSE(MoveRows(list, -1));
    EXPECT_TRUE(MoveRows(list, +1));
    EXPECT_EQ(pagesOf(list), (QStringList{"2", "1", "3"}));
    EXPECT_TRUE(list[1].selected);
    list = rows({{"1", false}, {"2", true}, {"3", true}});
    // The 3 is at the end, so the whole move is refused, the 2 included; had the 2 passed it, the
    // next move would not end in 2, 3, 1.
    EXPECT_FALSE(MoveRows(list, +1));
    EXPECT_TRUE(MoveRows(list, -1));
    EXPECT_EQ(pagesOf(list), (QStringList{"2", "3", "1"}));
}

} // namespace
