#pragma once
// TofdAcquisition: the worker thread of a TOFD scan. It takes the hardware's A-scan records,
// turns each record's position into an A-scan index, writes the samples into the TOFD record's
// buffer and the matching palette indices into the view's image column under the view's lock, and
// posts the view a refresh (at most every 500 ms while data flows), a stall and, at its end,
// "Vaxo_TofdTerm". With each refresh, while the view is the active one, it sends the scan position
// to the status bar through the view's status channel. The view owns it, sets its pause and stop
// requests and joins it.
#include "TofdScanSetup.h"

#include "platform/RegisteredMessage.h"
#include "platform/WinTypes.h"
#include "shell/ScanWorkerGate.h"

#include <atomic>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

class CMfcThreadComm;
class CMotor;
class CMtrStallHandler;
class CQuibo;
class CUTContext;
class CUTTofd;
class QObject;

// What a refresh message carries: the A-scan columns written since the last refresh (first ...
// end - 1; none when hasColumns is false), the probe position in mm and the reverse-direction state.
struct TofdRefresh {
    bool hasColumns = false;
    int first = 0;
    int end = 0;
    float position = 0.0f;
    // The probe is behind the scan start: show "REVERSE DIRECTION".
    bool reverse = false;
    // The probe moved forward again after a reverse: the banner goes (the whole view is repainted).
    bool reverseCleared = false;
};

class TofdAcquisition {
public:
    // A millisecond tick count that wraps at 32 bits.
    using TickSource = std::function<DWORD()>;

    struct Config {
        CQuibo* hw = nullptr;    // hardware object 0 (required)
        CMotor* motor = nullptr; // may be null
        CUTContext* context = nullptr;
        CUTTofd* record = nullptr; // M x N buffer allocated and zeroed (required)
        BYTE* pixels = nullptr;    // image rows top-down: pixel (A-scan i, sample j) at j x stride + i
        int stride = 0;
        QObject* target = nullptr; // the view window the messages go to
        tofdscan::TofdScanPlan plan;
        int motorAxis = -1; // the motor-driven manipulator axis, or -1
        LONG motorTarget = 0;
        CMtrStallHandler* stall = nullptr; // the view's stall handler; may be null
        CMfcThreadComm* status = nullptr;  // the view's status channel; may be null
        TickSource ticks;                  // the system's tick by default
    };

    explicit TofdAcquisition(std::recursive_mutex& lock);
    // Stops and joins the worker.
    ~TofdAcquisition();
    TofdAcquisition(const TofdAcquisition&) = delete;
    TofdAcquisition& operator=(const TofdAcquisition&) = delete;

    // Clears the stop request and starts the worker, which waits for Release (or a stop) before it
    // acquires. FALSE (no thread) without a hardware object or a record with a buffer, or when a
    // worker exists.
    BOOL Start(const Config& config);
    // The view has been laid out: the worker begins.
    void Release();
    // Sets the stop request, wakes the worker from any wait and joins it. Never call it with the
    // view's lock held: the worker takes that lock on its way out.
    void Stop();
    bool HasThread() const { return m_thread.joinable(); }
    // The image columns the worker painted in its last run (1 = painted), one per A-scan; read it
    // after Stop.
    const std::vector<uint8_t>& PaintedColumns() const { return m_painted; }

    // The requests and state the view's handlers set and read (under the view's lock).
    void SetPause(bool pause);
    void SetStop();
    bool IsPaused() const { return m_bPause.load() != 0; }
    bool IsRunning() const { return m_bRunning.load() != 0; }
    bool IsStopping() const { return m_gate.IsStopping(); }
    // Whether the view is the active one, so its panes are the status bar's (any thread).
    void SetViewActive(bool active) { m_bViewActive = active ? 1 : 0; }

    // "Vaxo_TofdRefresh": a TofdRefresh encoded in its two parameters.
    static UINT RefreshMessage();
    static void EncodeRefresh(const TofdRefresh& refresh, WPARAM& wParam, LPARAM& lParam);
    static TofdRefresh DecodeRefresh(WPARAM wParam, LPARAM lParam);
    // The A-scan index of a position p: truncation toward zero of (0.5 x step + p - start) / step in
    // single precision (positions from start - 1.5 step to start + 0.5 step give 0), limited to the
    // int range.
    static int PositionToIndex(float p, float start, float step);
    // Copies an A-scan record's payload (i32 count n, then n signed samples; payloadSize bytes in all)
    // into one A-scan of N samples: at most N and at most what the payload holds; the rest is zeroed.
    // Writes the palette indices of column index into pixels when given. Answers the samples copied.
    static int CopyAscan(const BYTE* payload, int payloadSize, int8_t* ascan, int N, BYTE* pixels, int stride,
                         int index);

private:
    unsigned ScanThread();
    // Paints the image columns first ... end - 1 from their samples (nothing without pixels).
    static void PaintColumns(const int8_t* samples, int first, int end, int N, BYTE* pixels, int stride);
    // Waits up to ms for a stop request (or a wake); true when stopping.
    bool sleepUnlessStopped(int ms);
    void refresh(int index, float position);

    std::recursive_mutex& m_Lock;
    Config m_cfg;
    std::thread m_thread;
    std::atomic<int> m_bPause{0};
    std::atomic<int> m_bRunning{0};
    ScanWorkerGate m_gate;
    std::atomic<int> m_bViewActive{1};

    // Worker state kept between passes.
    int m_nLowest = 0;
    int m_nHighest = 0;
    bool m_bGotData = false;
    std::vector<uint8_t> m_painted;
    bool m_bReverseShown = false;
};
