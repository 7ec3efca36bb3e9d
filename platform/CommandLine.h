#pragma once
// The command line of the suite's programs, matched by whole arguments: a switch is an argument of
// its own ("/s", "/r", "/n=3") and never matches inside another argument, so a path such as
// "/data/scans/a.scn" sets nothing. Which arguments are switches is fixed here once: the framework's
// flags (p, pt, dde, register, regserver, unregister, unregserver, embedding, automation; after '/'
// or '-', any letter case) and the suite's own switches (knownSwitches(), case-sensitive). Every
// other argument, even one starting with '/', is a file name or a value.
//
// CCommandLineInfo is the framework's record of the shell command that a start-up asks for.
#include "platform/WinTypes.h"

#include <QString>
#include <QStringList>

#include <optional>

class CommandLine {
public:
    CommandLine() = default;
    explicit CommandLine(QStringList arguments) : m_args(std::move(arguments)) {}
    // Splits one command-line text as the Windows start-up does: blanks separate arguments, a double
    // quote starts or ends a quoted run (the quotes are dropped), and "" inside a quoted run is one quote.
    static CommandLine fromText(const QString& text);

    const QStringList& arguments() const { return m_args; }
    // True when some argument is exactly sw.
    bool hasSwitch(const QString& sw, Qt::CaseSensitivity cs = Qt::CaseSensitive) const;
    // Index of the first argument that is exactly sw, or -1.
    int indexOf(const QString& sw, Qt::CaseSensitivity cs = Qt::CaseSensitive) const;
    // The text after prefix of the first argument starting with prefix ("/n=" in "/n=12" gives "12").
    std::optional<QString> valueOf(const QString& prefix) const;
    // True when argument is a switch (a framework flag, or one of the suite's switches).
    static bool isSwitch(const QString& argument);
    // The suite's switches, and those that take a value after '='.
    static const QStringList& knownSwitches();
    static const QStringList& knownValueSwitches();
    // The integer at the start of text: an optional sign and the leading decimal digits (0 when none).
    static int leadingInt(const QString& text);

private:
    QStringList m_args;
};

class CCommandLineInfo {
public:
    enum ShellCommand {
        FileNew,
        FileOpen,
        FilePrint,
        FilePrintTo,
        FileDDE,
        AppRegister,
        AppUnregister,
        RestartByRestartManager,
        FileNothing = -1
    };
    virtual ~CCommandLineInfo() = default;

    // Called for each argument: param without its leading '/' or '-' when bFlag; bLast for the last one.
    virtual void ParseParam(const QString& param, BOOL bFlag, BOOL bLast);

    BOOL m_bShowSplash = TRUE;
    BOOL m_bRunEmbedded = FALSE;
    BOOL m_bRunAutomated = FALSE;
    ShellCommand m_nShellCommand = FileNew;
    QString m_strFileName;
    QString m_strPrinterName;
    QString m_strDriverName;
    QString m_strPortName;

protected:
    void ParseParamFlag(const QString& flag);
    void ParseParamNotFlag(const QString& param);
    void ParseLast(BOOL bLast);
};

// The framework's parse: feeds every argument to info.ParseParam, switches as flags.
void parseShellCommandLine(const CommandLine& line, CCommandLineInfo& info);
