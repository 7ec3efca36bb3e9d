// The operator's roads through the DAC, summary, colour and manipulator pages in the settings view of a
// main frame: on the demo set-up, a new curve from the channel page, the channel switched to it, the curve
// edited from the channel page's DAC Edit, applied, saved and read back unchanged; on a multi-channel
// set-up, the summary list leading the live A-scan bar; on the demo set-up and a pulse-echo set-up, colours
// edited, a palette saved from the page and loaded back, and the set-up saved and read back; on the demo
// set-up again, a manipulator file saved from the manipulator page and loaded back, and a damaged one refused.
#include "PageHost.h"

#include "setora/framework/CCfgApp.h"
#include "setora/framework/CCfgMainFrame.h"
#include "setora/framework/CCfgPropertySheet.h"
#include "setora/framework/CCfgView.h"
#include "setora/pages/CCfgChanPanPage.h"
#include "setora/pages/CCfgColourPage.h"
#include "setora/pages/CCfgTofdColourPage.h"
#include "setora/pages/CCfgDacPage.h"
#include "setora/pages/CCfgManipulatorPage.h"
#include "setora/pages/CCfgSummaryPage.h"
#include "outside/widgora/CColorButton.h"
#include "outside/widgora/CDlgCustomColor.h"
#include "outside/widgora/gxListCtrl.h"

#include "outside/quibo/tests/plugins/StubQuibo.h"

#include "platform/DocTemplate.h"
#include "platform/FileDialog.h"
#include "platform/MessageBox.h"
#include "platform/Profile.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QProcess>
#include <QSlider>
#include <QTabBar>

#include <memory>

#include <gtest/gtest.h>

namespace {

class TestApp : public CCfgApp {
public:
    TestApp() : CCfgApp(QStringLiteral("Test")) { m_pHwNet = new StubHwNet; }
};

enum : int {
    kChanDacOn = 11549,
    kChanDacEdit = 11432,
    kChanDacNew = 12125,
    kDacPoints = 11440,
    kDacGain1 = 11028,
    kDacRange1 = 11192,
};

// The demo set-up as tools/make-demo writes it, in a folder of the test's own.
QString makeDemo() {
    const QString dir = QString::fromLocal8Bit(qgetenv("VAXO_TEST_WORK")) + QStringLiteral("/demo");
    QDir(dir).removeRecursively();
    QProcess p;
    p.start(QStringLiteral("bash"), {QStringLiteral(QT_TESTCASE_SOURCEDIR "/../tools/make-demo"), dir});
    if (!p.waitForFinished(30000) || p.exitCode() != 0)
        return {};
    return dir + QStringLiteral("/demo.set");
}

class PagesRoad : public ::testing::Test {
protected:
    void SetUp() override {
        setMessageBoxResponder([this](const MessageBoxCall& call) {
            messages << call.text;
            return messageBoxDefaultAnswer(call.type);
        });
        app = std::make_unique<TestApp>();
        frame = new CCfgMainFrame;
        app->m_pMainWnd = frame;
        ASSERT_EQ(frame->OnCreate(), 0);
        frame->show();
        tmpl = DocTemplate::create<CCfgDoc, CCfgFixedChildFrame, CCfgView>(
            10128, QStringLiteral("\nSetup\nSetup\nSetup (*.set)\n.set"));
        app->AddDocTemplate(tmpl);
    }
    void TearDown() override {
        setFileDialogResponder({});
        CDlgCustomColor::setResponder({});
        CCfgView::savePrompt() = savedPrompt;
        frame->SetScanningFlag(FALSE);
        app->CloseAllDocuments(TRUE);
        delete frame;
        app.reset();
        setMessageBoxResponder({});
    }

