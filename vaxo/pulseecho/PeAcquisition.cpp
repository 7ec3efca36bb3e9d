/*
 * Runs a scan on a worker thread that reads hardware blocks, turns their records into grid peaks
 * and image pixels, and tells the view by posted messages. Start picks one of two loops: runLoop
 * for pulse-echo scans, which also steers the motors and grows the image, and runCorrosion for
 * maps that keep readings by cell. The worker waits for Release before it reads blocks, and Stop
 * ends and joins it. The grid, the image, the pending refresh and most hardware calls are shared
 * under m_Lock, while changed cells collect in m_refresh until TakeRefresh hands them over.
 */
#include "PeAcquisition.h"

#include "pulseecho/CPulseEchoDoc.h"
#include "pulseecho/PeCorrosionStore.h"

#include "outside/corvat/CUTContext.h"

#include "outside/corvat/UTFn1.h"
#include "outside/corvat/UTFn2.h"
#include "outside/quibo/CMotor.h"
#include "outside/quibo/CQuibo.h"
#include "outside/vunlib/CVunDIB.h"
#include "outside/widgora/CMfcThreadComm.h"
#include "shell/CMtrStallHandler.h"
#include "shell/VaxoMessages.h"
#include "platform/RegisteredMessage.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>

#include <QRecursiveMutex>

