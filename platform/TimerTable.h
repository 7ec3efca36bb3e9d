#pragma once
// Window timers by identifier, as a window keeps them: setting an identifier again restarts it, and
// the Qt timer events of a window are turned back into the identifiers it chose.
#include "platform/WinTypes.h"

#include <QHash>

#include <cstdint>

class QObject;
class QTimerEvent;

class TimerTable {
public:
    explicit TimerTable(QObject* owner) : m_owner(owner) {}
    ~TimerTable();
    TimerTable(const TimerTable&) = delete;
    TimerTable& operator=(const TimerTable&) = delete;

    // Starts (or restarts) timer id every ms milliseconds. Answers id, or 0 when it could not be set.
    uintptr_t setTimer(uintptr_t id, UINT ms);
    // FALSE when no timer id is running.
    BOOL killTimer(uintptr_t id);
    void killAll();
    bool isRunning(uintptr_t id) const { return m_byId.contains(id); }
    // The identifier for one of the owner's timer events; false when the event is not one of ours.
    bool identify(const QTimerEvent* e, uintptr_t* id) const;

private:
    QObject* m_owner;
    QHash<uintptr_t, int> m_byId; // our identifier -> Qt timer id
    QHash<int, uintptr_t> m_byQt;
};
