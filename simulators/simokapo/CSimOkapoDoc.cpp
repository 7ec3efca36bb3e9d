/*
 * Answers the pod protocol one message at a time. HandleMessage splits a frame into a Request,
 * checks the payload's minimum size and runs the command, which logs, builds a reply behind the
 * request's own header and passes it to send. START_UT sets the channel range, cursor, compression
 * and running flag that SYNC_RECORD and SYNC_DISPLAY work from, while CHAN_CONFIG raises the
 * highest channel that bounds the record range. Encoder commands meet in the model's positions.
 * Nothing here takes a lock, so messages have to be handled one after another.
 */
#include "CSimOkapoDoc.h"

#include "LeBytes.h"
#include "OkapoCapabilities.h"
#include "OkapoProtocol.h"
#include "SimLog.h"

#include "PodSetEncoders.h"

#include <algorithm>
#include <thread>

// Points into the received message instead of copying it, so it is valid only while that CMsg
// lives. The handlers are done with it before HandleMessage returns.
struct CSimOkapoDoc::Request {
    std::uint32_t tag;
    std::uint16_t code;
    std::uint16_t status;
    const unsigned char* payload;
    int length; // of the payload

    // Appends the reply header to out.
    void addHeader(std::vector<unsigned char>& out, std::uint16_t replyStatus) const {
        // Eight bytes: the request's tag unchanged, its code with the reply bit set, and the
        // status. Reply bodies therefore begin at offset 8, where syncRecord later fills in its
        // count.
        le::add32(out, tag);
        le::add16(out, code | kOkapoReplyBit);
        le::add16(out, replyStatus);
    }
    std::vector<unsigned char> reply(std::uint16_t replyStatus) const {
        std::vector<unsigned char> r;
        addHeader(r, replyStatus);
        return r;
    }
    // Gives back the status that came with the request, not OKAPO_STATUS_OK.
    std::vector<unsigned char> reply() const { return reply(status); }
};

CSimOkapoDoc::CSimOkapoDoc() : flashParams(simInitialFlashParams()) {
    // m_server is looked up at each call, so the sender can be installed here, before CreateServer
    // has run. Until then a send simply returns false.
    m_send = [this](const CMsg& m) { return m_server && m_server->TxMsg(m); };
}

CSimOkapoDoc::~CSimOkapoDoc() = default;

bool CSimOkapoDoc::CreateServer(SimMessageSink* sink, const QHostAddress& address, quint16 port,
                                std::function<void(int)> setTrayIcon) {
    if (m_server) {
        SimLog::instance().appendAlways("Okapo Pod Simulator");
        SimLog::instance().appendAlways("\r\n\r\n");
        AppendLog("Already connected!\r\n");
        return false;
    }
    m_server = simCreateServer("Okapo Pod Simulator", sink, address, port, std::move(setTrayIcon));
    return m_server != nullptr;
}

std::vector<unsigned char> CSimOkapoDoc::GetCapabilities() const {
    return okapoCapabilities(m_model.channelCount);
}

bool CSimOkapoDoc::send(const std::vector<unsigned char>& reply, bool logResult) {
    const bool ok = m_send && m_send(CMsg(reply));
    if (logResult)
        AppendLog(ok ? "Reply passed\r\n" : "Reply failed\r\n");
    return ok;
}

