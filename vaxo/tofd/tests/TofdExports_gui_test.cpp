// The TOFD view's data exports in the main program offscreen: the scan CSV of the visible area read
// back by python3's csv module, the A-scan CSV of a picked A-scan (and of one past the last), the
// clipboard text, and a target that cannot be written reported.
#include "TofdProgramTest.h"

#include "outside/corvat/CUTTofd.h"
#include "outside/widgora/CMfcStatusBar.h"
#include "platform/StringTable.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QProcess>

namespace {

// The tests put the target path in chosen before routing an export command, then compare the file
// or clipboard with values recomputed from tofdtest::patternSample(column, row).
class TofdExports : public TofdProgramTest {
protected:
    // A failed open does not stop the test here. It is recorded, and the empty result then fails
    // the caller's comparison as well.
    QByteArray read(const QString& file) {
        QFile f(file);
        EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << qPrintable(file);
        return f.readAll();
    }
    // The bounds are A-scan columns and sample rows, with right and bottom exclusive. The check
    // that the view kept them unchanged matters because the callers build their expected values
    // from the same numbers. A failed ASSERT leaves only this helper, not the calling test.
    void show(int left, int top, int right, int bottom) {
        CRect v(left, top, right, bottom);
        view->m_Plot.SetViewRect(&v);
        ASSERT_EQ(view->m_Plot.GetViewRect(), v);
    }
};

TEST_F(TofdExports, ScanCsvOfTheVisibleAreaReadsBackAsRowsOfValues) {
    openFile(write(tofdtest::makeContext(40, 30), "weld.scn"));
    // Columns 2 to 4 and rows 3 to 4 are visible, so the CSV should hold two lines of three
    // values.
    show(2, 3, 5, 5);
    chosen = path("area.csv");
    ASSERT_TRUE(frame->routeCommand(ID_EXPORT_SCAN_CSV));
    ASSERT_EQ(titles.size(), 1u);
    EXPECT_EQ(titles.back(), QStringLiteral("Export Scan CSV As"));
    // The script prints the row count on one line and all rows on the next, joined by semicolons,
    // hence the two output lines expected below. Opening with newline='' leaves the line endings
    // to the csv module.
    const QString script = QStringLiteral(
        "import csv, sys\n"
        "rows = list(csv.reader(open(sys.argv[1], newline='')))\n"
        "print(len(rows)); print(';'.join(','.join(r) for r in rows))\n");
    QProcess python;
    python.start(QStringLiteral("python3"), {QStringLiteral("-c"), script, chosen});
    ASSERT_TRUE(python.waitForFinished(20000));
    ASSERT_EQ(python.exitCode(), 0);
    const QStringList out = QString::fromUtf8(python.readAllStandardOutput()).trimmed().split(QLatin1Char('\n'));
    ASSERT_EQ(out.size(), 2);
    EXPECT_EQ(out[0], QStringLiteral("2"));
    QStringList expected;
    for (int r = 3; r < 5; ++r) {
        QStringList cells;
        for (int c = 2; c < 5; ++c)
            cells << QString::number(tofdtest::patternSample(c, r));
        expected << cells.join(QLatin1Char(','));
    }
    EXPECT_EQ(out[1].trimmed(), expected.join(QLatin1Char(';')));

    // A target that cannot be written (its folder is a file) is reported.
    chosen = path("weld.scn") + QStringLiteral("/area.csv");
    // The command still counts as handled when the write fails; the failure shows only in the
    // message box.
    ASSERT_TRUE(frame->routeCommand(ID_EXPORT_SCAN_CSV));
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_TRUE(boxes.back().contains(QStringLiteral("could not be written")));
}

TEST_F(TofdExports, AscanCsvOfAPickAndOfOnePastTheLast) {
    openFile(write(tofdtest::makeContext(40, 30), "weld.scn"));
    chosen = path("a7.csv");
    // This only starts the pick: the tool and its cross-hair stay active until an A-scan is
    // clicked, and the tool must be gone afterwards.
    ASSERT_TRUE(frame->routeCommand(ID_EXPORT_ASCAN_CSV));
    settle();
    ASSERT_NE(view->m_pTool, nullptr);
    EXPECT_EQ(CMfcStatusBar::GetStatusBarText(0), loadString(62496));
    ASSERT_NE(view->m_Plot.GetItemList().GetSelected(), nullptr) << "the cross-hair to pick with";
    // Only column 7 matters to the export. All 30 samples of that A-scan are expected, although
    // the click is on row 4.
    pickIn(view, 7, 4);
    settle();
    EXPECT_EQ(view->m_pTool, nullptr);
    QByteArray expected;
    for (int r = 0; r < 30; ++r)
        expected += QByteArray::number(tofdtest::patternSample(7, r)) + "\r\n";
    EXPECT_EQ(read(chosen), expected);

    // Past the last: the last A-scan, the name keeping the number asked for.
    std::vector<QString> proposed;
    // This responder records the file name proposed by the program before replacing it with the
    // path to write, so both the proposal and the written file can be checked.
    setFileDialogResponder([&](FileDialogCall& call) {
        proposed.push_back(call.fileName);
        call.fileName = path("past.csv");
        return true;
    });
    // The scan has A-scans 0 to 39, so 55 falls back to the samples of 39. Calling the export
    // directly needs no pick.
    ASSERT_TRUE(view->ExportAscanCsv(55));
    ASSERT_EQ(proposed.size(), 1u);
    EXPECT_TRUE(proposed.back().endsWith(QStringLiteral("weld(55).CSV"))) << qPrintable(proposed.back());
    QByteArray last;
    for (int r = 0; r < 30; ++r)
        last += QByteArray::number(tofdtest::patternSample(39, r)) + "\r\n";
    EXPECT_EQ(read(path("past.csv")), last);
}

TEST_F(TofdExports, CopyDataPutsTheVisibleAreaOnTheClipboardAsTabbedText) {
    openFile(write(tofdtest::makeContext(40, 30), "weld.scn"));
    // One column by 30 rows gives one value per line and no tabs. SkipEmptyParts removes the empty
    // piece after the final line break.
    show(4, 0, 5, 30);
    ASSERT_TRUE(frame->routeCommand(ID_EDIT_COPY_DATA));
    const QString text = QApplication::clipboard()->text();
    const QStringList lines = text.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 30);
    for (int r = 0; r < 30; ++r)
        EXPECT_EQ(lines[r], QString::number(tofdtest::patternSample(4, r))) << r;
    // Two columns by one row bring in the tab, and comparing the whole string also fixes the
    // closing line break, which the split above would hide.
    show(0, 0, 2, 1);
    EXPECT_EQ(view->CopyDataText(), QStringLiteral("%1\t%2\r\n")
                                        .arg(tofdtest::patternSample(0, 0))
                                        .arg(tofdtest::patternSample(1, 0)));
}

} // namespace

