/*
 * Translates a CUTContext into what the pod is sent and what its replies are decoded against, and
 * checks pulser power separately. fromContext walks the enabled channels, has gateOf classify each
 * gate, and derives each layout entry from the finished channel configuration so the two agree. It
 * then adds the encoder mask, the count directions and the scan configuration. A gate that gateOf
 * rejects is left out, while a broken limit refuses the whole context and leaves the output partly
 * filled.
 */
#include "PodSetup.h"

#include "CUTCaps.h"
#include "CUTContext.h"
#include "PodWire.h"

#include <algorithm>
#include <cmath>

namespace {
// Pulser power in mW of one channel firing at the voltage: V^2 / 50 ohm over the pulse width,
// PRF times a second.
double pulserMilliwatts(double volts, double pulseNs, double prf) {
    // At 200 V, 100 ns and 1000 firings a second: 800 W during the pulse, 80 microjoules per
    // firing, 80 mW on average.
    return volts * volts / 50.0 * pulseNs * 1e-9 * prf * 1000.0;
}

bool gateOf(const CUTGate& gate, PodChannelConfig::Gate& out) {
    const int id = gate.GetID();
    const int type = gate.GetGateType();
    PodGate& g = out.layout;
    g.gateId = id;
    g.start = gate.GetGateStartSamples();
    g.length = gate.GetGateWidthSamples();
    out.levelTenths = int32_t(gate.GetThreshold()) * 10;
    // The A-scan gate is tested first so that it is never stored, whatever its type. Ids from
    // kGateStoreBase up are sampled regardless of type; only then does the type decide.
    if (id == kGateAscan) {
        g.kind = PodGate::Sampled;
        g.stored = false;
    } else if (id >= kGateStoreBase || type == GATE_RF || type == GATE_TOFD) {
        g.kind = PodGate::Sampled;
    } else if (type == GATE_INTERFACE || type == GATE_PEAK || type == GATE_LOSS || type == GATE_FIRST) {
        g.kind = PodGate::Peaks;
        g.lossOfSignal = type == GATE_LOSS;
        g.peaksWanted = gate.GetDisplayMode() == 5 ? 2 : 1; // thickness by echo difference
    } else {
        return false; // switched off or a kind the pod does not produce
    }
    return g.length > 0;
}

// The encoders behind the scan axes, in the order the records carry them.
uint32_t scanEncoders(CUTContext& ctx) {
    UTFn11* scan = ctx.GetScanInfo();
    UTFn15* manip = ctx.GetManip();
    const UTTechniqueType t = ctx.GetTechnique();
    // TOFD and line scans read the first count only: it must be their scan axis's.
    const int axes = (t == UT_TOFD || t == UT_TOFD_MULTI || t == UT_TOFD_9 || t == UT_LINE_SCAN) ? 1 : 2;
    uint32_t mask = 0;
    for (int s = 0; s < axes; ++s) {
        const CUTScanAxis* axis = scan ? scan->GetAxis(s) : nullptr;
        const UTFn6* m = (axis && manip) ? manip->GetAxis(axis->GetAxisNumber()) : nullptr;
        if (m && m->GetEncoder() >= 0 && m->GetEncoder() < 8)
            mask |= 1u << m->GetEncoder();
    }
    // Two axes on one encoder set a single bit. If no axis names a usable encoder, encoders 0 and
    // 1 are assumed.
    return mask ? mask : 0x3;
}
} // namespace

