// The user's road through a new settings document in the real program: File > New for a technique,
// a change on the channel page, Apply, Save As, close, and open again; then saving as a new user does,
// answering the real file dialog service: Save As with the names people type, the window caption along
// the way, and a save asked for by the closing question that cannot be written.
#include "shell/CCfgEncScanPage.h"
#include "shell/CCfgViewEx.h"
#include "shell/CDocManagerEx.h"
#include "shell/CVAXOApp.h"
#include "shell/CVAXODoc.h"
#include "shell/ScanStart.h"

#include "setora/controls/CfgWindow.h"
#include "setora/framework/CAscanDlgBar.h"
#include "setora/framework/CCfgMainFrame.h"
#include "setora/framework/CCfgPropertySheet.h"
#include "setora/pages/CCfgChanPanPage.h"

#include "outside/corvat/CUTContext.h"
#include "platform/ChildFrame.h"
#include "platform/CommandRouting.h"
#include "platform/DocTemplate.h"
#include "platform/FileDialog.h"
#include "platform/MessageBox.h"
#include "platform/PluginLoader.h"
#include "platform/PrintDialog.h"
#include "platform/Profile.h"
#include "platform/RegisteredMessage.h"
#include "testsupport/QtTestSupport.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

// GoogleTest finds this printer by the argument's namespace, so it has to stand in the global
// namespace beside QString and not in the unnamed one below. With it, a failed comparison shows
// the string as quoted text.
void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}

namespace {

// Creates the application on the first call and hands back the same object afterwards, since Qt
// allows a single application object per process while each test's SetUp calls this.
QApplication& qtApp() {
    // QApplication takes argc by reference and needs it and argv for as long as it lives, so they
    // are static like the object itself.
    static int argc = 1;
    static char name[] = "settingsroad_test";
    static char* argv[] = {name, nullptr};
    // Never destroyed: the platform's input devices go with the process.
    static auto* app = new QApplication(argc, argv);
    return *app;
}

// Searches the descendants of root at any depth and returns the first one that is both a T and
// carries the id, or null. Naming a narrower T skips widgets of other kinds that share the number,
// so callers check the result before using it.
template <class T = QWidget> T* byId(QWidget* root, int id) {
    for (T* w : root->findChildren<T*>()) {
        if (Cfg::controlId(w) == id)
            return w;
    }
    return nullptr;
}

// Control id of the gain edit on the channel page, as byId looks it up.
enum : int { kGain = 11428 };

// The sheet's first channel page.
CCfgChanPanPage* channelPage(CCfgPropertySheet* sheet) {
    // Pages are tried in the sheet's own order, and null comes back when the sheet has no channel
    // page.
    for (int i = 0; i < sheet->GetPageCount(); ++i) {
        if (auto* page = dynamic_cast<CCfgChanPanPage*>(sheet->GetPage(i)))
            return page;
    }
    return nullptr;
}

// The program's profile for a start with the test hardware, writing its port output into folder.
void writeProgramProfile(const QTemporaryDir& folder) {
    // The old profile goes first, so that no key left by an earlier test reaches this start.
    // Everything here has to be in place before InitInstance runs.
    QFile::remove(Profile::path());
    qputenv("VAXO_PORT_LOG", folder.filePath(QStringLiteral("port.log")).toLocal8Bit());
    // A request for the plug-in inpout32 is answered with the recording one.
    PluginLoader::addAlias(QStringLiteral("inpout32"), QStringLiteral("inpout32_record"));
    Profile::writeInt("Settings", "RegisterFileTypes", 0);
    Profile::writeString("Hardware", "Hw", "quibotest_hwnet");
}

// Runs the real program object against the test hardware, with the technique number as the test
// parameter. Message boxes and the save prompt are replaced by lambdas that record the call and
// answer at once, so no modal window can hold up the test; the tests then read messages and
// prompts to see what the user would have been shown.
class SettingsRoad : public ::testing::TestWithParam<int> {
protected:
    void SetUp() override {
        qtApp();
        ASSERT_TRUE(dir.isValid());
        writeProgramProfile(dir);
        // Installed before the program object exists, so that a box raised during start-up is
        // recorded too. The tests later require messages to be empty, which makes an unexpected
        // box a failure.
        setMessageBoxResponder([this](const MessageBoxCall& call) {
            messages << call.text;
            return IDOK;
        });
        // Save As asks here for its name and gets target, so a test must set target before it
        // sends the command.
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
        // TearDown also runs after a failed assertion in SetUp, when there may be no program
        // object yet.
        if (app) {
            app->CloseAllDocuments(TRUE);
            // The documents are closed while their main window still exists, then the window goes,
            // and the program object last.
            delete app->m_pMainWnd;
            app.reset();
        }
        // The hook is shared by the whole process and its lambda holds this fixture's address, so
        // the former one must be back before the fixture is destroyed.
        CCfgViewEx::savePrompt() = saved;
        setMessageBoxResponder({});
        QFile::remove(Profile::path());
    }

