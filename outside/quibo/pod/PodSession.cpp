/*
 * Runs the dialogue with a pod over one PodLink: set-up, start and stop, encoder counts, live
 * traces and the background fetching of records. start launches readerLoop once a configuration is
 * in place; that thread fetches, decodes and queues blocks until stopReader joins it, and
 * takeBlock drains the queue. m_stateMutex guards the queue, the layout, the known counts and the
 * hook, and must be free when command is called, because a link failure takes it to signal.
 * Positions of axes driven by the motor come from SimAxisTable.
 */
#include "PodSession.h"

#include "PodCommands.h"
#include "PodSetEncoders.h"
#include "PodWire.h"
#include "SimAxisTable.h"

#include <algorithm>
#include <chrono>

namespace {
std::vector<uint8_t> startPayload(int first, int last, bool compress) {
    PodWriter w;
    w.i16(int16_t(first));
    w.i16(int16_t(last));
    w.u32(0);
    w.u32(compress ? PodCmd::StartCompressFlag : 0);
    return w.take();
}

// SET_ENCODERS: the axis mask, then one count per set bit, lowest bit first.
std::vector<uint8_t> setEncodersPayload(uint32_t mask, const std::array<int32_t, 8>& value) {
    static_assert(PodSetEncoders::ValuesAt == 2, "the counts follow the 16-bit mask");
    PodWriter w;
    w.u16(uint16_t(mask));
    for (int k = 0; k < 8; ++k)
        if (mask & (1u << k))
            w.i32(value[size_t(k)]);
    return w.take();
}
} // namespace

PodSession::PodSession() = default;

PodSession::~PodSession() {
    stopReader();
    m_link.close();
}

bool PodSession::connect(const std::string& host, uint16_t port) {
    stopReader();
    if (!m_link.open(host, port)) {
        setFailure(m_link.lastError());
        return false;
    }
    // The pod answers its address request; a listener that is not a pod does not.
    std::vector<uint8_t> mac;
    if (!macAddress(mac)) {
        m_link.close();
        return false;
    }
    m_error = 0;
    return true;
}

void PodSession::setFailure(int code) {
    // A failure must not be stored as 0, which reads as no error.
    if (code == 0)
        code = PodLink::NotConnected;
    m_error = code;
}

void PodSession::setDataHook(std::function<void(bool)> hook) {
    // signal runs under the same lock, so once this returns the old hook is neither running nor
    // called again.
    std::lock_guard lock(m_stateMutex);
    m_hook = std::move(hook);
}

// A closed link counts as ready, so a thread waiting for data wakes and learns of the loss from
// its next call.
void PodSession::signal() {
    // Called with m_stateMutex held.
    if (m_hook)
        m_hook(!m_queue.empty() || !m_link.isOpen());
}

void PodSession::noteLinkFailure() {
    setFailure(m_link.lastError());
    if (!m_link.isOpen()) {
        m_armed = false;
        m_live = false;
        std::lock_guard lock(m_stateMutex);
        signal(); // wake a reader of data events so that it sees the failure
    }
}

// Every request but the reader's record fetch passes through here. A failed exchange goes to
// noteLinkFailure, while a nonzero status is only a refusal and leaves the connection and the
// running state as they were.
bool PodSession::command(uint16_t code, const std::vector<uint8_t>& payload, std::vector<uint8_t>* reply) {
    PodLink::Reply r;
    if (!m_link.exchange(code, payload, r)) {
        noteLinkFailure();
        return false;
    }
    if (r.status != 0) {
        m_error = PodRefused;
        return false;
    }
    if (reply)
        *reply = std::move(r.payload);
    return true;
}

bool PodSession::capabilities(std::vector<uint8_t>& block) {
    std::vector<uint8_t> reply;
    if (!command(PodCmd::GetCapabilities, {}, &reply))
        return false;
    if (reply.size() < PodCmd::CapabilityBytes) {
        m_error = PodLink::BadReply;
        return false;
    }
    block.assign(reply.begin(), reply.begin() + PodCmd::CapabilityBytes);
    return true;
}

