// The batch print dialog over three scans made by the test, opened through a test template whose view
// answers the print-direct and Word-export commands: the list kept over Close and reopening, page
// numbers written into each scan's report, moves and renumbering, "ERROR!" for a missing file with the
// run going on and the exit code left alone, and the export's progress texts in the Status cells.
#include "batch/CDlgBatchPrint.h"

#include "shell/CDocManagerEx.h"
#include "shell/CVAXODoc.h"
#include "shell/CVAXODocTemplate.h"

#include "setora/framework/CCfgApp.h"

#include "outside/docuvo/CReportHelper.h"
#include "outside/widgora/gxListCtrl.h"
#include "platform/ChildFrame.h"
#include "platform/FileDialog.h"
#include "platform/View.h"
#include "testsupport/PrivateProfileTest.h"
#include "testsupport/QtTestSupport.h"

#include <QFile>
#include <QPushButton>

#include <gtest/gtest.h>

namespace {

// One entry for each command a view handled, in the order handled. The page is copied out of the
// scan's report at that moment, since the document may be closed again before the test looks.
struct Printed {
    QString path;
    QString page;
    bool exported;
    QString reportName;
};
// The list is static because the dialog opens the scans and their views itself, so a test has no
// view object to ask. SetUp empties it, otherwise entries of an earlier test would count towards
// the next one.
std::vector<Printed>& printed() {
    static std::vector<Printed> list;
    return list;
}

// A scan view that prints (records its page) and exports (appends a line to the report file and sends
// the progress texts).
class PrintingView : public View {
public:
    PrintingView() {
        onCommand(CDlgBatchPrint::ID_PRINT_DIRECT, [this] { record(false); });
        // Record runs between "Data" and "Ok", so "Ok" is the last text sent for a scan and the
        // one its Status cell should end with.
        onCommand(CDlgBatchPrint::ID_SCAN_TO_WORD, [this] {
            CReportHelper::SendStatusToBatchPrint("Create", 0);
            CReportHelper::SendStatusToBatchPrint("Data", 0);
            record(true);
            CReportHelper::SendStatusToBatchPrint("Ok", 0);
        });
    }

private:
    void record(bool exported) {
        auto* doc = dynamic_cast<CVAXODoc*>(GetDocument());
        const QString page = doc->GetUTContext()->GetReport()->GetTextAt(CCfgDoc::m_HdrFields[23].offset);
        const QString report = CCfgApp::GetApp()->GetReportName();
        printed().push_back({doc->GetPathName(), page, exported, report});
        if (exported) {
            QFile f(report);
            // Append lets the scans of one run add their lines to the same file; truncating would
            // leave just the line of the last scan.
            f.open(QIODevice::Append);
            f.write(QStringLiteral("page %1\n").arg(page).toUtf8());
        }
    }
};

class PrintApp : public CCfgApp {
public:
    PrintApp() : CCfgApp(QStringLiteral("Vaxo")) {
        SetDocManager(new CDocManagerEx);
        AddDocTemplate(CVAXODocTemplate::create<CVAXODoc, ChildFrame, PrintingView>(
            129, QStringLiteral("\nScan\nScan\nVaxo Scan Files (*.scn)\n.scn\nVaxo.Document\nVaxo Scan"), -1));
    }
};

class CDlgBatchPrintTest : public PrivateProfileTest {
protected:
    void SetUp() override {
        PrivateProfileTest::SetUp();
        testQtApp();
        // One application object serves all the tests of this process and is never deleted. Its
        // exit code and report name therefore outlive a test, which is why SetUp and TearDown put
        // them back.
        static PrintApp* shared = new PrintApp;
        app = shared;
        printed().clear();
        app->SetExitCode(0);
        // Each test gets newly saved scans with default settings. The name gone.scn is left out
        // here, which makes it the missing file of the print test.
        for (const char* name : {"a.scn", "b.scn", "c.scn"}) {
            CVAXODoc doc;
            doc.GetUTContext()->SetupDefaults(UT_PULSE_ECHO);
            ASSERT_TRUE(doc.SaveFile(path(name)));
        }
    }
    void TearDown() override {
        setFileDialogResponder({});
        app->SetReportName(QString());
        PrivateProfileTest::TearDown();
    }
    // Waits until enough scans were handled and the dialog is idle, at most 10 seconds. The second
    // wait has a condition that never holds, so it spends its full 150 ms and gives a surplus
    // print the time to show up in the callers' exact size checks. A failed ASSERT here leaves
    // just this helper; the calling test goes on.
    static void runToEnd(CDlgBatchPrint& dlg, size_t files) {
        ASSERT_TRUE(waitUntil([&] { return printed().size() >= files && !dlg.IsRunning(); }, 10000));
        waitUntil([] { return false; }, 150);
    }
    QStringList column(CDlgBatchPrint& dlg, int c) const {
        QStringList texts;
        for (int r = 0; r < dlg.GetListCtrl()->GetItemCount(); ++r)
            texts << dlg.GetListCtrl()->GetItemText(r, c);
        return texts;
    }
    PrintApp* app = nullptr;
};

TEST_F(CDlgBatchPrintTest, FilesAddedWhileClosedKeepTheirPagesOverCloseAndReopen) {
    CDlgBatchPrint dlg(app);
    dlg.AddReportLine(path("a.scn"));
    dlg.AddReportLine(path("b.scn"));
    dlg.AddReportLine(path("c.scn"));
    ASSERT_TRUE(dlg.OnInitDialog());
    EXPECT_EQ(column(dlg, 0), (QStringList{path("a.scn"), path("b.scn"), path("c.scn")}));
    EXPECT_EQ(column(dlg, 1), (QStringList{"1", "2", "3"}));
    EXPECT_TRUE(dlg.GetButton(CDlgBatchPrint::IDC_PRINT)->isEnabled());
    EXPECT_FALSE(dlg.GetButton(CDlgBatchPrint::IDC_HTML)->isEnabled());
    // Deleting leaves the numbering where it was; the next file goes on from it.
    dlg.GetListCtrl()->SetItemSelected(1, TRUE);
    // Row 1 held page 2, so 1 and 3 remain. The added file gets 4, neither the freed 2 nor the row
    // count 3.
    dlg.OnDelete();
    dlg.AddFiles({path("b.scn")});
    EXPECT_EQ(column(dlg, 1), (QStringList{"1", "3", "4"}));
    dlg.OnCancel();
    // A kept line is the path, a bar and the page. Because the page is stored with the path,
    // reopening shows 1, 3, 4 instead of counting afresh to 1, 2, 3.
    EXPECT_EQ(dlg.GetList().GetLines(),
              (QStringList{path("a.scn") + "|1", path("c.scn") + "|3", path("b.scn") + "|4"}));
    ASSERT_TRUE(dlg.OnInitDialog());
    EXPECT_EQ(column(dlg, 1), (QStringList{"1", "3", "4"}));
    dlg.OnCancel();
}

TEST_F(CDlgBatchPrintTest, MovesAndRenumberingFollowTheSelection) {
    CDlgBatchPrint dlg(app);
    for (const char* n : {"a.scn", "b.scn", "c.scn"})
        dlg.AddReportLine(path(n));
    dlg.OnInitDialog();
    gxListCtrl* list = dlg.GetListCtrl();
    // The first row has nowhere to go, so moving it up must change nothing. Moved down, it takes
    // its page 1 along to row 1 and stays selected.
    list->SetItemSelected(0, TRUE);
    dlg.OnMoveUp();
    EXPECT_EQ(column(dlg, 1), (QStringList{"1", "2", "3"}));
    dlg.OnMoveDown();
    EXPECT_EQ(column(dlg, 1), (QStringList{"2", "1", "3"}));
    EXPECT_TRUE(list->IsItemSelected(1));
    list->clearSelection();
    // The column now reads 0, 1, 3. With nothing selected, the 0 is kept and the later rows get 2
    // and 3, their places in the list, not 1 and 2 counted on from 0.
    list->SetItemText(0, 1, QStringLiteral("0"));
    dlg.RenumberPages();
    EXPECT_EQ(column(dlg, 1), (QStringList{"0", "2", "3"}));
    // With rows 1 and 2 selected, counting starts from the number in the first selected row: 0, 7,
    // 3 becomes 0, 7, 8, and the unselected row 0 keeps its page.
    list->SetItemSelected(1, TRUE);
    list->SetItemSelected(2, TRUE);
    list->SetItemText(1, 1, QStringLiteral("7"));
    dlg.RenumberPages();
    EXPECT_EQ(column(dlg, 1), (QStringList{"0", "7", "8"}));
    // Only the Page # column is edited in place.
    EXPECT_EQ(list->GetEditableColumn(), 1);
    dlg.OnCancel();
}

TEST_F(CDlgBatchPrintTest, PrintGivesEachScanItsPageAndAMissingFileIsAnErrorThatDoesNotStopTheRun) {
    // A non-zero start value reveals a run that sets the exit code to 0 as well as one that sets
    // it for the missing file.
    app->SetExitCode(7);
    CDlgBatchPrint dlg(app);
    dlg.AddReportLine(path("a.scn"));
    dlg.AddReportLine(path("gone.scn"));
    dlg.AddReportLine(path("b.scn"));
    dlg.AddReportLine(path("c.scn"));
    dlg.OnInitDialog();
    dlg.OnPrint();
    // Four files are listed but three reach a view, so waiting for four would run into the time
    // limit. The missing file still uses up page 2, hence the pages 1, 3 and 4 below.
    runToEnd(dlg, 3);
    ASSERT_EQ(printed().size(), 3u);
    EXPECT_EQ(printed()[0].path, path("a.scn"));
    EXPECT_EQ(printed()[0].page, "1");
    EXPECT_EQ(printed()[1].page, "3");
    EXPECT_EQ(printed()[2].page, "4");
    for (const Printed& p : printed()) {
        EXPECT_FALSE(p.exported);
        EXPECT_TRUE(p.reportName.isEmpty());
    }
    EXPECT_EQ(column(dlg, 2), (QStringList{"Ok", "ERROR!", "Ok", "Ok"}));
    EXPECT_EQ(app->GetExitCode(), 7);
    EXPECT_FALSE(app->IsReporting());
    // Every scan was closed again.
    EXPECT_TRUE(app->docManager()->templates().front()->documents().isEmpty());
    dlg.OnCancel();
}

TEST_F(CDlgBatchPrintTest, ExportSendsEveryScanIntoOneReportFileWithItsProgressTexts) {
    CDlgBatchPrint dlg(app);
    for (const char* n : {"a.scn", "b.scn", "c.scn"})
        dlg.AddReportLine(path(n));
    dlg.OnInitDialog();
    const QString rtf = path("all.rtf");
    // The responder answers in place of the file dialog, and returning true accepts the name. It
    // holds its own copy of the path and is removed again in TearDown.
    setFileDialogResponder([rtf](FileDialogCall& call) {
        EXPECT_EQ(call.title, QStringLiteral("Batch Print to RTF (Word)"));
        call.fileName = rtf;
        return true;
    });
    ASSERT_TRUE(dlg.OnExportRtf());
    runToEnd(dlg, 3);
    ASSERT_EQ(printed().size(), 3u);
    for (const Printed& p : printed()) {
        EXPECT_TRUE(p.exported);
        EXPECT_EQ(p.reportName, rtf);
    }
    // The Status keeps the last progress text the export sent.
    EXPECT_EQ(column(dlg, 2), (QStringList{"Ok", "Ok", "Ok"}));
    QFile f(rtf);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // Three lines in list order show that each scan was exported once, with its own page, and that
    // no later scan overwrote an earlier one.
    EXPECT_EQ(f.readAll(), QByteArray("page 1\npage 2\npage 3\n"));
    dlg.OnCancel();
    EXPECT_TRUE(app->GetReportName().isEmpty());
}

} // namespace
