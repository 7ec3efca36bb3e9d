// The analysis tools of the TOFD view in the main program, offscreen, from a scan file the program
// saved: areas picked on the B-scan by moving the cursor item and pressing Enter, driven through
// the menu commands (Partial Save, Zoom Area, Straighten, Normalize Amplitude), Esc cancelling a pick
// and a new tool's command ending the waiting one.
#include "TofdScanFixture.h"
#include "testsupport/PrivateProfileTest.h"
#include "testsupport/QtTestSupport.h"

#include "tofd/CDlgNormalizeAmp.h"
#include "tofd/CDlgRect.h"
#include "tofd/CDlgStraighten.h"
#include "tofd/CTofdDoc.h"
#include "tofd/CTofdView.h"
#include "tofd/TofdProcessRules.h"
#include "vungraph/CPlotItem.h"

#include "shell/CVAXOApp.h"

#include "outside/corvat/CUTContext.h"
#include "outside/corvat/CUTTofd.h"
#include "outside/widgora/CMfcStatusBar.h"
#include "platform/FileDialog.h"
#include "platform/MainFrame.h"
#include "platform/StringTable.h"
#include "setora/controls/CEditFixed.h"

#include <QComboBox>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace {

class TofdAnalysisTools : public PrivateProfileTest {
protected:
    void SetUp() override {
        testQtApp();
        PrivateProfileTest::SetUp();
        Profile::writeInt("Settings", "RegisterFileTypes", 0);
        setMessageBoxResponder([this](const MessageBoxCall& c) {
            boxes.push_back(c.text);
            return answers.empty() ? messageBoxDefaultAnswer(c.type) : next();
        });
        setFileDialogResponder([this](FileDialogCall& call) {
            ++fileDialogs;
            if (saveAs.isEmpty())
                return false;
            call.fileName = saveAs;
            return true;
        });
    }
    void TearDown() override {
        setFileDialogResponder({});
        if (app) {
            app->CloseAllDocuments(TRUE);
            delete app->m_pMainWnd;
            app.reset();
        }
        PrivateProfileTest::TearDown();
    }
    int next() {
        const int a = answers.front();
        answers.erase(answers.begin());
        return a;
    }
    // Opens the scan file in the main program; the TOFD view shown.
    void open(const CUTContext& context) {
        ASSERT_TRUE(tofdtest::openInProgram(context, path("weld.scn"), 900, 700, app, frame, view));
    }
    // Moves the cursor item onto a cell's top-left corner and presses Enter; the posted step has run
    // afterwards.
    void pick(int column, int row) {
        CRect screen;
        const CRect cell(column, row, column + 1, row + 1);
        view->m_Plot.DataToScrn(&cell, &screen);
        view->OnMouseMove(0, CPoint(std::min<int>(screen.left, view->m_Plot.GetPlotRect().right - 1),
                                    std::min<int>(screen.top, view->m_Plot.GetPlotRect().bottom - 1)));
        ASSERT_TRUE(frame->routeCommand(ID_KEY_ENTER));
        // The tool posted its command; its handler runs with the posted events.
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
    QString prompt() const { return CMfcStatusBar::GetStatusBarText(0); }
    std::vector<int8_t> samples() const {
        const CUTTofd* t = view->GetTofdRecord();
        return std::vector<int8_t>(t->m_pData, t->m_pData + size_t(t->m_NumAscans) * size_t(t->m_NumSamples));
    }

    std::unique_ptr<CVAXOApp> app;
    MainFrame* frame = nullptr;
    CTofdView* view = nullptr;
    std::vector<QString> boxes;
    std::vector<int> answers;
    QString saveAs;
    int fileDialogs = 0;
};

TEST_F(TofdAnalysisTools, PartialSaveByTwoPicksSavesThePickedAreaAndCancelChangesNothing) {
    const int M = 40, N = 30;
    open(tofdtest::makeContext(M, N));
    // Cancel at the file dialog: the scan stays whole.
    ASSERT_TRUE(frame->routeCommand(ID_FILE_PARTIAL_SAVE));
    EXPECT_NE(view->m_Plot.GetItemList().Get(1030), nullptr);
    EXPECT_EQ(prompt(), loadString(62472));
    pick(5, 4);
    EXPECT_EQ(prompt(), loadString(62473));
    // The second corner in the first one's column: the width message; Retry keeps the pick.
    pick(5, 20);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes.back(), loadString(62452));
    ASSERT_NE(view->m_pTool, nullptr);
    EXPECT_EQ(view->m_pTool->m_nState, 32802);
    EXPECT_EQ(prompt(), loadString(62473));
    // In its row: the height message; Cancel ends the tool.
    answers = {IDCANCEL};
    pick(20, 4);
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes.back(), loadString(62453));
    EXPECT_EQ(fileDialogs, 0);
    EXPECT_EQ(view->m_pTool, nullptr);
    EXPECT_EQ(view->m_Plot.GetItemList().Get(1030), nullptr);

    ASSERT_TRUE(frame->routeCommand(ID_FILE_PARTIAL_SAVE));
    pick(5, 4);
    pick(15, 20);
    EXPECT_EQ(fileDialogs, 1);
    EXPECT_EQ(view->GetTofdRecord()->m_NumAscans, M);
    EXPECT_EQ(view->m_pTool, nullptr);

    // Saved: A-scans 5..14, samples 4..19 of the pattern.
    saveAs = path("part.scn");
    ASSERT_TRUE(frame->routeCommand(ID_FILE_PARTIAL_SAVE));
    pick(15, 20);
    pick(5, 4);
    ASSERT_EQ(fileDialogs, 2);
    CUTContext saved;
    ASSERT_TRUE(saved.Load(saveAs));
    const CUTTofd* record = saved.GetChannel(saved.GetChannelID(0))->GetTofdInfo();
    ASSERT_EQ(record->m_NumAscans, 10);
    ASSERT_EQ(record->m_NumSamples, 16);
    for (int c = 0; c < 10; ++c)
        for (int r = 0; r < 16; ++r)
            ASSERT_EQ(record->m_pData[c * 16 + r], tofdtest::patternSample(c + 5, r + 4)) << c << "," << r;
    EXPECT_EQ(view->GetDocument()->GetPathName(), saveAs);
}

