#pragma once
// The desktop's file associations of the program's own files: each document template with a filter
// extension and a file-type id (".scn", ".set") is registered to that type, so the file manager opens
// those files with the program.
#include "parsova/ShellRegistry.h"

#include <vector>

class DocTemplate;

namespace shellfiletypes {

// The extensions the templates register, lower case, each once, in template order.
QStringList templateExtensions(const std::vector<DocTemplate*>& templates);
// Registers every template extension to its template's file type; false when one could not be written.
bool registerTemplates(const std::vector<DocTemplate*>& templates, const parsova::ShellRegistry& registry);
void unregisterTemplates(const std::vector<DocTemplate*>& templates, const parsova::ShellRegistry& registry);

} // namespace shellfiletypes
