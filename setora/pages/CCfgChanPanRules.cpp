/*
 * Decides the values and slot moves behind a channel settings form, with no widgets involved. Gate
 * functions are turned into gate settings, and a two-entry slot table records which gate ids
 * occupy the form. That table is first filled from the channel by assignGateSlots and then
 * adjusted by followInterface when the first gate becomes or stops being the interface gate. The
 * remaining helpers convert probe geometry between stored and displayed form and pick channel
 * numbers, which count from 1.
 */
#include "CCfgChanPanRules.h"

#include "outside/corvat/UTFn7.h"

#include <cmath>
#include <vector>

namespace ChanPanRules {

GateWrite gateWrite(int function) {
    GateWrite w;
    switch (function) {
    case FnTofd:
    case FnRF:
        w.type = 3;
        break;
    case FnPeaks:
    case FnEchoDynamic:
        w.type = 4;
        w.peakFirst = 1;
        w.peakSecond = 15;
        w.recordThreshold = true;
        break;
    case FnThicknessMin:
        w.type = 4;
        w.peakFirst = 1;
        w.peakSecond = 1;
        w.recordThreshold = true;
        break;
    case FnThicknessDiff:
        w.type = 4;
        w.peakFirst = 1;
        w.peakSecond = 2;
        w.recordThreshold = true;
        break;
    case FnLossOfSignal:
        w.type = 5;
        w.peakFirst = 1;
        w.peakSecond = 1;
        break;
    case FnInterface:
        w.type = 1;
        w.interfaceGate = true;
        break;
    default:
        break;
    }
    return w;
}

bool storesAscan(int function) {
    return function != FnTofd && function != FnRF && function != FnInterface;
}

bool usesRecordThreshold(int function) {
    return function != FnTofd && function != FnRF;
}

bool needsDistanceUnits(int function, int units) {
    return units == 0 && storesAscan(function);
}

// Changes the channel as well as reading it: once both slots are taken, further gates with ids 0
// to 9 are removed. Gate -1 is never removed, merely left out if disabled or if another gate came
// before it.
GateSlots assignGateSlots(UTFn7& channel) {
    GateSlots gs;
    // A snapshot of the ids, so removing a gate cannot disturb the walk.
    std::vector<int> ids;
    for (const auto& entry : channel.Gates())
        ids.push_back(entry.first);
    int taken = 0;
    for (int id : ids) {
        if (id >= 0 && id <= 9) {
            if (taken < 2)
                gs.id[taken++] = id;
            else
                channel.RemoveGate(id);
        } else if (id == -1) {
            const CUTGate* gate = channel.GetGate(id);
            if (gate && gate->IsEnabled() && taken == 0)
                gs.id[taken++] = id;
        }
    }
    return gs;
}

// Slots {-1, 3} become {3, 0} when the interface function is dropped; {3, 5} become {-1, 3} when
// it is chosen, so 5 loses its slot. True means the ids moved.
bool followInterface(GateSlots& gs, bool gate1IsInterface) {
    if (gs.id[0] == -1 && !gate1IsInterface) {
        gs.id[0] = gs.id[1];
        gs.id[1] = 0;
        return true;
    }
    if (gs.id[0] != -1 && gate1IsInterface) {
        gs.id[1] = gs.id[0];
        gs.id[0] = -1;
        return true;
    }
    return false;
}

int gateDecimals(int units) {
    return units == 1 ? 1 : 2;
}

float offsetRange(int axisUnit) {
    return axisUnit == 4 ? 100.0f : 1000.0f;
}

ProbeOffsets tofdOffsets(float separation) {
    const float half = std::fabs(separation) / 2;
    return {-half, half};
}

float tofdSeparation(float txOffset) {
    return std::fabs(2 * txOffset);
}

float shownAngle(float angle, float skew, bool freeSkew, bool tofdMode) {
    const float a = std::fabs(angle);
    return (skew != 0 && !freeSkew && !tofdMode) ? -a : a;
}

// Without free skew the sign carries the direction: -45 is stored as angle 45 with skew 180, which
// shownAngle turns back into -45 outside TOFD mode.
AngleSkew storedAngle(float enteredAngle, float skewEdit, bool freeSkew) {
    AngleSkew r;
    r.angle = std::fabs(enteredAngle);
    r.skew = freeSkew ? skewEdit : (enteredAngle < 0 ? 180.0f : 0.0f);
    return r;
}

int stepChannel(int current, int count, int step, const std::function<bool(int)>& exists) {
    if (count < 1)
        return current;
    int n = current;
    for (int i = 0; i < count; ++i) {
        n += step;
        if (n > count)
            n = 1;
        else if (n < 1)
            n = count;
        // Back at the start after a full circle, so no other channel exists.
        if (n == current)
            break;
        if (exists(n))
            return n;
    }
    return current;
}

int channelAfterDelete(int number, int count) {
    return number > count ? number - 1 : number;
}

int channelAfterInsert(int number, int count) {
    return number + 1 > count ? count : number + 1;
}

QString editMessage(const char* text) {
    return QString::fromUtf8(text).replace(QStringLiteral("%%"), QStringLiteral("%"));
}

} // namespace ChanPanRules
