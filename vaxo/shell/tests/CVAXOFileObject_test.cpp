/*
 * Checks how an object recognises the program's own files: small files are written to a temporary
 * folder, offered to FFFn2, and the technique and settings flag it leaves behind are compared.
 * Acceptance depends on the tag and a complete header, while the settings flag follows the
 * extension alone. The remaining tests cover the reading and export calls, which do nothing, and
 * the extension rule by itself.
 */
#include "shell/CVAXOFileObject.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// A header of 380 bytes (or size bytes) starting with tag, with the technique at offset 256.
QByteArray header(const QByteArray& tag, uint32_t technique, int size = CVAXOFileObject::kHeaderSize) {
    QByteArray bytes(size, '\0');
    bytes.replace(0, tag.size(), tag);
    // The technique is stored low byte first, so 11 becomes the bytes 11, 0, 0, 0. Headers too
    // short to hold it are left as they are.
    if (size >= 260)
        for (int i = 0; i < 4; ++i)
            bytes[256 + i] = char((technique >> (8 * i)) & 0xFF);
    return bytes.left(size);
}

QString write(const QTemporaryDir& dir, const QString& name, const QByteArray& bytes) {
    const QString path = dir.filePath(name);
    // One case puts its file into a subfolder, which must exist before the file can be opened.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(bytes);
    return path;
}

} // namespace

TEST(CVAXOFileObject, RecognisesTheTagAndAWholeHeader) {
    QTemporaryDir dir;
    CVAXOFileObject object;
    struct Case {
        const char* name;
        QByteArray bytes;
        int accepted, technique, settings;
    } cases[] = {
        {"a.scn", header("Va-xo", 11), 1, 11, 0},
        {"b.scn", header("Va-xo", 0) + "more data", 1, 0, 0},
        {"c.SeT", header("Va-xo", 3), 1, 3, 1},
        {"d.scn", header("Va-xo", 11, 379), 0, -1, 0},
        {"e.scn", header("VA-XO", 11), 0, -1, 0},
        {"f.scn", header("Va-xO", 11), 0, -1, 0},
        {"g.set", header("Vaxo!", 11), 0, -1, 0},
        {"h.scn", QByteArray(), 0, -1, 0},
        {"in.set/scan.scn", header("Va-xo", 7), 1, 7, 0},
        {"x.set.scn", header("Va-xo", 7), 1, 7, 0},
    };
    // One object serves all cases, so a refusal must also wipe the previous result: "d.scn", one
    // byte short of 380, follows an accepted settings file and has to give -1 and 0.
    for (const Case& c : cases) {
        const QString path = write(dir, c.name, c.bytes);
        EXPECT_EQ(object.FFFn2(path.toUtf8().constData()), c.accepted) << c.name;
        EXPECT_EQ(object.GetTechnique(), c.technique) << c.name;
        EXPECT_EQ(object.IsSettingsOnly(), c.settings) << c.name;
    }
    EXPECT_EQ(object.FFFn2(dir.filePath("missing.scn").toUtf8().constData()), 0);
    EXPECT_EQ(object.FFFn2(nullptr), 0);
}

TEST(CVAXOFileObject, ReadsNothingItself) {
    CVAXOFileObject object;
    EXPECT_EQ(object.Export("/nowhere", nullptr, nullptr, nullptr), nullptr);
    EXPECT_EQ(object.FFFn3("/nowhere"), nullptr);
    EXPECT_EQ(object.FFFn5("/nowhere"), nullptr);
    EXPECT_TRUE(object.FFFn7().isEmpty());
    EXPECT_TRUE(object.GetSaveString().isEmpty());
}

TEST(CVAXOFileObject, SettingsPathIsDecidedByTheExtension) {
    for (const char* p : {"a.set", "/x/B.SET", "c.Set"})
        EXPECT_TRUE(CVAXOFileObject::IsSettingsPath(p)) << p;
    // Only the last extension of the file name counts, not a folder's, and it must be exactly
    // "set" after a dot.
    for (const char* p : {"a.scn", "/x.set/b.scn", "set", ".settings", "a.set.bak"})
        EXPECT_FALSE(CVAXOFileObject::IsSettingsPath(p)) << p;
}
