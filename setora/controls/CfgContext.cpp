#include "CfgContext.h"

#include <algorithm>
#include <cstdlib>

#include "outside/corvat/CUTCaps.h"

namespace Cfg {

CUTCaps* capsOfContext(CUTContext*) {
    // The inspection context's capabilities record is reached through the settings document's
    // context once the data model provides it; until then no record is reachable from here.
    return nullptr;
}

Range<float> gainRange(const CUTCaps* caps) {
    if (!caps)
        return std::nullopt;
    return std::make_pair(float(caps->GetMinGain()), float(caps->GetMaxGain()));
}

namespace {

short toShort(int v) {
    return static_cast<short>(std::clamp(v, -32768, 32767));
}

Range<short> shortRange(const CUTCaps* caps, int (CUTCaps::*lo)() const, int (CUTCaps::*hi)() const) {
    if (!caps)
        return std::nullopt;
    return std::make_pair(toShort((caps->*lo)()), toShort((caps->*hi)()));
}

} // namespace

Range<short> prfRange(const CUTCaps* caps) {
    return shortRange(caps, &CUTCaps::GetMinPrfHz, &CUTCaps::GetMaxPrfHz);
}
Range<short> pulseRange(const CUTCaps* caps) {
    return shortRange(caps, &CUTCaps::GetMinPW, &CUTCaps::GetMaxPW);
}
Range<short> voltageRange(const CUTCaps* caps) {
    return shortRange(caps, &CUTCaps::GetMinHT, &CUTCaps::GetMaxHT);
}

short voltageResolution(const CUTCaps* caps) {
    if (!caps || caps->GetHTResolution() < 2)
        return 1;
    return toShort(caps->GetHTResolution());
}

std::optional<int> channelCount(const CUTCaps* caps) {
    if (!caps)
        return std::nullopt;
    return caps->GetNumChannels();
}

std::optional<AverageCaps> averageCaps(const CUTCaps* caps) {
    if (!caps)
        return std::nullopt;
    return AverageCaps{caps->GetMaxAvg(), caps->GetPower2Avg() != 0};
}

std::optional<int> dacCount(const CUTCaps* caps) {
    if (!caps)
        return std::nullopt;
    return caps->GetNumDACs();
}

std::optional<DigBitsCaps> digBitsCaps(const CUTCaps* caps) {
    if (!caps)
        return std::nullopt;
    return DigBitsCaps{caps->GetDigBitsMask(), caps->GetDigBits()};
}

QList<double> digFreqsMHz(const CUTCaps* caps) {
    QList<double> out;
    if (caps) {
        for (int i = 0; i < caps->GetNumDigFreq(); ++i)
            out << caps->GetDigFreq(i);
    }
    return out;
}

std::optional<FilterCaps> filterCaps(const CUTCaps* caps, Filter filter) {
    if (!caps)
        return std::nullopt;
    FilterCaps f;
    f.scaleFreq = caps->GetFiltScaleFreq();
    switch (filter) {
    case Filter::HighPass:
        f.scales = caps->IsScaleHPF() != 0;
        f.count = caps->GetNumHighPass();
        for (int i = 0; i < f.count; ++i)
            f.freqs << caps->GetHighPassFreq(i, 0);
        break;
    case Filter::LowPass:
        f.scales = caps->IsScaleLPF() != 0;
        f.count = caps->GetNumLowPass();
        for (int i = 0; i < f.count; ++i)
            f.freqs << caps->GetLowPassFreq(i, 0);
        break;
    case Filter::Rect:
        f.scales = caps->IsScaleRFF() != 0;
        f.count = caps->GetNumRect();
        for (int i = 0; i < std::min(std::abs(std::max(f.count, -1000)), 1000); ++i)
            f.freqs << caps->GetRectFreq(i, 0);
        break;
    }
    return f;
}

QList<int> channelNumbers(const CUTContext*) {
    return {};
}

bool hasDacCurve(const CUTContext*, int) {
    return false;
}

QList<QString> manipulatorAxisNames(const CUTContext*) {
    return {};
}

QString axisUnitsText(int) {
    return {};
}

} // namespace Cfg
