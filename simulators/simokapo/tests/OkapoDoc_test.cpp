/*
 * Drives the simulator's document directly, without a socket: a framed request goes in and the
 * reply body is caught by a sender callback. The fixture's helpers send a request, check the reply
 * header and hand back the payload, and the tests compare that payload with the document's state,
 * the model and the log. Each test gets a fresh document, but the log is one object shared by the
 * whole process, so it is cleared at the start and its switches must be put back. Data tests
 * configure channels first and then start the run, since the record cursor follows the started
 * range.
 */
#include "CSimOkapoDoc.h"
#include "OkapoProtocol.h"
#include "OkapoRequests.h"
#include "SimLog.h"
#include "SimModelCommands.h"
#include "SimRandom.h"
#include "VaxoCodec.h"

#include <gtest/gtest.h>

#include <QDateTime>

#include <optional>

namespace {

using Bytes = std::vector<unsigned char>;

class OkapoDoc : public ::testing::Test {
protected:
    void SetUp() override {
        SimLog::instance().setOutput(true);
        SimLog::instance().clear();
        // The callback takes a copy of the bytes, so a reply can still be read after the message
        // is gone. Returning true tells the document that the send succeeded.
        doc.SetSender([this](const CMsg& m) {
            replies.push_back(m.bytes());
            return true;
        });
    }

    // The reply body to one request, or none.
    std::optional<Bytes> ask(std::uint16_t code, const Bytes& payload = {}, std::uint16_t status = 0) {
        // Replies are cleared first, and the callback runs inside HandleMessage, so whatever is in
        // the list afterwards belongs to this request.
        replies.clear();
        doc.HandleMessage(okapoFrame(code, payload, 0xCAFEF00D, status));
        EXPECT_LE(replies.size(), 1u);
        if (replies.empty())
            return std::nullopt;
        return replies.front();
    }
    // The payload of a reply, checking its header.
    Bytes payloadOf(std::uint16_t code, const Bytes& payload = {}, std::uint16_t expectStatus = 0) {
        // The request goes out with status 0, so a nonzero expected status must have been set by
        // the command itself. The 8 header bytes are cut off, and offsets in the returned payload
        // start after them.
        auto r = ask(code, payload);
        EXPECT_TRUE(r) << "no reply to " << code;
        if (!r)
            return {};
        EXPECT_EQ(le::u32(r->data()), 0xCAFEF00Du);
        EXPECT_EQ(le::u16(r->data() + 4), code | 0x8000);
        EXPECT_EQ(le::u16(r->data() + 6), expectStatus) << "command " << code;
        return Bytes(r->begin() + 8, r->end());
    }
    // Searches everything logged since the last clear. A test that repeats a command must clear
    // the log first, or an earlier line could satisfy the check.
    bool logHas(const char* text) const { return SimLog::instance().text().find(text) != std::string::npos; }

    void configure(std::uint16_t index, const std::vector<OkapoGateSpec>& gates, std::uint16_t bits = 8) {
        EXPECT_TRUE(payloadOf(OKAPO_CMDCODE_CHAN_CONFIG, okapoChannelConfig(index, bits, 2000, 100000000, gates))
                        .empty());
    }
    // The payload holds the first channel at +0, the last at +2 and the flags at +8. Both channel
    // numbers are signed, so tests can pass negative ones.
    void startUt(std::int16_t start, std::int16_t end, std::uint32_t flags = 0) {
        Bytes p(12, 0);
        le::put16(&p[0], std::uint16_t(start));
        le::put16(&p[2], std::uint16_t(end));
        le::put32(&p[8], flags);
        payloadOf(OKAPO_CMDCODE_START_UT, p);
    }
    // Channel numbers of the records of a SYNC_RECORD reply payload.
    static std::vector<int> recordChannels(const Bytes& payload) {
        std::vector<int> chans;
        // The payload starts with the record count, so the first record is at 4. A record's length
        // word leaves itself out, hence the extra 4 when stepping on; its channel number follows
        // that word.
        std::size_t at = 4;
        for (std::uint32_t i = 0; i < le::u32(payload.data()); ++i) {
            chans.push_back(int(le::u32(&payload[at + 4])));
            at += 4 + le::u32(&payload[at]);
        }
        // The records must end exactly at the end of the payload, which catches a wrong count as
        // well as stray bytes.
        EXPECT_EQ(at, payload.size());
        return chans;
    }

