// System information: the version lines of an install's files, the driver lines, the profile's text
// and Copy.
#include "setora/dialogs/CDlgSysInfo.h"

#include "platform/Profile.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QPlainTextEdit>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

QApplication& qtApp() {
    // QApplication keeps references to argc and argv for its whole life, so they are static. The
    // object is created on the first call and never deleted, which avoids tearing it down during
    // static destruction.
    static int argc = 1;
    static char name[] = "sysinfo_test";
    static char* argv[] = {name, nullptr};
    static auto* app = new QApplication(argc, argv);
    return *app;
}

// Returns nothing because ASSERT_TRUE needs a void function. A failed assertion leaves this helper
// but not the calling test.
void write(const QString& path, const QByteArray& bytes, bool executable = false) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    f.close();
    if (executable)
        f.setPermissions(f.permissions() | QFileDevice::ExeOwner);
}

// A program is picked by its executable bit, so script.sh is passed over without it. A library is
// picked by its name, with or without a number after .so, and the link to libsetora.so gets no
// line of its own.
TEST(SysInfo, ProgramsAndLibrariesOfTheFoldersGetOneLineEach) {
    QTemporaryDir bin, lib;
    write(bin.filePath("vaxo"), "program", true);
    write(bin.filePath("notes.txt"), "text");
    write(bin.filePath("script.sh"), "text"); // not executable
    write(lib.filePath("libsetora.so"), QByteArray(1234, 'x'));
    write(lib.filePath("libcorvat.so.1"), "lib");
    ASSERT_TRUE(QFile::link(lib.filePath("libsetora.so"), lib.filePath("libsetora.so.0")));
    QString lines;
    // The return value is the number of lines written: one from the first folder and two from the
    // second. Folders keep the order given, and inside a folder the names are sorted, so libcorvat
    // comes before libsetora.
    EXPECT_EQ(CDlgSysInfo::FillVerInfo({bin.path(), lib.path()}, lines), 3);
    const QStringList rows = lines.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    ASSERT_EQ(rows.size(), 3);
    EXPECT_TRUE(rows[0].startsWith(QStringLiteral("vaxo\t")));
    EXPECT_TRUE(rows[1].startsWith(QStringLiteral("libcorvat.so.1\t")));
    // name, build, version, date, time, size.
    const QStringList parts = rows[2].split(QLatin1Char('\t'));
    ASSERT_EQ(parts.size(), 6) << rows[2].toStdString();
    EXPECT_EQ(parts[0], QStringLiteral("libsetora.so"));
    EXPECT_EQ(parts[2], QStringLiteral(VAXO_VERSION));
    // The file was written moments ago, so its date has to be today's. The time is checked only
    // for its format.
    EXPECT_EQ(QDate::fromString(parts[3], QStringLiteral("dd/MM/yyyy")), QDate::currentDate());
    EXPECT_TRUE(QTime::fromString(parts[4], QStringLiteral("HH:mm:ss")).isValid()) << parts[4].toStdString();
    EXPECT_EQ(parts[5], QStringLiteral("1234"));

    // A missing file still yields a line, with the name stripped of its folder.
    EXPECT_EQ(CDlgSysInfo::FormatVerIni(bin.filePath("gone.so")), QStringLiteral("gone.so\t<NOT FOUND!>"));
}

// FillDriverInfo counts its path line too, so 4 is one path and three files.
TEST(SysInfo, TheDriverFilesAreNotFoundAndTheProfileIsReadToItsFirstZero) {
    QString drivers;
    EXPECT_EQ(CDlgSysInfo::FillDriverInfo(drivers), 4);
    const QStringList rows = drivers.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    ASSERT_EQ(rows.size(), 4);
    EXPECT_TRUE(rows[0].startsWith(QStringLiteral("Path=/")));
    EXPECT_EQ(rows.mid(1), (QStringList{QStringLiteral("dravex.rbf\t<NOT FOUND!>"),
                                        QStringLiteral("qolvaxo.sys\t<NOT FOUND!>"),
                                        QStringLiteral("vaxocins.dll\t<NOT FOUND!>")}));

    QTemporaryDir dir;
    const struct {
        const char* what;
        // Null and empty differ here: QByteArray("") writes a file of no bytes, while QByteArray()
        // writes none, and GetIni answers FALSE to both. The zero byte case passes its length of
        // 14, since otherwise the constructor would stop at the zero; GetIni then keeps the 8
        // bytes before it.
        QByteArray bytes; // null: no file
        bool read;
        const char* text;
    } cases[] = {
        {"a profile", "[Settings]\r\nLastSetup=a.set\r\n", true, "[Settings]\r\nLastSetup=a.set\r\n"},
        {"a zero byte", QByteArray("[A]\nx=1\n\0junk", 14), true, "[A]\nx=1\n"},
        {"empty", QByteArray(""), false, ""},
        {"missing", QByteArray(), false, ""},
    };
    for (const auto& c : cases) {
        const QString path = dir.filePath(QString::fromLatin1(c.what));
        if (!c.bytes.isNull())
            write(path, c.bytes);
        QString text;
        EXPECT_EQ(CDlgSysInfo::GetIni(path, text), c.read ? TRUE : FALSE) << c.what;
        EXPECT_EQ(text, QString::fromLatin1(c.text)) << c.what;
    }
}

// The profile entry is written before the dialog is built, so that its text can be found in the
// INI section. Widgets and the clipboard need the application object, which the static functions
// tested above do without.
TEST(SysInfo, TheTextNamesTheRealProfileAndCopyPutsItOnTheClipboard) {
    qtApp();
    Profile::writeString("Settings", "LastSetup", "plate.set");
    CDlgSysInfo dlg(nullptr, QStringLiteral("\r\nextra line"));
    dlg.OnInitDialog();
    const QString& t = dlg.text();
    // Each heading stands between two rules of 200 equal signs.
    const QString sep = QString(200, QLatin1Char('=')) + QStringLiteral("\r\n");
    EXPECT_TRUE(t.startsWith(sep + QStringLiteral("FILE VERSION INFORMATION\r\n") + sep));
    EXPECT_TRUE(t.contains(QStringLiteral("DRIVER VERSION INFORMATION\r\n")));
    EXPECT_TRUE(t.contains(QStringLiteral("INI FILE - ") + Profile::path() + QStringLiteral("\r\n")));
    EXPECT_TRUE(t.contains(QStringLiteral("LastSetup=plate.set")));
    // Means that at least one file was listed for the folder the test program runs from.
    EXPECT_FALSE(t.contains(QStringLiteral("Version information failed"))) << "the test program's own folder";
    EXPECT_TRUE(t.endsWith(QStringLiteral("extra line")));
    dlg.OnCopy();
    // Compared with the edit's own text because QPlainTextEdit returns plain newlines, while
    // text() holds CR LF pairs.
    EXPECT_EQ(QApplication::clipboard()->text(), dlg.edit()->toPlainText());
    EXPECT_TRUE(QApplication::clipboard()->text().contains(QStringLiteral("qolvaxo.sys\t<NOT FOUND!>")));
}

} // namespace
