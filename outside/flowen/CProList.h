#pragma once
// The list of the program's processing modules: the plug-in folder's modules, read once at start-up,
// and the processing tasks the program offers by number.
#include "platform/WinTypes.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

class QWidget;

// A processing task: its number, its name and what it does on a view (may be empty when the view
// itself does the work and the task only makes it available).
struct CProTask {
    int id = 0;
    QString name;
    std::function<void(QWidget* view)> run;
};

class CProList {
public:
    // Adds a task, replacing one of the same number.
    void AddTask(CProTask task);
    void RemoveTask(int id);
    // The task of that number, or null when it is not loaded.
    const CProTask* Find(int id) const;

    // Reads the module names of the plug-in folder; with all, every module, else none again once read.
    BOOL LoadAll(BOOL all);
    const QStringList& names() const { return m_names; }
    void RemoveAll() { m_names.clear(); }

private:
    QStringList m_names;
    std::vector<CProTask> m_tasks;
};
