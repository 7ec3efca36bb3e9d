/*
 * Tests the settings view inside a real main frame, from the pages of its sheet to saving, copying
 * and printing. The fixture registers a template, and newSetup opens an unnamed document through
 * it, so the view, child frame and sheet come about as in the program. Message boxes, the save
 * prompt and the print dialog are replaced by callbacks that answer at once and record what was
 * asked. Printed output goes to PDF files and is read back with pdftotext, then compared with the
 * listing the context makes. Those callbacks are shared by the whole process, so they have to be
 * put back after use.
 */
#include "setora/framework/CCfgView.h"

#include "setora/controls/CEditBaseGate.h"
#include "setora/controls/CfgWindow.h"

#include "setora/framework/CCfgApp.h"
#include "setora/framework/CCfgMainFrame.h"
#include "setora/framework/CCfgPropertySheet.h"
#include "setora/pages/CCfgChanPanPage.h"
#include "setora/pages/CCfgManipulatorPage.h"
#include "setora/pages/CCfgScannerPage.h"

#include "outside/quibo/tests/plugins/StubQuibo.h"

#include "platform/ChildFrame.h"
#include "platform/DocTemplate.h"
#include "platform/MessageBox.h"
#include "platform/PrintDialog.h"
#include "platform/PrintPreview.h"
#include "platform/Profile.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QMimeData>
#include <QPdfWriter>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QTabBar>

#include <gtest/gtest.h>

namespace {

// QApplication holds on to argc and argv by reference, so they are static like the object itself.
// Each fixture calls this first, and just the first call creates the application.
QApplication& qtApp() {
    static int argc = 1;
    static char name[] = "cfgview_test";
    static char* argv[] = {name, nullptr};
    static QApplication app(argc, argv);
    return app;
}

class Net : public StubHwNet {
public:
    // A caller that asks for any index but 0 gets null and so finds one piece of hardware.
    CQuibo* GetHw(int i) override { return i == 0 ? &hw : nullptr; }
    StubQuibo hw;
};

class TestApp : public CCfgApp {
public:
    // Hardware is there from the start, so opening a view can configure it and show the A-scan bar
    // without a test having to install anything.
    TestApp() : CCfgApp(QStringLiteral("Test")) { m_pHwNet = new Net; }
};

class Bar : public CAscanDlgBar {
public:
    using CAscanDlgBar::CAscanDlgBar;
    int docChanges = 0;
    // Counts without running the base handler.
    void OnDocChange() override { ++docChanges; }
};

class Frame : public CCfgMainFrame {
public:
    // Valid because CreateAscanDlgBar below makes a Bar and nothing else.
    Bar* bar() const { return static_cast<Bar*>(GetAscanDlgBar()); }

protected:
    CAscanDlgBar* CreateAscanDlgBar() override { return new Bar(this); }
};

// A settings document whose technique page the view adds.
class CustomDoc : public CCfgDoc {
public:
    // Returns a factory, not a page: each call makes a new page, which then belongs to the caller.
    // The window title is what appears as the caption of the tab.
    CustomPageFactory GetCustomPage() override {
        return [] {
            auto* page = new CCfgPropertyPage(0);
            page->setWindowTitle(QStringLiteral("Scan"));
            return page;
        };
    }
};

class SettingsView : public ::testing::Test {
protected:
    // The responder is set before the app exists, so that a box shown during start-up is recorded
    // and answered instead of blocking the run. The frame is shown and made active because several
    // tests depend on window activation.
    void SetUp() override {
        qtApp();
        QFile::remove(Profile::path());
        setMessageBoxResponder([this](const MessageBoxCall& call) {
            messages << call.text;
            return messageBoxDefaultAnswer(call.type);
        });
        app = std::make_unique<TestApp>();
        frame = new Frame;
        app->m_pMainWnd = frame;
        ASSERT_EQ(frame->OnCreate(), 0);
        frame->show();
        QApplication::setActiveWindow(frame);
        tmpl = DocTemplate::create<CCfgDoc, CCfgFixedChildFrame, CCfgView>(
            10128, QStringLiteral("\nSetup\nSetup\nSetup (*.set)\n.set"));
        app->AddDocTemplate(tmpl);
        // The working directory comes from the environment and has to be set for the run; mkpath
        // creates the folder below it and succeeds when it is already there.
        dir = QString::fromLocal8Bit(qgetenv("VAXO_TEST_WORK")) + QStringLiteral("/views");
        QDir().mkpath(dir);
    }
    // The documents are closed while the frame still exists, since their views sit in its child
    // windows. The save prompt, the responder and the page hook are static and outlive the
    // fixture, so each is reset, or the next test would meet callbacks and a document from this
    // one.
    void TearDown() override {
        CCfgView::savePrompt() = saved;
        app->CloseAllDocuments(TRUE);
        delete frame;
        app.reset();
        setMessageBoxResponder({});
        CCfgPropertyPage::hooks().document = nullptr;
    }
    // The technique is set on the app first because the new document takes it from there while it
    // opens. The empty name asks for a new document rather than a file; the result is null if
    // opening fails.
    CCfgDoc* newSetup(int technique) {
        app->SetNewTechnique(UTTechniqueType(technique));
        return dynamic_cast<CCfgDoc*>(tmpl->OpenDocumentFile(QString()));
    }
    // Passes null through, so a test can check the view alone and still notice that the document
    // was not made.
    CCfgView* viewOf(CCfgDoc* doc) { return doc ? dynamic_cast<CCfgView*>(doc->GetFirstView()) : nullptr; }
    QStringList tabs(CCfgView* view) {
        QStringList t;
        for (int i = 0; i < view->GetSheet()->tabBar()->count(); ++i)
            t << view->GetSheet()->tabBar()->tabText(i);
        return t;
    }