    CSimOkapoDoc doc;
    std::vector<Bytes> replies;
};

TEST_F(OkapoDoc, HeaderEchoesTagAndStatus) {
    auto r = ask(OKAPO_CMDCODE_STOP_UT, {}, 7);
    ASSERT_TRUE(r);
    // The tag 0xCAFEF00D comes back low byte first, then 17 with the reply bit as 0x11 0x80, then
    // the status 7 from the request.
    EXPECT_EQ(*r, (Bytes{0x0D, 0xF0, 0xFE, 0xCA, 0x11, 0x80, 7, 0}));
    EXPECT_TRUE(logHas("OKAPO_CMDCODE_STOP_UT\r\n"));
    EXPECT_TRUE(logHas("Reply passed\r\n"));
}

TEST_F(OkapoDoc, FixedReplies) {
    struct Case {
        std::uint16_t code;
        Bytes payload;
        std::size_t replyBytes;
    } cases[] = {
        {OKAPO_CMDCODE_DIAGS, okapoWords({0, 5}), 140},
        {OKAPO_CMDCODE_DIAGS, okapoWords({256, 0}), 140},
        {OKAPO_CMDCODE_DIAGS, okapoWords({256, 1}), 999988},
        {OKAPO_CMDCODE_DIAGS, okapoWords({256, 0x10001}), 999988}, // the low 16 bits count
        {OKAPO_CMDBUF_DUMMY, okapoWords({10}), 10},
        {OKAPO_CMDBUF_DUMMY, okapoWords({0}), 0},
        {OKAPO_CMDCODE_DAC_MEMORY_SET, okapoWords({1, 2}), 0},
        {OKAPO_CMDCODE_SCAN_CONFIG, Bytes(16, 3), 0},
        {OKAPO_CMDCODE_ABORT, {}, 0},
        {OKAPO_CMDCODE_SOFT_RESET, {}, 0},
        {OKAPO_CMDCODE_GET_CAPABILITIES, {}, 512},
        {OKAPO_CMDCODE_GET_FLASH_PARAMS, {}, 24},
    };
    for (const Case& c : cases) {
        const Bytes p = payloadOf(c.code, c.payload);
        EXPECT_EQ(p.size(), c.replyBytes) << "command " << c.code;
        if (c.code == OKAPO_CMDCODE_DIAGS || c.code == OKAPO_CMDBUF_DUMMY) {
            // The DIAGS and CMDBUF_DUMMY replies are filled with zeros, so the count of zero bytes
            // must equal the size.
            EXPECT_EQ(std::count(p.begin(), p.end(), 0), std::ptrdiff_t(p.size()));
        }
    }
    EXPECT_EQ(payloadOf(OKAPO_CMDCODE_GET_MAC_ADDRESS), (Bytes{0, 1, 2, 3, 4, 5, 0, 0}));
    // Eight bytes come back with the two at +4 cleared, and the ninth is left out. The cleared
    // pair is what the log shows as the length: 9, 9 reads as 0x0909, which is 2313.
    EXPECT_EQ(payloadOf(OKAPO_CMDCODE_MDU_DATA, Bytes{1, 2, 3, 4, 9, 9, 7, 8, 5}),
              (Bytes{1, 2, 3, 4, 0, 0, 7, 8}));
    EXPECT_TRUE(logHas("OKAPO_CMDCODE_MDU_DATA: len=2313\r\n"));
}

TEST_F(OkapoDoc, OversizedRepliesAreRefused) {
    for (const auto& [code, payload] : {std::pair{OKAPO_CMDCODE_DIAGS, okapoWords({256, 17})},
                                        std::pair{OKAPO_CMDBUF_DUMMY, okapoWords({0xFFFFFFFFu})},
                                        std::pair{OKAPO_CMDBUF_DUMMY, okapoWords({kOkapoMaxReply + 1})},
                                        std::pair{OKAPO_CMDCODE_SYNC_RECORD, okapoWords({0x80000000u})}}) {
        SimLog::instance().clear();
        EXPECT_FALSE(ask(code, payload)) << code;
        EXPECT_TRUE(logHas("Reply size error\r\n")) << code;
    }
    // The limit itself is still served; one byte more was refused above.
    EXPECT_EQ(payloadOf(OKAPO_CMDBUF_DUMMY, okapoWords({kOkapoMaxReply})).size(), kOkapoMaxReply);
}

TEST_F(OkapoDoc, UnknownCodesGetNoReply) {
    // The codes lie next to the known ones and in the gaps between them, for instance 3 and 15
    // around the gap from 2 to 16. The 32-byte payload keeps a short request from being the reason
    // for the silence.
    for (int code : {3, 15, 18, 31, 35, 47, 51, 67, 80, 113, 127, 129, 200, 256, 259, 0xFFFF}) {
        SimLog::instance().clear();
        EXPECT_FALSE(ask(std::uint16_t(code), Bytes(32, 0))) << code;
        char line[80];
        std::snprintf(line, sizeof line, "Unknown/unsupported message: cmd=%d(0x%02x)\r\n", code, code);
        EXPECT_TRUE(logHas(line)) << code;
    }
}

TEST_F(OkapoDoc, ShortRequestsChangeNothing) {
    const auto before = doc.flashParams;
    // 23 bytes is one less than the flash block, and the stored block must stay as it was rather
    // than be partly overwritten.
    EXPECT_TRUE(payloadOf(OKAPO_CMDCODE_SET_FLASH_PARAMS, Bytes(23, 1), OKAPO_STATUS_SHORT_REQUEST).empty());
    EXPECT_EQ(doc.flashParams, before);
    // Eight bytes hold both channel numbers but stop just before the flags at +8.
    payloadOf(OKAPO_CMDCODE_START_UT, Bytes(8, 0), OKAPO_STATUS_SHORT_REQUEST);
    EXPECT_FALSE(doc.running);
    payloadOf(OKAPO_CMDCODE_SYNC_RECORD, Bytes(3, 0), OKAPO_STATUS_SHORT_REQUEST);
    payloadOf(OKAPO_CMDCODE_DIAGS, Bytes(4, 0), OKAPO_STATUS_SHORT_REQUEST);
    // Fewer values than mask bits.
    Bytes enc = {0x03, 0x00, 1, 0, 0, 0};
    payloadOf(OKAPO_CMDCODE_SET_ENCODERS, enc, OKAPO_STATUS_SHORT_REQUEST);
    // Mask 3 asks for two values, 2 + 2 * 4 = 10 bytes, and 6 were sent. The first value was
    // present, so a zero position shows that the length is checked before any axis is set.
    EXPECT_EQ(doc.model().pos[0], 0);
    // A frame too short for its header is dropped.
    replies.clear();
    // Eleven bytes is one short of the 12-byte header, so there is no complete header to answer
    // with.
    doc.HandleMessage(CMsg(Bytes{11, 0, 0, 0, 1, 2, 3, 4, 0, 0, 0}));
    EXPECT_TRUE(replies.empty());
}

TEST_F(OkapoDoc, CapabilitiesAndChannelCount) {
    const Bytes caps = payloadOf(OKAPO_CMDCODE_GET_CAPABILITIES);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(caps.data())), "Va-xo PCI Card Simulator");
    EXPECT_EQ(le::u32(&caps[80]), 256u);
    EXPECT_EQ(le::u32(&caps[140]), 100000000u);
    EXPECT_EQ(le::i16(&caps[260]), -1000);
    EXPECT_EQ(le::u32(&caps[440]), 500000u);
    EXPECT_EQ(le::u16(&caps[kOkapoChannelCountOffset]), 16);
    EXPECT_EQ(le::u32(&caps[508]), 1000000u);
    doc.model().channelCount = 8; // Settings > 8 Channel
    Bytes eight = payloadOf(OKAPO_CMDCODE_GET_CAPABILITIES);
    EXPECT_EQ(le::u16(&eight[kOkapoChannelCountOffset]), 8);
    // Both counts fit in the low byte, so restoring that one byte is enough to compare the two
    // blocks in full.
    eight[kOkapoChannelCountOffset] = 16;
    EXPECT_EQ(eight, caps) << "only the channel count changes";
}