    std::unique_ptr<TestApp> app;
    CCfgMainFrame* frame = nullptr;
    DocTemplate* tmpl = nullptr;
    QStringList messages;
    CCfgView::SavePrompt savedPrompt = CCfgView::savePrompt();
};

// Answers the file dialogs with the next path of a list, and the colour dialog with a colour.
struct Responders {
    Responders() {
        setFileDialogResponder([this](FileDialogCall& call) {
            titles << call.title;
            if (paths.isEmpty())
                return false;
            call.fileName = paths.takeFirst();
            return true;
        });
        CDlgCustomColor::setResponder([this](ColourDialogCall& call) {
            call.colour = colour;
            return true;
        });
    }
    QStringList paths, titles;
    COLORREF colour = RGB(255, 0, 0);
};

} // namespace

TEST_F(PagesRoad, ACurveEditedFromTheChannelPageIsSavedAndReadBack) {
    const QString demo = makeDemo();
    ASSERT_FALSE(demo.isEmpty()) << "tools/make-demo failed";
    auto* doc = dynamic_cast<CCfgDoc*>(tmpl->OpenDocumentFile(demo));
    ASSERT_TRUE(doc);
    auto* view = dynamic_cast<CCfgView*>(doc->GetFirstView());
    ASSERT_TRUE(view);
    CCfgPropertySheet* sheet = view->GetSheet();
    CCfgChanPanPage* chan = view->GetChanPage(IDD_CHAN_PAN_SINGLE);
    ASSERT_TRUE(chan);
    ASSERT_EQ(sheet->GetActivePage(), chan);
    CUTContext* ctx = doc->GetUTContext();
    ASSERT_EQ(ctx->GetNumDACCurves(), 0);

    // DAC New on the channel page: the DAC page opens on a new curve of four points.
    byId<QAbstractButton>(chan, kChanDacNew)->click();
    QApplication::processEvents();
    auto* dac = qobject_cast<CCfgDacPage*>(sheet->GetActivePage());
    ASSERT_TRUE(dac);
    EXPECT_EQ(dac->selectedCurve(), 1);
    ASSERT_TRUE(ctx->GetDACCurve(1));
    EXPECT_EQ(ctx->GetDACCurve(1)->GetNumDACPoints(), 4);

    // Back on the channel page the channel takes the curve, and DAC Edit shows it.
    ASSERT_TRUE(sheet->SetActivePage(chan));
    auto* dacOn = byId<QAbstractButton>(chan, kChanDacOn);
    ASSERT_TRUE(dacOn->isEnabled());
    dacOn->click();
    EXPECT_EQ(ctx->GetChannel(1)->GetDACCurveID(), 1);
    byId<QAbstractButton>(chan, kChanDacEdit)->click();
    ASSERT_EQ(sheet->GetActivePage(), dac);
    EXPECT_EQ(dac->selectedCurve(), 1);

    // Three points rising to 60 mm with 6, 12 and 18 dB, applied.
    byId<QLineEdit>(dac, kDacPoints)->setText(QStringLiteral("3"));
    for (int i = 0; i < 3; ++i) {
        byId<QLineEdit>(dac, kDacRange1 + i)->setText(QString::number(20 * (i + 1)));
        byId<QLineEdit>(dac, kDacGain1 + i)->setText(QString::number(6 * (i + 1)));
    }
    byId<QAbstractButton>(dac, int(Cfg::IdApplyNow))->click();
    EXPECT_TRUE(messages.isEmpty()) << messages.join('|').toStdString();
    const std::vector<CUTDACPoint> expected{{20, 6}, {40, 12}, {60, 18}};
    EXPECT_EQ(ctx->GetDACCurve(1)->Points(), expected);

    // Saved to its file and read back unchanged.
    view->OnFileSave();
    EXPECT_TRUE(messages.isEmpty()) << messages.join('|').toStdString();
    EXPECT_FALSE(doc->IsChanged());
    CUTContext reread;
    ASSERT_TRUE(reread.Load(demo));
    EXPECT_EQ(reread.CRC(), ctx->CRC());
    ASSERT_TRUE(reread.GetDACCurve(1));
    EXPECT_EQ(reread.GetDACCurve(1)->Points(), expected);
    EXPECT_EQ(reread.GetChannel(1)->GetDACCurveID(), 1);
}

