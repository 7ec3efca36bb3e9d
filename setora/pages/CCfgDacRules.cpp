/*
 * Pure checks and look-ups on DAC curves that keep no state; the only global object here registers
 * the text of the warning. The point check runs in two steps: firstFallingPoint gives an index,
 * and fallingMessage turns that same index into the text.
 */
#include "CCfgDacRules.h"

#include "outside/corvat/CUTContext.h"
#include "platform/StringTable.h"

namespace DacRules {

namespace {

constexpr UINT IDS_DAC_FALLING = 65134;

// The placeholders must stay in the order number, range, number, range, because fallingMessage
// passes its arguments to asprintf unchecked.
const StringTableRegistrar g_strings{
    {IDS_DAC_FALLING, "Please enter the DAC points so that the ranges are ascending!\n\n"
                      "Points #%d (%1.1f) and #%d (%1.1f) need correcting"},
};

} // namespace

RangeUnits rangeUnits(int dacUnit) {
    switch (dacUnit) {
    case DAC_MM:
        return {QStringLiteral("mm"), 0};
    case DAC_INCH:
        return {QStringLiteral("\""), 1};
    default:
        return {QStringLiteral("\u00b5s"), 1};
    }
}

int newCurveUnits(int peGateUnits) {
    return peGateUnits == GATE_INCH ? DAC_INCH : DAC_MM;
}

bool canUseCurveNumber(int freeId, int hardwareCurves) {
    // The comparison is strict: with 16 curves in the hardware, 15 is the highest number accepted.
    return freeId != 0 && freeId < hardwareCurves;
}

int firstFallingPoint(const std::vector<CUTDACPoint>& points) {
    for (size_t j = 1; j < points.size(); ++j) {
        if (points[j].GetPosn() < points[j - 1].GetPosn())
            return int(j);
    }
    return -1;
}

QString fallingMessage(const std::vector<CUTDACPoint>& points, int j) {
    // This also catches the -1 that firstFallingPoint returns when nothing falls.
    if (j < 1 || j >= int(points.size()))
        return {};
    // The zero-based j is also the one-based number of the point before it: ranges 5, 10, 8 give j
    // = 2 and name #2 (10.0) and #3 (8.0).
    return QString::asprintf(loadString(IDS_DAC_FALLING).toUtf8().constData(), j,
                             double(points[size_t(j) - 1].GetPosn()), j + 1, double(points[size_t(j)].GetPosn()));
}

int lastUser(const CUTContext& context, int curve) {
    int user = 0;
    for (int i = 0; i < context.GetNumChannels(); ++i) {
        const int id = context.GetChannelID(i);
        const UTFn7* c = context.GetChannel(id);
        if (c && c->GetDACCurveID() == curve)
            user = id;
    }
    return user;
}

bool copiesRowAbove(int row, int points, bool rowEnabled) {
    return row > 0 && row < points && !rowEnabled;
}

} // namespace DacRules
