// A TOFD scan file made here opens in the main program, offscreen, as a TOFD view whose image holds
// the expected palette indexes, also after an Import Setup that failed.
#include "TofdScanFixture.h"

#include "tofd/CTofdDoc.h"
#include "tofd/CTofdView.h"
#include "tofd/TofdImageRules.h"

#include "shell/CVAXOApp.h"

#include "outside/vunlib/CVunDIB.h"
#include "platform/FileDialog.h"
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
    // QApplication keeps references to argc and argv, so they must live as long as it does, hence
    // static.
    static int argc = 1;
    static char name[] = "vaxo_tofd_main_test";
    static char* argv[] = {name, nullptr};
    // Never destroyed: the platform's input devices go with the process.
    static auto* app = new QApplication(argc, argv);
    return *app;
}

class TofdMainProgram : public ::testing::Test {
protected:
    void SetUp() override {
        qtApp();
        ASSERT_TRUE(dir.isValid());
        // Settings left by an earlier run are dropped first, then the one value is written so that
        // it is in place when start() runs InitInstance().
        QFile::remove(Profile::path());
        Profile::writeInt("Settings", "RegisterFileTypes", 0);
    }
    void TearDown() override {
        // Responders go first: those set by a test capture its local variables, which no longer
        // exist here, and closing the documents could still raise a box.
        setFileDialogResponder({});
        setMessageBoxResponder({});
        // The application is null if the test ended before start(). Otherwise documents close
        // while their window exists, and the window is deleted before the application that holds
        // the pointer to it.
        if (app) {
            app->CloseAllDocuments(TRUE);
            delete app->m_pMainWnd;
            app.reset();
        }
        QFile::remove(Profile::path());
    }
    // A scan file of M x N samples of the pattern.
    QString writeScan(int M, int N) {
        const QString file = dir.filePath(QStringLiteral("weld.scn"));
        // An empty name reports a failed write, which callers must check before using it.
        return tofdtest::writeScanFile(tofdtest::makeContext(M, N), file) ? file : QString();
    }
    bool start(const QStringList& arguments) {
        app = std::make_unique<CVAXOApp>();
        // Arguments have to be set before InitInstance(), which opens the file named in them.
        app->setArguments(arguments);
        return app->InitInstance();
    }

    QTemporaryDir dir;
    std::unique_ptr<CVAXOApp> app;
};

TEST_F(TofdMainProgram, ScanFileOpensAsATofdViewWithTheExpectedImage) {
    const int M = 11, N = 6;
    const QString file = writeScan(M, N);
    ASSERT_FALSE(file.isEmpty());
    ASSERT_TRUE(start({QStringLiteral("/offline"), file}));
    auto* frame = dynamic_cast<MainFrame*>(app->m_pMainWnd);
    ASSERT_NE(frame, nullptr);
    auto* view = dynamic_cast<CTofdView*>(frame->GetActiveView());
    ASSERT_NE(view, nullptr);
    EXPECT_NE(dynamic_cast<CTofdDoc*>(view->GetDocument()), nullptr);
    ASSERT_NE(view->m_pImage, nullptr);
    ASSERT_EQ(view->m_pImage->DibWidth(), M);
    ASSERT_EQ(view->m_pImage->DibPixelHeight(), N);
    const BYTE* bits = view->m_pImage->GetBitsAddress();
    // The image is stored by rows with row 0 first and no padding: with M = 11, A-scan 3 at row 2
    // is byte 2 * 11 + 3 = 25. A width that is not a multiple of 4 would expose rows rounded up to
    // 12 bytes.
    for (int c = 0; c < M; ++c)
        for (int r = 0; r < N; ++r)
            ASSERT_EQ(bits[r * M + c], tofdimage::sampleIndex(tofdtest::patternSample(c, r)))
                << c << "," << r;
    // Compares addresses, not contents: the plot must draw from the image's own buffer.
    EXPECT_EQ(view->m_Plot.GetPlotAddress(), bits);
    EXPECT_FALSE(view->GetDocument()->IsModified());
}

TEST_F(TofdMainProgram, AFailedImportSetupLeavesTheNextScanWithAllItsSamples) {
    const int M = 9, N = 5;
    const QString file = writeScan(M, N);
    ASSERT_FALSE(file.isEmpty());
    const QString bad = dir.filePath(QStringLiteral("bad.set"));
    {
        // The inner scope closes the file, so its text is on disk before the import reads it.
        QFile f(bad);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("not a settings file");
    }
    QStringList messages;
    setMessageBoxResponder([&](const MessageBoxCall& c) {
        messages << c.text;
        return messageBoxDefaultAnswer(c.type);
    });
    // Returning true confirms the prompt with the bad file as the choice.
    setFileDialogResponder([&](FileDialogCall& c) {
        c.fileName = bad;
        return true;
    });
    // Started without a scan, so that the first one opened comes after the failed import.
    ASSERT_TRUE(start({QStringLiteral("/offline")}));
    app->OnImportSettings();
    EXPECT_FALSE(messages.isEmpty()) << "the refused file is reported";
    // The importing state must end on failure too, or the scan opened next could be taken for a
    // set-up; the sample and path checks below look for that.
    EXPECT_FALSE(app->IsImportingSettings());

    auto* doc = dynamic_cast<CTofdDoc*>(app->OpenDocumentFile(file));
    ASSERT_NE(doc, nullptr);
    EXPECT_TRUE(tofdtest::holdsPattern(*doc->GetUTContext(), M, N));
    EXPECT_FALSE(doc->GetPathName().isEmpty()) << "a scan, not an imported set-up";
}

} // namespace
