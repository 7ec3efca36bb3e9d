/*
 * Sends the settings view its save commands and checks the result on disk, in the document and in
 * the message boxes. The fixture replaces two points where an operator would act, the message box
 * and the view's shared save prompt, so that a test sets the answer beforehand and reads
 * afterwards what was asked. A save test makes a new document for a technique, chooses own or
 * plug-in format, sends the command through the view and compares. A plug-in save passes through
 * TestFormat, which counts its calls and can fail on request.
 */
#include "shell/CCfgTofdScanPage.h"
#include "shell/CCfgViewEx.h"
#include "shell/CDocManagerEx.h"
#include "shell/CVAXODoc.h"
#include "shell/CVAXODocTemplate.h"
#include "shell/tests/ShellTestApp.h"

#include "setora/framework/CCfgPropertySheet.h"

#include "outside/corvat/CUTContext.h"
#include "parsova/CFileObject.h"
#include "platform/CommandRouting.h"
#include "platform/MessageBox.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Compared as the whole text in two tests: a plug-in that leaves no file behind, and an own save
// into a folder that does not exist.
const QString kUnableToSave = QStringLiteral("Unable to save the file. Check that the file or folder is not "
                                             "write-protected and that the disk is not full.");

// A foreign format whose writer can be told to fail or to write nothing.
class TestFormat : public CFileObject {
public:
    const char* Export(const char*, CUTContext*, UTFn4*, UTFn1*) override { return "not read here"; }
    // Writes the file at path, whatever the name suggests. A returned text is the error the user
    // gets to see, and nullptr means success.
    const char* Import(const char* path, CUTContext* context, int withData, UTFn4*, UTFn1*) override {
        ++imports;
        lastWithData = withData;
        if (error)
            return error;
        // Reports success with no file written, so the caller can find out only by looking for the
        // file.
        if (writeNothing)
            return nullptr;
        QFile f(QFile::decodeName(path));
        if (!f.open(QIODevice::WriteOnly))
            return "cannot write";
        // The technique number in the content proves which context was handed over: UT_TOFD_MULTI
        // gives "TESTFMT 2".
        f.write("TESTFMT " + QByteArray::number(int(context->GetTechnique())));
        return nullptr;
    }
    const char* FFFn3(QFile&) override { return nullptr; }
    const char* FFFn3(const char*) override { return nullptr; }
    const char* FFFn5(QFile&) override { return nullptr; }
    const char* FFFn5(const char*) override { return nullptr; }

    const char* error = nullptr;
    bool writeNothing = false;
    int imports = 0;
    // Starts at -1 so that the 0 expected after a plug-in save cannot come from a call that did
    // not happen.
    int lastWithData = -1;
};

class SettingsViewEx : public ::testing::Test {
protected:
    void SetUp() override {
        ShellTestApp& app = ShellTestApp::get();
        // The static makes the lambda run once per process. The application object is shared by
        // the tests, so registering in each SetUp would add the same template again and again.
        static DocTemplate* tmpl = [&app] {
            auto* t = CVAXODocTemplate::create<CVAXODoc, CCfgFixedChildFrame, CCfgViewEx>(
                10128, QStringLiteral("\nSetup\nSetup\nUT Settings File (*.set)\n.set"), -1);
            app.AddDocTemplate(t);
            return t;
        }();
        settings = tmpl;
        ASSERT_TRUE(dir.isValid());
        setMessageBoxResponder([this](const MessageBoxCall& call) {
            messages << call.text;
            return IDOK;
        });
        // Plays the operator in the save dialog. The filter is chosen before the answer is looked
        // at: 2 picks the plug-in format, 1 the program's own. An empty answer is a cancel and
        // leaves the name as it was proposed.
        CCfgViewEx::savePrompt() = [this](CDocManagerEx& manager, QString& name, DocTemplate* t) {
            ++prompts;
            proposed = name;
            promptTemplate = t;
            manager.ChooseSaveFilter(usePlugin ? 2 : 1, 1, {&format});
            if (answer.isEmpty())
                return FALSE;
            name = answer;
            return TRUE;
        };
    }
    // Documents close first, while the prompt and the responder can still answer. After that the
    // filter list naming format is replaced and both hooks are taken back, because they point into
    // this fixture, which is about to be destroyed.
    void TearDown() override {
        ShellTestApp::get().CloseAllDocuments(TRUE);
        ShellTestApp::get().manager()->ChooseSaveFilter(0, 0, {});
        CCfgViewEx::savePrompt() = saved;
        setMessageBoxResponder(nullptr);
    }

