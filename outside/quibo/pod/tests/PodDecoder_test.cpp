/*
 * Builds pod replies byte by byte with PodWriter and checks what PodDecoder makes of them: record
 * sets, display traces, card records and encoder counts. A layout tells the decoder which channels
 * are in use and how their gates lie, so each test pairs a reply with a matching or deliberately
 * mismatched layout. Known counts and the sequence number go in from the caller and carry state
 * between calls. The last test runs the same replies through the copying and the in-place decoder
 * and demands equal results, failures included.
 */
#include "PodDecoder.h"
#include "PodWire.h"
#include "VaxoCodec.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <tuple>

namespace {
struct Peak {
    int32_t value, position;
};

// One data record as the pod builds it: header, sample area, 140-byte peak block.
void addRecord(PodWriter& w, uint32_t channel, int32_t ax0, int32_t ax1, uint32_t packed,
               const std::vector<uint8_t>& samples, const std::vector<Peak>& peaks) {
    // The length word counts only what follows it: four 4-byte words, the samples and the peak
    // block. Four samples give 16 + 4 + 140 = 160.
    w.u32(uint32_t(PodDecoder::RecordHeaderBytes + samples.size() + PodDecoder::PeakBlockBytes));
    w.u32(channel);
    w.i32(ax0);
    w.i32(ax1);
    w.u32(packed);
    for (uint8_t s : samples)
        w.u8(s);
    w.zeros(12);
    // The block has a fixed size, so unused pairs are written as zeros. In twoGateLayout they do
    // no harm, because position 0 lies outside both peak gates.
    for (int i = 0; i < PodDecoder::PeakPairs; ++i) {
        w.i32(i < int(peaks.size()) ? peaks[size_t(i)].value : 0);
        w.i32(i < int(peaks.size()) ? peaks[size_t(i)].position : 0);
    }
}

// The channel sits at index 2 but has id 3, so a mix-up of the two shows: replies name the index,
// decoded records carry the id. The peak gates span 100 to 200 and 300 to 400 without overlap, so
// a peak's position alone decides its gate.
PodLayout twoGateLayout() {
    PodLayout layout;
    PodChannel& ch = layout.channels[2];
    ch.used = true;
    ch.channelId = 3;
    PodGate rf;
    rf.gateId = 11;
    rf.kind = PodGate::Sampled;
    rf.start = 0;
    rf.length = 4;
    PodGate g1;
    g1.gateId = 1;
    g1.start = 100;
    g1.length = 100;
    PodGate g2;
    g2.gateId = 2;
    g2.start = 300;
    g2.length = 100;
    g2.lossOfSignal = true;
    ch.gates = {rf, g1, g2};
    return layout;
}

// A peak payload is 8 bytes, with the signed amplitude in the first two and the time as an
// unsigned 16-bit value at offset 4.
int16_t amp(const PodRecordSet& set, const PodRecord& r) {
    PodReader p(set.bytes.data() + r.payload, 8);
    return p.i16();
}
uint16_t time(const PodRecordSet& set, const PodRecord& r) {
    PodReader p(set.bytes.data() + r.payload + 4, 4);
    return p.u16();
}
} // namespace

