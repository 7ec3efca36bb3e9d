/*
 * Checks the string, path and choice rules behind the document manager and the scan document by
 * calling them as plain functions on fixed inputs. No application or document object is made. The
 * tests share no state, so their order does not matter; only the path comparison writes files, in
 * a temporary directory.
 */
#include "shell/CDocManagerExRules.h"
#include "shell/CVAXODocRules.h"

#include "platform/DocTemplate.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

// GoogleTest finds PrintTo by argument-dependent lookup, so it must stand in QString's own
// namespace; failed comparisons then show readable text.
void PrintTo(const QString& s, std::ostream* os) {
    *os << s.toStdString();
}

using namespace docmanager;
using namespace scandoc;

TEST(DocManagerRules, ImportNames) {
    // Comma and semicolon both separate, and empty pieces are dropped. The parentheses keep the
    // macro from splitting the list at its commas.
    EXPECT_EQ(splitImportNames("SWEEPORA,,PLOVEX;X"), (QStringList{"SWEEPORA", "PLOVEX", "X"}));
    EXPECT_EQ(splitImportNames(";A;"), QStringList{"A"});
    EXPECT_TRUE(splitImportNames("").isEmpty());
}

TEST(DocManagerRules, ImportExtensionsAndTheirSubstringTest) {
    QString list = importExtensionsStart(".scn");
    EXPECT_EQ(list, ".SCN;");
    // The extension is appended in upper case with no separator. A filter without a name before
    // the bar, or without a bar, adds nothing.
    appendImportExtensions(list, "Sweepora CSV Files (*.csv)|*.csv|");
    appendImportExtensions(list, "Plovex (*.plx)|*.plx|");
    appendImportExtensions(list, "|*.zzz|");
    appendImportExtensions(list, "none");
    EXPECT_EQ(list, ".SCN;.CSV.PLX");
    // The path's extension is looked for anywhere in the list, ignoring case, so ".pl" is found in
    // ".PLX" and ".c" in ".CSV".
    for (const char* path : {"/a/b.scn", "/a/b.CSV", "x.plx", "x.pl", "x.c", "x.SCN;.CSV"})
        EXPECT_TRUE(isImportExtension(list, path)) << path;
    for (const char* path : {"/a/b.set", "/a.b/noext", "x.tst"})
        EXPECT_FALSE(isImportExtension(list, path)) << path;
    EXPECT_EQ(importExtensionsStart(""), "");
}

TEST(DocManagerRules, SaveDialogFilterChoice) {
    // two template filters, two plug-in filters, then All files
    EXPECT_EQ(chosenPluginFilter(1, 2, 2), -1);
    EXPECT_EQ(chosenPluginFilter(2, 2, 2), -1);
    // Filter numbers start at 1, so the plug-in index is number - templates - 1: 3 gives 0 and 4
    // gives 1, while 5 gives 2, past the two plug-ins, hence -1.
    EXPECT_EQ(chosenPluginFilter(3, 2, 2), 0);
    EXPECT_EQ(chosenPluginFilter(4, 2, 2), 1);
    EXPECT_EQ(chosenPluginFilter(5, 2, 2), -1);
}

TEST(DocManagerRules, TemplateForEveryTechnique) {
    // The program's templates in registration order: TOFD, line (two), pulse-echo, settings, browse,
    // chart, 3-D.
    const QList<int32_t> masks = {0x1, 0x4, 0x80, 0x3C28, -1, -1, -1, -1};
    // Technique t matches a mask with bit t set: 0x3C28 has bits 3, 5 and 10 to 13, so those give
    // pulse-echo. A technique matched only by the -1 masks gives browse at 5, not the settings
    // entry at 4.
    const int tofd = 0, line = 1, lineTofd = 2, pe = 3, browse = 5;
    const int expected[] = {tofd,   browse, line, pe, browse, pe, browse, lineTofd,
                            browse, browse, pe,   pe, pe,     pe, browse, browse};
    for (int t = 0; t < 16; ++t)
        EXPECT_EQ(templateForTechnique(masks, t), expected[t]) << t;
    EXPECT_EQ(templateForTechnique(masks, -1), browse) << "-1 is bit 31";
    EXPECT_EQ(templateForTechnique(masks, 32), tofd) << "taken modulo 32";
    EXPECT_EQ(templateForTechnique(masks, 34), line);
    EXPECT_EQ(templateForTechnique({0x1, -1}, 5), 1) << "only the settings template: it answers";
    EXPECT_EQ(templateForTechnique({0x1, 0x2}, 5), -1);
    EXPECT_EQ(templateForTechnique({}, 0), -1);
}

