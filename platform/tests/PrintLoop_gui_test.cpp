// The print loop of a view: the order of the printing calls, how many pages come out for the
// page count, range and stop the view gives, the dialog asked or skipped, the logical page of the
// mapping modes, and the preview window drawing the job and ending it once.
#include "platform/PrintDialog.h"
#include "platform/PrintInfo.h"
#include "platform/PrintLoop.h"
#include "platform/PrintPreview.h"
#include "platform/View.h"
#include "testsupport/QtTestSupport.h"

#include <QApplication>
#include <QFile>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// A view whose job prints numbered pages and records every printing call.
struct PagesView : View {
    UINT maxPage = 0xFFFF; // set in OnBeginPrinting; 0xFFFF: unknown
    UINT stopAfter = 0;    // OnPrepareDC ends the job after this page (0: never)
    DWORD flags = 0;       // dialog flags chosen
    int from = 1, to = 1;
    std::vector<std::string> calls;
    std::vector<UINT> printed;
    std::vector<WinRect> rects;

    BOOL OnPreparePrinting(CPrintInfo* info) override {
        // Recorded before the dialog can be asked, so "prepare" appears even when the job is
        // cancelled there.
        calls.push_back("prepare");
        return DoPreparePrinting(info);
    }
    void OnBeginPrinting(QPainter*, CPrintInfo* info) override {
        calls.push_back("begin");
        // The page count becomes known only here, after the dialog has been answered. A chosen
        // range such as 2 to 9 can therefore be cut to the real length only after this call.
        info->SetMaxPage(maxPage);
    }
    void OnPrepareDC(QPainter* dc, CPrintInfo* info) override {
        // The base runs first, so nothing it does to the continue flag can undo the stop set
        // below.
        View::OnPrepareDC(dc, info);
        // The stop is noticed while the next page is being prepared: with stopAfter 2, page 3 gets
        // this call, the flag is cleared and OnPrint is not reached for it.
        if (stopAfter && info->m_nCurPage > stopAfter)
            info->m_bContinuePrinting = FALSE;
        SetMapMode(dc, MM_LOMETRIC);
    }
    void OnPrint(QPainter* dc, CPrintInfo* info) override {
        calls.push_back("page");
        printed.push_back(info->m_nCurPage);
        rects.push_back(info->m_rectDraw);
        // In MM_LOMETRIC a unit is 0.1 mm and y grows upwards, so this point lies 10 mm right of
        // and 10 mm below the origin. A positive y would put the text above the page.
        dc->drawText(QPointF(100, -100), QStringLiteral("Page %1").arg(info->m_nCurPage));
    }
    void OnEndPrinting(QPainter*, CPrintInfo*) override { calls.push_back("end"); }
    void OnEndPrintPreview(QPainter* dc, CPrintInfo* info) override {
        calls.push_back("end preview");
        View::OnEndPrintPreview(dc, info);
    }
};

// Counts page objects in the raw bytes of the PDF. The closing [^s] leaves out the "/Type /Pages"
// node of the page tree, which would add one to the count. A file that cannot be opened gives -1,
// which no expected page count equals.
int pdfPages(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    return int(
        QString::fromLatin1(f.readAll()).count(QRegularExpression(QStringLiteral("/Type\\s*/Page[^s]"))));
}

class PrintLoop : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        pdf = dir.filePath(QStringLiteral("job.pdf"));
        // Sends the output to a PDF file, so the tests need no printer and can count the pages
        // that came out.
        setPrinterSetup([this](QPrinter& p) {
            p.setOutputFormat(QPrinter::PdfFormat);
            p.setOutputFileName(pdf);
        });
        setPrintDialogResponder([this](PrintDialogCall& call) {
            ++dialogs;
            offered = call.Flags;
            // Only the range bits are replaced by the test's choice; the other flags go back as
            // they were offered.
            call.Flags = (call.Flags & ~PD_RANGEMASK) | view.flags;
            call.nFromPage = view.from;
            call.nToPage = view.to;
            return answer;
        });
    }
    void TearDown() override {
        // Both hooks capture this fixture, so they are removed before it is destroyed. A later
        // print job would otherwise call into a dead object.
        setPrintDialogResponder({});
        setPrinterSetup({});
    }
    // Members are built in the order they are declared, which is why this line must stay above the
    // view.
    QApplication* qapp = testQtApp(); // before the view
    QTemporaryDir dir;
    QString pdf;
    PagesView view;
    int dialogs = 0;
    DWORD offered = 0;
    bool answer = true;
};

