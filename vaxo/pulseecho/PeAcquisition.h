#pragma once
// PeAcquisition: the worker thread of a pulse-echo scan. It turns the hardware's data blocks into
// peak records of the document's grid and its A-scan store, recolours the C-scan pixel of each
// stored peak in the view's image under the view's lock, grows the image when a peak or the probe
// goes beyond it, drives motorised axes through the raster and sends position, depth, amplitude and
// channel to the status bar. It never draws: it records the changed cells and the pane row and posts
// the view a refresh ("Vaxo_PeRefresh", at most every 40 ms), the image follow ("PeScan_ScanUpdate")
// and, at its end, "PeScan_ScanTerm". The view owns it, sets its pause and stop requests and joins it.
#include "pulseecho/PeScanRules.h"

#include "platform/WinTypes.h"
#include "shell/ScanWorkerGate.h"
#include "outside/vunlib/VunGeometry.h"

#include <QString>

#include <atomic>
#include <functional>
#include <mutex>
#include <thread>

class CKivMapScan;
class CMfcThreadComm;
class CUTContext;
class QRecursiveMutex;
class CMotor;
class CPulseEchoDoc;
class CQuibo;
class CQuiboBlock;
class CVunDIB;
class QObject;
class UTFn9;
struct UTFn2;

// What the worker asks of its view; every call is made with the view's lock held.
class PeAcquisitionHost {
public:
    virtual ~PeAcquisitionHost() = default;
    // The image the peaks are painted into (one byte per cell, rows width bytes apart), or null.
    virtual CVunDIB* ScanImage() = 0;
    // The C-scan plot's visible data rectangle, in cells.
    virtual CRect VisibleCells() = 0;
    // Extends the grid and the image to a new Y end.
    virtual void GrowScanImage(float yEnd) = 0;
    // The corrosion loops' cross-hair: shown for the loop's life, on the cell (column, row) or off
    // the image for (-1, -1).
    virtual void ShowCross(bool show) { (void)show; }
    virtual void MoveCross(int column, int row) {
        (void)column;
        (void)row;
    }
};

// The program-wide draw throttle of the single-channel corrosion loop: while it runs, every
// pulse-echo view with a scan thread draws at most once every 40 ms.
class PeDrawThrottle {
public:
    static void SetOn(bool on) { s_on = on ? 1 : 0; }
    static bool IsOn() { return s_on.load() != 0; }
    // Whether a draw may run at tick now (and, when it may, the next one waits 40 ms).
    static bool Allowed(bool scanning, DWORD now);

private:
    static std::atomic<int> s_on;
    static std::atomic<DWORD> s_next;
};

// What a refresh hands the view: the cells painted since the last one and the row the horizontal
// pane is to show.
struct PeRefresh {
    bool hasCells = false;
    CRect cells; // columns left ... right - 1, rows top ... bottom - 1
    int paneRow = -1;
};

class PeAcquisition {
public:
    using TickSource = std::function<DWORD()>;
    enum Procedure { SinglePe, MultiPe, Corrosion, MultiCorrosion };

    struct Config {
        Procedure procedure = SinglePe;
        CQuibo* hw = nullptr;    // hardware object 0 (required)
        CMotor* motor = nullptr; // may be null
        CPulseEchoDoc* doc = nullptr; // the grid, the A-scan store and the peak conversion (required)
        PeAcquisitionHost* host = nullptr; // required
        QObject* target = nullptr; // the view window the messages go to
        CMfcThreadComm* status = nullptr; // may be null
        pescan::LoopPlan plan;
        UTGridFrame extent;         // the plate extent
        int colourMode = 1;         // the C-scan's colour mode
        const UTFn9* depthTable = nullptr; // the context's colour tables (required)
        const UTFn9* ampTable = nullptr;
        bool pod = false;           // a pod network: larger reads
        float fastShift = 0.0f;     // subtracted from a Multi-PE record's fast position
        bool oneChannel = false;    // the context has exactly one channel (simulated Multi-PE stepping)
        QString yUnits;             // the position read-out's unit
        TickSource ticks;           // the system's tick by default

