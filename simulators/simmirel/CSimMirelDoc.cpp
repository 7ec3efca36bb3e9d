/*
 * Answers the card's requests and produces its display data, both through the shared-memory file
 * at m_path. HandleRequest reads a block, checks its length, changes the model or the run state
 * and writes a reply to that same path. SendDisplayData depends on the state those requests leave
 * behind: running, videoMode, the channel range and the frame values decide whether anything is
 * built and whether it is channel records or a video frame. Starting also raises a flag that the
 * view collects with TakeTimerRequest after the request.
 */
#include "CSimMirelDoc.h"

#include "CMIRELBoard.h"
#include "LeBytes.h"
#include "MirelRequests.h"
#include "SimLog.h"

#include <algorithm>
#include <bit>

// A view into m_request, not a copy: the payload pointer holds until the next HandleRequest
// refills that buffer.
struct CSimMirelDoc::Request {
    std::uint32_t code;
    const unsigned char* payload;
    std::uint32_t length; // of the payload, as the request says (bounded by the block)
};

namespace {
// Smallest payload of each request that reads one; a shorter one is refused before it is read.
std::uint32_t payloadNeeded(std::uint32_t code) {
    switch (code) {
    case IOCTL_VAXO_START_UT:
    // This covers just the axis mask; setEncoders checks the values itself, since their number
    // depends on the mask.
    case IOCTL_VAXO_SET_ENCODERS:
        return 4;
    case IOCTL_VAXO_SET_FLASH:
        return 24;
    case IOCTL_VAXO_DAC_MEMORY_SET:
    case IOCTL_VAXO_ENCODER_CONFIG:
        return 8;
    case IOCTL_VAXO_VIDEO_CONFIG:
        // The last field videoConfig reads is two bytes at offset 28.
        return 30;
    case IOCTL_VAXO_SET_LED:
        return 2;
    default:
        return 0; // CHAN_CONFIG checks its own, the rest read nothing
    }
}
} // namespace

CSimMirelDoc::CSimMirelDoc() : flashParams(simInitialFlashParams()), m_path(CMIRELBoard::SharedMemoryPath()) {}

CSimMirelDoc::~CSimMirelDoc() = default;

bool CSimMirelDoc::CreateServer(const QHostAddress& address, quint16 port, std::function<void(int)> setTrayIcon) {
    // A second call is refused and the existing server stays. After a failed attempt m_server is
    // null, so the call may be repeated.
    if (m_server)
        return false;
    m_server = simCreateServer("Va-xo PCI Card Simulator", nullptr, address, port, std::move(setTrayIcon));
    return m_server != nullptr;
}

// The reply is the status, the payload length and the payload, zero-filled up to padTo bytes. The
// length field counts the payload without the fill: GET_LED says 4 although 36 bytes are written.
// A padTo of 0 adds no fill, and a null payload must come with length 0.
bool CSimMirelDoc::writeReply(std::uint32_t status, const unsigned char* payload, std::size_t length,
                              std::size_t padTo) {
    std::vector<unsigned char> reply(std::max<std::size_t>(MirelBlock::HeadBytes + length, padTo), 0);
    le::put32(reply.data(), status);
    le::put32(reply.data() + 4, std::uint32_t(length));
    if (length)
        std::copy(payload, payload + length, reply.begin() + MirelBlock::HeadBytes);
    const bool ok = CMIRELBoard::WriteSharedMemory(m_path.c_str(), reply.data(), reply.size()) != 0;
    AppendLog(ok ? "Reply passed\r\n" : "Reply failed\r\n");
    return ok;
}

