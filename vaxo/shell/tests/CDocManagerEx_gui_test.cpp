// The document manager with real plug-in modules: loading by the profile's names, discovery,
// recognition order, the template for each kind of file, an open path activating its document and
// the save dialog's plug-in choice.
#include "ShellTestApp.h"

#include "shell/CDocManagerEx.h"

#include "parsova/CFileObject.h"
#include "parsova/FileObjectModules.h"
#include "platform/PluginLoader.h"
#include "platform/DocTemplate.h"
#include "platform/MessageBox.h"
#include "platform/Profile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

// Gives googletest readable text for a QString in a failed check. It finds the function by
// argument-dependent lookup in the namespace of QString, the global one, so it would be missed in
// the unnamed namespace below.
void PrintTo(const QString& s, std::ostream* os) {
    *os << s.toStdString();
}

namespace {

// The application, its manager and its templates are shared by the tests in the process; the
// temporary folder and the loaded plug-ins are renewed for each test. SetUp asks for PARSOVATEST
// alone and has message boxes take their default answer, so a test that needs other plug-ins or
// answers sets them itself.
class DocumentManager : public ::testing::Test {
protected:
    void SetUp() override {
        app = &ShellTestApp::get();
        if (app->docTemplates().empty())
            app->addTemplates();
        manager = app->manager();
        ASSERT_TRUE(dir.isValid());
        // All four module files must be present: the tests expect two of them to be rejected, and
        // a missing file would look just like a rejection.
        for (const char* module : {"PARSOVATEST", "PARSOVANOWRITE", "PARSOVANULL", "PARSOVANONE"})
            ASSERT_FALSE(parsova::moduleFileFor(PluginLoader::pluginDir(), module).isEmpty()) << module;
        clearMessageBoxCalls();
        setMessageBoxResponder([](const MessageBoxCall& c) { return messageBoxDefaultAnswer(c.type); });
        use("PARSOVATEST");
    }
    void TearDown() override {
        app->CloseAllDocuments(FALSE);
        setMessageBoxResponder({});
    }
    // Loads the plug-ins named by value, silently; answers the result.
    BOOL use(const QString& value, BOOL report = FALSE) {
        // The manager keeps a list it has already loaded, so without this the new profile value
        // would have no effect.
        manager->DeleteFileObjects();
        Profile::writeString("Settings", "Import", value);
        return manager->LoadFileObjects(report);
    }
    QString path(const char* name) const { return dir.filePath(QString::fromLatin1(name)); }
    QString own(const char* name, int technique) { return writeOwnFile(path(name), technique); }
    QString foreign(const char* name, const QByteArray& text) {
        writeBytes(path(name), text);
        return path(name);
    }

