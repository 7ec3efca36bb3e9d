/*
 * Holds the text and index rules that the document manager applies to plug-in names, extensions,
 * filters and templates. The functions keep no state between calls. The import list is started
 * once, extended for each loaded plug-in and then searched as upper-case text.
 */
#include "shell/CDocManagerExRules.h"

#include "parsova/FilterText.h"

#include <QFileInfo>
#include <QRegularExpression>

namespace docmanager {

QStringList splitImportNames(const QString& value) {
    static const QRegularExpression separators(QStringLiteral("[,;]"));
    return value.split(separators, Qt::SkipEmptyParts);
}

QString importExtensionsStart(const QString& firstTemplateExtension) {
    QString list = firstTemplateExtension;
    if (!list.isEmpty())
        list += QLatin1Char(';');
    return list.toUpper();
}

void appendImportExtensions(QString& list, const QString& openFilter) {
    list += parsova::filterExtensionText(openFilter);
    list = list.toUpper();
}

bool isImportExtension(const QString& list, const QString& path) {
    const qsizetype dot = path.lastIndexOf(QLatin1Char('.'));
    if (dot < 0)
        return false;
    return list.contains(path.mid(dot).toUpper());
}

int chosenPluginFilter(int filterIndex, int templateFilters, int pluginFilters) {
    // With 2 template and 3 plug-in filters, index 3 gives 0, the first plug-in, and index 6 (all
    // files) gives 3, which is out of range.
    const int i = filterIndex - templateFilters - 1;
    return (i < 0 || i >= pluginFilters) ? -1 : i;
}

int templateForTechnique(const QList<int32_t>& masks, int technique) {
    // Masking keeps the shift below 32, beyond which it is undefined; technique 33 shares bit 1
    // with technique 1.
    const uint32_t bit = 1u << (uint32_t(technique) & 31u);
    int remembered = -1;
    for (int i = 0; i < masks.size(); ++i) {
        // A second negative mask gets the ordinary bit test: for masks -1, 2, -1, technique 1
        // gives index 1 and technique 3 gives index 2.
        if (masks[i] < 0 && remembered < 0) {
            remembered = i;
            continue;
        }
        if (uint32_t(masks[i]) & bit)
            return i;
    }
    return remembered;
}

QString cleanOpenPath(const QString& path) {
    QString p = path;
    if (p.startsWith(QLatin1Char('"')))
        p.remove(0, 1);
    const qsizetype quote = p.lastIndexOf(QLatin1Char('"'));
    if (quote >= 0)
        p.truncate(quote);
    return p.isEmpty() ? p : QFileInfo(p).absoluteFilePath();
}

QStringList nameFiltersOf(const QString& filterText) {
    QStringList out;
    const QStringList parts = filterText.split(QLatin1Char('|'));
    // Parts are read in pairs, so the empty part after a closing "|" has no partner and is
    // ignored.
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        const QString description = parts[i].trimmed();
        QString patterns = parts[i + 1].trimmed();
        if (description.isEmpty() && patterns.isEmpty())
            continue;
        patterns.replace(QLatin1Char(';'), QLatin1Char(' '));
        const qsizetype paren = description.indexOf(QLatin1String(" ("));
        const QString name = paren > 0 ? description.left(paren) : description;
        out << QStringLiteral("%1 (%2)").arg(name, patterns);
    }
    return out;
}

} // namespace docmanager