int CSimMirelDoc::HandleRequest() {
    // Zeroing the buffer removes what an earlier, longer request left behind.
    m_request.assign(MirelBlock::RequestBytes, 0);
    if (!CMIRELBoard::ReadSharedMemory(m_path.c_str(), m_request.data(), m_request.size())) {
        AppendLog("Request could not be read\r\n");
        return 0;
    }
    const unsigned char* b = m_request.data();
    const Request r{le::u32(b), b + MirelBlock::HeadBytes, le::u32(b + 4)};
    AppendLog("Cracking message %p: cmd=%d(0x%x), length=%d\r\n", static_cast<const void*>(b), int(r.code), r.code,
              int(r.length));
    // The length is unsigned, so a value with the top bit set counts as huge and is refused. The
    // handlers below read their fixed fields without further checks because of this test. A
    // refusal is still an answer: the result is 1 when that reply was written.
    if (r.length > MirelBlock::RequestBytes - MirelBlock::HeadBytes || r.length < payloadNeeded(r.code)) {
        AppendLog("Request length refused\r\n");
        return writeReply(MIREL_STATUS_REFUSED, nullptr, 0, 12) ? 1 : 0;
    }
    const unsigned char* p = r.payload;
    bool ok = false;
    switch (r.code) {
    case IOCTL_VAXO_GET_CAPABILITIES: {
        AppendLog("IOCTL_VAXO_GET_CAPABILITIES\r\n");
        const auto caps = m_model.cardCapabilities();
        ok = writeReply(MIREL_STATUS_OK, caps.data(), caps.size(), 532);
        break;
    }
    case IOCTL_VAXO_START_UT:
        ok = startUt(r);
        break;
    case IOCTL_VAXO_STOP_UT:
        AppendLog("IOCTL_VAXO_STOP_UT\r\n");
        // The run state changes whether or not the reply could be written. The timer request is
        // left alone, so stopping does not affect the view's timer.
        ok = writeReply(MIREL_STATUS_OK, nullptr, 0, 12);
        running = false;
        break;
    case IOCTL_VAXO_START_VC:
        AppendLog("IOCTL_VAXO_START_VC\r\n");
        ok = writeReply(MIREL_STATUS_OK, nullptr, 0, 12);
        running = true;
        videoMode = true;
        m_timerWanted = true;
        break;
    case IOCTL_VAXO_STOP_VC:
        AppendLog("IOCTL_VAXO_STOP_VC\r\n");
        ok = writeReply(MIREL_STATUS_OK, nullptr, 0, 12);
        videoMode = false;
        running = false;
        break;
    case IOCTL_VAXO_SET_FLASH:
        AppendLog("IOCTL_VAXO_SET_FLASH\r\n");
        ok = writeReply(MIREL_STATUS_OK, nullptr, 0, 12);
        // payloadNeeded asks for 24 bytes, the size of flashParams, so the copy stays within the
        // payload.
        std::copy(p, p + flashParams.size(), flashParams.begin());
        break;
    case IOCTL_VAXO_GET_FLASH:
        AppendLog("IOCTL_VAXO_GET_FLASH\r\n");
        ok = writeReply(MIREL_STATUS_OK, flashParams.data(), flashParams.size(), 36);
        break;
    case IOCTL_VAXO_CHAN_CONFIG:
        ok = chanConfig(r);
        break;
    case IOCTL_VAXO_DAC_MEMORY_SET: {
        // Both values are logged and acknowledged; no model state changes.
        const std::uint32_t start = le::u32(p), len = le::u32(p + 4);
        AppendLog("IOCTL_VAXO_DAC_MEMORY_SET: dwStart=%d(0x%x), dwLen=%d(0x%x)\r\n", int(start), start, int(len),
                  len);
        ok = writeReply(MIREL_STATUS_OK, nullptr, 0, 12);
        break;
    }
    case IOCTL_VAXO_ENCODER_CONFIG: {
        const std::uint32_t diff = le::u32(p), inv = le::u32(p + 4);
        AppendLog("IOCTL_VAXO_ENCODER_CONFIG: dwInv=%d(0x%x), dwDiff=%d(0x%x)\r\n", int(inv), inv, int(diff), diff);
        // Bits 0 to 3 of the second word set the direction of axes 0 to 3: a value of 5 gives 1,
        // -1, 1, -1. The first word is just logged.
        for (int k = 0; k < 4; ++k)
            m_model.dir[std::size_t(k)] = (inv >> k) & 1u ? 1 : -1;
        ok = writeReply(MIREL_STATUS_OK, nullptr, 0, 12);
        break;
    }
    case IOCTL_VAXO_VIDEO_CONFIG:
        ok = videoConfig(r);
        break;
    case IOCTL_VAXO_SCAN_CONFIG:
        AppendLog("IOCTL_VAXO_SCAN_CONFIG\r\n");
        ok = writeReply(MIREL_STATUS_OK, nullptr, 0, 12);
        break;
    case IOCTL_VAXO_SET_ENCODERS:
        ok = setEncoders(r);
        break;
    case IOCTL_VAXO_GET_ENCODERS:
        ok = getEncoders(r);
        break;
    case IOCTL_VAXO_SET_LED: {
        const std::int16_t drive = le::i16(p);
        AppendLog("IOCTL_VAXO_SET_LED: nDrive=%d\r\n", drive);
        // With no target set the drive becomes current at once. Otherwise it replaces the target,
        // and ledCurrent, which GET_LED reports, is not touched here.
        if (m_model.ledTarget == 0)
            m_model.ledCurrent = drive;
        else
            m_model.ledTarget = drive;
        ok = writeReply(MIREL_STATUS_OK, nullptr, 0, 12);
        break;
    }
    case IOCTL_VAXO_GET_LED: {
        AppendLog("IOCTL_VAXO_GET_LED: nDrive=%d\r\n", m_model.ledCurrent);
        unsigned char led[4] = {};
        // Going through uint16 keeps a negative drive to two bytes, -1 becoming 0xFFFF, and the
        // upper two bytes of the payload stay zero.
        le::put16(led, std::uint32_t(std::uint16_t(m_model.ledCurrent)));
        ok = writeReply(MIREL_STATUS_OK, led, sizeof led, 36);
        break;
    }
    default:
        AppendLog("Unknown/unsupported message: cmd=%d(0x%02x)\r\n", int(r.code), r.code);
        // Unlike a refused request, an unknown code returns 0 even when its reply was written.
        writeReply(MIREL_STATUS_UNKNOWN, nullptr, 0, 12);
        return 0;
    }
    return ok ? 1 : 0;
}

