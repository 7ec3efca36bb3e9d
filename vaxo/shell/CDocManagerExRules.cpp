#include "shell/CDocManagerExRules.h"

#include "parsova/FilterText.h"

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
    const int i = filterIndex - templateFilters - 1;
    return (i < 0 || i >= pluginFilters) ? -1 : i;
}

int templateForTechnique(const QList<int32_t>& masks, int technique) {
    const uint32_t bit = 1u << (uint32_t(technique) & 31u);
    int remembered = -1;
    for (int i = 0; i < masks.size(); ++i) {
        if (masks[i] < 0 && remembered < 0) {
            remembered = i;
            continue;
        }
        if (uint32_t(masks[i]) & bit)
            return i;
    }
    return remembered;
}

} // namespace docmanager