TEST_F(OkapoDoc, FlashParameters) {
    const Bytes first = payloadOf(OKAPO_CMDCODE_GET_FLASH_PARAMS);
    const std::uint64_t ft = le::u32(&first[0]) | std::uint64_t(le::u32(&first[4])) << 32;
    // The first eight bytes are a Windows FILETIME: 100 ns units since 1601. Taking off the
    // distance to 1970 and dividing by 10000 gives Unix milliseconds, which must be within a
    // minute of now.
    const std::int64_t ms = std::int64_t((ft - 116444736000000000ull) / 10000);
    EXPECT_LT(std::llabs(ms - QDateTime::currentMSecsSinceEpoch()), 60000);
    EXPECT_EQ(Bytes(first.begin() + 8, first.end()), Bytes(16, 0));
    Bytes mine(24);
    for (int i = 0; i < 24; ++i)
        mine[std::size_t(i)] = std::uint8_t(i + 1);
    payloadOf(OKAPO_CMDCODE_SET_FLASH_PARAMS, mine);
    EXPECT_EQ(payloadOf(OKAPO_CMDCODE_GET_FLASH_PARAMS), mine);
}

TEST_F(OkapoDoc, Encoders) {
    // The mask has just bit 8 set and a value follows, so the request is long enough and it is the
    // axis that is refused.
    EXPECT_TRUE(payloadOf(OKAPO_CMDCODE_SET_ENCODERS, {0x00, 0x01, 9, 0, 0, 0}, OKAPO_STATUS_INVALID_AXIS)
                    .empty());
    EXPECT_TRUE(logHas("OKAPO_CMDCODE_SET_ENCODERS: dwAxis=256(0x100)Invalid Axis value\r\n"));
    EXPECT_EQ(doc.model().pos[0], 0);

    // The counts follow the 16-bit mask directly: mask 0x0005 with two values sets axes 0 and 2.
    Bytes two = {0x05, 0x00};
    le::add32(two, 111);
    le::add32(two, std::uint32_t(-222));
    // The values are packed without gaps in bit order: the second one goes to axis 2, not to axis
    // 1.
    payloadOf(OKAPO_CMDCODE_SET_ENCODERS, two, 0);
    EXPECT_EQ(doc.model().pos[0], 111);
    EXPECT_EQ(doc.model().pos[2], -222);
    EXPECT_TRUE(logHas("dwAxis=5(0x5), 0=111, 2=-222\r\n"));

    Bytes axis4 = {0x10, 0x00};
    le::add32(axis4, 555);
    payloadOf(OKAPO_CMDCODE_SET_ENCODERS, axis4);

    // Manual motion: raster off, axis 0 forward by 1, axis 1 reversed (ENCODER_CONFIG bit 1 clear).
    doc.model().rasterState = 0;
    // The direction bits are in the second word. Bit 0 is set, so axis 0 counts up; bit 1 is
    // clear, so axis 1 counts down.
    payloadOf(OKAPO_CMDCODE_ENCODER_CONFIG, okapoWords({0, 0x1}));
    EXPECT_EQ(doc.model().dir[1], -1);
    Bytes p = payloadOf(OKAPO_CMDCODE_GET_ENCODERS);
    ASSERT_EQ(p.size(), 20u);
    // The reply holds the number of axes in its first word and four signed positions from +4 on.
    EXPECT_EQ(le::u16(&p[0]), 4);
    EXPECT_EQ(le::i32(&p[4]), 111);
    EXPECT_EQ(le::i32(&p[8]), 0);
    EXPECT_EQ(le::i32(&p[12]), 555) << "axis 2 reports the value set for axis 4";
    EXPECT_EQ(le::i32(&p[16]), 0);
    // The reply carried 111 and 0, the positions before the step; the move to 112 and -1 shows up
    // in the next request.
    EXPECT_EQ(doc.model().pos[0], 112);
    EXPECT_EQ(doc.model().pos[1], -1);
    EXPECT_TRUE(logHas("OKAPO_CMDCODE_GET_ENCODERS, 0=111, 1=0, 2=555, 3=0\r\n"));

    // Raster: four steps per request, the values taken before each step.
    doc.model().rasterState = 1;
    doc.model().pos[0] = 0;
    doc.model().pos[1] = 0;
    p = payloadOf(OKAPO_CMDCODE_GET_ENCODERS);
    EXPECT_EQ(le::i32(&p[4]), 0);
    EXPECT_EQ(le::i32(&p[8]), 0);
    // One request moved axis 0 by 40 counts although the reply still gave 0.
    EXPECT_EQ(doc.model().pos[0], 40);
}

