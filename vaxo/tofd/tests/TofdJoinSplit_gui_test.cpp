// Join Scans and Split Scan in the main program, offscreen, from scan files made by the tests: the
// join from the TOFD menu with the file chosen by the responder and the two datum picks by Enter,
// the joined scan renamed, saved and reopened; the refusals; a scan closed during a pick; the split
// into numbered segment files, each reopening as a TOFD scan.
#include "TofdProgramTest.h"

#include "tofd/CDlgTofdJoin.h"
#include "tofd/CDlgTofdSplit.h"
#include "tofd/CTofdDoc.h"
#include "tofd/CTofdView.h"

#include "shell/CMainFrame.h"
#include "shell/CVAXOApp.h"

#include "outside/corvat/CUTContext.h"
#include "outside/corvat/CUTTofd.h"
#include "platform/ChildFrame.h"
#include "platform/FileDialog.h"
#include "platform/StringTable.h"
#include "setora/controls/CEditFloat.h"

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QFileInfo>
#include <QRadioButton>
#include <QTimer>

#include <memory>

namespace {

CUTTofd* recordOf(CUTContext& context) {
    return context.GetChannel(context.GetChannelID(0))->GetTofdInfo();
}

// A second scan: M A-scans of N samples, sample (c, r) = 1 + (c + r) % 100.
CUTContext otherScan(int M, int N) {
    CUTContext context = tofdtest::makeContext(M, N);
    CUTTofd* t = recordOf(context);
    for (int c = 0; c < M; ++c)
        for (int r = 0; r < N; ++r)
            t->m_pData[c * N + r] = int8_t(1 + (c + r) % 100);
    return context;
}

class TofdJoinSplit : public TofdProgramTest {
protected:
    CTofdView* active() const { return dynamic_cast<CTofdView*>(frame->GetActiveView()); }
    // The datum cell under the cross-hair of a view, then Enter.
    void pick(CTofdView* v, int column, int row) {
        ASSERT_NE(v->m_Plot.GetItemList().Get(1031), nullptr);
        pickIn(v, column, row);
    }
    // Join Scans from the menu up to the second scan's datum pick (or the refusal).
    void startJoin() {
        ASSERT_TRUE(frame->routeCommand(ID_JOIN_SCANS));
        settle();
    }
    int openScans() const {
        int scans = 0;
        for (ChildFrame* child : frame->childFrames())
            scans += child->isDestroyed() ? 0 : 1;
        return scans;
    }
};

TEST_F(TofdJoinSplit, JoinScansFromTheMenuMergesAtTheDatumsAndTheResultSavesAndReopens) {
    const QString a = write(tofdtest::makeContext(40, 30), "weld.scn");
    chosen = write(otherScan(20, 30), "second.scn");
    openFile(a);
    startJoin();
    ASSERT_EQ(fileDialogs, 1);
    EXPECT_EQ(titles.front(), loadString(62478));
    CTofdView* second = active();
    ASSERT_NE(second, nullptr);
    ASSERT_NE(second, view);
    EXPECT_EQ(second->GetDocument()->GetPathName(), chosen);
    EXPECT_EQ(frame->GetJoinTool()->GetState(), 5);
    pick(second, 5, 10);
    ASSERT_EQ(active(), view);
    EXPECT_EQ(frame->GetJoinTool()->GetState(), 6);
    pick(view, 30, 12);
    ASSERT_TRUE(waitUntil([&] { return frame->GetJoinTool() == nullptr; }));
    EXPECT_TRUE(boxes.empty()) << qPrintable(boxes.front());
    // The second scan is closed; the view holds the merge: A-scans 0..30 of A, 5..19 of B, B two
    // rows lower.
    const CUTTofd* t = view->GetTofdRecord();
    ASSERT_EQ(t->m_NumAscans, 31 + 15);
    ASSERT_EQ(t->m_NumSamples, 32);
    EXPECT_EQ(t->m_pData[30 * 32 + 12], tofdtest::patternSample(30, 12));
    EXPECT_EQ(t->m_pData[30 * 32 + 31], 0);
    EXPECT_EQ(t->m_pData[31 * 32 + 12], int8_t(1 + (5 + 10) % 100));
    EXPECT_EQ(t->m_pData[31 * 32 + 1], 0);
    EXPECT_TRUE(t->m_ProcessFlags & 0x20);
    CTofdDoc* doc = view->GetDocument();
    EXPECT_TRUE(doc->IsModified());
    EXPECT_TRUE(doc->GetPathName().contains(QStringLiteral("(Join)"))) << qPrintable(doc->GetPathName());
    EXPECT_EQ(view->m_pTool, nullptr);
    EXPECT_EQ(view->m_Plot.GetItemList().Get(1031), nullptr);
    EXPECT_EQ(openScans(), 1) << "the second scan was closed";

    // Saved under the processed name and reopened: the merged samples.
    const QString joined = doc->GetPathName();
    ASSERT_TRUE(frame->routeCommand(ID_FILE_SAVE));
    ASSERT_TRUE(QFileInfo::exists(joined));
    CUTContext reopened;
    ASSERT_TRUE(reopened.Load(joined));
    const CUTTofd* r = recordOf(reopened);
    ASSERT_EQ(r->m_NumAscans, 46);
    ASSERT_EQ(r->m_NumSamples, 32);
    EXPECT_EQ(r->m_pData[45 * 32 + 2 + 29], int8_t(1 + (19 + 29) % 100));
}

TEST_F(TofdJoinSplit, JoinRefusesItselfDifferentProcessingAndACancelledFrequencyQuestion) {
    CUTContext saft = otherScan(10, 30);
    recordOf(saft)->m_ProcessFlags |= 0x4;
    CUTContext linear = otherScan(10, 30);
    recordOf(linear)->m_ProcessFlags |= 0x2;
    CUTContext faster = otherScan(10, 30);
    recordOf(faster)->m_DigFreq = 2 * recordOf(faster)->m_DigFreq;
    const QString a = write(tofdtest::makeContext(40, 30), "weld.scn");
    struct {
        QString file;
        UINT message;
        std::vector<int> answers;
    } const cases[] = {
        {a, 62479, {}},
        {write(saft, "saft.scn"), 62480, {}},
        {write(linear, "linear.scn"), 62481, {}},
        {write(faster, "faster.scn"), 62483, {IDCANCEL}},
    };
    openFile(a);
    for (const auto& c : cases) {
        boxes.clear();
        chosen = c.file;
        answers = c.answers;
        startJoin();
        ASSERT_TRUE(waitUntil([&] { return frame->GetJoinTool() == nullptr; })) << c.message;
        ASSERT_EQ(boxes.size(), 1u) << c.message;
        EXPECT_EQ(boxes.front(), loadString(c.message));
        EXPECT_EQ(view->GetTofdRecord()->m_NumAscans, 40);
        EXPECT_EQ(active(), view);
        EXPECT_EQ(openScans(), 1) << c.message;
    }
    // Cancelling the file prompt ends the join silently.
    boxes.clear();
    chosen.clear();
    startJoin();
    ASSERT_TRUE(waitUntil([&] { return frame->GetJoinTool() == nullptr; }));
    EXPECT_TRUE(boxes.empty());
}

TEST_F(TofdJoinSplit, AScanClosedDuringADatumPickEndsTheJoinWithNothingChanged) {
    const QString a = write(tofdtest::makeContext(40, 30), "weld.scn");
    chosen = write(otherScan(20, 30), "second.scn");
    openFile(a);
    startJoin();
    CTofdView* second = active();
    ASSERT_NE(second, view);
    ASSERT_NE(second->m_Plot.GetItemList().Get(1031), nullptr);
    // The operator closes the second scan's window.
    second->GetParentFrame()->OnClose();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    settle();
    ASSERT_TRUE(waitUntil([&] { return frame->GetJoinTool() == nullptr; }));
    EXPECT_EQ(view->GetTofdRecord()->m_NumAscans, 40);
    EXPECT_FALSE(view->GetDocument()->IsModified());
    // A join can start again.
    startJoin();
    ASSERT_NE(frame->GetJoinTool(), nullptr);
    EXPECT_EQ(frame->GetJoinTool()->GetState(), 5);
    active()->OnKeyEscape();
    settle();
    ASSERT_TRUE(waitUntil([&] { return frame->GetJoinTool() == nullptr; }));
    EXPECT_EQ(view->GetTofdRecord()->m_NumAscans, 40);
}

TEST_F(TofdJoinSplit, SplitWritesNumberedSegmentsThatReopenAsTofdScans) {
    const QString a = write(tofdtest::makeContext(100, 12), "weld.scn");
    openFile(a);
    // From the menu: 3 segments.
    QTimer driver;
    driver.setInterval(10);
    bool answered = false;
    QObject::connect(&driver, &QTimer::timeout, [&] {
        auto* dlg = qobject_cast<CDlgTofdSplit*>(QApplication::activeModalWidget());
        if (!dlg || answered)
            return;
        answered = true;
        dlg->segmentsButton()->setChecked(true);
        dlg->numberEdit()->setText(QStringLiteral("3"));
        dlg->OnOK();
    });
    driver.start();
    ASSERT_TRUE(frame->routeCommand(ID_ANALYSIS_SPLIT_SCAN));
    driver.stop();
    ASSERT_TRUE(answered);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes.back(), QStringLiteral("Scan successfully split into 3 parts"));
    const int sizes[] = {33, 33, 34};
    int from = 0;
    for (int k = 0; k < 3; ++k) {
        const QString part = path(qPrintable(QStringLiteral("weld[%1].scn").arg(k + 1)));
        CUTContext context;
        ASSERT_TRUE(context.Load(part)) << qPrintable(part);
        const CUTTofd* t = recordOf(context);
        ASSERT_EQ(t->m_NumAscans, sizes[k]);
        ASSERT_EQ(t->m_NumSamples, 12);
        for (int c = 0; c < sizes[k]; ++c)
            ASSERT_EQ(t->m_pData[c * 12 + 7], tofdtest::patternSample(from + c, 7)) << k << "," << c;
        EXPECT_FLOAT_EQ(t->m_ScanStart, view->GetTofdRecord()->m_ScanStep * float(from) +
                                            view->GetTofdRecord()->m_ScanStart);
        EXPECT_FLOAT_EQ(t->m_ScanEnd, t->m_ScanStart + t->m_ScanStep * float(sizes[k]));
        from += sizes[k];
    }
    EXPECT_FALSE(view->GetDocument()->IsModified()) << "the scan itself is untouched";
    EXPECT_EQ(view->GetTofdRecord()->m_NumAscans, 100);
    // A segment opens in the program as a TOFD scan.
    Document* doc = app->OpenDocumentFile(path("weld[3].scn"));
    ASSERT_NE(doc, nullptr);
    auto* segment = dynamic_cast<CTofdView*>(doc->GetFirstView());
    ASSERT_NE(segment, nullptr);
    EXPECT_EQ(segment->GetTofdRecord()->m_NumAscans, 34);

    // Distance mode longer than the scan: one part holding the whole scan, and it says so.
    boxes.clear();
    CDlgTofdSplit dlg(view);
    dlg.OnInitDialog();
    dlg.distanceButton()->setChecked(true);
    dlg.sizeEdit()->setText(QStringLiteral("9000"));
    // Browse: the folder chosen goes into the save path.
    QDir().mkpath(path("parts"));
    chosen = path("parts");
    titles.clear();
    dlg.OnBrowse();
    ASSERT_EQ(titles.size(), 1u);
    EXPECT_EQ(titles.back(), loadString(62492));
    EXPECT_EQ(dlg.pathEdit()->text(), path("parts"));
    dlg.OnOK();
    ASSERT_TRUE(waitUntil([&] { return !boxes.empty(); }));
    EXPECT_EQ(boxes.back(), QStringLiteral("Scan successfully split into 1 parts"));
    CUTContext whole;
    ASSERT_TRUE(whole.Load(QDir(path("parts")).filePath(QStringLiteral("weld[1].scn"))));
    EXPECT_EQ(recordOf(whole)->m_NumAscans, 100);
    EXPECT_FALSE(QFileInfo::exists(QDir(path("parts")).filePath(QStringLiteral("weld[2].scn"))));
}

} // namespace