    ShellTestApp* app = nullptr;
    CDocManagerEx* manager = nullptr;
    QTemporaryDir dir;
};

TEST_F(DocumentManager, LoadsTheProfilesPluginsInOrder) {
    EXPECT_EQ(use(""), TRUE);
    EXPECT_TRUE(manager->GetFileObjects().isEmpty());
    // Unknown or empty factories fail silently; the others load, with their module names.
    EXPECT_EQ(use("parsovatest;,NOSUCH,PARSOVANULL;PARSOVANOWRITE"), FALSE);
    // The list is split at commas and semicolons, empty entries are passed over and case does not
    // matter. NOSUCH and PARSOVANULL make the answer FALSE, yet the plug-in after them is still
    // loaded.
    ASSERT_EQ(manager->GetFileObjects().size(), 2);
    EXPECT_EQ(manager->GetFileObjects()[0]->FFFn8(), "PARSOVATEST");
    EXPECT_EQ(manager->GetFileObjects()[1]->FFFn8(), "PARSOVANOWRITE");
    EXPECT_EQ(manager->FindFileObjectByName("ParsovaNoWrite"), manager->GetFileObjects()[1]);
    EXPECT_EQ(manager->FindFileObjectByName("NOSUCH"), nullptr);
    EXPECT_EQ(manager->GetImportExts(), ".SCN;.TST.TST");
    EXPECT_TRUE(manager->IsImportExtension("/x/a.tst"));
    // A shortened extension passes as well: .ts is the beginning of the listed .TST.
    EXPECT_TRUE(manager->IsImportExtension("/x/a.ts"));
    EXPECT_FALSE(manager->IsImportExtension("/x/a.csv"));
    EXPECT_TRUE(messageBoxCalls().empty());
    // Loaded once: a second call keeps the list.
    EXPECT_EQ(manager->LoadFileObjects(TRUE), TRUE);
    EXPECT_TRUE(messageBoxCalls().empty());
}

TEST_F(DocumentManager, ReportedFailuresAskWhetherToGoOn) {
    // The default answer here is OK, so loading goes on past both failures and, unlike the silent
    // call, still answers TRUE.
    EXPECT_EQ(use("NOSUCH,PARSOVANULL,PARSOVATEST", TRUE), TRUE);
    ASSERT_EQ(messageBoxCalls().size(), 2u);
    EXPECT_TRUE(
        messageBoxCalls()[0].text.startsWith("File-Format Library Error!\n\nThe library NOSUCH could"));
    EXPECT_EQ(messageBoxCalls()[0].type, UINT(MB_OKCANCEL | MB_ICONEXCLAMATION));
    EXPECT_EQ(manager->GetFileObjects().size(), 1);
    clearMessageBoxCalls();
    setMessageBoxResponder([](const MessageBoxCall&) { return IDCANCEL; });
    // Cancel at the first failure ends the loading: PARSOVANULL is not reported and PARSOVATEST,
    // third in the list, is not loaded.
    EXPECT_EQ(use("NOSUCH,PARSOVANULL,PARSOVATEST", TRUE), FALSE);
    EXPECT_EQ(messageBoxCalls().size(), 1u);
    EXPECT_TRUE(manager->GetFileObjects().isEmpty());
}

TEST_F(DocumentManager, DiscoveryWritesTheModulesWithAFactory) {
    ASSERT_EQ(manager->ScanFileFormatLibraries(FALSE), TRUE);
    // The scan writes its findings to the profile entry that LoadFileObjects reads, and loads them
    // too: one file object for each name.
    const QStringList names = Profile::getString("Settings", "Import").split(',');
    EXPECT_TRUE(names.contains("PARSOVATEST"));
    EXPECT_TRUE(names.contains("PARSOVANOWRITE"));
    EXPECT_FALSE(names.contains("PARSOVANULL"));
    EXPECT_FALSE(names.contains("PARSOVANONE"));
    EXPECT_EQ(manager->GetFileObjects().size(), names.size());
}

TEST_F(DocumentManager, RecognitionOrderAndTemplates) {
    CFileObject* plugin = manager->GetFileObjects().value(0);
    ASSERT_NE(plugin, nullptr);
    CFileObject* native = manager->GetNativeObject();
    // opensIn and templateOf differ in the last case alone: by its content setup.tst belongs to
    // template 129, but OpenDocumentFile puts a settings-only file into 10128. Among the program's
    // own scan files the second argument of own decides; 2 and 7 share 134.
    const struct {
        QString file;
        CFileObject* object;
        UINT opensIn;    // template the document opens in
        UINT templateOf; // FindTemplateForFile
    } cases[] = {
        {own("tofd.scn", 0), native, 129, 129},
        {own("multi.scn", 2), native, 134, 134},
        {own("line.scn", 7), native, 134, 134},
        {own("corrosion.scn", 11), native, 155, 155},
        {own("other.scn", 6), native, 130, 130},
        // The program's settings file: no file object, the settings template by its extension.
        {own("own.set", 1), nullptr, 10128, 10128},
        {foreign("pe.tst", "TESTFMT 3"), plugin, 155, 155},
        {foreign("none.tst", "TESTFMT -1"), plugin, 130, 130},
        // A plug-in's settings-only file opens in the settings template.
        {foreign("setup.tst", "TESTFMT 0 SETTINGS"), plugin, 10128, 129},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file.toStdString());
        DocTemplate* tmpl = nullptr;
        EXPECT_EQ(manager->FindFileObject(c.file, &tmpl), c.object);
        // FindFileObject also makes its result the current object, null included, so the settings
        // file clears the choice left by the file before it.
        EXPECT_EQ(manager->GetCurFileObject(), c.object);
        ASSERT_NE(manager->FindTemplateForFile(c.file), nullptr);
        EXPECT_EQ(manager->FindTemplateForFile(c.file)->GetResourceId(), c.templateOf);
        Document* doc = manager->OpenDocumentFile(c.file);
        ASSERT_NE(doc, nullptr);
        EXPECT_EQ(doc->GetDocTemplate()->GetResourceId(), c.opensIn);
        auto* scan = dynamic_cast<CVAXODoc*>(doc);
        ASSERT_NE(scan, nullptr);
        // A document keeps only a plug-in's object; for the native format it answers null.
        EXPECT_EQ(scan->GetFileObject(), c.object == plugin ? plugin : nullptr);
    }
    EXPECT_TRUE(messageBoxCalls().empty());
}

