// The report pages' shared loop, progress texts and the start-anew mark.
#include "CReportHelper.h"

#include <gtest/gtest.h>

#include <QStringList>

#include <vector>

namespace {

// One call as the loop made it. Keeping the calls in order lets a test check their count as well
// as their arguments.
struct Call {
    int pageNumber;
    int page;
};

// A page writer over a scan of `pages` pages: page k > pages writes nothing and sends nothing;
// failAt answers "ERROR!" on that page.
CReportHelper::PageWriter scanOf(int pages, int failAt, std::vector<Call>& calls) {
    // The vector is captured by reference and must outlive the writer. The two numbers are copied,
    // since scanOf has returned by the time the loop calls the writer.
    return [=, &calls](const QString&, int pageNumber, int page) {
        calls.push_back({pageNumber, page});
        // Running past the end answers false without a status, while a real failure sends "ERROR!"
        // first. Pages 0 and 1 exist in every scan, so they skip this exit.
        if (page > pages && page > 1)
            return false;
        CReportHelper::SendStatusToBatchPrint("Create", page);
        // A report that is not split is written as page 0, so failAt 1 has to match page 0 as
        // well.
        if (failAt > 0 && (page == failAt || (failAt == 1 && page == 0))) {
            CReportHelper::SendStatusToBatchPrint("ERROR!", page);
            return false;
        }
        CReportHelper::SendStatusToBatchPrint("Ok", page);
        return true;
    };
}

TEST(ReportHelper, ReportLoopTellsFailureFromTheEndOfASplit) {
    struct Case {
        const char* name;
        bool split;
        int pages;
        int failAt;
        bool failed;
        int calls;
    };
    // A split count includes the call that finds the end: three pages give calls for pages 1, 2, 3
    // and 4. A failure stops the loop at the failing page, so failing on page 2 gives two calls.
    const Case cases[] = {
        {"one page, not split", false, 1, 0, false, 1},
        {"not split, failed", false, 1, 1, true, 1},
        {"split scan that fits one view", true, 1, 0, false, 2},
        {"split, three pages", true, 3, 0, false, 4},
        {"split, page 1 fails", true, 3, 1, true, 1},
        {"split, page 2 fails", true, 3, 2, true, 2},
    };
    for (const Case& c : cases) {
        std::vector<Call> calls;
        EXPECT_EQ(CReportHelper::RunReportPages(QStringLiteral("/tmp/r.rtf"), c.split, 7,
                                                scanOf(c.pages, c.failAt, calls)),
                  c.failed)
            << c.name;
        ASSERT_EQ(int(calls.size()), c.calls) << c.name;
        for (size_t i = 0; i < calls.size(); ++i) {
            EXPECT_EQ(calls[i].pageNumber, 7) << c.name;
            // Split pages count from 1, so call i is page i + 1; an unsplit report gets page 0.
            EXPECT_EQ(calls[i].page, c.split ? int(i) + 1 : 0) << c.name;
        }
    }
}

TEST(ReportHelper, FirstPageOfACommandLineReportStartsANewFile) {
    std::vector<bool> overwrite;
    auto writer = [&](const QString& path, int, int page) {
        overwrite.push_back(CReportHelper::TakeOverwrite(path));
        return page < 3;
    };
    // Page 3 answers false, which ends the split without counting as a failure, so three calls are
    // recorded and only the first may take the mark.
    EXPECT_FALSE(CReportHelper::RunReportPages(QStringLiteral("/tmp/x/../r2.rtf"), true, 0, writer));
    EXPECT_EQ(overwrite, (std::vector<bool>{true, false, false}));
    // This spelling names the same file as the path with "x/.." above.
    EXPECT_FALSE(CReportHelper::TakeOverwrite(QStringLiteral("/tmp/r2.rtf"))) << "no mark left behind";

    // A failed first page leaves no mark either.
    EXPECT_TRUE(CReportHelper::RunReportPages(QStringLiteral("/tmp/r3.rtf"), true, 0,
                                              [](const QString&, int, int) { return false; }));
    EXPECT_FALSE(CReportHelper::TakeOverwrite(QStringLiteral("/tmp/r3.rtf")));
}

TEST(ReportHelper, ProgressReachesTheInstalledReceiverOnly) {
    QStringList seen;
    CReportHelper::SendStatusToBatchPrint("Create", 1); // no receiver: nothing happens
    CReportHelper::SetStatusReceiver(
        [&](const QString& text, int page) { seen << QStringLiteral("%1 %2").arg(text).arg(page); });
    CReportHelper::SendStatusToBatchPrint("Header", 2);
    CReportHelper::SendStatusToBatchPrint("ERROR!", 3);
    // The receiver refers to the local list, so it must be removed before the list goes out of
    // scope.
    CReportHelper::SetStatusReceiver({});
    CReportHelper::SendStatusToBatchPrint("Ok", 4);
    EXPECT_EQ(seen, (QStringList{QStringLiteral("Header 2"), QStringLiteral("ERROR! 3")}));
    // The last status is kept even when no receiver is installed.
    EXPECT_EQ(CReportHelper::LastStatus(), QStringLiteral("Ok"));
}

} // namespace