TEST(PodDecoder, RecordsCarryAscansPeaksAndLostSignalsWithTheirCounts) {
    const PodLayout layout = twoGateLayout();
    PodWriter w;
    w.u32(2);
    // Packed word: axis 3 low bits 5, axis 2 low bits 1023.
    addRecord(w, 2, 40, -7, (1023u << 10) | 5u, {1, 2, 0xFE, 4}, {{30, 120}, {-90, 150}, {60, 330}});
    addRecord(w, 2, 50, -7, 0, {0, 0, 0, 0}, {{20, 140}});
    PodDecoder::KnownCounts known{};
    uint32_t seq = 0;
    PodRecordSet set;
    ASSERT_TRUE(PodDecoder::decodeRecords(w.bytes().data(), w.size(), layout, known, seq, set));
    // Two firings give three records each, in gate order: the A-scan, gate 1 and gate 2.
    ASSERT_EQ(set.size(), 6u);

    const PodRecord& a = set.records[0];
    EXPECT_EQ(a.type, PodRecord::Ascan);
    EXPECT_EQ(a.channelId, 3);
    EXPECT_EQ(a.gateId, 11);
    // This layout reports two encoders, so the packed word's axes 2 and 3 do not appear in the
    // counts.
    EXPECT_EQ(a.countCount, 2);
    EXPECT_EQ(a.counts[0], 40);
    EXPECT_EQ(a.counts[1], -7);
    // An A-scan payload starts with its sample count as a 32-bit word, followed by signed 8-bit
    // samples; 0xFE reads back as -2.
    PodReader ascan(set.bytes.data() + a.payload, 8);
    EXPECT_EQ(ascan.i32(), 4);
    EXPECT_EQ(int8_t(ascan.u8()), 1);
    ascan.u8();
    EXPECT_EQ(int8_t(ascan.u8()), -2);

    // Gate 1 keeps its highest peak; gate 2 its only one.
    EXPECT_EQ(set.records[1].type, PodRecord::Peak);
    EXPECT_EQ(set.records[1].gateId, 1);
    // Peaks compare by magnitude and keep their sign: -90 at 150 beats 30 at 120.
    EXPECT_EQ(amp(set, set.records[1]), -90);
    EXPECT_EQ(time(set, set.records[1]), 150);
    EXPECT_EQ(set.records[2].gateId, 2);
    EXPECT_EQ(amp(set, set.records[2]), 60);
    // Peaks of one firing lie 8 bytes apart, the next firing further on.
    EXPECT_EQ(set.records[2].payload - set.records[1].payload, 8u);
    EXPECT_GT(set.records[4].payload - set.records[2].payload, 8u);
    EXPECT_EQ(set.records[1].sequence, set.records[0].sequence);
    EXPECT_EQ(set.records[3].sequence, set.records[0].sequence + 1);

    // Second firing: no echo in gate 2, which reports the loss.
    EXPECT_EQ(set.records[4].type, PodRecord::Peak);
    EXPECT_EQ(set.records[5].type, PodRecord::LostSignal);
    EXPECT_EQ(set.records[5].gateId, 2);
    // A lost signal still carries the counts of its firing, so the gap can be placed on the scan.
    EXPECT_EQ(set.records[5].counts[0], 50);
}

TEST(PodDecoder, CountsOfEncodersTwoAndThreeAreWidenedFromTheirTenBits) {
    // Widening picks the value nearest the last known count that has the given low ten bits. From
    // 0, the bits 1023 mean -1, one step away, not 1023; from 2047, the bits 3 mean 2048 + 3 =
    // 2051. This holds only while an encoder moves less than 512 counts between updates, half the
    // ten-bit range.
    EXPECT_EQ(PodDecoder::widen10(5, 0), 5);
    EXPECT_EQ(PodDecoder::widen10(1023, 0), -1);
    EXPECT_EQ(PodDecoder::widen10(3, 2047), 2051);
    EXPECT_EQ(PodDecoder::widen10(1000, 5000), 5096);

    PodLayout layout = twoGateLayout();
    // Counts are packed in ascending encoder order, so encoder 2 lands in counts[0] and encoder 5
    // in counts[1].
    layout.encoderMask = (1u << 2) | (1u << 5);
    PodWriter w;
    w.u32(1);
    addRecord(w, 2, 0, 0, (7u << 10), {0, 0, 0, 0}, {});
    PodDecoder::KnownCounts known{};
    // 3075 is 3 * 1024 + 3, so the new low bits 7 give 3072 + 7 = 3079. The record has no field
    // for encoder 5, whose known count is passed on unchanged.
    known[2] = 3075;
    known[5] = -42;
    uint32_t seq = 0;
    PodRecordSet set;
    ASSERT_TRUE(PodDecoder::decodeRecords(w.bytes().data(), w.size(), layout, known, seq, set));
    ASSERT_GE(set.size(), 1u);
    EXPECT_EQ(set.records[0].counts[0], 3079);
    EXPECT_EQ(set.records[0].counts[1], -42);
}

