// The thumbnail browser over a folder of TOFD scans made by the test, from File > Browse of the real
// application: what it loads, counts and logs, its thumbnails against the scans' own bitmaps, marking
// for batch printing, the thumbnail sizes and the log file.
#include "shell/tests/OfflineAppTest.h"
#include "TofdScanFixture.h"

#include "shell/AppCommandRules.h"
#include "shell/CBrowseView.h"
#include "shell/CMainFrame.h"
#include "shell/CVAXODocTemplate.h"
#include "tofd/CTofdView.h"

#include "outside/vunlib/CVunDIB.h"
#include "platform/ChildFrame.h"
#include "platform/FileDialog.h"
#include "platform/Profile.h"
#include "testsupport/QtTestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace {

// Each test writes its scans into a fresh folder, opens the browser over it through the
// application's own command, and then reads back what the view holds or sends it commands. The
// order matters: files and profile values must be in place before browse() is called, because that
// call waits for the loading to finish. The folder question and the log viewer are answered by
// hooks, so no dialog or outside program is needed.
class BrowseViewTest : public OfflineAppTest {
protected:
    void SetUp() override {
        OfflineAppTest::SetUp();
        folder = path("scans");
        ASSERT_TRUE(QDir().mkpath(folder));
        // The hook records each log file the view asks to have opened, instead of starting a
        // viewer.
        CBrowseView::SetLogOpener([this](const QString& file) { opened << file; });
    }
    void TearDown() override {
        // Both hooks are held outside the fixture, and the log opener captures this, so they are
        // taken out before the fixture goes.
        setFileDialogResponder({});
        CBrowseView::SetLogOpener({});
        OfflineAppTest::TearDown();
    }
    // M and N set the size of the scan. The returned path lets a test compare it with an item's
    // m_strPath or a batch list line. EXPECT is used because ASSERT cannot return from a function
    // that has a value to give back.
    QString scan(const char* name, int M = 40, int N = 30) {
        const QString file = QDir(folder).filePath(QString::fromLatin1(name));
        EXPECT_TRUE(tofdtest::writeScanFile(tofdtest::makeContext(M, N), file));
        return file;
    }
    void write(const char* name, const QByteArray& bytes) {
        QFile f(QDir(folder).filePath(QString::fromLatin1(name)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    // File > Browse answered with folder; the browser once it has loaded everything, or null.
    CBrowseView* browse(const QString& chosen) {
        // The responder stays installed after browse() returns, so it holds its own copy of the
        // path. A question that is not for a folder is answered with false.
        setFileDialogResponder([chosen](FileDialogCall& call) {
            if (!call.folder)
                return false;
            call.fileName = chosen;
            return true;
        });
        app->OnFileBrowse();
        auto* main = dynamic_cast<CMainFrame*>(app->m_pMainWnd);
        auto* view = main ? dynamic_cast<CBrowseView*>(main->GetActiveView()) : nullptr;
        if (view)
            waitUntil([view] { return !view->IsLoading(); }, 30000);
        return view;
    }
    // The log's final line break would give an empty last entry. Skipping empty parts leaves the
    // heading plus one line for each file logged.
    QStringList logLines(const CBrowseView* view) const {
        return view->GetLog().split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }
    QString folder;
    QStringList opened;
};

TEST_F(BrowseViewTest, AFolderOfScansSettingsAndTextIsLoadedCountedAndLoggedInNameOrder) {
    const QString a = scan("a.scn");
    // The three scans differ in size (40 x 30, 20 x 10 and 60 x 25), so the 200 x 200 check below
    // covers scaling from different shapes.
    scan("b.scn", 20, 10);
    const QString c = scan("c.scn", 60, 25);
    CUTContext setup;
    setup.SetupDefaults(UT_TOFD);
    ASSERT_TRUE(setup.Save(QDir(folder).filePath("plate.set")));
    write("notes.txt", "not a scan\n");
    // A value other than 0 shows whether loading resets or overwrites the exit code.
    app->SetExitCode(7);
    CBrowseView* view = browse(folder);
    ASSERT_NE(view, nullptr);
    // Five files were written. The other two are the "." and ".." entries, which is why an empty
    // folder gives 2.
    EXPECT_EQ(view->GetFileCount(), 7);
    EXPECT_EQ(view->GetLoaded(), 3);
    EXPECT_EQ(view->GetUnsupported(), 2);
    EXPECT_EQ(view->GetErrors(), 0);
    const QStringList lines = logLines(view);
    ASSERT_EQ(lines.size(), 6) << view->GetLog().toStdString();
    EXPECT_EQ(lines[0], QStringLiteral("Browse - %1").arg(folder));
    const QString ok = QStringLiteral(" Ok");
    // The name is padded to 44 columns and the status follows after one space: "a.scn" has 5
    // characters, so 39 blanks are added.
    EXPECT_EQ(lines[1], QStringLiteral("a.scn").leftJustified(44) + ok);
    EXPECT_EQ(lines[2], QStringLiteral("b.scn").leftJustified(44) + ok);
    EXPECT_EQ(lines[3], QStringLiteral("c.scn").leftJustified(44) + ok);
    EXPECT_EQ(lines[4], QStringLiteral("notes.txt").leftJustified(44) + QStringLiteral(" Unsupported extension/type"));
    EXPECT_EQ(lines[5], QStringLiteral("plate.set").leftJustified(44) + QStringLiteral(" Unsupported extension/type"));
    // Every scan's document was closed again; the run's flags are as they were.
    EXPECT_TRUE(app->GetTofdTemplate()->documents().isEmpty());
    EXPECT_EQ(app->GetExitCode(), 7);
    EXPECT_FALSE(app->IsReporting());
    EXPECT_FALSE(app->IsSkippingAscans());

    // Each thumbnail is its scan's own bitmap at 200 x 200.
    ASSERT_EQ(view->GetItems().size(), 3u);
    // Items follow the order of the log, and the unsupported files get none, so index 2 is c.scn.
    EXPECT_EQ(view->GetItems()[0]->m_strPath, a);
    EXPECT_EQ(view->GetItems()[2]->m_strPath, c);
    for (const auto& item : view->GetItems()) {
        Document* doc = app->GetTofdTemplate()->OpenDocumentFile(item->m_strPath, FALSE);
        ASSERT_NE(doc, nullptr);
        auto* tofd = dynamic_cast<CTofdView*>(doc->GetFirstView());
        ASSERT_NE(tofd, nullptr);
        std::unique_ptr<CVunDIB> own(tofd->CreateScanBitmap(0));
        ASSERT_NE(own, nullptr);
        // The expected picture takes the scan's bitmap through the same scaling to 200 x 200, so
        // the pixels can be compared exactly. The test owns both bitmaps and can use them after
        // the document is closed.
        std::unique_ptr<CVunDIB> expected(own->ScaleDib(200, 200));
        doc->OnCloseDocument();
        ASSERT_NE(expected, nullptr);
        ASSERT_EQ(item->m_pDib->DibWidth(), 200);
        ASSERT_EQ(item->m_pDib->DibPixelHeight(), 200);
        // Differences are summed so that a wrong thumbnail gives one failure with its path, not up
        // to 40000.
        int differing = 0;
        for (int y = 0; y < 200; ++y)
            for (int x = 0; x < 200; ++x)
                differing += item->m_pDib->GetColour(x, y) != expected->GetColour(x, y);
        EXPECT_EQ(differing, 0) << item->m_strPath.toStdString();
    }
    EXPECT_FALSE(view->GetPaletteEntries().empty());
}

TEST_F(BrowseViewTest, AFailedLoadIsAnErrorInTheLogAndLeavesTheExitCodeAlone) {
    scan("good.scn");
    // A scan file cut short: recognised, but it does not load.
    const QString whole = scan("broken.scn", 40, 30);
    QFile cut(whole);
    // ReadWrite keeps the contents, whereas WriteOnly alone would empty the file before its size
    // is read. The cut leaves three fifths: 1000 bytes would become 600.
    ASSERT_TRUE(cut.open(QIODevice::ReadWrite));
    ASSERT_TRUE(cut.resize(cut.size() * 3 / 5));
    cut.close();
    // A saved scan without any A-scans opens as an empty scan and starts nothing.
    scan("empty.scn", 0, 0);
    CBrowseView* view = browse(folder);
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->GetErrors(), 1) << view->GetLog().toStdString();
    EXPECT_EQ(view->GetLoaded(), 2) << view->GetLog().toStdString();
    const QStringList lines = logLines(view);
    ASSERT_EQ(lines.size(), 4);
    // In name order broken.scn comes before empty.scn and good.scn, so its line follows the
    // heading directly.
    EXPECT_TRUE(lines[1].startsWith(QStringLiteral("broken.scn").leftJustified(44) + QLatin1Char(' ')));
    // Position 45 is just past the 44 name columns and the space. The wording of the error is left
    // open; it only must not be "Ok".
    EXPECT_NE(lines[1].mid(45), QStringLiteral("Ok"));
    EXPECT_EQ(app->GetExitCode(), 0);
    EXPECT_FALSE(app->IsReporting());
    auto* main = dynamic_cast<CMainFrame*>(app->m_pMainWnd);
    EXPECT_FALSE(main->GetScanningFlag());
    EXPECT_TRUE(app->GetTofdTemplate()->documents().isEmpty());
}

TEST_F(BrowseViewTest, AnEmptyFolderFindsNothingAndACancelledQuestionClosesTheWindow) {
    CBrowseView* view = browse(folder);
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->GetFileCount(), 2);
    EXPECT_TRUE(view->GetItems().empty());
    EXPECT_EQ(view->GetLoaded() + view->GetErrors() + view->GetUnsupported(), 0);
    // "." and ".." are neither counted nor logged.
    EXPECT_EQ(logLines(view).size(), 1);

    // Answering false cancels the question. The wait succeeds only when no browser document is
    // left, the one from the first browse included.
    setFileDialogResponder([](FileDialogCall&) { return false; });
    app->OnFileBrowse();
    EXPECT_TRUE(waitUntil([this] { return app->GetBrowseTemplate()->documents().isEmpty(); }));
}

TEST_F(BrowseViewTest, MarkedScansGoToTheBatchPrintListInDisplayOrder) {
    const QString a = scan("a.scn");
    scan("b.scn");
    const QString c = scan("c.scn");
    CBrowseView* view = browse(folder);
    ASSERT_NE(view, nullptr);
    ASSERT_EQ(view->GetItems().size(), 3u);
    // The state is asked for through OnCmdMsg, the route that also runs the command.
    const auto enabled = [view](UINT id) {
        CmdUI ui(id);
        view->OnCmdMsg(id, CN_UPDATE_COMMAND_UI, &ui);
        return ui.m_bEnabled;
    };
    EXPECT_FALSE(enabled(ID_EDIT_ADD_TO_BATCH_PRINT));
    // Right clicks on the third and the first cell.
    view->resize(600, 400);
    view->ToggleMark(view->HitTest(QPoint(310, 20)));
    view->ToggleMark(view->HitTest(QPoint(10, 20)));
    // The second cell is toggled twice and ends unmarked, so two scans are selected, not three.
    view->ToggleMark(view->HitTest(QPoint(160, 20)));
    view->ToggleMark(view->HitTest(QPoint(160, 20)));
    EXPECT_EQ(view->GetSelected(), 2);
    EXPECT_TRUE(enabled(ID_EDIT_ADD_TO_BATCH_PRINT));
    view->OnCmdMsg(ID_EDIT_ADD_TO_BATCH_PRINT, CN_COMMAND, nullptr);
    // The third cell was marked first, yet a comes before c: the list follows the display, not the
    // order of the clicks. Adding the scans also clears their marks.
    EXPECT_EQ(app->GetBatchPrint().GetList().GetLines(), (QStringList{a + "|1", c + "|2"}));
    EXPECT_EQ(view->GetSelected(), 0);
    for (const auto& item : view->GetItems())
        EXPECT_FALSE(item->IsMarked());
    EXPECT_FALSE(enabled(ID_FILE_SAVE));
}

TEST_F(BrowseViewTest, PrintMultipleRunsAfterItsHandlerOnceTheMarkedScansAreAdded) {
    const QString a = scan("a.scn");
    CBrowseView* view = browse(folder);
    ASSERT_NE(view, nullptr);
    int runs = 0;
    // The counter stands in for the batch dialog. It refers to a local variable, so it is removed
    // again before the test ends.
    CVAXOApp::SetBatchDialog(ID_FILE_PRINT_MULTIPLE, [&runs] { ++runs; });
    view->ToggleMark(0);
    // Earlier message boxes are dropped so that the count of two below belongs to this command
    // alone.
    clearMessageBoxCalls();
    view->OnCmdMsg(ID_FILE_PRINT_MULTIPLE, CN_COMMAND, nullptr);
    // Still here: Print Multiple closes every document only once the handler has returned.
    EXPECT_EQ(runs, 0);
    EXPECT_FALSE(app->GetBrowseTemplate()->documents().isEmpty());
    EXPECT_TRUE(waitUntil([&runs] { return runs == 1; }));

    CVAXOApp::SetBatchDialog(ID_FILE_PRINT_MULTIPLE, {});
    EXPECT_EQ(app->GetBatchPrint().GetList().GetLines(), QStringList{a + "|1"});
    ASSERT_EQ(messageBoxCalls().size(), 2u);
    EXPECT_EQ(messageBoxCalls()[0].text,
              QStringLiteral("Do you want to add the currently selected scans to the Batch Print file list ?"));
    EXPECT_TRUE(app->GetBrowseTemplate()->documents().isEmpty());
}

TEST_F(BrowseViewTest, TheThumbnailSizeComesFromTheProfileAndTheSizeCommands) {
    scan("a.scn");
    // The size is stored before the browser opens. 120 matches none of the three size commands, so
    // none of them is checked at first.
    Profile::writeInt("Settings", "BrowseSize", 120);
    CBrowseView* view = browse(folder);
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->GetCellWidth(), 120);
    EXPECT_EQ(view->GetCellHeight(), 150);
    const auto checked = [view](UINT id) {
        CmdUI ui(id);
        view->OnCmdMsg(id, CN_UPDATE_COMMAND_UI, &ui);
        return ui.m_nCheck;
    };
    for (UINT id : {ID_VIEW_SMALL_THUMBNAILS, ID_VIEW_MEDIUM_THUMBNAILS, ID_VIEW_LARGE_THUMBNAILS})
        EXPECT_EQ(checked(id), 0) << id;
    view->OnCmdMsg(ID_VIEW_LARGE_THUMBNAILS, CN_COMMAND, nullptr);
    EXPECT_EQ(view->GetCellWidth(), 200);
    EXPECT_EQ(checked(ID_VIEW_LARGE_THUMBNAILS), 1);
    // The fallback of 0 tells a missing entry from the 200 that the command must have stored.
    EXPECT_EQ(Profile::getInt("Settings", "BrowseSize", 0), 200);
    // A window narrower than one cell still has a column.
    view->resize(50, 400);
    EXPECT_EQ(view->HitTest(QPoint(10, 10)), 0);
}

