// File > Page Setup in the real program, as an inspector takes it: from the main window with no
// document and with the demo set-up open in the settings view; OK keeps the page set-up in the
// profile, Cancel leaves it; the set-up printed afterwards stands inside the chosen margins.
#include "shell/CVAXOApp.h"
#include "shell/CVAXODoc.h"
#include "shell/VaxoMenus.h"

#include "outside/docuvo/CDlgPageSetup.h"
#include "setora/framework/CCfgMainFrame.h"

#include "platform/MessageBox.h"
#include "platform/PluginLoader.h"
#include "platform/PrintDialog.h"
#include "platform/Profile.h"
#include "platform/RegisteredMessage.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFile>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace {

QApplication& qtApp() {
    static int argc = 1;
    static char name[] = "pagesetup_road_test";
    static char* argv[] = {name, nullptr};
    static auto* app = new QApplication(argc, argv);
    return *app;
}

// The demo set-up as tools/make-demo writes it, in a folder of the test's own.
QString makeDemo() {
    const QString dir = QString::fromLocal8Bit(qgetenv("VAXO_TEST_WORK")) + QStringLiteral("/pagesetup-demo");
    QDir(dir).removeRecursively();
    QProcess p;
    p.start(QStringLiteral("bash"), {QStringLiteral(QT_TESTCASE_SOURCEDIR "/../tools/make-demo"), dir});
    if (!p.waitForFinished(30000) || p.exitCode() != 0)
        return {};
    return dir + QStringLiteral("/demo.set");
}

const QString kSection = QString::fromLatin1(CPrintHeader::kDefaultSection);

class PageSetupRoad : public ::testing::Test {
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
        app = std::make_unique<CVAXOApp>();
        ASSERT_TRUE(app->InitInstance());
    }
    void TearDown() override {
        if (app) {
            app->CloseAllDocuments(TRUE);
            delete app->m_pMainWnd;
            app.reset();
        }
        setMessageBoxResponder({});
        setPrintDialogResponder({});
        QFile::remove(Profile::path());
    }

    CCfgMainFrame* frame() const { return dynamic_cast<CCfgMainFrame*>(app->m_pMainWnd); }

    // File > Page Setup from the main window's menu; inside acts on the dialog once it is up.
    void pageSetup(const std::function<void(CDlgPageSetup&)>& inside) {
        bool seen = false;
        QTimer::singleShot(0, [&] {
            auto* dlg = qobject_cast<CDlgPageSetup*>(QApplication::activeModalWidget());
            seen = dlg != nullptr;
            if (!dlg)
                return;
            QTimer::singleShot(10000, dlg, [dlg] { dlg->done(-1); });
            inside(*dlg);
        });
        sendMessage(app->m_pMainWnd, WM_COMMAND, ID_FILE_REPORT_PAGE_SETUP);
        EXPECT_TRUE(seen) << "no page set-up dialog came up";
    }
    static void setLeft(CDlgPageSetup& dlg, double mm, const char* field) {
        dlg.marginBox(0)->setValue(mm);
        QComboBox* place = dlg.placeCombo(1, 1);
        place->setCurrentIndex(place->findText(QString::fromLatin1(field)));
    }

    // The x position (points) of the first word of a printed PDF's first page.
    static double firstWordX(const QString& pdf) {
        QProcess read;
        read.start(QStringLiteral("pdftotext"),
                   {QStringLiteral("-bbox"), QStringLiteral("-f"), QStringLiteral("1"), QStringLiteral("-l"),
                    QStringLiteral("1"), pdf, QStringLiteral("-")});
        if (!read.waitForFinished(60000) || read.exitCode() != 0)
            return -1;
        const QString html = QString::fromUtf8(read.readAllStandardOutput());
        const QRegularExpressionMatch m =
            QRegularExpression(QStringLiteral("<word xMin=\"([0-9.]+)\"[^>]*>INSPECTION</word>")).match(html);
        return m.hasMatch() ? m.captured(1).toDouble() : -1;
    }

    QTemporaryDir dir;
    QStringList messages;
    std::unique_ptr<CVAXOApp> app;
};

} // namespace