namespace {

constexpr int kPauseMs = 100;
constexpr int kWaitMs = 1000;
constexpr DWORD kStatusMs = 250;
constexpr DWORD kRefreshMs = 40;
constexpr int kPodLimit = 100000;
constexpr int kPodMultiLimit = 10000000;
constexpr int kOtherLimit = 16000;
// Flag bits of a peak that colour its pixel: hit, second hit, no signal.
constexpr int kPaintedFlags = 0x0B;
constexpr int kCorrosionPodLimit = 10000000;
constexpr int kMultiCorrosionPodLimit = 100000;
constexpr DWORD kCrossMs = 40;
// Blocks read after a stop without a pause: what the hardware had buffered, bounded so the end comes.
constexpr int kBlocksAfterStop = 64;
// A camera count that means no spot.
constexpr LONG kNoSpot = 1023;

// The value is copied out byte by byte because a payload pointer need not be aligned for a 16-bit
// read.
int16_t readI16(const BYTE* p) {
    int16_t v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

uint16_t readU16(const BYTE* p) {
    uint16_t v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

} // namespace

PeAcquisition::PeAcquisition(std::recursive_mutex& lock) : m_Lock(lock) {}

PeAcquisition::~PeAcquisition() {
    Stop();
}

UINT PeAcquisition::RefreshMessage() {
    static const UINT message = registerWindowMessage(QStringLiteral("Vaxo_PeRefresh"));
    return message;
}

// Refuses while a thread object is still joinable. That includes a worker that has already ended
// by itself, so Stop has to be called between two scans. The configuration is copied and the gate
// armed before the thread exists, because the worker reads both from its first step.
BOOL PeAcquisition::Start(const Config& config) {
    if (m_thread.joinable() || !config.hw || !config.doc || !config.host || !config.depthTable ||
        !config.ampTable)
        return FALSE;
    const bool corrosion = config.procedure == Corrosion || config.procedure == MultiCorrosion;
    if (corrosion && (!config.context || !config.overwrite || !config.deletePoint))
        return FALSE;
    m_cfg = config;
    if (!m_cfg.ticks)
        m_cfg.ticks = &CMtrStallHandler::SystemTicks;
    m_gate.Arm();
    m_bPause = 0; // cleared here, so a pause asked for before the release holds
    m_refresh = PeRefresh();
    m_thread = std::thread([this] {
        switch (m_cfg.procedure) {
        case MultiPe:
            ScanThreadMultiPe();
            break;
        case Corrosion:
            ScanThreadCorrosion();
            break;
        case MultiCorrosion:
            ScanThreadMultiCorrosion();
            break;
        default:
            ScanThreadPe();
            break;
        }
    });
    return TRUE;
}

void PeAcquisition::Release() {
    m_gate.Release();
}

// Only raises the request and returns at once, which lets the worker call it on itself when the
// scan area is finished; Stop is the call that waits.
void PeAcquisition::SetStop() {
    m_gate.SetStop();
}

// The order matters: the stop flag first, then the release, so a worker freed from its start-up
// wait already sees the stop; then the data event, which cuts short a wait of up to 1000 ms. The
// caller must not hold m_Lock, since the worker takes it on its way out and the join would never
// return.
void PeAcquisition::Stop() {
    if (!m_thread.joinable())
        return;
    SetStop();
    // A worker never released leaves its start-up wait through the stop pass.
    Release();
    if (m_cfg.hw && m_cfg.hw->GetDataEvent())
        m_cfg.hw->GetDataEvent()->set();
    m_thread.join();
}

bool PeAcquisition::sleepUnlessStopped(int ms) {
    return m_gate.SleepUnlessStopped(ms);
}

// Reading and clearing form one step for the caller, but no lock is taken here. The worker changes
// m_refresh under m_Lock, so the caller has to hold it or a cell marked in between is lost.
PeRefresh PeAcquisition::TakeRefresh() {
    PeRefresh r = m_refresh;
    m_refresh = PeRefresh();
    return r;
}

// Widens one bounding rectangle instead of keeping a list, with right and bottom exclusive. Cells
// (3,5) and (7,2) give left 3, top 2, right 8, bottom 6, so untouched cells between them are
// redrawn too. Callers hold m_Lock.
void PeAcquisition::markCell(int column, int row) {
    CRect cell(column, row, column + 1, row + 1);
    if (!m_refresh.hasCells) {
        m_refresh.cells = cell;
        m_refresh.hasCells = true;
        return;
    }
    CRect& c = m_refresh.cells;
    c.left = std::min(c.left, cell.left);
    c.top = std::min(c.top, cell.top);
    c.right = std::max(c.right, cell.right);
    c.bottom = std::max(c.bottom, cell.bottom);
}

void PeAcquisition::postRefresh(bool force) {
    const DWORD now = m_cfg.ticks();
    bool waiting;
    {
        std::lock_guard<std::recursive_mutex> lock(m_Lock);
        waiting = m_refresh.hasCells || m_refresh.paneRow >= 0;
    }
    // The unsigned difference stays right when the tick counter wraps. Work held back here is not
    // lost: it stays in m_refresh, and a later pass or the forced call in stopPass posts it.
    if (!waiting || (!force && DWORD(now - m_lastRefresh) < kRefreshMs))
        return;
    m_lastRefresh = now;
    postMessage(m_cfg.target, RefreshMessage(), 0, 0);
}

// The height is read back from the image rather than computed, because the host decides how far it
// really grows. Callers hold m_Lock and must compare m_height again afterwards.
void PeAcquisition::grow(float y) {
    const CRect visible = m_cfg.host->VisibleCells();
    const UTFn4& grid = *m_cfg.doc->GetPeaks();
    m_cfg.host->GrowScanImage(pescan::GrowthYEnd(y, visible.Height(), grid.m_YStep, m_cfg.extent.m_YEnd));
    if (CVunDIB* image = m_cfg.host->ScanImage())
        m_height = image->DibPixelHeight();
}

void PeAcquisition::showStatus(const UTFn2& peak, float posX, float posY) {
    if (!m_cfg.status)
        return;
    // Panes of the scanning set: channel 1, depth 2, amplitude 3, position 4.
    m_cfg.status->SetStatusBarText(4, QString::asprintf("Pos: %1.0f,%1.0f", double(posX), double(posY)) +
                                          m_cfg.yUnits);
    m_cfg.status->SetStatusBarText(2, QString::asprintf("Depth: %1.1fmm", double(peak.m_Depth)));
    m_cfg.status->SetStatusBarText(3, QString::asprintf("Amp: %d%%", int(peak.m_Amplitude)));
    m_cfg.status->SetStatusBarText(1, QString::asprintf("Chan: %d", int(peak.m_ChannelID)));
}

unsigned PeAcquisition::ScanThreadPe() {
    return runLoop(false);
}

unsigned PeAcquisition::ScanThreadMultiPe() {
    return runLoop(true);
}

// Turns the records of one block into stored peaks and returns their number. The peak and the
// position belong to the caller and carry over from block to block, since some records reuse what
// an earlier one left. A record that fails a check is skipped, and the rest of the block goes on.
// The caller must not expect m_Lock to be held throughout: it is taken per record, late, so the
// view can get in between.
int PeAcquisition::handleBlock(CQuiboBlock& block, bool multi, UTFn2& peak, float& posX, float& posY,
                               bool& grown) {
    const pescan::LoopPlan& plan = m_cfg.plan;
    CPulseEchoDoc* doc = m_cfg.doc;
    UTFn4& grid = *doc->GetPeaks();
    UTFn1& store = *doc->GetAscans();
    const float xStep = grid.m_XStep;
    pescan::EchoPairing pairing;
    int stored = 0;
    short channel = 0;
    int second = 0;
    BYTE* payload = nullptr;
    LONG counts[QUIBO_MAX_ENCODERS] = {};
    int type;
    // A stop request ends the block after the record in hand.
    while (!m_gate.IsStopping() && (type = block.GetNextRecord(&channel, &second, &payload, counts)) != QUIBO_REC_END) {
        // Channel IDs are one byte in the grid: a larger one names no channel of the scan.
        if (channel < -128 || channel > 127)
            continue;
        const int8_t id = int8_t(channel);
        const int size = block.GetPayloadSize();

        const PeSpeedUp* su = doc->SpeedUp(id);
        const int mode = su ? su->m_DisplayMode : 0;
        // Display mode 5 measures between two echoes: the first is set aside and the peak case
        // below subtracts its time from the second, so times 300 and 450 give 150. The pairing
        // starts anew with each block.
        if (mode == 5 && type != QUIBO_REC_ASCAN && pairing.SetAside(payload))
            continue;
        if (multi && plan.simulated) {
            const int s = block.GetSequence();
            if (s != m_lastSequence) {
                m_lastSequence = s;
                // A simulated scan has no encoders, so a firing order that starts over is taken as
                // one step along the line: channels 1, 2, 3, 1 step at the second 1. With a single
                // channel each new sequence number steps. Running past an end reverses the
                // direction and moves to the next line.
                if (id < m_lastChannel || m_cfg.oneChannel) {
                    posX += float(m_direction) * xStep;
                    if ((m_direction > 0 && posX > plan.xEnd) || (m_direction < 0 && posX < plan.xStart)) {
                        m_direction = -m_direction;
                        posY += grid.m_YStep;
                    }
                }
            }
            m_lastChannel = id;
        }
        // Real positions are encoder counts divided by the plan's scale: 2000 counts at 100 per
        // unit give 20. With several channels the fast position is also moved back by fastShift.
        if (!plan.simulated) {
            posX = float(counts[plan.fastIndex]) / plan.cX;
            if (multi)
                posX -= m_cfg.fastShift;
            posY = float(counts[plan.slowIndex]) / plan.cY;
        }
        peak.m_ChannelID = id;
        peak.m_ScanX = posX;
        peak.m_ScanY = posY;
        // The start of the line belongs to it and the end does not, whichever way it runs: 0 to
        // 300 takes 0 but not 300, and 300 to 0 takes 300 but not 0.
        const bool inLine = xStep > 0.0f ? (plan.xStart <= posX && posX < plan.xEnd)
                                         : (plan.xEnd < posX && posX <= plan.xStart);
        if (!inLine)
            continue;
        switch (type) {
        case QUIBO_REC_OTHER:
            continue;
        case QUIBO_REC_ASCAN: {
            if (!payload || size < 4)
                continue;
            int32_t n = 0;
            std::memcpy(&n, payload, sizeof n);
            // The sample count in the first four bytes is not relied on beyond the payload: a
            // count of 500 in a payload of 104 bytes is cut to 100, and a negative one becomes 0.
            n = std::clamp<int32_t>(n, 0, size - 4);
            store.Lock();
            // The offset is read before Add and under the same lock, so no other user of that lock
            // can append a record in between and leave the peak pointing at the wrong A-scan.
            const DWORD offset = store.GetFileOffset();
            AscanRecord* rec = store.Add(n);
            if (rec) {
                std::memcpy(rec->Samples(), payload + 4, size_t(n));
                rec->m_ChannelID = id;
                rec->m_ScanPos = posX;
                rec->m_IndexPos = posY;
            }
            store.Unlock();
            if (!rec)
                continue;
            peak.m_AscanOffset = offset;
            peak.m_PlateX = posX;
            peak.m_PlateY = posY;
            peak.m_Flags = 0x10;
            break;
        }
        case QUIBO_REC_PEAK: {
            if (!payload || size < 6)
                continue;
            // The amplitude sits in bytes 0 and 1 and the time in bytes 4 and 5, hence the minimum
            // size of 6 above.
            peak.m_Amplitude = uint8_t(std::abs(int(readI16(payload))) & 0xFF);
            int time = readU16(payload + 4);
            if (mode == 5) {
                const BYTE* first = pairing.Remembered();
                time -= first ? int(readU16(first + 4)) : 0;
                // Only a later second echo gives a thickness.
                if (time <= 0)
                    continue;
            }
            peak.m_Time = uint16_t(time);
            peak.m_Flags = 1;
            if (!doc->PeakToPlate(peak))
                continue;
            break;
        }
        case QUIBO_REC_LOST:
            peak.m_Time = 0;
            peak.m_Flags = 8;
            if (!doc->PeakToPlate(peak))
                continue;
            peak.m_Amplitude = 124;
            break;
        default:
            break; // the running peak again, under this record's channel
        }

        const int column = grid.IndexX(peak.m_PlateX);
        const int row = grid.IndexY(peak.m_PlateY);
        // Counted before the range tests, so the furthest row reached is known even when the peak
        // itself is dropped; runLoop passes it on as the pane row.
        m_maxRow = std::max(m_maxRow, row);
        if (column < 0 || column >= m_width || row < 0 || !(posY < plan.yEnd))
            continue;
        // Held to the end of this record, so growing the image, adding the peak, painting it and
        // marking the cell look like one change to the other threads.
        std::lock_guard<std::recursive_mutex> lock(m_Lock);
        if (row >= m_height) {
            grow(peak.m_PlateY);
            grown = true;
            // A capped growth leaves the peak beyond the image: neither stored nor painted.
            if (row >= m_height)
                continue;
        }
        grid.Add(peak);
        ++stored;
        // A peak made from an A-scan carries 0x10, which is not among the painted bits 1, 2 and 8:
        // it is stored and counted but leaves the pixel as it was.
        if (!(peak.m_Flags & kPaintedFlags))
            continue;
        CVunDIB* image = m_cfg.host->ScanImage();
        BYTE* bits = image ? image->GetBitsAddress() : nullptr;
        // The image is asked again for every peak, as growing may have replaced it. The 64-bit
        // product checks that the entire row lies inside the pixels before the address is formed.
        if (!bits || int64_t(row + 1) * m_width > int64_t(image->DibWidth()) * image->DibPixelHeight())
            continue;
        BYTE& px = bits[size_t(row) * size_t(m_width) + size_t(column)];
        // The present pixel goes in together with the new reading, because whether the reading may
        // replace it depends on the colour mode. Only a real change marks the cell, which keeps
        // redraws small.
        const BYTE now = pescan::PixelFor(px, peak.m_Depth, float(peak.m_Amplitude), m_cfg.colourMode,
                                          *m_cfg.depthTable, *m_cfg.ampTable);
        if (now != px) {
            px = now;
            markCell(column, row);
        }
        m_maxHitRow = std::max(m_maxHitRow, row);
    }
    return stored;
}

// The hardware is started first, but the image size is taken only after the release, when the
// layout is done. The wait runs without m_Lock; holding it would block any thread that needs the
// lock before it can call Release.
void PeAcquisition::startUp(bool cross) {
    {
        std::lock_guard<std::recursive_mutex> lock(m_Lock);
        m_cfg.hw->Start(-1, -1, 1);
    }
    // The view releases the worker after its first layout; a stop ends the wait too.
    m_gate.WaitForRelease();
    {
        std::lock_guard<std::recursive_mutex> lock(m_Lock);
        CVunDIB* image = m_cfg.host->ScanImage();
        m_width = image ? image->DibWidth() : 0;
        m_height = image ? image->DibPixelHeight() : 0;
        if (cross)
            m_cfg.host->ShowCross(true);
    }
    m_bRunning = 1;
}

// The hardware is disarmed before the motors stop, all in one locked step. The forced refresh goes
// out before the end message, so the view gets the last cells while it still treats the scan as
// running.
void PeAcquisition::stopPass(bool cross) {
    {
        std::lock_guard<std::recursive_mutex> lock(m_Lock);
        m_cfg.hw->Disarm();
        if (CMotor* motor = m_cfg.motor) {
            if (m_cfg.plan.FastMotorised())
                motor->Stop(m_cfg.plan.fastAxis);
            if (m_cfg.plan.SlowMotorised())
                motor->Stop(m_cfg.plan.slowAxis);
        }
        if (cross)
            m_cfg.host->ShowCross(false);
    }
    m_bRunning = 0;
    postRefresh(true);
    postMessage(m_cfg.target, vaxomsg::PeScanTerm, 0, 0);
}

// Each pass handles stop and pause, reads at most one block, brings the position up to date, lets
// the raster decide on motor moves and then reports. Stop requests made inside a pass take effect
// at the top of the next, so the refresh at the end of the pass still runs.
unsigned PeAcquisition::runLoop(bool multi) {
    CQuibo* hw = m_cfg.hw;
    CMotor* motor = m_cfg.motor;
    const pescan::LoopPlan& plan = m_cfg.plan;
    UTFn4& grid = *m_cfg.doc->GetPeaks();
    startUp(false);
    m_maxRow = m_maxHitRow = 0;
    m_lastSequence = -1;
    m_lastChannel = 0;
    m_direction = 1;
    DWORD lastStatus = m_cfg.ticks();
    const int limit = m_cfg.pod ? (multi ? kPodMultiLimit : kPodLimit) : kOtherLimit;
    const bool passive = multi && (plan.simulated || plan.fastManip.GetDriveTypeA() == DRIVE_ENCODER);
    pescan::Raster raster(plan, grid, motor != nullptr, passive);
    UTFn2 peak{};
    float posX = plan.xStart, posY = plan.yStart;

    for (;;) {
        if (m_gate.IsStopping())
            break;
        if (m_bPause) {
            {
                std::lock_guard<std::recursive_mutex> lock(m_Lock);
                // m_bRunning makes the pause act once, however often the loop comes by while
                // paused, and its 0 is what triggers the restart below.
                if (m_bRunning) {
                    hw->Pause();
                    m_bRunning = 0;
                    if (raster.GetMoving() >= 0 && motor)
                        motor->Stop(raster.GetMoving());
                }
            }
            sleepUnlessStopped(kPauseMs);
            continue;
        }
        if (!m_bRunning) {
            std::lock_guard<std::recursive_mutex> lock(m_Lock);
            hw->Start(-1, -1, 1);
            m_bRunning = 1;
            // The pause stopped the axis in mid-move, so its target has to be sent again or the
            // raster would wait for an arrival that never comes.
            if (raster.GetMoving() >= 0 && motor)
                motor->Goto(raster.GetMoving(), raster.GetTarget());
            continue;
        }

        int stored = 0;
        bool grown = false;
        bool read = false;
        QuiboEvent* event = hw->GetDataEvent();
        // The wait is limited so that a pause is noticed within a second even without data.
        // Without an event every pass tries a read, and the short sleep further down keeps that
        // from spinning.
        const bool ready = event ? event->wait(kWaitMs) : true;
        if (ready && !m_gate.IsStopping()) {
            CQuiboBlock* raw = nullptr;
            bool ok;
            {
                std::lock_guard<std::recursive_mutex> lock(m_Lock);
                ok = hw->ReadBlock(&raw, limit) && raw;
            }
            if (ok) {
                // A block handed out by ReadBlock is owned here and deleted at the end of this
                // scope.
                std::unique_ptr<CQuiboBlock> block(raw);
                read = true;
                stored = handleBlock(*block, multi, peak, posX, posY, grown);
                bool follow = grown;
                // The view is asked to follow when the image has grown or when a painted row has
                // reached the lower edge of the visible cells.
                if (!follow) {
                    std::lock_guard<std::recursive_mutex> lock(m_Lock);
                    follow = m_maxHitRow >= m_cfg.host->VisibleCells().bottom;
                }
                if (follow)
                    postMessage(m_cfg.target, vaxomsg::PeScanUpdate, 0, 0);
            }
        }
        if (!read && !event)
            sleepUnlessStopped(1); // nothing to wait on: do not spin

        // Without stored peaks nothing has moved the position on, so it is read from the encoders.
        // The raster and the end-of-area test need it even over a stretch that returns no echo.
        if (stored == 0 && !plan.simulated) {
            LONG counts[QUIBO_MAX_ENCODERS] = {};
            if (hw->GetPositions(plan.encoderMask, counts)) {
                posX = float(counts[plan.fastIndex]) / plan.cX;
                posY = float(counts[plan.slowIndex]) / plan.cY;
            }
            std::lock_guard<std::recursive_mutex> lock(m_Lock);
            m_maxRow = std::max(m_maxRow, grid.IndexY(posY));
            // The axis has passed the end of the grid but not of the planned area: the image grows
            // although no peak asked for it, and the message goes out only if the height really
            // changed.
            if (grid.m_YEnd <= posY && posY <= plan.yEnd) {
                const int before = m_height;
                grow(posY);
                if (m_height != before)
                    postMessage(m_cfg.target, vaxomsg::PeScanUpdate, 0, LPARAM(m_height));
            }
        }

        const pescan::Raster::Pass pass = raster.Step(posX, posY);
        if (!pass.commands.empty() && motor) {
            std::lock_guard<std::recursive_mutex> lock(m_Lock);
            for (const pescan::MotorCommand& c : pass.commands) {
                if (c.kind == pescan::MotorCommand::Goto)
                    motor->Goto(c.axis, c.counts);
                else
                    motor->Stop(c.axis);
            }
        }
        if (pass.stop)
            SetStop();
        // Setting the time back by a full interval makes the status due in this same pass: at tick
        // 1000 it becomes 750, and 1000 - 750 meets the 250 ms.
        if (pass.resetStatus)
            lastStatus = m_cfg.ticks() - kStatusMs;
        if (pass.paneRefresh) {
            std::lock_guard<std::recursive_mutex> lock(m_Lock);
            m_refresh.paneRow = m_maxRow;
        }
        if (posY > plan.yEnd)
            SetStop();

        const DWORD now = m_cfg.ticks();
        // The time is not advanced while the view is inactive, so the texts are renewed on the
        // first pass after it becomes active again.
        if (DWORD(now - lastStatus) >= kStatusMs && m_bViewActive) {
            lastStatus = now;
            showStatus(peak, posX, posY);
        }
        postRefresh(false);
    }

    stopPass(false);
    return 0;
}

// ---- corrosion maps

std::atomic<int> PeDrawThrottle::s_on{0};
std::atomic<DWORD> PeDrawThrottle::s_next{0};

// Lets drawing through freely unless a scan runs with the throttle on; then at most once per 40
// ms. The signed difference copes with a wrapping counter. A draw allowed at tick 1001 sets 1041,
// and the next one passes from 1042.
bool PeDrawThrottle::Allowed(bool scanning, DWORD now) {
    if (!scanning || !IsOn())
        return true;
    const DWORD next = s_next.load();
    if (int32_t(now - next) <= 0)
        return false;
    s_next = now + kCrossMs;
    return true;
}

// fmod keeps the sign, so -90 first stays -90 and then becomes 270, while 725 becomes 5. A tiny
// negative such as -0.000001 rounds to exactly 360 when 360 is added, which the last line turns
// into 0. NaN passes through and is caught by the caller.
float PeAcquisition::WrapDegrees(float degrees) {
    float d = std::fmod(degrees, 360.0f);
    if (d < 0.0f)
        d += 360.0f;
    return d >= 360.0f ? 0.0f : d;
}

// Maps encoder counts to a grid cell in one of three ways: camera pixels grouped into blocks,
// wrapped axis positions for technique 10, or a plate position through mapScan for the others. A
// default Point is returned whenever no cell can be named.
PeAcquisition::Point PeAcquisition::CorrosionPoint(const Config& cfg, const UTGridFrame& grid, const LONG* counts) {
    Point pt;
    const pescan::LoopPlan& plan = cfg.plan;
    const int t = cfg.technique;
    const int fi = cfg.cardPolar ? 0 : plan.fastIndex;
    const int si = cfg.cardPolar ? 1 : plan.slowIndex;
    // Whole cells of an exact distance; anything not finite or beyond the int range is nowhere.
    auto cell = [](double distance, float step, int& out) {
        const double q = distance / double(step);
        // Negative quotients are refused before truncation, because -0.4 would otherwise become
        // cell 0. With step 2 a distance of 7.9 gives cell 3, as does -7.9 with step -2. A zero
        // step gives infinity or NaN and is refused too.
        if (!std::isfinite(q) || q < 0.0 || q > 1.0e9)
            return false; // before the start (in the step's direction), or nowhere
        out = int(std::trunc(q));
        return true;
    };
    if (t == 5 || t == 12) {
        if (counts[0] == kNoSpot || counts[1] == kNoSpot)
            return pt;
        // The raw pixel is kept beside the cell for the status text. In blocks of 4, pixel 37
        // falls into column 9.
        const int b = std::max(cfg.blockSize, 1);
        pt.rawX = int(counts[0]);
        pt.rawY = int(counts[1]);
        pt.column = pt.rawX / b;
        pt.row = pt.rawY / b;
        return pt;
    }
    double x = double(counts[fi]) / double(plan.cX);
    double y = double(counts[si]) / double(plan.cY);
    if (t == 10) {
        if (plan.fastManip.GetAxisUnits() == AXIS_DEGREES)
            x = WrapDegrees(float(x));
        if (plan.slowManip.GetAxisUnits() == AXIS_DEGREES)
            y = WrapDegrees(float(y));
    } else {
        float px = 0.0f, py = 0.0f;
        if (!cfg.mapScan)
            return pt;
        if (cfg.geometryType == 1)
            cfg.mapScan->PolarToPlate(float(x), float(y), &px, &py);
        else if (cfg.mapScan->CalibrateHeight(float(x), float(y), &px, &py, FALSE))
            return pt;
        x = px;
        y = py;
    }
    if (!std::isfinite(x) || !std::isfinite(y))
        return pt;
    const double dx = x - double(grid.m_XStart), dy = y - double(grid.m_YStart);
    // A separate result is filled so that a good column with a bad row does not leak out as half a
    // point.
    Point out;
    if (!cell(dx, grid.m_XStep, out.column) || !cell(dy, grid.m_YStep, out.row))
        return pt;
    out.rawX = int(std::clamp(std::trunc(grid.m_XStep > 0.0f ? dx : -dx), -1.0e9, 1.0e9));
    out.rawY = int(std::clamp(std::trunc(grid.m_YStep > 0.0f ? dy : -dy), -1.0e9, 1.0e9));
    return out;
}

// Takes over a gain change asked for by another thread and clears the request while holding
// m_Lock. The frame lock is taken second; code that needs both locks has to keep this order or the
// two threads can block each other. The hardware pauses while the gains of the defined and enabled
// channels change.
void PeAcquisition::applyGainStep() {
    if (!m_cfg.gainStep)
        return;
    std::lock_guard<std::recursive_mutex> lock(m_Lock);
    const int step = *m_cfg.gainStep;
    if (step == 0)
        return;
    *m_cfg.gainStep = 0;
    if (!m_cfg.frameLock)
        return;
    // Every live A-scan tick takes the frame's lock: none interleaves with the new gains.
    QMutexLocker frame(m_cfg.frameLock);
    CQuibo* hw = m_cfg.hw;
    hw->Pause();
    for (UTFn7& channel : m_cfg.context->Channels()) {
        if (!channel.IsDefined() || !channel.IsEnabled())
            continue;
        channel.SetGain(channel.GetGain() + float(step));
        hw->SetChannelGain(m_cfg.context, 1, channel.GetID() - 1);
    }
    hw->Start(-1, -1, 1);
}

unsigned PeAcquisition::ScanThreadCorrosion() {
    return runCorrosion(false);
}

unsigned PeAcquisition::ScanThreadMultiCorrosion() {
    return runCorrosion(true);
}

// Fills a map in which the store decides whether a reading may replace what its cell holds. Unlike
// runLoop it drives no motors and does not leave at the first sign of a stop: it halts the
// hardware, reads what was buffered and returns only when a pass brings no block.
unsigned PeAcquisition::runCorrosion(bool multi) {
    CQuibo* hw = m_cfg.hw;
    CPulseEchoDoc* doc = m_cfg.doc;
    CUTContext* context = m_cfg.context;
    const pescan::LoopPlan& plan = m_cfg.plan;
    UTFn4& grid = *doc->GetPeaks();
    PeCorrosionStore store(grid, *doc->GetAscans(), multi);
    const int technique = m_cfg.technique;
    const bool camera = technique == 5 || technique == 12;
    const bool simulated = plan.simulated;
    const int limit = m_cfg.pod ? (multi ? kMultiCorrosionPodLimit : kCorrosionPodLimit) : kOtherLimit;
    const UTFn9& table = m_cfg.colourMode >= 4 ? *m_cfg.ampTable : *m_cfg.depthTable;
    const int lastChannel = multi ? std::max(context->GetNumChannels(), 1) : 1;
    if (!multi)
        PeDrawThrottle::SetOn(true);
    startUp(true);
    UTFn2 peak{};
    Point at;
    // No computed cell has the number -2, so the first comparison finds a change and the cross is
    // drawn at the start.
    Point lastCross{-2, -2, -2, -2};
    float lastDepth = 0.0f;
    int maxAmp = 0;
    int lastMode = -1;
    DWORD lastStatus = m_cfg.ticks() - kStatusMs;
    DWORD lastCrossTick = 0;
    bool haltedForStop = false;
    int blocksAfterStop = 0;
    auto inRange = [&](const Point& p) { return p.column >= 0 && p.column < m_width && p.row >= 0 && p.row < m_height; };
    // Puts a reading at the exact coordinates of its cell, stores it with the A-scan waiting for
    // it, if there is one, and repaints the pixel. It changes the reading it is given, so callers
    // pass a copy and keep the running peak intact. Returns whether the store changed.
    auto storePeak = [&](UTFn2& reading, const Point& p, const BYTE* pending, int pendingSize, bool ascanOnly) {
        reading.m_ScanX = reading.m_PlateX = grid.RealX(p.column);
        reading.m_ScanY = reading.m_PlateY = grid.RealY(p.row);
        std::lock_guard<std::recursive_mutex> lock(m_Lock);
        const PeCorrosionStore::Ascan a{pending, pendingSize};
        const bool overwrite = m_cfg.overwrite->load() != 0;
        const bool changed = ascanOnly ? store.StoreAscanOnly(reading, p.column, p.row, a, overwrite)
                                       : store.StoreReading(reading, p.column, p.row, a, overwrite);
        // During a stop the reading is still stored and counted, but the image is left alone.
        if (!changed || m_gate.IsStopping())
            return changed;
        // The pixel shows what the point now holds.
        CVunDIB* image = m_cfg.host->ScanImage();
        BYTE* bits = image ? image->GetBitsAddress() : nullptr;
        if (bits && int64_t(p.row + 1) * m_width <= int64_t(image->DibWidth()) * image->DibPixelHeight()) {
            BYTE& px = bits[size_t(p.row) * size_t(m_width) + size_t(p.column)];
            const BYTE now = store.PixelOf(p.column, p.row, m_cfg.colourMode, table);
            if (now != px) {
                px = now;
                markCell(p.column, p.row);
            }
        }
        return changed;
    };

    for (;;) {
        applyGainStep();
        if (m_bPause) {
            {
                std::lock_guard<std::recursive_mutex> lock(m_Lock);
                if (m_bRunning) {
                    hw->Pause();
                    m_bRunning = 0;
                }
            }
            sleepUnlessStopped(kPauseMs);
            // When a stop arrives during a pause the pass goes on instead of starting over,
            // because the exit lies further down, after the reading.
            if (!m_gate.IsStopping())
                continue;
        } else if (!m_bRunning && !m_gate.IsStopping()) {
            std::lock_guard<std::recursive_mutex> lock(m_Lock);
            hw->Start(-1, -1, 1);
            m_bRunning = 1;
            continue;
        }
        if (m_gate.IsStopping() && !haltedForStop) {
            // A stop without a pause (the view going away): the hardware stops firing first, so the
            // blocks still to read are only what it had buffered.
            haltedForStop = true;
            std::lock_guard<std::recursive_mutex> lock(m_Lock);
            if (m_bRunning)
                hw->Pause();
            m_bRunning = 0;
        }

        std::unique_ptr<CQuiboBlock> block;
        QuiboEvent* event = hw->GetDataEvent();
        bool ready = true;
        if (event) {
            ready = event->wait(0);
            // With no data waiting there is time to spare, so the main window is sent a timer
            // message to draw a live A-scan before the longer wait. While stopping neither
            // happens, and an empty event ends the drain at once.
            if (!ready && !m_gate.IsStopping()) {
                if (m_cfg.ascanDuringScan && m_cfg.mainWindow)
                    postMessage(m_cfg.mainWindow, WM_TIMER, WPARAM(m_cfg.liveTimerId), 0);
                ready = event->wait(kWaitMs);
            }
        }
        if (ready && (!m_gate.IsStopping() || blocksAfterStop < kBlocksAfterStop)) {
            CQuiboBlock* raw = nullptr;
            bool ok;
            {
                std::lock_guard<std::recursive_mutex> lock(m_Lock);
                ok = hw->ReadBlock(&raw, limit) && raw;
            }
            if (ok)
                block.reset(raw);
            else if (!event && !multi)
                sleepUnlessStopped(1);
            if (ok && m_gate.IsStopping())
                ++blocksAfterStop;
        }
        // The only way out of the loop. It is reached when the event is quiet, a read fails, or
        // the 64 blocks allowed after a stop are used up. The throttle goes off here because the
        // single-channel scan switched it on.
        if (m_gate.IsStopping() && !block) {
            if (!multi)
                PeDrawThrottle::SetOn(false);
            stopPass(true);
            return 0;
        }

        int stored = 0;
        // While a point waits to be deleted the block is dropped unread. Nothing is then stored,
        // so a real scan reads its position anew below and the erase hits the cell the probe is on
        // now.
        if (block && m_cfg.deletePoint->load() == 0) {
            pescan::EchoPairing pairing;
            short channel = 0;
            int second = 0;
            BYTE* payload = nullptr;
            const BYTE* pending = nullptr;
            int pendingSize = 0;
            int lastSequence = 0;
            int simSequence = -1;
            LONG counts[QUIBO_MAX_ENCODERS] = {};
            int type;
            while ((type = block->GetNextRecord(&channel, &second, &payload, counts)) != QUIBO_REC_END) {
                const int size = block->GetPayloadSize();
                const int sequence = block->GetSequence();
                // A higher sequence number means the next firing. An A-scan still waiting got no
                // reading from its own firing and is stored alone. This has to come before the
                // position is updated, since at and peak still describe the earlier record.
                if (sequence > lastSequence) {
                    lastSequence = sequence;
                    if (pending && inRange(at)) {
                        UTFn2 only = peak;
                        stored += storePeak(only, at, pending, pendingSize, true) ? 1 : 0;
                    }
                    pending = nullptr;
                }
                if (channel < -128 || channel > 127)
                    continue;
                const int8_t id = int8_t(channel);
                peak.m_ChannelID = id;
                const PeSpeedUp* su = doc->SpeedUp(id);
                const int mode = su ? su->m_DisplayMode : 0;
                const bool pairs = multi ? type != QUIBO_REC_ASCAN : type == QUIBO_REC_PEAK;
                if (mode == 5 && pairs && pairing.SetAside(payload))
                    continue;
                if (!simulated) {
                    at = CorrosionPoint(m_cfg, grid, counts);
                } else if (!multi && camera && sequence != simSequence) {
                    // A simulated camera scan steps one pixel per firing.
                    simSequence = sequence;
                    // Example with blocks of 4 and a width of 100 cells: raw pixel 399 is column
                    // 99, and 400 starts the next raw line at 0. Past the last row the scan begins
                    // again at the top.
                    const int b = std::max(m_cfg.blockSize, 1);
                    at.rawX = std::max(at.rawX, -1) + 1;
                    if (at.rawX / b >= m_width) {
                        at.rawX = 0;
                        at.rawY = std::max(at.rawY, 0) + 1;
                    }
                    if (at.rawY < 0 || at.rawY / b >= m_height)
                        at.rawY = 0;
                    at.column = at.rawX / b;
                    at.row = at.rawY / b;
                }
                UTFn7* ch = context->GetChannel(id);
                const CUTGate* gate = ch ? ch->GetGate(second) : nullptr;
                switch (type) {
                case QUIBO_REC_OTHER:
                    continue;
                case QUIBO_REC_ASCAN:
                    // The A-scan is only remembered, so that the reading that follows from the
                    // same firing can be stored together with it. The pointer comes from the block
                    // and is used only while the block lives.
                    if (inRange(at) && payload && size >= 4) {
                        pending = payload;
                        pendingSize = size;
                    }
                    continue;
                case QUIBO_REC_PEAK: {
                    if (!gate || !payload || size < 6)
                        continue;
                    // Scales a full value of 127 to 100 percent: 64 gives 50 and 127 gives 100.
                    // Larger values go above 100 and are capped at 255 to fit the byte.
                    const int amplitude = std::abs(int(readI16(payload))) * 100 / 127;
                    peak.m_Amplitude = uint8_t(std::min(amplitude, 255));
                    maxAmp = std::max(maxAmp, int(peak.m_Amplitude));
                    int time = readU16(payload + 4);
                    float depth;
                    if (mode == 5) {
                        const BYTE* firstEcho = pairing.Remembered();
                        time -= firstEcho ? int(readU16(firstEcho + 4)) : 0;
                        // A second echo no later than the first gives no thickness, so the reading
                        // is dropped.
                        if (time <= 0)
                            continue;
                        depth = gate->ClkToUnit(float(time), FALSE);
                    } else {
                        depth = gate->ClkToUnit(float(time), TRUE);
                    }
                    peak.m_Time = uint16_t(time);
                    peak.m_Depth = depth;
                    peak.m_Flags = PEAK_HIT;
                    // Keeps the smallest depth since the status was last shown, as maxAmp keeps
                    // the largest amplitude; 0 stands for no reading so far.
                    if (lastDepth == 0.0f || depth < lastDepth)
                        lastDepth = depth;
                    break;
                }
                case QUIBO_REC_LOST:
                    peak.m_Time = 0;
                    peak.m_Flags = PEAK_NOSIGNAL;
                    peak.m_ScanX = grid.RealX(at.column);
                    peak.m_ScanY = grid.RealY(at.row);
                    if (!doc->PeakToPlate(peak))
                        continue;
                    peak.m_Amplitude = 124;
                    break;
                default:
                    break; // the running reading again, under this record's channel
                }
                if (!inRange(at))
                    continue;
                UTFn2 reading = peak;
                if (storePeak(reading, at, pending, pendingSize, false))
                    ++stored;
                pending = nullptr;
            }
            // The last firing of a block has no successor to flush its A-scan, so this is done
            // here, before the block is released.
            if (pending && inRange(at)) {
                UTFn2 only = peak;
                stored += storePeak(only, at, pending, pendingSize, true) ? 1 : 0;
            }
        }
        block.reset();

        if (stored == 0 && !simulated) {
            LONG counts[QUIBO_MAX_ENCODERS] = {};
            if (hw->GetPositions(plan.encoderMask, counts))
                at = CorrosionPoint(m_cfg, grid, counts);
        }
        const DWORD now = m_cfg.ticks();
        // The cross moves at most every 40 ms. lastCross changes only when it is drawn, so a
        // position skipped now is caught up by a later pass even if the probe has stopped.
        if ((at.column != lastCross.column || at.row != lastCross.row) && !m_gate.IsStopping() &&
            DWORD(now - lastCrossTick) >= kCrossMs) {
            lastCrossTick = now;
            lastCross = at;
            std::lock_guard<std::recursive_mutex> lock(m_Lock);
            m_cfg.host->MoveCross(inRange(at) ? at.column : -1, inRange(at) ? at.row : -1);
            m_refresh.paneRow = std::max(m_refresh.paneRow, -1);
            // Marks a cell even when the position is outside, clamped to the nearest edge, because
            // postRefresh sends nothing without one and the moved cross would not be redrawn.
            markCell(std::clamp(at.column, 0, std::max(m_width - 1, 0)), std::clamp(at.row, 0, std::max(m_height - 1, 0)));
        }
        // exchange reads and clears the request in one step, so a request erases once and one made
        // meanwhile is not lost. Outside the image it is used up without effect.
        if (m_cfg.deletePoint->exchange(0) != 0 && inRange(at)) {
            std::lock_guard<std::recursive_mutex> lock(m_Lock);
            if (store.Erase(at.column, at.row, 1, lastChannel)) {
                CVunDIB* image = m_cfg.host->ScanImage();
                if (BYTE* bits = image ? image->GetBitsAddress() : nullptr) {
                    bits[size_t(at.row) * size_t(m_width) + size_t(at.column)] =
                        store.PixelOf(at.column, at.row, m_cfg.colourMode, table);
                    markCell(at.column, at.row);
                }
            }
        }
        if (DWORD(now - lastStatus) >= kStatusMs && m_bViewActive && m_cfg.status) {
            lastStatus = now;
            QString last;
            // Remembers the text set last, which a single-channel scan repeats in pane 0: normally
            // the amplitude, or the insert or over-write text in the pass where that mode changed.
            auto put = [&](int pane, const QString& text) {
                m_cfg.status->SetStatusBarText(pane, text);
                last = text;
            };
            if (camera) {
                short led = 0;
                const bool noLed = at.rawX == kNoSpot || at.column < 0 || !hw->GetLed(&led) || led == 0;
                put(2, noLed ? QStringLiteral("Led:") : QString::asprintf("Led: %d%%", int(led)));
                put(5, at.column < 0 ? QStringLiteral("Pos:") : QString::asprintf("Pos: %3d, %3d pix", at.rawX, at.rawY));
            } else if (technique == 11 || technique == 13) {
                put(5, QString::asprintf("Pos: %1.0f, %1.0fmm", double(grid.RealX(at.column)), double(grid.RealY(at.row))));
            } else {
                // Inches get two decimals and other units one, passed to the format through its
                // star.
                const int dx = plan.fastManip.GetAxisUnits() == AXIS_INCH ? 2 : 1;
                const int dy = plan.slowManip.GetAxisUnits() == AXIS_INCH ? 2 : 1;
                put(5, QString::asprintf("Pos: %1.*f, %1.*f", dx, double(grid.RealX(at.column)), dy,
                                         double(grid.RealY(at.row))) + m_cfg.yUnits);
            }
            const int gateUnits = context->GetPEGateUnits();
            put(3, lastDepth == 0.0f ? QStringLiteral("Depth:")
                                     : QString::asprintf("Depth: %1.*f", gateUnits == 2 ? 2 : 1, double(lastDepth)) +
                                           CUTGate::UnitsText(gateUnits));
            // Both extremes start over after being shown, so each display covers only the readings
            // since the one before.
            lastDepth = 0.0f;
            put(4, maxAmp == 0 ? QStringLiteral("Amp:") : QString::asprintf("Amp: %d%%", maxAmp));
            maxAmp = 0;
            const int mode = m_cfg.overwrite->load() != 0 ? 1 : 0;
            if (mode != lastMode) {
                lastMode = mode;
                put(1, mode ? QStringLiteral("Over-write") : QStringLiteral("Insert"));
            }
            if (!multi)
                m_cfg.status->SetStatusBarText(0, last);
        }
        postRefresh(false);
    }
}
