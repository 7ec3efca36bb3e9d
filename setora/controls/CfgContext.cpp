#include "CfgContext.h"

namespace Cfg {

CUTCaps* capsOfContext(CUTContext*) {
    return nullptr;
}

// No capabilities record is readable until the data model's capabilities class is part of the build:
// every capability query answers "none".
Range<float> gainRange(const CUTCaps*) {
    return std::nullopt;
}
Range<short> prfRange(const CUTCaps*) {
    return std::nullopt;
}
Range<short> pulseRange(const CUTCaps*) {
    return std::nullopt;
}
Range<short> voltageRange(const CUTCaps*) {
    return std::nullopt;
}
short voltageResolution(const CUTCaps*) {
    return 1;
}
std::optional<int> channelCount(const CUTCaps*) {
    return std::nullopt;
}
std::optional<AverageCaps> averageCaps(const CUTCaps*) {
    return std::nullopt;
}
std::optional<int> dacCount(const CUTCaps*) {
    return std::nullopt;
}
std::optional<DigBitsCaps> digBitsCaps(const CUTCaps*) {
    return std::nullopt;
}
QList<double> digFreqsMHz(const CUTCaps*) {
    return {};
}
std::optional<FilterCaps> filterCaps(const CUTCaps*, Filter) {
    return std::nullopt;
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