bool PodSession::macAddress(std::vector<uint8_t>& mac) {
    if (!command(PodCmd::GetMacAddress, {}, &mac))
        return false;
    if (mac.size() < 6) {
        m_error = PodLink::BadReply;
        return false;
    }
    mac.resize(6);
    return true;
}

bool PodSession::configure(const PodLayout& layout, const std::vector<std::vector<uint8_t>>& channelConfigs,
                           uint32_t encoderInvert, const std::vector<uint8_t>& scanConfig, bool compress) {
    // The reader decodes with its own copy of the layout, so it must end before the queue is
    // emptied; a block queued later would belong to the old set-up.
    stopReader();
    if (m_live && !command(PodCmd::StopUt, {}))
        return false;
    // Cleared before anything new is sent, so a set-up that fails halfway leaves live traces
    // refused.
    m_live = false;
    m_armed = false;
    {
        std::lock_guard lock(m_stateMutex);
        m_queue.clear();
        m_queuedBytes = 0;
        m_layout = layout;
        signal();
    }
    for (const auto& config : channelConfigs)
        if (!command(PodCmd::ChanConfig, config))
            return false;
    PodWriter enc;
    enc.u32(0);
    enc.u32(encoderInvert);
    if (!command(PodCmd::EncoderConfig, enc.bytes()))
        return false;
    if (!command(PodCmd::ScanConfig, scanConfig))
        return false;
    m_compress = compress;
    if (!command(PodCmd::StartUt, startPayload(-1, -1, compress)))
        return false;
    m_live = true;
    m_needsConfigure = false;
    return true;
}

bool PodSession::start(int first, int last) {
    if (m_needsConfigure) {
        m_error = NotArmed;
        return false;
    }
    stopReader();
    if (!command(PodCmd::StartUt, startPayload(first, last, m_compress)))
        return false;
    m_live = true;
    m_armed = true;
    // Must be cleared before the thread exists, or the loop could see the old stop request and end
    // at once. Blocks kept by stop(true) stay queued ahead of the new ones.
    m_readerStop = false;
    std::lock_guard lock(m_readerMutex);
    m_reader = std::thread([this] { readerLoop(); });
    return true;
}

// With keep, the blocks already queued can still be taken; without it they are dropped. This
// happens before the link is checked, so it holds for a lost pod too.
bool PodSession::stop(bool keep) {
    stopReader();
    m_armed = false;
    if (!keep) {
        std::lock_guard lock(m_stateMutex);
        m_queue.clear();
        m_queuedBytes = 0;
        signal();
    }
    if (!m_link.isOpen()) {
        setFailure(m_link.lastError());
        return false;
    }
    m_live = false;
    return command(PodCmd::StopUt, {});
}

bool PodSession::powerDown() {
    const bool stopped = stop(false);
    // Set whether or not stopping worked, so start is refused until configure succeeds again. The
    // reset is sent only after a successful stop.
    m_needsConfigure = true;
    return stopped && command(PodCmd::SoftReset, {});
}

// Asks the reader to stop and waits for it. The caller must not hold m_stateMutex, which the
// reader needs to finish, and must not be the reader thread itself. A reader waiting for a reply
// ends only when that comes or times out, so this can take seconds. A repeated call finds nothing
// to join.
void PodSession::stopReader() {
    m_readerStop = true;
    m_roomFreed.notify_all();
    std::lock_guard lock(m_readerMutex);
    if (m_reader.joinable())
        m_reader.join();
}

bool PodSession::hasBlocks() const {
    std::lock_guard lock(m_stateMutex);
    return !m_queue.empty();
}

bool PodSession::takeBlock(int limit, Block& out) {
    std::lock_guard lock(m_stateMutex);
    if (!takeRecords(m_queue, m_queuedBytes, limit, out))
        return false;
    signal();
    m_roomFreed.notify_all();
    return true;
}

