#include "CProList.h"

#include "platform/PluginLoader.h"

#include <QDir>

BOOL CProList::LoadAll(BOOL all) {
    if (!all && !m_names.isEmpty())
        return TRUE;
    m_names.clear();
    const QDir dir(PluginLoader::pluginDir());
    for (const QString& file : dir.entryList({QStringLiteral("lib*.so")}, QDir::Files, QDir::Name))
        m_names << file.mid(3, file.size() - 6);
    return TRUE;
}