TEST_F(PrintLoop, PagesFollowTheCountTheRangeAndTheViewsStop) {
    struct Case {
        const char* name;
        UINT maxPage;
        UINT stopAfter;
        DWORD flags;
        int from, to;
        // The page numbers expected in OnPrint. Their number is also the expected result of
        // printJob and the expected page count of the PDF.
        std::vector<UINT> pages;
    } cases[] = {
        {"length unknown: one page", 0xFFFF, 0, PD_ALLPAGES, 1, 1, {1}},
        {"three pages", 3, 0, PD_ALLPAGES, 1, 1, {1, 2, 3}},
        {"pages 2 to 3 of 5", 5, 0, PD_PAGENUMS, 2, 3, {2, 3}},
        {"a range past the end is cut", 3, 0, PD_PAGENUMS, 2, 9, {2, 3}},
        {"the view stops after page 2", 6, 2, PD_ALLPAGES, 1, 1, {1, 2}},
    };
    for (const Case& c : cases) {
        // The view is shared by all cases, so its records are emptied before each job.
        view.calls.clear();
        view.printed.clear();
        view.maxPage = c.maxPage;
        view.stopAfter = c.stopAfter;
        view.flags = c.flags;
        view.from = c.from;
        view.to = c.to;
        // Without this, a job that wrote nothing could be judged by the PDF of the case before it.
        QFile::remove(pdf);
        EXPECT_EQ(printloop::printJob(view, false), int(c.pages.size())) << c.name;
        EXPECT_EQ(view.printed, c.pages) << c.name;
        // Preparing, beginning and ending come once each, with one "page" per printed page between
        // them. Pages 2 to 3 of 5 give prepare, begin, page, page, end.
        std::vector<std::string> expected{"prepare", "begin"};
        expected.insert(expected.end(), c.pages.size(), "page");
        expected.push_back("end");
        EXPECT_EQ(view.calls, expected) << c.name;
        EXPECT_EQ(pdfPages(pdf), int(c.pages.size())) << c.name;
    }
}

TEST_F(PrintLoop, CancelledDialogPrintsNothingAndDirectPrintAsksNothing) {
    answer = false;
    EXPECT_EQ(printloop::printJob(view, false), 0);
    EXPECT_EQ(dialogs, 1);
    // Cancelling happens before OnBeginPrinting, so there is no "end" either: the two calls come
    // as a pair or not at all.
    EXPECT_EQ(view.calls, std::vector<std::string>{"prepare"});
    EXPECT_FALSE(QFile::exists(pdf));

    view.calls.clear();
    view.maxPage = 2;
    // The responder would still answer false here, so pages come out only because the dialog is
    // not asked.
    view.OnFilePrint(TRUE);
    EXPECT_EQ(dialogs, 1) << "Print Direct shows no dialog";
    EXPECT_EQ(view.printed, (std::vector<UINT>{1, 2}));
    EXPECT_EQ(pdfPages(pdf), 2);
}

TEST_F(PrintLoop, LogicalPageOfEachMappingMode) {
    QPdfWriter writer(dir.filePath(QStringLiteral("modes.pdf")));
    writer.setPageSize(QPageSize(QPageSize::A4));
    // With no margins the printable area is the whole sheet, which the expected sizes below rely
    // on.
    writer.setPageMargins(QMarginsF(0, 0, 0, 0));
    writer.setResolution(600);
    QPainter painter(&writer);
    // A4 is 210 x 297 mm: 2100 x 2970 in 0.1 mm, 827 x 1169 in 0.01 inch, y upwards; 595 x 842 points.
    struct Case {
        int mode;
        WinRect expected;
    } cases[] = {{MM_LOMETRIC, {0, 0, 2100, -2970}},
                 {MM_LOENGLISH, {0, 0, 827, -1169}},
                 {MM_TEXT, {0, 0, 4958, 7017}}};
    // The MM_TEXT numbers are device pixels taken from the size in points: 595 * 600 / 72 = 4958
    // and 842 * 600 / 72 = 7017. The tolerance of 2 is needed because whole points are not exact
    // millimetres: 595 points are 2099 tenths of a millimetre, not 2100.
    for (const Case& c : cases) {
        SetMapMode(&painter, c.mode);
        const WinRect r = LogicalPageRect(painter);
        EXPECT_EQ(r.left, 0) << c.mode;
        EXPECT_EQ(r.top, 0) << c.mode;
        EXPECT_NEAR(r.right, c.expected.right, 2) << c.mode;
        EXPECT_NEAR(r.bottom, c.expected.bottom, 2) << c.mode;
    }
}

