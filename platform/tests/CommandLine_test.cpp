/*
 * Pins down how command-line text is split into arguments, how switches and numbers are read, and
 * which shell command the framework parse picks. Several tests loop over a table and stream the
 * input with the check, so a failure names its case.
 */
#include "platform/CommandLine.h"

#include <gtest/gtest.h>

namespace {

TEST(CommandLine, SplitsTextAsTheWindowsStartUpDoes) {
    struct Case {
        const char* text;
        QStringList args;
    };
    // Quotes group blanks and vanish, even in mid-word, so ab"c d"e is one argument; an empty pair
    // still counts as one. Inside quotes a doubled quote is a literal one.
    const Case cases[] = {
        {"", {}},
        {"  a   b ", {"a", "b"}},
        {"/r \"C:\\my scans\\a.scn\" \"two words\"", {"/r", "C:\\my scans\\a.scn", "two words"}},
        {"\"\"", {""}},
        {"ab\"c d\"e", {"abc de"}},
        {"\"say \"\"hi\"\"\"", {"say \"hi\""}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CommandLine::fromText(QString::fromLatin1(c.text)).arguments(), c.args) << c.text;
}

TEST(CommandLine, SwitchesAreWholeArguments) {
    // The longer /offlinex must not count as /offline, nor the start of the path as a switch
    // /data.
    const CommandLine line({"/data/scans/a.scn", "/s", "/n=12", "/offlinex"});
    EXPECT_TRUE(line.hasSwitch("/s"));
    EXPECT_FALSE(line.hasSwitch("/S"));
    EXPECT_TRUE(line.hasSwitch("/S", Qt::CaseInsensitive));
    EXPECT_FALSE(line.hasSwitch("/data"));
    EXPECT_FALSE(line.hasSwitch("/offline"));
    EXPECT_EQ(line.indexOf("/n=12"), 2);
    EXPECT_EQ(line.valueOf("/n="), QString("12"));
    EXPECT_FALSE(line.valueOf("/a=").has_value());
}

TEST(CommandLine, KnowsWhichArgumentsAreSwitches) {
    for (const char* a : {"/s", "/c", "/v", "/r", "/offline", "/hw", "/hardware", "/n=3", "/a=", "/p", "/PT",
                          "-p", "/dde", "/Embedding"})
        EXPECT_TRUE(CommandLine::isSwitch(QString::fromLatin1(a))) << a;
    // Case matters by switch: /s passes and /S fails, yet /PT passes. The dash form passes for -p
    // and not for -s.
    for (const char* a : {"/S", "/tmp", "/home/u/a.scn", "a.scn", "/sx", "-s", "", "/"})
        EXPECT_FALSE(CommandLine::isSwitch(QString::fromLatin1(a))) << a;
}

TEST(CommandLine, LeadingInt) {
    struct Case {
        const char* text;
        int value;
    };
    // An optional sign and digits are read up to the first other character, so -7x gives -7; a
    // leading blank gives 0.
    for (const Case& c : {Case{"12", 12}, Case{"-7x", -7}, Case{"+3", 3}, Case{"x", 0}, Case{"", 0},
                          Case{" 5", 0}, Case{"-999", -999}})
        EXPECT_EQ(CommandLine::leadingInt(QString::fromLatin1(c.text)), c.value) << c.text;
}

TEST(CommandLineInfo, TheFrameworkParseFindsTheShellCommand) {
    struct Case {
        QStringList args;
        CCommandLineInfo::ShellCommand command;
        QString file;
        QString printer;
    };
    // The first argument that is not a switch becomes the file, so Report after a.scn is ignored.
    // /P also works after the file; /pt takes the file and then the printer.
    const Case cases[] = {
        {{}, CCommandLineInfo::FileNew, {}, {}},
        {{"/home/u/a.scn"}, CCommandLineInfo::FileOpen, "/home/u/a.scn", {}},
        {{"/s", "/offline"}, CCommandLineInfo::FileNew, {}, {}},
        {{"/p", "/tmp/b.set"}, CCommandLineInfo::FilePrint, "/tmp/b.set", {}},
        {{"/tmp/b.set", "/P"}, CCommandLineInfo::FilePrint, "/tmp/b.set", {}},
        {{"/pt", "x.scn", "Printer 1", "drv", "port"}, CCommandLineInfo::FilePrintTo, "x.scn", "Printer 1"},
        {{"/dde"}, CCommandLineInfo::FileDDE, {}, {}},
        {{"/r", "a.scn", "Report"}, CCommandLineInfo::FileOpen, "a.scn", {}},
    };
    for (const Case& c : cases) {
        CCommandLineInfo info;
        parseShellCommandLine(CommandLine(c.args), info);
        EXPECT_EQ(info.m_nShellCommand, c.command) << c.args.join(' ').toStdString();
        EXPECT_EQ(info.m_strFileName, c.file) << c.args.join(' ').toStdString();
        EXPECT_EQ(info.m_strPrinterName, c.printer);
        EXPECT_TRUE(info.m_bShowSplash);
    }
    // /Embedding is the one argument tried here that turns the splash off.
    CCommandLineInfo embedded;
    parseShellCommandLine(CommandLine({"/Embedding"}), embedded);
    EXPECT_FALSE(embedded.m_bShowSplash);
}

} // namespace