void CSimOkapoDoc::HandleMessage(const CMsg& msg) {
    SimLog& log = SimLog::instance();
    // A frame is the leading word (0), tag (4), code (8), status (10) and payload from 12 on. With
    // less than that there is no full header to answer with, so the message is only logged.
    if (msg.length() < 12) {
        AppendLog("Message too short: length=%d\r\n", msg.length());
        return;
    }
    const unsigned char* m = msg.data();
    const Request r{le::u32(m + 4), le::u16(m + 8), le::u16(m + 10), m + 12, msg.length() - 12};
    const bool quiet = (r.code == OKAPO_CMDCODE_SYNC_RECORD && !log.record()) ||
                       (r.code == OKAPO_CMDCODE_SYNC_DISPLAY && !log.display());
    if (!quiet)
        AppendLog("Cracking message %p: cmd=%d(0x%02x), length=%d\r\n", static_cast<const void*>(&msg), r.code,
                  r.code, msg.length());

    // Minimum payload of each command; a shorter request is answered with a status and changes nothing.
    int need = 0;
    switch (r.code) {
    case OKAPO_CMDCODE_DIAGS:
    case OKAPO_CMDCODE_DAC_MEMORY_SET:
    case OKAPO_CMDCODE_ENCODER_CONFIG:
    case OKAPO_CMDCODE_MDU_DATA:
        need = 8;
        break;
    case OKAPO_CMDBUF_DUMMY:
    case OKAPO_CMDCODE_SYNC_RECORD:
    case OKAPO_CMDCODE_SYNC_DISPLAY:
        need = 4;
        break;
    case OKAPO_CMDCODE_START_UT:
        need = 12;
        break;
    case OKAPO_CMDCODE_SET_FLASH_PARAMS:
        need = 24;
        break;
    case OKAPO_CMDCODE_CHAN_CONFIG:
    case OKAPO_CMDCODE_SET_ENCODERS:
    case OKAPO_CMDCODE_SET_LED:
        // Covers just the leading index, mask or drive. Channel configurations and encoder values
        // vary in length, so configureChannel and setEncoders check the rest themselves.
        need = 2;
        break;
    case OKAPO_CMDCODE_SCAN_CONFIG:
        need = 16;
        break;
    default:
        break;
    }
    if (r.length < need) {
        AppendLog("Request too short: cmd=%d, payload=%d\r\n", r.code, r.length);
        send(r.reply(OKAPO_STATUS_SHORT_REQUEST), !quiet);
        return;
    }

    const unsigned char* p = r.payload;
    switch (r.code) {
    case OKAPO_CMDCODE_GET_CAPABILITIES: {
        AppendLog("OKAPO_CMDCODE_GET_CAPABILITIES\r\n");
        auto reply = r.reply();
        const auto caps = GetCapabilities();
        reply.insert(reply.end(), caps.begin(), caps.end());
        send(reply, true);
        break;
    }
    case OKAPO_CMDCODE_DIAGS:
    case OKAPO_CMDBUF_DUMMY: {
        std::int64_t size;
        if (r.code == OKAPO_CMDCODE_DIAGS) {
            const std::uint32_t test = le::u32(p);
            const std::uint32_t count = le::u32(p + 4) & 0xFFFFu;
            AppendLog("OKAPO_CMDCODE_DIAGS: dwTest=%d, nDiagTests=%d\r\n", int(test), int(count));
            size = 140;
            // Test 256 sizes the whole frame: count 1 gives 1000000 - 12 = 999988 body bytes,
            // which the 8-byte header and the 4-byte leading word bring to 1000000. Count 0 gives
            // -12 and falls back to 140. The product is taken in 32 bits, so count 3000 turns
            // negative and also yields 140.
            if (test == 256) {
                const std::int32_t n = std::int32_t(count * 1000000u) - 12;
                size = n < 152 ? 140 : n;
            }
        } else {
            size = le::u32(p);
            AppendLog("OKAPO_CMDBUF_DUMMY: dwLen=%d\r\n", int(le::u32(p)));
        }
        if (size > std::int64_t(kOkapoMaxReply)) {
            AppendLog("Reply size error\r\n");
            break;
        }
        auto reply = r.reply();
        reply.resize(reply.size() + std::size_t(size), 0);
        send(reply, true);
        break;
    }
    case OKAPO_CMDCODE_START_UT: {
        const std::int16_t start = le::i16(p), end = le::i16(p + 2);
        AppendLog("OKAPO_CMDCODE_START_UT start=%d end=%d\r\n", start, end);
        send(r.reply(), true);
        // The range is held within the channel table.
        startChannel = std::int16_t(std::min<int>(start, SimModel::kChannels - 1));
        // Only the upper side is limited. A negative start or end is kept on purpose as an open
        // bound, which syncRecord reads as channel 0 or as the highest configured channel.
        endChannel = std::int16_t(std::min<int>(end, SimModel::kChannels - 1));
        recordCursor = startChannel < 1 ? 0 : startChannel;
        compress = (le::u32(p + 8) & 2u) != 0;
        running = true;
        break;
    }
    case OKAPO_CMDCODE_STOP_UT:
    case OKAPO_CMDCODE_ABORT:
    case OKAPO_CMDCODE_SOFT_RESET:
        AppendLog(r.code == OKAPO_CMDCODE_STOP_UT ? "OKAPO_CMDCODE_STOP_UT\r\n"
                  : r.code == OKAPO_CMDCODE_ABORT ? "OKAPO_CMDCODE_ABORT\r\n"
                                                  : "OKAPO_CMDCODE_SOFT_RESET\r\n");
        send(r.reply(), true);
        // Only the running flag falls, for the reset as well: range, cursor, channels and encoder
        // positions stay as they were.
        running = false;
        break;
    case OKAPO_CMDCODE_SET_FLASH_PARAMS:
        AppendLog("OKAPO_CMDCODE_SET_FLASH_PARAMS\r\n");
        send(r.reply(), true);
        std::copy(p, p + 24, flashParams.begin());
        break;
    case OKAPO_CMDCODE_GET_FLASH_PARAMS: {
        AppendLog("OKAPO_CMDCODE_GET_FLASH_PARAMS\r\n");
        auto reply = r.reply();
        reply.insert(reply.end(), flashParams.begin(), flashParams.end());
        send(reply, true);
        break;
    }
    case OKAPO_CMDCODE_GET_MAC_ADDRESS: {
        AppendLog("OKAPO_CMDCODE_GET_MAC_ADDRESS\r\n");
        auto reply = r.reply();
        reply.insert(reply.end(), {0, 1, 2, 3, 4, 5, 0, 0});
        send(reply, true);
        break;
    }
    case OKAPO_CMDCODE_CHAN_CONFIG:
        chanConfig(r);
        break;
    case OKAPO_CMDCODE_DAC_MEMORY_SET:
        AppendLog("OKAPO_CMDCODE_DAC_MEMORY_SET: dwStart=%d, dwEnd=%d\r\n", int(le::u32(p)), int(le::u32(p + 4)));
        send(r.reply(), true);
        break;
    case OKAPO_CMDCODE_ENCODER_CONFIG: {
        const std::uint32_t diff = le::u32(p), inv = le::u32(p + 4);
        AppendLog("OKAPO_CMDCODE_ENCODER_CONFIG: dwInv=%d(0x%x), dwDiff=%d(0x%x)\r\n", int(inv), inv, int(diff),
                  diff);
        // Bit k of inv sets the direction of axis k: inv = 5 gives 1, -1, 1, -1. The other word,
        // diff, is only logged.
        for (int k = 0; k < 4; ++k)
            m_model.dir[std::size_t(k)] = (inv >> k) & 1u ? 1 : -1;
        send(r.reply(), true);
        break;
    }
    case OKAPO_CMDCODE_SCAN_CONFIG:
        AppendLog("OKAPO_CMDCODE_SCAN_CONFIG: ScanType=%d, nScanAxis=%d\r\n", le::u16(p), le::u16(p + 2));
        // Keeps the start of the frame, header included: 12 header bytes and 16 of payload fill
        // the 28-byte array. The minimum of 16 checked above is what keeps this copy inside the
        // message.
        std::copy(msg.data(), msg.data() + scanConfig.size(), scanConfig.begin());
        send(r.reply(), true);
        break;
    case OKAPO_CMDCODE_SET_ENCODERS:
        setEncoders(r);
        break;
    case OKAPO_CMDCODE_GET_ENCODERS:
        getEncoders(r);
        break;
    case OKAPO_CMDCODE_SET_LED: {
        const std::int16_t drive = le::i16(p);
        AppendLog("OKAPO_CMDCODE_SET_LED: nDrive=%d\r\n", drive);
        // With no target set the drive takes effect at once; otherwise only the target moves and
        // ledCurrent is left alone.
        if (ledTarget == 0)
            ledCurrent = drive;
        else
            ledTarget = drive;
        send(r.reply(), true);
        break;
    }
    case OKAPO_CMDCODE_MDU_DATA: {
        AppendLog("OKAPO_CMDCODE_MDU_DATA: len=%d\r\n", le::u16(p + 4));
        auto reply = r.reply();
        reply.insert(reply.end(), {p[0], p[1], p[2], p[3], 0, 0, p[6], p[7]});
        send(reply, true);
        break;
    }
    case OKAPO_CMDCODE_SYNC_RECORD:
        syncRecord(r);
        break;
    case OKAPO_CMDCODE_SYNC_DISPLAY:
        syncDisplay(r);
        break;
    default:
        AppendLog("Unknown/unsupported message: cmd=%d(0x%02x)\r\n", r.code, r.code);
        break;
    }
}

