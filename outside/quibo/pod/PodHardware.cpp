/*
 * Answers the acquisition interface by passing its calls to one PodSession and reporting failures
 * as FALSE with the session's error code. Configuration turns the inspection context into a
 * PodSetup, sends it to the pod and keeps it; later gain changes alter that kept copy, both under
 * m_setupMutex. After Start the session queues blocks and its data hook raises m_dataEvent, and
 * ReadBlock takes the blocks out. Encoder counts travel as packed arrays with one entry per set
 * mask bit.
 */
#include "PodHardware.h"

#include "CUTCaps.h"
#include "CUTContext.h"
#include "PodBlock.h"
#include "PodCaps.h"
#include "PodCommands.h"
#include "PodWire.h"
#include "platform/MessageBox.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

PodHardware::PodHardware() {
    SetDataEvent(&m_dataEvent);
    // The session calls this with its state lock held, so it must only touch the event and not
    // call back into the session. The event follows the reported readiness, so it stays set while
    // blocks wait.
    m_session.setDataHook([this](bool ready) {
        if (ready)
            m_dataEvent.set();
        else
            m_dataEvent.reset();
    });
}

PodHardware::~PodHardware() {
    // The hook must go before the members do: m_dataEvent is destroyed before m_session, whose
    // destructor still joins a reader thread that would signal through it.
    m_session.setDataHook({});
}

BOOL PodHardware::result(bool ok) {
    SetError(m_session.error());
    return ok ? TRUE : FALSE;
}

bool PodHardware::open(const std::string& host, uint16_t port) {
    m_address = host + ":" + std::to_string(port);
    return result(m_session.connect(host, port));
}

BOOL PodHardware::configure(CUTContext* context, bool live) {
    if (!context)
        return FALSE;
    // Held until the pod has answered, so a gain change cannot mix with a set-up that is only half
    // sent.
    std::lock_guard lock(m_setupMutex);
    PodSetup setup;
    if (!PodSetup::fromContext(*context, live, setup)) {
        m_session.setFailure(PodSession::BadConfiguration);
        return result(false);
    }
    std::vector<std::vector<uint8_t>> configs;
    for (const PodChannelConfig& c : setup.channels)
        configs.push_back(c.encode());
    if (!m_session.configure(setup.layout, configs, setup.encoderInvert, setup.scanConfig, m_compress))
        return result(false);
    // Replaced only once the pod took the whole set-up; SetChannelGain works from this copy.
    m_setup = std::move(setup);
    m_session.clearError();
    return result(true);
}

BOOL PodHardware::Configure(CUTContext* context) {
    return configure(context, true);
}
BOOL PodHardware::ConfigureScan(CUTContext* context) {
    return configure(context, false);
}
BOOL PodHardware::Prepare(CUTContext* context) {
    return configure(context, true);
}

BOOL PodHardware::FillCaps(CUTCaps* caps) {
    std::vector<uint8_t> block;
    UTCAPS record;
    if (!caps || !result(m_session.capabilities(block)) ||
        !PodCaps::toUtcaps(block.data(), block.size(), record))
        return FALSE;
    caps->Set(record);
    return TRUE;
}

BOOL PodHardware::ReadAscan(int channel, QuiboTrace& trace) {
    trace.clear();
    std::vector<uint8_t> samples;
    if (!result(m_session.readTrace(channel, samples)) || samples.empty())
        return FALSE;
    trace.assign(samples.begin(), samples.end());
    return TRUE;
}

BOOL PodHardware::ReadBlock(CQuiboBlock** block, int recordLimit) {
    if (!block)
        return FALSE;
    *block = nullptr;
    PodSession::Block taken;
    if (!m_session.takeBlock(recordLimit, taken))
        return result(false);
    *block = new PodBlock(std::move(taken));
    return TRUE;
}

BOOL PodHardware::RequestNext() {
    return m_session.isConnected() ? TRUE : FALSE;
}

BOOL PodHardware::GetEncoders(DWORD mask, LONG* counts) {
    std::array<int32_t, 8> all{};
    if (!counts || !result(m_session.encoders(all)))
        return FALSE;
    // Counts are packed, not indexed by encoder: mask 0x05 puts encoder 0 in counts[0] and encoder
    // 2 in counts[1]. The caller needs room for one entry per set bit.
    for (int e = 0, i = 0; e < 8; ++e)
        if (mask & (1u << e))
            counts[i++] = all[size_t(e)];
    return TRUE;
}

BOOL PodHardware::GetEncoder(int encoder, LONG* counts) {
    if (encoder < 0 || encoder >= 8)
        return FALSE;
    return GetEncoders(1u << encoder, counts);
}

BOOL PodHardware::PresetEncoders(DWORD mask, const LONG* counts) {
    if (!counts)
        return FALSE;
    int32_t values[8] = {};
    // Bits above the eighth are dropped before counting, so at most eight counts are read and they
    // fit in values.
    const int n = __builtin_popcount(mask & 0xFF);
    std::copy(counts, counts + n, values);
    return result(m_session.presetEncoders(mask & 0xFF, values));
}

BOOL PodHardware::PresetEncoder(int encoder, LONG counts) {
    if (encoder < 0 || encoder >= 8)
        return FALSE;
    return PresetEncoders(1u << encoder, &counts);
}

BOOL PodHardware::Start(int first, int last, int /*mode: the pod always fires continuously*/) {
    return result(m_session.start(first, last));
}
BOOL PodHardware::Pause() {
    return result(m_session.stop(true));
}
BOOL PodHardware::Disarm() {
    return result(m_session.stop(false));
}
BOOL PodHardware::PowerDown() {
    return result(m_session.powerDown());
}

