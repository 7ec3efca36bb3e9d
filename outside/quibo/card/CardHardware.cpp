/*
 * Sends a set-up to the card, then turns its display data into blocks for the scan. Configuring
 * builds a PodSetup, sends it channel by channel and arms the range; Start then runs a thread that
 * fires, decodes and queues until it is stopped or the card fails. ReadBlock takes records from
 * that queue, while ReadAscan and the encoder, LED and video calls talk to the card directly.
 * m_lock serialises the exchanges with the card and m_queueMutex guards the queue alone, so blocks
 * can be taken during a request. The reader takes m_lock on each pass, so it has to be joined
 * before a caller locks it.
 */
#include "CardHardware.h"

#include "CUTCaps.h"
#include "CUTContext.h"
#include "MirelRequests.h"
#include "PodBlock.h"
#include "PodCaps.h"
#include "PodWire.h"
#include "SimAxisTable.h"
#include "platform/MessageBox.h"

#include <algorithm>
#include <cmath>

namespace {
constexpr int CardAxes = 4; // GET_ENCODERS reports axes 0 to 3

// Both ends are inclusive: 2 and 5 arm four channels.
std::vector<uint8_t> rangePayload(int first, int last) {
    PodWriter w;
    w.i16(int16_t(first));
    w.i16(int16_t(last));
    return w.take();
}
} // namespace

CardHardware::CardHardware() {
    SetDataEvent(&m_dataEvent);
}

CardHardware::~CardHardware() {
    // The thread uses the members, and destroying a std::thread that is still joinable ends the
    // program.
    stopReader();
}

// Success also clears an earlier error, so GetError tells about the latest exchange that went
// through here.
BOOL CardHardware::result(bool ok) {
    SetError(ok ? 0 : m_link.error());
    return ok ? TRUE : FALSE;
}

BOOL CardHardware::fail(int code) {
    SetError(code);
    return FALSE;
}

bool CardHardware::open() {
    std::lock_guard lock(m_lock);
    std::vector<uint8_t> caps;
    // The capabilities are dropped; the request only proves that something answers behind the
    // opened link.
    return result(m_link.open() &&
                  m_link.request(IOCTL_VAXO_GET_CAPABILITIES, {}, &caps, CardCaps::BlockBytes));
}

bool CardHardware::isConnected() {
    std::lock_guard lock(m_lock);
    return m_link.isOpen();
}

// Brings the event in line with the queue. A wait clears the event even when several blocks are
// queued, so this has to run after each change of the queue.
void CardHardware::signal() {
    bool ready;
    {
        std::lock_guard q(m_queueMutex);
        ready = !m_queue.empty();
    }
    // A reader that stopped on a failure wakes the waiting scan, which then finds the error.
    if (ready || m_failed)
        m_dataEvent.set();
    else
        m_dataEvent.reset();
}

void CardHardware::clearQueue() {
    {
        std::lock_guard q(m_queueMutex);
        m_queue.clear();
        m_queuedBytes = 0;
    }
    // The reader may be waiting for room.
    m_roomFreed.notify_all();
}

