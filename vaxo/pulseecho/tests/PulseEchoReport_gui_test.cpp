// Printed and RTF report pages of pulse-echo scans that the program's own writer saved, opened in
// the main program offscreen: paging over a long scan, the command-line report loop with its exit
// code, the progress texts, printing to PDF and the preview's tabs.
#include "PeMainProgramFixture.h"
#include "PeakFixture.h"
#include "pulseecho/CPulseEchoDoc.h"
#include "pulseecho/CPulseEchoView.h"
#include "pulseecho/PePrintRules.h"

#include "shell/CMainFrame.h"
#include "shell/CVAXOApp.h"

#include "outside/corvat/CUTContext.h"
#include "outside/docuvo/CReportHelper.h"
#include "platform/ChildFrame.h"
#include "platform/PrintDialog.h"
#include "platform/PrintInfo.h"
#include "platform/PrintLoop.h"
#include "platform/Profile.h"
#include "testsupport/QtTestSupport.h"

#include <QFile>
#include <QMdiArea>
#include <QPdfWriter>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>

namespace {

// A corrosion map of 4 columns by rows rows, a peak on every row; a display block when given.
bool writeLongScan(const QString& path, int rows, const PEDISPLAYINFO* display = nullptr) {
    CVAXODoc doc;
    CUTContext& context = *doc.GetUTContext();
    context.SetupDefaults(UT_CORR_ENC);
    UTFn4& g = *doc.GetPeaks();
    g.m_XEnd = 4.0f;
    g.m_YEnd = float(rows);
    // Row 5, for example, gets its peak in column 1 at depth 7; the depths run from 2 to 11 and
    // start again.
    for (int r = 0; r < rows; ++r)
        if (!g.Add(placedPeak(1, float(r % 4), float(r), 2.0f + float(r % 10), 60)))
            return false;
    // The block is stored as the struct's raw bytes, so whoever reads it must use the same layout.
    if (display)
        context.SetAnalysisInfo(1001, QByteArray(reinterpret_cast<const char*>(display), sizeof *display));
    return doc.SaveFile(path);
}

// Adds a log of progress texts to the main-program fixture, which supplies the application, the
// frame and the temporary folder. Tests may put their own receiver in place of this one.
class PulseEchoReport : public PeMainProgram {
protected:
    void SetUp() override {
        PeMainProgram::SetUp();
        // The receiver is static and captures the fixture, so it must not outlive it. Entries read
        // page first, as in "1 Create".
        CReportHelper::SetStatusReceiver(
            [this](const QString& text, int page) { texts << QStringLiteral("%1 %2").arg(page).arg(text); });
    }
    void TearDown() override {
        // Also drops a receiver that a test installed itself and that refers to that test's
        // finished local variables.
        CReportHelper::SetStatusReceiver({});
        PeMainProgram::TearDown();
    }
    // A file that cannot be opened gives an empty array, so the picture counts fail as 0 instead
    // of crashing.
    QByteArray report(const QString& path) {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    QStringList texts;
};

TEST(PePrintRules, StripsPlotAndPanesOnThePage) {
    // Printing, y upwards: the page from 0 down to -1000.
    const CRect page(0, 0, 800, -1000);
    // Each strip moves the limit by 50: 40 for the strip and 10 for the gap. With both, the
    // amplitude strip also covers the gap above the depth strip, from -960 to -910, and is
    // therefore 50 high.
    peprint::Strips both = peprint::strips(page, true, true, true);
    EXPECT_EQ(both.depth, CRect(0, -960, 800, -1000));
    EXPECT_EQ(both.amp, CRect(0, -910, 800, -960)) << "directly above the depth strip";
    EXPECT_EQ(both.limit, -900) << "the picture ends one strip higher";
    peprint::Strips amp = peprint::strips(page, false, true, true);
    EXPECT_EQ(amp.amp, CRect(0, -960, 800, -1000));
    EXPECT_EQ(amp.limit, -950);
    EXPECT_EQ(peprint::strips(page, false, false, true).limit, -1000);
    // A report picture, y downwards.
    peprint::Strips down = peprint::strips(CRect(0, 0, 600, 900), true, true, false);
    // The same distances with the sign turned: 900 - 40 = 860, then 860 - 50 = 810, and the limit
    // another 10 higher on the page at 800.
    EXPECT_EQ(down.depth, CRect(0, 860, 600, 900));
    EXPECT_EQ(down.amp, CRect(0, 810, 600, 860));
    EXPECT_EQ(down.limit, 800);

    // With both panes the plot keeps two thirds each way: 600 of 900 across and 400 of 600 down.
    // The panes start 10 beyond its edges and run to the given limit.
    const CRect plot = peprint::splitPlot(CRect(0, -100, 900, -700), true, true);
    EXPECT_EQ(plot, CRect(0, -100, 600, -500));
    EXPECT_EQ(peprint::horzPaneRect(plot, -900, true), CRect(0, -510, 600, -900));
    EXPECT_EQ(peprint::horzPaneRect(CRect(0, 0, 600, 400), 800, false), CRect(0, 410, 600, 800));
    EXPECT_EQ(peprint::vertPaneRect(plot, 900), CRect(610, -100, 900, -500));
}

TEST(PePrintRules, PagesAndTheEndOfAPrintJob) {
    EXPECT_EQ(peprint::pageView(1, 300, 4, 1000), CRect(0, 0, 4, 300));
    // Pages count from 1, so page 3 starts at row (3 - 1) * 300 = 600. Page 4 would run from 900
    // to 1200 and is shifted back by 200, keeping its full height.
    EXPECT_EQ(peprint::pageView(3, 300, 4, 1000), CRect(0, 600, 4, 900));
    EXPECT_EQ(peprint::pageView(4, 300, 4, 1000), CRect(0, 700, 4, 1000)) << "moved up to the last row";
    // A grid shorter than a page is shown whole, whatever the page number.
    EXPECT_EQ(peprint::pageView(2, 300, 4, 200), CRect(0, 0, 4, 200));

    // The page limit is carried from call to call, so the order of these checks matters. A
    // selection lowers it to 1, which is why it is reset before the all-pages checks.
    UINT max = 0xFFFF;
    EXPECT_TRUE(peprint::continuePrinting(PD_SELECTION, 1, &max, 0, 1000));
    EXPECT_EQ(max, 1u);
    EXPECT_FALSE(peprint::continuePrinting(PD_SELECTION, 2, &max, 0, 1000));
    max = 0xFFFF;
    EXPECT_TRUE(peprint::continuePrinting(PD_ALLPAGES, 1, &max, 1000, 1000)) << "page 1 always prints";
    EXPECT_TRUE(peprint::continuePrinting(PD_ALLPAGES, 2, &max, 300, 1000));
    // Page 4 reached row 1000 of 1000, so there is nothing left for page 5, and the limit becomes
    // 4. From then on the limit decides: page 4 may be printed again although the last row has
    // already been shown.
    EXPECT_FALSE(peprint::continuePrinting(PD_ALLPAGES, 5, &max, 1000, 1000));
    EXPECT_EQ(max, 4u);
    EXPECT_TRUE(peprint::continuePrinting(PD_ALLPAGES, 4, &max, 1000, 1000)) << "the known last page";
    EXPECT_FALSE(peprint::continuePrinting(PD_ALLPAGES, 5, &max, 1000, 1000));
}

TEST_F(PulseEchoReport, ASplitReportOfAScanThatFitsOneViewWritesOnePage) {
    const QString file = dir.filePath(QStringLiteral("small.scn"));
    ASSERT_TRUE(writeLongScan(file, 20));
    CPulseEchoView* view = open(file, {QStringLiteral("/s")});
    ASSERT_NE(view, nullptr);
    const QString rtf = dir.filePath(QStringLiteral("small.rtf"));
    app->SetReportName(rtf);
    view->OnReportCommand();
    // The exact list proves that the split made a single pass: a second page would add entries
    // starting with 2.
    EXPECT_EQ(texts, (QStringList{"1 Create", "1 Header", "1 Data", "1 Save", "1 Ok"}));
    EXPECT_EQ(report(rtf).count("\\pngblip"), 1);
    EXPECT_EQ(app->GetExitCode(), 0);

    // A second report run replaces the file: its first page starts it anew.
    view->OnReportCommand();
    EXPECT_EQ(report(rtf).count("\\pngblip"), 1);
    // The interactive export appends to it when asked to.
    app->SetReportName(QString());
    EXPECT_TRUE(view->ExportRtf(rtf, 0, 0));
    EXPECT_EQ(report(rtf).count("\\pngblip"), 2);
}

TEST_F(PulseEchoReport, TheLastPageOfALongScanShowsTheFinalRows) {
    const QString file = dir.filePath(QStringLiteral("long.scn"));
    ASSERT_TRUE(writeLongScan(file, 1000));
    CPulseEchoView* view = open(file, {QStringLiteral("/s")});
    ASSERT_NE(view, nullptr);
    // A plot that shows at most half as many rows as it has pixels: the grid takes several pages.
    view->m_CscanPlot.SetMinZoomY(2);
    std::vector<CRect> shown;
    // Takes the place of the fixture's log and notes which rows the plot shows as each page is
    // saved.
    CReportHelper::SetStatusReceiver([&](const QString& text, int) {
        if (text == QLatin1String("Save"))
            shown.push_back(view->m_CscanPlot.GetViewRect());
    });
    const QString rtf = dir.filePath(QStringLiteral("long.rtf"));
    app->SetReportName(rtf);
    view->OnReportCommand();
    // With a single page, the checks on paging below would prove nothing.
    ASSERT_GE(shown.size(), 2u);
    const int h = shown.front().Height();
    EXPECT_EQ(shown.front().top, 0);
    for (size_t k = 0; k + 1 < shown.size(); ++k)
        EXPECT_EQ(shown[k].top, int(k) * h) << k;
    EXPECT_EQ(shown.back().bottom, 1000);
    EXPECT_EQ(shown.back().Height(), h) << "moved up, not cut short";
    // Rounded up: if a page held 300 rows, (1000 + 299) / 300 gives 4 pages, with tops at 0, 300,
    // 600 and 700.
    EXPECT_EQ(int(shown.size()), (1000 + h - 1) / h);
    EXPECT_EQ(report(rtf).count("\\pngblip"), int(shown.size()));
    EXPECT_EQ(app->GetExitCode(), 0);
}

TEST_F(PulseEchoReport, AReportThatFailsEndsTheReportRunWithOne) {
    const QString file = dir.filePath(QStringLiteral("fail.scn"));
    ASSERT_TRUE(writeLongScan(file, 1000));
    CPulseEchoView* view = open(file, {QStringLiteral("/s")});
    ASSERT_NE(view, nullptr);
    view->m_CscanPlot.SetMinZoomY(2);
    // Page 2 finds the report replaced by a file it cannot add to.
    const QString rtf = dir.filePath(QStringLiteral("fail.rtf"));
    // Runs inside the report loop, so the file is swapped between the first page and the second
    // page's attempt to add to it.
    CReportHelper::SetStatusReceiver([&](const QString& text, int page) {
        texts << QStringLiteral("%1 %2").arg(page).arg(text);
        if (page == 2 && text == QLatin1String("Create")) {
            QFile f(rtf);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write("not a report");
        }
    });
    app->SetReportName(rtf);
    view->OnReportCommand();
    EXPECT_EQ(texts.last(), QStringLiteral("2 ERROR!"));
    EXPECT_FALSE(texts.contains(QStringLiteral("3 Create"))) << "the split ends at the failed page";
    EXPECT_EQ(app->GetExitCode(), 1);
    EXPECT_EQ(report(rtf), QByteArray("not a report")) << "the file is left as it was";

    // A single page into a folder that does not exist.
    app->SetExitCode(0);
    app->SetReportName(dir.filePath(QStringLiteral("missing/r.rtf")));
    view->OnReportCommand();
    EXPECT_EQ(app->GetExitCode(), 1);
}

TEST_F(PulseEchoReport, PrintingSelectionOrAllPagesToPdf) {
    // Both panes and both scales are switched on through the display block saved in the file, so
    // the printed pages have to make room for all of them.
    PEDISPLAYINFO display;
    display.HorzPaneType = 2;
    display.VertPaneType = 3;
    display.ShowDepthScale = 1;
    display.ShowAmpScale = 1;
    const QString file = dir.filePath(QStringLiteral("print.scn"));
    ASSERT_TRUE(writeLongScan(file, 1000, &display));
    CPulseEchoView* view = open(file);
    ASSERT_NE(view, nullptr);
    view->m_CscanPlot.SetMinZoomY(2);
    view->OnUpdate(nullptr, 0, nullptr);
    // Taken after the zoom limit and the update have settled the view, since both print jobs are
    // compared with it.
    const CRect before = view->m_CscanPlot.GetViewRect();

    // Each job gets a fresh CPrintInfo, so no page limit carries over. The painter is declared
    // after the writer and destroyed before it, which completes the PDF before its size is read.
    auto print = [&](DWORD flags, const QString& pdf) {
        CPrintInfo info;
        info.m_bDirect = TRUE;
        info.m_pd.Flags = flags;
        QPdfWriter writer(pdf);
        QPainter painter(&writer);
        return printloop::printPages(*view, info, painter, writer);
    };
    EXPECT_EQ(print(PD_SELECTION, dir.filePath(QStringLiteral("sel.pdf"))), 1);
    EXPECT_EQ(view->m_CscanPlot.GetViewRect(), before) << "the selection prints the view as it stands";
    const int pages = print(PD_ALLPAGES, dir.filePath(QStringLiteral("all.pdf")));
    EXPECT_GT(pages, 1) << "all pages: the whole grid, block by block";
    EXPECT_EQ(view->m_CscanPlot.GetViewRect(), before) << "the screen shows what it showed";
    EXPECT_GT(QFile(dir.filePath(QStringLiteral("all.pdf"))).size(), QFile(dir.filePath("sel.pdf")).size());
}

TEST_F(PulseEchoReport, APreviewHidesTheWindowTabsUntilItEnds) {
    const QString file = dir.filePath(QStringLiteral("tabs.scn"));
    ASSERT_TRUE(writeLongScan(file, 20));
    CPulseEchoView* view = open(file);
    ASSERT_NE(view, nullptr);
    // The command toggles the tabs: this call turns them on, and the one at the end of the test
    // turns them off again.
    frame->OnMdiTabs();
    auto* area = frame->findChild<QMdiArea*>();
    ASSERT_NE(area, nullptr);
    ASSERT_EQ(area->viewMode(), QMdiArea::TabbedView);
    CPrintInfo info;
    info.m_bPreview = TRUE;
    // The begin and end calls are paired by hand, without a preview window: the first switches to
    // sub-windows and the second brings back the tabs.
    view->OnBeginPrinting(nullptr, &info);
    EXPECT_EQ(area->viewMode(), QMdiArea::SubWindowView);
    view->OnEndPrintPreview(nullptr, &info);
    EXPECT_EQ(area->viewMode(), QMdiArea::TabbedView);
    frame->OnMdiTabs();
}

} // namespace