TEST_F(PageSetupRoad, TheMainWindowKeepsThePageSetupOnOkOnly) {
    // Every window's File menu offers it: the main window's and each template's.
    for (UINT menu : {IDR_MAINFRAME, IDR_SETTINGS, IDR_TOFD, IDR_PULSE_ECHO,
                      IDR_LINE, IDR_3D}) {
        const MenuResource* r = findMenuResource(menu);
        ASSERT_NE(r, nullptr) << menu;
        const MenuItem& file = r->menu.front();
        EXPECT_EQ(file.text, QStringLiteral("&File")) << menu;
        const auto entry = std::find_if(file.children.begin(), file.children.end(),
                                        [](const MenuItem& i) { return i.id == ID_FILE_REPORT_PAGE_SETUP; });
        ASSERT_NE(entry, file.children.end()) << menu;
        EXPECT_EQ(entry->text, QStringLiteral("Pa&ge Setup...")) << menu;
    }
    ASSERT_EQ(frame()->GetActiveDocument(), nullptr);
    pageSetup([](CDlgPageSetup& dlg) {
        setLeft(dlg, 31.5, "Filename");
        dlg.reject();
    });
    EXPECT_EQ(Profile::getInt(kSection, QStringLiteral("Margin0"), -1), -1) << "Cancel writes nothing";

    pageSetup([](CDlgPageSetup& dlg) {
        EXPECT_DOUBLE_EQ(dlg.marginBox(0)->value(), 15.0) << "the default set-up";
        setLeft(dlg, 31.5, "Filename");
        dlg.accept();
    });
    EXPECT_EQ(Profile::getInt(kSection, QStringLiteral("Margin0"), -1), 315);
    CPrintHeader stored(CCfgDoc::m_HdrFields);
    stored.LoadINI();
    EXPECT_EQ(QString::fromLatin1(CCfgDoc::m_HdrFields[stored.GetPlaceField(1, 1)].name),
              QStringLiteral("Filename"));

    // Opened again, the dialog shows what was kept.
    pageSetup([](CDlgPageSetup& dlg) {
        EXPECT_DOUBLE_EQ(dlg.marginBox(0)->value(), 31.5);
        EXPECT_EQ(dlg.placeCombo(1, 1)->currentText(), QStringLiteral("Filename"));
        dlg.reject();
    });
    EXPECT_TRUE(messages.isEmpty()) << messages.join(QStringLiteral(" | ")).toStdString();
}

TEST_F(PageSetupRoad, TheDemoSetupTakesThePageSetupAndPrintsInsideItsMargins) {
    const QString demo = makeDemo();
    ASSERT_FALSE(demo.isEmpty()) << "tools/make-demo failed";
    auto* doc = dynamic_cast<CVAXODoc*>(app->OpenDocumentFile(demo));
    ASSERT_NE(doc, nullptr);
    ASSERT_EQ(frame()->GetActiveDocument(), doc);

    const auto print = [&](const QString& name) {
        const QString pdf = dir.filePath(name);
        setPrintDialogResponder([&](PrintDialogCall& call) {
            call.printer->setOutputFormat(QPrinter::PdfFormat);
            call.printer->setOutputFileName(pdf);
            return true;
        });
        sendMessage(app->m_pMainWnd, WM_COMMAND, ID_FILE_PRINT);
        return firstWordX(pdf);
    };
    const double before = print(QStringLiteral("before.pdf"));
    ASSERT_GT(before, 0) << "pdftotext (poppler-utils) reads the print";

    // Cancel leaves the document's print header and the profile as they were.
    pageSetup([](CDlgPageSetup& dlg) {
        setLeft(dlg, 45.0, "Client");
        dlg.reject();
    });
    EXPECT_EQ(doc->GetPrintHeader()->GetMargin(0), 150);
    EXPECT_EQ(Profile::getInt(kSection, QStringLiteral("Margin0"), -1), -1);

    // OK: the scan document's own print header takes the set-up, and the profile keeps it.
    pageSetup([](CDlgPageSetup& dlg) {
        setLeft(dlg, 45.0, "Client");
        dlg.accept();
    });
    EXPECT_EQ(doc->GetPrintHeader()->GetMargin(0), 450) << "the document took the command";
    EXPECT_EQ(doc->GetPrintHeader()->GetPlaceField(1, 1), 3);
    EXPECT_EQ(Profile::getInt(kSection, QStringLiteral("Margin0"), -1), 450);
    EXPECT_EQ(Profile::getInt(kSection, QStringLiteral("Field11"), -1), 3);

    // The listing now starts 30 mm further right (one mm is 72 / 25.4 points).
    const double after = print(QStringLiteral("after.pdf"));
    EXPECT_NEAR(after - before, 30.0 * 72.0 / 25.4, 1.5) << before << " -> " << after;
    EXPECT_TRUE(messages.isEmpty()) << messages.join(QStringLiteral(" | ")).toStdString();

    // A scan of the set-up, opened in its scan window, takes the command the same way.
    const QString scan = dir.filePath(QStringLiteral("plate.scn"));
    ASSERT_TRUE(doc->SaveFile(scan));
    app->CloseAllDocuments(FALSE);
    auto* scanDoc = dynamic_cast<CVAXODoc*>(app->OpenDocumentFile(scan));
    ASSERT_NE(scanDoc, nullptr);
    ASSERT_EQ(frame()->GetActiveDocument(), scanDoc);
    ASSERT_NE(scanDoc->GetDocTemplate(), app->GetSettingsTemplate()) << "a scan window";
    pageSetup([](CDlgPageSetup& dlg) {
        EXPECT_DOUBLE_EQ(dlg.marginBox(0)->value(), 45.0) << "the scan document loaded the profile's set-up";
        dlg.marginBox(3)->setValue(25.0);
        dlg.accept();
    });
    EXPECT_EQ(scanDoc->GetPrintHeader()->GetMargin(3), 250);
    EXPECT_EQ(Profile::getInt(kSection, QStringLiteral("Margin3"), -1), 250);
    EXPECT_TRUE(messages.isEmpty()) << messages.join(QStringLiteral(" | ")).toStdString();
}