TEST(PodDecoder, MalformedRepliesAreRefusedWithoutReadingPastTheirEnd) {
    const PodLayout layout = twoGateLayout();
    PodDecoder::KnownCounts known{};
    uint32_t seq = 0;
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
    };
    PodWriter good;
    good.u32(1);
    addRecord(good, 2, 0, 0, 0, {0, 0, 0, 0}, {});
    std::vector<uint8_t> truncated = good.bytes();
    truncated.resize(truncated.size() - 1);
    // This length is honest, as eight bytes do follow, but no record can be that small; the
    // minimum size needs a check of its own.
    PodWriter tooShort;
    tooShort.u32(1);
    tooShort.u32(8);
    tooShort.zeros(8);
    PodWriter overCount;
    // One whole record follows the largest possible count, so decoding must be bounded by the
    // bytes present and not by the count.
    overCount.u32(0xFFFFFFFF);
    addRecord(overCount, 2, 0, 0, 0, {0, 0, 0, 0}, {});
    const Case cases[] = {{"empty", {}},
                          {"cut short", truncated},
                          {"record below its fixed size", tooShort.bytes()},
                          {"count beyond the records", overCount.bytes()}};
    for (const Case& c : cases) {
        PodRecordSet set;
        EXPECT_FALSE(PodDecoder::decodeRecords(c.bytes.data(), c.bytes.size(), layout, known, seq, set))
            << c.what;
    }

    // Unknown channels and sample areas of the wrong size are skipped, not misread.
    PodWriter odd;
    odd.u32(2);
    addRecord(odd, 9, 0, 0, 0, {}, {{50, 120}});
    // The layout asks for four sample bytes and gets two. The A-scan is dropped, but the peak
    // block is located from the record's own length, so its peak still reaches gate 1.
    addRecord(odd, 2, 0, 0, 0, {1, 2}, {{50, 120}});
    PodRecordSet set;
    ASSERT_TRUE(PodDecoder::decodeRecords(odd.bytes().data(), odd.size(), layout, known, seq, set));
    ASSERT_EQ(set.size(), 2u); // the peak of gate 1 and the lost signal of gate 2
    EXPECT_EQ(set.records[0].type, PodRecord::Peak);
    EXPECT_EQ(set.records[1].type, PodRecord::LostSignal);
}

TEST(PodDecoder, DisplayTracesAreExpandedWhenCompressed) {
    PodLayout layout = twoGateLayout();
    PodGate& rf = layout.channels[2].gates[0];
    rf.length = 64;
    std::vector<uint8_t> samples(64);
    // A run of 32 zeros followed by -32 to -63 gives the codec something to shrink; the assertion
    // on packedLen below makes sure the compressed case really is shorter than the gate.
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = uint8_t(i < 32 ? 0 : int8_t(-int(i)));

    unsigned char* packedBytes = nullptr;
    int packedLen = 0;
    VAXOCompress(samples.data(), int(samples.size()), &packedBytes, &packedLen);
    ASSERT_NE(packedBytes, nullptr);
    ASSERT_LT(packedLen, 64);
    // The codec owns its output buffer, so the bytes are copied before the buffer goes back
    // through the codec's own free function.
    const std::vector<uint8_t> compressed(packedBytes, packedBytes + packedLen);
    VAXOCompressFreeBuffer(packedBytes, packedLen);

    struct Case {
        const char* what;
        std::vector<uint8_t> area;
        uint32_t packed;
    };
    // Only the flag in the packed word tells the decoder to expand; both areas must end as the
    // same 64 samples.
    const Case cases[] = {{"raw", samples, 0}, {"compressed", compressed, PodDecoder::CompressedBit}};
    for (const Case& c : cases) {
        PodWriter w;
        w.u32(1);
        addRecord(w, 2, 0, 0, c.packed, c.area, {});
        std::vector<uint8_t> trace;
        ASSERT_TRUE(PodDecoder::decodeDisplay(w.bytes().data(), w.size(), layout, 2, trace)) << c.what;
        EXPECT_EQ(trace, samples) << c.what;
    }

    // A pod that is not running answers with the channel number alone; other channels do not fit.
    PodWriter idle;
    idle.u32(2);
    std::vector<uint8_t> trace;
    EXPECT_FALSE(PodDecoder::decodeDisplay(idle.bytes().data(), idle.size(), layout, 2, trace));
    PodWriter other;
    other.u32(1);
    addRecord(other, 2, 0, 0, 0, samples, {});
    // The reply holds channel 2, so it must not be handed out as the trace of another channel.
    EXPECT_FALSE(PodDecoder::decodeDisplay(other.bytes().data(), other.size(), layout, 5, trace));
    EXPECT_FALSE(PodDecoder::decodeDisplay(other.bytes().data(), other.size(), layout, 40, trace));
}