// The new set-up is built and checked in a local, so one that is refused before the first request
// leaves m_setup and the card as they were; only the reader has been stopped by then.
BOOL CardHardware::configure(CUTContext* context, bool live) {
    if (!context)
        return FALSE;
    // Joined before m_lock is taken: the reader needs that lock to finish its pass, and a
    // recursive mutex does not help across threads.
    stopReader();
    std::lock_guard lock(m_lock);
    PodSetup setup;
    if (!PodSetup::fromContext(*context, live, setup))
        return fail(BadConfiguration);
    // The card makes 8-bit samples whatever the width it is sent; it counts encoders 0 and 1 in every
    // record.
    int lowest = PodLayout::MaxChannels, highest = -1;
    for (PodChannelConfig& c : setup.channels) {
        c.sampleBits = 8;
        setup.layout.channels[size_t(c.index)] = c.layout();
        lowest = std::min(lowest, c.index);
        highest = std::max(highest, c.index);
    }
    setup.layout.encoderMask = 0x3;
    // Gaps count too, because they are sent as empty channels: with 2 and 5 configured, the
    // records of 3 and 4 are in the sum. Without channels highest stays -1 and the loops do not
    // run.
    size_t bytes = 0;
    for (int i = lowest; i <= highest; ++i)
        bytes += PodDecoder::cardRecordBytes(setup.layout.channels[size_t(i)]);
    if (bytes > UtBufferBytes)
        return fail(BadConfiguration);

    if (m_live && !m_link.request(IOCTL_VAXO_STOP_UT, {}))
        return result(false);
    m_live = false;
    m_armed = false;
    // Blocks still queued were decoded with the old layout.
    clearQueue();
    // Channels between the configured ones are sent without gates, so the card's records of the
    // range are all known.
    for (int i = std::max(lowest, 0); i <= highest; ++i) {
        const auto it = std::find_if(setup.channels.begin(), setup.channels.end(),
                                     [i](const PodChannelConfig& c) { return c.index == i; });
        PodChannelConfig empty;
        empty.index = i;
        // A gate with a negative start is stored all the same; the scan sees its data as it is.
        if (!m_link.request(IOCTL_VAXO_CHAN_CONFIG,
                            it != setup.channels.end() ? it->encode() : empty.encode(), nullptr, 0,
                            MIREL_STATUS_NEGATIVE_GATE))
            return result(false);
    }
    PodWriter enc;
    enc.u32(0);
    enc.u32(setup.encoderInvert);
    if (!m_link.request(IOCTL_VAXO_ENCODER_CONFIG, enc.bytes()) ||
        !m_link.request(IOCTL_VAXO_SCAN_CONFIG, setup.scanConfig))
        return result(false);
    // Kept only when the card has taken every request. After a failure above, m_live is false and
    // ReadAscan answers NotArmed.
    m_setup = std::move(setup);
    m_lowest = lowest;
    m_highest = highest;
    m_needsConfigure = false;
    // A set-up without channels succeeds but arms nothing; Start then refuses it.
    return result(highest < 0 || arm(lowest, highest));
}

// Needs m_lock held. A negative end stands for the configured one: with channels 2 to 5
// configured, -1, -1 arms 2 to 5, and 3, 9 arms 3 to 5, a count of 3.
bool CardHardware::arm(int first, int last) {
    first = std::max(first < 0 ? m_lowest : first, 0);
    last = last < 0 ? m_highest : std::min(last, m_highest);
    if (!m_link.request(IOCTL_VAXO_START_UT, rangePayload(first, last)))
        return false;
    m_first = first;
    m_count = std::max(last - first + 1, 0);
    // fire asks the card for this number of bytes, so it has to be recomputed whenever the range
    // or the layout changes.
    m_rangeBytes = 0;
    for (int i = first; i <= last; ++i)
        m_rangeBytes += PodDecoder::cardRecordBytes(m_setup.layout.channels[size_t(i)]);
    m_live = true;
    return true;
}

BOOL CardHardware::Configure(CUTContext* context) {
    return configure(context, true);
}
// The flag only changes what PodSetup::fromContext builds; the card is configured and armed the
// same way for a scan and for the live A-scan.
BOOL CardHardware::ConfigureScan(CUTContext* context) {
    return configure(context, false);
}
BOOL CardHardware::Prepare(CUTContext* context) {
    return configure(context, true);
}

BOOL CardHardware::FillCaps(CUTCaps* caps) {
    std::lock_guard lock(m_lock);
    std::vector<uint8_t> block;
    UTCAPS record;
    if (!caps || !result(m_link.request(IOCTL_VAXO_GET_CAPABILITIES, {}, &block, CardCaps::BlockBytes)) ||
        !CardCaps::toUtcaps(block.data(), block.size(), record))
        return FALSE;
    caps->Set(record);
    return TRUE;
}