    // Null for a null document as well as for a first view of another type, so the result of a
    // failed open can be passed straight in.
    static CCfgViewEx* viewOf(Document* doc) { return doc ? dynamic_cast<CCfgViewEx*>(doc->GetFirstView()) : nullptr; }

    QTemporaryDir dir;
    QString target;
    QStringList messages;
    int prompts = 0;
    // Initialised when the fixture is constructed, which is before SetUp replaces the hook; it
    // therefore holds the prompt that TearDown puts back.
    CCfgViewEx::SavePrompt saved = CCfgViewEx::savePrompt();
    std::unique_ptr<CVAXOApp> app;
};

} // namespace

TEST_P(SettingsRoad, AChangedNewSetupIsSavedAndReopenedAsApplied) {
    const int technique = GetParam();
    target = dir.filePath(QStringLiteral("road.set"));

    // File > New for the technique.
    app->SetNewTechnique(UTTechniqueType(technique));
    // An empty path asks the template for a new document. The technique has to be chosen before
    // this call, because the new set-up is built for it, as the check on the context confirms.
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
    // Kept as a number, because the page and the context it came from are gone once the documents
    // are closed; the reopened set-up is asked for the same channel.
    const int channel = page->GetChannel();
    ASSERT_NE(ctx->GetChannel(channel), nullptr);
    // If a new set-up already started with a gain of 42, the checks below would pass even with an
    // Apply that did nothing.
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
    // Taken after the save and compared with the reopened context, so that a difference in the
    // other settings covered by the sum shows up and not just one in the gain.
    const DWORD crc = ctx->CRC();

    // Closed and opened again through the document manager.
    app->CloseAllDocuments(FALSE);
    // With no set-up left open, the next open has to read the file and cannot simply bring an
    // existing document to the front.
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
    // The lambda refers to the local pdf, so it is removed again right after the print command.
    setPrintDialogResponder([&](PrintDialogCall& call) {
        call.printer->setOutputFormat(QPrinter::PdfFormat);
        call.printer->setOutputFileName(pdf);
        return true;
    });
    // Sent and not posted: the command has been handled when the call returns, so the responder
    // can be cleared and the PDF read next.
    sendMessage(app->m_pMainWnd, WM_COMMAND, ID_FILE_PRINT);
    setPrintDialogResponder({});
    QProcess read;
    // The final dash sends the text to standard output, and -layout keeps the items of one printed
    // row on one line.
    read.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    ASSERT_TRUE(read.waitForFinished(60000) && read.exitCode() == 0) << "pdftotext (poppler-utils) reads the print";
    // simplified() turns each run of blanks and line breaks into one space, so column gaps do not
    // matter: a row with wide gaps still reads "Channel 1 Gain 42.0 dB".
    const QString printed = QString::fromUtf8(read.readAllStandardOutput()).simplified();
    EXPECT_TRUE(printed.startsWith(QStringLiteral("INSPECTION SETTINGS for ") + target)) << printed.left(200).toStdString();
    EXPECT_TRUE(printed.contains(QRegularExpression(QStringLiteral("Channel %1 Gain 42.0 dB").arg(channel))))
        << "the applied gain under its channel";
    EXPECT_TRUE(messages.isEmpty()) << messages.join(QStringLiteral(" | ")).toStdString();
}

// A single-channel and a multi-channel corrosion map and the combined line scan.
INSTANTIATE_TEST_SUITE_P(Techniques, SettingsRoad, ::testing::Values(UT_CORR_ENC, UT_CORR_MULTI_ENC, UT_LINE_SCAN),
                         [](const ::testing::TestParamInfo<int>& info) {
                             // The suffix is the technique's number, which keeps the generated
                             // test names distinct and free of characters GoogleTest does not
                             // accept in them.
                             return "Technique" + std::to_string(info.param);
                         });

// The scan page of an encoded and of a polar corrosion map: other axes and extents typed in, Apply,
// Save As, and the set-up opened again with the same axes.
class ScanPageRoad : public SettingsRoad {};

