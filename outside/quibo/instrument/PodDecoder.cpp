/*
 * Checks raw replies against a PodLayout and turns them into PodRecords whose payloads lie in one
 * byte store, or into an 8-bit trace for display. The copying reply path, the in-place reply path
 * and the card path all feed decodeOne, and each validates the record length first, because
 * decodeOne subtracts the header and peak block sizes without checking. It emits a firing's
 * A-scans, then its peaks, all with the same encoder counts and sequence number. The trace
 * functions bypass it and produce no records. Payloads are kept as offsets, not pointers, since
 * the store can reallocate as it grows.
 */
#include "PodDecoder.h"

#include "PodWire.h"
#include "VaxoCodec.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {
// A peak as the record lists it: the value still at the channel's sample width, the position in
// samples on the same scale as PodGate::start.
struct PeakPair {
    int32_t value;
    int32_t position;
};

// A 16-bit little-endian sample is reduced to its signed high byte: bytes 0x34, 0x12 form 0x1234
// and give 0x12.
int8_t toByteSample(const uint8_t* p, int sampleBytes) {
    if (sampleBytes == 2)
        return int8_t(int16_t(uint16_t(p[0] | p[1] << 8)) >> 8);
    return int8_t(p[0]);
}

// Counts 0 and 1 travel whole in the axis words, count 2 in bits 10 to 19 of the packed word and
// count 3 in bits 0 to 9. Encoders 4 to 7 are not in the record, so their last known count stands
// in.
int32_t countOf(int encoder, int32_t ax0, int32_t ax1, uint32_t packed,
                const PodDecoder::KnownCounts& known) {
    switch (encoder) {
    case 0:
        return ax0;
    case 1:
        return ax1;
    case 2:
        return PodDecoder::widen10((packed >> 10) & 0x3FF, known[2]);
    case 3:
        return PodDecoder::widen10(packed & 0x3FF, known[3]);
    default:
        return known[size_t(encoder & 7)];
    }
}

// Appends one 8-byte payload (value, zero, position, zero, 16 bits each) and the record that
// points to it. A peak from 16-bit samples is divided by 256 to match the 8-bit A-scans, so 12800
// becomes 50. Both fields are clamped before narrowing, so an outlying number saturates instead of
// wrapping.
void addPeak(PodRecordSet& out, PodRecord rec, int type, int32_t value, int32_t position, int sampleBytes) {
    if (sampleBytes == 2)
        value /= 256;
    value = std::clamp(value, -32768, 32767);
    position = std::clamp(position, 0, 65535);
    rec.type = type;
    rec.payload = uint32_t(out.bytes.size());
    PodWriter w;
    w.i16(int16_t(value));
    w.u16(0);
    w.u16(uint16_t(position));
    w.u16(0);
    out.bytes.insert(out.bytes.end(), w.bytes().begin(), w.bytes().end());
    rec.size = uint32_t(w.size());
    out.records.push_back(rec);
}

// Picks the peaks of one gate from the record's peak list.
std::vector<PeakPair> peaksOfGate(const std::vector<PeakPair>& all, const PodGate& g) {
    // The gate window is half open: start 100 and length 50 take positions 100 to 149. The sum is
    // formed in 64 bits so a late start cannot overflow.
    std::vector<PeakPair> in;
    for (const PeakPair& p : all)
        if (p.position >= g.start && int64_t(p.position) < int64_t(g.start) + g.length)
            in.push_back(p);
    std::stable_sort(in.begin(), in.end(),
                     [](const PeakPair& a, const PeakPair& b) { return a.position < b.position; });
    // Difference modes need the two earliest echoes, whatever their height, which is why the list
    // is sorted by position first. A single echo is returned alone.
    if (g.peaksWanted >= 2) {
        if (in.size() > 2)
            in.resize(2);
        return in;
    }
    // The highest peak counts by magnitude, so -90 beats 70. Of equal heights the earliest wins,
    // because max_element returns the first maximum of the sorted list.
    if (in.size() > 1) {
        auto best = std::max_element(in.begin(), in.end(), [](const PeakPair& a, const PeakPair& b) {
            return std::abs(int64_t(a.value)) < std::abs(int64_t(b.value));
        });
        return {*best};
    }
    return in;
}

