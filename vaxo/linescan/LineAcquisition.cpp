/*
 * Runs a line scan on a worker thread: it reads blocks of records from the hardware, turns encoder
 * counts, sensor angles or a simulated counter into a row index, and writes waveforms and peaks
 * into the document's stores and the plots. Start launches the worker, which waits for Release
 * before it reads data; Stop asks it to end and joins it. Records, plots and hardware commands are
 * handled under the view's lock, and progress reaches the view as posted messages carrying the
 * range of changed rows. Pause and stop are shared atomics that the worker polls between steps.
 */
#include "LineAcquisition.h"

#include "linescan/CLineBasePlot.h"
#include "linescan/CLineDoc.h"
#include "tofd/TofdAcquisition.h"

#include "outside/corvat/CUTContext.h"
#include "outside/corvat/CUTTofd.h"
#include "outside/quibo/CMotor.h"
#include "outside/quibo/CQuibo.h"
#include "outside/widgora/CMfcThreadComm.h"
#include "setora/devices/BNO055.h"
#include "shell/CMtrStallHandler.h"
#include "shell/VaxoMessages.h"

#include <QString>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

constexpr int kRecordLimit = 10000000;
constexpr int kImuRecordLimit = 100;
// Records written under one hold of the view's lock.
constexpr int kBatch = 1024;
constexpr DWORD kRefreshMs = 500;
constexpr int kPauseMs = 100;
constexpr int kWaitMs = 1000;
constexpr int kShortWaitMs = 100;

// Copied with memcpy because a payload need not be aligned for a 16-bit read.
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

LineAcquisition::LineAcquisition(std::recursive_mutex& lock, std::atomic<int>& pause, std::atomic<int>& stop)
    : m_Lock(lock), m_bPause(pause), m_nStop(stop) {}

LineAcquisition::~LineAcquisition() {
    Stop();
}

// The static is initialised once even if two threads arrive together, so the sender and the
// receiver use the same message id.
UINT LineAcquisition::RefreshMessage() {
    static const UINT message = registerWindowMessage(QStringLiteral("Vaxo_LineRefresh"));
    return message;
}

void LineAcquisition::EncodeRefresh(const LineRefresh& r, WPARAM& wParam, LPARAM& lParam) {
    TofdAcquisition::EncodeRefresh(r, wParam, lParam);
}

LineRefresh LineAcquisition::DecodeRefresh(WPARAM wParam, LPARAM lParam) {
    return TofdAcquisition::DecodeRefresh(wParam, lParam);
}

// Picks a channel whose gate 1 has display mode 0 or 1: the last channel if it qualifies,
// otherwise the lowest that does, and 0 if none does. With four channels of which 2 and 3 qualify
// the result is 2; if 4 qualifies as well it is 4.
int LineAcquisition::CountingChannel(CUTContext& context) {
    const int n = context.GetNumChannels();
    int lowest = 0;
    for (int ch = 1; ch <= n; ++ch) {
        const UTFn7* c = context.GetChannel(ch);
        const CUTGate* g = c ? c->GetGate(1) : nullptr;
        if (!g || (g->GetDisplayMode() != 0 && g->GetDisplayMode() != 1))
            continue;
        if (ch == n)
            return n;
        if (!lowest)
            lowest = ch;
    }
    return lowest;
}

BOOL LineAcquisition::Start(const Config& config) {
    // A worker that ended by itself is still joinable, so Stop must be called before the next
    // Start succeeds.
    if (m_thread.joinable() || !config.hw || !config.doc || !config.context)
        return FALSE;
    m_cfg = config;
    if (!m_cfg.ticks)
        m_cfg.ticks = &CMtrStallHandler::SystemTicks;
    for (auto& list : m_ByChannel)
        list.clear();
    // Every signed 8-bit id gets its list of plots, stored under its unsigned value: id -1 lands
    // in slot 255. The worker can then find the plots of a record without asking each one.
    for (int id = -128; id < 128; ++id)
        for (CLineBasePlot* plot : m_cfg.plots)
            if (plot->IsChannel(id))
                m_ByChannel[uint8_t(id)].push_back(plot);
    // Reset before the thread exists, since a stop left from the last run would end the new one at
    // once.
    m_nStop = 0;
    m_bReleased = 0;
    m_nRowsReached = 0;
    m_thread = std::thread([this] { ScanThread(); });
    return TRUE;
}