// Needs m_lock held, as m_display and m_known are shared. With records given, the whole range is
// decoded and traceChannel is ignored; with null, trace must be valid and gets one channel. True
// with nothing filled in means that the card did not fire.
bool CardHardware::fire(PodRecordSet* records, int traceChannel, std::vector<uint8_t>* trace) {
    if (!m_link.display(m_rangeBytes, m_display))
        return false;
    if (m_display.empty())
        return true; // the card did not fire
    const bool ok = records
                        ? PodDecoder::decodeCardRecords(m_display.data(), m_display.size(), m_first, m_count,
                                                        m_setup.layout, m_known, m_sequence, *records)
                        : PodDecoder::decodeCardTrace(m_display.data(), m_display.size(), m_first, m_count,
                                                      m_setup.layout, traceChannel, *trace);
    // A trace that does not decode is no card failure; ReadAscan goes by whether samples came out.
    if (!ok && records) {
        SetError(CardLink::BadReply);
        return false;
    }
    return true;
}

// Makes its own display request instead of using the queue, so it also works while no reader runs,
// and takes its turn with a running one through m_lock.
BOOL CardHardware::ReadAscan(int channel, QuiboTrace& trace) {
    trace.clear();
    std::lock_guard lock(m_lock);
    if (!m_live)
        return fail(NotArmed);
    std::vector<uint8_t> samples;
    if (!result(fire(nullptr, channel, &samples)) || samples.empty())
        return FALSE;
    // The bytes are reinterpreted as signed: 200 becomes -56.
    trace.assign(samples.begin(), samples.end());
    return TRUE;
}

BOOL CardHardware::ReadBlock(CQuiboBlock** block, int recordLimit) {
    if (!block)
        return FALSE;
    *block = nullptr;
    PodBlockData out;
    {
        std::lock_guard q(m_queueMutex);
        if (!takeRecords(m_queue, m_queuedBytes, recordLimit, out))
            return FALSE;
    }
    m_roomFreed.notify_all();
    // The scan's wait has cleared the event, so it is set again while blocks remain.
    signal();
    *block = new PodBlock(std::move(out));
    return TRUE;
}

// Nothing has to be requested: ReadAscan fires by itself and the reader keeps going, so only the
// connection counts.
BOOL CardHardware::RequestNext() {
    return isConnected() ? TRUE : FALSE;
}

BOOL CardHardware::GetEncoders(DWORD mask, LONG* counts) {
    if (!counts)
        return FALSE;
    std::array<int32_t, 8> all{};
    {
        std::lock_guard lock(m_lock);
        std::vector<uint8_t> reply;
        if (!result(m_link.request(IOCTL_VAXO_GET_ENCODERS, {}, &reply, 4 + 4 * 8)))
            return FALSE;
        PodReader r(reply.data(), reply.size());
        const uint16_t n = r.u16();
        r.u16();
        // The reply is a 16-bit count, two unused bytes and 32-bit counts; four axes need 16 bytes
        // after the header. Axes beyond the fourth are accepted but not read.
        if (n < CardAxes || n > 8 || r.left() < size_t(4 * n))
            return fail(CardLink::BadReply);
        for (int k = 0; k < CardAxes; ++k)
            m_known[size_t(k)] = r.i32();
        all = m_known;
        // The camera's encoders 6 and 7 are the card's axes 2 and 3 (the tracked target).
        all[6] = m_known[2];
        all[7] = m_known[3];
    }
    // Done last, so the position of a driven axis replaces both the card's count and the camera
    // mapping above.
    SimAxisTable& axes = SimAxisTable::instance();
    for (int e = 0; e < 8; ++e)
        if (axes.isDriven(e))
            all[size_t(e)] = int32_t(axes.position(e));
    // Packed output: mask 0x41 puts encoder 0 in counts[0] and encoder 6 in counts[1]. The caller
    // provides one entry per set bit among the low eight.
    for (int e = 0, i = 0; e < 8; ++e)
        if (mask & (1u << e))
            counts[i++] = all[size_t(e)];
    return TRUE;
}

