#include "PeAcquisition.h"

#include "pulseecho/CPulseEchoDoc.h"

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

BOOL PeAcquisition::Start(const Config& config) {
    if (m_thread.joinable() || !config.hw || !config.doc || !config.host || !config.depthTable ||
        !config.ampTable)
        return FALSE;
    m_cfg = config;
    if (!m_cfg.ticks)
        m_cfg.ticks = &CMtrStallHandler::SystemTicks;
    m_gate.Arm();
    m_bPause = 0; // cleared here, so a pause asked for before the release holds
    m_refresh = PeRefresh();
    m_thread = std::thread([this] {
        if (m_cfg.procedure == MultiPe)
            ScanThreadMultiPe();
        else
            ScanThreadPe();
    });
    return TRUE;
}

void PeAcquisition::Release() {
    m_gate.Release();
}

void PeAcquisition::SetStop() {
    m_gate.SetStop();
}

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

PeRefresh PeAcquisition::TakeRefresh() {
    PeRefresh r = m_refresh;
    m_refresh = PeRefresh();
    return r;
}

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
    if (!waiting || (!force && DWORD(now - m_lastRefresh) < kRefreshMs))
        return;
    m_lastRefresh = now;
    postMessage(m_cfg.target, RefreshMessage(), 0, 0);
}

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
        if (mode == 5 && type != QUIBO_REC_ASCAN && pairing.SetAside(payload))
            continue;
        if (multi && plan.simulated) {
            const int s = block.GetSequence();
            if (s != m_lastSequence) {
                m_lastSequence = s;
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
        if (!plan.simulated) {
            posX = float(counts[plan.fastIndex]) / plan.cX;
            if (multi)
                posX -= m_cfg.fastShift;
            posY = float(counts[plan.slowIndex]) / plan.cY;
        }
        peak.m_ChannelID = id;
        peak.m_ScanX = posX;
        peak.m_ScanY = posY;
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
            n = std::clamp<int32_t>(n, 0, size - 4);
            store.Lock();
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
        m_maxRow = std::max(m_maxRow, row);
        if (column < 0 || column >= m_width || row < 0 || !(posY < plan.yEnd))
            continue;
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
        if (!(peak.m_Flags & kPaintedFlags))
            continue;
        CVunDIB* image = m_cfg.host->ScanImage();
        BYTE* bits = image ? image->GetBitsAddress() : nullptr;
        if (!bits || int64_t(row + 1) * m_width > int64_t(image->DibWidth()) * image->DibPixelHeight())
            continue;
        BYTE& px = bits[size_t(row) * size_t(m_width) + size_t(column)];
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

unsigned PeAcquisition::runLoop(bool multi) {
    CQuibo* hw = m_cfg.hw;
    CMotor* motor = m_cfg.motor;
    const pescan::LoopPlan& plan = m_cfg.plan;
    UTFn4& grid = *m_cfg.doc->GetPeaks();
    {
        std::lock_guard<std::recursive_mutex> lock(m_Lock);
        hw->Start(-1, -1, 1);
    }
    // The view releases the worker after its first layout; a stop ends the wait too.
    m_gate.WaitForRelease();
    {
        std::lock_guard<std::recursive_mutex> lock(m_Lock);
        CVunDIB* image = m_cfg.host->ScanImage();
        m_width = image ? image->DibWidth() : 0;
        m_height = image ? image->DibPixelHeight() : 0;
    }
    m_bRunning = 1;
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
            if (raster.GetMoving() >= 0 && motor)
                motor->Goto(raster.GetMoving(), raster.GetTarget());
            continue;
        }

        int stored = 0;
        bool grown = false;
        bool read = false;
        QuiboEvent* event = hw->GetDataEvent();
        const bool ready = event ? event->wait(kWaitMs) : true;
        if (ready && !m_gate.IsStopping()) {
            CQuiboBlock* raw = nullptr;
            bool ok;
            {
                std::lock_guard<std::recursive_mutex> lock(m_Lock);
                ok = hw->ReadBlock(&raw, limit) && raw;
            }
            if (ok) {
                std::unique_ptr<CQuiboBlock> block(raw);
                read = true;
                stored = handleBlock(*block, multi, peak, posX, posY, grown);
                bool follow = grown;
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

        if (stored == 0 && !plan.simulated) {
            LONG counts[QUIBO_MAX_ENCODERS] = {};
            if (hw->GetPositions(plan.encoderMask, counts)) {
                posX = float(counts[plan.fastIndex]) / plan.cX;
                posY = float(counts[plan.slowIndex]) / plan.cY;
            }
            std::lock_guard<std::recursive_mutex> lock(m_Lock);
            m_maxRow = std::max(m_maxRow, grid.IndexY(posY));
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
        if (pass.resetStatus)
            lastStatus = m_cfg.ticks() - kStatusMs;
        if (pass.paneRefresh) {
            std::lock_guard<std::recursive_mutex> lock(m_Lock);
            m_refresh.paneRow = m_maxRow;
        }
        if (posY > plan.yEnd)
            SetStop();

        const DWORD now = m_cfg.ticks();
        if (DWORD(now - lastStatus) >= kStatusMs && m_bViewActive) {
            lastStatus = now;
            showStatus(peak, posX, posY);
        }
        postRefresh(false);
    }

    {
        std::lock_guard<std::recursive_mutex> lock(m_Lock);
        hw->Disarm();
        if (motor) {
            if (plan.FastMotorised())
                motor->Stop(plan.fastAxis);
            if (plan.SlowMotorised())
                motor->Stop(plan.slowAxis);
        }
    }
    m_bRunning = 0;
    postRefresh(true);
    postMessage(m_cfg.target, vaxomsg::PeScanTerm, 0, 0);
    return 0;
}