void LineAcquisition::Release() {
    {
        // Setting the flag under the mutex keeps it from slipping in between the worker's test and
        // its sleep, where the notification would be lost.
        std::lock_guard<std::mutex> g(m_wakeMutex);
        m_bReleased = 1;
    }
    m_wake.notify_all();
}

// The stop flag is set without m_wakeMutex. Taking and dropping the mutex makes sure that a worker
// which has just tested the flag is already asleep when the notification comes.
void LineAcquisition::Wake() {
    { std::lock_guard<std::mutex> g(m_wakeMutex); }
    m_wake.notify_all();
    // The worker may be waiting for data and not on m_wake, so a stop has to signal that event
    // too.
    if (m_cfg.hw && m_cfg.hw->GetDataEvent() && stopping())
        m_cfg.hw->GetDataEvent()->set();
}

// Changes only 0 to 1. A stop value already set, such as the 2 that ScanThread tests at its end,
// stays as it is.
void LineAcquisition::requestStop() {
    int expected = 0;
    m_nStop.compare_exchange_strong(expected, 1);
}

// Do not call this with m_Lock held: the worker takes that lock on its way out, and the join would
// never return.
void LineAcquisition::Stop() {
    if (!m_thread.joinable())
        return;
    requestStop();
    Wake();
    m_thread.join();
}

// Returns true if the sleep was cut short by a stop. A wake-up for another reason goes back to
// sleep for the rest of the time.
bool LineAcquisition::sleepUnlessStopped(int ms) {
    std::unique_lock<std::mutex> g(m_wakeMutex);
    return m_wake.wait_for(g, std::chrono::milliseconds(ms), [this] { return stopping(); });
}

// Keeps the inclusive range of rows touched since the last refresh; lowest above highest means
// that none was.
void LineAcquisition::widen(int row) {
    m_nLowest = std::min(m_nLowest, row);
    m_nHighest = std::max(m_nHighest, row);
}

// Empties a row when the scan enters it, so that a second pass replaces the old data and does not
// add to it. m_nLastCleared limits this to once per visit: going 5, 6, 5 clears row 5 twice, while
// more records at 5 leave it alone.
void LineAcquisition::overwrite(int index) {
    if (!m_bOverwrite || index == m_nLastCleared)
        return;
    m_nLastCleared = index;
    if (index < 0 || index >= m_cfg.plan.positions)
        return;
    UTFn4* store = m_cfg.doc->GetPeaks();
    for (CLineBasePlot* plot : m_cfg.plots) {
        if (plot->m_Channel <= 0)
            continue;
        const int row = plot->m_RowOffset + index;
        if (UTFn3* hits = store->Get(row))
            hits->FilterChan(plot->m_Channel);
        plot->ClearRow(row);
        widen(row);
    }
}

void LineAcquisition::refresh(int index, float position) {
    std::lock_guard<std::recursive_mutex> lock(m_Lock);
    m_bDirty = false;
    LineRefresh r;
    r.position = position;
    // The message carries an exclusive end: rows 12 to 15 go out as first 12, end 16.
    if (m_nLowest <= m_nHighest) {
        m_nRowsReached = std::max(m_nRowsReached, m_nHighest);
        if (index >= 0) {
            r.hasColumns = true;
            r.first = m_nLowest;
            r.end = m_nHighest + 1;
        }
    }
    // The range is emptied only when it has been sent. In reverse, with a negative index, it is
    // kept and goes out with the next forward refresh.
    if (index >= 0) {
        m_nLowest = 0x7FFFFFFF;
        m_nHighest = -1;
        r.reverseCleared = m_bReverseShown;
        m_bReverseShown = false;
    } else {
        r.reverse = true;
        m_bReverseShown = m_cfg.imu == nullptr;
    }
    WPARAM w = 0;
    LPARAM l = 0;
    EncodeRefresh(r, w, l);
    postMessage(m_cfg.target, RefreshMessage(), w, l);
    if (m_cfg.status && m_bViewActive)
        m_cfg.status->SetStatusBarText(2, QString::asprintf("Scan Position: %1.1f", double(position)));
}