        // Corrosion maps.
        CUTContext* context = nullptr;      // channels and gates, gain steps (required for them)
        CKivMapScan* mapScan = nullptr;     // the polar geometry (polar techniques)
        int technique = 0;
        int geometryType = 0;
        int blockSize = 1;                  // camera block size
        bool cardPolar = false;             // the card with a polar technique: fast count first
        std::atomic<int>* overwrite = nullptr;   // the view's over-write mode (required for them)
        std::atomic<int>* deletePoint = nullptr; // the view's Scan > Delete request (required for them)
        int* gainStep = nullptr;            // the view's pending gain step, under the view's lock
        QRecursiveMutex* frameLock = nullptr; // the main frame's lock; null: no gain steps
        QObject* mainWindow = nullptr;      // gets the live A-scan timer's tick while data is awaited
        int liveTimerId = 0;
        bool ascanDuringScan = false;
        bool statusMirror = false;
    };

    explicit PeAcquisition(std::recursive_mutex& lock);
    // Stops and joins the worker.
    ~PeAcquisition();
    PeAcquisition(const PeAcquisition&) = delete;
    PeAcquisition& operator=(const PeAcquisition&) = delete;

    // Starts the worker, which starts the hardware and waits for Release (or a stop) before it
    // acquires. FALSE (no thread) without a hardware object, a document, a host or colour tables, or
    // when a worker exists.
    BOOL Start(const Config& config);
    // The view has been laid out: the worker begins.
    void Release();
    // Sets the stop request, wakes the worker from any wait and joins it. Never call it with the
    // view's lock held: the worker takes that lock on its way out.
    void Stop();
    bool HasThread() const { return m_thread.joinable(); }

    void SetPause(bool pause) { m_bPause = pause ? 1 : 0; }
    void SetStop();
    bool IsPaused() const { return m_bPause.load() != 0; }
    bool IsRunning() const { return m_bRunning.load() != 0; }
    bool IsStopping() const { return m_gate.IsStopping(); }
    void SetViewActive(bool active) { m_bViewActive = active ? 1 : 0; }

    // The cells painted and the pane row since the last call (the view's lock held).
    PeRefresh TakeRefresh();
    // "Vaxo_PeRefresh": cells are waiting (TakeRefresh).
    static UINT RefreshMessage();

    // The record loops; each returns 0 after posting "PeScan_ScanTerm".
    unsigned ScanThreadPe();
    unsigned ScanThreadMultiPe();
    unsigned ScanThreadCorrosion();
    unsigned ScanThreadMultiCorrosion();

    // Where a corrosion reading lies: the grid cell and the raw position read out (camera pixels, or
    // the whole distance from the start); (-1, -1) when it lies nowhere.
    struct Point {
        int column = -1, row = -1;
        int rawX = -1, rawY = -1;
    };
    // The cell of the counts (fast and slow by the count indices) for a corrosion technique.
    static Point CorrosionPoint(const Config& cfg, const UTGridFrame& grid, const LONG* counts);
    // An angle brought into [0, 360).
    static float WrapDegrees(float degrees);

private:
    unsigned runLoop(bool multi);
    unsigned runCorrosion(bool multi);
    // Starts the hardware, waits for the release (or a stop) and takes the image's size.
    void startUp(bool cross);
    // The end of every loop: disarm, stop the motorised axes, post the last refresh and the end.
    void stopPass(bool cross);
    void applyGainStep();
    // Waits up to ms for a stop request (or a wake); true when stopping.
    bool sleepUnlessStopped(int ms);
    // The records of one block; answers the peaks stored. posX/posY are the current position.
    int handleBlock(CQuiboBlock& block, bool multi, UTFn2& peak, float& posX, float& posY, bool& grown);
    // Grows at plate Y y (lock held).
    void grow(float y);
    void markCell(int column, int row);
    void postRefresh(bool force);
    void showStatus(const UTFn2& peak, float posX, float posY);

    std::recursive_mutex& m_Lock;
    Config m_cfg;
    std::thread m_thread;
    std::atomic<int> m_bPause{0};
    std::atomic<int> m_bRunning{0};
    ScanWorkerGate m_gate;
    std::atomic<int> m_bViewActive{1};

    // Loop state kept between passes (worker only, or under the view's lock where noted).
    int m_width = 0;
    int m_height = 0;
    int m_maxRow = 0;
    int m_maxHitRow = 0;
    int m_lastSequence = -1;
    int m_lastChannel = 0;
    int m_direction = 1;
    PeRefresh m_refresh; // under the view's lock
    DWORD m_lastRefresh = 0;
};
