#pragma once
// The decisions of the scan-position check apart from its window: whether a position lies at the
// start of a scan axis, the start in encoder counts, and how the manipulator position is shown.
#include "platform/WinTypes.h"

#include <QString>

class UTFn6;

namespace scanposn {

// TRUE when |start - position| is not larger than |step / 2|; a difference that is not a number
// is never at the start.
BOOL IsWithinHalfStep(float start, float position, float step);
// The start of the scan axis in the axis's encoder counts, truncated.
LONG StartCounts(const UTFn6& axis, float start);
// "%.*f %s": no decimals for axes in counts (units 1 and 2), two for every other unit.
QString PositionText(float position, int axisUnits, const QString& unitsText);

} // namespace scanposn