void LineAcquisition::ImuThread() {
    while (!stopping()) {
        float angles[3] = {0.0f, 0.0f, 0.0f};
        if (m_cfg.imu->GetInclinometer(angles[0], angles[1], angles[2]) == 0) {
            const int axis = m_ImuAxis.load();
            if (axis >= 0 && axis < 3) {
                // Sensor angles become whole counts of a fortieth: 12.34 gives 493.6 and is cut to
                // 493. The clamp comes before the conversion because a double outside the int
                // range has no defined result.
                const double v = std::trunc(double(angles[axis]) * 10.0 * 4.0);
                m_ImuPosition = int(std::clamp(v, -2147483647.0, 2147483647.0));
                // Set after the position, so whoever sees the flag finds a reading there.
                m_bImuRunning = 1;
            }
        }
        std::this_thread::yield();
    }
}

// The worker's whole life: prepare the sensor and stall handling, wait for the release, then loop
// until stopped. Each pass handles pause and resume, reads at most one block, falls back to the
// encoder if no plot was reached, checks for a stall and decides on a refresh. index, position and
// counts carry over from pass to pass.
unsigned LineAcquisition::ScanThread() {
    CQuibo* hw = m_cfg.hw;
    CMotor* motor = m_cfg.motor;
    CLineDoc* doc = m_cfg.doc;
    CUTContext* context = m_cfg.context;
    LineScanPlan& plan = m_cfg.plan;
    const int motorAxis = m_cfg.motorAxis;
    const bool useMotor = motorAxis >= 0 && motor;
    const bool imu = m_cfg.imu != nullptr;
    const float start = plan.start, step = plan.step;
    // qpu is a divisor below, so a zero is replaced by 1.
    float qpu = plan.qpu != 0.0f ? plan.qpu : 1.0f;
    m_ImuAxis = plan.encoder;
    if (imu)
        m_imuThread = std::thread([this] { ImuThread(); });
    if (m_cfg.stall) {
        m_cfg.stall->Init(context, motor);
        if (motorAxis >= 0)
            m_cfg.stall->ArmAxis(motorAxis);
    }
    {
        // The view releases the worker once it is laid out; a stop ends the wait too.
        std::unique_lock<std::mutex> g(m_wakeMutex);
        m_wake.wait(g, [this] { return m_bReleased.load() != 0 || stopping(); });
    }
    m_bPause = 0;
    m_bRunning = 1;
    DWORD lastTick = m_cfg.ticks();
    int index = 0, counter = 0;
    float position = start;
    LONG counts = 0;
    m_nLowest = 0x7FFFFFFF;
    m_nHighest = -1;
    // No real index, so the first row entered is also cleared.
    m_nLastCleared = -999;
    m_bDirty = false;
    m_bReverseShown = false;
    // Simulation without a counting channel: N firings share a row, so with 4 channels counters 0
    // to 3 give index 0 and 4 gives index 1.
    const int N = std::max(plan.channels, 1);

    // Sets counts, position and index together so they never disagree; counts is also what the
    // stall check looks at. 500 counts at 100 per unit are position 5.0.
    auto positionFromCounts = [&](LONG c) {
        counts = c;
        position = float(c) / qpu;
        index = TofdAcquisition::PositionToIndex(position, start, step);
    };
    auto currentCounts = [&]() -> LONG {
        if (m_bImuRunning)
            return m_ImuPosition.load();
        // Starts from the last counts, so an encoder read that writes nothing leaves the scan
        // where it was.
        LONG c = counts;
        hw->GetEncoder(m_ImuAxis.load(), &c);
        return c;
    };

    while (!stopping()) {
        // m_bPause is the wish and m_bRunning the state of the hardware. Comparing them sends the
        // pause and resume commands once per change, while the loop keeps sleeping in short steps.
        if (m_bPause) {
            {
                std::lock_guard<std::recursive_mutex> lock(m_Lock);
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

        bool read = false, reached = false;
        bool ready = true;
        // Without an event the block is read straight away. The wait is shorter in reverse and
        // with the sensor, where the position has to be followed even if no data arrives.
        if (QuiboEvent* event = hw->GetDataEvent())
            ready = event->wait(index < 0 || imu ? kShortWaitMs : kWaitMs);
        CQuiboBlock* raw = nullptr;
        if (ready && !stopping() && hw->ReadBlock(&raw, imu ? kImuRecordLimit : kRecordLimit) && raw) {
            std::unique_ptr<CQuiboBlock> block(raw);
            read = true;
            m_bDirty = true;
            short channel = 0;
            int sub = 0;
            BYTE* payload = nullptr;
            const BYTE* previous = nullptr;
            LONG recordCounts[QUIBO_MAX_ENCODERS] = {};
            bool referenced = false;
            uint16_t referenceTime = 0;
            UTFn2 peak{};
            int type;
            int batch = 0;
            std::unique_lock<std::recursive_mutex> lock(m_Lock);
            while ((type = block->GetNextRecord(&channel, &sub, &payload, recordCounts)) != QUIBO_REC_END) {
                if (++batch >= kBatch) {
                    // Let the user-interface thread draw between batches.
                    batch = 0;
                    lock.unlock();
                    lock.lock();
                }
                const int size = block->GetPayloadSize();
                const int8_t id = int8_t(channel & 0xFF);
                // Records whose payloads lie within 8 bytes of each other belong to one firing. A
                // larger distance starts a new one, and only then are the position and the
                // reference time renewed.
                const bool firing = !previous || std::llabs(payload - previous) > 8;
                previous = payload;
                if (firing) {
                    referenced = false;
                    if (!plan.simulate) {
                        positionFromCounts(m_bImuRunning ? m_ImuPosition.load()
                                           : imu         ? currentCounts()
                                                         : recordCounts[0]);
                    } else if (!plan.countingChannel) {
                        index = counter / N;
                        ++counter;
                        position = float(index) * step + start;
                    } else if (type == QUIBO_REC_ASCAN && channel == plan.countingChannel) {
                        // Only an A-scan of the counting channel moves the index on; records of
                        // other channels stay on the row it last gave.
                        index = counter++;
                        position = float(index) * step + start;
                    }
                    // Has to run before the firing's data is stored, or it would wipe what was
                    // just written.
                    overwrite(index);
                    const LineChannel* t = doc->Channel(id);
                    if (t && t->m_DisplayMode == 5) {
                        // The reference echo of the firing: only its time is kept.
                        referenced = true;
                        referenceTime = (payload && size >= 6) ? readU16(payload + 4) : 0;
                        continue;
                    }
                }
                if (type == QUIBO_REC_ASCAN && index >= 0) {
                    // The first index past the plan ends the scan and its data is not stored.
                    if (index >= plan.positions) {
                        requestStop();
                    } else {
                        UTFn7* ch = context->GetChannel(channel);
                        CUTTofd* tofd = ch ? ch->GetTofdInfo() : nullptr;
                        for (CLineBasePlot* plot : m_ByChannel[uint8_t(id)]) {
                            const int row = plot->m_RowOffset + index;
                            if (ch)
                                reached = true;
                            // The waveform is copied only if the record has this row. The row is
                            // widened to 64 bits first, as the product with the sample count can
                            // exceed an int.
                            if (tofd && tofd->m_pData && row >= 0 && row < tofd->m_NumAscans) {
                                TofdAcquisition::CopyAscan(payload, size,
                                                           tofd->m_pData + int64_t(row) * tofd->m_NumSamples,
                                                           tofd->m_NumSamples, nullptr, 0, 0);
                                if (sub < 9)
                                    plot->InvalidateRow(row);
                            }
                            widen(row);
                        }
                    }
                } else if ((type == QUIBO_REC_PEAK || type == QUIBO_REC_LOST) && index >= 0) {
                    if (index >= plan.positions) {
                        requestStop();
                    } else if (payload && size >= 6) {
                        peak = UTFn2{};
                        peak.m_ChannelID = id;
                        // The sign is dropped, so -100 and 100 give the same amplitude. Widening
                        // to int first keeps abs defined for -32768.
                        peak.m_Amplitude = uint8_t(std::abs(int(readI16(payload))) & 0xFF);
                        uint16_t time = readU16(payload + 4);
                        // The cast keeps the difference right when the counter wraps: time 20
                        // after a reference of 65530 gives 26.
                        if (referenced)
                            time = uint16_t(time - referenceTime);
                        peak.m_Time = time;
                        peak.m_ScanY = position;
                        peak.m_Flags = type == QUIBO_REC_PEAK ? PEAK_HIT : PEAK_NOSIGNAL;
                        if (doc->TransformHit(&peak, TRUE)) {
                            const LineChannel* t = doc->Channel(id);
                            if (t && peak.m_Amplitude < t->m_Threshold)
                                peak.m_Flags |= PEAK_FILTERED;
                            // Hits below the threshold are stored too, with their flag set, but
                            // are not passed to the plots.
                            doc->GetPeaks()->Add(peak);
                            if (!(peak.m_Flags & PEAK_FILTERED)) {
                                for (CLineBasePlot* plot : m_ByChannel[uint8_t(id)]) {
                                    const int row = plot->m_RowOffset + index;
                                    reached = true;
                                    plot->AddHit(&peak, row);
                                    plot->InvalidateRow(row);
                                    widen(row);
                                }
                            }
                        }
                    }
                }
                if (stopping())
                    break;
            }
        }
        // Nothing reached a plot in this pass, so the position comes from the encoder or sensor
        // itself; this keeps the display moving and lets the end be noticed without data.
        if (!read || !reached) {
            if (!plan.simulate) {
                positionFromCounts(currentCounts());
                if (index >= plan.positions)
                    requestStop();
            } else if (!plan.countingChannel) {
                index = counter / N;
                ++counter;
                position = float(index) * step + start;
            }
            std::lock_guard<std::recursive_mutex> lock(m_Lock);
            overwrite(index);
        }

        if (motorAxis >= 0 && m_cfg.stall && m_cfg.stall->CheckStall(motorAxis, counts)) {
            if (motor) {
                std::lock_guard<std::recursive_mutex> lock(m_Lock);
                motor->Stop(motorAxis);
            }
            // The next pass sees the flag and pauses the acquisition hardware as well; the message
            // tells the view which axis stalled.
            m_bPause = 1;
            postMessage(m_cfg.target, vaxomsg::LineStall, WPARAM(motorAxis), 0);
        }

        const DWORD t = m_cfg.ticks();
        bool due = false;
        // In reverse every pass refreshes. Otherwise new data is sent once the interval is over,
        // or earlier in a real scan when a pass brings nothing for the plots, so the last rows do
        // not wait for the timer.
        if (index < 0) {
            due = true;
            // The unsigned difference survives a wrap of the tick counter: from 0xFFFFFF00 to
            // 0x100 is 512 ms.
            lastTick = t;
        } else if (DWORD(t - lastTick) >= kRefreshMs) {
            lastTick = t;
            due = m_bDirty;
        } else {
            due = !plan.simulate && !reached && m_bDirty;
        }
        if (!due)
            continue;
        refresh(index, position);
        if (index < 0 && imu) {
            // Reversed with the sensor: the axis direction flips and the scan restarts at its start.
            std::lock_guard<std::recursive_mutex> lock(m_Lock);
            hw->Disarm();
            if (UTFn6* axis = context->GetManip()->GetAxis(plan.manipAxis)) {
                axis->SetDirection(axis->GetDirection() < 0 ? 1 : -1);
                // Read again after the flip, since positionFromCounts divides by it; the encoder
                // is then preset to the counts of the start position.
                const float q = axis->RealToQp(1.0f);
                qpu = q != 0.0f ? q : 1.0f;
                context->GetScanInfo()->SetTriggerOnPosition(FALSE);
                hw->PresetEncoder(m_ImuAxis.load(), LONG(std::trunc(axis->RealToQp(start))));
            }
            index = 0;
            hw->ConfigureScan(context);
            hw->Start(-1, -1, 1);
        }
    }

    {
        std::lock_guard<std::recursive_mutex> lock(m_Lock);
        hw->Disarm();
    }
    if (m_nStop.load() != 2 && useMotor) {
        {
            std::lock_guard<std::recursive_mutex> lock(m_Lock);
            const UTFn6* axis = context->GetManip()->GetAxis(motorAxis);
            motor->Goto(motorAxis, axis ? LONG(std::trunc(axis->RealToQp(plan.end))) : 0);
        }
        sleepUnlessStopped(500);
    }
    if (useMotor) {
        std::lock_guard<std::recursive_mutex> lock(m_Lock);
        motor->Stop(motorAxis);
    }
    m_bRunning = 0;
    {
        std::lock_guard<std::recursive_mutex> lock(m_Lock);
        // Higher than any row, so the whole strip counts as reached once the scan is over.
        m_nRowsReached = 0x7FFFFFFF;
    }
    // The sensor thread leaves its loop on the same stop flag, so this join ends. It comes before
    // the flag is cleared, as that thread could set it again.
    if (m_imuThread.joinable())
        m_imuThread.join();
    m_bImuRunning = 0;
    // Posted last, when the loop is over and the hardware disarmed. The thread still has to be
    // joined through Stop.
    postMessage(m_cfg.target, vaxomsg::LineTerm, 0, 0);
    return 0;
}
