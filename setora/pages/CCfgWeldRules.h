#pragma once
// The weld overlay's rules apart from any window: which dimensions each of the 19 weld kinds uses,
// the kind's fixed heights, the outline in real-world units and the check that the heights make up
// the plate thickness.
#include <QString>

namespace WeldRules {

constexpr int kKinds = 19;

// The dimensions a kind may use, in the order of the kind table.
enum Dim { UpperHeight, CentreHeight, LowerHeight, CentreWidth, Angle1, Angle2, Angle3, Angle4, kDims };

// Whether kind (0..18) uses dim; FALSE for a kind outside the table.
bool Uses(int kind, int dim);
// Whether kind uses any of the three heights.
bool UsesHeights(int kind);
bool IsKind(int kind);

// The weld's dimensions: offset x0 and thickness h across and down the plate, upper, centre and lower
// heights, centre width and the four bevel angles (degrees).
struct Dims {
    float offset = 100, thickness = 100;
    float upper = 40, centre = 20, lower = 40;
    float width = 0;
    float angle[4] = {45, 45, 45, 45};
};

// The kind's own rules: kinds 0 and 1 open through the whole thickness from the top, 2 and 3 from the
// bottom, 4 and 5 leave no lower part, 6 and 7 no upper part; every dimension the kind does not use
// becomes 0 (the heights as those rules leave them).
void FillInGeomInfo(int kind, Dims& d);
// tan(a) of a in degrees: 0 for 0, 10000 above 89.
float TanDegrees(float a);
// The outline of kind in real-world units, x across the plate, y down from the top surface: eight
// points around the weld from the left top edge to the right top edge, then the weld centre at the top
// and at the bottom. Applies the kind's rules to d first. Writes 20 floats and answers 20; 0 (nothing
// written) for a size from 1 to 19, a kind outside the table, or a thickness of 0 or less.
int Vertices(int kind, Dims& d, float* out, int size);

// The sum of the heights kind uses, and whether it is within thickness / 100 of the thickness.
float HeightsSum(int kind, const Dims& d);
bool HeightsAddUp(int kind, const Dims& d);
// The names of the heights kind uses, "upper", "centre" and "lower" in that order: "upper",
// "upper and lower", "upper, centre and lower".
QString HeightNames(int kind);

} // namespace WeldRules
