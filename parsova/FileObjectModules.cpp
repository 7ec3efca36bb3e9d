/*
 * Maps module names to shared libraries in one folder, probes which of them can make a filter
 * object, and creates such objects on request. Discovery loads each module briefly and unloads it,
 * whereas creation pins the module, because the returned object runs code inside it.
 */
#include "parsova/FileObjectModules.h"

#include "parsova/CFileObject.h"
#include "parsova/ModuleName.h"

#include <QDir>
#include <QLibrary>

namespace parsova {

namespace {

CreateFileObjFn factoryOf(QLibrary& library) {
    return reinterpret_cast<CreateFileObjFn>(library.resolve("CreateFileObj"));
}

QStringList moduleFiles(const QString& folder) {
    return QDir(folder).entryList({QStringLiteral("*.so")}, QDir::Files | QDir::Readable, QDir::Name);
}

} // namespace

QString moduleFileFor(const QString& folder, const QString& name) {
    if (name.isEmpty() || name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\')))
        return {};
    const QString wanted = name.toUpper();
    // The files come sorted by name, so the first one wins when two map to the same module name.
    // The name asked for is compared in upper case.
    for (const QString& file : moduleFiles(folder))
        if (moduleNameOfFile(file) == wanted)
            return QDir(folder).absoluteFilePath(file);
    return {};
}

QStringList discoverFileObjectModules(const QString& folder) {
    QStringList names;
    for (const QString& file : moduleFiles(folder)) {
        QLibrary library(QDir(folder).absoluteFilePath(file));
        if (!library.load())
            continue;
        if (CreateFileObjFn factory = factoryOf(library)) {
            if (CFileObject* object = factory()) {
                names << moduleNameOfFile(file);
                // The object must go before the unload below, since its destructor is code in the
                // module.
                delete object;
            }
        }
        library.unload();
    }
    return names;
}

CFileObject* createFileObject(const QString& folder, const QString& name) {
    const QString file = moduleFileFor(folder, name);
    if (file.isEmpty())
        return nullptr;
    QLibrary library(file);
    // The objects' code lives in the module: a later discovery pass that loads and frees the same
    // module must not take it out of the process.
    library.setLoadHints(QLibrary::PreventUnloadHint);
    if (!library.load())
        return nullptr;
    CreateFileObjFn factory = factoryOf(library);
    // Destroying the local QLibrary does not unload the module, so the object stays usable after
    // return.
    return factory ? factory() : nullptr;
}

} // namespace parsova
