// The file-dialog service's checks on an answer: the save extension of the chosen filter, the question
// before an existing file is replaced, and an open dialog that needs an existing file.
#include "platform/FileDialog.h"
#include "platform/MessageBox.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Tests the checks that run after a file dialog has been answered. A responder plays the user: it
// fills in the FileDialogCall and returns true for OK, and runFileDialog or chooseFolder then
// completes the name, checks it against the disk and accepts or refuses it. Messages raised on the
// way go to a second responder, which notes their text in questions and answers with replace. The
// first test calls the extension rules directly, without a dialog.
const QString kSetup = QStringLiteral("Setup (*.set *.SET)");
const QString kPlugin = QStringLiteral("Test Files (*.tst)");
const QString kAll = QStringLiteral("All files (*)");

TEST(FileDialogRules, TheSaveNameEndsInAnExtensionOfTheChosenFilter) {
    const struct {
        const char* typed;
        QString filter;
        const char* defaultSuffix;
        const char* saved;
    } cases[] = {
        {"/d/noext", kSetup, "", "/d/noext.set"},
        {"/d/plate.SET", kSetup, "", "/d/plate.SET"},
        {"/d/plate.Set", kSetup, "", "/d/plate.Set"},
        {"/d/plate 12.5mm", kSetup, "", "/d/plate 12.5mm.set"},
        {"/d/notes.txt", kSetup, "", "/d/notes.txt.set"},
        {"/d/.hidden", kSetup, "", "/d/.hidden.set"},
        {"/d.v2/noext", kSetup, "", "/d.v2/noext.set"},
        {"/d/plain", kPlugin, "set", "/d/plain.tst"},
        {"/d/plain", kAll, "set", "/d/plain.set"},
        {"/d/plain", kAll, "", "/d/plain"},
        {"/d/plain.txt", kAll, "set", "/d/plain.txt"},
        {"/d/plain", QString(), "scn", "/d/plain.scn"},
        {"", kSetup, "set", ""},
    };
    // The chosen filter decides first: .Set matches "*.set" whatever the case of its letters,
    // while "plate 12.5mm" ends in .5mm, which the filter does not list, and becomes "plate
    // 12.5mm.set". The default suffix counts when the filter names none, and then only for a name
    // without an extension, so plain.txt stays as it is. A dot in a folder name, as in
    // /d.v2/noext, is not an extension, and an empty name stays empty.
    for (const auto& c : cases) {
        EXPECT_EQ(withSaveExtension(QString::fromUtf8(c.typed), c.filter, QString::fromUtf8(c.defaultSuffix)),
                  QString::fromUtf8(c.saved))
            << c.typed << " under " << c.filter.toStdString();
    }
    EXPECT_EQ(filterSuffixes(QStringLiteral("Scan Files (*.scn *.SCN)")), QStringList{"scn"});
    // Both space and semicolon separate patterns, and suffixes come back in lower case. The
    // patterns *.tar.gz and *.c? are dropped: only plain single suffixes are returned.
    EXPECT_EQ(filterSuffixes(QStringLiteral("Both (*.a;*.B *.tar.gz *.c?)")), (QStringList{"a", "b"}));
    EXPECT_TRUE(filterSuffixes(kAll).isEmpty());
}

class FileDialogService : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        clearMessageBoxCalls();
        // Captures the fixture, so TearDown must remove it before the fixture goes. replace is
        // read at each call, which lets a test change the answer between cases.
        setMessageBoxResponder([this](const MessageBoxCall& call) {
            questions << call.text;
            return replace;
        });
    }
    void TearDown() override {
        setFileDialogResponder({});
        setMessageBoxResponder({});
    }
    // A save dialog answered with name under filter index (none: -1).
    bool save(const QString& name, int filter, FileDialogCall& call) {
        // name and filter are copied, since the responder stays installed after this function
        // returns.
        setFileDialogResponder([name, filter](FileDialogCall& c) {
            c.fileName = name;
            c.filterIndex = filter;
            return true;
        });
        call.title = QStringLiteral("Save Setup As");
        // filterIndex counts from 0 in this list, so in the cases below 0 is kSetup and 2 is kAll.
        call.filters = {kSetup, kPlugin, kAll};
        call.defaultSuffix = QStringLiteral("set");
        return runFileDialog(call);
    }

    QTemporaryDir dir;
    QStringList questions;
    int replace = IDNO;
};

TEST_F(FileDialogService, ReplacingAFileIsAskedAfterTheExtensionIsSettled) {
    const QString existing = dir.filePath("plate.set");
    QFile(existing).open(QIODevice::WriteOnly);
    const struct {
        const char* name;
        QString typed;
        int filter;
        bool prompt;
        int answer;
        bool chosen;
        QStringList asked;
    } cases[] = {
        {"new file", dir.filePath("fresh"), 0, true, IDNO, true, {}},
        {"existing, typed without extension, No",
         dir.filePath("plate"),
         -1,
         true,
         IDNO,
         false,
         {"plate.set already exists.\nDo you want to replace it?"}},
        {"existing, Yes",
         existing,
         0,
         true,
         IDYES,
         true,
         {"plate.set already exists.\nDo you want to replace it?"}},
        {"existing, no prompt asked for", existing, 0, false, IDNO, true, {}},
        {"existing under all files, No",
         existing,
         2,
         true,
         IDNO,
         false,
         {"plate.set already exists.\nDo you want to replace it?"}},
    };
    for (const auto& c : cases) {
        questions.clear();
        replace = c.answer;
        FileDialogCall call;
        call.overwritePrompt = c.prompt;
        // "plate" does not exist on disk, but plate.set does. The question appears in that case
        // only because the extension is added before the check for an existing file.
        EXPECT_EQ(save(c.typed, c.filter, call), c.chosen) << c.name;
        EXPECT_EQ(questions, c.asked) << c.name;
        if (c.chosen) {
            EXPECT_TRUE(call.fileName.endsWith(QLatin1String(".set"))) << c.name;
        }
    }
}

