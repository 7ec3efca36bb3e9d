/*
 * Checks how a plug-in name becomes a file path, a loaded module and finally a function pointer.
 * The fixture points VAXO_PLUGIN_PATH at an empty temporary folder, and the tests put links to one
 * real library there under chosen names to see which link is picked. That variable belongs to the
 * whole process, so it is saved before it is changed and written back after each test. Name
 * mapping is checked without loading, while the other steps are followed through to a call of the
 * loaded function.
 */
#include "platform/PluginLoader.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtGlobal>

#include <dlfcn.h>
#include <gtest/gtest.h>

namespace {

// A plug-in folder of links to a real shared library (Qt's core library, whose exported
// qVersion stands for a plug-in's export), under names of different letter cases.
class PluginLoaderTest : public ::testing::Test {
protected:
    void SetUp() override {
        Dl_info info{};
        // dladdr fills in the file that holds the given address and answers 0 on failure, so the
        // path below is read only after this check.
        ASSERT_NE(dladdr(reinterpret_cast<void*>(&qVersion), &info), 0);
        library = QString::fromLocal8Bit(info.dli_fname);
        // The link stores this text as its target. A relative path would be looked up from the
        // temporary folder and the link would dangle.
        ASSERT_TRUE(QDir::isAbsolutePath(library));
        ASSERT_TRUE(dir.isValid());
        oldPath = qgetenv("VAXO_PLUGIN_PATH");
        qputenv("VAXO_PLUGIN_PATH", dir.path().toLocal8Bit());
    }
    void TearDown() override { qputenv("VAXO_PLUGIN_PATH", oldPath); }
    void link(const QString& name) { ASSERT_TRUE(QFile::link(library, dir.filePath(name))); }

    QTemporaryDir dir;
    QString library;
    QByteArray oldPath;
};

TEST_F(PluginLoaderTest, LoadsByNameWithoutRegardToCaseAndBindsAnExport) {
    link("libMixedCase.so");
    EXPECT_EQ(PluginLoader::pluginDir(), dir.path());
    // One link serves four spellings: three differ from each other in letter case, and the last
    // shows that a .dll ending is dropped before "lib" and ".so" are put around the stem.
    for (const char* name : {"MIXEDCASE", "mixedcase", "MixedCase", "MixedCase.dll"}) {
        QString error;
        void* module = PluginLoader::load(QString::fromLatin1(name), &error);
        ASSERT_NE(module, nullptr) << name << " " << error.toStdString();
        using VersionFn = const char* (*)();
        auto fn = reinterpret_cast<VersionFn>(PluginLoader::resolve(module, "qVersion"));
        ASSERT_NE(fn, nullptr);
        EXPECT_STREQ(fn(), qVersion());
    }
    EXPECT_EQ(PluginLoader::modulePath("MIXEDCASE"), dir.filePath("libMixedCase.so"));
}

TEST_F(PluginLoaderTest, PrefersTheExactSpellingThenLowerCase) {
    link("libokapo2.so");
    link("libOKAPO2.so");
    link("libOkapo2.so");
    // This spelling has its own link, so the exact match wins over the other two. "OKApo2" below
    // matches none of the three exactly and falls to the lower-case libokapo2.so.
    EXPECT_EQ(PluginLoader::modulePath("Okapo2"), dir.filePath("libOkapo2.so"));
    EXPECT_EQ(PluginLoader::modulePath("OKApo2"), dir.filePath("libokapo2.so"));
}

TEST_F(PluginLoaderTest, MapsProfileNamesThroughAliases) {
    // Only the name is mapped here, so no links are needed. Two profile names can share one stem,
    // and "Other", which has no mapping, comes back with its letter case intact.
    EXPECT_EQ(PluginLoader::moduleStem("OKAPO"), "quibo_pod");
    EXPECT_EQ(PluginLoader::moduleStem("Pod"), "quibo_pod");
    EXPECT_EQ(PluginLoader::moduleStem("MIREL"), "quibo_card");
    EXPECT_EQ(PluginLoader::moduleStem("SIMMOTOR"), "quibo_motor");
    EXPECT_EQ(PluginLoader::moduleStem("SWEEPORA"), "sweepora");
    EXPECT_EQ(PluginLoader::moduleStem("Other"), "Other");
    link("libtest_alias_target.so");
    // The alias is added in capitals and asked for in lower case, so the load succeeds only if
    // aliases are matched without regard to case.
    PluginLoader::addAlias("ALIASED", "test_alias_target");
    EXPECT_NE(PluginLoader::load("aliased"), nullptr);
}

TEST_F(PluginLoaderTest, RefusesPathsAndWhatIsNotInThePluginFolder) {
    link("libpresent.so");
    QString error;
    // libpresent.so exists, so these names fail because of their form: blank, starting with a dot,
    // or holding a slash or backslash.
    for (const char* name : {"", "  ", "./present", "../present", "sub/present", "sub\\present", ".present",
                             "/usr/lib/present"}) {
        EXPECT_EQ(PluginLoader::load(QString::fromLatin1(name), &error), nullptr) << name;
        EXPECT_FALSE(error.isEmpty());
    }
    // A library the system search path would find is not in the plug-in folder.
    EXPECT_EQ(PluginLoader::load("Qt6Core"), nullptr);
    EXPECT_EQ(PluginLoader::load("absent"), nullptr);
    // Nothing from the working directory either.
    const QString cwd = QDir::currentPath();
    QTemporaryDir other;
    ASSERT_TRUE(QFile::link(library, other.filePath("libincwd.so")));
    QDir::setCurrent(other.path());
    EXPECT_EQ(PluginLoader::load("incwd"), nullptr);
    // The working directory is shared by the whole process, so it is set back before the temporary
    // folder it points to is removed.
    QDir::setCurrent(cwd);
}

TEST_F(PluginLoaderTest, AMissingExportIsNull) {
    link("libnoexport.so");
    void* module = PluginLoader::load("NOEXPORT");
    ASSERT_NE(module, nullptr);
    QString error;
    EXPECT_EQ(PluginLoader::resolve(module, "CreateHwNet", &error), nullptr);
    // The error text has to name the export that was asked for. loadExport below does the load and
    // the lookup in one call and answers null for the same missing name.
    EXPECT_TRUE(error.contains("CreateHwNet"));
    EXPECT_EQ(PluginLoader::loadExport("NOEXPORT", "CreateHwNet"), nullptr);
    EXPECT_NE(PluginLoader::loadExport("NOEXPORT", "qVersion"), nullptr);
}

TEST_F(PluginLoaderTest, ARelativePluginPathIsIgnored) {
    qputenv("VAXO_PLUGIN_PATH", "relative/plugins");
    EXPECT_TRUE(QDir::isAbsolutePath(PluginLoader::pluginDir()));
}

} // namespace
