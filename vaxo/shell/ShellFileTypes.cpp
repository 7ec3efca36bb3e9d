/*
 * Boils the document templates down to one list of extension and file-type pairs, from which the
 * extensions are listed, registered and unregistered, so all three work on the same set. A
 * template that lacks either string, has an extension the registry refuses or repeats an earlier
 * extension is left out.
 */
#include "ShellFileTypes.h"

#include "platform/DocTemplate.h"

namespace shellfiletypes {

namespace {
// (extension, file-type id) of every template that names both.
std::vector<std::pair<QString, QString>> registrations(const std::vector<DocTemplate*>& templates) {
    std::vector<std::pair<QString, QString>> out;
    QStringList seen;
    for (const DocTemplate* tmpl : templates) {
        QString ext;
        QString typeId;
        if (!tmpl->GetDocString(ext, DocTemplate::filterExt) ||
            !tmpl->GetDocString(typeId, DocTemplate::regFileTypeId))
            continue;
        // A filter may list several extensions; only the first counts, so " .SCN;.bak" becomes
        // ".scn".
        ext = ext.section(QLatin1Char(';'), 0, 0).trimmed().toLower();
        if (!parsova::ShellRegistry::isValidExtension(ext) || seen.contains(ext))
            continue;
        seen << ext;
        out.emplace_back(ext, typeId);
    }
    return out;
}
} // namespace

QStringList templateExtensions(const std::vector<DocTemplate*>& templates) {
    QStringList list;
    for (const auto& r : registrations(templates))
        list << r.first;
    return list;
}

bool registerTemplates(const std::vector<DocTemplate*>& templates, const parsova::ShellRegistry& registry) {
    bool ok = true;
    // The call stands before && so that one failure does not skip the remaining extensions.
    for (const auto& [ext, typeId] : registrations(templates))
        ok = registry.registerExtension(ext, typeId) && ok;
    return ok;
}

void unregisterTemplates(const std::vector<DocTemplate*>& templates, const parsova::ShellRegistry& registry) {
    for (const auto& r : registrations(templates))
        registry.unregisterExtension(r.first);
}

} // namespace shellfiletypes
