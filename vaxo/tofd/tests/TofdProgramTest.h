#pragma once
// The base of the tests that run the main program offscreen on scan files they write: the private
// profile, message boxes recorded and answered (queued answers first, else the default), file
// dialogs answered with a chosen file (none: cancelled), the program opened on a file with its
// TOFD view laid out, and the application closed and freed afterwards.
#include "TofdAppTestBase.h"
#include "TofdScanFixture.h"
#include "testsupport/QtTestSupport.h"

#include "tofd/CTofdView.h"

#include "shell/CMainFrame.h"

#include "platform/FileDialog.h"
#include "platform/MessageBox.h"
#include "platform/Profile.h"

#include <QCoreApplication>

#include <vector>

class TofdProgramTest : public TofdAppTestBase {
protected:
    void SetUp() override {
        testQtApp();
        TofdAppTestBase::SetUp();
        Profile::writeInt("Settings", "RegisterFileTypes", 0);
        setMessageBoxResponder([this](const MessageBoxCall& c) {
            boxes.push_back(c.text);
            if (answers.empty())
                return messageBoxDefaultAnswer(c.type);
            const int a = answers.front();
            answers.erase(answers.begin());
            return a;
        });
        setFileDialogResponder([this](FileDialogCall& call) {
            ++fileDialogs;
            titles.push_back(call.title);
            if (chosen.isEmpty())
                return false;
            call.fileName = chosen;
            return true;
        });
    }
    void TearDown() override {
        setFileDialogResponder({});
        TofdAppTestBase::TearDown();
    }
    // The context saved as name in the test's folder; its path.
    QString write(const CUTContext& context, const char* name) {
        const QString file = path(name);
        EXPECT_TRUE(tofdtest::writeScanFile(context, file));
        return file;
    }
    // The program on file; view is its TOFD view, laid out.
    void openFile(const QString& file) {
        app = std::make_unique<CVAXOApp>();
        app->setArguments({QStringLiteral("/offline"), file});
        ASSERT_TRUE(app->InitInstance());
        frame = dynamic_cast<CMainFrame*>(app->m_pMainWnd);
        ASSERT_NE(frame, nullptr);
        frame->resize(1000, 700);
        frame->show();
        view = dynamic_cast<CTofdView*>(frame->GetActiveView());
        ASSERT_NE(view, nullptr);
        ASSERT_TRUE(waitUntil([&] { return view->m_Plot.GetPlotRect().Width() > 50; }));
    }
    void closeProgram() {
        app->CloseAllDocuments(TRUE);
        delete app->m_pMainWnd;
        app.reset();
    }
    // The posted commands and what they post in turn have run.
    static void settle() {
        for (int i = 0; i < 6; ++i) {
            QCoreApplication::sendPostedEvents();
            QCoreApplication::processEvents();
        }
    }
    // The client point of a cell's top-left corner in view's plot, inside the plot.
    static CPoint screenOf(CTofdView* view, int column, int row) {
        CRect screen;
        const CRect cell(column, row, column + 1, row + 1);
        view->m_Plot.DataToScrn(&cell, &screen);
        return CPoint(std::min<int>(screen.left, view->m_Plot.GetPlotRect().right - 1),
                      std::min<int>(screen.top, view->m_Plot.GetPlotRect().bottom - 1));
    }
    // Moves the selected item of view onto a cell and presses Enter there.
    static void pickIn(CTofdView* view, int column, int row) {
        view->OnMouseMove(0, screenOf(view, column, row));
        view->OnKeyEnter();
        settle();
    }

    CMainFrame* frame = nullptr;
    CTofdView* view = nullptr;
    std::vector<QString> boxes;
    std::vector<int> answers;
    std::vector<QString> titles;
    QString chosen;
    int fileDialogs = 0;
};