void CSimOkapoDoc::chanConfig(const Request& r) {
    AppendLog("OKAPO_CMDCODE_CHAN_CONFIG: nIndex=%d\r\n", le::u16(r.payload));
    int index = 0;
    const SimModel::Config c = m_model.configureChannel(r.payload, std::size_t(r.length), true, &index);
    std::uint16_t status = r.status;
    if (c == SimModel::Config::Ok) {
        // Follows accepted configurations only and is never lowered here, so a refused index
        // cannot widen the range that SYNC_RECORD goes through.
        highestChannel = std::max(highestChannel, index);
    } else {
        AppendLog("Channel configuration refused\r\n");
        status = c == SimModel::Config::Short ? OKAPO_STATUS_SHORT_REQUEST : OKAPO_STATUS_BAD_CHANNEL;
    }
    send(r.reply(status), true);
}

void CSimOkapoDoc::setEncoders(const Request& r) {
    const std::uint16_t mask = le::u16(r.payload);
    AppendLog("OKAPO_CMDCODE_SET_ENCODERS: dwAxis=%d(0x%x)", mask, mask);
    if (mask & 0xFF00u) {
        AppendLog("Invalid Axis value\r\n");
        send(r.reply(OKAPO_STATUS_INVALID_AXIS), true);
        return;
    }
    // The values follow the mask, one per set bit; all must be there.
    if (std::size_t(r.length) < PodSetEncoders::size(mask)) {
        AppendLog(", request too short\r\n");
        send(r.reply(OKAPO_STATUS_SHORT_REQUEST), true);
        return;
    }
    // Values are packed without gaps for unset bits: mask 0x30 takes the first value for axis 4
    // and the second for axis 5. Mask and length were checked before this loop, so a refused
    // request stores nothing.
    const unsigned char* v = r.payload + PodSetEncoders::ValuesAt;
    for (int k = 0; k < 8; ++k) {
        if (!(mask & (1u << k)))
            continue;
        const std::int32_t value = le::i32(v);
        v += 4;
        m_model.pos[std::size_t(k)] = value;
        // getEncoders overwrites positions 2 and 3 with these two values, so a 777 sent for axis 4
        // is what axis 2 reports, while one sent for axis 2 itself is replaced at the next query.
        if (k == 4)
            reportedAxis2 = value;
        else if (k == 5)
            reportedAxis3 = value;
        AppendLog(", %d=%d", k, value);
    }
    AppendLog("\r\n");
    send(r.reply(OKAPO_STATUS_OK), true);
}