// The fixture is an empty subclass, which gives this test the same start and end as the one above
// but its own list of techniques.
TEST_P(ScanPageRoad, TheScanAxesAreSavedAndReopenedAsApplied) {
    const int technique = GetParam();
    target = dir.filePath(QStringLiteral("axes.set"));
    app->SetNewTechnique(UTTechniqueType(technique));
    Document* doc = app->GetSettingsTemplate()->OpenDocumentFile(QString(), TRUE);
    CCfgViewEx* view = viewOf(doc);
    ASSERT_NE(view, nullptr);
    CUTContext* ctx = dynamic_cast<CVAXODoc*>(doc)->GetUTContext();
    // The test assigns manipulator axes 0 and 1 in exchanged order, so the set-up must have at
    // least two.
    ASSERT_GE(ctx->GetManip()->GetNumAxes(), 2);
    auto* page = dynamic_cast<CCfgEncScanPage*>(view->GetCustomPage());
    ASSERT_NE(page, nullptr) << "the encoded and polar page";
    CCfgPropertySheet* sheet = view->GetSheet();
    ASSERT_TRUE(sheet->SetActivePage(page));
    EXPECT_EQ(byId<QComboBox>(page, CCfgEncScanPage::IDC_SCANNER_TYPE)->currentText(),
              technique == UT_CORR_ENC ? QStringLiteral("Encoded") : QStringLiteral("Polar"));

    // The axes swapped (each choice applied at once), then the extents typed and applied.
    auto choose = [&](int id, int index) {
        // setCurrentIndex alone does not send activated, which Qt reserves for a choice made by
        // the user. The signal is therefore sent by hand, as if the entry had been picked.
        auto* box = byId<QComboBox>(page, id);
        box->setCurrentIndex(index);
        emit box->activated(index);
    };
    choose(CCfgEncScanPage::IDC_X_AXIS, 1);
    choose(CCfgEncScanPage::IDC_Y_AXIS, 0);
    // X runs downwards, from 300 to 20, and Y upwards, from -10 to 90. Both steps are typed
    // without a sign, so the pair covers both directions of travel.
    const struct {
        int id;
        const char* text;
    } typed[] = {{CCfgEncScanPage::IDC_X_START, "300"}, {CCfgEncScanPage::IDC_X_FINISH, "20"},
                 {CCfgEncScanPage::IDC_X_STEP, "4"},    {CCfgEncScanPage::IDC_Y_START, "-10"},
                 {CCfgEncScanPage::IDC_Y_FINISH, "90"}, {CCfgEncScanPage::IDC_Y_STEP, "2"}};
    for (const auto& t : typed)
        byId<QLineEdit>(page, t.id)->setText(QString::fromLatin1(t.text));
    // One Apply takes over all six fields together, so the page judges the complete set of
    // extents.
    byId<QAbstractButton>(page, int(Cfg::IdApplyNow))->click();
    EXPECT_TRUE(messages.isEmpty()) << messages.join(QStringLiteral(" | ")).toStdString();

    view->OnCmdMsg(ID_FILE_SAVE_AS, CN_COMMAND, nullptr);
    ASSERT_TRUE(QFile::exists(target));
    // The typed values have to come back from the file, since the edited document and its page are
    // closed here.
    app->CloseAllDocuments(FALSE);
    auto* reopened = dynamic_cast<CVAXODoc*>(app->OpenDocumentFile(target));
    ASSERT_NE(reopened, nullptr);
    CUTContext* back = reopened->GetUTContext();
    EXPECT_EQ(back->GetTechnique(), technique);
    const CUTScanAxis* x = back->GetScanInfo()->GetAxis(0);
    const CUTScanAxis* y = back->GetScanInfo()->GetAxis(1);
    ASSERT_TRUE(x && y);
    EXPECT_EQ(x->GetAxisNumber(), 1);
    EXPECT_FLOAT_EQ(x->GetStart(), 300);
    EXPECT_FLOAT_EQ(x->GetEnd(), 20);
    // The stored step carries the direction of travel: 300 down to 20 makes the typed 4 into -4,
    // while Y from -10 up to 90 keeps its 2.
    EXPECT_FLOAT_EQ(x->GetStepSize(), -4);
    EXPECT_EQ(y->GetAxisNumber(), 0);
    EXPECT_FLOAT_EQ(y->GetStart(), -10);
    EXPECT_FLOAT_EQ(y->GetEnd(), 90);
    EXPECT_FLOAT_EQ(y->GetStepSize(), 2);

    // The reopened set-up's page shows them again.
    auto* again = dynamic_cast<CCfgEncScanPage*>(viewOf(reopened)->GetCustomPage());
    ASSERT_NE(again, nullptr);
    ASSERT_TRUE(viewOf(reopened)->GetSheet()->SetActivePage(again));
    EXPECT_EQ(byId<QComboBox>(again, CCfgEncScanPage::IDC_X_AXIS)->currentIndex(), 1);
    // The page shows the size of the step without its sign, so the stored -4 must read as 4 again.
    // Comparing just the beginning leaves room for decimals after it.
    EXPECT_TRUE(byId<QLineEdit>(again, CCfgEncScanPage::IDC_X_STEP)->text().startsWith(QStringLiteral("4")));
    EXPECT_TRUE(messages.isEmpty()) << messages.join(QStringLiteral(" | ")).toStdString();
}

// Both techniques use the same page class, and the test tells them apart by the scanner type
// shown: Encoded for UT_CORR_ENC, Polar for the other.
INSTANTIATE_TEST_SUITE_P(Techniques, ScanPageRoad, ::testing::Values(UT_CORR_ENC, UT_CORR_POLAR),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return "Technique" + std::to_string(info.param);
                         });