// Encoder counts of the axes the motor drives go to the pod before data are fetched, so the
// records it builds carry them. Encoders 2 and 3 are also stored as the pod's axes 4 and 5, which
// it reports for them.
bool PodSession::pushMotorAxes() {
    SimAxisTable& axes = SimAxisTable::instance();
    uint32_t mask = 0;
    std::array<int32_t, 8> value{};
    for (int e = 0; e < PodCmd::PodAxes; ++e) {
        if (!axes.isDriven(e))
            continue;
        value[size_t(e)] = int32_t(axes.position(e));
        mask |= 1u << e;
        if (e >= 2) {
            value[size_t(e + 2)] = value[size_t(e)];
            mask |= 1u << (e + 2);
        }
    }
    if (mask == 0)
        return true;
    // Only the masked counts are compared, and a changed mask is pushed in any case. A motor
    // standing still therefore costs no command.
    bool same = mask == m_lastPushedMask.load();
    for (int k = 0; same && k < 8; ++k)
        same = !(mask & (1u << k)) || value[size_t(k)] == m_lastPushed[size_t(k)];
    if (same)
        return true;
    if (!command(PodCmd::SetEncoders, setEncodersPayload(mask, value)))
        return false;
    m_lastPushed = value;
    m_lastPushedMask = mask;
    std::lock_guard lock(m_stateMutex);
    for (int e = 0; e < PodCmd::PodAxes; ++e)
        if (mask & (1u << e))
            m_known[size_t(e)] = value[size_t(e)];
    return true;
}

bool PodSession::pollEncoders(std::array<int32_t, 8>& counts) {
    std::vector<uint8_t> reply;
    if (!command(PodCmd::GetEncoders, {}, &reply))
        return false;
    std::lock_guard lock(m_stateMutex);
    if (!PodDecoder::decodeEncoders(reply.data(), reply.size(), m_known)) {
        m_error = PodLink::BadReply;
        return false;
    }
    counts = m_known;
    return true;
}

bool PodSession::encoders(std::array<int32_t, 8>& counts) {
    SimAxisTable& axes = SimAxisTable::instance();
    // While the motor drives the scanner, or while the reader keeps the counts fresh, the counts
    // are answered here; asking the pod would also move its own simulated scanner.
    if (axes.anyDriven() || m_armed) {
        if (!m_link.isOpen()) {
            setFailure(m_link.lastError());
            return false;
        }
        std::lock_guard lock(m_stateMutex);
        counts = m_known;
    } else if (!pollEncoders(counts)) {
        return false;
    }
    // Driven axes are read from the motor now, as the stored counts are only as new as the last
    // push.
    for (int e = 0; e < 8; ++e)
        if (axes.isDriven(e))
            counts[size_t(e)] = int32_t(axes.position(e));
    return true;
}

bool PodSession::presetEncoders(uint32_t mask, const int32_t* counts) {
    mask &= 0xFF;
    uint32_t podMask = 0;
    std::array<int32_t, 8> value{};
    {
        std::lock_guard lock(m_stateMutex);
        // i walks the packed input while e walks the encoders. Mask 0x05 with counts 100 and 200
        // gives encoder 0 the 100 and encoder 2 the 200; the pod receives mask 0x15 and 100, 200,
        // 200, the last for its axis 4.
        for (int e = 0, i = 0; e < 8; ++e) {
            if (!(mask & (1u << e)))
                continue;
            const int32_t v = counts[i++];
            m_known[size_t(e)] = v;
            // The motor's own position must follow, or the next pushMotorAxes would send the old
            // one and undo the preset.
            if (SimAxisTable::instance().isDriven(e))
                SimAxisTable::instance().setPosition(e, v);
            if (e < PodCmd::PodAxes) {
                value[size_t(e)] = v;
                podMask |= 1u << e;
            }
            if (e == 2 || e == 3) { // reported from the pod's stored axes 4 and 5
                value[size_t(e + 2)] = v;
                podMask |= 1u << (e + 2);
            }
        }
    }
    if (podMask == 0)
        return true;
    // Forgetting the last push makes the next pushMotorAxes send its counts even if they look
    // unchanged.
    m_lastPushedMask = 0;
    return command(PodCmd::SetEncoders, setEncodersPayload(podMask, value));
}