void CSimOkapoDoc::getEncoders(const Request& r) {
    AppendLog("OKAPO_CMDCODE_GET_ENCODERS");
    m_model.pos[2] = reportedAxis2;
    m_model.pos[3] = reportedAxis3;
    auto reply = r.reply();
    le::add16(reply, 4);
    le::add16(reply, 0);
    for (int k = 0; k < 4; ++k) {
        const std::int32_t value = m_model.pos[std::size_t(k)];
        le::add32(reply, std::uint32_t(value));
        AppendLog(", %d=%ld", k, long(value));
        // The step comes after the value was added, so it shows in later entries or the next
        // reply. In raster or freehand mode the model steps four times per request, once per
        // entry; otherwise axes 0 and 1 each take one manual step.
        if (m_model.rasterState)
            m_model.stepRaster();
        else if (m_model.freehand)
            m_model.stepFreehand();
        else if (k < 2)
            m_model.stepManual(k);
    }
    AppendLog("\r\n");
    send(reply, true);
}

void CSimOkapoDoc::syncRecord(const Request& r) {
    const bool logged = SimLog::instance().record();
    const std::uint32_t size = le::u32(r.payload);
    if (logged)
        AppendLog("OKAPO_CMDCODE_SYNC_RECORD: dwSize=%d\r\n", int(size));
    if (size > kOkapoMaxReply) {
        AppendLog("Reply size error\r\n");
        return;
    }
    const int first = startChannel < 0 ? 0 : startChannel;
    const int last = endChannel < 0 ? highestChannel : std::min<int>(endChannel, highestChannel);
    // Resumes where the last reply stopped, pulled into the range in case that has changed since:
    // with channels 1 to 3, a cursor of 0 becomes 1 and one of 7 becomes 3.
    int c = std::min(std::max(recordCursor, first), last);

    // Reply body: header, count, records; on the wire 4 more bytes (the leading word). Built in a
    // buffer kept from one reply to the next, so that polling allocates nothing here.
    const std::size_t room = std::size_t(size) + kOkapoRecordRoom;
    std::vector<unsigned char>& reply = m_recordBuffer;
    reply.clear();
    reply.reserve(room);
    r.addHeader(reply, r.status);
    // Holds the place of the record count at offset 8, known only after the loop.
    le::add32(reply, 0);
    std::uint32_t count = 0;
    const SimModel::RecordOptions opt;
    do {
        // The first record skips the room check, so even a size of 0 yields one record and the
        // cursor moves on. Later ones may run past the requested size, but not past room. The 4
        // stands for the leading word.
        if (count > 0 && 4 + reply.size() + m_model.recordBytes(c, false) > room)
            break;
        m_model.appendRecord(reply, c, opt);
        ++count;
        c = c + 1 > last ? first : c + 1;
    } while (4 + reply.size() < size);
    recordCursor = c;

    if (running) {
        le::put32(&reply[8], count);
        if (send(reply, logged))
            std::this_thread::yield();
    } else {
        // When stopped, the records just built are cut off again, leaving the 8-byte header and a
        // count of 0. The cursor has moved all the same; the next START_UT sets it anew.
        reply.resize(12);
        send(reply, logged);
    }
}

