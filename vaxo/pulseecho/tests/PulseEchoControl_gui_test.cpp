// The pulse-echo view's control of a running scan and its files: Stop/Abort and Pause with their
// answers, a resume whose hardware set-up fails, the end message of a failed start, the CSV export
// with its split and read back by python3's csv module, the scan bitmap and a save that fails.
#include "PeViewFixture.h"
#include "PeakFixture.h"

#include "pulseecho/CscanImage.h"
#include "shell/VaxoMessages.h"

#include "outside/vunlib/CVunDIB.h"
#include "platform/RegisteredMessage.h"
#include "platform/StringTable.h"
#include "testsupport/QtTestSupport.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <thread>

namespace {

// Created while the program's globals are set up, before any test runs. The platform has to be
// chosen before the application object exists, as Qt reads it just once.
QApplication* const app = petest::offscreenApp();

using namespace petest;

class PulseEchoControlTest : public PeViewTest {
protected:
    // A scan that runs until it is stopped.
    void startRunning() {
        // The fast axis is an encoder whose counts stay 0, so the scan cannot reach its end by
        // itself. Waiting for the first start makes sure that the worker has really armed the
        // hardware before a test interferes.
        startView(makeContext(DRIVE_ENCODER), &hw);
        ASSERT_TRUE(view->HasScanThread());
        ASSERT_TRUE(waitUntil([&] { return hw.starts.load() >= 1; }, 5000));
    }
    bool waitForEnd() {
        return waitUntil([&] { return !view->HasScanThread(); }, 10000);
    }
    // Whether another thread could take the view's lock now.
    bool lockFree() {
        bool free = false;
        // The attempt must come from a second thread, because a try by the thread that may already
        // hold the lock would say nothing about others. The join comes before the result is read,
        // so the flag is not shared while it is written.
        std::thread t([&] {
            free = view->m_Lock.try_lock();
            if (free)
                view->m_Lock.unlock();
        });
        t.join();
        return free;
    }
    // TearDown destroys the view before the fixture's members go, so the hardware object outlives
    // the view that uses it.
    CountingQuibo hw;
};

// A document whose grid is columns x rows cells of 1 mm, every cell with one peak at depth 2.5.
void fillGrid(CPulseEchoDoc& doc, int columns, int rows) {
    UTFn4& g = *doc.GetPeaks();
    g.m_XStart = 0.0f;
    g.m_XEnd = float(columns);
    g.m_XStep = 1.0f;
    g.m_YStart = 0.0f;
    g.m_YEnd = float(rows);
    g.m_YStep = 1.0f;
    // The rows are sized before the peaks are added. With starts at 0 and steps of 1, loop indices
    // serve directly as plate positions.
    g.SetInitSize(rows);
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c)
            g.Add(placedPeak(1, float(c), float(r), 2.5f));
}

} // namespace

TEST_F(PulseEchoControlTest, StopAbortAnsweredNoContinuesAndYesStopsWithThePauseKept) {
    startRunning();
    // The responder answers within the call, so OnScanStop returns with the question already
    // settled and the next lines can check the outcome.
    setMessageBoxResponder([](const MessageBoxCall&) { return IDNO; });
    view->OnScanStop();
    EXPECT_TRUE(view->HasScanThread());
    EXPECT_FALSE(view->GetAcquisition().IsPaused()) << "the scan continues";
    ASSERT_EQ(messages().size(), 1u);
    EXPECT_EQ(messages()[0], QStringLiteral("Do you really want to stop/abort the scan ?"));

    setMessageBoxResponder([](const MessageBoxCall&) { return IDYES; });
    view->OnScanStop();
    EXPECT_EQ(view->m_bPause.load(), 1) << "the pause request stays set";
    // Yes requests the stop but does not wait for the worker. The thread is still to be collected,
    // hence the wait before the hardware counts are read.
    EXPECT_TRUE(view->GetAcquisition().IsStopping());
    ASSERT_TRUE(waitForEnd());
    // The count covers the whole scan: both stop requests and the end together.
    EXPECT_EQ(hw.disarms.load(), 2);
    EXPECT_TRUE(doc->IsModified());
    EXPECT_GE(hw.powerDowns.load(), 1) << "the end idles the hardware";
}

TEST_F(PulseEchoControlTest, PauseResumesAfterConfiguringTheIdledHardwareOrEndsTheScan) {
    startRunning();
    setMessageBoxResponder([](const MessageBoxCall&) { return IDYES; });
    view->OnScanPause();
    EXPECT_EQ(hw.powerDowns.load(), 1);
    // One set-up belongs to the start and one to the resume. The pause powers the hardware down,
    // which marks it busy until it is configured again.
    EXPECT_EQ(hw.configures.load(), 2) << "configured again because it was idle";
    EXPECT_FALSE(view->GetAcquisition().IsPaused());
    EXPECT_TRUE(view->HasScanThread());

    setMessageBoxResponder([](const MessageBoxCall&) { return IDNO; });
    view->OnScanPause();
    ASSERT_TRUE(waitForEnd()) << "No ends the scan as a confirmed stop does";
}