    // Copied when the fixture is constructed, before a test can replace the prompt, so TearDown
    // can put the original back.
    CCfgView::SavePrompt saved = CCfgView::savePrompt();
    std::unique_ptr<TestApp> app;
    Frame* frame = nullptr;
    DocTemplate* tmpl = nullptr;
    QString dir;
    // The text of each message box in order; its size also tells a test that no unexpected box
    // appeared.
    QStringList messages;
};

} // namespace

TEST_F(SettingsView, ANewSetupShowsThePagesOfItsTechnique) {
    struct Case {
        int technique;
        UINT templateId;
        QStringList tabs;
    };
    const QStringList single{QStringLiteral("Channel"), QStringLiteral("DAC"), QStringLiteral("Colour"),
                             QStringLiteral("Report"), QStringLiteral("Manipulator")};
    const QStringList multi{QStringLiteral("System"), QStringLiteral("Channel"), QStringLiteral("Summary"),
                            QStringLiteral("DAC"),    QStringLiteral("Colour"),  QStringLiteral("Report"),
                            QStringLiteral("Manipulator")};
    // The PE/TOFD line set-up keeps the manipulator page's own caption and adds the weld page; a camera
    // corrosion set-up has no manipulator page.
    const QStringList line{QStringLiteral("System"), QStringLiteral("Channel"), QStringLiteral("Summary"),
                           QStringLiteral("DAC"),    QStringLiteral("Colour"),  QStringLiteral("Report"),
                           QStringLiteral("Scanner"), QStringLiteral("Weld")};
    const QStringList camera{QStringLiteral("Channel"), QStringLiteral("DAC"), QStringLiteral("Colour"),
                             QStringLiteral("Report")};
    // One technique for each shape of sheet. The template identifier checks that the channel page
    // is the single or the multi variant, which the caption "Channel" cannot show.
    for (const Case& c : {Case{0, IDD_CHAN_PAN_SINGLE, single}, Case{10, IDD_CHAN_PAN_SINGLE, single},
                          Case{3, IDD_CHAN_PAN_MULTI, multi}, Case{7, IDD_CHAN_PAN_MULTI, line},
                          Case{5, IDD_CHAN_PAN_SINGLE, camera}}) {
        CCfgView* view = viewOf(newSetup(c.technique));
        ASSERT_TRUE(view) << c.technique;
        EXPECT_EQ(tabs(view), c.tabs) << c.technique;
        EXPECT_TRUE(view->GetChanPage(c.templateId)) << c.technique;
        // The first page is the active one.
        EXPECT_EQ(view->GetSheet()->GetActiveIndex(), 0) << c.technique;
        EXPECT_TRUE(dynamic_cast<CCfgFixedChildFrame*>(view->GetParentFrame()));
    }
}

