#pragma once
// CInstanceMutex: the single-instance guard of the main program in hardware mode: a named mutex of
// the user's session, held until the object is destroyed.
#include "platform/NamedMutex.h"
#include "platform/WinTypes.h"

class CInstanceMutex {
public:
    // Takes the mutex named after the application and the icon id; tries every 100 ms for waitMs
    // (at least once). FALSE when another instance holds it.
    BOOL Create(UINT iconId, int waitMs);
    BOOL IsHeld() const { return m_mutex.isHeld() ? TRUE : FALSE; }
    const QString& GetName() const { return m_strName; }

private:
    NamedMutex m_mutex;
    QString m_strName;
};
