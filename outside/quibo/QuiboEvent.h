#pragma once
// A waitable event of the hardware objects ("data ready"): set by the acquisition side, waited on
// by a scan thread with a time-out. Auto-reset: a successful wait clears it.
#include <chrono>
#include <condition_variable>
#include <mutex>

class QuiboEvent {
public:
    void set();
    void reset();
    // True when the event was set within timeoutMs (negative: wait without a time-out).
    bool wait(int timeoutMs);

private:
    std::mutex m_mutex;
    std::condition_variable m_cond;
    bool m_set = false;
};
