/*
 * Runs one scan on a worker thread: Start copies the configuration and creates the thread, Release
 * lets it past its gate, and Stop ends and joins it. Each pass of the worker's loop obeys a pause
 * or waits for a data block, files the A-scans by position, checks for a stall and decides whether
 * to post a refresh. CopyAscan stores the samples and PaintColumns turns runs of them into pixels,
 * both under the view's lock. EncodeRefresh packs the changed columns and the position into a
 * message that DecodeRefresh unpacks.
 */
#include "TofdAcquisition.h"

#include "TofdImageRules.h"

#include "outside/corvat/CUTTofd.h"
#include "outside/quibo/CMotor.h"
#include "outside/quibo/CQuibo.h"
#include "outside/widgora/CMfcThreadComm.h"
#include "shell/CMtrStallHandler.h"
#include "shell/VaxoMessages.h"

#include <QString>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <memory>

namespace {

constexpr int kRecordLimit = 100000;
constexpr DWORD kRefreshMs = 500;
constexpr int kPauseMs = 100;
constexpr int kWaitMs = 1000;
constexpr int kReverseWaitMs = 100;

static_assert(sizeof(WPARAM) >= 8 && sizeof(LPARAM) >= 8, "the refresh message packs two 32-bit values");
constexpr LPARAM kReverseBit = LPARAM(1) << 32;
constexpr LPARAM kClearedBit = LPARAM(1) << 33;
constexpr LPARAM kColumnsBit = LPARAM(1) << 34;

} // namespace

TofdAcquisition::TofdAcquisition(std::recursive_mutex& lock) : m_Lock(lock) {}

TofdAcquisition::~TofdAcquisition() {
    Stop();
}

UINT TofdAcquisition::RefreshMessage() {
    static const UINT message = registerWindowMessage(QStringLiteral("Vaxo_TofdRefresh"));
    return message;
}

// The column bounds share wParam: first = 3 and end = 7 give 0x0000000700000003. The position
// travels as its bit pattern, so it arrives without rounding and a negative one leaves the flag
// bits alone.
void TofdAcquisition::EncodeRefresh(const TofdRefresh& r, WPARAM& wParam, LPARAM& lParam) {
    wParam = r.hasColumns ? (WPARAM(uint32_t(r.first)) | (WPARAM(uint32_t(r.end)) << 32)) : 0;
    uint32_t bits = 0;
    std::memcpy(&bits, &r.position, sizeof bits);
    lParam = LPARAM(bits) | (r.reverse ? kReverseBit : 0) | (r.reverseCleared ? kClearedBit : 0) |
             (r.hasColumns ? kColumnsBit : 0);
}

TofdRefresh TofdAcquisition::DecodeRefresh(WPARAM wParam, LPARAM lParam) {
    TofdRefresh r;
    r.hasColumns = (lParam & kColumnsBit) != 0;
    if (r.hasColumns) {
        r.first = int(uint32_t(wParam & 0xFFFFFFFFu));
        r.end = int(uint32_t(wParam >> 32));
    }
    const uint32_t bits = uint32_t(uintptr_t(lParam) & 0xFFFFFFFFu);
    std::memcpy(&r.position, &bits, sizeof bits);
    r.reverse = (lParam & kReverseBit) != 0;
    r.reverseCleared = (lParam & kClearedBit) != 0;
    return r;
}

int TofdAcquisition::PositionToIndex(float p, float start, float step) {
    if (step == 0.0f)
        return 0;
    // With start 10 and step 0.5, p = 11.2 gives 2.9 and so index 2. Truncation makes index 0
    // reach further back: 9.3 gives -0.9 and still 0, while 9.2 gives -1.1 and so -1, which the
    // worker treats as reverse.
    const float x = (0.5f * step + p - start) / step;
    if (!std::isfinite(x))
        return x < 0.0f ? -1 : 0x7FFFFFFF;
    // Converting a float outside the int range is undefined, so both ends are cut off first;
    // 2147483520 is the largest float below 2 to the 31st.
    if (x <= -2147483520.0f)
        return -2147483647;
    if (x >= 2147483520.0f)
        return 0x7FFFFFFF;
    return int(x);
}

