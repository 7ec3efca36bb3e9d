#pragma once
// The release and stop signals of a scan worker thread: the view releases the worker after its first
// layout and asks it to stop; every wait of the worker ends at once on a stop request.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>

class ScanWorkerGate {
public:
    // Before a worker starts: neither released nor stopping.
    void Arm() {
        std::lock_guard<std::mutex> g(m_mutex);
        m_stop = 0;
        m_released = 0;
    }
    void Release() { set(m_released); }
    void SetStop() { set(m_stop); }
    bool IsStopping() const { return m_stop.load() != 0; }
    // Waits until the worker is released or asked to stop.
    void WaitForRelease() {
        std::unique_lock<std::mutex> g(m_mutex);
        m_wake.wait(g, [this] { return m_released.load() != 0 || m_stop.load() != 0; });
    }
    // Waits up to ms for a stop request; true when stopping.
    bool SleepUnlessStopped(int ms) {
        std::unique_lock<std::mutex> g(m_mutex);
        return m_wake.wait_for(g, std::chrono::milliseconds(ms), [this] { return m_stop.load() != 0; });
    }

private:
    void set(std::atomic<int>& flag) {
        {
            std::lock_guard<std::mutex> g(m_mutex);
            flag = 1;
        }
        m_wake.notify_all();
    }
    std::atomic<int> m_stop{0};
    std::atomic<int> m_released{0};
    std::mutex m_mutex;
    std::condition_variable m_wake;
};
