/*
 * Checks three rules of appcommands from tables of cases: shortening a plugin's filter text,
 * taking a help context out of command data, and naming the help pages. EXPECT rather than ASSERT
 * lets a table run on after a failed row.
 */
#include "shell/AppCommandRules.h"

#include <gtest/gtest.h>

namespace {

// The search starts at the second character, so "(*.csv)|*.csv" is cut at the bar and keeps its
// opening bracket.
TEST(AppCommandRulesTest, APluginsDescriptionIsCutBeforeItsFirstBarOrBracketAfterTheStart) {
    struct Case {
        const char* filter;
        const char* description;
    } cases[] = {
        {"Scan plan (*.csv)|*.csv||", "Scan plan "},
        {"Scan plan|*.csv (text)", "Scan plan"},
        {"|Scan plan (*.csv)", "|Scan plan "},
        {"(*.csv)|*.csv", "(*.csv)"},
        {"(Scan plan", "(Scan plan"},
        {"Plain text", "Plain text"},
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(appcommands::cutFilterDescription(QString::fromLatin1(c.filter)), c.description)
            << c.filter;
}

TEST(AppCommandRulesTest, TheHelpContextIsTheDataOfTheContextCommandWithoutTheCommandBase) {
    struct Case {
        uintptr_t data;
        UINT command;
        DWORD context;
    } cases[] = {
        {0x10064, HELP_CONTEXT, 100},   {0x20066, HELP_CONTEXT, 102}, {100, HELP_CONTEXT, 100},
        {0xFFFF, HELP_CONTEXT, 0xFFFF}, {0x10064, HELP_FINDER, 0},    {0x10064, HELP_INDEX, 0},
    };
    // Only the low 16 bits count: 0x10064 and plain 100 both give 100, 0x20066 gives 102. Commands
    // other than HELP_CONTEXT give 0.
    for (const Case& c : cases)
        EXPECT_EQ(appcommands::helpContext(c.data, c.command), c.context) << c.data << " " << c.command;
}

TEST(AppCommandRulesTest, HelpPagesKeepThePathsCaseAndReplaceTheExtensionInAnyCase) {
    struct Case {
        const char* helpFile;
        const char* defaultPage;
        const char* page100;
    } cases[] = {
        {"/opt/Vaxo/share/vaxo/help/vaxo.hlp", "/opt/Vaxo/share/vaxo/help/vaxo.html",
         "/opt/Vaxo/share/vaxo/help/vaxo-100.html"},
        {"/opt/Help.D/VAXO.HLP", "/opt/Help.D/VAXO.html", "/opt/Help.D/VAXO-100.html"},
        {"/opt/help/Vaxo.Hlp", "/opt/help/Vaxo.html", "/opt/help/Vaxo-100.html"},
        {"/opt/help/vaxo", "/opt/help/vaxo.html", "/opt/help/vaxo-100.html"},
    };
    for (const Case& c : cases) {
        // Only the file name's extension is replaced, so the dot in "Help.D" stays; a name without
        // one gets ".html" appended.
        EXPECT_EQ(appcommands::helpDefaultPage(c.helpFile), c.defaultPage);
        EXPECT_EQ(appcommands::helpContextPage(c.helpFile, 100), c.page100);
    }
}

} // namespace