TEST_F(SettingsView, TheDocumentsTechniquePageComesLast) {
    auto* custom = DocTemplate::create<CustomDoc, CCfgFixedChildFrame, CCfgView>(
        10129, QStringLiteral("\nScan\nScan\nScan (*.scn)\n.scn"));
    app->AddDocTemplate(custom);
    // This technique has five pages of its own, so the added page is the sixth, at index 5.
    app->SetNewTechnique(UT_TOFD);
    CCfgView* view = viewOf(dynamic_cast<CCfgDoc*>(custom->OpenDocumentFile(QString())));
    ASSERT_TRUE(view);
    EXPECT_EQ(tabs(view).size(), 6);
    EXPECT_EQ(tabs(view).last(), QStringLiteral("Scan"));
    EXPECT_EQ(view->GetSheet()->GetPage(5), view->GetCustomPage());
    EXPECT_FALSE(view->AddCustomPage(nullptr));
}

// Run for a sheet that renames the manipulator tab and for one that does not. The scanner page
// exists and knows its document but has no index in the sheet and is not visible.
TEST_F(SettingsView, TheManipulatorTabIsEnabledAndTheScannerPageOnlyHeld) {
    for (int technique : {0, 7}) {
        CCfgView* view = viewOf(newSetup(technique));
        ASSERT_TRUE(view) << technique;
        CCfgPropertySheet* sheet = view->GetSheet();
        ASSERT_TRUE(view->GetManipulatorPage()) << technique;
        ASSERT_TRUE(view->GetScannerPage()) << technique;
        EXPECT_LT(sheet->GetPageIndex(view->GetScannerPage()), 0) << technique;
        EXPECT_FALSE(view->GetScannerPage()->isVisible()) << technique;
        EXPECT_EQ(view->GetScannerPage()->GetDocPtr(), view->GetDocument()) << technique;
        const int tab = sheet->GetPageIndex(view->GetManipulatorPage());
        ASSERT_GE(tab, 0) << technique;
        // An enabled tab opens its page; a disabled one refuses the click.
        sheet->tabBar()->setCurrentIndex(tab);
        EXPECT_EQ(sheet->GetActivePage(), view->GetManipulatorPage()) << technique;
        // Goes back to the first tab before disabling, so that a refused click leaves index 0 and
        // cannot be confused with the page still being open.
        sheet->tabBar()->setCurrentIndex(0);
        view->EnableManipulatorTab(FALSE);
        sheet->tabBar()->setCurrentIndex(tab);
        EXPECT_EQ(sheet->GetActiveIndex(), 0) << technique;
        view->EnableManipulatorTab(TRUE);
        sheet->tabBar()->setCurrentIndex(tab);
        EXPECT_EQ(sheet->GetActivePage(), view->GetManipulatorPage()) << technique;
    }
}