TEST(PodDecoder, SixteenBitSamplesBecomeTheirHighBytes) {
    PodLayout layout = twoGateLayout();
    layout.channels[2].sampleBytes = 2;
    layout.channels[2].gates[0].length = 2;
    PodWriter w;
    w.u32(1);
    // Samples are little-endian: 0x7F00 keeps 0x7F, which is 127, and 0x8000 keeps 0x80, which is
    // -128. Four bytes on the wire thus become a trace of two.
    addRecord(w, 2, 0, 0, 0, {0x00, 0x7F, 0x00, 0x80}, {});
    std::vector<uint8_t> trace;
    ASSERT_TRUE(PodDecoder::decodeDisplay(w.bytes().data(), w.size(), layout, 2, trace));
    ASSERT_EQ(trace.size(), 2u);
    EXPECT_EQ(int8_t(trace[0]), 127);
    EXPECT_EQ(int8_t(trace[1]), -128);
}

namespace {
// One record as the card writes it: length of the rest, marker, then the pod's record body.
void addCardRecord(PodWriter& w, uint32_t channel, int32_t ax0, const std::vector<uint8_t>& samples,
                   uint32_t marker = PodDecoder::CardMarker, int lengthChange = 0) {
    PodWriter body;
    // The fixed peak at 150 falls in gate 1 and leaves gate 2 empty, so a channel 2 record yields
    // one Peak and one LostSignal.
    addRecord(body, channel, ax0, 0, 0, samples, {{-60, 150}});
    w.u32(uint32_t(int(body.size()) + lengthChange)); // the pod's length word becomes the marker's room
    w.u32(marker);
    for (size_t i = 4; i < body.size(); ++i)
        w.u8(body.bytes()[i]);
}
} // namespace

TEST(PodDecoderCard, RecordsOfTheArmedRangeDecodeAndEveryFaultStopsThem) {
    const PodLayout layout = twoGateLayout(); // channel index 2, 4 samples
    const std::vector<uint8_t> samples = {1, 2, 3, 4};
    const size_t unused = PodDecoder::cardRecordBytes(layout.channels[1]);
    // An unused channel inside the armed range still takes up a record without samples: 4 bytes of
    // length, 4 of marker, 16 of header and 140 of peaks, 164 in all.
    EXPECT_EQ(unused, 8u + PodDecoder::RecordHeaderBytes + PodDecoder::PeakBlockBytes);
    EXPECT_EQ(PodDecoder::cardRecordBytes(layout.channels[2]), unused + 4);

    // The range is channels 1 to 2, and the data must hold one record for each, in that order. For
    // a channel without samples the true length word is 160, so a change of +1 claims a byte that
    // was not written and -150 leaves 10, too small for a record.
    struct Case {
        const char* what;
        std::function<void(PodWriter&)> write;
        bool ok;
        size_t records;
    } cases[] = {
        {"channels 1 and 2", [&](PodWriter& w) { addCardRecord(w, 1, 0, {}); addCardRecord(w, 2, 70, samples); },
         true, 3}, // the unused channel yields nothing; channel 2 its A-scan and two peak records
        {"a wrong marker", [&](PodWriter& w) { addCardRecord(w, 1, 0, {}, 0xDECEA5ED); }, false, 0},
        {"out of order", [&](PodWriter& w) { addCardRecord(w, 2, 0, samples); }, false, 0},
        {"a length beyond the write", [&](PodWriter& w) { addCardRecord(w, 1, 0, {}, PodDecoder::CardMarker, 1); },
         false, 0},
        {"a length below a record's", [&](PodWriter& w) { addCardRecord(w, 1, 0, {}, PodDecoder::CardMarker, -150); },
         false, 0},
        {"the second record missing", [&](PodWriter& w) { addCardRecord(w, 1, 0, {}); }, false, 0},
    };
    for (const Case& c : cases) {
        PodWriter w;
        c.write(w);
        PodRecordSet set;
        uint32_t sequence = 0;
        EXPECT_EQ(PodDecoder::decodeCardRecords(w.bytes().data(), w.size(), 1, 2, layout, {}, sequence, set), c.ok)
            << c.what;
        EXPECT_EQ(set.size(), c.records) << c.what;
        if (c.ok) {
            // Channel 1 yields nothing, so the first record is already channel 2's A-scan.
            EXPECT_EQ(set.records[0].type, PodRecord::Ascan);
            EXPECT_EQ(set.records[0].counts[0], 70);
            std::vector<uint8_t> trace;
            EXPECT_TRUE(PodDecoder::decodeCardTrace(w.bytes().data(), w.size(), 1, 2, layout, 2, trace));
            EXPECT_EQ(trace, samples);
            EXPECT_FALSE(PodDecoder::decodeCardTrace(w.bytes().data(), w.size(), 1, 2, layout, 1, trace))
                << "an unused channel has no trace";
        }
    }
}

