/*
 * Checks two small text conversions: the extensions taken from a file dialog filter, and the
 * upper-case module name taken from a library name or a module file path.
 */
#include "parsova/FilterText.h"
#include "parsova/ModuleName.h"

#include <gtest/gtest.h>

using namespace parsova;

TEST(FilterText, PatternPart) {
    struct Case {
        const char* filter;
        const char* text;
        QStringList exts;
    } cases[] = {
        {"Sweepora CSV Files (*.csv)|*.csv|", ".csv", {".csv"}},
        {"Two (*.abc;*.de)|*.abc;*.de|", ".abc;.de", {".abc", ".de"}},
        {"no bar at all", "", {}},
        {"|*.csv|", "", {}},
        {"", "", {}},
        {"Odd|*.a;;*.b||", ".a;;.b", {".a", ".b"}},
    };
    // The text form keeps an empty pattern as it stands, while the list form drops it: ".a;;.b"
    // against two entries.
    for (const Case& c : cases) {
        EXPECT_EQ(filterExtensionText(QString::fromLatin1(c.filter)), QLatin1String(c.text)) << c.filter;
        EXPECT_EQ(filterExtensions(QString::fromLatin1(c.filter)), c.exts) << c.filter;
    }
}

TEST(ModuleName, FromLibraryName) {
    EXPECT_EQ(moduleNameOf("sweepora.dll"), "SWEEPORA");
    EXPECT_EQ(moduleNameOf("Plovex.Dll"), "PLOVEX");
    EXPECT_EQ(moduleNameOf("plovex"), "PLOVEX");
    EXPECT_EQ(moduleNameOf("a.dll.dll"), "A");
    // A null name is valid input and gives an empty name.
    EXPECT_EQ(moduleNameOf(nullptr), "");
}

TEST(ModuleName, FromModuleFile) {
    EXPECT_EQ(moduleNameOfFile("/x/y/libsweepora.so"), "SWEEPORA");
    EXPECT_EQ(moduleNameOfFile("libPlovex.SO"), "PLOVEX");
    EXPECT_EQ(moduleNameOfFile("quibo_pod.so"), "QUIBO_POD");
    // Just one leading "lib" is removed, so a module that is itself called lib keeps its name.
    EXPECT_EQ(moduleNameOfFile("liblib.so"), "LIB");
}
