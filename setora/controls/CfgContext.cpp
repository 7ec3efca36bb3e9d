/*
 * Turns the getters of a capabilities record or context into optionals, pairs and lists, so that
 * callers can tell an unknown limit from a limit of zero. The capability queries test their
 * pointer first and read the record afresh on every call, with nothing cached. The short ranges
 * share one helper, which is told by member pointer which two getters to call.
 */
#include "CfgContext.h"

#include <algorithm>
#include <cstdlib>

#include "outside/corvat/CUTCaps.h"
#include "outside/corvat/CUTContext.h"
#include "outside/corvat/UTFn15.h"
#include "outside/corvat/UTFn6.h"

namespace Cfg {

CUTCaps* capsOfContext(CUTContext* context) {
    return context ? context->GetCaps() : nullptr;
}

Range<float> gainRange(const CUTCaps* caps) {
    if (!caps)
        return std::nullopt;
    return std::make_pair(float(caps->GetMinGain()), float(caps->GetMaxGain()));
}

namespace {

// A plain cast could wrap: 40000 would typically turn into -25536, while the clamp gives 32767.
short toShort(int v) {
    return static_cast<short>(std::clamp(v, -32768, 32767));
}

// The bounds are passed on in the order given, without a check that lo is below hi.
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
    // Zero, negative and 1 all end as 1, so callers get a resolution of at least 1.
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
        // A count of zero or less gives an empty list, the same answer as for null capabilities.
        for (int i = 0; i < caps->GetNumDigFreq(); ++i)
            out << caps->GetDigFreq(i);
    }
    return out;
}

std::optional<FilterCaps> filterCaps(const CUTCaps* caps, Filter filter) {
    if (!caps)
        return std::nullopt;
    FilterCaps f;
    // The scale frequency is common to the three filters; the flag, count and table come from the
    // getters of the chosen one.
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
        // The count may be negative, and its sign is kept in f.count because ComboRules::rectItems
        // chooses the list form by it. A count of -3 reads 3 frequencies. Raising it to at least
        // -1000 first keeps std::abs away from the smallest int, whose absolute value does not
        // fit, and at most 1000 entries are read.
        for (int i = 0; i < std::min(std::abs(std::max(f.count, -1000)), 1000); ++i)
            f.freqs << caps->GetRectFreq(i, 0);
        break;
    }
    return f;
}

QList<int> channelNumbers(const CUTContext* context) {
    QList<int> numbers;
    if (!context)
        return numbers;
    for (int i = 0; i < context->GetNumChannels(); ++i)
        numbers << context->GetChannelID(i);
    // std::unique drops only adjacent duplicates, so the sort must come first: 3, 1, 3 becomes 1,
    // 3.
    std::sort(numbers.begin(), numbers.end());
    numbers.erase(std::unique(numbers.begin(), numbers.end()), numbers.end());
    return numbers;
}

bool hasDacCurve(CUTContext* context, int curve) {
    return context && context->GetDACCurve(curve) != nullptr;
}

QList<QString> manipulatorAxisNames(CUTContext* context) {
    QList<QString> names;
    if (!context)
        return names;
    const UTFn15* manip = context->GetManip();
    for (int i = 0; i < manip->GetNumAxes(); ++i) {
        // A null axis adds no entry, so the list can be shorter than GetNumAxes.
        if (const UTFn6* axis = manip->GetAxis(i))
            names << axis->GetName();
    }
    return names;
}

QString axisUnitsText(int axisUnit) {
    // A temporary UTFn6 supplies the text, so no context is needed. Negative units are read as
    // unit 0.
    return UTFn6().GetUnitsText(std::max(axisUnit, 0));
}

} // namespace Cfg