bool PodSession::readTrace(int channelIndex, std::vector<uint8_t>& trace) {
    if (!m_live)
        return false;
    PodWriter w;
    w.u32(uint32_t(channelIndex));
    std::vector<uint8_t> reply;
    if (!command(PodCmd::SyncDisplay, w.bytes(), &reply))
        return false;
    std::lock_guard lock(m_stateMutex);
    return PodDecoder::decodeDisplay(reply.data(), reply.size(), m_layout, channelIndex, trace);
}

bool PodSession::setLed(int16_t drive) {
    PodWriter w;
    w.i16(drive);
    return command(PodCmd::SetLed, w.bytes());
}

bool PodSession::mduExchange(const std::vector<uint8_t>& request, std::vector<uint8_t>& reply) {
    return command(PodCmd::MduData, request, &reply);
}

bool PodSession::queueFetched(const PodLayout& layout, const PodDecoder::KnownCounts& known,
                              PodLink::Frame&& fetched, std::chrono::steady_clock::time_point from,
                              std::chrono::steady_clock::time_point to) {
    PodRecordSet set;
    // Decoded before the lock is taken, so takeBlock and encoder reads are not held up. Records
    // obtained from a reply that fails to decode are still queued, and false is answered
    // afterwards.
    const bool ok = PodDecoder::decodeRecordsInPlace(std::move(fetched.bytes), fetched.payloadAt, layout, known,
                                                     m_sequence, set);
    if (!set.records.empty() && SimAxisTable::instance().anyDriven())
        stampDrivenCounts(set.records, layout.encoderMask, from, to);
    std::lock_guard lock(m_stateMutex);
    if (!set.records.empty()) {
        Block b;
        auto bytes = std::make_shared<std::vector<uint8_t>>(std::move(set.bytes));
        m_queuedBytes += bytes->size();
        b.bytes = std::move(bytes);
        b.records = std::move(set.records);
        m_queue.push_back(std::move(b));
        signal();
    }
    if (!ok)
        m_error = PodLink::BadReply;
    return ok;
}

// Spreads the driven axes' motor positions over the records as if the firings were evenly spaced
// between from and to. With sequences 10 to 13 and a span of 40 ms, sequence 10 gets the position
// at 10 ms and 13 the one at 40 ms. Neighbouring records with the same sequence share their
// counts.
void PodSession::stampDrivenCounts(std::vector<PodRecord>& records, uint32_t encoderMask,
                                   std::chrono::steady_clock::time_point from,
                                   std::chrono::steady_clock::time_point to) {
    if (records.empty())
        return;
    SimAxisTable& axes = SimAxisTable::instance();
    int encoder[2] = {-1, -1};
    int n = 0;
    // Slots follow the order of the encoders in the mask. A slot whose axis is not driven holds -1
    // and keeps the count it was decoded with: mask 0x05 with only axis 2 driven gives -1 and 2,
    // so just counts[1] is replaced.
    for (int e = 0; e < 8 && n < 2; ++e)
        if (encoderMask & (1u << e))
            encoder[n++] = axes.isDriven(e) ? e : -1;
    if (encoder[0] < 0 && encoder[1] < 0)
        return;
    if (to < from)
        from = to;
    const uint32_t first = records.front().sequence;
    const double firings = double(records.back().sequence - first) + 1.0;
    const auto span = to - from;
    uint32_t seen = first - 1;
    long at[2] = {0, 0};
    for (PodRecord& r : records) {
        if (r.sequence != seen) {
            seen = r.sequence;
            const double share = std::clamp((double(r.sequence - first) + 1.0) / firings, 0.0, 1.0);
            const auto t = from + std::chrono::duration_cast<std::chrono::steady_clock::duration>(span * share);
            for (int k = 0; k < 2; ++k)
                if (encoder[k] >= 0)
                    at[k] = axes.positionAt(encoder[k], t);
        }
        for (int k = 0; k < r.countCount && k < 2; ++k)
            if (encoder[k] >= 0)
                r.counts[k] = int32_t(at[k]);
    }
}

