/*
 * Collects module names from the plug-in folder and keeps tasks that are looked up by number.
 */
#include "CProList.h"

#include "platform/PluginLoader.h"

#include <QDir>

BOOL CProList::LoadAll(BOOL all) {
    // An empty list is read again, so a folder that held no modules is tried anew on the next
    // call.
    if (!all && !m_names.isEmpty())
        return TRUE;
    m_names.clear();
    const QDir dir(PluginLoader::pluginDir());
    for (const QString& file : dir.entryList({QStringLiteral("lib*.so")}, QDir::Files, QDir::Name))
        m_names << file.mid(3, file.size() - 6);
    return TRUE;
}

void CProList::AddTask(CProTask task) {
    RemoveTask(task.id);
    m_tasks.push_back(std::move(task));
}

void CProList::RemoveTask(int id) {
    std::erase_if(m_tasks, [id](const CProTask& t) { return t.id == id; });
}

// The pointer leads into the vector, so use it before the next AddTask or RemoveTask, which may
// move or erase the task.
const CProTask* CProList::Find(int id) const {
    for (const CProTask& t : m_tasks)
        if (t.id == id)
            return &t;
    return nullptr;
}
