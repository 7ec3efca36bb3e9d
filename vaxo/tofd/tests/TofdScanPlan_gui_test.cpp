// A scan-plan CSV file in the main program, offscreen and analysis-only, with the demo profile naming
// the plug-in and the module loaded from the plug-in folder: File > Open shows its TOFD scan, Save As with
// the plug-in's filter writes a file that opens again with the same samples, Import Setup of it gives a
// settings document, and that set-up saved as a scan-plan file opens in the settings template.
#include "TofdScanFixture.h"

#include "tofd/CTofdDoc.h"
#include "tofd/CTofdView.h"

#include "shell/CCfgViewEx.h"
#include "shell/CVAXOApp.h"

#include "outside/vunlib/CVunDIB.h"
#include "platform/CommandRouting.h"
#include "platform/FileDialog.h"
#include "platform/MainFrame.h"
#include "platform/MessageBox.h"
#include "platform/Profile.h"
#include "setora/framework/CCfgApp.h"

#include <QApplication>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

namespace {

QApplication& qtApp() {
    static int argc = 1;
    static char name[] = "vaxo_tofd_scanplan_test";
    static char* argv[] = {name, nullptr};
    // Never destroyed: the platform's input devices go with the process.
    static auto* app = new QApplication(argc, argv);
    return *app;
}

// A scan-plan file as another program writes it: one TOFD channel with gate 1 from 10 mm over 30 mm,
// an axis in mm, a plate of 20 mm and M A-scans of N pattern samples as percentages of full scale.
QByteArray planText(int M, int N) {
    QStringList rows(202 + M);
    // clang-format off
    const char* const settings[][2] = {
        {"0", "\"UTCSVHDR\""}, {"1", "0"},          {"2", "10"},         {"4", "200"},        {"9", "1"},
        {"10", "1"},           {"11", "2"},         {"12", "30"},        {"13", "1e-07"},     {"14", "200"},
        {"15", "100000000"},   {"16", "1"},         {"17", "5920"},      {"18", "1000"},      {"19", "0.000001"},
        {"22", "0"},           {"24", "1"},         {"25", "0.010"},     {"26", "0.030"},     {"27", "20"},
        {"29", "-0.03"},       {"30", "0.03"},      {"33", "60"},        {"34", "60"},        {"41", "\"Acme\""},
        {"69", "1"},           {"70", "0"},         {"72", "\"Scan\""},  {"73", "1000"},      {"74", "0.01"},
        {"78", "1"},           {"89", "1"},         {"90", "0"},         {"91", "0.1"},       {"92", "0.001"},
        {"93", "0"},           {"94", "0.02"},      {"199", "\"SCANDATA\""}};
    // clang-format on
    for (const auto& s : settings)
        rows[QByteArray(s[0]).toInt()] = QString::fromLatin1(s[1]);
    rows[200] = QString::number(M);
    rows[201] = QString::number(N);
    for (int c = 0; c < M; ++c) {
        QStringList values;
        for (int r = 0; r < N; ++r) {
            const int b = tofdtest::patternSample(c, r);
            values << QString::number(b < 0 ? b * 100.0 / 128.0 : b * 100.0 / 127.0, 'f', 2);
        }
        rows[202 + c] = values.join(QLatin1Char(','));
    }
    return rows.join(QLatin1String("\r\n")).toUtf8();
}

// The index of the first filter that names the plug-in's files, -1 when there is none.
int planFilter(const QStringList& filters) {
    for (int i = 0; i < filters.size(); ++i)
        if (filters[i].startsWith(QLatin1String("Sweepora CSV Files")))
            return i;
    return -1;
}

class TofdScanPlan : public ::testing::Test {
protected:
    void SetUp() override {
        qtApp();
        ASSERT_TRUE(dir.isValid());
        // The demo profile a user starts from names the plug-in.
        QProcess demo;
        demo.start(QStringLiteral("bash"), {QStringLiteral(QT_TESTCASE_SOURCEDIR "/../tools/make-demo"),
                                            dir.filePath(QStringLiteral("demo"))});
        ASSERT_TRUE(demo.waitForFinished(30000));
        ASSERT_EQ(demo.exitCode(), 0) << demo.readAllStandardError().toStdString();
        const QString demoProfile = QString::fromLocal8Bit(demo.readAllStandardOutput()).trimmed();
        QFile::remove(Profile::path());
        ASSERT_TRUE(QFile::copy(demoProfile, Profile::path())) << demoProfile.toStdString();
        ASSERT_EQ(Profile::getString("Settings", "Import"), "SWEEPORA");
        clearMessageBoxCalls();
        setMessageBoxResponder([](const MessageBoxCall& c) { return messageBoxDefaultAnswer(c.type); });
        setFileDialogResponder([this](FileDialogCall& call) {
            dialogs.push_back(call);
            call.filterIndex = planFilter(call.filters);
            call.fileName = answer;
            return !answer.isEmpty() && call.filterIndex >= 0;
        });
        app = std::make_unique<CVAXOApp>();
        app->setArguments({QStringLiteral("/offline")});
        ASSERT_TRUE(app->InitInstance());
        frame = dynamic_cast<MainFrame*>(app->m_pMainWnd);
        ASSERT_NE(frame, nullptr);
    }
    void TearDown() override {
        if (app) {
            app->CloseAllDocuments(TRUE);
            delete app->m_pMainWnd;
            app.reset();
        }
        setFileDialogResponder({});
        setMessageBoxResponder({});
        QFile::remove(Profile::path());
    }
    // Runs a menu command whose file dialog answers file.
    void command(UINT id, const QString& file) {
        answer = file;
        frame->routeCommand(id);
        answer.clear();
    }
    QString path(const char* name) const { return dir.filePath(QString::fromLatin1(name)); }
    CTofdView* tofdView() const { return dynamic_cast<CTofdView*>(frame->GetActiveView()); }
    void expectPattern(const CUTTofd* tofd, int M, int N) {
        ASSERT_NE(tofd, nullptr);
        ASSERT_NE(tofd->m_pData, nullptr);
        ASSERT_EQ(tofd->m_NumAscans, M);
        ASSERT_EQ(tofd->m_NumSamples, N);
        for (int c = 0; c < M; ++c)
            for (int r = 0; r < N; ++r)
                ASSERT_EQ(tofd->m_pData[c * N + r], tofdtest::patternSample(c, r)) << c << "," << r;
    }

