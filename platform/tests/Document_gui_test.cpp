// Documents through their template: modified flag, the save question and its answers, close rules,
// opening a path that is already open, and a failed open leaving nothing behind.
#include "platform/ChildFrame.h"
#include "platform/DocManager.h"
#include "platform/DocTemplate.h"
#include "platform/Document.h"
#include "platform/MainFrame.h"
#include "platform/MessageBox.h"
#include "platform/View.h"
#include "platform/WinApp.h"
#include "testsupport/QtTestSupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {
// Drives documents through a real application, main frame and template, with the user replaced by
// scripts: a message box responder gives the answers and NamingManager supplies the name for a
// save. SavingDoc writes real files into a temporary folder and can be told to fail. Its static
// counters, with the log of message boxes, tell a test what happened behind a call. Because this
// state is global, SetUp resets it before each test and TearDown removes the responder.
struct SavingDoc : Document {
    // Static because the template creates the documents, so a test has no object to configure
    // before an open.
    static inline bool saveSucceeds = true;
    static inline int saves = 0;
    static inline int initialUpdates = 0;
    BOOL OnSaveDocument(const QString& path) override {
        // Counted before the outcome is known, so a failed attempt counts as one save as well.
        ++saves;
        if (!saveSucceeds)
            return FALSE;
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly))
            return FALSE;
        f.write("saved");
        // Reached only after the file could be opened; both early returns leave the modified flag
        // as it was.
        SetModifiedFlag(FALSE);
        return TRUE;
    }
};
struct CountingView : View {
    void OnInitialUpdate() override { ++SavingDoc::initialUpdates; }
};
// Answers the save dialog with a fixed name.
struct NamingManager : DocManager {
    QString answer;
    BOOL DoPromptFileName(QString& name, const QString&, DWORD, BOOL, DocTemplate*) override {
        if (answer.isEmpty())
            return FALSE;
        name = answer;
        return TRUE;
    }
};