TEST_F(FileDialogService, AnOpenDialogThatNeedsAnExistingFileRefusesAMissingOne) {
    const QString present = dir.filePath("present.set");
    QFile(present).open(QIODevice::WriteOnly);
    for (const bool mustExist : {true, false}) {
        for (const QString& name : {present, dir.filePath("missing.set")}) {
            questions.clear();
            setFileDialogResponder([name](FileDialogCall& c) {
                c.fileName = name;
                return true;
            });
            FileDialogCall call;
            call.open = true;
            call.mustExist = mustExist;
            // Only a missing file with mustExist set is refused; that raises one message, and
            // fileName keeps the answer.
            const bool expected = !mustExist || name == present;
            EXPECT_EQ(runFileDialog(call), expected) << name.toStdString() << " " << mustExist;
            EXPECT_EQ(call.fileName, name);
            EXPECT_EQ(questions.size(), expected ? 0 : 1);
        }
    }
}

} // namespace

namespace {

TEST_F(FileDialogService, AFolderDialogChoosesAnExistingFolderOnly) {
    ASSERT_TRUE(QDir(dir.path()).mkpath("scans"));
    const QString plain = dir.filePath("plain.txt");
    QFile(plain).open(QIODevice::WriteOnly);
    const struct {
        QString answer;
        bool chosen;
        QString folder;
    } cases[] = {
        {dir.filePath("scans"), true, dir.filePath("scans")},
        {dir.filePath("scans/"), true, dir.filePath("scans")},
        {dir.filePath("scans/../scans"), true, dir.filePath("scans")},
        {dir.filePath("missing"), false, QStringLiteral("/start")},
        {plain, false, QStringLiteral("/start")},
        {QString(), false, QStringLiteral("/start")},
    };
    for (const auto& c : cases) {
        questions.clear();
        QString shown;
        setFileDialogResponder([&](FileDialogCall& call) {
            shown = call.fileName;
            EXPECT_TRUE(call.folder);
            call.fileName = c.answer;
            return true;
        });
        // This path is both what the dialog must open with and what must remain after a refusal,
        // since folder changes only when a choice is accepted.
        QString folder = QStringLiteral("/start");
        // A trailing slash and a ".." are cleaned away, so all three accepted answers give the
        // same folder. A missing folder, a plain file and an empty answer are each refused with
        // one message.
        EXPECT_EQ(chooseFolder(QStringLiteral("Pick"), folder), c.chosen) << c.answer.toStdString();
        EXPECT_EQ(shown, QStringLiteral("/start"));
        EXPECT_EQ(folder, c.folder) << c.answer.toStdString();
        EXPECT_EQ(questions.size(), c.chosen ? 0 : 1) << c.answer.toStdString();
    }
    // Without a responder a non-interactive run cancels.
    setFileDialogResponder({});
    // This folder exists, so the refusal below comes from nobody answering the dialog and not from
    // the folder check.
    QString folder = dir.path();
    EXPECT_FALSE(chooseFolder(QStringLiteral("Pick"), folder));
    EXPECT_EQ(folder, dir.path());
}

} // namespace

namespace {

TEST_F(FileDialogService, AMultipleOpenDialogAnswersEveryChosenFileInOrderAndRefusesAMissingOne) {
    const QString a = dir.filePath("a.scn");
    const QString b = dir.path() + QStringLiteral("/./b.scn");
    QFile(a).open(QIODevice::WriteOnly);
    QFile(dir.filePath("b.scn")).open(QIODevice::WriteOnly);
    const struct {
        QStringList answer;
        bool chosen;
        QStringList files;
    } cases[] = {
        {{b, a}, true, {dir.filePath("b.scn"), a}},
        {{a}, true, {a}},
        {{a, dir.filePath("missing.scn")}, false, {}},
        {{}, false, {}},
    };
    for (const auto& c : cases) {
        setFileDialogResponder([&c](FileDialogCall& call) {
            EXPECT_TRUE(call.multiple);
            call.fileNames = c.answer;
            return true;
        });
        FileDialogCall call;
        call.open = true;
        call.multiple = true;
        // The answer {b, a} comes back in that order, with the "/./" in b removed, and fileName is
        // the first of the list. One missing file refuses the whole choice, and so does an empty
        // list.
        EXPECT_EQ(runFileDialog(call), c.chosen) << c.answer.join(",").toStdString();
        if (c.chosen) {
            EXPECT_EQ(call.fileNames, c.files);
            EXPECT_EQ(call.fileName, c.files.front());
        }
    }
}

} // namespace