TEST_F(PulseEchoControlTest, AResumeWhoseSetUpFailsWithACodeStopsAfterTellingOutsideTheLock) {
    for (int code : {5, 0}) {
        clearMessageBoxCalls();
        // The start must succeed, so the failure code is set only after the scan is running. It
        // then affects just the set-up made by the resume.
        hw.failCode = -1;
        startRunning();
        hw.failCode = code;
        bool freeDuringMessage = false;
        setMessageBoxResponder([&](const MessageBoxCall& call) {
            // The responder is also called for the pause question. The lock is tested only during
            // the error message, since that is the one that must be shown without holding it.
            if (call.text.contains(QStringLiteral("error code")))
                freeDuringMessage = lockFree();
            return IDYES;
        });
        view->OnScanPause();
        // With code 0 the set-up returns FALSE but reports no error, and the scan goes on. The
        // pause question is then the only message.
        if (code == 0) {
            EXPECT_TRUE(view->HasScanThread()) << "code 0 resumes as the start does";
            EXPECT_FALSE(view->GetAcquisition().IsPaused());
            EXPECT_EQ(messages().size(), 1u);
            setMessageBoxResponder([](const MessageBoxCall&) { return IDYES; });
            view->OnScanStop();
            ASSERT_TRUE(waitForEnd());
            continue;
        }
        const auto m = messages();
        // The first message is the pause question and the second is the set-up error.
        ASSERT_EQ(m.size(), 2u);
        EXPECT_EQ(m[1], QStringLiteral("Hardware Setup error code: 5"));
        EXPECT_TRUE(freeDuringMessage) << "the message is shown with the view's lock released";
        ASSERT_TRUE(waitForEnd()) << "the scan stops, its data kept";
        EXPECT_TRUE(doc->IsModified());
    }
}

TEST_F(PulseEchoControlTest, AFailedStartsEndMessageAsksNothing) {
    startView(makeContext(), &hw);
    ASSERT_TRUE(view->HasScanThread());
    setMessageBoxResponder([](const MessageBoxCall&) { return IDYES; });
    view->OnScanStop();
    ASSERT_TRUE(waitForEnd());
    clearMessageBoxCalls();
    doc->SetModified(TRUE, FALSE);
    // Calls the end handler directly with the code of a failed start. The document was marked
    // modified just before, so the cleared mark can only come from this call.
    view->OnScanTerm(WPARAM(-1), 0);
    EXPECT_TRUE(messages().empty());
    EXPECT_FALSE(doc->IsModified()) << "nothing asks to save a scan that never ran";
}

TEST_F(PulseEchoControlTest, CsvExportSplitsWideGridsAndReadsBackAsCsv) {
    QTemporaryDir dir;
    struct Case {
        int columns;
        int answer;
        int questions;
        std::vector<const char*> files;
    } cases[] = {
        {250, IDYES, 0, {"g250.csv"}},
        {251, IDNO, 1, {"g251.csv"}},
        {600, IDYES, 1, {"g600.csv", "g600.cs1", "g600.cs2"}},
        {2600, IDYES, 1, {"g2600.csv", "g2600.cs9", "g2600.c10"}},
    };
    // A file holds at most 250 columns. 600 columns make 250 + 250 + 100, so .csv, .cs1 and .cs2.
    // 2600 columns need 11 files, and the tenth extra one is .c10, which keeps the extension at
    // three characters.
    for (const Case& k : cases) {
        CPulseEchoDoc d;
        fillGrid(d, k.columns, 3);
        int questions = 0;
        setMessageBoxResponder([&](const MessageBoxCall&) {
            ++questions;
            return k.answer;
        });
        const QString path = dir.filePath(QStringLiteral("g%1.csv").arg(k.columns));
        ASSERT_TRUE(d.ExportCsv(path)) << k.columns;
        EXPECT_EQ(questions, k.questions) << k.columns;
        for (const char* f : k.files)
            EXPECT_TRUE(QFile::exists(dir.filePath(QString::fromLatin1(f)))) << f;
    }
    EXPECT_FALSE(QFile::exists(dir.filePath("g600.cs3")));

    // The split block of columns 250 ... 499 read by python3's csv module: 3 rows of 250 cells.
    QProcess py;
    py.start(QStringLiteral("python3"),
             {QStringLiteral("-c"),
              QStringLiteral("import csv,sys\nrows=list(csv.reader(open(sys.argv[1],newline='')))\n"
                             "print(len(rows), len(rows[0]), rows[2][249])"),
              dir.filePath("g600.cs1")});
    // Cell [2][249] is the last one of the last row. Exactly 250 cells also shows that no
    // separator follows it, as that would add an empty one.
    ASSERT_TRUE(py.waitForFinished(30000));
    EXPECT_EQ(py.readAllStandardOutput().trimmed(), QByteArray("3 250 2.5"));

    CPulseEchoDoc d;
    fillGrid(d, 4, 2);
    // The last responder refers to variables of the loop above that no longer exist, so it must be
    // removed before the next export can show a message.
    setMessageBoxResponder({});
    EXPECT_FALSE(d.ExportCsv(dir.filePath("missing/g.csv"))) << "a file that cannot be made";
}