// Appends an A-scan payload (i32 count, then the samples as signed bytes) for a gate's raw samples.
uint32_t appendAscan(std::vector<uint8_t>& bytes, const uint8_t* s, int32_t length, int sampleBytes) {
    const size_t at = bytes.size();
    bytes.resize(at + 4 + size_t(length));
    // Taken only after the resize, which may move the store. For the same reason the samples at s
    // must not lie in this vector unless its capacity already covers the growth.
    uint8_t* p = bytes.data() + at;
    const uint32_t n = uint32_t(length);
    p[0] = uint8_t(n);
    p[1] = uint8_t(n >> 8);
    p[2] = uint8_t(n >> 16);
    p[3] = uint8_t(n >> 24);
    if (sampleBytes == 1) {
        std::memcpy(p + 4, s, size_t(length));
    } else {
        for (int32_t i = 0; i < length; ++i)
            p[4 + i] = uint8_t(toByteSample(s + size_t(i) * 2, 2));
    }
    return uint32_t(at);
}

// Decodes one data record into out. With `inPlace` the body lies in out.bytes at bodyAt, and an
// 8-bit first sampled gate keeps its samples there: the count is written over the packed axes word
// in front of them, which has been read by then. Everything else is appended to out.bytes; the
// caller has reserved room for it, so the body does not move.
void decodeOne(const uint8_t* body, uint32_t len, const PodLayout& layout,
               const PodDecoder::KnownCounts& known, uint32_t& sequence, PodRecordSet& out,
               bool inPlace = false, size_t bodyAt = 0) {
    PodReader r(body, len);
    const uint32_t channel = r.u32();
    const int32_t ax0 = r.i32();
    const int32_t ax1 = r.i32();
    const uint32_t packed = r.u32();
    // A record of an unknown or unused channel is dropped without using up a sequence number, and
    // the caller carries on with the next one.
    if (channel >= uint32_t(PodLayout::MaxChannels) || !layout.channels[channel].used)
        return;
    const PodChannel& ch = layout.channels[channel];

    PodRecord base;
    base.channelId = ch.channelId;
    base.sequence = ++sequence;
    // At most two counts are kept, from the lowest set bits of the mask. With mask 0x5, counts[0]
    // is encoder 0 from the first axis word and counts[1] is encoder 2, widened from the packed
    // word.
    for (int e = 0; e < 8 && base.countCount < 2; ++e)
        if (layout.encoderMask & (1u << e))
            base.counts[base.countCount++] = countOf(e, ax0, ax1, packed, known);

    // Samples of the sampled gates, gate after gate, when they are as long as the layout says.
    const uint32_t sampleLen = len - PodDecoder::RecordHeaderBytes - PodDecoder::PeakBlockBytes;
    // On a length mismatch the gates cannot be located in the sample area, so no A-scan is
    // emitted; the peaks below are still decoded.
    if (int64_t(sampleLen) == ch.sampledBytes()) {
        const uint8_t* s = body + PodDecoder::RecordHeaderBytes;
        for (const PodGate& g : ch.gates) {
            if (g.kind != PodGate::Sampled || g.length <= 0)
                continue;
            if (g.stored) {
                PodRecord rec = base;
                rec.type = PodRecord::Ascan;
                rec.gateId = g.gateId;
                // Only the first sampled gate starts right behind the header, so only it has the
                // four header bytes in front to take the count. With the body at offset 100, the
                // count goes to 112 and the samples stay at 116.
                if (inPlace && ch.sampleBytes == 1 && s == body + PodDecoder::RecordHeaderBytes) {
                    uint8_t* count = out.bytes.data() + bodyAt + PodDecoder::RecordHeaderBytes - 4;
                    const uint32_t n = uint32_t(g.length);
                    count[0] = uint8_t(n);
                    count[1] = uint8_t(n >> 8);
                    count[2] = uint8_t(n >> 16);
                    count[3] = uint8_t(n >> 24);
                    rec.payload = uint32_t(bodyAt + PodDecoder::RecordHeaderBytes - 4);
                } else {
                    rec.payload = appendAscan(out.bytes, s, g.length, ch.sampleBytes);
                }
                rec.size = 4 + uint32_t(g.length);
                out.records.push_back(rec);
            }
            // Advances past gates that are not stored as well, since their samples occupy the
            // stream too and the next gate would otherwise read them.
            s += size_t(g.length) * ch.sampleBytes;
        }
    }

    // The peak block is located from the end of the record, so it is found even when the sample
    // area has an unexpected length.
    PodReader peaks(body + len - PodDecoder::PeakBlockBytes, PodDecoder::PeakBlockBytes);
    peaks.skip(12);
    std::vector<PeakPair> all;
    for (int i = 0; i < PodDecoder::PeakPairs; ++i) {
        PeakPair p{peaks.i32(), 0};
        p.position = peaks.i32();
        // A pair of two zeros is an empty slot. The scan goes on past it, so later pairs still
        // count.
        if (p.value != 0 || p.position != 0)
            all.push_back(p);
    }
    bool any = false;
    for (const PodGate& g : ch.gates) {
        if (g.kind != PodGate::Peaks)
            continue;
        PodRecord rec = base;
        rec.gateId = g.gateId;
        const std::vector<PeakPair> found = peaksOfGate(all, g);
        for (const PeakPair& p : found)
            addPeak(out, rec, PodRecord::Peak, p.value, p.position, ch.sampleBytes);
        // A LostSignal record carries a zero payload of the same 8-byte shape as a peak, and
        // counts as output for the gap below.
        if (found.empty() && g.lossOfSignal)
            addPeak(out, rec, PodRecord::LostSignal, 0, 0, ch.sampleBytes);
        any = any || !found.empty() || g.lossOfSignal;
    }
    // If the firing's last peak starts at offset 200 it ends at 208, and this gap puts the next
    // firing's first payload at 216 or later. Without it, two firings' peaks would run on at the
    // spacing used within one firing.
    if (any)
        out.bytes.insert(out.bytes.end(), 8, 0); // the next firing starts more than 8 bytes on
}
} // namespace