int TofdAcquisition::CopyAscan(const BYTE* payload, int payloadSize, int8_t* ascan, int N, BYTE* pixels,
                               int stride, int index) {
    int count = 0;
    if (payload && payloadSize >= 4) {
        int32_t n = 0;
        std::memcpy(&n, payload, sizeof n);
        // The stated count is bounded by both buffers: n = 300 in a payload of 260 bytes with N =
        // 512 copies 256 samples, and the other 256 become 0. A negative count copies none.
        count = std::clamp<int64_t>(n, 0, std::min<int64_t>(N, payloadSize - 4));
        std::memcpy(ascan, payload + 4, size_t(count));
    }
    if (count < N)
        std::memset(ascan + count, 0, size_t(N - count));
    if (pixels) {
        BYTE* px = pixels + index;
        for (int j = 0; j < N; ++j, px += stride)
            *px = tofdimage::sampleIndex(ascan[j]);
    }
    return count;
}

void TofdAcquisition::PaintColumns(const int8_t* samples, int first, int end, int N, BYTE* pixels, int stride) {
    if (end > first && pixels)
        tofdimage::buildImage(samples + int64_t(first) * N, end - first, N, pixels + first, stride);
}

BOOL TofdAcquisition::Start(const Config& config) {
    // A worker that has ended by itself still counts as joinable, so Stop has to come before the
    // next Start.
    if (m_thread.joinable() || !config.hw || !config.record || !config.record->m_pData ||
        config.record->m_NumAscans <= 0 || config.record->m_NumSamples <= 0)
        return FALSE;
    if (config.pixels && config.stride < config.record->m_NumAscans)
        return FALSE;
    m_cfg = config;
    m_painted.assign(size_t(config.record->m_NumAscans), 0);
    if (!m_cfg.ticks)
        m_cfg.ticks = &CMtrStallHandler::SystemTicks;
    m_gate.Arm();
    m_bPause = 0; // cleared here, so a pause asked for before the release holds
    m_thread = std::thread([this] { ScanThread(); });
    return TRUE;
}

void TofdAcquisition::Release() {
    m_gate.Release();
}

void TofdAcquisition::SetStop() {
    m_gate.SetStop();
}

void TofdAcquisition::SetPause(bool pause) {
    m_bPause = pause ? 1 : 0;
}

void TofdAcquisition::Stop() {
    if (!m_thread.joinable())
        return;
    // The request goes first: a worker woken by the event then finds it set and skips the read.
    SetStop();
    // A worker waiting for data leaves its wait at once.
    if (m_cfg.hw && m_cfg.hw->GetDataEvent())
        m_cfg.hw->GetDataEvent()->set();
    m_thread.join();
}

bool TofdAcquisition::sleepUnlessStopped(int ms) {
    return m_gate.SleepUnlessStopped(ms);
}

void TofdAcquisition::refresh(int index, float position) {
    std::lock_guard<std::recursive_mutex> lock(m_Lock);
    m_bGotData = false;
    TofdRefresh r;
    r.position = position;
    if (index >= 0) {
        // The range is empty while the lowest column is above the highest, as after the reset to M
        // and 0. A reverse refresh leaves it alone, so columns written earlier go out with the
        // next forward one.
        if (m_nLowest <= m_nHighest) {
            r.hasColumns = true;
            r.first = m_nLowest;
            r.end = m_nHighest + 1;
        }
        m_nLowest = m_cfg.record->m_NumAscans;
        m_nHighest = 0;
        r.reverseCleared = m_bReverseShown;
        m_bReverseShown = false;
    } else {
        r.reverse = true;
        m_bReverseShown = true;
    }
    WPARAM w = 0;
    LPARAM l = 0;
    EncodeRefresh(r, w, l);
    postMessage(m_cfg.target, RefreshMessage(), w, l);
    // Pane 1 of the scanning set.
    if (m_cfg.status && m_bViewActive)
        m_cfg.status->SetStatusBarText(1, QString::asprintf("Scan Position: %1.1f", double(position)));
}