    CVAXODoc* newSetup(int technique) {
        // The technique has to be set before the document is opened, since the new document takes
        // it from the application. The empty file name asks for a new document.
        ShellTestApp::get().SetNewTechnique(UTTechniqueType(technique));
        return dynamic_cast<CVAXODoc*>(settings->OpenDocumentFile(QString()));
    }
    CCfgViewEx* viewOf(CVAXODoc* doc) { return dynamic_cast<CCfgViewEx*>(doc->GetFirstView()); }
    QString path(const char* name) { return dir.filePath(QString::fromLatin1(name)); }
    void command(CVAXODoc* doc, UINT id) { viewOf(doc)->OnCmdMsg(id, CN_COMMAND, nullptr); }

    // Initialised when the fixture is constructed, so before SetUp installs its own prompt;
    // TearDown puts this one back.
    CCfgViewEx::SavePrompt saved = CCfgViewEx::savePrompt();
    DocTemplate* settings = nullptr;
    QTemporaryDir dir;
    TestFormat format;
    QStringList messages;
    QString answer;
    QString proposed;
    DocTemplate* promptTemplate = nullptr;
    bool usePlugin = false;
    int prompts = 0;
};

TEST_F(SettingsViewEx, TheSheetEndsWithTheTofdPage) {
    CVAXODoc* doc = newSetup(UT_TOFD);
    ASSERT_TRUE(doc);
    CCfgViewEx* view = viewOf(doc);
    ASSERT_TRUE(view && view->GetSheet());
    auto* page = dynamic_cast<CCfgTofdScanPage*>(view->GetCustomPage());
    ASSERT_TRUE(page);
    // Pages count from zero, so the last one is at GetPageCount() - 1.
    EXPECT_EQ(view->GetSheet()->GetPage(view->GetSheet()->GetPageCount() - 1), page);
}

TEST_F(SettingsViewEx, SaveAsInTheOwnFormatMakesTheDocumentThatFile) {
    CVAXODoc* doc = newSetup(UT_TOFD);
    ASSERT_TRUE(doc);
    doc->SetFileObject(&format); // as if a plug-in had read it
    doc->SetModifiedFlag(TRUE);
    answer = path("own.set");
    command(doc, ID_FILE_SAVE_AS);
    EXPECT_EQ(prompts, 1);
    EXPECT_EQ(promptTemplate, settings);
    EXPECT_TRUE(QFileInfo(answer).size() > 0);
    EXPECT_EQ(QFileInfo(doc->GetPathName()).fileName(), QStringLiteral("own.set"));
    EXPECT_FALSE(doc->IsModified());
    // The own save drops the plug-in's file object; otherwise the next Save would take the
    // document for an imported one and ask for a name again.
    EXPECT_EQ(doc->GetFileObject(), nullptr);
    EXPECT_EQ(format.imports, 0);
    EXPECT_TRUE(messages.isEmpty());

    // The next Save writes the own format directly, without a dialog.
    QFile::remove(answer);
    // The file was removed just before, so its existence afterwards proves a second write, and the
    // prompt count staying at 1 proves that no dialog came up.
    command(doc, ID_FILE_SAVE);
    EXPECT_EQ(prompts, 1);
    EXPECT_TRUE(QFileInfo::exists(answer));
}

TEST_F(SettingsViewEx, APluginFormatIsWrittenByThePluginAndLeavesTheDocument) {
    CVAXODoc* doc = newSetup(UT_TOFD_MULTI);
    ASSERT_TRUE(doc);
    doc->SetModifiedFlag(TRUE);
    usePlugin = true;
    answer = path("out.tst");
    command(doc, ID_FILE_SAVE_AS);
    EXPECT_EQ(format.imports, 1);
    EXPECT_EQ(format.lastWithData, 0);
    QFile f(answer);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("TESTFMT 2"));
    // A plug-in save is an export: the document gets no path from it and still counts as modified.
    EXPECT_TRUE(doc->GetPathName().isEmpty());
    EXPECT_TRUE(doc->IsModified());
    EXPECT_TRUE(messages.isEmpty());
}

