#include "PodDecoder.h"
#include "PodWire.h"
#include "VaxoCodec.h"

#include <gtest/gtest.h>

#include <functional>

namespace {
struct Peak {
    int32_t value, position;
};

// One data record as the pod builds it: header, sample area, 140-byte peak block.
void addRecord(PodWriter& w, uint32_t channel, int32_t ax0, int32_t ax1, uint32_t packed,
               const std::vector<uint8_t>& samples, const std::vector<Peak>& peaks) {
    w.u32(uint32_t(PodDecoder::RecordHeaderBytes + samples.size() + PodDecoder::PeakBlockBytes));
    w.u32(channel);
    w.i32(ax0);
    w.i32(ax1);
    w.u32(packed);
    for (uint8_t s : samples)
        w.u8(s);
    w.zeros(12);
    for (int i = 0; i < PodDecoder::PeakPairs; ++i) {
        w.i32(i < int(peaks.size()) ? peaks[size_t(i)].value : 0);
        w.i32(i < int(peaks.size()) ? peaks[size_t(i)].position : 0);
    }
}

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
    ASSERT_EQ(set.size(), 6u);

    const PodRecord& a = set.records[0];
    EXPECT_EQ(a.type, PodRecord::Ascan);
    EXPECT_EQ(a.channelId, 3);
    EXPECT_EQ(a.gateId, 11);
    EXPECT_EQ(a.countCount, 2);
    EXPECT_EQ(a.counts[0], 40);
    EXPECT_EQ(a.counts[1], -7);
    PodReader ascan(set.bytes.data() + a.payload, 8);
    EXPECT_EQ(ascan.i32(), 4);
    EXPECT_EQ(int8_t(ascan.u8()), 1);
    ascan.u8();
    EXPECT_EQ(int8_t(ascan.u8()), -2);

    // Gate 1 keeps its highest peak; gate 2 its only one.
    EXPECT_EQ(set.records[1].type, PodRecord::Peak);
    EXPECT_EQ(set.records[1].gateId, 1);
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
    EXPECT_EQ(set.records[5].counts[0], 50);
}

TEST(PodDecoder, CountsOfEncodersTwoAndThreeAreWidenedFromTheirTenBits) {
    EXPECT_EQ(PodDecoder::widen10(5, 0), 5);
    EXPECT_EQ(PodDecoder::widen10(1023, 0), -1);
    EXPECT_EQ(PodDecoder::widen10(3, 2047), 2051);
    EXPECT_EQ(PodDecoder::widen10(1000, 5000), 5096);

    PodLayout layout = twoGateLayout();
    layout.encoderMask = (1u << 2) | (1u << 5);
    PodWriter w;
    w.u32(1);
    addRecord(w, 2, 0, 0, (7u << 10), {0, 0, 0, 0}, {});
    PodDecoder::KnownCounts known{};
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
    PodWriter tooShort;
    tooShort.u32(1);
    tooShort.u32(8);
    tooShort.zeros(8);
    PodWriter overCount;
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
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = uint8_t(i < 32 ? 0 : int8_t(-int(i)));

    unsigned char* packedBytes = nullptr;
    int packedLen = 0;
    VAXOCompress(samples.data(), int(samples.size()), &packedBytes, &packedLen);
    ASSERT_NE(packedBytes, nullptr);
    ASSERT_LT(packedLen, 64);
    const std::vector<uint8_t> compressed(packedBytes, packedBytes + packedLen);
    VAXOCompressFreeBuffer(packedBytes, packedLen);

    struct Case {
        const char* what;
        std::vector<uint8_t> area;
        uint32_t packed;
    };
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
    EXPECT_FALSE(PodDecoder::decodeDisplay(other.bytes().data(), other.size(), layout, 5, trace));
    EXPECT_FALSE(PodDecoder::decodeDisplay(other.bytes().data(), other.size(), layout, 40, trace));
}

TEST(PodDecoder, SixteenBitSamplesBecomeTheirHighBytes) {
    PodLayout layout = twoGateLayout();
    layout.channels[2].sampleBytes = 2;
    layout.channels[2].gates[0].length = 2;
    PodWriter w;
    w.u32(1);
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
    EXPECT_EQ(unused, 8u + PodDecoder::RecordHeaderBytes + PodDecoder::PeakBlockBytes);
    EXPECT_EQ(PodDecoder::cardRecordBytes(layout.channels[2]), unused + 4);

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
    auto reply = [](uint16_t encoders, std::vector<int32_t> values) {
        PodWriter w;
        w.u16(encoders);
        w.u16(0);
        for (int32_t v : values)
            w.i32(v);
        return w.take();
    };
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
        const PodDecoder::KnownCounts expected =
            c.taken ? PodDecoder::KnownCounts{-1, INT32_MAX, INT32_MIN, 7, 15, 16, 17, 18} : before;
        EXPECT_EQ(counts, expected) << c.what;
    }
}
