#pragma once
// The rules of the encoded/polar and pulse-echo scan pages apart from their windows: the limits of an
// axis's edits by its units, the units shown, the scanner type shown and stored, and the extents check.
#include "platform/WinTypes.h"

#include <QString>

namespace EncScanRules {

// Item data of the scanner type box.
constexpr int kEncoded = 10;
constexpr int kPolar = 11;

// Position range (-range to range) and smallest step of an axis in those units (3 mm, 4 inches,
// 5 degrees): 1000 and 0.1 for inches, 99999 and 1 otherwise.
struct AxisLimits {
    float range;
    float step;
};
AxisLimits axisLimits(int axisUnits);
// The units shown for an axis: "mm" for the polar techniques 11 and 13 (positions are plate
// coordinates), the axis's own text otherwise.
QString unitsText(int technique, const QString& axisUnitsText);
// The scanner type item shown: 0 (Encoded) for techniques 3 and 10, 1 (Polar) otherwise.
int scannerTypeIndex(int technique);
// The technique a save stores for the scanner type's item data: the multi-channel techniques 3 and 13
// stay multi-channel (Encoded 3, Polar 13).
int techniqueToStore(int itemData, int technique);
// TRUE when (end - start) / step, in single precision, is not zero.
BOOL extentValid(float start, float end, float step);

} // namespace EncScanRules
