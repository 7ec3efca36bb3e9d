#pragma once
// Finding and loading file-format plug-in modules. Modules are loaded only from the plug-in folder
// (PluginLoader::pluginDir, the one folder rule of every plug-in), by full path; a module name maps to
// its file as ModuleName.h says. Loaded modules stay loaded.
#include <QString>
#include <QStringList>

class CFileObject;

namespace parsova {

// The file in folder whose module name is name, or empty; names with a path separator match nothing.
QString moduleFileFor(const QString& folder, const QString& name);

// The module names of the modules in folder that export CreateFileObj with a factory that hands out an
// object, in file-name order; every object made is deleted and every module is unloaded again.
QStringList discoverFileObjectModules(const QString& folder);

// Loads the module of that name from folder and calls its factory; null when the module is missing, lacks
// the export or its factory gives nothing. The caller owns the object.
CFileObject* createFileObject(const QString& folder, const QString& name);

} // namespace parsova
