/*
 * Checks the settings store against real ini files in a temporary folder: number parsing, lookup
 * without regard to case, edits that leave other lines alone, and binary values with a checksum. A
 * typical test writes raw text, acts through a Profile object, and then compares the bytes on disk
 * or asks for the value again. Further tests cover refused input, an oversized file and several
 * threads writing at once. The last one changes environment variables and a path override shared
 * by the whole process, so it lifts the override and writes the saved variables back at its end.
 */
#include "platform/Profile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace {

class ProfileTest : public ::testing::Test {
protected:
    // Replaces the whole file with the given text, line ends included. The folder is made first
    // because the path lies in "sub", which the temporary folder does not contain at the start.
    // The file is closed on return, so the text is on disk when the caller goes on.
    QString writeFile(const QByteArray& text) {
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(text);
        return path;
    }
    QByteArray readFile() {
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        return f.readAll();
    }
    QTemporaryDir dir;
    // Built from dir, which must therefore stay declared above it.
    QString path = dir.filePath(QStringLiteral("sub/Test.ini"));
};

// Blanks and one sign may lead, then digits count up to the first character that does not fit:
// "12abc" gives 12 and "abc" gives 0. The prefixes 0x, 0o and 0b work in lower case only, so
// "0X1F" stops at the X with 0. A leading zero does not mean octal, and 4294967295 wraps round to
// -1 in 32 bits.
TEST(ProfileParseInt, FollowsTheProfileFunctions) {
    struct Case {
        const char* text;
        int value;
    };
    const Case cases[] = {
        {"42", 42}, {"  17", 17}, {"\t-5", -5},   {"+8", 8},          {"12abc", 12}, {"abc", 0},
        {"-", 0},   {"0x1F", 31}, {"0o17", 15},   {"0b101", 5},       {"0X1F", 0},   {"1.5", 1},
        {"- 3", 0}, {"--3", 0},   {"-0x10", -16}, {"4294967295", -1}, {"007", 7},    {"9 9", 9},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Profile::parseInt(QString::fromLatin1(c.text)), c.value) << c.text;
}

TEST_F(ProfileTest, ReadsAHandWrittenFileWithoutRegardToCase) {
    // The text mixes both kinds of line end, blanks around the equals sign, quotes and a line
    // without an equals sign. Outer blanks are dropped, while quotes keep the blanks inside them.
    writeFile("; comment line\r\n"
              "[Hardware]\r\n"
              "Hw = OKAPO \r\n"
              "AscanOnIdle=1\r\n"
              "Empty=\r\n"
              "Quoted=\"  spaced  \"\r\n"
              "NoEquals\r\n"
              "\r\n"
              "[IO]\n"
              "Address=888\n"
              "Xor=0x10\n");
    Profile p(path);
    EXPECT_EQ(p.stringValue("hardware", "HW"), "OKAPO");
    EXPECT_EQ(p.intValue("HARDWARE", "ascanonidle", 0), 1);
    EXPECT_EQ(p.intValue("Io", "address", 0), 888);
    EXPECT_EQ(p.intValue("io", "XOR", 0), 16);
    EXPECT_EQ(p.stringValue("Hardware", "Quoted"), "  spaced  ");
    // An empty value is present as a string but gives the default as an integer.
    EXPECT_TRUE(p.hasKey("Hardware", "Empty"));
    EXPECT_EQ(p.stringValue("Hardware", "Empty", "def"), "");
    EXPECT_EQ(p.intValue("Hardware", "Empty", 7), 7);
    EXPECT_TRUE(p.hasKey("Hardware", "NoEquals"));
    EXPECT_EQ(p.intValue("Hardware", "Missing", -1), -1);
    EXPECT_EQ(p.stringValue("Nowhere", "Hw", "*"), "*");
}