TEST_F(OkapoDoc, LedAndDirections) {
    payloadOf(OKAPO_CMDCODE_SET_LED, {20, 0});
    EXPECT_EQ(doc.ledCurrent, 20);
    EXPECT_EQ(doc.ledTarget, 0);
    // 0xA is binary 1010: bits 1 and 3 make axes 1 and 3 count up, and the clear bit 0 turns axis
    // 0 round.
    payloadOf(OKAPO_CMDCODE_ENCODER_CONFIG, okapoWords({0, 0xA}));
    EXPECT_EQ(doc.model().dir[0], -1);
    EXPECT_EQ(doc.model().dir[1], 1);
    EXPECT_EQ(doc.model().dir[3], 1);
}

TEST_F(OkapoDoc, ChannelConfigurationRefusals) {
    configure(1, {{0, 0, 0, 100}});
    EXPECT_EQ(doc.highestChannel, 1);
    // A copy of the accepted channel, compared after every refusal to show that no field was taken
    // over from the refused request.
    const SimChannel kept = doc.model().channels[1];
    // Some cases fail on a sum and not on a single field. Gates of 69000 and 1000 samples are
    // refused together, and 35001 samples of 16 bits take 70002 bytes. A start of INT32_MAX - 5
    // with length 10 ends past the 32-bit range. A count of 2 needs 56 + 2 * 24 = 104 bytes where
    // one gate gives 80.
    struct Case {
        Bytes payload;
        std::uint16_t status;
    } cases[] = {
        {okapoChannelConfig(32, 8, 2000, 100000000, {}), OKAPO_STATUS_BAD_CHANNEL},
        {okapoChannelConfig(1, 8, 2000, 0, {{0, 0, 0, 10}}), OKAPO_STATUS_BAD_CHANNEL},
        {okapoChannelConfig(1, 8, 2000, 100000000, std::vector<OkapoGateSpec>(17, {0, 0, 0, 1})),
         OKAPO_STATUS_BAD_CHANNEL},
        {okapoChannelConfig(1, 8, 2000, 100000000, {{0, 0, 0, 69000}, {0, 0, 0, 1000}}),
         OKAPO_STATUS_BAD_CHANNEL},
        {okapoChannelConfig(1, 16, 2000, 100000000, {{4, 0, 0, 35001}}), OKAPO_STATUS_BAD_CHANNEL},
        // Positions past 32 bits, for a peak gate and a sampled one.
        {okapoChannelConfig(1, 8, 2000, 100000000, {{4, 0, INT32_MAX, 10}}), OKAPO_STATUS_BAD_CHANNEL},
        {okapoChannelConfig(1, 8, 2000, 100000000, {{0, 0, INT32_MAX - 5, 10}}), OKAPO_STATUS_BAD_CHANNEL},
        {okapoChannelConfig(1, 8, 2000, 100000000, {{0, 0, 0, 10}}, 0, 0, 0, 2), OKAPO_STATUS_SHORT_REQUEST},
        {Bytes(40, 0), OKAPO_STATUS_SHORT_REQUEST},
    };
    for (const Case& c : cases) {
        EXPECT_TRUE(payloadOf(OKAPO_CMDCODE_CHAN_CONFIG, c.payload, c.status).empty());
        EXPECT_EQ(doc.model().channels[1].gates[0].length, kept.gates[0].length);
        EXPECT_EQ(doc.model().channels[1].gateCount, kept.gateCount);
        EXPECT_EQ(doc.highestChannel, 1);
    }
    // The index is logged for a refused request as well.
    EXPECT_TRUE(logHas("OKAPO_CMDCODE_CHAN_CONFIG: nIndex=32\r\n"));
}