TEST_F(SettingsView, RemoveCustomPageTakesOnlyThePageOfItsOwnClass) {
    auto* custom = DocTemplate::create<CustomDoc, CCfgFixedChildFrame, CCfgView>(
        10129, QStringLiteral("\nScan\nScan\nScan (*.scn)\n.scn"));
    app->AddDocTemplate(custom);
    app->SetNewTechnique(UT_TOFD);
    CCfgView* view = viewOf(dynamic_cast<CCfgDoc*>(custom->OpenDocumentFile(QString())));
    ASSERT_TRUE(view);
    CCfgPropertySheet* sheet = view->GetSheet();
    // The page to be removed is made active first, which is the harder case: the sheet must then
    // choose another page.
    ASSERT_TRUE(sheet->SetActivePage(view->GetCustomPage()));
    struct Case {
        const char* what;
        const QMetaObject* cls;
        BOOL result;
        bool removed;
    };
    // The rows run in order on the same view and depend on each other. A null class is refused
    // while the page exists, but answers TRUE once the third row has removed it, because nothing
    // is left to remove.
    const Case cases[] = {
        {"a null class", nullptr, FALSE, false},
        {"another class", &CCfgChanPanPage::staticMetaObject, FALSE, false},
        {"its own class", &CCfgPropertyPage::staticMetaObject, TRUE, true},
        {"no custom page left", nullptr, TRUE, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(view->RemoveCustomPage(c.cls), c.result) << c.what;
        EXPECT_EQ(view->GetCustomPage() == nullptr, c.removed) << c.what;
        EXPECT_EQ(tabs(view).contains(QStringLiteral("Scan")), !c.removed) << c.what;
    }
    // The removed page was active: the page now in its place is, and its tab is current.
    EXPECT_EQ(sheet->GetPageCount(), 5);
    EXPECT_EQ(sheet->GetActivePage(), sheet->GetPage(4));
    EXPECT_EQ(sheet->tabBar()->currentIndex(), 4);
    EXPECT_EQ(tabs(view).last(), QStringLiteral("Manipulator"));
}

// First the case in which activation must not take effect, then the normal one. Outside a scan,
// each new settings window makes its document current, so the second replaces the first.
TEST_F(SettingsView, ActivationMakesTheDocumentCurrentAndShowsTheBar) {
    ASSERT_FALSE(frame->IsAscanBarVisible());
    // While a scan runs, a settings window that opens leaves the frame its scan document.
    auto* scan = new CCfgDoc;
    tmpl->AddDocument(scan);
    frame->OnDocChange(scan);
    frame->SetScanningFlag(TRUE);
    ASSERT_TRUE(newSetup(3));
    EXPECT_EQ(frame->GetCurrentDoc(), scan);
    EXPECT_FALSE(frame->IsAscanBarVisible());
    frame->SetScanningFlag(FALSE);
    // Closes the scan document and the settings opened beside it, so the second half starts
    // without a document.
    app->CloseAllDocuments(TRUE);

    CCfgDoc* first = newSetup(3);
    ASSERT_TRUE(first);
    // The bar's A-scan range is the first channel's A-scan gate.
    ASSERT_TRUE(frame->bar()->GetWidthEdit());
    EXPECT_FLOAT_EQ(frame->bar()->GetWidthEdit()->GetFloat(),
                    first->GetUTContext()->GetChannel(1)->GetGate(-3)->GetGateWidth());
    EXPECT_GT(frame->bar()->docChanges, 0);
    EXPECT_EQ(frame->GetCurrentDoc(), first);
    EXPECT_TRUE(frame->IsAscanBarVisible());
    EXPECT_EQ(frame->paneCount(), 4);
    CCfgDoc* second = newSetup(0);
    EXPECT_EQ(frame->GetCurrentDoc(), second);

    frame->SetScanningFlag(FALSE);
}

TEST_F(SettingsView, ActivationRestartsALiveAscanThatStoppedWhileTheBarShowed) {
    CCfgDoc* setup = newSetup(0);
    ASSERT_TRUE(setup);
    ASSERT_TRUE(frame->IsAscanBarVisible());
    CCfgView* view = viewOf(setup);
    // Another window was active and a tick found no set-up: the timer was not set again.
    frame->StopLiveAscan();
    ASSERT_EQ(frame->GetLiveTimerId(), 0);
    // Activation is played by hand: the view loses it and gets it back, with no second window
    // needed. The bar stays visible throughout, so the restart cannot be a by-product of showing
    // it.
    view->OnActivateView(FALSE, nullptr, view);
    view->OnActivateView(TRUE, view, nullptr);
    EXPECT_TRUE(frame->IsAscanBarVisible());
    EXPECT_NE(frame->GetLiveTimerId(), 0) << "the settings window shows a live A-scan again";
    EXPECT_EQ(frame->GetCurrentDoc(), setup);
}

// Follows one document through its whole life on disk: unnamed, edited through a page, saved under
// a chosen name, read back, and finally refused by a path that does not exist.
TEST_F(SettingsView, SaveAsThenSaveAndReopen) {
    CCfgDoc* doc = newSetup(10);
    CCfgView* view = viewOf(doc);
    ASSERT_TRUE(view);
    EXPECT_TRUE(doc->GetPathName().isEmpty());
    QString asked;
    const QString path = dir + QStringLiteral("/plate.set");
    QFile::remove(path);
    // The name goes both ways: it arrives as the suggestion, kept here for the comparison with the
    // title, and leaves as the chosen path. Answering true stands for OK.
    CCfgView::savePrompt() = [&](QString& name) {
        asked = name;
        name = path;
        return true;
    };
    // Taken before the save, since the title may change once the document has a file name.
    const QString title = doc->GetTitle();
    // An edit on the channel page, applied, then saved.
    doc->GetUTContext()->GetChannel(1)->SetRectifyType(2);
    doc->GetUTContext()->GetChannel(1)->GetGate(1)->SetDisplayMode(4);
    CCfgChanPanPage* page = view->GetChanPage(IDD_CHAN_PAN_SINGLE);
    ASSERT_TRUE(page);
    page->OnSetActive();
    // The gain edit has no member to reach it by, so it is found among the page's edits by its
    // control identifier. The text alone changes nothing in the document; OnApply carries it over
    // as 47.5.
    for (QLineEdit* e : page->findChildren<QLineEdit*>()) {
        if (Cfg::controlId(e) == 11428)
            e->setText(QStringLiteral("47.5"));
    }
    EXPECT_TRUE(page->OnApply());
    EXPECT_FLOAT_EQ(doc->GetUTContext()->GetChannel(1)->GetGain(), 47.5f);
    view->OnFileSave(); // no name yet: Save As
    EXPECT_EQ(asked, title);
    ASSERT_TRUE(QFileInfo::exists(path));
    EXPECT_EQ(QFileInfo(doc->GetPathName()).fileName(), QStringLiteral("plate.set"));
    EXPECT_FALSE(doc->IsChanged());
    // The checksum of the context as saved. An equal value from a second context loaded from the
    // file shows that the whole set-up survived, not just the gain.
    const DWORD saved = doc->GetUTContext()->CRC();

    CUTContext reread;
    ASSERT_TRUE(reread.Load(path));
    EXPECT_EQ(reread.CRC(), saved);
    EXPECT_FLOAT_EQ(reread.GetChannel(1)->GetGain(), 47.5f);

    // A save that cannot write says so.
    doc->SetPathName(dir + QStringLiteral("/missing/plate.set"), FALSE);
    view->OnFileSave();
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].startsWith(QStringLiteral("Unable to save the file.")));
}

