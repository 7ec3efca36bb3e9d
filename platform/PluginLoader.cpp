/*
 * Turns a Windows-style module name into a shared library in the plugin folder, loads it and looks
 * up its exports. A name is checked, stripped of ".dll", passed through the alias table and
 * matched against the folder's files; the path found is then the key under which the handle is
 * cached. Handles are not closed here, so a module stays loaded and later calls return the same
 * handle. One mutex guards both the aliases and the cache.
 */
#include "platform/PluginLoader.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <dlfcn.h>

#include <map>
#include <mutex>

namespace {

std::mutex g_mutex;

// Keys must be lower case, because moduleStem looks names up in lower case.
std::map<QString, QString>& aliases() {
    static std::map<QString, QString> table{{QStringLiteral("okapo"), QStringLiteral("quibo_pod")},
                                            {QStringLiteral("pod"), QStringLiteral("quibo_pod")},
                                            {QStringLiteral("mirel"), QStringLiteral("quibo_card")},
                                            {QStringLiteral("simmotor"), QStringLiteral("quibo_motor")},
                                            {QStringLiteral("sweepora"), QStringLiteral("sweepora")}};
    return table;
}

std::map<QString, void*>& loaded() {
    static std::map<QString, void*> modules;
    return modules;
}

// Reads the link in /proc, so it works before any application object exists; empty when the link
// cannot be followed.
QString executableDir() {
    const QFileInfo exe(QStringLiteral("/proc/self/exe"));
    return exe.exists() ? QFileInfo(exe.symLinkTarget()).absolutePath() : QString();
}

void setError(QString* error, const QString& text) {
    if (error)
        *error = text;
}

} // namespace

// The name becomes part of a file name, so separators of both kinds, a leading dot and an embedded
// null are refused to keep it inside the plugin folder.
bool PluginLoader::isAcceptableName(const QString& moduleName) {
    return !moduleName.trimmed().isEmpty() && !moduleName.startsWith(QLatin1Char('.')) &&
           !moduleName.contains(QLatin1Char('/')) && !moduleName.contains(QLatin1Char('\\')) &&
           !moduleName.contains(QChar(0));
}

// "Mirel.DLL" loses its suffix and becomes "quibo_card" through the alias "mirel"; a name without
// an alias keeps its own case.
QString PluginLoader::moduleStem(const QString& moduleName) {
    if (!isAcceptableName(moduleName))
        return {};
    QString stem = moduleName.trimmed();
    if (stem.endsWith(QLatin1String(".dll"), Qt::CaseInsensitive))
        stem.chop(4);
    std::lock_guard lock(g_mutex);
    const auto it = aliases().find(stem.toLower());
    return it == aliases().end() ? stem : it->second;
}

// Give name without ".dll": the suffix is removed before the lookup, so an alias that includes it
// would not match.
void PluginLoader::addAlias(const QString& name, const QString& stem) {
    std::lock_guard lock(g_mutex);
    aliases()[name.toLower()] = stem;
}

QString PluginLoader::pluginDir() {
    const QString env = qEnvironmentVariable("VAXO_PLUGIN_PATH");
    // A relative path is ignored, as it would depend on the current directory.
    if (!env.isEmpty() && QDir::isAbsolutePath(env))
        return QDir::cleanPath(env);
    const QString exeDir = executableDir();
    if (!exeDir.isEmpty()) {
        // A program in /opt/x/bin looks in /opt/x/lib/vaxo/plugins.
        const QString beside = QDir::cleanPath(exeDir + QLatin1String("/../lib/vaxo/plugins"));
        if (QFileInfo(beside).isDir())
            return beside;
    }
#ifdef VAXO_DEFAULT_PLUGIN_DIR
    return QStringLiteral(VAXO_DEFAULT_PLUGIN_DIR);
#else
    return exeDir.isEmpty() ? QString() : QDir::cleanPath(exeDir + QLatin1String("/../lib/vaxo/plugins"));
#endif
}

QString PluginLoader::modulePath(const QString& moduleName) {
    const QString stem = moduleStem(moduleName);
    const QString dirPath = pluginDir();
    if (stem.isEmpty() || dirPath.isEmpty())
        return {};
    const QString wanted = QLatin1String("lib") + stem + QLatin1String(".so");
    const QDir dir(dirPath);
    // File names on Linux are case-sensitive but Windows module names are not. For "Foo" the order
    // is libFoo.so, then libfoo.so, then the first other spelling in name order, such as
    // libFOO.so.
    QString exact, lower, other;
    const QStringList files = dir.entryList(QDir::Files | QDir::Readable, QDir::Name);
    for (const QString& f : files) {
        if (f.compare(wanted, Qt::CaseInsensitive) != 0)
            continue;
        if (f == wanted)
            exact = f;
        else if (f == wanted.toLower())
            lower = f;
        else if (other.isEmpty())
            other = f;
    }
    const QString chosen = !exact.isEmpty() ? exact : !lower.isEmpty() ? lower : other;
    return chosen.isEmpty() ? QString() : dir.absoluteFilePath(chosen);
}

void* PluginLoader::load(const QString& moduleName, QString* error) {
    // modulePath would also reject the name, but checking here lets the error tell a refused name
    // from a missing file.
    if (!isAcceptableName(moduleName)) {
        setError(error, QStringLiteral("refused module name \"%1\"").arg(moduleName));
        return nullptr;
    }
    const QString path = modulePath(moduleName);
    if (path.isEmpty()) {
        setError(error, QStringLiteral("no module \"%1\" in %2").arg(moduleName, pluginDir()));
        return nullptr;
    }
    // Locked only now because modulePath takes the same non-recursive mutex through moduleStem.
    // The module's static initialisers run inside dlopen with it held, so they must not call back
    // into functions here that lock it.
    std::lock_guard lock(g_mutex);
    auto& slot = loaded()[path];
    if (!slot) {
        // RTLD_NOW makes unresolved functions fail here rather than at their first call;
        // RTLD_LOCAL keeps the module's symbols from serving modules loaded later.
        slot = dlopen(QFile::encodeName(path).constData(), RTLD_NOW | RTLD_LOCAL);
        if (!slot) {
            const char* why = dlerror();
            setError(error, QString::fromLocal8Bit(why ? why : "dlopen failed"));
            // Removes the empty slot, so a later call tries again; slot is a dangling reference
            // from here on.
            loaded().erase(path);
            return nullptr;
        }
    }
    return slot;
}

void* PluginLoader::resolve(void* module, const char* symbol, QString* error) {
    if (!module || !symbol) {
        setError(error, QStringLiteral("no module"));
        return nullptr;
    }
    // Clears any earlier error text; the result is judged by the address alone, so a null address
    // counts as a missing export.
    dlerror();
    void* address = dlsym(module, symbol);
    if (!address)
        setError(error, QStringLiteral("no export %1").arg(QString::fromLatin1(symbol)));
    return address;
}

void* PluginLoader::loadExport(const QString& moduleName, const char* symbol, QString* error) {
    void* module = load(moduleName, error);
    return module ? resolve(module, symbol, error) : nullptr;
}
