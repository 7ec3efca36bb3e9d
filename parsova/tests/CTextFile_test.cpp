// Text files on disk: loading LF, CRLF and unterminated files, long lines, the format rule of Add,
// streaming, and saves that never leave a half-written file.
#include "parsova/CTextFile.h"

#include <QDir>
#include <QFile>
#include <QFileDevice>
#include <QTemporaryDir>
#include <gtest/gtest.h>

void PrintTo(const QString& s, std::ostream* os) {
    *os << s.toStdString();
}

namespace {

// Every test works in a temporary folder of its own, which goes when the fixture is destroyed. The
// helpers use plain QFile, so the expected bytes do not depend on the class under test.
class TextFile : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }
    // Returned as a QByteArray for the const char* parameters. A caller that needs the pointer
    // beyond one statement has to keep the array in a variable.
    QByteArray path(const char* name) const {
        return QFile::encodeName(dir.filePath(QString::fromLatin1(name)));
    }
    // The file closes as the function returns, so its bytes are on disk before the test goes on.
    QByteArray write(const char* name, const QByteArray& bytes) const {
        QFile f(QString::fromUtf8(path(name)));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return path(name);
    }
    // Opened without text mode, so carriage returns reach the comparison unchanged.
    QByteArray read(const QByteArray& file) const {
        QFile f(QString::fromUtf8(file));
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        return f.readAll();
    }
    QTemporaryDir dir;
};

TEST_F(TextFile, LoadsLinesOfEveryEnding) {
    const struct {
        QByteArray bytes;
        QStringList lines;
    } cases[] = {
        {"a\nb", {"a", "b"}},                  // the last line needs no line feed
        {"a\r\nb\r\n", {"a", "b"}},            // CRLF
        {"a \t\n\n  c  \n", {"a", "", "  c"}}, // right-trimmed only, empty lines kept
        {"50%d\n", {"50%d"}},                  // never taken as a format
        {"", {}},
        {"\xc2\xb5s\n", {QString::fromUtf8("\xc2\xb5s")}}, // UTF-8
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bytes.toStdString());
        CTextFile file;
        // A row from before the load must not show up in the result, which proves that Load
        // replaces the rows.
        file.append("old");
        const QByteArray name = write("lines.txt", c.bytes);
        ASSERT_TRUE(file.Load(name.constData()));
        EXPECT_EQ(QStringList(file), c.lines);
        EXPECT_EQ(file.GetFileName(), QString::fromUtf8(name));
    }
}

TEST_F(TextFile, LoadsLongLinesWhole) {
    // Longer than the reading chunk, so a line spans chunks.
    const QByteArray longLine(3 * 1024 * 1024 + 7, 'x');
    CTextFile file;
    const QByteArray name = write("long.txt", "first\n" + longLine + "\r\nlast");
    ASSERT_TRUE(file.Load(name.constData()));
    ASSERT_EQ(file.size(), 3);
    // Equal to the run of x alone, so the carriage return after it was taken off.
    EXPECT_EQ(file[1].size(), longLine.size());
    EXPECT_EQ(file[2], "last");
}

TEST_F(TextFile, AMissingFileLeavesNoLinesAndKeepsTheName) {
    CTextFile file;
    const QByteArray good = write("good.txt", "x\n");
    ASSERT_TRUE(file.Load(good.constData()));
    // A failed load drops the rows of the good file but not its name, and that name is where
    // Save(nullptr) writes.
    EXPECT_FALSE(file.Load(path("missing.txt").constData()));
    EXPECT_TRUE(file.isEmpty());
    EXPECT_EQ(file.GetFileName(), QString::fromUtf8(good));
    EXPECT_FALSE(file.Load(nullptr));
}

// The rule is narrower than printf's: "%5.2f" counts as a format, while "%f", "%.2f" and "%-5d" do
// not. Text that fails the rule is added as it stands and its arguments go unused, so "%.2f" with
// 1.5 stays "%.2f".
TEST_F(TextFile, AddFormatsOnlyWhatTheRuleNames) {
    const struct {
        const char* format;
        bool formatted;
    } rule[] = {{"%d", true},     {"%5.2f", true}, {"%s", true},    {"%lu", true},   {"%+d", true},
                {"%Lf", true},    {"%f", false},   {"%.2f", false}, {"%-5d", false}, {"100%", false},
                {"plain", false}, {"%%", false},   {"%", false}};
    for (const auto& r : rule)
        EXPECT_EQ(CTextFile::IsFormat(r.format), r.formatted) << r.format;

    CTextFile file;
    file.Add("%.2f", 1.5);
    file.Add("%5.2f", 1.5);
    file.Add("%d", 7);
    // An argument is inserted once and not read as a format again, so its "%d" survives.
    file.Add("%s", "50%d, \"quoted\"");
    file.Add("100%");
    // Null adds an empty line; it is not skipped.
    file.Add(nullptr);
    EXPECT_EQ(QStringList(file), (QStringList{"%.2f", " 1.50", "7", "50%d, \"quoted\"", "100%", ""}));
}

