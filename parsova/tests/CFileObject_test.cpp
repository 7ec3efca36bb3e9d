/*
 * Exercises file objects through a fake whose answers each test picks, together with recogniseFile
 * and the shell registration. The registration tests share a fixture that points XDG_DATA_HOME at
 * a temporary folder and supplies the file-type id, so the objects and the registry that checks
 * them work on the same files. The remaining tests cover names, defaults and the static byte
 * helpers.
 */
#include "parsova/CFileObject.h"
#include "parsova/FileRecognition.h"
#include "parsova/ShellRegistry.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using parsova::ShellRegistry;

void PrintTo(const QString& s, std::ostream* os) { *os << s.toStdString(); }

namespace {

// A filter whose recognition answer and filter text a test sets.
class FakeObject : public CFileObject {
public:
    // The filter and the settings-only flag go into members of the base class, where its own
    // methods find them; the recognition answer stays here for FFFn2.
    explicit FakeObject(QString filter = {}, int accepts = 0, int settingsOnly = 0) : m_accepts(accepts) {
        m_strOpenFilter = std::move(filter);
        m_bSettingsOnly = settingsOnly;
    }
    const char* Export(const char*, CUTContext*, UTFn4*, UTFn1*) override { return nullptr; }
    int FFFn2(const char*) override {
        ++asked;
        return m_accepts;
    }
    const char* FFFn3(QFile&) override { return nullptr; }
    const char* FFFn3(const char*) override { return nullptr; }
    const char* FFFn5(QFile&) override { return nullptr; }
    const char* FFFn5(const char*) override { return nullptr; }
    int asked = 0;

private:
    int m_accepts;
};

// The provider is a plain function without state of its own, so the id lives in a global that a
// test can change between calls.
QString g_typeId;
QString typeId() { return g_typeId; }

class Registration : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(home.isValid());
        // The objects are given no folder, so the environment is what leads them to the temporary
        // one. It has to be set before a test registers anything.
        qputenv("XDG_DATA_HOME", home.path().toUtf8());
        g_typeId = QStringLiteral("Vaxo.Document");
        CFileObject::setFileTypeIdProvider(&typeId);
    }
    // The provider is set for the class, not for one object, and would otherwise stay in place for
    // tests outside this fixture.
    void TearDown() override { CFileObject::setFileTypeIdProvider(nullptr); }
    QTemporaryDir home;
    // Names the folder outright, so the checks do not depend on the environment variable.
    ShellRegistry registry() const { return ShellRegistry(home.path()); }
};

} // namespace

TEST(CFileObject, ModuleNameAndDefaults) {
    FakeObject object;
    // The name is stored upper case without ".DLL", and null clears it again.
    object.FFFn9("sweepora.DLL");
    EXPECT_EQ(object.FFFn8(), "SWEEPORA");
    object.FFFn9(nullptr);
    EXPECT_EQ(object.FFFn8(), "");
    EXPECT_EQ(object.GetTechnique(), -1);
    EXPECT_EQ(object.IsHdrLoaded(), 0);
    // Starts as "x" so that the empty result proves GetName wrote to it.
    QString name = "x";
    object.SetName(static_cast<const char*>(nullptr));
    object.GetName(name);
    EXPECT_EQ(name, "");
    object.SetName("/tmp/a.csv");
    object.GetName(name);
    EXPECT_EQ(name, "/tmp/a.csv");
}

TEST(CFileObject, BaseImportSucceedsAndWritesNothing) {
    QTemporaryDir dir;
    const QString path = dir.filePath("out.tst");
    FakeObject object;
    EXPECT_EQ(object.Import(path.toUtf8().constData(), nullptr, 1, nullptr, nullptr), nullptr);
    EXPECT_FALSE(QFile::exists(path));
}

TEST(CFileObject, FactoryOfTheBaseLibraryGivesNothing) { EXPECT_EQ(CreateFileObj(), nullptr); }

// The part after the bar, "*.abc;*.de|", yields ".abc" and ".de". Each gets a package of its own,
// and both must name the same type.
TEST_F(Registration, RegistersEveryExtensionOfTheOpenFilter) {
    FakeObject object("Two (*.abc;*.de)|*.abc;*.de|");
    object.RegisterShellFileTypes(0, 0);
    const QString own = ShellRegistry::mimeTypeFor(g_typeId);
    EXPECT_EQ(registry().registeredType(".abc"), own);
    EXPECT_EQ(registry().registeredType(".de"), own);
}

TEST_F(Registration, FiltersWithoutPatternsOrWithoutTypeIdRegisterNothing) {
    // One filter lacks a bar and the other begins with one, so neither yields an extension, even
    // with the forcing argument 1.
    for (const char* filter : {"no bar", "|*.abc|"}) {
        FakeObject object(QString::fromLatin1(filter));
        object.RegisterShellFileTypes(1, 0);
    }
    // Now the filter is good and the id is missing. The folder must stay wholly empty, without so
    // much as a subfolder.
    g_typeId.clear();
    FakeObject object("Abc (*.abc)|*.abc|");
    object.RegisterShellFileTypes(1, 0);
    EXPECT_TRUE(QDir(home.path()).isEmpty());
}