TEST_F(TofdAnalysisTools, ANewToolEndsTheWaitingOneAndEscCancelsAPick) {
    open(tofdtest::makeContext(40, 30));
    ASSERT_TRUE(frame->routeCommand(ID_FILE_PARTIAL_SAVE));
    pick(5, 4);
    ASSERT_NE(dynamic_cast<CDlgRect*>(view->m_pTool), nullptr);
    auto zoomChecked = [&] {
        CmdUI zoomUi(ID_VIEW_ZOOM_AREA);
        frame->updateCommandUI(zoomUi);
        return zoomUi.m_nCheck;
    };
    EXPECT_EQ(zoomChecked(), 0) << "a partial-save pick is no zoom";
    // Zoom Area ends the partial-save pick and starts its own.
    ASSERT_TRUE(frame->routeCommand(ID_VIEW_ZOOM_AREA));
    EXPECT_EQ(zoomChecked(), 1);
    auto* zoom = dynamic_cast<CDlgRect*>(view->m_pTool);
    ASSERT_NE(zoom, nullptr);
    EXPECT_EQ(zoom->m_nCommand, int(ID_VIEW_ZOOM_AREA));
    EXPECT_EQ(zoom->m_nState, 32801);
    EXPECT_EQ(prompt(), loadString(62470));
    // Straighten ends the zoom pick and its item.
    ASSERT_TRUE(frame->routeCommand(ID_ANALYSIS_STRAIGHTEN));
    EXPECT_NE(dynamic_cast<CDlgStraighten*>(view->m_pTool), nullptr);
    EXPECT_EQ(view->m_Plot.GetItemList().Get(1030), nullptr);
    EXPECT_NE(view->m_Plot.GetItemList().Get(1040), nullptr);
    CmdUI ui(ID_ANALYSIS_STRAIGHTEN);
    frame->updateCommandUI(ui);
    EXPECT_EQ(ui.m_nCheck, 1);
    // Esc cancels the pick: tool, items and confinement go.
    ASSERT_TRUE(frame->routeCommand(ID_KEY_ESCAPE));
    ASSERT_TRUE(waitUntil([&] { return view->m_pTool == nullptr; }));
    EXPECT_EQ(view->m_Plot.GetItemList().Get(1040), nullptr);
    EXPECT_FALSE(view->m_bCursorClipped);

    // Zoom Area by two picks shows the picked area.
    ASSERT_TRUE(frame->routeCommand(ID_VIEW_ZOOM_AREA));
    pick(10, 5);
    pick(30, 25);
    EXPECT_EQ(view->m_pTool, nullptr);
    const CRect& shown = view->m_Plot.GetViewRect();
    EXPECT_EQ(shown.left, 10);
    EXPECT_EQ(shown.top, 5);
    EXPECT_EQ(shown.right, 30);
    EXPECT_EQ(shown.bottom, 25);
}

