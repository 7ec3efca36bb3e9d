// The batch-print file list's "path|page" lines: the running page number and the split at the last "|".
#include "batch/CBatchPrintList.h"
#include "batch/CDlgBatchPrint.h"

#include <gtest/gtest.h>

namespace {

TEST(CBatchPrintList, LinesCarryARunningPageNumberFromOne) {
    CDlgBatchPrint dialog;
    // The same path may be listed twice: the third call adds its own line with page 3 instead of
    // reusing page 1.
    EXPECT_TRUE(dialog.AddReportLine(QStringLiteral("/scans/a.scn")));
    EXPECT_TRUE(dialog.AddReportLine(QStringLiteral("/scans/b.scn")));
    EXPECT_TRUE(dialog.AddReportLine(QStringLiteral("/scans/a.scn")));
    EXPECT_EQ(dialog.GetList().GetLines(),
              (QStringList{"/scans/a.scn|1", "/scans/b.scn|2", "/scans/a.scn|3"}));
    EXPECT_EQ(dialog.GetList().GetNextPage(), 4);
    // A new dialog object counts from 1 again.
    CDlgBatchPrint other;
    other.AddReportLine(QStringLiteral("/x.scn"));
    EXPECT_EQ(other.GetList().GetLines(), QStringList{"/x.scn|1"});
}

TEST(CBatchPrintList, ALineSplitsAtItsLastBar) {
    // Bars inside folder or file names belong to the path, since just the last one separates the
    // page: "/a|b/c|d.scn|12" gives page "12". A line without a bar is all path, and a bar at the
    // end gives the same empty page.
    const struct {
        const char* line;
        const char* path;
        const char* page;
    } cases[] = {
        {"/a/b.scn|3", "/a/b.scn", "3"},
        {"/a|b/c|d.scn|12", "/a|b/c|d.scn", "12"},
        {"/a/b.scn", "/a/b.scn", ""},
        {"/a/b.scn|", "/a/b.scn", ""},
        {"", "", ""},
    };
    for (const auto& c : cases) {
        // Streaming the line into the check names the failing case.
        EXPECT_EQ(CBatchPrintList::PathOf(QString::fromUtf8(c.line)), QString::fromUtf8(c.path)) << c.line;
        EXPECT_EQ(CBatchPrintList::PageOf(QString::fromUtf8(c.line)), QString::fromUtf8(c.page)) << c.line;
    }
}

} // namespace