class Documents : public ::testing::Test {
protected:
    void SetUp() override {
        testQtApp();
        SavingDoc::saveSucceeds = true;
        SavingDoc::saves = 0;
        SavingDoc::initialUpdates = 0;
        app = new WinApp("Test");
        manager = new NamingManager;
        // Must come before AddDocTemplate: the templates belong to the current manager, as
        // FailedOpenLeavesNothing shows by swapping in a fresh manager and losing them.
        app->SetDocManager(manager);
        main = new MainFrame;
        app->m_pMainWnd = main;
        tmpl = DocTemplate::create<SavingDoc, ChildFrame, CountingView>(
            7, "\nScan\nScan\nScan Files (*.scn)\n.SCN\nVAXO.Document\nScan File");
        app->AddDocTemplate(tmpl);
        main->show();
        clearMessageBoxCalls();
    }
    void TearDown() override {
        setMessageBoxResponder({});
        // main is null here after the test that closes the main window, and deleting a null
        // pointer does nothing.
        delete main;
        delete app;
    }
    void answer(int id) {
        // Stays in force for every box until the next call or TearDown, so one call can answer
        // several questions.
        setMessageBoxResponder([id](const MessageBoxCall&) { return id; });
    }
    QString existingFile(const QString& name) {
        const QString path = dir.filePath(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("x");
        return path;
    }

    QTemporaryDir dir;
    WinApp* app = nullptr;
    NamingManager* manager = nullptr;
    MainFrame* main = nullptr;
    DocTemplate* tmpl = nullptr;
};

// Opening a.scn by path takes the file name as title and uses up no number: the first unnamed
// document is still Scan1.
TEST_F(Documents, NewDocumentTitleAndModifiedFlag) {
    Document* doc = app->OpenDocumentFile(existingFile("a.scn"));
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(doc->GetTitle(), "a.scn");
    EXPECT_FALSE(doc->IsModified());
    EXPECT_EQ(SavingDoc::initialUpdates, 1);
    Document* fresh = tmpl->OpenDocumentFile(QString());
    Document* second = tmpl->OpenDocumentFile(QString());
    EXPECT_EQ(fresh->GetTitle(), "Scan1");
    EXPECT_EQ(second->GetTitle(), "Scan2");
    EXPECT_TRUE(fresh->GetPathName().isEmpty());
    fresh->SetModifiedFlag();
    EXPECT_TRUE(fresh->IsModified());
    EXPECT_EQ(main->MDIGetActive()->windowTitle(), "Scan2");
}

TEST_F(Documents, SaveModifiedAnswers) {
    const QString path = existingFile("b.scn");
    struct Case {
        int answer;
        bool saveSucceeds;
        BOOL expected;
        int saves;
    } cases[] = {
        {IDYES, true, TRUE, 1},
        {IDYES, false, FALSE, 1}, // a failed save keeps the document open
        {IDNO, true, TRUE, 0},
        {IDCANCEL, true, FALSE, 0},
    };
    // TRUE from SaveModified means the close may go on. In the second case Yes leads to one save
    // attempt, OnSaveDocument returns FALSE and so does SaveModified; with No or Cancel no save is
    // tried.
    for (const Case& c : cases) {
        Document* doc = app->OpenDocumentFile(path);
        ASSERT_NE(doc, nullptr);
        doc->SetModifiedFlag();
        SavingDoc::saves = 0;
        SavingDoc::saveSucceeds = c.saveSucceeds;
        answer(c.answer);
        clearMessageBoxCalls();
        EXPECT_EQ(doc->SaveModified(), c.expected) << c.answer << c.saveSucceeds;
        EXPECT_EQ(SavingDoc::saves, c.saves) << c.answer;
        ASSERT_EQ(messageBoxCalls().size(), 1u);
        EXPECT_EQ(messageBoxCalls()[0].text, "Save changes to b.scn?");
        // The mask keeps only the button set, so icon and default-button bits do not matter here.
        EXPECT_EQ(messageBoxCalls()[0].type & MB_TYPEMASK, MB_YESNOCANCEL);
        // The failed save and the Cancel leave the document modified and open. It is closed here
        // so that the next round opens the same path afresh instead of getting this document back.
        doc->SetModifiedFlag(FALSE);
        doc->OnCloseDocument();
    }
    // An unmodified document is not asked about.
    Document* doc = app->OpenDocumentFile(path);
    clearMessageBoxCalls();
    EXPECT_TRUE(doc->SaveModified());
    EXPECT_TRUE(messageBoxCalls().empty());
}

TEST_F(Documents, YesOnAnUnnamedDocumentAsksForAName) {
    Document* doc = tmpl->OpenDocumentFile(QString());
    doc->SetModifiedFlag();
    answer(IDYES);
    manager->answer.clear(); // the dialog is cancelled: nothing saved, the close stops
    EXPECT_FALSE(doc->SaveModified());
    EXPECT_EQ(SavingDoc::saves, 0);
    // The modified flag is still set after the cancelled dialog, so the same call asks again and
    // now finds a name.
    manager->answer = dir.filePath("named.scn");
    EXPECT_TRUE(doc->SaveModified());
    EXPECT_EQ(doc->GetPathName(), QFileInfo(manager->answer).absoluteFilePath());
    EXPECT_EQ(doc->GetTitle(), "named.scn");
    EXPECT_TRUE(QFile::exists(manager->answer));
}

TEST_F(Documents, CloseRulesOfFrames) {
    Document* doc = tmpl->OpenDocumentFile(QString());
    ChildFrame* frame = main->MDIGetActive();
    doc->SetModifiedFlag();
    answer(IDCANCEL);
    frame->close();
    EXPECT_EQ(tmpl->documents().size(), 1);
    EXPECT_FALSE(frame->isDestroyed());
    answer(IDNO);
    frame->close();
    EXPECT_TRUE(frame->isDestroyed());
    EXPECT_TRUE(tmpl->documents().isEmpty());
}

TEST_F(Documents, MainWindowCloseAsksEveryDocumentAndCancelKeepsAll) {
    Document* a = tmpl->OpenDocumentFile(QString());
    Document* b = tmpl->OpenDocumentFile(QString());
    a->SetModifiedFlag();
    b->SetModifiedFlag();
    answer(IDCANCEL);
    main->close();
    EXPECT_EQ(tmpl->documents().size(), 2);
    EXPECT_EQ(app->m_pMainWnd, main);
    answer(IDNO);
    clearMessageBoxCalls();
    main->close();
    EXPECT_EQ(messageBoxCalls().size(), 2u);
    EXPECT_TRUE(tmpl->documents().isEmpty());
    EXPECT_EQ(app->m_pMainWnd, nullptr);
    main = nullptr; // deleted later by the event loop
    // Carries out the pending deletion of the main frame now, while app still exists; TearDown
    // deletes app next.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

TEST_F(Documents, OpenPathAlreadyOpenActivatesIt) {
    const QString path = existingFile("c.scn");
    Document* doc = app->OpenDocumentFile(path);
    tmpl->OpenDocumentFile(QString());
    EXPECT_NE(main->GetActiveDocument(), doc);
    // The same file spelled with "/./" must be recognised, so the match cannot rest on the raw
    // text of the path, and the count stays at 2.
    EXPECT_EQ(app->OpenDocumentFile(dir.path() + "/./c.scn"), doc);
    EXPECT_EQ(tmpl->documents().size(), 2);
    EXPECT_EQ(main->GetActiveDocument(), doc);
}

TEST_F(Documents, FailedOpenLeavesNothing) {
    const int frames = main->childFrames().size();
    EXPECT_EQ(app->OpenDocumentFile(dir.filePath("missing.scn")), nullptr);
    EXPECT_TRUE(tmpl->documents().isEmpty());
    EXPECT_EQ(main->childFrames().size(), frames);
    // With no template at all, the open fails with the framework's message.
    app->SetDocManager(new DocManager);
    clearMessageBoxCalls();
    // The file exists this time, so it is the missing template that makes the open fail.
    EXPECT_EQ(app->OpenDocumentFile(existingFile("d.scn")), nullptr);
    ASSERT_EQ(messageBoxCalls().size(), 1u);
    EXPECT_EQ(messageBoxCalls()[0].text, "Failed to open document.");
}

TEST_F(Documents, MatchDocTypeConfidence) {
    // A dummy address that the test never dereferences; it only shows that the call resets match
    // to null when no open document fits.
    Document* match = reinterpret_cast<Document*>(1);
    EXPECT_EQ(tmpl->MatchDocType("/x/y.SCN", match), DocTemplate::yesAttemptNative);
    EXPECT_EQ(match, nullptr);
    EXPECT_EQ(tmpl->MatchDocType("/x/y.scn", match), DocTemplate::yesAttemptNative);
    EXPECT_EQ(tmpl->MatchDocType("/x/y.set", match), DocTemplate::yesAttemptForeign);
    EXPECT_EQ(tmpl->MatchDocType("/x/scn", match), DocTemplate::yesAttemptForeign);
    const QString path = existingFile("e.scn");
    Document* doc = app->OpenDocumentFile(path);
    EXPECT_EQ(tmpl->MatchDocType(path, match), DocTemplate::yesAlreadyOpen);
    EXPECT_EQ(match, doc);
    QString s;
    EXPECT_TRUE(tmpl->GetDocString(s, DocTemplate::filterName));
    EXPECT_EQ(s, "Scan Files (*.scn)");
    // The template string starts with a newline, so its first field, the window title, is empty
    // and the result is FALSE.
    EXPECT_FALSE(tmpl->GetDocString(s, DocTemplate::windowTitle));
}
} // namespace

namespace {
TEST_F(Documents, FixedFrameIsNeverMaximisedAndFramesFollowTheTitle) {
    auto* fixed = DocTemplate::create<SavingDoc, FixedChildFrame, CountingView>(8, "\nSetup\nSetup");
    app->AddDocTemplate(fixed);
    Document* doc = fixed->OpenDocumentFile(QString());
    ChildFrame* frame = main->MDIGetActive();
    ASSERT_NE(frame, nullptr);
    // The same request maximises the ordinary frame further down, so the refusal comes from
    // FixedChildFrame.
    frame->ActivateFrame(SW_SHOWMAXIMIZED);
    EXPECT_FALSE(frame->isMaximized());
    EXPECT_EQ(frame->windowTitle(), "Setup1");
    doc->SetTitle("Renamed");
    EXPECT_EQ(frame->windowTitle(), "Renamed");
    Document* scan = tmpl->OpenDocumentFile(QString());
    ChildFrame* scanFrame = main->MDIGetActive();
    scanFrame->ActivateFrame(SW_SHOWMAXIMIZED);
    EXPECT_TRUE(scanFrame->isMaximized());
    main->SetTitle("Vaxo");
    EXPECT_EQ(main->windowTitle(), "Vaxo - " + scan->GetTitle());
}
} // namespace