TEST_F(SettingsViewEx, APluginThatFailsOrWritesNothingSaysSo) {
    CVAXODoc* doc = newSetup(UT_TOFD);
    ASSERT_TRUE(doc);
    usePlugin = true;
    struct Case {
        const char* error;
        bool writeNothing;
        QString message;
    };
    const Case cases[] = {
        {"Format cannot hold this set-up", false, QStringLiteral("Format cannot hold this set-up")},
        {nullptr, true, kUnableToSave}};
    // Both cases run on one document, which works because a failed save leaves its path empty. The
    // first shows the plug-in's own text, the second the general message, since nullptr came back
    // but no file is there.
    for (const Case& c : cases) {
        messages.clear();
        format.error = c.error;
        format.writeNothing = c.writeNothing;
        answer = path("nothing.tst");
        command(doc, ID_FILE_SAVE_AS);
        EXPECT_EQ(messages, QStringList{c.message});
        EXPECT_FALSE(QFileInfo::exists(answer));
        EXPECT_TRUE(doc->GetPathName().isEmpty());
    }
}

TEST_F(SettingsViewEx, SaveOfAnImportedFileAsksForANameFirst) {
    const QString own = path("held.set");
    CVAXODoc* doc = newSetup(UT_TOFD);
    ASSERT_TRUE(doc);
    // Puts a real file on disk, so that its time stamp can show later that the cancelled Save did
    // not touch it.
    ASSERT_TRUE(doc->SaveFile(own));
    doc->SetPathName(own, FALSE);
    // With a path and a file object set, the document looks like one read by a plug-in. Plain Save
    // must then prompt, although a name is known.
    doc->SetFileObject(&format);
    const QDateTime before = QFileInfo(own).lastModified();
    answer.clear(); // the operator cancels
    command(doc, ID_FILE_SAVE);
    EXPECT_EQ(prompts, 1);
    EXPECT_EQ(proposed, own);
    // Compares just the start of the title, as long as the path without its extension, so whatever
    // follows in the title does not matter.
    EXPECT_EQ(doc->GetTitle().left(CCfgViewEx::PathWithoutExtension(own).size()),
              CCfgViewEx::PathWithoutExtension(own));
    EXPECT_EQ(QFileInfo(own).lastModified(), before);
    EXPECT_EQ(doc->GetFileObject(), &format);
}

TEST_F(SettingsViewEx, AFailingOwnSaveKeepsTheDocument) {
    CVAXODoc* doc = newSetup(UT_TOFD);
    ASSERT_TRUE(doc);
    doc->SetModifiedFlag(TRUE);
    answer = path("no/such/folder/x.set");
    command(doc, ID_FILE_SAVE_AS);
    // Exactly one box is expected, and path and modified flag stay as they were, so the user can
    // try again elsewhere.
    EXPECT_EQ(messages, QStringList{kUnableToSave});
    EXPECT_TRUE(doc->GetPathName().isEmpty());
    EXPECT_TRUE(doc->IsModified());
}

// Only the last dot of the file name counts: "a.b.c" becomes "a.b", the dot in the folder "b.c"
// stays, and a leading dot as in ".hidden" starts no extension.
TEST(SettingsViewExRules, PathWithoutExtension) {
    EXPECT_EQ(CCfgViewEx::PathWithoutExtension(QStringLiteral("/a/b.c/plate.tst")),
              QStringLiteral("/a/b.c/plate"));
    EXPECT_EQ(CCfgViewEx::PathWithoutExtension(QStringLiteral(".hidden")), QStringLiteral(".hidden"));
    EXPECT_EQ(CCfgViewEx::PathWithoutExtension(QStringLiteral("noext")), QStringLiteral("noext"));
    EXPECT_EQ(CCfgViewEx::PathWithoutExtension(QStringLiteral("a.b.c")), QStringLiteral("a.b"));
}

} // namespace