TEST_F(SettingsView, AnImportedSetupAsksForANewName) {
    CCfgDoc* source = newSetup(3);
    const QString path = dir + QStringLiteral("/weld.set");
    ASSERT_TRUE(source->SaveFile(path));
    // Closed before the import, so the file is opened anew and not found as a document already
    // open.
    source->OnCloseDocument();
    // The flag applies to the next open alone and is cleared by it, as checked below; otherwise an
    // ordinary open later would lose its name as well.
    app->SetImportingSettings(TRUE);
    CCfgDoc* doc = dynamic_cast<CCfgDoc*>(tmpl->OpenDocumentFile(path));
    ASSERT_TRUE(doc);
    EXPECT_FALSE(app->IsImportingSettings());
    EXPECT_TRUE(doc->GetPathName().isEmpty());
    EXPECT_TRUE(doc->GetTitle().startsWith(QStringLiteral("Setup for weld")))
        << doc->GetTitle().toStdString();
    int prompts = 0;
    CCfgView::savePrompt() = [&](QString&) {
        ++prompts;
        return false;
    };
    // Without a path the save has to ask, which protects the imported file from being overwritten.
    // The prompt answers false, as for Cancel, and must not be shown a second time.
    viewOf(doc)->OnFileSave();
    EXPECT_EQ(prompts, 1);
}

TEST_F(SettingsView, CopyAndPrintTheListing) {
    CCfgView* view = viewOf(newSetup(0));
    ASSERT_TRUE(view);
    QApplication::clipboard()->clear();
    view->OnEditCopy();
    EXPECT_TRUE(QApplication::clipboard()->mimeData()->text().contains(QStringLiteral("\r\n")));

    const QString pdf = dir + QStringLiteral("/settings.pdf");
    {
        // The writer completes the file when it is destroyed, so it has its own block and the size
        // is read only after that.
        QPdfWriter writer(pdf);
        EXPECT_TRUE(view->PrintTo(&writer));
    }
    EXPECT_GT(QFileInfo(pdf).size(), 1000);
}