TEST_F(DocumentManager, ReloadingThePluginsLeavesNoDocumentWithADeletedObject) {
    auto* doc = dynamic_cast<CVAXODoc*>(manager->OpenDocumentFile(foreign("held.tst", "TESTFMT 3")));
    ASSERT_NE(doc, nullptr);
    ASSERT_NE(doc->GetFileObject(), nullptr);
    // The scan replaces the loaded file objects while the open document still points to one of
    // them. The document and the manager both have to let go, or they would keep a pointer to a
    // deleted object.
    ASSERT_EQ(manager->ScanFileFormatLibraries(FALSE), TRUE);
    EXPECT_EQ(doc->GetFileObject(), nullptr);
    EXPECT_EQ(manager->GetCurFileObject(), nullptr);
}

TEST_F(DocumentManager, AnOpenPathActivatesItsDocument) {
    const QString file = own("twice.scn", 0);
    Document* first = manager->OpenDocumentFile(file);
    ASSERT_NE(first, nullptr);
    const int open = manager->GetOpenDocumentCount();
    // Quotes round the path and a /./ inside it make no difference to the comparison, so both
    // spellings reach the same document and the count does not grow.
    EXPECT_EQ(manager->OpenDocumentFile("\"" + file + "\""), first);
    EXPECT_EQ(manager->OpenDocumentFile(dir.path() + "/./twice.scn"), first);
    EXPECT_EQ(manager->GetOpenDocumentCount(), open);
    Document* again = nullptr;
    // 5 is answered when the file is already open in the template; its document is then handed
    // back through the last argument.
    EXPECT_EQ(manager->MatchDocTemplate(first->GetDocTemplate(), file, again), 5);
    EXPECT_EQ(again, first);
}

TEST_F(DocumentManager, AFileNothingReadsIsRefusedWithItsHeader) {
    // The message shows the beginning of the file as text: the tab becomes a space and the control
    // byte 1 is left out, which gives WXYZ data.
    const QString file = foreign("odd.xyz", "WXYZ\tdata\x01");
    EXPECT_EQ(manager->FindFileObject(file), nullptr);
    EXPECT_EQ(manager->OpenDocumentFile(file), nullptr);
    ASSERT_EQ(messageBoxCalls().size(), 1u);
    EXPECT_EQ(messageBoxCalls()[0].text,
              "Import library(s) do not support the specified file type\n\n[Header: WXYZ data]");
    EXPECT_EQ(manager->GetOpenDocumentCount(), 0);
}