TEST_F(OkapoDoc, SyncRecordNotRunningMovesTheCursor) {
    for (std::uint16_t c = 0; c < 6; ++c)
        configure(c, {{0, 0, 0, 8}});
    startUt(2, 3);
    payloadOf(OKAPO_CMDCODE_STOP_UT);
    EXPECT_EQ(payloadOf(OKAPO_CMDCODE_SYNC_RECORD, okapoWords({4})), okapoWords({0}));
    // The start put the cursor on channel 2. The request moved it on to 3 although the stopped pod
    // sent no record.
    EXPECT_EQ(doc.recordCursor, 3);
}

TEST_F(OkapoDoc, SyncRecordCyclesTheRange) {
    for (std::uint16_t c = 0; c < 6; ++c)
        configure(c, {{0, 0, 0, 8}});
    startUt(2, 3);
    std::vector<int> seen;
    for (int i = 0; i < 4; ++i) {
        // A record is sent even when dwSize is smaller than the reply header, and the cursor is
        // kept between requests, so four requests walk 2, 3, 2, 3.
        const auto chans = recordChannels(payloadOf(OKAPO_CMDCODE_SYNC_RECORD, okapoWords({4})));
        ASSERT_EQ(chans.size(), 1u) << "a small dwSize gives exactly one record";
        seen.push_back(chans[0]);
    }
    EXPECT_EQ(seen, (std::vector<int>{2, 3, 2, 3}));

    // A larger size fills the reply, counted with the leading word, to at least dwSize.
    const std::uint32_t recordBytes = 20 + 8 + 140;
    // The frame has 16 bytes before the first record: leading word, 8-byte header and count. With
    // records of 168 bytes the size asked for is 520, reached exactly by the third record, so no
    // fourth is added.
    auto r = ask(OKAPO_CMDCODE_SYNC_RECORD, okapoWords({16 + 3 * recordBytes}));
    ASSERT_TRUE(r);
    EXPECT_EQ(recordChannels(Bytes(r->begin() + 8, r->end())), (std::vector<int>{2, 3, 2}));
    EXPECT_EQ(r->size() + 4, 16 + 3 * recordBytes);
    // A small size again after the larger one: one record, nothing left of the larger reply.
    r = ask(OKAPO_CMDCODE_SYNC_RECORD, okapoWords({4}));
    ASSERT_TRUE(r);
    // The larger reply ended on channel 2, so the cycle goes on with 3.
    EXPECT_EQ(recordChannels(Bytes(r->begin() + 8, r->end())), (std::vector<int>{3}));
    EXPECT_EQ(r->size() + 4, 16 + recordBytes);
}

