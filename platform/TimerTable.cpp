/*
 * Keeps two maps in step, one for each direction, so identify can look a Qt event up directly. The
 * owner is not owned and must outlive the table, because the destructor still stops timers on it.
 */
#include "platform/TimerTable.h"

#include <QObject>
#include <QTimerEvent>

TimerTable::~TimerTable() {
    killAll();
}

uintptr_t TimerTable::setTimer(uintptr_t id, UINT ms) {
    if (!m_owner)
        return 0;
    // Stopping first keeps one Qt timer per id; otherwise the old one would go on ticking.
    killTimer(id);
    const int qtId = m_owner->startTimer(static_cast<int>(qMin<UINT>(ms, INT32_MAX)), Qt::PreciseTimer);
    if (qtId == 0)
        return 0;
    m_byId.insert(id, qtId);
    m_byQt.insert(qtId, id);
    return id;
}

BOOL TimerTable::killTimer(uintptr_t id) {
    auto it = m_byId.find(id);
    if (it == m_byId.end())
        return FALSE;
    m_owner->killTimer(it.value());
    m_byQt.remove(it.value());
    m_byId.erase(it);
    return TRUE;
}

void TimerTable::killAll() {
    if (m_owner) {
        for (int qtId : std::as_const(m_byQt).keys())
            m_owner->killTimer(qtId);
    }
    m_byId.clear();
    m_byQt.clear();
}

bool TimerTable::identify(const QTimerEvent* e, uintptr_t* id) const {
    auto it = m_byQt.constFind(e->timerId());
    if (it == m_byQt.constEnd())
        return false;
    if (id)
        *id = it.value();
    return true;
}