namespace {

// Shared by the two tests that save into a folder that is not there, and compared word for word
// with the box shown.
const QString kUnableToSave = QStringLiteral("Unable to save the file. Check that the file or folder is not "
                                             "write-protected and that the disk is not full.");

// Saves go through the program's own prompt here, and only the file dialog beneath it is answered.
// A test scripts the operator with typed, filter, closeAnswer and replaceAnswer, which the lambdas
// read at the moment of the call, so they can change between steps. What the program showed
// collects in messages, dialogs and proposals until a test clears it.
class SetupSaveRoad : public ::testing::Test {
protected:
    void SetUp() override {
        qtApp();
        ASSERT_TRUE(dir.isValid());
        writeProgramProfile(dir);
        // Names the import plug-in whose file format the tests choose under "Test Files". It must
        // be in the profile before start-up, and SetUp checks below that exactly one file object
        // was registered.
        Profile::writeString("Settings", "Import", "PARSOVATEST");
        setMessageBoxResponder([this](const MessageBoxCall& call) {
            messages << call.text;
            // The mask strips the icon and default-button bits, leaving the set of buttons.
            // Yes/No/Cancel is the closing question and Yes/No the question about replacing a
            // file, so each gets its own scripted answer.
            if ((call.type & MB_TYPEMASK) == MB_YESNOCANCEL)
                return closeAnswer;
            if ((call.type & MB_TYPEMASK) == MB_YESNO)
                return replaceAnswer;
            return IDOK;
        });
        // The operator at the file dialog: types a name and picks the filter whose text starts so.
        setFileDialogResponder([this](FileDialogCall& call) {
            dialogs << call.title;
            proposals << call.fileName;
            // An empty name stands for Cancel.
            if (typed.isEmpty())
                return false;
            // The name is taken relative to the temporary folder, so "gone/plate" lands in its
            // subfolder gone. No extension is added here; that is left to the program under test.
            call.fileName = dir.filePath(typed);
            // A filter is chosen only when the call arrives with a negative index, and the loop
            // ends at the first match. If no filter text starts with the wanted words, the index
            // stays negative.
            for (int i = 0; i < call.filters.size() && call.filterIndex < 0; ++i)
                if (call.filters[i].startsWith(filter))
                    call.filterIndex = i;
            return true;
        });
        app = std::make_unique<CVAXOApp>();
        ASSERT_TRUE(app->InitInstance());
        ASSERT_FALSE(app->IsOffline()) << "the test hardware is loaded";
        ASSERT_EQ(CDocManagerEx::GetDocManager()->GetFileObjects().size(), 1);
    }
    void TearDown() override {
        if (app) {
            // A test may have left the answer at Yes. No lets changed set-ups close without
            // starting another save.
            closeAnswer = IDNO;
            app->CloseAllDocuments(TRUE);
            delete app->m_pMainWnd;
            app.reset();
        }
        // The responders hold this fixture's address and closing can still ask questions, so they
        // are removed after the program has gone and before the fixture does.
        setFileDialogResponder({});
        setMessageBoxResponder({});
        QFile::remove(Profile::path());
    }

    // File > New of a TOFD set-up, as the start-up menu makes it.
    CVAXODoc* newSetup() {
        app->SetNewTechnique(UT_TOFD);
        return dynamic_cast<CVAXODoc*>(app->GetSettingsTemplate()->OpenDocumentFile(QString(), TRUE));
    }
    static CCfgViewEx* viewOf(Document* doc) {
        return doc ? dynamic_cast<CCfgViewEx*>(doc->GetFirstView()) : nullptr;
    }
    // The window caption up to the page's own part (" - Channel n", which a save drops).
    static QString caption(Document* doc) {
        // For example "caption.set* - Channel 1" gives "caption.set*", so the change mark stays
        // in. A title without the separator comes back whole, and a document without a view or
        // frame gives an empty string.
        View* view = doc ? doc->GetFirstView() : nullptr;
        ChildFrame* frame = view ? view->GetParentFrame() : nullptr;
        return frame ? frame->windowTitle().section(QStringLiteral(" - "), 0, 0) : QString();
    }
    // A new gain typed on the channel page and applied with the page's button.
    static void editGain(CVAXODoc* doc, float gain) {
        // A failed ASSERT leaves only this helper: it is recorded, and the calling test carries on
        // with its next line.
        CCfgPropertySheet* sheet = viewOf(doc)->GetSheet();
        CCfgChanPanPage* page = channelPage(sheet);
        ASSERT_NE(page, nullptr);
        ASSERT_TRUE(sheet->SetActivePage(page));
        auto* edit = byId<QLineEdit>(page, kGain);
        auto* apply = byId<QAbstractButton>(page, int(Cfg::IdApplyNow));
        ASSERT_TRUE(edit && apply);
        edit->setText(QString::number(double(gain)));
        apply->click();
        UTFn7* channel = doc->GetUTContext()->GetChannel(page->GetChannel());
        ASSERT_NE(channel, nullptr);
        // Compared exactly, which holds for the whole numbers used here because a float represents
        // them without rounding.
        ASSERT_EQ(channel->GetGain(), gain) << "Apply was refused";
    }
    // Sorted by name, so two listings can be compared directly. Subfolders are not entered, and a
    // file missing from one of them has to be checked separately.
    static QStringList filesIn(const QString& folder) {
        return QDir(folder).entryList(QDir::Files | QDir::NoDotAndDotDot, QDir::Name);
    }