BOOL CardHardware::GetEncoder(int encoder, LONG* counts) {
    if (encoder < 0 || encoder >= 8)
        return FALSE;
    return GetEncoders(1u << encoder, counts);
}

// Needs m_lock held. values is indexed by encoder, but only the masked ones are sent, in ascending
// order: mask 0x5 makes 4 + 2 * 4 = 12 bytes. m_known follows only after the card accepted them.
bool CardHardware::setEncoders(uint32_t mask, const std::array<int32_t, 8>& values) {
    PodWriter w;
    w.u16(uint16_t(mask & 0xFF));
    w.u16(0);
    for (int k = 0; k < 8; ++k)
        if (mask & (1u << k))
            w.i32(values[size_t(k)]);
    if (!m_link.request(IOCTL_VAXO_SET_ENCODERS, w.bytes()))
        return false;
    for (int k = 0; k < 8; ++k)
        if (mask & (1u << k))
            m_known[size_t(k)] = values[size_t(k)];
    return true;
}

BOOL CardHardware::PresetEncoders(DWORD mask, const LONG* counts) {
    if (!counts)
        return FALSE;
    mask &= 0xFF;
    std::array<int32_t, 8> values{};
    // Spreads the packed counts by encoder: with mask 0x6, counts[0] goes to encoder 1 and
    // counts[1] to encoder 2.
    for (int e = 0, i = 0; e < 8; ++e) {
        if (!(mask & (1u << e)))
            continue;
        values[size_t(e)] = int32_t(counts[i++]);
        // The motor's position has to change as well, or the next push would overwrite the preset
        // with the old one.
        if (SimAxisTable::instance().isDriven(e))
            SimAxisTable::instance().setPosition(e, values[size_t(e)]);
    }
    std::lock_guard lock(m_lock);
    // Makes the next pushMotorAxes send again, even if the positions equal those it sent before.
    m_lastPushedMask = 0;
    return result(mask == 0 || setEncoders(mask, values));
}

BOOL CardHardware::PresetEncoder(int encoder, LONG counts) {
    if (encoder < 0 || encoder >= 8)
        return FALSE;
    return PresetEncoders(1u << encoder, &counts);
}

// The axes the motor drives go to the card before each display request, so its records carry
// them. The card's own motion step runs between the two; the records' counts of driven axes are
// therefore set from what was pushed.
bool CardHardware::pushMotorAxes(std::array<int32_t, 8>& driven, uint32_t& drivenMask) {
    SimAxisTable& axes = SimAxisTable::instance();
    drivenMask = 0;
    for (int e = 0; e < CardAxes; ++e) {
        if (!axes.isDriven(e))
            continue;
        driven[size_t(e)] = int32_t(axes.position(e));
        drivenMask |= 1u << e;
    }
    if (drivenMask == 0)
        return true;
    // Saves a request per firing while the axes stand still. A last mask of 0 never matches here,
    // since drivenMask is non-zero, so the first push after Start or a preset goes out.
    bool same = drivenMask == m_lastPushedMask;
    for (int k = 0; same && k < 8; ++k)
        same = !(drivenMask & (1u << k)) || driven[size_t(k)] == m_lastPushed[size_t(k)];
    if (same)
        return true;
    if (!setEncoders(drivenMask, driven))
        return false;
    m_lastPushed = driven;
    m_lastPushedMask = drivenMask;
    return true;
}

