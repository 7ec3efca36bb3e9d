/*
 * Splits command-line text into arguments, tells switches from file names and turns the result
 * into a shell command record. parseShellCommandLine walks the arguments in order and passes each
 * to ParseParam, which sends it to the flag or the file name branch and finishes with ParseLast.
 * The order of the arguments matters, because the branches read what earlier ones have already
 * set.
 */
#include "platform/CommandLine.h"

namespace {

const QStringList& frameworkFlags() {
    static const QStringList flags{
        QStringLiteral("pt"),          QStringLiteral("p"),         QStringLiteral("dde"),
        QStringLiteral("register"),    QStringLiteral("regserver"), QStringLiteral("unregister"),
        QStringLiteral("unregserver"), QStringLiteral("embedding"), QStringLiteral("automation")};
    return flags;
}

bool isFrameworkFlag(const QString& argument) {
    // Needs a lead character and at least one more. The rest must equal a whole flag, so "-P"
    // matches and "/print" does not.
    if (argument.size() < 2 || (argument[0] != QLatin1Char('/') && argument[0] != QLatin1Char('-')))
        return false;
    return frameworkFlags().contains(argument.mid(1), Qt::CaseInsensitive);
}

} // namespace

CommandLine CommandLine::fromText(const QString& text) {
    QStringList args;
    QString current;
    bool inQuotes = false;
    // Records that an argument has begun even if it has no characters yet. Without it, a pair of
    // quotes standing alone would vanish instead of giving an empty argument.
    bool have = false;
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == QLatin1Char('"')) {
            if (inQuotes && i + 1 < text.size() && text[i + 1] == QLatin1Char('"')) {
                current += c;
                // Skips the second quote of the pair, so the run stays open: "a""b" becomes a"b.
                ++i;
            } else {
                inQuotes = !inQuotes;
            }
            have = true;
        } else if (!inQuotes && (c == QLatin1Char(' ') || c == QLatin1Char('\t'))) {
            if (have)
                args << current;
            current.clear();
            have = false;
        } else {
            current += c;
            have = true;
        }
    }
    // The last argument has no blank after it. An unclosed quote also ends here and keeps its
    // text.
    if (have)
        args << current;
    return CommandLine(args);
}

int CommandLine::indexOf(const QString& sw, Qt::CaseSensitivity cs) const {
    for (int i = 0; i < m_args.size(); ++i)
        if (m_args[i].compare(sw, cs) == 0)
            return i;
    return -1;
}

bool CommandLine::hasSwitch(const QString& sw, Qt::CaseSensitivity cs) const {
    return indexOf(sw, cs) >= 0;
}

std::optional<QString> CommandLine::valueOf(const QString& prefix) const {
    // The first match wins. A bare "/n=" gives an empty string, which differs from nullopt for an
    // absent switch.
    for (const QString& a : m_args)
        if (a.startsWith(prefix))
            return a.mid(prefix.size());
    return std::nullopt;
}

const QStringList& CommandLine::knownSwitches() {
    static const QStringList switches{
        QStringLiteral("/offline"), QStringLiteral("/s"),        QStringLiteral("/c"), QStringLiteral("/v"),
        QStringLiteral("/r"),       QStringLiteral("/hardware"), QStringLiteral("/hw")};
    return switches;
}

const QStringList& CommandLine::knownValueSwitches() {
    static const QStringList switches{QStringLiteral("/n="), QStringLiteral("/a=")};
    return switches;
}

bool CommandLine::isSwitch(const QString& argument) {
    // The suite's own switches must match exactly, so "/S" and "-s" are taken as file names.
    if (isFrameworkFlag(argument) || knownSwitches().contains(argument))
        return true;
    for (const QString& prefix : knownValueSwitches())
        if (argument.startsWith(prefix))
            return true;
    return false;
}

int CommandLine::leadingInt(const QString& text) {
    int i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == QLatin1Char('+') || text[i] == QLatin1Char('-'))) {
        negative = text[i] == QLatin1Char('-');
        ++i;
    }
    // Unsigned arithmetic makes overflow wrap instead of being undefined: "4294967297" gives 1.
    // Reading stops at the first non-digit, so "-12ab" gives -12.
    uint32_t value = 0;
    for (; i < text.size() && text[i] >= QLatin1Char('0') && text[i] <= QLatin1Char('9'); ++i)
        value = value * 10u + static_cast<uint32_t>(text[i].unicode() - u'0');
    return static_cast<int>(negative ? 0u - value : value);
}

void CCommandLineInfo::ParseParam(const QString& param, BOOL bFlag, BOOL bLast) {
    if (bFlag)
        ParseParamFlag(param);
    else
        ParseParamNotFlag(param);
    // Has to follow the branches, since it judges the command and file name they leave behind,
    // including those from the last argument.
    ParseLast(bLast);
}

void CCommandLineInfo::ParseParamFlag(const QString& flag) {
    // A flag that matches no name below, such as "s" or "n=3", changes nothing here. If several
    // commands are given, the last one stands.
    auto is = [&](const char* name) { return flag.compare(QLatin1String(name), Qt::CaseInsensitive) == 0; };
    if (is("pt")) {
        m_nShellCommand = FilePrintTo;
    } else if (is("p")) {
        m_nShellCommand = FilePrint;
    } else if (is("register") || is("regserver")) {
        m_nShellCommand = AppRegister;
    } else if (is("unregister") || is("unregserver")) {
        m_nShellCommand = AppUnregister;
    } else if (is("dde")) {
        m_nShellCommand = FileDDE;
    } else if (is("embedding")) {
        m_bRunEmbedded = TRUE;
        m_bShowSplash = FALSE;
    } else if (is("automation")) {
        m_bRunAutomated = TRUE;
        m_bShowSplash = FALSE;
    }
}

void CCommandLineInfo::ParseParamNotFlag(const QString& param) {
    // The first non-empty name is the file. Printer, driver and port follow in that order, but
    // only once "pt" has been seen: in "a.scn P /pt" the P is dropped.
    if (m_strFileName.isEmpty())
        m_strFileName = param;
    else if (m_nShellCommand == FilePrintTo && m_strPrinterName.isEmpty())
        m_strPrinterName = param;
    else if (m_nShellCommand == FilePrintTo && m_strDriverName.isEmpty())
        m_strDriverName = param;
    else if (m_nShellCommand == FilePrintTo && m_strPortName.isEmpty())
        m_strPortName = param;
}

void CCommandLineInfo::ParseLast(BOOL bLast) {
    if (!bLast)
        return;
    // Only the default command turns into FileOpen, so "/p a.scn" stays a print request.
    if (m_nShellCommand == FileNew && !m_strFileName.isEmpty())
        m_nShellCommand = FileOpen;
    m_bShowSplash = !m_bRunEmbedded && !m_bRunAutomated;
}

void parseShellCommandLine(const CommandLine& line, CCommandLineInfo& info) {
    const QStringList& args = line.arguments();
    for (int i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        const bool flag = CommandLine::isSwitch(a);
        // The record gets flags without their lead character. With no arguments ParseParam is
        // never called, and the record keeps its defaults.
        info.ParseParam(flag ? a.mid(1) : a, flag ? TRUE : FALSE, i + 1 == args.size() ? TRUE : FALSE);
    }
}