TEST(PodDecoder, EncoderRepliesSetTheFirstFourCountsOrNothing) {
    // A reply is a 16-bit encoder count, 16 bits of zero, then the 32-bit counts. The stated
    // number and the values written are independent, so the cases can make them disagree.
    auto reply = [](uint16_t encoders, std::vector<int32_t> values) {
        PodWriter w;
        w.u16(encoders);
        w.u16(0);
        for (int32_t v : values)
            w.i32(v);
        return w.take();
    };
    // Eight different values show exactly which entries a reply touched.
    const PodDecoder::KnownCounts before{11, 12, 13, 14, 15, 16, 17, 18};
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        bool taken;
    };
    const Case cases[] = {
        {"four encoders", reply(4, {-1, INT32_MAX, INT32_MIN, 7}), true},
        {"eight encoders, four counts", reply(8, {-1, INT32_MAX, INT32_MIN, 7}), true},
        {"trailing bytes", reply(4, {-1, INT32_MAX, INT32_MIN, 7, 99}), true},
        {"empty", {}, false},
        {"three encoders", reply(3, {-1, INT32_MAX, INT32_MIN, 7}), false},
        {"nine encoders", reply(9, {-1, INT32_MAX, INT32_MIN, 7}), false},
        {"header only", reply(4, {}), false},
        {"last count cut short",
         [&] {
             std::vector<uint8_t> b = reply(4, {-1, INT32_MAX, INT32_MIN, 7});
             b.pop_back();
             return b;
         }(),
         false},
    };
    for (const Case& c : cases) {
        PodDecoder::KnownCounts counts = before;
        EXPECT_EQ(PodDecoder::decodeEncoders(c.bytes.data(), c.bytes.size(), counts), c.taken) << c.what;
        // An accepted reply replaces the first four counts and keeps 15 to 18. A refused one
        // changes nothing, even where three whole counts precede the cut, so a caller never sees a
        // half-updated set.
        const PodDecoder::KnownCounts expected =
            c.taken ? PodDecoder::KnownCounts{-1, INT32_MAX, INT32_MIN, 7, 15, 16, 17, 18} : before;
        EXPECT_EQ(counts, expected) << c.what;
    }
}

