/*
 * Picks a file's reader by asking the candidates in turn; the result is one of the objects passed
 * in, never a new one.
 */
#include "parsova/FileRecognition.h"

#include "parsova/CFileObject.h"

namespace parsova {

CFileObject* recogniseFile(CFileObject& native, const QList<CFileObject*>& plugins, const char* path) {
    if (native.FFFn2(path) && !native.IsSettingsOnly())
        return &native;
    for (CFileObject* plugin : plugins)
        if (plugin && plugin->FFFn2(path))
            return plugin;
    return nullptr;
}

} // namespace parsova
