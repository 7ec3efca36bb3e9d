#pragma once
// LineAcquisition: the worker thread of a line scan. It turns each hardware record's position into a
// position index along the fast axis (from the record's encoder value, an orientation sensor's angle or
// the count of records of a simulated axis), converts peak records into hits of the document's hit store
// and merges them into the column plots, copies A-scan records into the channels' waveform rows, and
// clears re-scanned positions in over-write mode. It writes under the view's lock, in batches of a
// bounded number of records, and posts the view a refresh with the dirty rows, the position and the
// reverse state (at most every 500 ms while data flows), a stall, and at its end "Vaxo_LineTerm". The
// automatic reversal with the orientation sensor runs its hardware calls here; the sensor is polled by
// a second worker.
#include "tofd/TofdAcquisition.h"

#include "platform/RegisteredMessage.h"
#include "platform/WinTypes.h"

#include <array>
#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

class BNO055;
class CLineBasePlot;
class CLineDoc;
class CMfcThreadComm;
class CMotor;
class CMtrStallHandler;
class CQuibo;
class CUTContext;
class QObject;

// What the scan start takes from the context for the worker.
struct LineScanPlan {
    float start = 0.0f, end = 0.0f, step = 0.0f;
    float qpu = 1.0f;   // counts per scan unit of the manipulator axis
    int encoder = 0;    // the manipulator axis's encoder
    int manipAxis = -1; // manipulator axis number of the fast axis
    bool simulate = false;
    int positions = 0;       // floor((end - start) / step)
    int countingChannel = 0; // simulate: the channel whose A-scans count positions (0: every N records)
    int channels = 0;        // N, the context's channel count
};

// What a refresh message carries: the strip rows changed since the last refresh (first ... end - 1,
// in the columns fields; none when hasColumns is false), the probe position and the reverse state.
using LineRefresh = TofdRefresh;

class LineAcquisition {
public:
    using TickSource = std::function<DWORD()>;

    struct Config {
        CQuibo* hw = nullptr; // required
        CMotor* motor = nullptr;
        CLineDoc* doc = nullptr;       // required: tables and hit store
        CUTContext* context = nullptr; // required
        std::vector<CLineBasePlot*> plots;
        QObject* target = nullptr; // the view window the messages go to
        LineScanPlan plan;
        int motorAxis = -1; // manipulator axis of a motor-driven fast axis, or -1
        LONG motorTarget = 0;
        LONG presetCounts = 0; // encoder counts of the scan start
        CMtrStallHandler* stall = nullptr;
        CMfcThreadComm* status = nullptr;
        BNO055* imu = nullptr; // the orientation sensor, or null
        TickSource ticks;
    };

    // The view's lock and its pause and stop requests (0 run, 1 stop, 2 abort).
    LineAcquisition(std::recursive_mutex& lock, std::atomic<int>& pause, std::atomic<int>& stop);
    ~LineAcquisition();
    LineAcquisition(const LineAcquisition&) = delete;
    LineAcquisition& operator=(const LineAcquisition&) = delete;

    // Starts the worker, which waits for Release (or a stop) before it acquires. FALSE without a
    // hardware object, document or context, or when a worker exists.
    BOOL Start(const Config& config);
    void Release();
    // Sets the stop request (keeping an abort), wakes the worker and joins it. Never with the lock held.
    void Stop();
    bool HasThread() const { return m_thread.joinable(); }
    bool IsRunning() const { return m_bRunning.load() != 0; }
    // Wakes a worker waiting for data or sleeping, after the view set a request.
    void Wake();
    // Whether the view is the active one (its status panes are the status bar's).
    void SetViewActive(bool active) { m_bViewActive = active ? 1 : 0; }
    // Highest strip row the running scan filled (under the view's lock).
    int RowsReached() const { return m_nRowsReached; }
    void SetRowsReached(int rows) { m_nRowsReached = rows; }
    // The over-write mode (set by Scan > Over-write).
    void SetOverwrite(bool on) { m_bOverwrite = on ? 1 : 0; }
    bool IsOverwrite() const { return m_bOverwrite.load() != 0; }

    // "Vaxo_LineRefresh": a LineRefresh in its two parameters.
    static UINT RefreshMessage();
    static void EncodeRefresh(const LineRefresh& refresh, WPARAM& wParam, LPARAM& lParam);
    static LineRefresh DecodeRefresh(WPARAM wParam, LPARAM lParam);
    // The counting channel of a simulated axis: channel N when its gate 1 shows mode 0 or 1, else the
    // lowest such channel, 0 when none.
    static int CountingChannel(CUTContext& context);

private:
    unsigned ScanThread();
    void ImuThread();
    bool sleepUnlessStopped(int ms);
    void refresh(int index, float position);
    // Filters and clears every channel plot's row of position index (over-write mode).
    void overwrite(int index);
    void widen(int row);
    bool stopping() const { return m_nStop.load() != 0; }
    void requestStop();

    std::recursive_mutex& m_Lock;
    std::atomic<int>& m_bPause;
    std::atomic<int>& m_nStop;
    Config m_cfg;
    std::array<std::vector<CLineBasePlot*>, 256> m_ByChannel;
    std::thread m_thread;
    std::thread m_imuThread;
    std::atomic<int> m_bRunning{0};
    std::atomic<int> m_bReleased{0};
    std::atomic<int> m_bViewActive{1};
    std::atomic<int> m_bOverwrite{0};
    std::atomic<int> m_bImuRunning{0};
    std::atomic<int> m_ImuAxis{0};
    std::atomic<int> m_ImuPosition{0};
    std::mutex m_wakeMutex;
    std::condition_variable m_wake;
    int m_nRowsReached = 0;

    int m_nLowest = 0;
    int m_nHighest = -1;
    int m_nLastCleared = -999;
    bool m_bDirty = false;
    bool m_bReverseShown = false;
};
