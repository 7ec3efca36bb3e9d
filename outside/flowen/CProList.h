#pragma once
// The list of the program's processing modules: the plug-in folder's modules, read once at start-up.
#include "platform/WinTypes.h"

#include <QStringList>

class CProList {
public:
    // Reads the module names of the plug-in folder; with all, every module, else none again once read.
    BOOL LoadAll(BOOL all);
    const QStringList& names() const { return m_names; }
    void RemoveAll() { m_names.clear(); }

private:
    QStringList m_names;
};