TEST_F(TofdAnalysisTools, StraightenAlignsTheLateralWaveAndNoRestoresTheScanExactly) {
    const int M = 60, N = 80;
    CUTContext context = tofdtest::makeContext(M, N);
    CUTTofd* t = context.GetChannel(context.GetChannelID(0))->GetTofdInfo();
    // A lateral wave that wanders between rows 17 and 23; the first 10 A-scans hold it at row 20.
    auto row = [](int a) { return a < 10 ? 20 : 20 + (a % 7) - 3; };
    for (int a = 0; a < M; ++a)
        for (int s = 0; s < N; ++s) {
            const int d = s - row(a);
            t->m_pData[a * N + s] = int8_t(d < -3 || d > 3 ? 0 : int(100 * std::cos(d * 0.9)));
        }
    Profile::writeInt("Settings", "DeltaShift", 0);
    open(context);
    const std::vector<int8_t> before = samples();

    auto straighten = [&] {
        ASSERT_TRUE(frame->routeCommand(ID_ANALYSIS_STRAIGHTEN));
        EXPECT_EQ(prompt(), loadString(32815));
        pick(0, 14);
        pick(10, 27); // training: A-scans 0..9, rows 14..26
        EXPECT_EQ(prompt(), loadString(32817));
        pick(10, 10);
        pick(M - 1, 32); // effect: A-scans 10..58, rows 10..31
    };
    // No: the scan is as it was and a new straightening waits for its first pick.
    answers = {IDNO};
    straighten();
    EXPECT_EQ(boxes.back(), loadString(62509));
    EXPECT_EQ(samples(), before);
    ASSERT_TRUE(waitUntil([&] { return view->m_pTool && view->m_pTool->m_nState == 32815; }));
    ASSERT_TRUE(frame->routeCommand(ID_KEY_ESCAPE));
    ASSERT_TRUE(waitUntil([&] { return view->m_pTool == nullptr; }));

    answers = {IDYES};
    straighten();
    const CUTTofd* shown = view->GetTofdRecord();
    for (int a = 0; a < M - 1; ++a) {
        int peak = 0;
        for (int s = 1; s < N; ++s)
            if (shown->m_pData[a * N + s] > shown->m_pData[a * N + peak])
                peak = s;
        EXPECT_EQ(peak, 20) << "A-scan " << a;
    }
    EXPECT_TRUE(shown->m_ProcessFlags & 0x1);
    EXPECT_TRUE(view->GetDocument()->IsModified());
    EXPECT_TRUE(view->GetDocument()->GetPathName().contains(QStringLiteral("Straight")))
        << view->GetDocument()->GetPathName().toStdString();
}