void PodSession::readerLoop() {
    using Clock = std::chrono::steady_clock;
    // Set one tick back so that a first pass without a driven motor polls the encoders at once.
    auto lastMotion = Clock::now() - std::chrono::milliseconds(MotionTickMs);
    auto lastFetch = SimAxisTable::instance().now();
    PodWriter req;
    req.u32(FetchBytes);
    // The layout stays as it is while the reader runs: configure stops the reader first.
    PodLayout layout;
    {
        std::lock_guard lock(m_stateMutex);
        layout = m_layout;
    }
    // A reply's buffer gets room for what decoding appends to it: at most `perRecord` bytes for each
    // record, and a record takes at least its length word, header and peak block.
    size_t perRecord = 0;
    for (const PodChannel& ch : layout.channels)
        if (ch.used)
            perRecord = std::max(perRecord, PodDecoder::appendedBytesBound(ch));
    const PodLink::Spare spare = [perRecord](size_t n) {
        return n / (4 + PodDecoder::RecordHeaderBytes + PodDecoder::PeakBlockBytes) * perRecord;
    };

    // One fetch stays in flight while the last reply is decoded, so the pod and the reader work
    // side by side. The counts a reply is decoded with are those known when it came.
    PodLink::Frame fetched;
    PodDecoder::KnownCounts fetchedKnown{};
    // The reply's records were fired between the previous reply's arrival and its own: driven axes
    // are read from the simulated motor over that window.
    auto fetchedFrom = lastFetch, fetchedTo = lastFetch;
    bool have = false;
    while (!m_readerStop) {
        {
            std::unique_lock lock(m_stateMutex);
            m_roomFreed.wait_for(lock, std::chrono::milliseconds(50),
                                 [this] { return m_readerStop || m_queuedBytes < MaxQueuedBytes; });
            if (m_readerStop)
                break;
            // With the queue full nothing new is asked for, and a reply in hand waits too. The
            // limit is checked before decoding, so one more reply may take the total past it.
            if (m_queuedBytes >= MaxQueuedBytes)
                continue;
        }
        if (SimAxisTable::instance().anyDriven()) {
            if (!pushMotorAxes())
                break;
        } else if (Clock::now() - lastMotion >= std::chrono::milliseconds(MotionTickMs)) {
            std::array<int32_t, 8> counts{};
            if (!pollEncoders(counts))
                break;
            lastMotion = Clock::now();
        }
        const uint32_t tag = m_link.post(PodCmd::SyncRecord, req.bytes(), spare);
        if (tag == 0) {
            noteLinkFailure();
            break;
        }
        if (have) {
            have = false;
            if (!queueFetched(layout, fetchedKnown, std::move(fetched), fetchedFrom, fetchedTo)) {
                // Nobody will take the reply just asked for; without this it would stay in the
                // link's store once received.
                m_link.abandon(tag);
                break;
            }
        }
        if (!m_link.receive(tag, fetched)) {
            noteLinkFailure();
            break;
        }
        if (fetched.status != 0) {
            m_error = PodRefused;
            break;
        }
        {
            std::lock_guard lock(m_stateMutex);
            // Copied now because the next pass may change m_known before this reply is decoded.
            fetchedKnown = m_known;
        }
        // A reply at 140 ms after one at 100 ms covers 100 to 140, so the windows join without
        // gaps.
        fetchedFrom = lastFetch;
        fetchedTo = lastFetch = SimAxisTable::instance().now();
        have = true;
    }
    // A reply that came stays readable.
    if (have)
        queueFetched(layout, fetchedKnown, std::move(fetched), fetchedFrom, fetchedTo);
    // When stopReader ended the loop, m_armed is left to its caller, which may be about to start
    // again.
    if (!m_readerStop)
        m_armed = false; // the pod stopped answering; the failure is in error()
    std::lock_guard lock(m_stateMutex);
    signal();
}