TEST_F(DocumentManager, SaveDialogFilterChoosesThePlugin) {
    ASSERT_EQ(use("PARSOVATEST,PARSOVANOWRITE"), TRUE);
    int templates = 0;
    QList<CFileObject*> order;
    const QStringList filters = manager->DialogFilters(FALSE, nullptr, templates, order);
    EXPECT_EQ(templates, 5); // the templates with a filter
    ASSERT_EQ(order.size(), 2);
    // Five template filters, one for each plug-in and the final All Files make 8 entries. The
    // index given to ChooseSaveFilter counts from 1: 6 is order[0] and 7 is order[1], while 1, 5
    // and 8 choose no plug-in.
    EXPECT_EQ(filters.size(), templates + 3);
    EXPECT_EQ(filters[templates], "Test Files (*.tst)");
    EXPECT_EQ(filters.last(), "All Files (*)");
    const struct {
        int index;
        CFileObject* chosen;
    } cases[] = {{1, nullptr}, {5, nullptr}, {6, order[0]}, {7, order[1]}, {8, nullptr}};
    for (const auto& c : cases) {
        manager->ChooseSaveFilter(c.index, templates, order);
        EXPECT_EQ(manager->GetCurFileObject(), c.chosen) << c.index;
    }
    // One template given: only its filter.
    manager->DialogFilters(TRUE, app->GetSettingsTemplate(), templates, order);
    EXPECT_EQ(templates, 1);
    // Without an operator the dialog answers FALSE and chooses no plug-in.
    QString name = "x";
    EXPECT_FALSE(manager->DoPromptFileName(name, "Save As", 0, FALSE, nullptr));
    EXPECT_EQ(manager->GetCurFileObject(), nullptr);
}

// Both plug-in consumers, the file-format plug-ins and the hardware plug-ins, follow one folder rule:
// a relative $VAXO_PLUGIN_PATH is ignored (even when it names a folder here) and the build tree's
// plug-in folder serves both.
TEST_F(DocumentManager, OneFolderRuleForEveryPlugin) {
    const QByteArray saved = qgetenv("VAXO_PLUGIN_PATH");
    const QString cwd = QDir::currentPath();
    // With the current folder moved here, a relative plugins would name the folder made on the
    // next line, so a loader that accepted it would end up there and fail the comparison below.
    ASSERT_TRUE(QDir::setCurrent(dir.path()));
    ASSERT_TRUE(QDir().mkpath(QStringLiteral("plugins")));
    const struct {
        const char* name;
        const char* value; // null: unset
    } cases[] = {{"relative", "plugins"}, {"dot-relative", "./plugins"}, {"unset", nullptr}};
    for (const auto& c : cases) {
        if (c.value)
            qputenv("VAXO_PLUGIN_PATH", c.value);
        else
            qunsetenv("VAXO_PLUGIN_PATH");
        const QString folder = PluginLoader::pluginDir();
        EXPECT_TRUE(QDir::isAbsolutePath(folder)) << c.name;
        // canonicalPath resolves links, so one folder reached by two spellings would not pass as
        // two different ones.
        EXPECT_NE(QDir(folder).canonicalPath(), QDir(dir.filePath("plugins")).canonicalPath()) << c.name;
        EXPECT_EQ(use("PARSOVATEST"), TRUE) << c.name;
        ASSERT_EQ(manager->GetFileObjects().size(), 1) << c.name;
        EXPECT_EQ(manager->GetFileObjects()[0]->FFFn8(), "PARSOVATEST") << c.name;
        EXPECT_EQ(parsova::discoverFileObjectModules(folder).contains("PARSOVATEST"), true) << c.name;
        QString error;
        EXPECT_NE(PluginLoader::loadExport("quibotest_hwnet", "CreateHwNet", &error), nullptr)
            << c.name << " " << error.toStdString();
    }
    qputenv("VAXO_PLUGIN_PATH", saved);
    QDir::setCurrent(cwd);
}

} // namespace