TEST_F(PulseEchoControlTest, TheScanBitmapHoldsAtMostAThousandRowsAndLeavesTheViewAlone) {
    CUTContext c = makeContext();
    startView(c, nullptr, false);
    fillGrid(*doc, 20, 1200);
    // The grid was filled after the view opened, so the view has to be told to build its image
    // from the new data.
    view->OnUpdate(nullptr, 2, nullptr);
    CVunDIB* own = view->m_pImage;
    ASSERT_NE(own, nullptr);
    const int ownHeight = own->DibPixelHeight();
    // The caller owns the returned bitmap. It is drawn apart from the view's image, and 1200 rows
    // are reduced to 1000.
    std::unique_ptr<CVunDIB> bitmap(view->CreateScanBitmap(0));
    ASSERT_NE(bitmap, nullptr);
    EXPECT_EQ(bitmap->DibWidth(), 20);
    EXPECT_EQ(bitmap->DibPixelHeight(), 1000);
    EXPECT_EQ(view->m_pImage, own) << "the view keeps its image";
    EXPECT_EQ(own->DibPixelHeight(), ownHeight);
    EXPECT_NE(bitmap->GetPixelIndex(3, 999), cscan::kEmpty) << "rows rendered";

    // Cropped to the cells that hold data; an empty grid comes back whole.
    CPulseEchoDoc& d = *doc;
    UTFn4& g = *d.GetPeaks();
    g.DeleteContents();
    g.SetInitSize(1200);
    g.Add(placedPeak(1, 5.0f, 7.0f, 2.5f));
    std::unique_ptr<CVunDIB> cropped(view->CreateScanBitmap(1));
    ASSERT_NE(cropped, nullptr);
    // A single peak at (5, 7) makes first and last column the same, and likewise the rows, so one
    // cell remains.
    EXPECT_EQ(cropped->DibWidth(), 1);
    EXPECT_EQ(cropped->DibPixelHeight(), 1);
    g.DeleteContents();
    g.SetInitSize(1200);
    std::unique_ptr<CVunDIB> empty(view->CreateScanBitmap(1));
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->DibWidth(), 20) << "nothing to crop to: uncropped";
}

TEST_F(PulseEchoControlTest, ASaveThatFailsSaysSoAndKeepsTheDocumentModified) {
    QTemporaryDir dir;
    startView(makeContext(), nullptr, false);
    fillGrid(*doc, 4, 2);
    doc->SetPathName(dir.filePath(QStringLiteral("missing/scan.scn")), FALSE);
    doc->SetModified(TRUE, FALSE);
    clearMessageBoxCalls();
    EXPECT_FALSE(view->OnFileSave());
    ASSERT_EQ(messages().size(), 1u);
    EXPECT_TRUE(messages()[0].startsWith(QStringLiteral("Unable to save the file.")));
    EXPECT_TRUE(doc->IsModified());

    const QString good = dir.filePath(QStringLiteral("scan.scn"));
    // The same document is saved again with a usable path. The failed attempt must not have
    // stopped it from being saved, and only success clears the modified mark.
    doc->SetPathName(good, FALSE);
    EXPECT_TRUE(view->OnFileSave());
    EXPECT_FALSE(doc->IsModified());
    EXPECT_TRUE(QFile::exists(good));
}

namespace {

// Counts one registered message posted to a window.
class MessageSpy : public QObject {
public:
    explicit MessageSpy(UINT message) : m_message(message) {}
    bool eventFilter(QObject*, QEvent* e) override {
        // The type is checked before the cast, because other events are not window messages.
        // Returning false lets the event go on to the view, so counting does not change its
        // behaviour.
        if (e->type() == WinMessageEvent::eventType() && static_cast<WinMessageEvent*>(e)->message == m_message)
            ++count;
        return false;
    }
    int count = 0;

private:
    UINT m_message;
};

} // namespace

TEST_F(PulseEchoControlTest, ACorrosionMapEndsWithOneStatisticsRefreshAndItsIdlePanes) {
    CUTContext c = makeContext(DRIVE_ENCODER);
    c.SetTechnique(UT_CORR_ENC);
    startView(c, &hw);
    ASSERT_TRUE(view->HasScanThread());
    EXPECT_TRUE(view->m_bCorrosion);
    // The mode and light panes of the scanning set have their width templates.
    EXPECT_EQ(loadString(62418), QStringLiteral("Over-write   "));
    EXPECT_EQ(loadString(62422), QStringLiteral("Led: 100%"));
    MessageSpy spy(vaxomsg::PeScanStats);
    view->installEventFilter(&spy);
    setMessageBoxResponder([](const MessageBoxCall&) { return IDYES; });
    view->OnScanStop();
    ASSERT_TRUE(waitForEnd());
    // Messages still queued for the view are delivered now. Without this a second refresh could be
    // waiting unseen when the count is checked.
    QCoreApplication::sendPostedEvents(view.get());
    EXPECT_EQ(spy.count, 1);
    view->removeEventFilter(&spy);
}
