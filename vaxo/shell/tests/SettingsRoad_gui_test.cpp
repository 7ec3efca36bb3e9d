// The user's road through a new settings document in the real program: File > New for a technique,
// a change on the channel page, Apply, Save As, close, and open again.
#include "shell/CCfgViewEx.h"
#include "shell/CDocManagerEx.h"
#include "shell/CVAXOApp.h"
#include "shell/CVAXODoc.h"

#include "setora/controls/CfgWindow.h"
#include "setora/framework/CCfgPropertySheet.h"
#include "setora/pages/CCfgChanPanPage.h"

#include "outside/corvat/CUTContext.h"
#include "platform/CommandRouting.h"
#include "platform/DocTemplate.h"
#include "platform/MessageBox.h"
#include "platform/PluginLoader.h"
#include "platform/PrintDialog.h"
#include "platform/Profile.h"
#include "platform/RegisteredMessage.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace {

QApplication& qtApp() {
    static int argc = 1;
    static char name[] = "settingsroad_test";
    static char* argv[] = {name, nullptr};
    // Never destroyed: the platform's input devices go with the process.
    static auto* app = new QApplication(argc, argv);
    return *app;
}

template <class T = QWidget> T* byId(QWidget* root, int id) {
    for (T* w : root->findChildren<T*>()) {
        if (Cfg::controlId(w) == id)
            return w;
    }
    return nullptr;
}

enum : int { kGain = 11428 };

class SettingsRoad : public ::testing::TestWithParam<int> {
protected:
    void SetUp() override {
        qtApp();
        ASSERT_TRUE(dir.isValid());
        QFile::remove(Profile::path());
        qputenv("VAXO_PORT_LOG", dir.filePath(QStringLiteral("port.log")).toLocal8Bit());
        PluginLoader::addAlias(QStringLiteral("inpout32"), QStringLiteral("inpout32_record"));
        Profile::writeInt("Settings", "RegisterFileTypes", 0);
        Profile::writeString("Hardware", "Hw", "quibotest_hwnet");
        setMessageBoxResponder([this](const MessageBoxCall& call) {
            messages << call.text;
            return IDOK;
        });
        CCfgViewEx::savePrompt() = [this](CDocManagerEx& manager, QString& name, DocTemplate*) {
            ++prompts;
            manager.ChooseSaveFilter(1, 1, {}); // the program's own format
            name = target;
            return TRUE;
        };
        app = std::make_unique<CVAXOApp>();
        ASSERT_TRUE(app->InitInstance());
        ASSERT_FALSE(app->IsOffline()) << "the test hardware is loaded";
    }
    void TearDown() override {
        if (app) {
            app->CloseAllDocuments(TRUE);
            delete app->m_pMainWnd;
            app.reset();
        }
        CCfgViewEx::savePrompt() = saved;
        setMessageBoxResponder({});
        QFile::remove(Profile::path());
    }

    static CCfgViewEx* viewOf(Document* doc) { return doc ? dynamic_cast<CCfgViewEx*>(doc->GetFirstView()) : nullptr; }
    static CCfgChanPanPage* channelPage(CCfgPropertySheet* sheet) {
        for (int i = 0; i < sheet->GetPageCount(); ++i) {
            if (auto* page = dynamic_cast<CCfgChanPanPage*>(sheet->GetPage(i)))
                return page;
        }
        return nullptr;
    }

    QTemporaryDir dir;
    QString target;
    QStringList messages;
    int prompts = 0;
    CCfgViewEx::SavePrompt saved = CCfgViewEx::savePrompt();
    std::unique_ptr<CVAXOApp> app;
};

} // namespace