// Puts the low ten bits into the known count's block of 1024, then moves one block if that lands
// more than 512 away. With known 1030 and low bits 1020 the first guess is 2044, which is 1014 too
// high, so the result is 1020. The 64-bit mask rounds downward for negative counts too: known -5
// and low bits 1019 give -5.
int32_t PodDecoder::widen10(uint32_t low10, int32_t known) {
    const int64_t base = int64_t(known) & ~int64_t(0x3FF);
    int64_t v = base | (low10 & 0x3FF);
    if (v - known > 512)
        v -= 1024;
    else if (known - v > 512)
        v += 1024;
    return int32_t(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
}

bool PodDecoder::decodeRecords(const uint8_t* data, size_t size, const PodLayout& layout,
                               const KnownCounts& known, uint32_t& sequence, PodRecordSet& out) {
    PodReader r(data, size);
    const uint32_t count = r.u32();
    if (!r.ok())
        return false;
    // The count is not checked up front: if it exceeds the records present, the next length read
    // fails and ends the loop. The length check also guarantees that skip returns a valid body.
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t len = r.u32();
        if (!r.ok() || len < RecordHeaderBytes + PeakBlockBytes || len > r.left())
            return false;
        decodeOne(r.skip(len), len, layout, known, sequence, out);
    }
    return true;
}

// Must stay in step with what decodeOne appends, or the store could move under the body being
// read. An 8-bit channel with stored gates of 1000 and 500 samples and one peak gate needs 8 + 504
// + 16 = 528 bytes. A peak gate yields two 8-byte payloads at most.
size_t PodDecoder::appendedBytesBound(const PodChannel& ch) {
    size_t n = 8; // the gap after a firing's peaks
    bool first = true;
    for (const PodGate& g : ch.gates) {
        if (g.kind == PodGate::Sampled && g.length > 0) {
            // An 8-bit first sampled gate stays in the frame.
            if (g.stored && !(first && ch.sampleBytes == 1))
                n += 4 + size_t(g.length);
            // Cleared even for a gate that is not stored: the next sampled gate then no longer
            // follows the header and has to be copied.
            first = false;
        } else if (g.kind == PodGate::Peaks) {
            n += 2 * 8;
        }
    }
    return n;
}