// Only the upper side of each bound is capped. A negative bound is kept on purpose, because
// buildUt reads it as open: a start of -1 means channel 0 and an end of -1 means the highest
// configured channel. The log prints the bounds unsigned, so -1 appears as 65535.
bool CSimMirelDoc::startUt(const Request& r) {
    const std::int16_t start = le::i16(r.payload), end = le::i16(r.payload + 2);
    AppendLog("IOCTL_VAXO_START_UT: nStart=%d, nEnd=%d\r\n", int(std::uint16_t(start)), int(std::uint16_t(end)));
    const bool ok = writeReply(MIREL_STATUS_OK, nullptr, 0, 12);
    // The range is held within the channel table.
    startChannel = std::int16_t(std::min<int>(start, SimModel::kChannels - 1));
    endChannel = std::int16_t(std::min<int>(end, SimModel::kChannels - 1));
    running = true;
    videoMode = false;
    m_timerWanted = true;
    return ok;
}

bool CSimMirelDoc::chanConfig(const Request& r) {
    AppendLog("IOCTL_VAXO_CHAN_CONFIG: nIndex=%d\r\n", r.length >= 2 ? le::u16(r.payload) : 0);
    int index = 0;
    // The card always makes 8-bit samples: the width field is not read.
    const SimModel::Config c = m_model.configureChannel(r.payload, r.length, false, &index);
    if (c != SimModel::Config::Ok) {
        AppendLog("Channel configuration refused\r\n");
        return writeReply(MIREL_STATUS_REFUSED, nullptr, 0, 12);
    }
    // This mark never goes down, and buildUt sends no channel above it.
    highestChannel = std::max(highestChannel, index);
    const SimChannel& ch = m_model.channels[std::size_t(index)];
    // A gate with a negative start does not undo the configuration; the channel keeps it and the
    // caller is told through a different status.
    const bool negative = std::any_of(ch.gates.begin(), ch.gates.begin() + ch.gateCount,
                                      [](const SimGate& g) { return g.start < 0; });
    return writeReply(negative ? MIREL_STATUS_NEGATIVE_GATE : MIREL_STATUS_OK, nullptr, 0, 12);
}