// Body of the reader thread. The limit is tested before firing, so the queue can exceed
// MaxQueuedBytes by what one pass adds. m_queueMutex is released before the card is asked, which
// keeps ReadBlock from waiting for the exchange.
void CardHardware::readerLoop() {
    while (!m_readerStop) {
        {
            std::unique_lock q(m_queueMutex);
            m_roomFreed.wait(q, [this] { return m_readerStop || m_queuedBytes < MaxQueuedBytes; });
            if (m_readerStop)
                break;
        }
        auto set = std::make_shared<PodRecordSet>();
        bool ok;
        {
            std::lock_guard lock(m_lock);
            std::array<int32_t, 8> driven{};
            uint32_t drivenMask = 0;
            ok = pushMotorAxes(driven, drivenMask) && fire(set.get(), -1, nullptr);
            // The index is both the place in the record and the axis number. That holds because
            // configure sets encoder mask 0x3, which starts at bit 0 and has no gap; another mask
            // would need a mapping here.
            for (PodRecord& r : set->records)
                for (int i = 0; i < r.countCount; ++i)
                    if (drivenMask & (1u << i))
                        r.counts[i] = driven[size_t(i)];
        }
        if (!ok) {
            // fire has already stored BadReply for records that do not decode; the link's own code
            // must not replace it.
            if (GetError() == 0)
                SetError(m_link.error());
            break;
        }
        // The card did not fire: an empty block would wake the scan for nothing.
        if (set->records.empty())
            continue;
        PodBlockData b;
        auto bytes = std::make_shared<std::vector<uint8_t>>(std::move(set->bytes));
        {
            std::lock_guard q(m_queueMutex);
            // Counted before the pointer is moved away in the next statement.
            m_queuedBytes += bytes->size();
            b.bytes = std::move(bytes);
            b.records = std::move(set->records);
            m_queue.push_back(std::move(b));
        }
        signal();
    }
    // Reached without a stop request only after a failure. m_failed has to be set before the
    // signal below, which would otherwise reset the event on an empty queue and leave the scan
    // waiting.
    if (!m_readerStop) {
        m_armed = false; // the card stopped answering; the failure is in GetError
        m_failed = true;
    }
    signal();
}

// Must not be called with m_lock held. The join lasts until the exchange in progress ends; without
// a running thread it does nothing, so callers need not check.
void CardHardware::stopReader() {
    m_readerStop = true;
    m_roomFreed.notify_all();
    if (m_reader.joinable())
        m_reader.join();
}

BOOL CardHardware::Start(int first, int last, int /*mode: the card fires continuously*/) {
    // START_UT would end video mode: while video runs the card already fires.
    if (m_video)
        return TRUE;
    if (m_needsConfigure)
        return fail(NotArmed);
    // Assigning to m_reader while it is joinable would end the program.
    stopReader();
    {
        std::lock_guard lock(m_lock);
        if (m_highest < 0)
            return fail(NotArmed);
        if (!arm(first, last))
            return result(false);
        m_lastPushedMask = 0;
    }
    // The state is reset before the thread exists: stopReader left m_readerStop true, which would
    // end the new loop at once, and an old error code would hide the link's error in readerLoop.
    SetError(0);
    m_failed = false;
    m_armed = true;
    m_readerStop = false;
    m_reader = std::thread([this] { readerLoop(); });
    return TRUE;
}

// Blocks already queued stay readable; Disarm is the call that drops them. m_live falls before the
// request, so ReadAscan refuses even when the card does not confirm the stop.
BOOL CardHardware::Pause() {
    stopReader();
    m_armed = false;
    std::lock_guard lock(m_lock);
    m_live = false;
    return result(m_link.request(IOCTL_VAXO_STOP_UT, {}));
}

BOOL CardHardware::Disarm() {
    const BOOL stopped = Pause();
    clearQueue();
    // With the queue empty this resets the event, unless the reader had failed.
    signal();
    return stopped;
}

BOOL CardHardware::PowerDown() {
    const BOOL stopped = Disarm();
    // Start refuses from here on, until a configuration has gone through.
    m_needsConfigure = true;
    return stopped;
}

BOOL CardHardware::IsBusy() {
    return (m_needsConfigure || !isConnected()) ? TRUE : FALSE;
}