    QTemporaryDir dir;
    QStringList messages;
    QStringList dialogs;
    QStringList proposals;
    QString typed;
    QString filter = QStringLiteral("Setup");
    int closeAnswer = IDNO;
    int replaceAnswer = IDNO;
    std::unique_ptr<CVAXOApp> app;
};

TEST_F(SetupSaveRoad, TheMainWindowsKeysActFromTheSettingsPagesWhileTypingStillEdits) {
    CVAXODoc* doc = newSetup();
    ASSERT_NE(doc, nullptr);
    auto* main = dynamic_cast<CCfgMainFrame*>(app->m_pMainWnd);
    ASSERT_NE(main, nullptr);
    main->show();
    main->activateWindow();
    // Activation may arrive later through the event loop, and keyboard focus needs an active
    // window, so the test waits before it sets the focus.
    ASSERT_TRUE(waitUntil([&] { return main->isActiveWindow(); }));
    CCfgPropertySheet* sheet = viewOf(doc)->GetSheet();
    CCfgChanPanPage* page = channelPage(sheet);
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(sheet->SetActivePage(page));
    auto* edit = byId<QLineEdit>(page, kGain);
    ASSERT_NE(edit, nullptr);
    edit->setFocus();
    ASSERT_TRUE(waitUntil([&] { return edit->hasFocus(); }));
    if (!main->IsAscanBarVisible())
        main->OnViewAscanBar();
    ASSERT_TRUE(waitUntil([&] { return main->IsAscanBarVisible() != FALSE; }));
    // The program's own message loop is not running in this test, so its idle step is called by
    // hand here and again between the two key presses.
    app->OnIdle(0);
    CAscanDlgBar* bar = main->GetAscanDlgBar();
    ASSERT_TRUE(bar->IsDocked());
    // F7 docks and floats the live A-scan bar, as from anywhere else in the window.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F7);
    EXPECT_TRUE(waitUntil([&] { return bar->IsDocked() == FALSE; })) << "F7 reached the bar";
    app->OnIdle(0);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F7);
    EXPECT_TRUE(waitUntil([&] { return bar->IsDocked() != FALSE; }));
    // Typing into the page's edit still edits it.
    edit->setFocus();
    edit->clear();
    QTest::keyClicks(edit, QStringLiteral("42"));
    EXPECT_EQ(edit->text(), QStringLiteral("42"));
}