TEST_F(BrowseViewTest, ViewLogWritesTheLogToTheStateFolderUntilTheWindowCloses) {
    scan("a.scn");
    CBrowseView* view = browse(folder);
    ASSERT_NE(view, nullptr);
    view->OnCmdMsg(ID_VIEW_VIEW_LOG, CN_COMMAND, nullptr);
    const QString log = view->GetLogFile();
    EXPECT_EQ(QFileInfo(log).fileName(), QStringLiteral("BrowseLog.txt"));
    EXPECT_TRUE(log.startsWith(qEnvironmentVariable("XDG_STATE_HOME")));
    EXPECT_EQ(opened, QStringList{log});
    QFile f(log);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray text = f.readAll();
    f.close();
    // The view's own log is split at "\n", while the file has "\r\n" line ends. It was opened
    // without text translation, so the bytes are compared as written.
    EXPECT_TRUE(text.contains(QStringLiteral("a.scn").leftJustified(44).toUtf8() + " Ok\r\n"));
    app->GetBrowseTemplate()->documents().first()->OnCloseDocument();
    // The window goes at the event loop's next deferred deletion.
    EXPECT_TRUE(waitUntil([&log] {
        // Running the event loop from inside a test need not carry out deferred deletions, so each
        // poll sends them explicitly; the log file is expected to vanish with the window.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return !QFile::exists(log);
    }));
}

} // namespace