TEST_F(ProfileTest, WritesKeepCaseOfFirstSpellingAndCommentsAndReplaceValues) {
    writeFile("; keep me\n[IO]\nAddress=1\n\n[Other]\nA=1\n");
    Profile p(path);
    EXPECT_TRUE(p.setInt("io", "ADDRESS", 2));
    EXPECT_TRUE(p.setString("Io", "Serial", "1"));
    EXPECT_TRUE(p.setString("New", "Key", "value"));
    // Address keeps the spelling found in the file although it was written as ADDRESS. Serial goes
    // right after the last key of its section, ahead of the blank line, and a new section is added
    // at the end with a blank line before it.
    EXPECT_EQ(readFile(),
              QByteArray("; keep me\n[IO]\nAddress=2\nSerial=1\n\n[Other]\nA=1\n\n[New]\nKey=value\n"));
    // A fresh object has to read the file, so this shows what was stored and not what p remembers.
    EXPECT_EQ(Profile(path).intValue("IO", "serial", 0), 1);
}

TEST_F(ProfileTest, CreatesTheFileAndItsFolderOnFirstWrite) {
    Profile p(path);
    EXPECT_EQ(p.intValue("Settings", "LastSetup", 5), 5);
    // Reading a missing file gives the defaults and must not create it; only the first write does.
    EXPECT_FALSE(QFile::exists(path));
    EXPECT_TRUE(p.setInt("Settings", "RegisterFileTypes", -1));
    EXPECT_EQ(p.intValue("settings", "registerfiletypes", 0), -1);
    EXPECT_EQ(readFile(), QByteArray("[Settings]\nRegisterFileTypes=-1\n"));
}

TEST_F(ProfileTest, DeletesKeysAndSections) {
    writeFile("[A]\nx=1\ny=2\n[B]\nz=3\n");
    Profile p(path);
    EXPECT_TRUE(p.removeKey("a", "X"));
    EXPECT_FALSE(p.hasKey("A", "x"));
    EXPECT_EQ(p.intValue("A", "y", 0), 2);
    EXPECT_TRUE(p.removeSection("b"));
    EXPECT_EQ(p.intValue("B", "z", -4), -4);
    // Removing something that is not there counts as success and leaves the text unchanged.
    EXPECT_TRUE(p.removeKey("Absent", "k"));
    EXPECT_EQ(readFile(), QByteArray("[A]\ny=2\n"));
}

TEST_F(ProfileTest, BinaryValuesRoundTripWithChecksum) {
    Profile p(path);
    // The length is given because the data starts with a zero byte, which would otherwise end it
    // at once.
    const QByteArray data("\x00\x01\xFE\x7F\x80", 5);
    EXPECT_TRUE(p.setBinary("BNO", "CalibData", data));
    EXPECT_EQ(p.stringValue("BNO", "CalibData"), "0001FE7F80FE"); // 0+1+254+127+128 = 510 -> 0xFE
    EXPECT_EQ(p.binaryValue("bno", "calibdata"), data);
    char buf[5] = {};
    EXPECT_TRUE(p.binaryValue("BNO", "CalibData", buf, 5));
    EXPECT_EQ(QByteArray(buf, 5), data);
    char wrong[4] = {1, 2, 3, 4};
    // The stored value has five bytes. A buffer of another size is refused and left untouched, as
    // its first element shows.
    EXPECT_FALSE(p.binaryValue("BNO", "CalibData", wrong, 4));
    EXPECT_EQ(wrong[0], 1);
    EXPECT_TRUE(p.setBinary("BNO", "Empty", QByteArray()));
    EXPECT_EQ(p.binaryValue("BNO", "Empty"), QByteArray());
}

TEST(ProfileBinary, RejectsDamagedText) {
    // The last two digits must be the low byte of the sum of the bytes before them. "000102" fails
    // because 0 + 1 is not 2, and "0102" because 1 is not 2. The others are empty, have an odd
    // number of digits or hold a character that is not hexadecimal.
    for (const char* text : {"", "0", "00010", "000102", "0G00", "0102"})
        EXPECT_FALSE(Profile::decodeBinary(QString::fromLatin1(text)).has_value()) << text;
    EXPECT_EQ(Profile::decodeBinary("010203"), QByteArray("\x01\x02", 2));
    // Lower-case digits are accepted too: 0x0a + 0x0b = 0x15.
    EXPECT_EQ(Profile::decodeBinary("0a0b15"), QByteArray("\x0a\x0b", 2));
}