namespace {

// A channel whose gates are given as (kind, length, stored) in order; 8 or 16-bit samples.
struct GateShape {
    PodGate::Kind kind;
    int32_t length;
    bool stored;
};

PodLayout layoutOf(int sampleBytes, const std::vector<GateShape>& gates) {
    PodLayout layout;
    layout.encoderMask = 0x3;
    PodChannel& ch = layout.channels[1];
    ch.used = true;
    ch.channelId = 7;
    ch.sampleBytes = sampleBytes;
    int32_t start = 0;
    int id = 1;
    for (const GateShape& s : gates) {
        PodGate g;
        g.gateId = id++;
        g.kind = s.kind;
        g.start = start;
        g.length = s.length;
        g.stored = s.stored;
        // id has already moved on to the next gate here, so the tests see gateId + 1: peak gates
        // with an odd gateId report loss, and gates 2 and 5 want two peaks. In "8bit-peaks", gate
        // 2 wants two peaks without loss reports, and gate 3 wants one with them.
        g.lossOfSignal = s.kind == PodGate::Peaks && id % 2 == 0;
        g.peaksWanted = id % 3 == 0 ? 2 : 1;
        // Gates lie end to end, so lengths 64, 20 and 20 start at 0, 64 and 84. An empty gate
        // still advances by one, which keeps every start distinct.
        start += std::max(s.length, 1);
        ch.gates.push_back(g);
    }
    return layout;
}

// The payload bytes of each record, with the gaps between consecutive records' payloads of one firing.
std::vector<std::vector<uint8_t>> payloadsOf(const PodRecordSet& set) {
    std::vector<std::vector<uint8_t>> out;
    for (size_t i = 0; i < set.records.size(); ++i) {
        const PodRecord& r = set.records[i];
        out.emplace_back(set.bytes.begin() + r.payload, set.bytes.begin() + r.payload + r.size);
        // Absolute offsets may differ between the two decodings, so only the kind of gap is kept,
        // as one extra byte: 1 for exactly 8, 2 for more, 3 for less or backwards. The subtraction
        // is signed so that a payload lying before its predecessor gives a negative gap.
        // Neighbours from successive firings are compared too.
        if (r.type != PodRecord::Ascan && i > 0 && set.records[i - 1].type != PodRecord::Ascan) {
            const int64_t gap = int64_t(r.payload) - int64_t(set.records[i - 1].payload);
            out.back().push_back(uint8_t(gap == 8 ? 1 : gap > 8 ? 2 : 3));
        }
    }
    return out;
}

} // namespace