TEST(ScanDocRules, TechniqueNames) {
    const char* names[] = {"TOFD",
                           "Encoded Corrosion",
                           "Multi-TOFD",
                           "Multi-PE",
                           "Encoded Corrosion",
                           "Camera Corrosion",
                           "",
                           "PE/TOFD Line",
                           "",
                           "",
                           "Encoded Corrosion",
                           "Polar Corrosion",
                           "Camera Corrosion",
                           "Polar Corrosion",
                           ""};
    for (int t = 0; t < 15; ++t)
        EXPECT_EQ(techniqueName(t), QLatin1String(names[t])) << t;
    EXPECT_EQ(techniqueName(-1), "");
    // Not taken modulo 32 as in templateForTechnique, or this would be "TOFD".
    EXPECT_EQ(techniqueName(32), "");
}

TEST(ScanDocRules, ModifiedMark) {
    EXPECT_EQ(markedTitle("Scan1", true), "Scan1*");
    EXPECT_EQ(markedTitle("Scan1*", true), "Scan1*");
    // A false flag does not take an existing mark away; only unmarkedTitle does that.
    EXPECT_EQ(markedTitle("Scan1*", false), "Scan1*");
    EXPECT_EQ(markedTitle("Scan1", false), "Scan1");
    EXPECT_EQ(markedTitle("", true), "");
    EXPECT_EQ(unmarkedTitle("Scan1*"), "Scan1");
    EXPECT_EQ(unmarkedTitle("Scan1"), "Scan1");
    EXPECT_EQ(unmarkedTitle(""), "");
}

TEST(ScanDocRules, HeaderSuffixOfAnUnreadableFile) {
    EXPECT_EQ(unsupportedFileSuffix("ABCD\r"), "\n\n[Header: ABCD ]");
    EXPECT_EQ(unsupportedFileSuffix(""), "");
    EXPECT_EQ(unsupportedFileSuffix("\x01rest"), "");
    // 0xE6 is turned into U+00B5, 0x7F is kept and 0x80 ends the copied text. At most 79
    // characters are taken, and if none are, there is no suffix at all.
    EXPECT_EQ(unsupportedFileSuffix("5\xe6s\xb5\x7f\x80tail"),
              QString("\n\n[Header: 5") + QChar(0xB5) + "s" + QChar(0xB5) + QChar(0x7f) + "]");
    EXPECT_EQ(unsupportedFileSuffix(QByteArray(100, 'x')), "\n\n[Header: " + QString(79, 'x') + "]");
}

// The path comparison of open documents and of ConfirmOverwriteImported.
TEST(ScanDocRules, SamePathIsCanonicalAndCaseSensitive) {
    QTemporaryDir dir;
    QFile f(dir.filePath("Scan.scn"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    // "sub" is never created, so the ".." has to be resolved without it.
    EXPECT_TRUE(samePath(dir.filePath("Scan.scn"), dir.path() + "/./sub/../Scan.scn"));
    ASSERT_TRUE(QFile::link(dir.filePath("Scan.scn"), dir.filePath("link.scn")));
    EXPECT_TRUE(samePath(dir.filePath("Scan.scn"), dir.filePath("link.scn")));
    EXPECT_FALSE(samePath(dir.filePath("Scan.scn"), dir.filePath("scan.scn")));
}

// A leading quote is removed and the text is cut at the next one, which also drops trailing
// arguments. An empty path stays empty instead of becoming the current directory.
TEST(DocManagerRules, OpenPathDropsQuotesAndIsNeverShortened) {
    const QString longName = "/data/" + QString(300, 'a') + ".scn";
    const struct {
        QString given;
        QString expected;
    } cases[] = {
        {"\"/data/x.scn\"", "/data/x.scn"},
        {"\"/data/x.scn", "/data/x.scn"},
        {"/data/x.scn\" /r report", "/data/x.scn"},
        {"/data/./y/../x.scn", "/data/x.scn"},
        {longName, longName},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(cleanOpenPath(c.given), c.expected) << c.given.toStdString();
    EXPECT_EQ(cleanOpenPath("rel.scn"), QDir::current().absoluteFilePath("rel.scn"));
}

TEST(DocManagerRules, DialogFilterTextsBecomeNameFilters) {
    EXPECT_EQ(nameFiltersOf("Sweepora CSV Files (*.csv)|*.csv|"), QStringList{"Sweepora CSV Files (*.csv)"});
    // "Text" does not show its patterns, so they are added in parentheses, separated by spaces as
    // Qt's name filters expect.
    EXPECT_EQ(nameFiltersOf("Text|*.txt;*.asc|Data (*.dat)|*.dat|"),
              (QStringList{"Text (*.txt *.asc)", "Data (*.dat)"}));
    EXPECT_TRUE(nameFiltersOf("").isEmpty());
}
