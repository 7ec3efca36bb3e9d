#include "PodHardware.h"

#include "CUTCaps.h"
#include "CUTContext.h"
#include "PodCaps.h"
#include "PodCommands.h"
#include "PodWire.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {
constexpr int MaxTraceSamples = PodLayout::MaxGateSamples;

// Pulser power in mW of one channel firing at the voltage: V^2 / 50 ohm over the pulse width,
// PRF times a second.
double pulserMilliwatts(double volts, double pulseNs, double prf) {
    return volts * volts / 50.0 * pulseNs * 1e-9 * prf * 1000.0;
}
} // namespace

PodHardware::PodHardware() = default;
PodHardware::~PodHardware() = default;

bool PodHardware::open(const std::string& host, uint16_t port) {
    m_address = host + ":" + std::to_string(port);
    return m_session.connect(host, port);
}

BOOL PodHardware::configure(CUTContext* context, bool live) {
    if (!context)
        return FALSE;
    std::lock_guard lock(m_setupMutex);
    PodSetup setup;
    if (!PodSetup::fromContext(*context, live, setup)) {
        m_session.setFailure(PodSession::BadConfiguration);
        return FALSE;
    }
    std::vector<std::vector<uint8_t>> configs;
    for (const PodChannelConfig& c : setup.channels)
        configs.push_back(c.encode());
    if (!m_session.configure(setup.layout, configs, setup.encoderInvert, setup.scanConfig, m_compress))
        return FALSE;
    m_setup = std::move(setup);
    m_session.clearError();
    return TRUE;
}

BOOL PodHardware::Configure(CUTContext* context) { return configure(context, true); }
BOOL PodHardware::ConfigureScan(CUTContext* context) { return configure(context, false); }
BOOL PodHardware::Prepare(CUTContext* context) { return configure(context, true); }

BOOL PodHardware::FillCaps(CUTCaps* caps) {
    std::vector<uint8_t> block;
    UTCAPS record;
    if (!caps || !m_session.capabilities(block) || !PodCaps::toUtcaps(block.data(), block.size(), record))
        return FALSE;
    caps->Set(record);
    return TRUE;
}

int PodHardware::ReadAscan(int channel, BYTE** samples, int* count) {
    if (!samples || !count)
        return 0;
    *samples = nullptr;
    *count = 0;
    std::vector<uint8_t> trace;
    if (!m_session.readTrace(channel - 1, trace) || trace.empty() || trace.size() > size_t(MaxTraceSamples))
        return 0;
    *samples = new BYTE[trace.size()];
    std::copy(trace.begin(), trace.end(), *samples);
    *count = int(trace.size());
    return 1;
}

PodSession::Block* PodHardware::takeBlock(int limit) {
    auto block = std::make_unique<PodSession::Block>();
    if (!m_session.takeBlock(limit, *block))
        return nullptr;
    return block.release();
}

BOOL PodHardware::GetEncoders(DWORD mask, LONG* counts) {
    std::array<int32_t, 8> all{};
    if (!counts || !m_session.encoders(all))
        return FALSE;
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
    const int n = __builtin_popcount(mask & 0xFF);
    std::copy(counts, counts + n, values);
    return m_session.presetEncoders(mask & 0xFF, values) ? TRUE : FALSE;
}

BOOL PodHardware::PresetEncoder(int encoder, LONG counts) {
    if (encoder < 0 || encoder >= 8)
        return FALSE;
    return PresetEncoders(1u << encoder, &counts);
}

BOOL PodHardware::Start(int first, int last, int /*mode*/) {
    return m_session.start(first, last) ? TRUE : FALSE;
}
BOOL PodHardware::Pause() { return m_session.stop(true) ? TRUE : FALSE; }
BOOL PodHardware::Disarm() { return m_session.stop(false) ? TRUE : FALSE; }
BOOL PodHardware::PowerDown() { return m_session.powerDown() ? TRUE : FALSE; }

BOOL PodHardware::IsBusy() const {
    return (m_session.needsConfigure() || !m_session.isConnected()) ? TRUE : FALSE;
}

int PodHardware::CheckPulserPower(CUTContext* context, float* allowed) {
    if (!context)
        return 1;
    const CUTCaps* caps = context->GetCaps();
    const double limitMw = caps && caps->GetMaxPulserPower() > 0 ? caps->GetMaxPulserPower() : 1000.0;
    const double maxHt = caps && caps->GetMaxHT() > 0 ? caps->GetMaxHT() : 1000.0;
    const double volts = context->GetSystemVoltage();
    const double prf = std::max<double>(context->GetSystemPrf(), 1.0);
    double perVolt2 = 0.0; // total power per volt squared over the enabled channels
    for (int i = 0; i < context->GetNumChannels(); ++i) {
        const UTFn7* ch = context->GetChannel(context->GetChannelID(i));
        if (ch && ch->IsDefined() && ch->IsEnabled())
            perVolt2 += pulserMilliwatts(1.0, std::max<short>(ch->GetPulseWidth(), 0), prf);
    }
    double best = maxHt;
    if (perVolt2 > 0.0)
        best = std::min(best, std::sqrt(limitMw / perVolt2));
    if (allowed)
        *allowed = float(best);
    return volts <= best ? 1 : 0;
}

BOOL PodHardware::SetChannelGain(CUTContext* context, int /*mode*/, int channelIndex) {
    if (!context)
        return FALSE;
    std::lock_guard lock(m_setupMutex);
    const UTFn7* ch = context->GetChannel(channelIndex + 1);
    for (PodChannelConfig& c : m_setup.channels) {
        if (c.index != channelIndex || !ch)
            continue;
        c.gainHundredths = int(std::lround(std::clamp(ch->GetGain(), -300.0f, 300.0f) * 100.0f));
        return m_session.command(PodCmd::ChanConfig, c.encode()) ? TRUE : FALSE;
    }
    return FALSE;
}

BOOL PodHardware::SetLedDrive(short drive) { return m_session.setLed(drive) ? TRUE : FALSE; }

// The pod keeps the brightness it is sent but never reports it back.
BOOL PodHardware::GetLed(short* percent) {
    if (percent)
        *percent = 0;
    return FALSE;
}

BOOL PodHardware::SerialExchange(const std::vector<uint8_t>& bytes, std::vector<uint8_t>& reply) {
    constexpr size_t MaxBytes = 1024;
    if (bytes.size() > MaxBytes)
        return FALSE;
    PodWriter w;
    w.u32(0);
    w.u16(uint16_t(bytes.size()));
    w.u16(0);
    std::vector<uint8_t> request = w.take();
    request.insert(request.end(), bytes.begin(), bytes.end());
    std::vector<uint8_t> answer;
    if (!m_session.mduExchange(request, answer))
        return FALSE;
    PodReader r(answer.data(), answer.size());
    r.u32();
    const uint16_t n = r.u16();
    r.u16();
    if (!r.ok() || n > r.left())
        return FALSE;
    reply.insert(reply.end(), r.here(), r.here() + n);
    return TRUE;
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
    std::snprintf(text, sizeof text, "Pod at %s\nMAC address %02X-%02X-%02X-%02X-%02X-%02X\nSelf-test %s",
                  m_address.c_str(), mac[0], mac[1], mac[2], mac[3], mac[4], mac[5],
                  passed ? "passed" : "failed");
    return text;
}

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
