/*
 * Pure text rules that turn a technique number, a title or the first bytes of a file into display
 * text, keeping no state between calls.
 */
#include "shell/CVAXODocRules.h"

namespace scandoc {

QString techniqueName(int technique) {
    switch (technique) {
    case 0:
        return QStringLiteral("TOFD");
    case 1:
    case 4:
    case 10:
        return QStringLiteral("Encoded Corrosion");
    case 2:
        return QStringLiteral("Multi-TOFD");
    case 3:
        return QStringLiteral("Multi-PE");
    case 5:
    // Several numbers share one name, so the name cannot be turned back into its technique: 5 and
    // 12 both give this text.
    case 12:
        return QStringLiteral("Camera Corrosion");
    case 7:
        return QStringLiteral("PE/TOFD Line");
    case 11:
    case 13:
        return QStringLiteral("Polar Corrosion");
    default:
        return {};
    }
}

QString markedTitle(const QString& text, bool modified) {
    // Checking for an existing mark makes repeated calls harmless: "Scan" becomes "Scan*" and
    // stays so.
    if (modified && !text.isEmpty() && !text.endsWith(QLatin1Char('*')))
        return text + QLatin1Char('*');
    return text;
}

QString unmarkedTitle(const QString& text) {
    return text.endsWith(QLatin1Char('*')) ? text.chopped(1) : text;
}

QString unsupportedFileSuffix(const QByteArray& start) {
    QString shown;
    for (int i = 0; i < start.size() && i < 79; ++i) {
        const unsigned char c = static_cast<unsigned char>(start[i]);
        if (c == '\n' || c == '\r' || c == '\t')
            shown += QLatin1Char(' ');
        else if (c == 0xE6 || c == 0xB5)
            shown += QChar(0xB5);
        else if (c >= 32 && c <= 127)
            shown += QLatin1Char(char(c));
        else
            break;
    }
    // A first byte that cannot be shown, such as 0, gives no suffix at all, while "AB" followed by
    // 0 gives "AB".
    if (shown.isEmpty())
        return {};
    return QLatin1String("\n\n[Header: ") + shown + QLatin1Char(']');
}

} // namespace scandoc