void CSimOkapoDoc::syncDisplay(const Request& r) {
    const bool logged = SimLog::instance().display();
    const std::uint32_t channel = le::u32(r.payload);
    if (logged)
        AppendLog("OKAPO_CMDCODE_SYNC_DISPLAY chan=%d\r\n", int(channel));
    // Checked before the channel number, so a stopped pod returns whatever channel was asked for,
    // even one beyond the table.
    if (!running) {
        auto reply = r.reply();
        le::add32(reply, channel);
        send(reply, logged);
        return;
    }
    // The comparison is unsigned, so -1 arrives as 4294967295 and is refused, and the later cast
    // to int stays within the table.
    if (channel >= std::uint32_t(SimModel::kChannels)) {
        AppendLog("Channel %u refused\r\n", channel);
        auto reply = r.reply(OKAPO_STATUS_BAD_CHANNEL);
        le::add32(reply, 0);
        send(reply, logged);
        return;
    }
    std::vector<unsigned char> reply;
    le::add32(reply, r.tag);
    le::add16(reply, OKAPO_CMDCODE_SYNC_DISPLAY | kOkapoReplyBit);
    le::add16(reply, OKAPO_STATUS_OK);
    le::add32(reply, 1);
    SimModel::RecordOptions opt;
    opt.compress = compress;
    opt.displayScale = true;
    m_model.appendRecord(reply, int(channel), opt);
    send(reply, logged);
}
