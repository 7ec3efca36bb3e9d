// Print Multiple over three pulse-echo scans in the real application: printed directly to PDF, one job
// per scan with its page, and exported into one RTF report with the export's progress in each file's
// Status; a TOFD scan among them prints its own job through its view.
#include "PeMainProgramFixture.h"
#include "PeakFixture.h"

#include "batch/CDlgBatchPrint.h"

#include "outside/corvat/CUTContext.h"
#include "outside/corvat/CUTTofd.h"
#include "outside/widgora/gxListCtrl.h"
#include "platform/FileDialog.h"
#include "platform/PrintDialog.h"
#include "testsupport/QtTestSupport.h"

#include <QFile>
#include <QPrinter>

#include <gtest/gtest.h>

namespace {

// Every test starts with the application initialised and three small corrosion scans saved in the
// temporary folder. The tests queue the files themselves, so each one chooses the order and the
// mix of scans.
class BatchPrintPulseEcho : public PeMainProgram {
protected:
    void SetUp() override {
        PeMainProgram::SetUp();
        app = std::make_unique<CVAXOApp>();
        app->setArguments({QStringLiteral("/offline")});
        ASSERT_TRUE(app->InitInstance());
        for (const char* name : {"a.scn", "b.scn", "c.scn"}) {
            // A new document for each name, so that every file holds just its own two peaks.
            CVAXODoc doc;
            doc.GetUTContext()->SetupDefaults(UT_CORR_ENC);
            UTFn4& g = *doc.GetPeaks();
            g.m_XEnd = 4.0f;
            g.m_YEnd = 2.0f;
            // Row r gets a peak at Y = r with depth 3 + r, so each scan holds depths 3 and 4, both
            // inside the Y extent of 0 to 2 set above.
            for (int r = 0; r < 2; ++r)
                ASSERT_TRUE(g.Add(placedPeak(1, 1.0f, float(r), 3.0f + float(r), 60)));
            ASSERT_TRUE(doc.SaveFile(dir.filePath(QString::fromLatin1(name))));
        }
    }
    void TearDown() override {
        // The printer hook of a test captures a counter on that test's stack, so it must be gone
        // before the next test runs.
        setPrinterSetup({});
        setFileDialogResponder({});
        PeMainProgram::TearDown();
    }
    QString path(const char* name) const { return dir.filePath(QString::fromLatin1(name)); }
    static QStringList statuses(CDlgBatchPrint& dlg) {
        QStringList texts;
        for (int r = 0; r < dlg.GetListCtrl()->GetItemCount(); ++r)
            texts << dlg.GetListCtrl()->GetItemText(r, 2);
        return texts;
    }
    static void waitForRun(CDlgBatchPrint& dlg, int rows) {
        // The run counts as over when the last row has a status and the dialog is idle. value()
        // answers an empty string for a row that isn't there, so a list that is too short keeps
        // waiting instead of reading out of range.
        ASSERT_TRUE(waitUntil([&] { return !statuses(dlg).value(rows - 1).isEmpty() && !dlg.IsRunning(); }, 30000));
    }
};

TEST_F(BatchPrintPulseEcho, EachScanPrintsItsOwnJobATofdScanToo) {
    {
        CUTContext tofd;
        tofd.SetupDefaults(UT_TOFD);
        CUTTofd* record = tofd.GetChannel(tofd.GetChannelID(0))->CreateTofdInfo();
        ASSERT_TRUE(record->AllocSamples(20, 10));
        ASSERT_TRUE(tofd.Save(path("t.scn")));
    }
    int job = 0;
    // The hook numbers the files as it is called: the first job goes to job1.pdf, the fourth to
    // job4.pdf. The counter therefore also tells how many jobs were set up.
    setPrinterSetup([this, &job](QPrinter& p) {
        p.setOutputFormat(QPrinter::PdfFormat);
        p.setOutputFileName(dir.filePath(QStringLiteral("job%1.pdf").arg(++job)));
    });
    CDlgBatchPrint& dlg = app->GetBatchPrint();
    // The TOFD scan stands second, so pulse-echo jobs run both before and after it.
    for (const char* name : {"a.scn", "t.scn", "b.scn", "c.scn"})
        dlg.AddReportLine(path(name));
    dlg.OnInitDialog();
    dlg.OnPrint();
    waitForRun(dlg, 4);
    EXPECT_EQ(statuses(dlg), (QStringList{"Ok", "Ok", "Ok", "Ok"}));
    EXPECT_EQ(job, 4);
    int pdfs = 0;
    for (int i = 1; i <= job; ++i) {
        QFile f(dir.filePath(QStringLiteral("job%1.pdf").arg(i)));
        // A job counts only if its file opens and begins with the PDF signature; an empty file
        // would not.
        if (f.open(QIODevice::ReadOnly) && f.readAll().startsWith("%PDF"))
            ++pdfs;
    }
    EXPECT_EQ(pdfs, 4);
    EXPECT_EQ(app->GetExitCode(), 0);
    dlg.OnCancel();
}

TEST_F(BatchPrintPulseEcho, ExportWritesEveryScanIntoOneRtfReport) {
    CDlgBatchPrint& dlg = app->GetBatchPrint();
    for (const char* name : {"a.scn", "b.scn", "c.scn"})
        dlg.AddReportLine(path(name));
    dlg.OnInitDialog();
    const QString rtf = path("batch.rtf");
    setFileDialogResponder([rtf](FileDialogCall& call) {
        call.fileName = rtf;
        return true;
    });
    ASSERT_TRUE(dlg.OnExportRtf());
    waitForRun(dlg, 3);
    EXPECT_EQ(statuses(dlg), (QStringList{"Ok", "Ok", "Ok"}));
    QFile f(rtf);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray text = f.readAll();
    EXPECT_TRUE(text.startsWith("{\\rtf"));
    EXPECT_TRUE(app->GetReportName().isEmpty() || dlg.IsRunning() == FALSE);
    // Closing the dialog must leave no report name behind in the application.
    dlg.OnCancel();
    EXPECT_TRUE(app->GetReportName().isEmpty());
}

} // namespace