TEST_F(PagesRoad, TheSummaryListLeadsTheLiveAscanUnlessAScanRuns) {
    app->SetNewTechnique(UT_CORR_MULTI_ENC);
    auto* doc = dynamic_cast<CCfgDoc*>(tmpl->OpenDocumentFile(QString()));
    ASSERT_TRUE(doc);
    CUTContext* ctx = doc->GetUTContext();
    ASSERT_GE(ctx->GetNumChannels(), 3);
    auto* view = dynamic_cast<CCfgView*>(doc->GetFirstView());
    ASSERT_TRUE(view);
    CCfgPropertySheet* sheet = view->GetSheet();
    ASSERT_TRUE(sheet->SetActivePage(&CCfgSummaryPage::staticMetaObject));
    auto* summary = qobject_cast<CCfgSummaryPage*>(sheet->GetActivePage());
    ASSERT_TRUE(summary);
    ASSERT_EQ(summary->list()->GetItemCount(), ctx->GetNumChannels());
    CAscanDlgBar* bar = frame->GetAscanDlgBar();
    ASSERT_TRUE(bar);

    summary->list()->SelectItem(2);
    EXPECT_EQ(sheet->GetChannel(), 3);
    EXPECT_EQ(bar->GetChannel(), 3);
    EXPECT_TRUE(sheet->windowTitle().endsWith(QStringLiteral(" - Channel 3"))) << sheet->windowTitle().toStdString();

    // While a scan runs the bar keeps its channel; the sheet still follows the list.
    frame->SetScanningFlag(TRUE);
    summary->list()->SelectItem(0);
    EXPECT_EQ(sheet->GetChannel(), 1);
    EXPECT_EQ(bar->GetChannel(), 3);
    EXPECT_TRUE(messages.isEmpty()) << messages.join('|').toStdString();
}

TEST_F(PagesRoad, TheDemoTofdColoursAreEditedSavedToAPaletteAndLoadedBack) {
    const QString demo = makeDemo();
    ASSERT_FALSE(demo.isEmpty()) << "tools/make-demo failed";
    auto* doc = dynamic_cast<CCfgDoc*>(tmpl->OpenDocumentFile(demo));
    ASSERT_TRUE(doc);
    auto* view = dynamic_cast<CCfgView*>(doc->GetFirstView());
    CCfgPropertySheet* sheet = view->GetSheet();
    ASSERT_TRUE(sheet->SetActivePage(&CCfgTofdColourPage::staticMetaObject));
    auto* page = qobject_cast<CCfgTofdColourPage*>(sheet->GetActivePage());
    ASSERT_TRUE(page);
    CUTContext* ctx = doc->GetUTContext();
    UTFn9* table = ctx->GetTofdColourTable();
    ASSERT_EQ(page->GetColourTable(), table);
    ASSERT_EQ(table->GetNumEntries(), 128);

    // Entry 100 made red through EditCol, the table saved to a palette file.
    Responders answer;
    const QString pal = QFileInfo(demo).dir().filePath(QStringLiteral("tofd.pal"));
    page->slider()->setValue(100);
    byId<QAbstractButton>(page, 12026)->click();
    EXPECT_EQ(table->GetColorRef(100), RGB(255, 0, 0));
    answer.paths << pal;
    byId<QAbstractButton>(page, 11967)->click();
    ASSERT_TRUE(QFile::exists(pal));

    // Changed again, then the saved palette loaded back over it, and the set-up saved.
    table->SetGreyRamp(128);
    answer.paths << pal;
    byId<QAbstractButton>(page, 11968)->click();
    EXPECT_EQ(answer.titles, (QStringList{QStringLiteral("Save Palette"), QStringLiteral("Load Palette")}));
    EXPECT_EQ(table->GetColorRef(100), RGB(255, 0, 0));
    EXPECT_TRUE(messages.isEmpty()) << messages.join('|').toStdString();
    byId<QAbstractButton>(page, int(Cfg::IdApplyNow))->click();
    view->OnFileSave();
    EXPECT_TRUE(messages.isEmpty()) << messages.join('|').toStdString();
    CUTContext reread;
    ASSERT_TRUE(reread.Load(demo));
    EXPECT_EQ(reread.CRC(), ctx->CRC());
    EXPECT_EQ(reread.GetTofdColourTable()->GetColorRef(100), RGB(255, 0, 0));
}