TEST_F(Registration, OtherTypesAreTakenOverOnlyByForce) {
    // Another type owns the extension first. Registering with 0 and unregistering must both leave
    // it alone; registering with 1 takes it over, and from then on unregistering removes it.
    ASSERT_TRUE(registry().registerExtension(".abc", "Other.Program"));
    const QString other = ShellRegistry::mimeTypeFor("Other.Program");
    FakeObject object("Abc (*.abc)|*.abc|");
    object.RegisterShellFileTypes(0, 0);
    EXPECT_EQ(registry().registeredType(".abc"), other);
    object.UnregisterShellFileTypes();
    EXPECT_EQ(registry().registeredType(".abc"), other) << "unregistering leaves another type's extension";
    object.RegisterShellFileTypes(1, 0);
    EXPECT_EQ(registry().registeredType(".abc"), ShellRegistry::mimeTypeFor(g_typeId));
    object.UnregisterShellFileTypes();
    EXPECT_TRUE(registry().registeredType(".abc").isEmpty());
}

// The second row has a settings-only native object that accepts, a first plug-in that refuses and
// a second that accepts, so index 2 is expected. In the fourth row both plug-ins accept and the
// earlier one wins.
TEST(FileRecognition, OwnObjectFirstUnlessSettingsOnly) {
    struct Case {
        int nativeAccepts, nativeSettings, firstAccepts, secondAccepts;
        int expected; // 0 native, 1 first plug-in, 2 second, -1 none
    } cases[] = {
        {1, 0, 1, 1, 0},  {1, 1, 0, 1, 2}, {1, 1, 0, 0, -1}, {0, 0, 1, 1, 1},
        {0, 0, 0, 1, 2},  {0, 0, 0, 0, -1},
    };
    for (const Case& c : cases) {
        FakeObject native({}, c.nativeAccepts, c.nativeSettings);
        // The first plug-in is settings-only in every case, which must not keep it from being
        // chosen.
        FakeObject first({}, c.firstAccepts, 1);
        FakeObject second({}, c.secondAccepts);
        // Lined up so that expected 0, 1 and 2 index straight into it; -1 stands for null.
        CFileObject* objects[] = {&native, &first, &second};
        CFileObject* got = parsova::recogniseFile(native, {&first, &second}, "/x/f.scn");
        EXPECT_EQ(got, c.expected < 0 ? nullptr : objects[c.expected])
            << c.nativeAccepts << c.nativeSettings << c.firstAccepts << c.secondAccepts;
    }
    FakeObject native({}, 0, 0);
    EXPECT_EQ(parsova::recogniseFile(native, {}, "/x/f.scn"), nullptr);
}

TEST(CFileObject, FileHelpersReportFailureWithoutThrowing) {
    QTemporaryDir dir;
    QFile file(dir.filePath("bytes.bin"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // Laid out for reads with the low byte first: 34 12 gives 0x1234, 78 56 34 12 gives
    // 0x12345678, and AB is left over for the one-byte read.
    const unsigned char bytes[] = {0x34, 0x12, 0x78, 0x56, 0x34, 0x12, 0xAB};
    EXPECT_TRUE(CFileObject::Write(file, bytes, sizeof bytes));
    file.close();
    EXPECT_FALSE(CFileObject::Write(file, bytes, 1)) << "closed file";
    EXPECT_FALSE(CFileObject::Seek(file, 0, CFileObject::begin)) << "closed file";

    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_FALSE(CFileObject::Write(file, bytes, 1)) << "opened for reading";
    EXPECT_EQ(CFileObject::Read(file, 2), 0x1234u);
    EXPECT_EQ(CFileObject::Read(file, 4), 0x12345678u);
    EXPECT_EQ(CFileObject::Read(file, 7), 0xABu) << "a size outside 1..4 reads one byte";
    // The end of the file also gives 0, so the value alone does not tell it from a zero byte.
    EXPECT_EQ(CFileObject::Read(file, 1), 0u) << "end of file";
    EXPECT_TRUE(CFileObject::Seek(file, 1, CFileObject::begin));
    EXPECT_EQ(CFileObject::Read(file, 1), 0x12u);
    // The read at offset 1 left the position at 2; one further is offset 3, which holds 0x56.
    EXPECT_TRUE(CFileObject::Seek(file, 1, CFileObject::current));
    EXPECT_EQ(CFileObject::Read(file, 1), 0x56u);
    EXPECT_TRUE(CFileObject::Seek(file, 0, CFileObject::end));
    EXPECT_EQ(file.pos(), 7);
    EXPECT_FALSE(CFileObject::Seek(file, 0, 3)) << "no such origin";
    // Two of the seven bytes remain at offset 5, too few for the four asked for.
    EXPECT_TRUE(CFileObject::Seek(file, 5, CFileObject::begin));
    unsigned char two[4] = {};
    EXPECT_FALSE(CFileObject::Read(file, two, 4)) << "short read";
    // Gives 0 and not 0xAB12, so the short read has used up the last two bytes.
    EXPECT_EQ(CFileObject::Read(file, 2), 0u);

    FakeObject object;
    // A name taken from a QFile is kept as an absolute path.
    object.SetName(file);
    QString name;
    object.GetName(name);
    EXPECT_EQ(name, QFileInfo(file).absoluteFilePath());
}
