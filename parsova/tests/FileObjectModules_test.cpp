/*
 * Checks how file-format modules are discovered in a folder, matched to a name and turned into
 * file objects. All tests work on the folder that the plug-in loader reports, so the test modules
 * must be built into it beforehand.
 */
#include "parsova/CFileObject.h"
#include "parsova/FileObjectModules.h"
#include "platform/PluginLoader.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

using namespace parsova;

TEST(FileObjectModules, DiscoveryKeepsOnlyModulesWhoseFactoryGivesAnObject) {
    const QStringList names = discoverFileObjectModules(PluginLoader::pluginDir());
    EXPECT_TRUE(names.contains("PARSOVATEST")) << names.join(',').toStdString();
    EXPECT_TRUE(names.contains("PARSOVANOWRITE"));
    EXPECT_FALSE(names.contains("PARSOVANULL"));
    EXPECT_FALSE(names.contains("PARSOVANONE"));
}

TEST(FileObjectModules, NamesMapToModuleFilesWithoutRegardToCase) {
    const QString folder = PluginLoader::pluginDir();
    EXPECT_TRUE(moduleFileFor(folder, "ParsovaTest").endsWith("/libparsovatest.so"));
    // Only a bare module name is accepted. A suffix or a path part gives an empty result, even
    // where the path would lead back to an existing module.
    EXPECT_TRUE(moduleFileFor(folder, "PARSOVATEST.SO").isEmpty());
    EXPECT_TRUE(moduleFileFor(folder, "../plugins/PARSOVATEST").isEmpty());
    EXPECT_TRUE(moduleFileFor(folder, "").isEmpty());
}

TEST(FileObjectModules, CreatesTheObjectOfANamedModule) {
    std::unique_ptr<CFileObject> object(createFileObject(PluginLoader::pluginDir(), "parsovatest"));
    ASSERT_TRUE(object);
    EXPECT_EQ(object->FFFn7(), "Test Files (*.tst)|*.tst|");
    QTemporaryDir dir;
    const QString path = dir.filePath("a.tst");
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("TESTFMT 7 SETTINGS\n");
    // Closing flushes the line before the object opens the file by path. Its second word becomes
    // technique 7 and its third sets the settings flag.
    f.close();
    EXPECT_TRUE(object->FFFn2(path.toUtf8().constData()));
    EXPECT_EQ(object->GetTechnique(), 7);
    EXPECT_TRUE(object->IsSettingsOnly());
    for (const char* name : {"parsovanull", "parsovanone", "missing"})
        EXPECT_EQ(createFileObject(PluginLoader::pluginDir(), name), nullptr) << name;
}