    QTemporaryDir dir;
    std::unique_ptr<CVAXOApp> app;
    MainFrame* frame = nullptr;
    QString answer;
    std::vector<FileDialogCall> dialogs;
};

TEST_F(TofdScanPlan, OpenSaveAsAndImportSetup) {
    const int M = 40, N = 64;
    const QString plan = path("weld-plan.csv");
    {
        QFile file(plan);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(planText(M, N));
    }

    // File > Open offers the plug-in's filter and shows the scan in a TOFD view.
    command(ID_FILE_OPEN, plan);
    ASSERT_EQ(dialogs.size(), 1u);
    EXPECT_TRUE(dialogs[0].open);
    EXPECT_GE(planFilter(dialogs[0].filters), 0);
    CTofdView* view = tofdView();
    ASSERT_NE(view, nullptr) << (messageBoxCalls().empty() ? "" : messageBoxCalls()[0].text.toStdString());
    CTofdDoc* doc = view->GetDocument();
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(doc->GetPathName(), plan);
    expectPattern(view->GetTofdRecord(), M, N);
    ASSERT_NE(view->m_pImage, nullptr);
    EXPECT_EQ(view->m_pImage->DibWidth(), M);
    EXPECT_EQ(view->m_pImage->DibPixelHeight(), N);
    EXPECT_FLOAT_EQ(doc->GetUTContext()->GetGeometry()->GetThickness(), 20.0f);
    EXPECT_EQ(doc->GetUTContext()->GetReport()->GetText(5), "Acme");

    // Save As with the plug-in's filter writes a scan-plan file; the document stays the file it was.
    const QString saved = path("saved.csv");
    command(ID_FILE_SAVE_AS, saved);
    ASSERT_EQ(dialogs.size(), 2u);
    EXPECT_FALSE(dialogs[1].open);
    ASSERT_TRUE(QFile::exists(saved))
        << (messageBoxCalls().empty() ? "" : messageBoxCalls()[0].text.toStdString());
    EXPECT_EQ(doc->GetPathName(), plan);
    {
        QFile file(saved);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_TRUE(file.read(12).startsWith("\"UTCSVHDR\"\r\n"));
    }

    // The saved file opens again with the same samples.
    command(ID_FILE_OPEN, saved);
    CTofdView* again = tofdView();
    ASSERT_NE(again, nullptr);
    ASSERT_NE(again, view);
    EXPECT_EQ(again->GetDocument()->GetPathName(), saved);
    expectPattern(again->GetTofdRecord(), M, N);

    // Import Setup of it gives a settings document with the file's set-up and no scan.
    command(ID_FILE_IMPORT_SETUP, saved);
    auto* settings = dynamic_cast<CCfgViewEx*>(frame->GetActiveView());
    ASSERT_NE(settings, nullptr);
    Document* setupDoc = frame->GetActiveDocument();
    ASSERT_NE(setupDoc, nullptr);
    EXPECT_EQ(setupDoc->GetDocTemplate(), app->GetSettingsTemplate());
    EXPECT_TRUE(setupDoc->GetPathName().isEmpty());
    auto* setup = dynamic_cast<CVAXODoc*>(setupDoc);
    ASSERT_NE(setup, nullptr);
    const UTFn7* channel = setup->GetUTContext()->GetChannel(1);
    ASSERT_NE(channel, nullptr);
    ASSERT_NE(channel->GetGate(1), nullptr);
    EXPECT_FLOAT_EQ(channel->GetGate(1)->GetGateStart(), 10.0f);
    EXPECT_FLOAT_EQ(channel->GetGate(1)->GetGateWidth(), 30.0f);
    EXPECT_EQ(setup->GetUTContext()->GetTechnique(), UT_TOFD);
    ASSERT_NE(channel->GetTofdInfo(), nullptr);
    EXPECT_EQ(channel->GetTofdInfo()->m_pData, nullptr);

    // The settings view's Save As with the plug-in's filter writes the set-up without scan data, and
    // that file opens in the settings template.
    const QString setupFile = path("setup.csv");
    command(ID_FILE_SAVE_AS, setupFile);
    ASSERT_TRUE(QFile::exists(setupFile));
    {
        QFile file(setupFile);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QList<QByteArray> lines = file.readAll().split('\n');
        ASSERT_GT(lines.size(), 94);
        EXPECT_EQ(lines[4], "\r"); // no scan data
        EXPECT_LT(lines.size(), 100);
    }
    command(ID_FILE_OPEN, setupFile);
    Document* opened = frame->GetActiveDocument();
    ASSERT_NE(opened, nullptr);
    EXPECT_EQ(opened->GetPathName(), setupFile);
    EXPECT_EQ(opened->GetDocTemplate(), app->GetSettingsTemplate());
    EXPECT_NE(dynamic_cast<CCfgViewEx*>(frame->GetActiveView()), nullptr);

    EXPECT_TRUE(messageBoxCalls().empty()) << messageBoxCalls()[0].text.toStdString();
}

} // namespace