bool CSimMirelDoc::videoConfig(const Request& r) {
    const unsigned char* p = r.payload;
    const std::int16_t f0 = le::i16(p + 6), f1 = le::i16(p + 8);
    const std::int16_t width = le::i16(p + 14), height = le::i16(p + 16), target = le::i16(p + 28);
    AppendLog("IOCTL_VAXO_VIDEO_CONFIG: frm=(%d,%d), size=(%d,%d,%d,%d), nAmp=%d\r\n", f0, f1, le::i16(p + 10),
              le::i16(p + 12), width, height, target);
    // The frame message must fit the shared memory.
    if (width < 0 || height < 0 ||
        std::size_t(width) * std::size_t(height) + MirelBlock::VideoExtraBytes > CMIRELBoard::SharedMemoryBytes) {
        AppendLog("Video size refused\r\n");
        return writeReply(MIREL_STATUS_REFUSED, nullptr, 0, 12);
    }
    frameValues = {f0, f1};
    m_model.resetVideo(width, height);
    m_model.ledTarget = target;
    return writeReply(MIREL_STATUS_OK, nullptr, 0, 12);
}

bool CSimMirelDoc::setEncoders(const Request& r) {
    const std::uint16_t mask = le::u16(r.payload);
    AppendLog("IOCTL_VAXO_SET_ENCODERS: dwAxis=%d(0x%x)", mask, mask);
    if (mask & 0xFF00u) {
        AppendLog("Invalid Axis value\r\n");
        return writeReply(MIREL_STATUS_INVALID_AXIS, nullptr, 0, 12);
    }
    // Four bytes follow for each set bit: mask 0x0C names two axes and needs 8 bytes of values.
    if (r.length < MirelBlock::SetEncodersValuesAt + 4u * std::uint32_t(std::popcount(mask))) {
        AppendLog(", request too short\r\n");
        return writeReply(MIREL_STATUS_REFUSED, nullptr, 0, 12);
    }
    const unsigned char* v = r.payload + MirelBlock::SetEncodersValuesAt;
    // Values are packed in ascending axis order without gaps, so v advances for set bits alone.
    // With mask 0x0C the first value goes to axis 2 and bumpX, the second to axis 3 and bumpY. If
    // axes 2 and 6 both come, the value for 6 wins, and getEncoders then reports it for both.
    for (int k = 0; k < SimModel::kAxes; ++k) {
        if (!(mask & (1u << k)))
            continue;
        const std::int32_t value = le::i32(v);
        v += 4;
        m_model.pos[std::size_t(k)] = value;
        if (k == 2 || k == 6)
            m_model.bumpX = value;
        else if (k == 3 || k == 7)
            m_model.bumpY = value;
        AppendLog(", %d=%d", k, value);
    }
    AppendLog("\r\n");
    return writeReply(MIREL_STATUS_OK, nullptr, 0, 12);
}