TEST(PodDecoder, AReplyDecodedInPlaceEqualsTheCopiedDecodingRecordForRecord) {
    struct Shape {
        const char* name;
        int sampleBytes;
        std::vector<GateShape> gates;
    } const shapes[] = {
        {"tofd-8bit", 1, {{PodGate::Sampled, 1024, true}}},
        {"8bit-peaks", 1, {{PodGate::Sampled, 64, true}, {PodGate::Peaks, 20, true}, {PodGate::Peaks, 20, true}}},
        {"two-sampled", 1, {{PodGate::Sampled, 30, true}, {PodGate::Peaks, 10, true}, {PodGate::Sampled, 50, true}}},
        {"first-not-stored", 1, {{PodGate::Sampled, 40, false}, {PodGate::Sampled, 8, true}}},
        {"empty-first", 1, {{PodGate::Sampled, 0, true}, {PodGate::Sampled, 16, true}}},
        {"16bit", 2, {{PodGate::Sampled, 100, true}, {PodGate::Peaks, 30, true}}},
        {"peaks-only", 1, {{PodGate::Peaks, 100, true}, {PodGate::Peaks, 100, true}}},
    };
    // Replies: well-formed records of the channel, records of other channels, a record whose sample
    // area is short or oversized (its A-scans are dropped), and replies that end early.
    enum Tail { Whole, CutRecord, CountTooHigh, LengthPastEnd };
    for (const Shape& shape : shapes) {
        const PodLayout layout = layoutOf(shape.sampleBytes, shape.gates);
        // The sample area is sized from the layout itself, so records 0, 1, 2, 4 and 8 fit it and
        // the others stray from it on purpose.
        const int64_t sampled = layout.channels[1].sampledBytes();
        for (Tail tail : {Whole, CutRecord, CountTooHigh, LengthPastEnd}) {
            SCOPED_TRACE(std::string(shape.name) + " tail " + std::to_string(int(tail)));
            PodWriter w;
            const int records = 9;
            // CountTooHigh announces 11 records but only 9 follow.
            w.u32(uint32_t(records + (tail == CountTooHigh ? 2 : 0)));
            for (int i = 0; i < records; ++i) {
                int64_t n = sampled;
                uint32_t channel = 1;
                if (i == 3)
                    n = sampled > 0 ? sampled - 1 : 0; // short
                if (i == 5)
                    n = sampled + 7; // oversized
                if (i == 6)
                    channel = 4; // not in the layout
                if (i == 7)
                    channel = 200; // beyond every channel
                std::vector<uint8_t> samples(static_cast<size_t>(n));
                // The pattern depends on both byte and record, so samples taken from a wrong
                // offset or a neighbouring record do not match.
                for (size_t k = 0; k < samples.size(); ++k)
                    samples[k] = uint8_t(k * 13 + size_t(i) * 7);
                std::vector<Peak> peaks;
                // Records cycle through zero to three peaks with growing magnitude, negative in
                // even records. Record 3 gets 1000, 2000 and 3000 at positions 3, 20 and 37.
                for (int k = 0; k < i % 4; ++k)
                    peaks.push_back({int32_t(1000 * (k + 1) * (i % 2 ? 1 : -1)), int32_t(k * 17 + i)});
                // Odd records carry the compressed flag although their samples are plain bytes;
                // both decoders must treat such records alike.
                addRecord(w, channel, 100 + i, -i, uint32_t(i * 37) | (i % 2 ? PodDecoder::CompressedBit : 0u), samples, peaks);
            }
            std::vector<uint8_t> payload = w.take();
            // Fifty bytes off the end cut into the last record's 140-byte peak block.
            if (tail == CutRecord)
                payload.resize(payload.size() - 50);
            // The four bytes read as a little-endian length of 4096 with nothing behind it.
            // Raising the count to 10 below makes the decoder reach this tenth record.
            if (tail == LengthPastEnd)
                payload.push_back(0), payload.push_back(0x10), payload.push_back(0), payload.push_back(0);
            if (tail == LengthPastEnd)
                payload[0] = uint8_t(records + 1);

            PodDecoder::KnownCounts known{};
            known[2] = 5000;
            // Both sequences start from the same non-zero number, and their end values are
            // compared even after a failure.
            uint32_t seqPlain = 10, seqInPlace = 10;
            PodRecordSet plain, inPlace;
            const bool okPlain =
                PodDecoder::decodeRecords(payload.data(), payload.size(), layout, known, seqPlain, plain);
            // The frame as received: 12 bytes of framing and command header in front of the payload.
            std::vector<uint8_t> frame(12 + payload.size(), 0xAB);
            // The 0xAB filler in front would turn up in the results if the offset of 12 were not
            // applied. The in-place call takes the frame over, so it gets a copy of its own and
            // payload stays untouched.
            std::memcpy(frame.data() + 12, payload.data(), payload.size());
            const bool okInPlace =
                PodDecoder::decodeRecordsInPlace(std::move(frame), 12, layout, known, seqInPlace, inPlace);
            EXPECT_EQ(okInPlace, okPlain);
            EXPECT_EQ(okPlain, tail == Whole);
            EXPECT_EQ(seqInPlace, seqPlain);
            // Records decoded before a fault count as well: a refused reply must leave the same
            // ones in both sets.
            ASSERT_EQ(inPlace.records.size(), plain.records.size());
            for (size_t i = 0; i < plain.records.size(); ++i) {
                const PodRecord& a = plain.records[i];
                const PodRecord& b = inPlace.records[i];
                // The payload offset is left out of the comparison because it may differ; the
                // bytes it leads to are compared through payloadsOf.
                EXPECT_EQ(std::tie(a.type, a.channelId, a.gateId, a.size, a.counts[0], a.counts[1], a.countCount,
                                   a.sequence),
                          std::tie(b.type, b.channelId, b.gateId, b.size, b.counts[0], b.counts[1], b.countCount,
                                   b.sequence))
                    << i;
            }
            EXPECT_TRUE(payloadsOf(inPlace) == payloadsOf(plain));
        }
    }
}