TEST_P(SettingsRoad, AChangedNewSetupIsSavedAndReopenedAsApplied) {
    const int technique = GetParam();
    target = dir.filePath(QStringLiteral("road.set"));

    // File > New for the technique.
    app->SetNewTechnique(UTTechniqueType(technique));
    Document* doc = app->GetSettingsTemplate()->OpenDocumentFile(QString(), TRUE);
    CCfgViewEx* view = viewOf(doc);
    ASSERT_NE(view, nullptr);
    auto* settings = dynamic_cast<CVAXODoc*>(doc);
    ASSERT_NE(settings, nullptr);
    CUTContext* ctx = settings->GetUTContext();
    ASSERT_EQ(ctx->GetTechnique(), technique);

    // The channel page: a new gain, applied with the page's own button.
    CCfgPropertySheet* sheet = view->GetSheet();
    ASSERT_NE(sheet, nullptr);
    CCfgChanPanPage* page = channelPage(sheet);
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(sheet->SetActivePage(page));
    auto* gain = byId<QLineEdit>(page, kGain);
    ASSERT_NE(gain, nullptr);
    const int channel = page->GetChannel();
    ASSERT_NE(ctx->GetChannel(channel), nullptr);
    ASSERT_NE(ctx->GetChannel(channel)->GetGain(), 42.0f);
    gain->setText(QStringLiteral("42"));
    auto* apply = byId<QAbstractButton>(page, int(Cfg::IdApplyNow));
    ASSERT_NE(apply, nullptr);
    apply->click();
    EXPECT_TRUE(messages.isEmpty()) << messages.join(QStringLiteral(" | ")).toStdString();
    EXPECT_EQ(ctx->GetChannel(channel)->GetGain(), 42.0f) << "Apply was refused";

    // Save As to a file of its own.
    view->OnCmdMsg(ID_FILE_SAVE_AS, CN_COMMAND, nullptr);
    EXPECT_EQ(prompts, 1);
    ASSERT_TRUE(QFile::exists(target));
    EXPECT_FALSE(doc->IsModified());
    const DWORD crc = ctx->CRC();

    // Closed and opened again through the document manager.
    app->CloseAllDocuments(FALSE);
    ASSERT_TRUE(app->GetSettingsTemplate()->documents().isEmpty());
    Document* again = app->OpenDocumentFile(target);
    auto* reopened = dynamic_cast<CVAXODoc*>(again);
    ASSERT_NE(reopened, nullptr);
    CUTContext* back = reopened->GetUTContext();
    EXPECT_EQ(back->GetTechnique(), technique);
    ASSERT_NE(back->GetChannel(channel), nullptr);
    EXPECT_EQ(back->GetChannel(channel)->GetGain(), 42.0f);
    EXPECT_EQ(back->CRC(), crc);
    EXPECT_TRUE(messages.isEmpty()) << messages.join(QStringLiteral(" | ")).toStdString();

    // File > Print of the reopened set-up, to a PDF file chosen in the print dialog.
    const QString pdf = dir.filePath(QStringLiteral("road.pdf"));
    setPrintDialogResponder([&](PrintDialogCall& call) {
        call.printer->setOutputFormat(QPrinter::PdfFormat);
        call.printer->setOutputFileName(pdf);
        return true;
    });
    sendMessage(app->m_pMainWnd, WM_COMMAND, ID_FILE_PRINT);
    setPrintDialogResponder({});
    QProcess read;
    read.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    ASSERT_TRUE(read.waitForFinished(60000) && read.exitCode() == 0) << "pdftotext (poppler-utils) reads the print";
    const QString printed = QString::fromUtf8(read.readAllStandardOutput()).simplified();
    EXPECT_TRUE(printed.startsWith(QStringLiteral("INSPECTION SETTINGS for ") + target)) << printed.left(200).toStdString();
    EXPECT_TRUE(printed.contains(QRegularExpression(QStringLiteral("Channel %1 Gain 42.0 dB").arg(channel))))
        << "the applied gain under its channel";
    EXPECT_TRUE(messages.isEmpty()) << messages.join(QStringLiteral(" | ")).toStdString();
}

// A single-channel and a multi-channel corrosion map and the combined line scan.
INSTANTIATE_TEST_SUITE_P(Techniques, SettingsRoad, ::testing::Values(UT_CORR_ENC, UT_CORR_MULTI_ENC, UT_LINE_SCAN),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return "Technique" + std::to_string(info.param);
                         });