namespace {

// Saves a set-up of 64 channels, as an inspector's multi-channel file, opens it and activates its
// window; answers its view.
CCfgView* openSixtyFourChannels(DocTemplate* tmpl, const QString& path) {
    CUTContext ctx;
    ctx.SetupDefaults(3);
    // Appends after the last channel as many as are missing: with n channels from the defaults, 64
    // - n are inserted at position n + 1.
    EXPECT_TRUE(ctx.InsertChannel(ctx.GetNumChannels() + 1, 64 - ctx.GetNumChannels()));
    EXPECT_EQ(ctx.GetNumChannels(), 64);
    EXPECT_TRUE(ctx.Save(path));
    auto* doc = dynamic_cast<CCfgDoc*>(tmpl->OpenDocumentFile(path));
    CCfgView* view = doc ? dynamic_cast<CCfgView*>(doc->GetFirstView()) : nullptr;
    // Commands sent to the main frame go to the active child window, so this one is brought to the
    // front for the print tests.
    if (view && view->GetParentFrame())
        view->GetParentFrame()->MDIActivate();
    return view;
}

// The text of a PDF file as pdftotext reads it, pages parted by form feeds.
QString pdfText(const QString& pdf) {
    QProcess run;
    run.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    if (!run.waitForFinished(60000) || run.exitCode() != 0)
        return QString();
    return QString::fromUtf8(run.readAllStandardOutput());
}

// The lines with text, their blanks collapsed, page numbers left out.
QStringList readLines(const QString& text) {
    QStringList lines;
    static const QRegularExpression page(QStringLiteral("^Page \\d+ of \\d+$"));
    for (const QString& raw : text.split(QRegularExpression(QStringLiteral("[\\n\\f]")))) {
        const QString line = raw.simplified();
        if (!line.isEmpty() && !page.match(line).hasMatch())
            lines << line;
    }
    return lines;
}

} // namespace

TEST_F(SettingsView, PrintsEveryChannelOfASavedSetupOnPagesThatReadTopToBottom) {
    CCfgView* view = openSixtyFourChannels(tmpl, dir + QStringLiteral("/sixtyfour.set"));
    ASSERT_TRUE(view && view->GetParentFrame());
    CCfgDoc* doc = view->GetDocument();

    const QString pdf = dir + QStringLiteral("/sixtyfour.pdf");
    QFile::remove(pdf);
    DWORD offered = 0;
    int dialogs = 0;
    // Plays the user who picks a PDF file and presses OK. The flags are stored first, to check
    // what the dialog offered: neither a selection nor a page range.
    setPrintDialogResponder([&](PrintDialogCall& call) {
        ++dialogs;
        offered = call.Flags;
        call.printer->setOutputFormat(QPrinter::PdfFormat);
        call.printer->setOutputFileName(pdf);
        return true;
    });
    // File > Print on the main window reaches the active settings view.
    frame->OnCmdMsg(ID_FILE_PRINT, CN_COMMAND, nullptr);
    setPrintDialogResponder({});
    EXPECT_EQ(dialogs, 1);
    EXPECT_EQ(offered & (PD_NOSELECTION | PD_NOPAGENUMS), PD_NOSELECTION | PD_NOPAGENUMS);
    ASSERT_TRUE(QFile::exists(pdf)) << messages.join(QLatin1Char('|')).toStdString();

    const QString text = pdfText(pdf);
    ASSERT_FALSE(text.isEmpty()) << "pdftotext (poppler-utils) must read the print";
    // pdftotext ends each page with a form feed, so their number is the number of pages.
    EXPECT_GE(text.count(QLatin1Char('\f')), 10) << "several pages";

    // Every page upright and in order: the text read from the paper is the heading (the long path
    // wrapped) and then the listing, line for line.
    QString listing;
    doc->GetUTContext()->Print(listing);
    const QStringList expected = readLines(listing);
    QStringList read = readLines(text);
    ASSERT_FALSE(read.isEmpty());
    EXPECT_TRUE(read.first().startsWith(QStringLiteral("INSPECTION SETTINGS for /")));
    QString heading;
    // Takes lines off the front until the listing begins; what was taken is the heading. A long
    // path may wrap at any place, so the pieces are joined and both sides compared without blanks.
    while (!read.isEmpty() && read.first() != expected.first())
        heading += read.takeFirst();
    QString path = QStringLiteral("INSPECTION SETTINGS for ") + doc->GetPathName();
    EXPECT_EQ(heading.remove(QLatin1Char(' ')), path.remove(QLatin1Char(' ')));
    // Has to hold before the loop, which uses one index for both lists.
    ASSERT_EQ(read.size(), expected.size());
    for (qsizetype i = 0; i < read.size(); ++i)
        ASSERT_EQ(read[i].toStdString(), expected[i].toStdString()) << "line " << i;

    // Reads the channel numbers back from the headings, so a channel that was lost, doubled or out
    // of place is seen even if the listing itself were wrong.
    QList<int> channels;
    for (const QString& line : read) {
        static const QRegularExpression heading(QStringLiteral("^Channel (\\d+)$"));
        if (const auto m = heading.match(line); m.hasMatch())
            channels << m.captured(1).toInt();
    }
    ASSERT_EQ(channels.size(), 64);
    for (int i = 0; i < 64; ++i)
        EXPECT_EQ(channels[i], i + 1);

    // The clipboard carries the same listing.
    QApplication::clipboard()->clear();
    view->OnEditCopy();
    QString copied = QApplication::clipboard()->mimeData()->text();
    // Each newline of the listing must have become a carriage return and newline, one for one;
    // turning them back must then give the listing exactly.
    EXPECT_EQ(copied.count(QStringLiteral("\r\n")), listing.count(QLatin1Char('\n')));
    EXPECT_EQ(copied.replace(QStringLiteral("\r\n"), QStringLiteral("\n")), listing);
}