int CardHardware::CheckPulserPower(CUTContext* context, float* allowed, float* second) {
    return PodSetup::checkPulserPower(context, allowed, second);
}

BOOL CardHardware::SetChannelGain(CUTContext* context, int /*mode*/, int channelIndex) {
    if (!context)
        return FALSE;
    std::lock_guard lock(m_lock);
    // The index is zero-based here, while the context counts channels from 1.
    const UTFn7* ch = context->GetChannel(channelIndex + 1);
    for (PodChannelConfig& c : m_setup.channels) {
        if (c.index != channelIndex || !ch)
            continue;
        // 24.5 is sent as 2450, and 400 is first limited to 300 and sent as 30000. The whole
        // channel configuration goes out again with only the gain changed; a channel outside the
        // current set-up answers FALSE.
        c.gainHundredths = int(std::lround(std::clamp(ch->GetGain(), -300.0f, 300.0f) * 100.0f));
        return result(
            m_link.request(IOCTL_VAXO_CHAN_CONFIG, c.encode(), nullptr, 0, MIREL_STATUS_NEGATIVE_GATE));
    }
    return FALSE;
}

BOOL CardHardware::ConfigureVideo(int frameWidth, int frameHeight, const QuiboRect& window, int rate, int p1,
                                  int p2, short ledDrive) {
    const LONG w = window.right - window.left;
    const LONG h = window.bottom - window.top;
    // The window must not be empty or larger than the frame, and its sides must fit the signed
    // 16-bit fields below.
    if (w <= 0 || h <= 0 || w > frameWidth || h > frameHeight || w > 32767 || h > 32767)
        return fail(BadConfiguration);
    PodWriter c;
    for (int v : {frameWidth, frameHeight, rate, p1, p2, int(window.left), int(window.top), int(w), int(h)})
        c.u16(uint16_t(int16_t(v)));
    // The nine values take 18 bytes; zeros fill up to offset 28, where the LED drive goes, and the
    // total is 32 bytes.
    while (c.bytes().size() < 28)
        c.u16(0);
    c.u16(uint16_t(ledDrive));
    c.u16(0);
    std::lock_guard lock(m_lock);
    if (!m_link.request(IOCTL_VAXO_VIDEO_CONFIG, c.bytes()))
        return result(false);
    m_videoWidth = int(w);
    m_videoHeight = int(h);
    return result(true);
}

BOOL CardHardware::StartVideo() {
    stopReader();
    std::lock_guard lock(m_lock);
    if (!m_link.request(IOCTL_VAXO_START_VC, {}))
        return result(false);
    // ReadAscan refuses during video, because a display request now brings a frame. m_video makes
    // Start return early.
    m_live = false;
    m_video = true;
    return result(true);
}

BOOL CardHardware::StopVideo() {
    std::lock_guard lock(m_lock);
    // m_live stays false, so A-scans need a Start or a configuration first.
    m_video = false;
    return result(m_link.request(IOCTL_VAXO_STOP_VC, {}));
}

BOOL CardHardware::GetVideoStatus(QuiboVideoStatus* status) {
    short level = 0;
    if (!status || !GetLed(&level))
        return FALSE;
    *status = QuiboVideoStatus{};
    status->values[0] = level;
    return TRUE;
}

