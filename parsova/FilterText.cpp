/*
 * Cuts a dialog filter down to its extensions, first as text and then as a list.
 */
#include "parsova/FilterText.h"

namespace parsova {

QString filterExtensionText(const QString& filter) {
    const qsizetype bar = filter.indexOf(QLatin1Char('|'));
    // Covers both no bar (-1) and a leading bar (0).
    if (bar <= 0)
        return {};
    QString rest = filter.mid(bar + 1);
    rest.replace(QLatin1String("*."), QLatin1String("."));
    rest.remove(QLatin1Char('|'));
    return rest;
}

QStringList filterExtensions(const QString& filter) {
    return filterExtensionText(filter).split(QLatin1Char(';'), Qt::SkipEmptyParts);
}

} // namespace parsova
