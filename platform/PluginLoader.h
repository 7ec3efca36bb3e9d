#pragma once
// Loads plug-ins by their Windows module name and binds their exports by name.
//
// The one name mapping of the suite: a module name ("OKAPO", "Sweepora", "quibo_pod") is first
// looked up, without regard to case, in the alias table (see addAlias; the built-in entries are
// OKAPO and POD -> quibo_pod, MIREL -> quibo_card, SIMMOTOR -> quibo_motor, SWEEPORA -> sweepora);
// a trailing ".dll" is dropped. The resulting stem S names the file "lib" + S + ".so" in the plug-in
// folder, matched without regard to case (an exact match is preferred, then the all-lower-case
// one). Names that are empty, start with a dot or hold '/' or '\' are refused.
//
// The plug-in folder is `$VAXO_PLUGIN_PATH` when it is set to an absolute path; else
// <folder of the program>/../lib/vaxo/plugins when it exists; else the build tree's plug-in
// folder. Modules are opened by absolute path only, so nothing comes from the working directory
// or the library search path, and they are never unloaded.
#include <QString>

class PluginLoader {
public:
    // The loaded module's handle (never unloaded), or null with *error saying why.
    static void* load(const QString& moduleName, QString* error = nullptr);
    // The address of export symbol of a loaded module, or null.
    static void* resolve(void* module, const char* symbol, QString* error = nullptr);
    // load, then resolve; null when either fails.
    static void* loadExport(const QString& moduleName, const char* symbol, QString* error = nullptr);
    template <class Fn>
    static Fn loadFunction(const QString& moduleName, const char* symbol, QString* error = nullptr) {
        return reinterpret_cast<Fn>(loadExport(moduleName, symbol, error));
    }

    // The file a module name maps to, or an empty string when the name is refused or no file matches.
    static QString modulePath(const QString& moduleName);
    // The file stem a name maps to through the alias table ("OKAPO" -> "quibo_pod"); empty when refused.
    static QString moduleStem(const QString& moduleName);
    static bool isAcceptableName(const QString& moduleName);
    static QString pluginDir();
    // Makes name (any letter case) load the module whose stem is stem.
    static void addAlias(const QString& name, const QString& stem);
};
