#pragma once
// Pure rules of the document manager: the profile's plug-in list, the import-extension list and the
// save dialog's filter choice. Kept apart from the manager so they are testable without a window.
#include <QList>
#include <QString>
#include <QStringList>

namespace docmanager {

// "Settings"/"Import" split into module names at every "," or ";"; empty names are dropped.
QStringList splitImportNames(const QString& value);

// Adds a plug-in's open filter to the import-extension list: the filter's patterns (".CSV") appended
// without a separator, the whole list upper-cased. A filter without a "|" after its first character adds
// nothing.
void appendImportExtensions(QString& list, const QString& openFilter);

// The list's start: the first template's filter extension, then ";" when it is not empty, upper-cased.
QString importExtensionsStart(const QString& firstTemplateExtension);

// True when the path's extension (from its last ".", upper-cased) occurs anywhere in the list.
bool isImportExtension(const QString& list, const QString& path);

// The plug-in behind a save dialog's chosen filter (1-based index): its position among the plug-in
// filters, or -1 for a template filter or the all-files filter.
int chosenPluginFilter(int filterIndex, int templateFilters, int pluginFilters);

// The template for a file of a technique, as an index into the templates' technique masks (registration
// order; bit n = technique n modulo 32, negative = any): the first template whose mask holds the bit,
// where the first negative mask is only remembered (it is the settings template) and answers when no
// other template matches. -1 when there is none.
int templateForTechnique(const QList<int32_t>& masks, int technique);

// A path as the open command takes it: one leading double quote dropped, the text cut at the last
// double quote, made absolute. Paths are never shortened.
QString cleanOpenPath(const QString& path);

// A dialog filter text ("Description|*.a;*.b|", possibly several pairs) as Qt name filters
// ("Description (*.a *.b)"); a description that already lists its patterns keeps them.
QStringList nameFiltersOf(const QString& filterText);

} // namespace docmanager