#include "outside/flowen/CProChartView.h"
#include "vungraph/CVunTrace.h"

namespace {

TEST_F(TofdExports, TheSpectrumTaskShowsTheSliceAscansSpectrumInAChartWindow) {
    openFile(write(tofdtest::makeContext(40, 64), "weld.scn"));
    CmdUI ui(ID_ANALYSIS_SPECTRUM);
    frame->updateCommandUI(ui);
    ASSERT_TRUE(ui.m_bEnabled);
    ASSERT_TRUE(frame->routeCommand(ID_ANALYSIS_SPECTRUM));
    settle();
    auto* chart = dynamic_cast<CProChartView*>(frame->GetActiveView());
    ASSERT_NE(chart, nullptr);
    ASSERT_NE(chart->GetChart().GetTrace(0), nullptr);
    // An A-scan of 64 samples gives 64 / 2 + 1 = 33 points, the one-sided spectrum from zero up to
    // half the sampling rate.
    EXPECT_EQ(chart->GetChart().GetTrace(0)->Count(), 33);
    EXPECT_EQ(chart->GetUnitX(), QStringLiteral("MHz"));
    // Without the task the command is disabled.
    app->GetProList().RemoveTask(kTaskSpectrum);
    // The chart window became the active one, so the scan's window is brought back first.
    // Otherwise the command's state would be asked of the chart instead of the TOFD view.
    frame->MDIActivate(view->GetParentFrame());
    CmdUI off(ID_ANALYSIS_SPECTRUM);
    frame->updateCommandUI(off);
    EXPECT_FALSE(off.m_bEnabled);
}

} // namespace
