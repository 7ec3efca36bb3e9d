#pragma once
// The DAC page's rules apart from its window: how range edits show a curve's units, the units of a new
// curve, whether a new curve number is within the hardware's count, the check that the ranges do not
// fall and its message, which channel holds a curve in use, and which rows a save fills from the row
// above.
#include <QString>

#include <vector>

class CUTContext;
class CUTDACPoint;

namespace DacRules {

constexpr int kMaxPoints = 16;

// The units text and decimals the range edits show for a DACUnit: "mm" with none, the inch mark with
// one, "µs" with one otherwise.
struct RangeUnits {
    QString text;
    int decimals = 1;
};
RangeUnits rangeUnits(int dacUnit);

// A new curve measures in inches when the pulse-echo gates do, in millimetres otherwise.
int newCurveUnits(int peGateUnits);

// Whether a free curve number can be used: not 0 and below the hardware's number of curves.
bool canUseCurveNumber(int freeId, int hardwareCurves);

// The index (1 to n-1) of the first point whose range lies below that of the point before it, or -1
// when the ranges never fall (equal ranges pass).
int firstFallingPoint(const std::vector<CUTDACPoint>& points);
// The message naming that point and the one before it, one-based, with their ranges.
QString fallingMessage(const std::vector<CUTDACPoint>& points, int falling);

// The last channel, in the context's order, that uses curve id; 0 when none does.
int lastUser(const CUTContext& context, int curve);

// Whether a save fills row (0-based) from the row above: a row below the number of points that is
// not in use yet and is not the first.
bool copiesRowAbove(int row, int points, bool rowEnabled);

} // namespace DacRules