bool CSimMirelDoc::getEncoders(const Request&) {
    AppendLog("IOCTL_VAXO_GET_ENCODERS\r\n");
    // While running, display requests advance the model, so a poll steps the encoders only when
    // stopped.
    if (!running)
        m_model.stepEncoders();
    m_model.pos[2] = m_model.pos[6] = m_model.bumpX;
    m_model.pos[3] = m_model.pos[7] = m_model.bumpY;
    const auto caps = m_model.cardCapabilities();
    // The axis count is two more than a field of the capabilities block, held to the position
    // table: a field of 4 gives 6 axes and a payload of 4 + 6 * 4 = 28 bytes.
    const int n = int(std::min<std::uint32_t>(2 + le::u32(caps.data() + 408), SimModel::kAxes));
    std::vector<unsigned char> payload;
    le::add16(payload, std::uint32_t(n));
    le::add16(payload, 0);
    for (int k = 0; k < n; ++k) {
        le::add32(payload, std::uint32_t(m_model.pos[std::size_t(k)]));
        AppendLog("%d=%ld, ", k, long(m_model.pos[std::size_t(k)]));
    }
    AppendLog("\r\n");
    return writeReply(MIREL_STATUS_OK, payload.data(), payload.size(), 0);
}

void CSimMirelDoc::buildUt(std::vector<unsigned char>& out) {
    if (frameValues[0] != 0 && frameValues[1] != 0)
        m_model.makeImage();
    else
        m_model.stepEncoders();
    if (SimLog::instance().display())
        AppendLog("CMD_SYNC_DISPLAY\r\n");
    const int first = startChannel < 0 ? 0 : startChannel;
    const int last = endChannel < 0 ? highestChannel : std::min<int>(endChannel, highestChannel);
    SimModel::RecordOptions opt;
    opt.marker = true;
    for (int c = first; c <= last; ++c) {
        // Every record must fit the display buffer.
        if (out.size() + m_model.recordBytes(c, true) > MirelBlock::UtBufferBytes) {
            // Records already appended are still sent; this channel and those after it are left
            // out of this display.
            AppendLog("Display buffer full at channel %d\r\n", c);
            break;
        }
        m_model.appendRecord(out, c, opt);
    }
}

void CSimMirelDoc::buildVideo(std::vector<unsigned char>& out) {
    m_model.makeImage();
    // An odd height loses its last line: 5 gives half = 2 and four lines sent. An empty frame
    // returns with out untouched, so SendDisplayData writes nothing.
    const int w = m_model.videoWidth, half = m_model.videoHeight / 2;
    if (w * 2 * half == 0 || m_model.frame.empty())
        return;
    const std::size_t frameBytes = std::size_t(w) * std::size_t(2 * half);
    // The length does not count itself: the 12 bytes are the marker, three 16-bit fields and two
    // single bytes.
    le::add32(out, std::uint32_t(12 + frameBytes));
    le::add32(out, MirelBlock::VideoMarker);
    le::add16(out, 0);
    le::add16(out, std::uint32_t(w));
    le::add16(out, std::uint32_t(2 * half));
    out.push_back(8);
    out.push_back(0);
    // The even lines go first, then the odd ones: four lines are sent in the order 0, 2, 1, 3.
    for (int field = 0; field < 2; ++field)
        for (int line = field; line < 2 * half; line += 2) {
            const auto at = m_model.frame.begin() + std::ptrdiff_t(line) * w;
            out.insert(out.end(), at, at + w);
        }
}

void CSimMirelDoc::SendDisplayData() {
    if (!running) {
        AppendLog("Not firing - nothing sent\r\n");
        return;
    }
    m_out.clear();
    if (videoMode)
        buildVideo(m_out);
    else
        buildUt(m_out);
    // With nothing built, the shared memory keeps its earlier contents.
    if (m_out.empty())
        return;
    const bool ok = CMIRELBoard::WriteSharedMemory(m_path.c_str(), m_out.data(), m_out.size()) != 0;
    if (SimLog::instance().display()) {
        if (ok)
            AppendLog("Send %d bytes\r\n", int(m_out.size()));
        else
            AppendLog("Reply failed\r\n");
    }
}
