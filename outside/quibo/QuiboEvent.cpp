/*
 * A flag under a mutex: set raises it and wakes the waiters, and the first of them to leave wait
 * lowers it, so one set releases one waiter.
 */
#include "QuiboEvent.h"

void QuiboEvent::set() {
    {
        std::lock_guard lock(m_mutex);
        m_set = true;
    }
    m_cond.notify_all();
}

void QuiboEvent::reset() {
    std::lock_guard lock(m_mutex);
    m_set = false;
}

bool QuiboEvent::wait(int timeoutMs) {
    std::unique_lock lock(m_mutex);
    if (timeoutMs < 0)
        m_cond.wait(lock, [this] { return m_set; });
    else if (!m_cond.wait_for(lock, std::chrono::milliseconds(timeoutMs), [this] { return m_set; }))
        return false;
    m_set = false;
    return true;
}