TEST_F(PagesRoad, APulseEchoPaletteIsEditedSavedLoadedAndKeptWithTheSetup) {
    app->SetNewTechnique(UT_CORR_ENC);
    auto* doc = dynamic_cast<CCfgDoc*>(tmpl->OpenDocumentFile(QString()));
    ASSERT_TRUE(doc);
    auto* view = dynamic_cast<CCfgView*>(doc->GetFirstView());
    CCfgPropertySheet* sheet = view->GetSheet();
    ASSERT_TRUE(sheet->SetActivePage(&CCfgColourPage::staticMetaObject));
    auto* page = qobject_cast<CCfgColourPage*>(sheet->GetActivePage());
    ASSERT_TRUE(page);
    CUTContext* ctx = doc->GetUTContext();
    UTFn9* depth = ctx->GetDepthColourTable();
    ASSERT_EQ(page->GetPalette(), depth);

    // Twelve entries, the first one blue and the no-signal colour grey, applied.
    Responders answer;
    byId<QLineEdit>(page, 11661)->setText(QStringLiteral("12"));
    answer.colour = RGB(0, 0, 255);
    byId<QAbstractButton>(page, 11610)->click();
    answer.colour = RGB(128, 128, 128);
    byId<QAbstractButton>(page, 12067)->click();
    byId<QAbstractButton>(page, int(Cfg::IdApplyNow))->click();
    ASSERT_EQ(depth->GetNumEntries(), 12);
    EXPECT_EQ(depth->GetColorRef(0), RGB(0, 0, 255));
    EXPECT_EQ(ctx->GetTypeColourTable()->GetColorRef(0), RGB(128, 128, 128));
    // The twelve entries stop short of the gates: the page says so, and Auto spreads them over the gates.
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].startsWith(QStringLiteral("The range defined by the gate(s) is beyond")));
    messages.clear();
    byId<QAbstractButton>(page, 11969)->click();
    byId<QAbstractButton>(page, int(Cfg::IdApplyNow))->click();
    EXPECT_FLOAT_EQ(depth->GetValue(11), ctx->GetMaximumPeakGateEnd(FALSE));
    EXPECT_TRUE(messages.isEmpty()) << messages.join('|').toStdString();

    // Saved from the page, the palette cut to 4 entries, then the file loaded back.
    const QString dir = QString::fromLocal8Bit(qgetenv("VAXO_TEST_WORK")) + QStringLiteral("/colours");
    QDir(dir).removeRecursively();
    QDir().mkpath(dir);
    answer.paths << dir + QStringLiteral("/depth.pal");
    byId<QAbstractButton>(page, 11967)->click();
    const UTFn9 saved = *depth;
    byId<QLineEdit>(page, 11661)->setText(QStringLiteral("4"));
    byId<QAbstractButton>(page, int(Cfg::IdApplyNow))->click();
    ASSERT_EQ(depth->GetNumEntries(), 4);
    messages.clear();
    answer.paths << dir + QStringLiteral("/depth.pal");
    byId<QAbstractButton>(page, 11968)->click();
    EXPECT_EQ(depth->Compare(saved), 0);
    EXPECT_EQ(byId<QLineEdit>(page, 11661)->text(), QStringLiteral("12"));
    EXPECT_TRUE(messages.isEmpty()) << messages.join('|').toStdString();

    // The set-up saved under a name and read back equal.
    const QString setup = dir + QStringLiteral("/plate.set");
    CCfgView::savePrompt() = [setup](QString& name) {
        name = setup;
        return true;
    };
    view->OnFileSaveAs();
    EXPECT_TRUE(messages.isEmpty()) << messages.join('|').toStdString();
    CUTContext reread;
    ASSERT_TRUE(reread.Load(setup));
    EXPECT_EQ(reread.CRC(), ctx->CRC());
    EXPECT_EQ(reread.GetDepthColourTable()->Compare(saved), 0);
    EXPECT_EQ(reread.GetTypeColourTable()->GetColorRef(0), RGB(128, 128, 128));
}