unsigned TofdAcquisition::ScanThread() {
    CQuibo* hw = m_cfg.hw;
    CMotor* motor = m_cfg.motor;
    const tofdscan::TofdScanPlan& plan = m_cfg.plan;
    const int motorAxis = m_cfg.motorAxis;
    const bool useMotor = motorAxis != -1 && motor;
    const bool simulate = plan.IsSimulated();
    const float start = plan.start, step = plan.step;
    const float perMm = plan.countsPerMm != 0.0f ? plan.countsPerMm : 1.0f;
    if (m_cfg.stall) {
        m_cfg.stall->Init(m_cfg.context, motor);
        if (motorAxis != -1)
            m_cfg.stall->ArmAxis(motorAxis);
    }
    // The view releases the worker after its first layout; a stop ends the wait too.
    m_gate.WaitForRelease();
    CUTTofd* record = m_cfg.record;
    const int N = record->m_NumSamples, M = record->m_NumAscans;
    // The hardware counts as running already, so the first pass goes straight to the data, or
    // pauses the hardware if a pause was asked for before the release.
    m_bRunning = 1;
    DWORD lastTick = m_cfg.ticks();
    int index = 0;
    int counter = 0;
    float p = 0.0f;
    LONG lastRaw = 0;
    m_nLowest = M;
    m_nHighest = 0;
    m_bGotData = false;
    m_bReverseShown = false;

    for (;;) {
        if (m_gate.IsStopping())
            break;
        if (m_bPause) {
            {
                std::lock_guard<std::recursive_mutex> lock(m_Lock);
                // The flag makes the pause a one-time act: later passes only sleep, 100 ms at a
                // time, until the pause is lifted or a stop comes.
                if (m_bRunning) {
                    hw->Pause();
                    m_bRunning = 0;
                    if (useMotor)
                        motor->Stop(motorAxis);
                }
            }
            sleepUnlessStopped(kPauseMs);
            continue;
        }
        if (!m_bRunning) {
            {
                std::lock_guard<std::recursive_mutex> lock(m_Lock);
                hw->Start(-1, -1, 1);
                m_bRunning = 1;
                if (useMotor)
                    motor->Goto(motorAxis, m_cfg.motorTarget);
            }
            sleepUnlessStopped(kPauseMs);
            continue;
        }

        bool read = false;
        bool ready = true;
        // The wait is shorter behind the start because each such pass posts a refresh: without
        // data the shown position follows about ten times a second. A timeout leaves read false,
        // which leads to the encoder query below.
        if (QuiboEvent* event = hw->GetDataEvent())
            ready = event->wait(index < 0 ? kReverseWaitMs : kWaitMs);
        if (ready && !m_gate.IsStopping()) {
            std::lock_guard<std::recursive_mutex> lock(m_Lock);
            CQuiboBlock* raw = nullptr;
            if (hw->ReadBlock(&raw, kRecordLimit) && raw) {
                std::unique_ptr<CQuiboBlock> block(raw);
                read = true;
                m_bGotData = true;
                // The image columns of consecutive A-scans are painted together, row by row, once
                // their samples are in: one column at a time would touch one cache line per sample,
                // and a slow scan brings many A-scans for each column.
                int runFirst = 0, runEnd = 0;
                auto paintRun = [&] {
                    PaintColumns(record->m_pData, runFirst, runEnd, N, m_cfg.pixels, m_cfg.stride);
                    runFirst = runEnd = 0;
                };
                short channel = 0;
                int second = 0;
                BYTE* payload = nullptr;
                LONG counts[QUIBO_MAX_ENCODERS] = {};
                int type;
                while ((type = block->GetNextRecord(&channel, &second, &payload, counts)) != QUIBO_REC_END) {
                    // In a simulation the position comes from counting records: with start 10 and
                    // step 0.5 the fifth one is index 4 at 12 mm. Records of other types advance
                    // the counter too.
                    if (simulate) {
                        index = counter;
                        p = float(counter) * step + start;
                        ++counter;
                    } else {
                        lastRaw = counts[0];
                        p = float(counts[0]) / perMm;
                        index = PositionToIndex(p, start, step);
                    }
                    if (type == QUIBO_REC_ASCAN && index >= 0) {
                        if (index < M) {
                            // An A-scan inside the run replaces its column's samples, which the run
                            // paints when it ends; the next column extends it; any other starts anew.
                            if (runEnd == runFirst || index < runFirst || index > runEnd) {
                                // Columns 5, 5, 6, 7, 3 make a run of 5 to 7, painted when 3
                                // arrives, and then a run holding 3 alone.
                                paintRun();
                                runFirst = index;
                                runEnd = index + 1;
                            } else if (index == runEnd) {
                                runEnd = index + 1;
                            }
                            CopyAscan(payload, block->GetPayloadSize(), record->m_pData + int64_t(index) * N,
                                      N, nullptr, m_cfg.stride, index);
                            if (m_cfg.pixels)
                                m_painted[size_t(index)] = 1;
                            // The range spans everything between its extremes: writing columns 2
                            // and 9 reports 2 to 9, with the ones between included.
                            m_nLowest = std::min(m_nLowest, index);
                            m_nHighest = std::max(m_nHighest, index);
                        } else {
                            SetStop(); // the scan has passed its end
                        }
                    }
                    if (m_gate.IsStopping())
                        break;
                }
                // The last run has no following A-scan to end it, and a stop can leave the loop
                // early, so it is painted here.
                paintRun();
            }
        }
        // Without a block the probe can still have moved, so the encoder gives the position; this
        // also ends a scan that passes its last column without data. A failed query keeps the last
        // position.
        if (!read && !simulate) {
            LONG c = 0;
            if (hw->GetEncoder(plan.encoder, &c)) {
                lastRaw = c;
                p = float(c) / perMm;
                index = PositionToIndex(p, start, step);
                if (index >= M)
                    SetStop();
            }
        }

        if (motorAxis != -1 && m_cfg.stall && m_cfg.stall->CheckStall(motorAxis, lastRaw)) {
            if (motor) {
                std::lock_guard<std::recursive_mutex> lock(m_Lock);
                motor->Stop(motorAxis);
            }
            m_bPause = 1;
            postMessage(m_cfg.target, vaxomsg::TofdStall, WPARAM(motorAxis), 0);
        }

        // The elapsed time is an unsigned difference, so it survives the wrap of the tick: from
        // 0xFFFFFF00 to 0x00000100 is 512 ms.
        const DWORD t = m_cfg.ticks();
        bool due = false;
        if (index < 0) {
            due = true;
            lastTick = t;
        } else if (DWORD(t - lastTick) >= kRefreshMs) {
            lastTick = t;
            due = m_bGotData;
        } else {
            // When a real scan's data pauses, columns not yet shown go out at once instead of
            // waiting for the 500 ms to pass.
            due = !read && !simulate && m_bGotData;
        }
        if (due)
            refresh(index, p);
    }

    {
        std::lock_guard<std::recursive_mutex> lock(m_Lock);
        hw->Disarm();
    }
    if (useMotor) {
        std::lock_guard<std::recursive_mutex> lock(m_Lock);
        motor->Stop(motorAxis);
    }
    m_bRunning = 0;
    postMessage(m_cfg.target, vaxomsg::TofdTerm, 0, 0);
    return 0;
}