bool PodSetup::fromContext(CUTContext& ctx, bool live, PodSetup& out) {
    out = PodSetup{};
    const int bits = ctx.GetSystemInfo()->GetDigitiserBits() > 8 ? 16 : 8;
    for (int i = 0; i < ctx.GetNumChannels(); ++i) {
        const UTFn7* ch = ctx.GetChannel(ctx.GetChannelID(i));
        if (!ch || !ch->IsDefined() || !ch->IsEnabled())
            continue;
        const int index = ch->GetID() - 1;
        // Ids 1 to 32 map to indices 0 to 31. A second channel with the same id would overwrite
        // the first one's layout, so it is refused.
        if (index < 0 || index >= PodLayout::MaxChannels || out.layout.channels[size_t(index)].used)
            return false;
        // Written as a negated comparison so that NaN is refused along with zero and negative
        // rates.
        if (!(ch->GetDigFreq() > 0.0f) || ch->GetDigFreq() > 10000.0f)
            return false;
        PodChannelConfig c;
        c.index = index;
        c.channelId = short(ch->GetID());
        c.sampleBits = bits;
        c.gainHundredths = int(std::lround(std::clamp(ch->GetGain(), -300.0f, 300.0f) * 100.0f));
        c.setFilters(ch->GetLowPass(), ch->GetHighPass());
        c.sampleRateHz = uint32_t(std::lround(double(ch->GetDigFreq()) * 1.0e6));
        int64_t sampleBytes = 0;
        for (int k = 0; k < ch->GetNumGates(); ++k) {
            const CUTGate* gate = ch->GetGate(ch->GetGateID(k));
            if (!gate || !gate->IsDefined() || !gate->IsEnabled())
                continue;
            if (gate->GetID() == kGateAscan && !live)
                continue;
            // Has to come before gateOf, which takes start and width as 32-bit sample counts.
            if (!gate->SamplesFitInt32())
                return false;
            PodChannelConfig::Gate g;
            if (!gateOf(*gate, g))
                continue;
            if (g.layout.length > PodLayout::MaxGateSamples || std::abs(int64_t(g.layout.start)) > 1000000)
                return false;
            if (g.layout.kind == PodGate::Sampled)
                sampleBytes += int64_t(g.layout.length) * (bits / 8);
            // The live trace is the channel's first sampled gate.
            if (gate->GetID() == kGateAscan)
                c.gates.insert(c.gates.begin(), g);
            else
                c.gates.push_back(g);
        }
        // Only the gates really sent count here. With 16-bit samples, six gates of 65536 samples
        // make 786432 bytes and pass; a seventh makes 917504 and is refused.
        if (int(c.gates.size()) > PodLayout::MaxGates || sampleBytes > MaxSampleBytes)
            return false;
        // The layout is taken before c is moved away on the next step.
        out.layout.channels[size_t(index)] = c.layout();
        out.channels.push_back(std::move(c));
    }
    out.layout.encoderMask = scanEncoders(ctx);

    UTFn15* manip = ctx.GetManip();
    for (int a = 0; manip && a < manip->GetNumAxes(); ++a) {
        const UTFn6* m = manip->GetAxis(a);
        const int e = m ? m->GetEncoder() : -1;
        if (e < 0 || e > 3)
            continue;
        // An encoder counts up when exactly one of positive direction and reversed wires holds. A
        // positive axis with reversed wires on encoder 1 turns 0xF into 0xD. Encoders without an
        // axis keep their set bit.
        const bool up = (m->GetDirection() > 0) != bool(m->AreEncoderWiresReversed());
        out.encoderInvert = up ? (out.encoderInvert | (1u << e)) : (out.encoderInvert & ~(1u << e));
    }

    PodWriter scan;
    scan.u16(uint16_t(ctx.GetTechnique()));
    scan.u16(uint16_t(ctx.GetScanInfo()->IsSlowAxisEnabled() ? 2 : 1));
    scan.zeros(12);
    out.scanConfig = scan.take();
    return true;
}

int PodSetup::checkPulserPower(CUTContext* context, float* allowed, float* second) {
    if (second)
        *second = 0.0f;
    if (!context)
        return 1;
    const CUTCaps* caps = context->GetCaps();
    const double limitMw = caps && caps->GetMaxPulserPower() > 0 ? caps->GetMaxPulserPower() : 1000.0;
    const double maxHt = caps && caps->GetMaxHT() > 0 ? caps->GetMaxHT() : 1000.0;
    const double volts = context->GetSystemVoltage();
    const double prf = std::max<double>(context->GetSystemPrf(), 1.0);
    // Power grows with the square of the voltage, so summing at 1 V lets the limit be solved
    // directly. One channel at 100 ns and 1000 Hz gives 0.002 mW per square volt, and 1000 mW then
    // allows about 707 V.
    double perVolt2 = 0.0; // total power per volt squared over the enabled channels
    for (int i = 0; i < context->GetNumChannels(); ++i) {
        const UTFn7* ch = context->GetChannel(context->GetChannelID(i));
        if (ch && ch->IsDefined() && ch->IsEnabled())
            perVolt2 += pulserMilliwatts(1.0, std::max<short>(ch->GetPulseWidth(), 0), prf);
    }
    // The voltage ceiling applies too, and alone when no enabled channel draws power.
    double best = maxHt;
    if (perVolt2 > 0.0)
        best = std::min(best, std::sqrt(limitMw / perVolt2));
    if (allowed)
        *allowed = float(best);
    return volts <= best ? 1 : 0;
}