TEST_F(PagesRoad, AManipulatorSavedFromTheDemoSetupLoadsBackAndABadFileChangesNothing) {
    const QString demo = makeDemo();
    ASSERT_FALSE(demo.isEmpty()) << "tools/make-demo failed";
    auto* doc = dynamic_cast<CCfgDoc*>(tmpl->OpenDocumentFile(demo));
    ASSERT_TRUE(doc);
    auto* view = dynamic_cast<CCfgView*>(doc->GetFirstView());
    ASSERT_TRUE(view);
    CCfgPropertySheet* sheet = view->GetSheet();
    const int tab = sheet->GetPageIndex(view->GetManipulatorPage());
    ASSERT_GE(tab, 0);
    EXPECT_EQ(sheet->tabBar()->tabText(tab), QStringLiteral("Manipulator"));
    sheet->tabBar()->setCurrentIndex(tab);
    CCfgManipulatorPage* page = view->GetManipulatorPage();
    ASSERT_EQ(sheet->GetActivePage(), page);
    UTFn15* manip = doc->GetUTContext()->GetManip();

    // The operator names the scanner, sets axis 1's velocity, applies and saves the manipulator.
    byId<QLineEdit>(page, CCfgManipulatorPage::IDC_NAME)->setText(QStringLiteral("Weld crawler"));
    byId<QLineEdit>(page, 11571)->setText(QStringLiteral("25"));
    byId<QAbstractButton>(page, int(Cfg::IdApplyNow))->click();
    ASSERT_EQ(manip->GetName(), QStringLiteral("Weld crawler"));
    const QString saved = QFileInfo(demo).absolutePath() + QStringLiteral("/crawler.man");
    QString answerWith = saved;
    QStringList titles;
    setFileDialogResponder([&](FileDialogCall& call) {
        titles << call.title;
        call.fileName = answerWith;
        return true;
    });
    byId<QAbstractButton>(page, CCfgManipulatorPage::IDC_SAVE)->click();
    ASSERT_TRUE(QFileInfo(saved).size() > 64);

    // Changed on the page afterwards, then loaded back from the file.
    byId<QLineEdit>(page, CCfgManipulatorPage::IDC_NAME)->setText(QStringLiteral("Other"));
    byId<QLineEdit>(page, 11571)->setText(QStringLiteral("40"));
    byId<QAbstractButton>(page, int(Cfg::IdApplyNow))->click();
    ASSERT_EQ(manip->GetAxis(0)->GetVelocity(), 40.0f);
    byId<QAbstractButton>(page, CCfgManipulatorPage::IDC_LOAD)->click();
    EXPECT_EQ(manip->GetName(), QStringLiteral("Weld crawler"));
    EXPECT_EQ(manip->GetAxis(0)->GetVelocity(), 25.0f);
    EXPECT_EQ(byId<QLineEdit>(page, CCfgManipulatorPage::IDC_NAME)->text(), QStringLiteral("Weld crawler"));
    EXPECT_TRUE(messages.isEmpty()) << messages.join('|').toStdString();

    // A file too short for its header is refused with a message; the record stays as it was.
    const QString bad = QFileInfo(demo).absolutePath() + QStringLiteral("/short.man");
    {
        QFile f(bad);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(63, '\0'));
    }
    answerWith = bad;
    byId<QAbstractButton>(page, CCfgManipulatorPage::IDC_LOAD)->click();
    EXPECT_EQ(messages, QStringList{QStringLiteral("Error loading Manipulator settings")});
    EXPECT_EQ(manip->GetName(), QStringLiteral("Weld crawler"));
    EXPECT_EQ(titles, (QStringList{QStringLiteral("Save Manipulator"), QStringLiteral("Load Manipulator"),
                                   QStringLiteral("Load Manipulator")}));
    setFileDialogResponder({});
}