TEST_F(SetupSaveRoad, SaveAsWritesWhatTheOperatorMeant) {
    const QString setup = QStringLiteral("Setup");
    const QString plugin = QStringLiteral("Test Files");
    const QString all = QStringLiteral("All");
    // An empty file at the start: the "kept" case can then require its size to stay the same, and
    // the "replaced" case a size above zero.
    ASSERT_TRUE(QFile(dir.filePath("taken.set")).open(QIODevice::WriteOnly));
    const struct {
        const char* name;
        const char* typed;
        QString filter;
        int replace;
        const char* written; // null: nothing written
        // False for a plug-in's format: writing foreign.tst leaves the set-up unnamed and still
        // modified, whereas noext.set becomes the document's path and clears the modified state.
        bool ownFormat;
        // The exact boxes expected, in order; an empty list means that the save must be silent.
        QStringList shown;
    } cases[] = {
        {"plain name", "noext", setup, IDNO, "noext.set", true, {}},
        {"extension in capitals", "Upper.SET", setup, IDNO, "Upper.SET", true, {}},
        {"a number in the name", "plate 12.5mm", setup, IDNO, "plate 12.5mm.set", true, {}},
        {"plain name under all files", "anyfilter", all, IDNO, "anyfilter.set", true, {}},
        {"a plug-in's filter", "foreign", plugin, IDNO, "foreign.tst", false, {}},
        {"an existing file kept", "taken", setup, IDNO, nullptr, true,
         {"taken.set already exists.\nDo you want to replace it?"}},
        {"an existing file replaced", "taken", setup, IDYES, "taken.set", true,
         {"taken.set already exists.\nDo you want to replace it?"}},
        {"a missing folder", "no/such/folder/x", setup, IDNO, nullptr, true, {kUnableToSave}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CVAXODoc* doc = newSetup();
        ASSERT_NE(doc, nullptr);
        typed = QString::fromUtf8(c.typed);
        filter = c.filter;
        replaceAnswer = c.replace;
        // Cleared after the new set-up is made, so that a question from closing the previous
        // case's document is not counted here.
        messages.clear();
        // Listing and size are taken just before the command, because a refused save must leave
        // both as they were.
        const QStringList before = filesIn(dir.path());
        const qint64 takenSize = QFileInfo(dir.filePath("taken.set")).size();
        viewOf(doc)->OnCmdMsg(ID_FILE_SAVE_AS, CN_COMMAND, nullptr);
        EXPECT_EQ(messages, c.shown);
        if (c.written) {
            const QString file = dir.filePath(QString::fromUtf8(c.written));
            EXPECT_GT(QFileInfo(file).size(), 0);
            EXPECT_EQ(doc->GetPathName().isEmpty(), !c.ownFormat);
            EXPECT_EQ(doc->IsModified(), c.ownFormat ? FALSE : TRUE);
            if (c.ownFormat) {
                EXPECT_EQ(doc->GetPathName(), file);
                // Reopened, it is a set-up again, not a scan.
                app->CloseAllDocuments(FALSE);
                // The file is first matched to a template by itself and then really opened; both
                // have to lead to the settings template.
                EXPECT_EQ(CDocManagerEx::GetDocManager()->FindTemplateForFile(file), app->GetSettingsTemplate());
                Document* again = app->OpenDocumentFile(file);
                EXPECT_EQ(again ? again->GetDocTemplate() : nullptr, app->GetSettingsTemplate());
                // Removed so that the next case starts from the same folder contents; taken.set is
                // made again at the end of the loop.
                QFile::remove(file);
            }
        } else {
            EXPECT_EQ(filesIn(dir.path()), before);
            EXPECT_EQ(QFileInfo(dir.filePath("taken.set")).size(), takenSize);
            EXPECT_TRUE(doc->GetPathName().isEmpty());
            EXPECT_TRUE(doc->IsModified());
        }
        // Cases that wrote nothing leave a modified set-up here. closeAnswer is still No, so
        // closing it does not save it.
        app->CloseAllDocuments(FALSE);
        QFile::remove(dir.filePath("foreign.tst"));
        if (!QFile::exists(dir.filePath("taken.set")))
            QFile(dir.filePath("taken.set")).open(QIODevice::WriteOnly);
    }
}

TEST_F(SetupSaveRoad, TheCaptionFollowsNewEditSaveAndReopen) {
    CVAXODoc* doc = newSetup();
    ASSERT_NE(doc, nullptr);
    const QString untitled = caption(doc);
    EXPECT_TRUE(untitled.startsWith(QStringLiteral("Setup"))) << untitled.toStdString();
    editGain(doc, 42.0f);
    // An applied edit alone does not put the change mark in the caption; the mark appears when the
    // title is set again.
    EXPECT_EQ(caption(doc), untitled);

    // The first save (File > Save of an unnamed set-up) asks for the name, proposing the title
    // without the change mark a refreshed title of a modified set-up carries.
    doc->SetTitle(doc->GetTitle());
    EXPECT_EQ(caption(doc), untitled + QLatin1Char('*'));
    typed = QStringLiteral("caption");
    viewOf(doc)->OnCmdMsg(ID_FILE_SAVE, CN_COMMAND, nullptr);
    // Exactly one proposal since start-up, and without the asterisk: the mark belongs to the
    // caption and must not end up in a file name.
    EXPECT_EQ(proposals, QStringList{untitled});
    EXPECT_EQ(caption(doc), QStringLiteral("caption.set"));
    EXPECT_FALSE(doc->IsChanged());

    editGain(doc, 43.0f);
    viewOf(doc)->OnCmdMsg(ID_FILE_SAVE, CN_COMMAND, nullptr);
    EXPECT_EQ(caption(doc), QStringLiteral("caption.set"));

    // Unlike the applied gain above, this call brings the mark into the caption at once, so the
    // following Save As has one to remove.
    doc->SetModified(TRUE, TRUE);
    EXPECT_EQ(caption(doc), QStringLiteral("caption.set*"));
    typed = QStringLiteral("renamed");
    viewOf(doc)->OnCmdMsg(ID_FILE_SAVE_AS, CN_COMMAND, nullptr);
    EXPECT_EQ(caption(doc), QStringLiteral("renamed.set"));
    EXPECT_TRUE(messages.isEmpty()) << messages.join(QStringLiteral(" | ")).toStdString();

    app->CloseAllDocuments(FALSE);
    Document* again = app->OpenDocumentFile(dir.filePath("renamed.set"));
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(caption(again), QStringLiteral("renamed.set"));
}

TEST_F(SetupSaveRoad, AFailingSaveFromTheClosingQuestionSaysSoAndKeepsTheWindow) {
    // A named set-up whose folder went away, a new one whose Save As is cancelled, and one whose
    // Save As names a folder that does not exist.
    const QString gone = dir.filePath("gone");
    ASSERT_TRUE(QDir().mkpath(gone));
    const QString file = gone + QStringLiteral("/plate.set");
    {
        // Prepares the named case: a real plate.set is written into the folder gone and closed
        // again, ready to be opened in the loop.
        CVAXODoc* doc = newSetup();
        ASSERT_NE(doc, nullptr);
        typed = QStringLiteral("gone/plate");
        viewOf(doc)->OnCmdMsg(ID_FILE_SAVE_AS, CN_COMMAND, nullptr);
        ASSERT_TRUE(QFile::exists(file));
        app->CloseAllDocuments(FALSE);
    }
    const struct {
        const char* name;
        // A named set-up is saved straight to its path, so its row needs no typed name. The others
        // go through the file dialog, where an empty name cancels.
        bool named;
        bool foreign; // as if the plug-in had read it: its Save offers the plug-in's format
        const char* typed;
        QStringList shown;
    } cases[] = {
        {"named, folder removed", true, false, nullptr, {kUnableToSave}},
        {"new, Save As cancelled", false, false, "", {}},
        {"new, Save As into a missing folder", false, false, "missing/x", {kUnableToSave}},
        {"plug-in format into a missing folder", false, true, "missing/x", {QStringLiteral("Cannot write test file")}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Document* opened = nullptr;
        if (c.named) {
            ASSERT_TRUE(QFile::exists(file));
            opened = app->OpenDocumentFile(file);
            // File and folder go only after the set-up has been read, which leaves an open
            // document whose path can no longer be written.
            ASSERT_TRUE(QFile::remove(file));
            ASSERT_TRUE(QDir(gone).removeRecursively());
        } else {
            opened = newSetup();
        }
        auto* doc = dynamic_cast<CVAXODoc*>(opened);
        ASSERT_NE(doc, nullptr);
        // Without a change there would be nothing to ask about on closing.
        editGain(doc, 40.0f);
        filter = c.foreign ? QStringLiteral("Test Files") : QStringLiteral("Setup");
        if (c.foreign)
            doc->SetFileObject(CDocManagerEx::GetDocManager()->GetFileObjects().front());
        ChildFrame* frame = doc->GetFirstView()->GetParentFrame();
        ASSERT_NE(frame, nullptr);
        // Null becomes an empty string, so a dialog that appeared for the named row would be
        // cancelled.
        typed = QString::fromUtf8(c.typed ? c.typed : "");
        // Yes asks for the save that is bound to fail or be cancelled in each of these rows.
        closeAnswer = IDYES;
        messages.clear();
        const QStringList before = filesIn(dir.path());
        // Closed with the page's own Close button, which closes the settings window alone.
        CCfgPropertySheet* sheet = viewOf(doc)->GetSheet();
        auto* close = byId<QAbstractButton>(sheet->GetActivePage(), int(Cfg::IdClose));
        ASSERT_NE(close, nullptr);
        close->click();
        // Stops the test here if no question came, because front() must not be called on an empty
        // list.
        ASSERT_FALSE(messages.isEmpty());
        EXPECT_TRUE(messages.front().startsWith(QStringLiteral("Do you wish to save the changes to")));
        // Everything after the closing question: the error for a save that failed, and nothing
        // when the operator cancelled, since that is no error.
        EXPECT_EQ(messages.mid(1), c.shown);
        // The window stays, with its changes, and nothing was written.
        EXPECT_TRUE(app->GetSettingsTemplate()->documents().contains(doc));
        EXPECT_FALSE(frame->isDestroyed());
        EXPECT_TRUE(doc->IsChanged());
        EXPECT_EQ(filesIn(dir.path()), before);
        // Checked on its own, because filesIn looks only at the top folder and would not notice a
        // plate.set written into gone.
        EXPECT_FALSE(QFile::exists(file));
        EXPECT_FALSE(app->m_pMainWnd->isHidden()) << "the program stays";
        // The same button is pressed again with No as the answer. This shows that the failed
        // attempt left a working window and that the changes can still be given up.
        closeAnswer = IDNO;
        close->click();
        // The document may be deleted by now, so its pointer is only compared with the list and
        // not followed.
        EXPECT_FALSE(app->GetSettingsTemplate()->documents().contains(doc));
        EXPECT_FALSE(app->m_pMainWnd->isHidden()) << "the program stays";
        app->CloseAllDocuments(FALSE);
        if (c.named) {
            ASSERT_TRUE(QDir().mkpath(gone));
        }
    }
}

} // namespace

namespace {

// A set-up opened in analysis-only mode ("/offline" with the file on the command line), as an inspector
// prepares one away from the instrument: every tab can be chosen, an edit is applied and saved, and what
// needs the instrument is disabled.
class AnalysisOnlyRoad : public ::testing::Test {
protected:
    void SetUp() override {
        qtApp();
        ASSERT_TRUE(dir.isValid());
        writeProgramProfile(dir); // names the test hardware, which analysis-only mode must not load
        // Each box gets the answer that belongs to its own type, since no particular question is
        // expected; what counts is that messages stays empty.
        setMessageBoxResponder([this](const MessageBoxCall& call) {
            messages << call.text;
            return messageBoxDefaultAnswer(call.type);
        });
        // The file is written from a context of its own before any program object exists, so the
        // program meets it as an ordinary file named on the command line.
        CUTContext context;
        context.SetupDefaults(UT_TOFD);
        file = dir.filePath(QStringLiteral("offline.set"));
        ASSERT_TRUE(context.Save(file));
    }
    void TearDown() override {
        if (app) {
            app->CloseAllDocuments(TRUE);
            delete app->m_pMainWnd;
            app.reset();
        }
        setMessageBoxResponder({});
        QFile::remove(Profile::path());
    }
    // Kept apart from SetUp so that the test itself starts the program. The arguments have to be
    // set before InitInstance, which acts on them, and main is valid only after this has
    // succeeded.
    void start() {
        app = std::make_unique<CVAXOApp>();
        app->setArguments({QStringLiteral("/offline"), file});
        ASSERT_TRUE(app->InitInstance());
        ASSERT_TRUE(app->IsOffline());
        main = dynamic_cast<CCfgMainFrame*>(app->m_pMainWnd);
        ASSERT_NE(main, nullptr);
    }
    // Asks the main window for the state of a command in the way a menu does before it opens,
    // without carrying the command out.
    BOOL enabled(UINT id) {
        CmdUI ui(id);
        main->updateCommandUI(ui);
        return ui.m_bEnabled;
    }
    // Null when no set-up is open or the first one is of another type.
    CVAXODoc* setup() const {
        const auto& docs = app->GetSettingsTemplate()->documents();
        return docs.isEmpty() ? nullptr : dynamic_cast<CVAXODoc*>(docs.front());
    }

    QTemporaryDir dir;
    QString file;
    QStringList messages;
    std::unique_ptr<CVAXOApp> app;
    CCfgMainFrame* main = nullptr;
};

TEST_F(AnalysisOnlyRoad, EveryTabOpensAndAnAppliedEditIsSavedWithoutTheInstrument) {
    start();
    // The profile does name test hardware, so the null pointers show that the offline mode
    // overrides it and not that nothing was configured.
    EXPECT_EQ(app->GetHwNet(), nullptr);
    EXPECT_EQ(app->GetHw(0), nullptr);
    CVAXODoc* doc = setup();
    ASSERT_NE(doc, nullptr);
    CCfgViewEx* view = dynamic_cast<CCfgViewEx*>(doc->GetFirstView());
    ASSERT_NE(view, nullptr);
    CCfgPropertySheet* sheet = view->GetSheet();
    // With a single page, leaving one tab for another would prove nothing.
    ASSERT_GE(sheet->GetPageCount(), 2);

    // What needs the instrument is disabled, and the live A-scan stays hidden.
    EXPECT_FALSE(enabled(ID_SCAN_START));
    EXPECT_FALSE(enabled(ID_VIEW_ASCAN_BAR));
    EXPECT_FALSE(main->IsAscanBarVisible());
    EXPECT_TRUE(enabled(ID_FILE_SAVE));

    // Every tab, chosen as a click does, becomes the active page, there and back.
    auto* tabs = sheet->findChild<QTabBar*>();
    ASSERT_NE(tabs, nullptr);
    // Goes from the last tab to the first. Changing the bar's index makes it send the same signal
    // as a click, and the sheet has to follow each time; with four pages the order is 3, 2, 1, 0.
    for (int i = sheet->GetPageCount() - 1; i >= 0; --i) {
        tabs->setCurrentIndex(i);
        EXPECT_EQ(sheet->GetActiveIndex(), i);
    }

    // An edit on the channel page, applied, then saved with File > Save.
    CCfgChanPanPage* page = channelPage(sheet);
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(sheet->SetActivePage(page));
    const int channel = page->GetChannel();
    auto* gain = byId<QLineEdit>(page, kGain);
    auto* apply = byId<QAbstractButton>(page, int(Cfg::IdApplyNow));
    ASSERT_TRUE(gain && apply);
    gain->setText(QStringLiteral("37"));
    apply->click();
    EXPECT_EQ(doc->GetUTContext()->GetChannel(channel)->GetGain(), 37.0f);
    // Moves away from the edited page, which a page that refused its values could prevent.
    tabs->setCurrentIndex(sheet->GetPageCount() - 1);
    EXPECT_EQ(sheet->GetActiveIndex(), sheet->GetPageCount() - 1) << "the page was left";
    // Apply puts the value into the set-up in memory only; the document counts as changed until
    // the save below.
    EXPECT_TRUE(doc->IsChanged());
    // The set-up was opened from a file and so has a path. The command must be handled and write
    // there without asking for a name.
    EXPECT_TRUE(main->routeCommand(ID_FILE_SAVE));
    EXPECT_FALSE(doc->IsChanged());
    const DWORD crc = doc->GetUTContext()->CRC();
    EXPECT_TRUE(messages.isEmpty()) << messages.join(QStringLiteral(" | ")).toStdString();

    // Closed without a question, opened again: the edit is there.
    app->CloseAllDocuments(FALSE);
    // Closing asks about unsaved changes, so silence here confirms that the save had cleared them.
    EXPECT_TRUE(messages.isEmpty()) << messages.join(QStringLiteral(" | ")).toStdString();
    auto* again = dynamic_cast<CVAXODoc*>(app->OpenDocumentFile(file));
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->GetUTContext()->GetChannel(channel)->GetGain(), 37.0f);
    // The sum was taken after the save, so equality means the file gave back the settings as they
    // stood then, not the gain alone.
    EXPECT_EQ(again->GetUTContext()->CRC(), crc);
    // Opening a set-up in the running program must not load the hardware either.
    EXPECT_EQ(app->GetHwNet(), nullptr);
}

} // namespace