TEST_F(SettingsView, ListingSpeaksTheInspectorsLanguage) {
    CCfgDoc* doc = newSetup(3);
    ASSERT_TRUE(doc);
    QString listing;
    doc->GetUTContext()->Print(listing);
    // Grouped headings with page labels and units.
    for (const char* expected :
         {"System\n", "Scan axes\n", "Channel 1\n", "  Gate #1\n", "    Start ", "  Gain ", " dB\n", " m/s\n",
          " MHz\n", "  Tx probe ", " MHz, ", "    Beam ", "Angle "}) {
        EXPECT_TRUE(listing.contains(QString::fromUtf8(expected))) << expected;
    }
    // No internal field names, record names or sizes.
    for (const char* internal : {"Threshold", "DigFreq", "RecordThreshold", "ParameterFlag", "UTFn", " = ",
                                 "Channel1.", "Record", "Caps", "Text20", "PaletteOffset"}) {
        EXPECT_FALSE(listing.contains(QString::fromLatin1(internal))) << internal;
    }
    // Each channel's gates follow its own heading.
    const qsizetype first = listing.indexOf(QStringLiteral("Channel 1\n"));
    const qsizetype gate = listing.indexOf(QStringLiteral("  Gate #1\n"), first);
    const qsizetype second = listing.indexOf(QStringLiteral("Channel 2\n"));
    EXPECT_TRUE(first >= 0 && first < gate && gate < second);
}

TEST_F(SettingsView, PrintDirectAsksNothingAndPreviewShowsTheSamePages) {
    CCfgView* view = openSixtyFourChannels(tmpl, dir + QStringLiteral("/direct.set"));
    ASSERT_TRUE(view && view->GetParentFrame());
    const QString pdf = dir + QStringLiteral("/direct.pdf");
    QFile::remove(pdf);
    int dialogs = 0;
    // Direct printing must not open the dialog. If it did, this would count the call and answer
    // false, as for Cancel.
    setPrintDialogResponder([&](PrintDialogCall&) { return ++dialogs, false; });
    // With no dialog to choose the output, this hook points the printer at the file before
    // printing.
    setPrinterSetup([&](QPrinter& p) {
        p.setOutputFormat(QPrinter::PdfFormat);
        p.setOutputFileName(pdf);
    });
    frame->OnCmdMsg(ID_FILE_PRINT_DIRECT, CN_COMMAND, nullptr);
    EXPECT_EQ(dialogs, 0);
    // Counted from the printed file and used as the measure for the preview, so the two must break
    // the listing into pages alike.
    const int pages = int(pdfText(pdf).count(QLatin1Char('\f')));
    EXPECT_GE(pages, 10);

    frame->OnCmdMsg(ID_FILE_PRINT_PREVIEW, CN_COMMAND, nullptr);
    // A QPointer turns null when its object is deleted, so the test can see below that the closed
    // preview is really gone.
    QPointer<PrintPreviewWindow> preview = frame->findChild<PrintPreviewWindow*>();
    ASSERT_TRUE(preview);
    EXPECT_TRUE(preview->isVisible());
    EXPECT_EQ(preview->pageCount(), pages);
    preview->close();
    // Closing only schedules the deletion. Deferred deletes wait for the event loop, so they are
    // sent here by type.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(preview.isNull());
    EXPECT_EQ(dialogs, 0);
    // Both callbacks refer to local variables of this test and must not outlive it.
    setPrinterSetup({});
    setPrintDialogResponder({});
}