TEST_F(TextFile, StreamedLinesGoToTheFileWithCrLf) {
    const QByteArray name = path("stream.csv");
    write("stream.csv", "old contents\n");
    CTextFile file;
    // This row must vanish at Create and never reach the file, since the stream starts from
    // nothing.
    file.append("array line");
    ASSERT_TRUE(file.Create(name.constData()));
    EXPECT_TRUE(file.isEmpty());
    file.Add("%d,%5.2f", 3, 2.25);
    // Line breaks inside the text are dropped, so one Add makes one line: "twolines".
    file.Add("%s", "two\nlines\r");
    file.Add("literal");
    EXPECT_TRUE(file.isEmpty());
    // Until the stream is closed the old file stands.
    EXPECT_EQ(read(name), "old contents\n");
    EXPECT_TRUE(file.Close());
    EXPECT_FALSE(file.IsStreaming());
    EXPECT_EQ(read(name), "3, 2.25\r\ntwolines\r\nliteral\r\n");
    // With no stream open, Close reports false.
    EXPECT_FALSE(file.Close());
    // Lines go to the array again.
    file.Add("%d", 1);
    EXPECT_EQ(file.size(), 1);
}

TEST_F(TextFile, ADestroyedStreamKeepsItsLines) {
    const QByteArray name = path("dropped.csv");
    {
        // The inner scope destroys the object without a Close, so the read after it shows what the
        // destructor left on disk.
        CTextFile file;
        ASSERT_TRUE(file.Create(name.constData()));
        file.Add("%d", 42);
    }
    EXPECT_EQ(read(name), "42\r\n");
}

// An empty row becomes a bare CRLF and comes back as an empty row.
TEST_F(TextFile, SaveWritesCrLfAndRoundTrips) {
    CTextFile file;
    file << "a,b"
         << "" << QString::fromUtf8("\xc2\xb5s 1.5");
    const QByteArray name = path("saved.txt");
    ASSERT_TRUE(file.Save(name.constData()));
    EXPECT_EQ(read(name), "a,b\r\n\r\n\xc2\xb5s 1.5\r\n");
    // Save does not take over the path as the file name, which is why the null path at the end
    // fails for this object.
    EXPECT_TRUE(file.GetFileName().isEmpty());
    CTextFile again;
    ASSERT_TRUE(again.Load(name.constData()));
    // The sign of two bytes in UTF-8 must survive both ways, and loading takes the CRLF off again.
    EXPECT_EQ(QStringList(again), QStringList(file));
    // A null path saves to the file name of the last load.
    again[0] = "changed";
    ASSERT_TRUE(again.Save(nullptr));
    EXPECT_TRUE(read(name).startsWith("changed\r\n"));
    EXPECT_FALSE(file.Save(nullptr)); // no file name yet
}

TEST_F(TextFile, SaveWhereNoFileCanBeWrittenFailsAndKeepsEverything) {
    CTextFile file;
    file << "x"
         << "y";
    const QByteArray plain = write("plain.txt", "keep\n");
    // One target treats a plain file as a folder, the other lies in a folder that does not exist
    // and must not be created.
    const QByteArray unwritable[] = {plain + "/under-a-file.txt", path("missing-folder/new.txt")};
    for (const QByteArray& target : unwritable) {
        SCOPED_TRACE(target.toStdString());
        EXPECT_FALSE(file.Save(target.constData()));
        EXPECT_FALSE(file.Create(target.constData()));
        // A Create that fails must not leave the object streaming, or later lines would miss the
        // array.
        EXPECT_FALSE(file.IsStreaming());
    }
    // Added again because the attempts above leave the array empty; otherwise the last check would
    // find four rows.
    file << "x"
         << "y";
    // A read-only file stays as it was (where the permissions bind this process).
    QFile::setPermissions(QString::fromUtf8(plain), QFileDevice::ReadOwner);
    // Some processes, such as root's, may write to a read-only file, so the check runs when a
    // trial open is refused. Append keeps that trial from truncating the file where it succeeds.
    if (!QFile(QString::fromUtf8(plain)).open(QIODevice::WriteOnly | QIODevice::Append)) {
        EXPECT_FALSE(file.Save(plain.constData()));
    }
    EXPECT_EQ(read(plain), "keep\n");
    EXPECT_EQ(QStringList(file), (QStringList{"x", "y"}));
}

} // namespace