TEST_F(ProfileTest, RefusesNamesAndValuesThatWouldAddLines) {
    Profile p(path);
    // A line break in a value would be read back as a second key. An equals sign in a key or a
    // bracket in a section name would likewise change how the line is split.
    EXPECT_FALSE(p.setString("S", "k", "a\nInjected=1"));
    EXPECT_FALSE(p.setString("S", "k=v", "1"));
    EXPECT_FALSE(p.setString("S]\n[T", "k", "1"));
    EXPECT_FALSE(p.setString("S", "", "1"));
    // The names and values are refused before anything is written, so not even an empty file is
    // left behind.
    EXPECT_FALSE(QFile::exists(path));
}

TEST_F(ProfileTest, SeesChangesMadeByAnotherWriter) {
    Profile p(path);
    EXPECT_TRUE(p.setInt("S", "k", 1));
    EXPECT_EQ(p.intValue("S", "k", 0), 1);
    // The new text also differs in length from the old one, so the change shows even if both
    // writes carry the same file time.
    writeFile("[S]\nk=22222\n");
    EXPECT_EQ(p.intValue("S", "k", 0), 22222);
}

TEST_F(ProfileTest, AnOversizedFileReadsEmptyAndIsNotOverwritten) {
    QByteArray big = "[S]\nk=1\n";
    // The file ends up 8 bytes over the limit. The valid key stands before the filler, so getting
    // the default shows that the whole file is refused and not merely cut.
    big.append(QByteArray(Profile::kMaxFileSize, ';'));
    writeFile(big);
    Profile p(path);
    EXPECT_EQ(p.intValue("S", "k", 9), 9);
    // The write has to fail: saving on top of contents that were read as empty would lose
    // everything in the file.
    EXPECT_FALSE(p.setInt("S", "k", 2));
    EXPECT_EQ(QFileInfo(path).size(), big.size());
}

TEST_F(ProfileTest, ConcurrentWritersLoseNothing) {
    Profile p(path);
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&, t] {
            // Each write goes through its own object, so the threads meet only in the file. A
            // write reads, changes and stores the whole text; if two of them overlapped, one would
            // drop the other's key, and some of the 100 keys would be missing below.
            for (int i = 0; i < 25; ++i)
                Profile(path).setInt(QStringLiteral("T%1").arg(t), QStringLiteral("k%1").arg(i), i);
        });
    for (auto& th : threads)
        th.join();
    for (int t = 0; t < 4; ++t)
        for (int i = 0; i < 25; ++i)
            EXPECT_EQ(p.intValue(QStringLiteral("t%1").arg(t), QStringLiteral("K%1").arg(i), -1), i);
}

TEST(ProfileApplication, UsesVaxoProfileThenXdgConfigHome) {
    QTemporaryDir dir;
    const QByteArray oldProfile = qgetenv("VAXO_PROFILE");
    const QByteArray oldConfig = qgetenv("XDG_CONFIG_HOME");
    qputenv("VAXO_PROFILE", dir.filePath("named.ini").toLocal8Bit());
    EXPECT_EQ(Profile::path(), dir.filePath("named.ini"));
    // The static functions work on whatever file path() names at that moment, here the one from
    // VAXO_PROFILE.
    EXPECT_TRUE(Profile::writeString("Hardware", "Hw", "POD"));
    EXPECT_EQ(Profile::getString("HARDWARE", "hw"), "POD");
    EXPECT_TRUE(QFile::exists(dir.filePath("named.ini")));
    qunsetenv("VAXO_PROFILE");
    qputenv("XDG_CONFIG_HOME", dir.path().toLocal8Bit());
    EXPECT_EQ(Profile::path(), dir.filePath("Vaxo/Vaxo.ini"));
    // The name given serves for both the folder and the file, in the same pattern as the
    // application's own profile.
    EXPECT_EQ(Profile::userProfilePath("SimOkapo"), dir.filePath("SimOkapo/SimOkapo.ini"));
    Profile::setPath(dir.filePath("override.ini"));
    EXPECT_EQ(Profile::path(), dir.filePath("override.ini"));
    // An empty path lifts the override, and the choice goes back to the environment.
    Profile::setPath({});
    EXPECT_EQ(Profile::path(), dir.filePath("Vaxo/Vaxo.ini"));
    qputenv("VAXO_PROFILE", oldProfile);
    qputenv("XDG_CONFIG_HOME", oldConfig);
}

} // namespace