bool PodDecoder::decodeRecordsInPlace(std::vector<uint8_t>&& frame, size_t at, const PodLayout& layout,
                                      const KnownCounts& known, uint32_t& sequence, PodRecordSet& out) {
    // Unlike decodeRecords, this replaces the contents of the set instead of adding to them. The
    // frame is taken over even when the call then fails.
    out.records.clear();
    out.bytes = std::move(frame);
    if (at > out.bytes.size())
        return false;
    PodReader r(out.bytes.data() + at, out.bytes.size() - at);
    const uint32_t count = r.u32();
    if (!r.ok())
        return false;
    // Records are read from the frame, which ends where the appended payloads begin.
    const size_t end = out.bytes.size();
    size_t pos = at + 4;
    for (uint32_t i = 0; i < count; ++i) {
        // The checks keep pos at or below end, so this unsigned subtraction cannot wrap.
        if (end - pos < 4)
            return false;
        const uint8_t* p = out.bytes.data() + pos;
        const uint32_t len = uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
        pos += 4;
        if (len < RecordHeaderBytes + PeakBlockBytes || len > end - pos)
            return false;
        // The channel is read before the reserve below, which can move the store and leave p
        // dangling. The body's address is formed anew from pos afterwards.
        const uint32_t channel = uint32_t(p[4]) | uint32_t(p[5]) << 8 | uint32_t(p[6]) << 16 | uint32_t(p[7]) << 24;
        if (channel < uint32_t(PodLayout::MaxChannels) && layout.channels[channel].used) {
            // Room for what this record may append, so the body stays where it is while it is read.
            const size_t room = appendedBytesBound(layout.channels[channel]);
            if (out.bytes.capacity() - out.bytes.size() < room)
                out.bytes.reserve(std::max(out.bytes.size() + room, out.bytes.capacity() + out.bytes.capacity() / 2));
        }
        decodeOne(out.bytes.data() + pos, len, layout, known, sequence, out, true, pos);
        pos += len;
    }
    return true;
}

namespace {
// A GET_ENCODERS reply reports the counts of encoders 0 to 3.
constexpr int kEncodersReported = 4;
} // namespace

bool PodDecoder::decodeEncoders(const uint8_t* data, size_t size, KnownCounts& counts) {
    PodReader r(data, size);
    const uint16_t n = r.u16();
    r.u16();
    if (!r.ok() || n < kEncodersReported || size_t(n) > counts.size())
        return false;
    // Decoded into a copy so that a short reply changes nothing. Entries 4 to 7 keep their known
    // values even when the pod reports more than four encoders.
    KnownCounts read = counts;
    for (int k = 0; k < kEncodersReported; ++k)
        read[size_t(k)] = r.i32();
    if (!r.ok())
        return false;
    counts = read;
    return true;
}