TEST_F(PrintLoop, PreviewDrawsTheJobAndEndsItOnceWhenClosed) {
    auto* owner = new QWidget;
    view.maxPage = 3;
    // The preview window is looked up among the owner's children below. The view itself is a
    // member of the fixture, so it must be taken out of the owner again before the owner is
    // deleted, or Qt would delete an object that is not on the heap.
    view.setParent(owner);
    view.OnFilePrintPreview();
    PrintPreviewWindow* preview = owner->findChild<PrintPreviewWindow*>();
    ASSERT_NE(preview, nullptr);
    EXPECT_TRUE(preview->isVisible());
    EXPECT_EQ(dialogs, 0) << "the preview asks nothing";
    EXPECT_EQ(preview->pageCount(), 3);
    preview->nextPage();
    EXPECT_EQ(preview->currentPage(), 2);
    // The calls are compared after a page turn, so the list also shows that moving to page 2 adds
    // no further printing call.
    const std::vector<std::string> drawn{"prepare", "begin", "page", "page", "page"};
    EXPECT_EQ(view.calls, drawn);

    QPointer<PrintPreviewWindow> watch(preview);
    preview->close();
    // A deferred deletion is normally carried out by the event loop. None is running here, so it
    // is pushed through by hand before the pointer is checked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(watch.isNull()) << "the window is gone";
    std::vector<std::string> ended = drawn;
    // "end preview" is recorded before the base method is called, so the "end" that closes the job
    // has to come after it, and only once.
    ended.push_back("end preview");
    ended.push_back("end");
    EXPECT_EQ(view.calls, ended);
    view.setParent(nullptr);
    delete owner;
}

} // namespace

namespace {

TEST_F(PrintLoop, PrintFromThePreviewClosesItAndPrintsThroughTheDialog) {
    auto* owner = new QWidget;
    view.maxPage = 2;
    view.setParent(owner);
    view.OnFilePrintPreview();
    QPointer<PrintPreviewWindow> preview = owner->findChild<PrintPreviewWindow*>();
    ASSERT_TRUE(preview);
    preview->printFromPreview();
    // The print job may start from the event loop after printFromPreview has returned, so events
    // are processed until the dialog has been asked and the file exists. The limit of 30 seconds
    // keeps a failure from hanging the program.
    ASSERT_TRUE(QTest::qWaitFor([&] { return dialogs == 1 && QFile::exists(pdf); }, 30000));
    EXPECT_TRUE(preview.isNull());
    EXPECT_EQ(pdfPages(pdf), 2);
    view.setParent(nullptr);
    delete owner;
}

TEST_F(PrintLoop, PreviewClosesWithItsView) {
    auto* owner = new QWidget;
    // This view is made on the heap, unlike the fixture's own, because the test destroys it while
    // its preview is open.
    auto* gone = new PagesView;
    gone->setParent(owner);
    gone->OnFilePrintPreview();
    QPointer<PrintPreviewWindow> preview = owner->findChild<PrintPreviewWindow*>();
    ASSERT_TRUE(preview);
    // Once the preview has no parent, its end can only be brought about by the view and not by the
    // deletion of a common owner.
    preview->setParent(nullptr, Qt::Window); // outlives the view's owner
    delete gone;
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(preview.isNull());
    // The pointer is null when the test has passed, and deleting null does nothing. If the window
    // is still there, this removes it.
    delete preview;
    delete owner;
}

} // namespace
