// A TOFD scan file made here opens in the main program, offscreen, as a TOFD view whose image holds
// the expected palette indexes.
#include "TofdScanFixture.h"

#include "tofd/CTofdDoc.h"
#include "tofd/CTofdView.h"
#include "tofd/TofdImageRules.h"

#include "shell/CVAXOApp.h"

#include "outside/vunlib/CVunDIB.h"
#include "platform/MainFrame.h"
#include "platform/MessageBox.h"
#include "platform/Profile.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>

namespace {

QApplication& qtApp() {
    static int argc = 1;
    static char name[] = "vaxo_tofd_main_test";
    static char* argv[] = {name, nullptr};
    // Never destroyed: the platform's input devices go with the process.
    static auto* app = new QApplication(argc, argv);
    return *app;
}

TEST(TofdMainProgram, ScanFileOpensAsATofdViewWithTheExpectedImage) {
    qtApp();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QFile::remove(Profile::path());
    Profile::writeInt("Settings", "RegisterFileTypes", 0);
    const int M = 11, N = 6;
    const QString file = dir.filePath(QStringLiteral("weld.scn"));
    ASSERT_TRUE(tofdtest::writeScanFile(tofdtest::makeContext(M, N), file));

    auto app = std::make_unique<CVAXOApp>();
    app->setArguments({QStringLiteral("/offline"), file});
    ASSERT_TRUE(app->InitInstance());
    auto* frame = dynamic_cast<MainFrame*>(app->m_pMainWnd);
    ASSERT_NE(frame, nullptr);
    auto* view = dynamic_cast<CTofdView*>(frame->GetActiveView());
    ASSERT_NE(view, nullptr);
    EXPECT_NE(dynamic_cast<CTofdDoc*>(view->GetDocument()), nullptr);
    ASSERT_NE(view->m_pImage, nullptr);
    ASSERT_EQ(view->m_pImage->DibWidth(), M);
    ASSERT_EQ(view->m_pImage->DibPixelHeight(), N);
    const BYTE* bits = view->m_pImage->GetBitsAddress();
    for (int c = 0; c < M; ++c)
        for (int r = 0; r < N; ++r)
            ASSERT_EQ(bits[r * M + c], tofdimage::sampleIndex(tofdtest::patternSample(c, r)))
                << c << "," << r;
    EXPECT_EQ(view->m_Plot.GetPlotAddress(), bits);
    EXPECT_FALSE(view->GetDocument()->IsModified());

    app->CloseAllDocuments(TRUE);
    delete app->m_pMainWnd;
    app.reset();
    QFile::remove(Profile::path());
}

} // namespace