// The reply is the header, the count and the channels' data records as the model builds them, with
// the same noise draws.
TEST_F(OkapoDoc, SyncRecordCarriesTheModelsRecords) {
    for (std::uint16_t c = 0; c < 3; ++c)
        configure(c, {{0, 0, 0, 4096}, {4, 200, 0, 2048}});
    configure(3, {{0, 0, 0, 1000}, {4, 200, 0, 500}}, 16);
    startUt(0, 3);
    // The copy is taken after the setup, so it has the same channels as the document and can build
    // the expected records independently.
    const SimModel model = doc.model();
    for (std::uint32_t size : {65536u, 4u, 20000u}) {
        // The cursor must be read before the request, which moves it. It is not reset between
        // sizes, so each pass starts where the previous one stopped.
        const int cursor = doc.recordCursor;
        simRandReset();
        const auto r = ask(OKAPO_CMDCODE_SYNC_RECORD, okapoWords({size}));
        ASSERT_TRUE(r);
        // The same random sequence is started again for the expected bytes. Without this the noise
        // in the samples would differ and the comparison would fail.
        simRandReset();
        // Tag, code 0x70 with the reply bit, status 0 and four bytes kept for the count, which is
        // filled in once the loop knows it.
        Bytes want = {0x0D, 0xF0, 0xFE, 0xCA, 0x70, 0x80, 0, 0, 0, 0, 0, 0};
        std::uint32_t count = 0;
        int c = cursor;
        do {
            model.appendRecord(want, c, {});
            ++count;
            // The test also covers the end condition: the 4 added to the size is the leading word,
            // and the loop body runs once even for dwSize 4.
            c = (c + 1) % 4;
        } while (4 + want.size() < size);
        le::put32(&want[8], count);
        EXPECT_EQ(*r, want) << "dwSize " << size;
        EXPECT_EQ(doc.recordCursor, c);
    }
}

