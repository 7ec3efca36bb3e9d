/*
 * Checks that file extensions are registered as MIME packages and desktop entries, and removed
 * again. Each test gives the registry a temporary folder as its root and then inspects the files
 * written there. A desktop entry belongs to a document type and can serve several extensions, so
 * it has to outlive the removal of one of them.
 */
#include "parsova/ShellRegistry.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using parsova::ShellRegistry;

namespace {
QByteArray readAll(const QString& path) {
    QFile f(path);
    // A file that cannot be opened reads as empty, so a check for expected content fails on a
    // missing file.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
} // namespace

TEST(ShellRegistry, RegisterWritesPackageAndDesktopEntry) {
    QTemporaryDir home;
    ShellRegistry reg(home.path());
    ASSERT_TRUE(reg.registerExtension(".CSV", "Vaxo.Document"));
    const QString type = ShellRegistry::mimeTypeFor("Vaxo.Document");
    EXPECT_EQ(type, "application/x-vaxo.document");
    // Registered as ".CSV" and looked up as ".csv": letter case does not separate extensions.
    EXPECT_EQ(reg.registeredType(".csv"), type);
    const QByteArray package = readAll(reg.packagePath(".csv"));
    // Weighed above the system's globs, and the program's tag recognised by content.
    EXPECT_TRUE(package.contains("<glob pattern=\"*.csv\" weight=\"80\"/>")) << package.constData();
    EXPECT_TRUE(package.contains("<match type=\"string\" offset=\"0\" value=\"Va-xo\"/>")) << package.constData();
    const QByteArray entry = readAll(reg.desktopEntryPath(type));
    EXPECT_TRUE(entry.contains("MimeType=application/x-vaxo.document;")) << entry.constData();
    EXPECT_TRUE(entry.contains("Exec=")) << entry.constData();
}

TEST(ShellRegistry, UnregisterRemovesEverythingThatBecameEmpty) {
    QTemporaryDir home;
    ShellRegistry reg(home.path());
    ASSERT_TRUE(reg.registerExtension(".abc", "Vaxo.Document"));
    ASSERT_TRUE(reg.registerExtension(".de", "Vaxo.Document"));
    const QString entry = reg.desktopEntryPath(ShellRegistry::mimeTypeFor("Vaxo.Document"));
    // Both extensions share one document type and so one desktop entry, which may go only with the
    // last of them.
    reg.unregisterExtension(".abc");
    EXPECT_TRUE(reg.registeredType(".abc").isEmpty());
    EXPECT_TRUE(QFile::exists(entry)) << "still named by .de";
    reg.unregisterExtension(".de");
    EXPECT_FALSE(QFile::exists(entry));
    EXPECT_FALSE(QDir(home.path() + "/mime/packages").exists());
    // Where the database tools are installed, their rebuilt (now empty) databases stay in the folders.
    for (const char* folder : {"/mime", "/applications"}) {
        const QDir dir(home.path() + QLatin1String(folder));
        for (const QString& name : dir.entryList(QDir::Files)) {
            EXPECT_FALSE(readAll(dir.filePath(name)).contains("vaxo")) << folder << "/" << name.toStdString();
        }
    }
    EXPECT_TRUE(QDir(home.path()).exists());
}

TEST(ShellRegistry, RefusesExtensionsThatWouldLeaveTheFolder) {
    QTemporaryDir home;
    ShellRegistry reg(home.path());
    // The cases cover a path leading out, a missing dot, a dot with nothing after it, a slash, a
    // blank and a non-ASCII letter.
    for (const char* bad : {"./../x", "csv", ".", ".a/b", ".a b", ".\xc3\xa9"})
        EXPECT_FALSE(reg.registerExtension(QString::fromUtf8(bad), "Vaxo.Document")) << bad;
    // The refusal has to come before any folder or file is created.
    EXPECT_TRUE(QDir(home.path()).isEmpty());
}
