#pragma once
// CLineView: the strip of per-channel column plots of line scans. This holds the scan state the
// document's close guards need; the view's drawing and acquisition build on it.
#include "shell/CVAXOView.h"

#include <atomic>
#include <mutex>
#include <thread>

class CLineView : public CVAXOView {
public:
    using CVAXOView::CVAXOView;

    // TRUE while the acquisition thread exists.
    BOOL HasScanThread() const { return m_pScanThread ? TRUE : FALSE; }

    std::thread* m_pScanThread = nullptr;
    // Guards the strip image, the plots, the scan flags and the hardware calls.
    std::recursive_mutex m_Lock;
    std::atomic<int> m_bPause{0};
    // 0 run, 1 stop, 2 abort.
    std::atomic<int> m_nStop{0};
};