TEST_F(OkapoDoc, StartRangeIsHeldWithinTheTable) {
    // Configuring channel 31 raises the highest channel to the last table entry, so the range can
    // reach the end of the table.
    configure(31, {{0, 0, 0, 4}});
    startUt(200, 300);
    for (int i = 0; i < 3; ++i) {
        for (int c : recordChannels(payloadOf(OKAPO_CMDCODE_SYNC_RECORD, okapoWords({2000}))))
            EXPECT_LE(c, 31);
    }
    startUt(-5, -1);
    EXPECT_EQ(doc.recordCursor, 0);
    // Channels without gates give records of 20 + 140 = 160 bytes, and channel 31 adds 4 samples
    // for 164. After 31 records the frame is 4976 bytes, short of the 5140 asked for, so channel
    // 31 is the last one added.
    const auto all = recordChannels(payloadOf(OKAPO_CMDCODE_SYNC_RECORD, okapoWords({16 + 31 * 160 + 164})));
    EXPECT_EQ(all.front(), 0);
    EXPECT_EQ(all.back(), 31);
}

TEST_F(OkapoDoc, SyncDisplay) {
    configure(0, {{0, 0, 0, 1000, 0}, {4, 500, 0, 1000}});
    EXPECT_EQ(payloadOf(OKAPO_CMDCODE_SYNC_DISPLAY, okapoWords({0})), okapoWords({0}));
    // While the pod is stopped the word of the request comes back, 7 for 7. Once it runs, the
    // first word is the number of records.
    EXPECT_EQ(payloadOf(OKAPO_CMDCODE_SYNC_DISPLAY, okapoWords({7})), okapoWords({7}));

    startUt(0, 0);
    Bytes p = payloadOf(OKAPO_CMDCODE_SYNC_DISPLAY, okapoWords({0}));
    ASSERT_EQ(p.size(), 4u + 20 + 1000 + 140);
    EXPECT_EQ(le::u32(&p[0]), 1u);
    // The length word of the record does not count its own four bytes: 1156 for a record of 1160.
    EXPECT_EQ(le::u32(&p[4]), 20u - 4 + 1000 + 140);
    EXPECT_EQ(le::u32(&p[20]) & (1u << 20), 0u);

    startUt(0, 0, 2); // compress display samples
    p = payloadOf(OKAPO_CMDCODE_SYNC_DISPLAY, okapoWords({0}));
    // Bit 20 in the last word of the record header marks compressed samples. It was clear in the
    // run without the flag.
    EXPECT_NE(le::u32(&p[20]) & (1u << 20), 0u);
    // The compressed size follows from the total: the count, the 20-byte record header and the 140
    // bytes after the samples are taken off.
    const std::size_t z = p.size() - 4 - 20 - 140;
    EXPECT_LT(z, 1000u);
    Bytes samples(1000);
    EXPECT_EQ(VAXODecompress(&p[24], int(z), samples.data(), 1000), 1);
    EXPECT_LE(std::int8_t(samples[0]), -90) << "the transmission pulse at sample 0";

    payloadOf(OKAPO_CMDCODE_SYNC_DISPLAY, okapoWords({32}), OKAPO_STATUS_BAD_CHANNEL);
}

TEST_F(OkapoDoc, DataCommandsAreLoggedOnlyWithTheirFlags) {
    startUt(0, 0);
    SimLog::instance().clear();
    payloadOf(OKAPO_CMDCODE_SYNC_RECORD, okapoWords({4}));
    payloadOf(OKAPO_CMDCODE_SYNC_DISPLAY, okapoWords({0}));
    // The "Reply passed" line is held back too, so the log stays completely empty.
    EXPECT_EQ(SimLog::instance().text(), "");
    SimLog::instance().setRecord(true);
    SimLog::instance().setDisplay(true);
    payloadOf(OKAPO_CMDCODE_SYNC_RECORD, okapoWords({4}));
    payloadOf(OKAPO_CMDCODE_SYNC_DISPLAY, okapoWords({0}));
    EXPECT_TRUE(logHas("OKAPO_CMDCODE_SYNC_RECORD: dwSize=4\r\nReply passed\r\n"));
    EXPECT_TRUE(logHas("OKAPO_CMDCODE_SYNC_DISPLAY chan=0\r\nReply passed\r\n"));
    // The switches belong to the shared log and SetUp does not touch them, so leaving them on
    // would change the log for later tests.
    SimLog::instance().setRecord(false);
    SimLog::instance().setDisplay(false);
}

} // namespace