BOOL PodHardware::IsBusy() {
    return (m_session.needsConfigure() || !m_session.isConnected()) ? TRUE : FALSE;
}

int PodHardware::CheckPulserPower(CUTContext* context, float* allowed, float* second) {
    return PodSetup::checkPulserPower(context, allowed, second);
}

BOOL PodHardware::SetChannelGain(CUTContext* context, int /*mode*/, int channelIndex) {
    if (!context)
        return FALSE;
    std::lock_guard lock(m_setupMutex);
    // The context counts channels from 1 and the pod's configurations count from 0: index 2 reads
    // channel 3.
    const UTFn7* ch = context->GetChannel(channelIndex + 1);
    for (PodChannelConfig& c : m_setup.channels) {
        if (c.index != channelIndex || !ch)
            continue;
        // The gain goes out in hundredths, held to 300 either way and rounded: 12.5 becomes 1250
        // and 400 becomes 30000. The rest of the channel's configuration is sent again unchanged.
        c.gainHundredths = int(std::lround(std::clamp(ch->GetGain(), -300.0f, 300.0f) * 100.0f));
        return result(m_session.command(PodCmd::ChanConfig, c.encode()));
    }
    return FALSE;
}

BOOL PodHardware::ConfigureVideo(int, int, const QuiboRect&, int, int, int, short) {
    return FALSE;
}

BOOL PodHardware::GetVideoStatus(QuiboVideoStatus* status) {
    if (status)
        *status = QuiboVideoStatus{};
    return FALSE;
}

BOOL PodHardware::GetVideoImage(BYTE*, int, int) {
    return FALSE;
}

BOOL PodHardware::SetLedDrive(short drive) {
    return result(m_session.setLed(drive));
}

BOOL PodHardware::GetLed(short* percent) {
    if (percent)
        *percent = 0;
    return FALSE;
}

// The motor drive's serial line runs through the pod (MDU data): the channel is there while the pod
// is connected.
BOOL PodHardware::OpenSerialChannel(int /*id*/, const char* /*name*/) {
    return result(m_session.isConnected());
}

int PodHardware::SerialExchange(const char* send, int sendLength, char* reply, int replyCapacity) {
    constexpr int MaxBytes = 1024;
    // A null pointer is accepted only with a zero length. The limit also keeps the length within
    // its 16-bit field.
    if (sendLength < 0 || sendLength > MaxBytes || (sendLength > 0 && !send) || replyCapacity < 0 ||
        (replyCapacity > 0 && !reply))
        return -1;
    PodWriter w;
    // The text follows an 8-byte head: a zero word, the length in 16 bits and 16 zero bits. Five
    // characters make a 13-byte request.
    w.u32(0);
    w.u16(uint16_t(sendLength));
    w.u16(0);
    std::vector<uint8_t> request = w.take();
    request.insert(request.end(), send, send + sendLength);
    std::vector<uint8_t> answer;
    if (!result(m_session.mduExchange(request, answer)))
        return -1;
    PodReader r(answer.data(), answer.size());
    r.u32();
    const uint16_t n = r.u16();
    r.u16();
    // The three head reads are checked together here. A length beyond the bytes received is
    // refused, so the copy below cannot run past the answer.
    if (!r.ok() || n > r.left())
        return -1;
    // Text that does not fit the caller's buffer is dropped and no terminator is added: 20 bytes
    // into room for 16 return 16.
    const int copied = std::min<int>(n, replyCapacity);
    std::copy(r.here(), r.here() + copied, reply);
    return copied;
}

void PodHardware::ShowDiagnostics(QWidget* /*parent*/, CMotor* /*motor*/) {
    messageBox(QString::fromStdString(diagnostics()), MB_OK | MB_ICONINFORMATION);
}

std::string PodHardware::diagnostics() {
    std::vector<uint8_t> mac;
    char text[256];
    if (!m_session.macAddress(mac)) {
        std::snprintf(text, sizeof text, "Pod at %s: %s", m_address.c_str(), GetErrorText());
        return text;
    }
    PodWriter w;
    w.u32(0);
    w.u32(1);
    const bool passed = m_session.command(PodCmd::Diags, w.bytes());
    // macAddress hands back exactly six bytes, so the indexes are in range. A self-test that is
    // refused and one that is never answered both read as failed.
    std::snprintf(text, sizeof text, "Pod at %s\nMAC address %02X-%02X-%02X-%02X-%02X-%02X\nSelf-test %s",
                  m_address.c_str(), mac[0], mac[1], mac[2], mac[3], mac[4], mac[5],
                  passed ? "passed" : "failed");
    return text;
}

// Answers null when there is no error. Otherwise the pointer refers to m_errorText and holds until
// the next call that builds a text.
const char* PodHardware::GetErrorText() {
    switch (m_session.error()) {
    case 0:
        return nullptr;
    case PodLink::NotConnected:
        m_errorText = "Pod not connected";
        break;
    case PodLink::ConnectFailed:
        m_errorText = "No pod answers at " + m_address;
        break;
    case PodLink::Timeout:
        m_errorText = "Pod did not answer in time";
        break;
    case PodLink::ConnectionLost:
        m_errorText = "Connection to the pod lost";
        break;
    case PodLink::BadReply:
        m_errorText = "Pod sent a malformed reply";
        break;
    case PodSession::BadConfiguration:
        m_errorText = "Set-up exceeds what the pod supports";
        break;
    case PodSession::PodRefused:
        m_errorText = "Pod refused the command";
        break;
    case PodSession::NotArmed:
        m_errorText = "Pod must be configured first";
        break;
    default:
        m_errorText = "Pod error";
        break;
    }
    return m_errorText.c_str();
}