bool PodDecoder::decodeDisplay(const uint8_t* data, size_t size, const PodLayout& layout, int channelIndex,
                               std::vector<uint8_t>& trace) {
    if (channelIndex < 0 || channelIndex >= PodLayout::MaxChannels)
        return false;
    const PodChannel& ch = layout.channels[size_t(channelIndex)];
    const PodGate* g = ch.firstSampled();
    if (!ch.used || !g)
        return false;
    PodReader r(data, size);
    if (r.u32() != 1) // a pod that is not running answers with the channel number alone
        return false;
    const uint32_t len = r.u32();
    if (!r.ok() || len < RecordHeaderBytes + PeakBlockBytes || len > r.left())
        return false;
    const uint8_t* body = r.skip(len);
    PodReader head(body, len);
    if (head.u32() != uint32_t(channelIndex))
        return false;
    // Steps over the two axis counts to the packed word, whose bit 20, above both 10-bit counts,
    // flags compression.
    head.skip(8);
    const uint32_t packed = head.u32();
    const uint8_t* s = body + RecordHeaderBytes;
    const size_t avail = len - RecordHeaderBytes - PeakBlockBytes;
    const size_t rawBytes = size_t(g->length) * size_t(ch.sampleBytes);

    // The display gate is the channel's first sampled gate, so its stream starts the sample area.
    // A compressed stream is expanded with the exact byte count; when the packed word says that some
    // gate was compressed but the area is as long as the raw samples, nothing was.
    std::vector<uint8_t> raw(rawBytes);
    bool got = false;
    if ((packed & CompressedBit) && int64_t(avail) != ch.sampledBytes() && avail > 0 && s[0] == 0xA7)
        got = VAXODecompress(s, int(avail), raw.data(), int(rawBytes)) == 1;
    if (!got) {
        // Raw samples need only cover the first gate; whatever follows belongs to later gates.
        if (avail < rawBytes)
            return false;
        std::copy(s, s + rawBytes, raw.begin());
    }
    // One byte per sample, whatever the source width: 500 samples of 16 bits shrink from 1000
    // bytes to 500.
    trace.resize(size_t(g->length));
    for (size_t i = 0; i < trace.size(); ++i)
        trace[i] = uint8_t(toByteSample(raw.data() + i * size_t(ch.sampleBytes), ch.sampleBytes));
    return true;
}

size_t PodDecoder::cardRecordBytes(const PodChannel& channel) {
    // The leading 8 bytes are the length and marker words. An unused channel takes 164 bytes, one
    // with 1000 samples of 8 bits takes 1164.
    return 8 + RecordHeaderBytes + size_t(channel.used ? channel.sampledBytes() : 0) + PeakBlockBytes;
}

namespace {
// Walks the card's records: calls f(channel index, body, body length) for each; false on a fault.
template <class F>
bool walkCardRecords(const uint8_t* data, size_t size, int first, int count, F f) {
    PodReader r(data, size);
    for (int i = 0; i < count; ++i) {
        // The length word counts the marker but not itself. For 1000 samples it reads 1160, which
        // leaves a body of 1156 bytes.
        const uint32_t len = r.u32();
        const uint32_t marker = r.u32();
        if (!r.ok() || marker != PodDecoder::CardMarker ||
            len < 4 + PodDecoder::RecordHeaderBytes + PodDecoder::PeakBlockBytes || len - 4 > r.left())
            return false;
        const uint8_t* body = r.skip(len - 4);
        // Each body must name the channel its place in the sequence implies. By the time a fault
        // is noticed, f has already run for the records before it.
        if (PodReader(body, 4).u32() != uint32_t(first + i))
            return false;
        f(first + i, body, len - 4);
    }
    return true;
}
} // namespace

bool PodDecoder::decodeCardRecords(const uint8_t* data, size_t size, int first, int count, const PodLayout& layout,
                                   const KnownCounts& known, uint32_t& sequence, PodRecordSet& out) {
    return walkCardRecords(data, size, first, count, [&](int, const uint8_t* body, uint32_t len) {
        decodeOne(body, len, layout, known, sequence, out);
    });
}

bool PodDecoder::decodeCardTrace(const uint8_t* data, size_t size, int first, int count, const PodLayout& layout,
                                 int channelIndex, std::vector<uint8_t>& trace) {
    if (channelIndex < 0 || channelIndex >= PodLayout::MaxChannels)
        return false;
    const PodChannel& ch = layout.channels[size_t(channelIndex)];
    const PodGate* g = ch.firstSampled();
    if (!ch.used || !g || ch.sampleBytes != 1)
        return false;
    bool found = false;
    const bool ok = walkCardRecords(data, size, first, count, [&](int c, const uint8_t* body, uint32_t len) {
        // The exact length guarantees that the first gate's samples lie inside the body, so the
        // copy below needs no further bound.
        if (c != channelIndex || int64_t(len) != RecordHeaderBytes + ch.sampledBytes() + PeakBlockBytes)
            return;
        const uint8_t* s = body + RecordHeaderBytes;
        trace.assign(s, s + g->length);
        found = true;
    });
    // A fault in a later record makes the result false although trace may already have been
    // filled, so it is to be used only on success.
    return ok && found;
}