TEST_F(TofdAnalysisTools, WithoutMemoryForTheUndoCopyRemovalIsRefusedAndTheScanStays) {
    open(tofdtest::makeContext(30, 40));
    const std::vector<int8_t> before = samples();
    const QString name = view->GetDocument()->GetPathName();
    ASSERT_TRUE(frame->routeCommand(ID_ANALYSIS_REMOVE_LATERAL));
    pick(0, 5);
    pick(10, 20);
    pick(0, 0);
    // Every allocation fails from here: the undo copy cannot be made.
    tofdproc::setAllocator([](size_t) { return nullptr; });
    pick(29, 0);
    tofdproc::setAllocator({});
    ASSERT_FALSE(boxes.empty());
    EXPECT_TRUE(boxes.back().contains(QStringLiteral("not enough memory"))) << boxes.back().toStdString();
    EXPECT_EQ(view->m_pTool, nullptr);
    EXPECT_EQ(samples(), before);
    EXPECT_EQ(view->GetTofdRecord()->m_ProcessFlags & 0xC0, 0u);
    EXPECT_EQ(view->GetDocument()->GetPathName(), name);
    EXPECT_FALSE(view->GetDocument()->IsModified());
}

TEST_F(TofdAnalysisTools, NormalisationAsksForModeAndThresholdWhichReopensAt20) {
    open(tofdtest::makeContext(30, 40));
    std::vector<short> shownThresholds;
    // Answers the next normalisation dialog as soon as it is open.
    QTimer responder;
    responder.setInterval(10);
    auto respond = [&](int mode, short threshold, bool ok) {
        QObject::disconnect(&responder, nullptr, nullptr, nullptr);
        QObject::connect(&responder, &QTimer::timeout, [&, mode, threshold, ok] {
            auto* dlg = qobject_cast<CDlgNormalizeAmp*>(QApplication::activeModalWidget());
            if (!dlg || !dlg->isVisible())
                return;
            responder.stop();
            short shown = 0;
            dlg->m_editThreshold->Get(&shown, 0);
            shownThresholds.push_back(shown);
            dlg->modeBox()->setCurrentIndex(mode);
            dlg->m_editThreshold->Set(threshold, nullptr);
            if (ok)
                dlg->OnOK();
            else
                dlg->OnCancel();
        });
        responder.start();
    };
    auto pickAreas = [&] {
        ASSERT_TRUE(frame->routeCommand(ID_ANALYSIS_NORMALIZE));
        pick(0, 5);
        pick(10, 20);
        EXPECT_EQ(prompt(), loadString(62474));
        pick(0, 0);
        EXPECT_EQ(prompt(), loadString(62475));
    };
    const std::vector<int8_t> before = samples();
    respond(1, 50, false);
    pickAreas();
    pick(29, 0);
    ASSERT_TRUE(waitUntil([&] { return view->m_pTool == nullptr; }));
    EXPECT_EQ(samples(), before) << "Cancel changes nothing";

    // A threshold above every level: every A-scan is unmatched; No restores and starts again.
    answers = {IDNO};
    respond(3, 100, true);
    pickAreas();
    pick(29, 0); // effect: A-scans 0..28
    ASSERT_TRUE(waitUntil([&] { return view->m_pTool && view->m_pTool->m_nState == 32815; }));
    ASSERT_FALSE(boxes.empty());
    EXPECT_EQ(boxes.back(), QString::asprintf(qPrintable(loadString(62456)), 29, 29 * 100 / 30));
    EXPECT_EQ(samples(), before);
    EXPECT_EQ(shownThresholds, (std::vector<short>{20, 20}));
    ASSERT_TRUE(frame->routeCommand(ID_KEY_ESCAPE));
}

} // namespace