BOOL CardHardware::GetVideoImage(BYTE* buffer, int width, int height) {
    if (!buffer || width <= 0 || height <= 0 || !m_video)
        return FALSE;
    // The frame comes as two fields of equal height, so an odd last line is not part of it: height
    // 5 gives half = 2 and four lines.
    const size_t half = size_t(height / 2);
    const size_t frameBytes = size_t(width) * 2 * half;
    constexpr size_t head = 16;
    std::lock_guard lock(m_lock);
    if (!m_link.display(head + frameBytes, m_display))
        return result(false);
    // Not treated as an error: the error code stays as it was and the caller can ask again.
    if (m_display.size() < head + frameBytes)
        return FALSE; // the card sent no frame
    PodReader r(m_display.data(), head);
    const uint32_t length = r.u32();
    const uint32_t marker = r.u32();
    r.u16();
    const uint16_t bytesPerLine = r.u16();
    const uint16_t lines = r.u16();
    const uint8_t bits = r.u8();
    // A frame of another size than the one asked for is not this window's.
    if (marker != MirelBlock::VideoMarker || length != 12 + frameBytes || bytesPerLine != uint16_t(width) ||
        lines != uint16_t(2 * half) || bits != 8)
        return fail(CardLink::BadReply);
    const uint8_t* field = m_display.data() + head;
    for (size_t i = 0; i < 2 * half; ++i) {
        // First field: lines 0, 2, 4, ...; then the second: lines 1, 3, 5, ...
        const size_t line = i < half ? 2 * i : 2 * (i - half) + 1;
        std::copy_n(field + i * size_t(width), size_t(width), buffer + line * size_t(width));
    }
    // The line the fields do not cover is blackened, so the buffer holds no leftover data.
    if (height % 2)
        std::fill_n(buffer + size_t(height - 1) * size_t(width), size_t(width), BYTE(0));
    return TRUE;
}

BOOL CardHardware::GetLed(short* percent) {
    // Zeroed first, so a failed call leaves 0 behind.
    if (percent)
        *percent = 0;
    std::lock_guard lock(m_lock);
    std::vector<uint8_t> reply;
    if (!result(m_link.request(IOCTL_VAXO_GET_LED, {}, &reply, 36)))
        return FALSE;
    if (reply.size() < 2)
        return fail(CardLink::BadReply);
    if (percent)
        *percent = short(PodReader(reply.data(), 2).u16());
    return TRUE;
}

BOOL CardHardware::SetLedDrive(short drive) {
    PodWriter w;
    w.u16(uint16_t(drive));
    std::lock_guard lock(m_lock);
    return result(m_link.request(IOCTL_VAXO_SET_LED, w.bytes()));
}

BOOL CardHardware::OpenSerialChannel(int, const char*) {
    return FALSE;
}

int CardHardware::SerialExchange(const char*, int, char*, int) {
    return -1;
}

void CardHardware::ShowDiagnostics(QWidget* /*parent*/, CMotor* /*motor*/) {
    UTCAPS caps{};
    std::vector<uint8_t> block;
    QString text;
    {
        std::lock_guard lock(m_lock);
        if (m_link.request(IOCTL_VAXO_GET_CAPABILITIES, {}, &block, CardCaps::BlockBytes) &&
            CardCaps::toUtcaps(block.data(), block.size(), caps))
            text =
                QStringLiteral("%1\n%2 channels").arg(QString::fromLatin1(caps.HwName)).arg(caps.NumChannels);
        else
            text = QStringLiteral("Card: %1").arg(QString::fromLatin1(GetErrorText()));
    }
    // Shown after m_lock is released, so the reader can go on while the box is open.
    messageBox(text, MB_OK | MB_ICONINFORMATION);
}

// The pointer leads into m_errorText and holds only until the next call that sets another text.
const char* CardHardware::GetErrorText() {
    switch (GetError() & 0xFFFF) {
    case 0:
        return nullptr;
    case CardLink::NoSimulator:
        m_errorText = "No card answers (is the card simulator running?)";
        break;
    case CardLink::Timeout:
        m_errorText = "Card did not answer in time";
        break;
    case CardLink::ConnectionLost:
        m_errorText = "Connection to the card lost";
        break;
    case CardLink::BadReply:
        m_errorText = "Card sent a malformed reply";
        break;
    case CardLink::Refused:
        m_errorText = "Card refused the request";
        break;
    case BadConfiguration:
        m_errorText = "Set-up exceeds what the card supports";
        break;
    case NotArmed:
        m_errorText = "Card must be configured first";
        break;
    default:
        m_errorText = "Card error";
        break;
    }
    return m_errorText.c_str();
}
