/*
 * Decides which dimensions a weld kind has and derives its heights and outline from that. One
 * table holds which kind uses what and is read only through Uses, which is false for a kind
 * outside the table. Vertices first normalises the dimensions with FillInGeomInfo, so unused ones
 * add nothing to the shape, while the height check sums the used heights only.
 */
#include "CCfgWeldRules.h"

#include <QStringList>

#include <cmath>

namespace WeldRules {

namespace {

// Upper h1, centre h0, lower h2, width w, angles 1 to 4.
const bool kTable[kKinds][kDims] = {
    {0, 0, 0, 0, 1, 1, 0, 0}, {0, 0, 0, 1, 1, 1, 0, 0}, {0, 0, 0, 0, 0, 0, 1, 1}, {0, 0, 0, 1, 0, 0, 1, 1},
    {1, 1, 0, 0, 1, 1, 0, 0}, {1, 1, 0, 1, 1, 1, 0, 0}, {0, 1, 1, 0, 0, 0, 1, 1}, {0, 1, 1, 1, 0, 0, 1, 1},
    {1, 1, 1, 1, 1, 1, 1, 1}, {1, 1, 1, 0, 1, 1, 1, 1}, {1, 0, 1, 1, 1, 1, 1, 1}, {1, 1, 1, 0, 0, 1, 0, 1},
    {1, 0, 1, 0, 0, 1, 0, 1}, {1, 1, 1, 1, 0, 1, 0, 1}, {1, 0, 1, 1, 0, 1, 0, 1}, {1, 1, 1, 0, 1, 0, 1, 0},
    {1, 0, 1, 0, 1, 0, 1, 0}, {1, 1, 1, 1, 1, 0, 1, 0}, {1, 0, 1, 1, 1, 0, 1, 0},
};

} // namespace

bool IsKind(int kind) {
    return kind >= 0 && kind < kKinds;
}

bool Uses(int kind, int dim) {
    return IsKind(kind) && dim >= 0 && dim < kDims && kTable[kind][dim];
}

bool UsesHeights(int kind) {
    return Uses(kind, UpperHeight) || Uses(kind, CentreHeight) || Uses(kind, LowerHeight);
}

void FillInGeomInfo(int kind, Dims& d) {
    switch (kind) {
    case 0:
    case 1:
        d.lower = 0;
        d.upper = d.thickness;
        break;
    case 2:
    case 3:
        d.lower = d.thickness;
        d.upper = 0;
        break;
    case 4:
    case 5:
        d.lower = 0;
        break;
    case 6:
    case 7:
        d.upper = 0;
        break;
    default:
        break;
    }
    // Upper and lower are settled by the cases above and are not cleared here: kinds 0 and 1 do
    // not list upper as used, yet need it equal to the thickness.
    if (!Uses(kind, CentreWidth))
        d.width = 0;
    if (!Uses(kind, CentreHeight))
        d.centre = 0;
    for (int i = 0; i < 4; ++i) {
        if (!Uses(kind, Angle1 + i))
            d.angle[i] = 0;
    }
}

float TanDegrees(float a) {
    if (a == 0)
        return 0;
    // The tangent grows without limit towards 90 degrees; the fixed value keeps the coordinates
    // finite.
    if (a > 89)
        return 10000;
    return float(std::tan(double(a) * 0.017453292));
}

int Vertices(int kind, Dims& d, float* out, int size) {
    if ((size > 0 && size < 20) || !out || !IsKind(kind))
        return 0;
    FillInGeomInfo(kind, d);
    if (d.thickness <= 0)
        return 0;
    const float x0 = d.offset, g = d.width / 2, h = d.thickness, h1 = d.upper, h0 = d.centre, h2 = d.lower;
    // With offset 100, thickness 100, width 10, heights 40, 20 and 40 and angles of 45 degrees,
    // the left side of kind 8 runs from about x 55 at the top to 95 at y 40 and 60, then back to
    // 55 at y 100. The bottom points use the thickness itself, so a small error in the heights
    // cannot move them off the lower surface.
    const float points[10][2] = {
        {x0 - g - TanDegrees(d.angle[0]) * h1, 0},
        {x0 - g, h1},
        {x0 - g, h1 + h0},
        {x0 - g - TanDegrees(d.angle[2]) * h2, h},
        {x0 + g + TanDegrees(d.angle[3]) * h2, h},
        {x0 + g, h1 + h0},
        {x0 + g, h1},
        {x0 + g + TanDegrees(d.angle[1]) * h1, 0},
        {x0, 0},
        {x0, h},
    };
    for (int i = 0; i < 10; ++i) {
        out[2 * i] = points[i][0];
        out[2 * i + 1] = points[i][1];
    }
    return 20;
}

float HeightsSum(int kind, const Dims& d) {
    float sum = 0;
    if (Uses(kind, UpperHeight))
        sum += d.upper;
    if (Uses(kind, CentreHeight))
        sum += d.centre;
    if (Uses(kind, LowerHeight))
        sum += d.lower;
    return sum;
}

bool HeightsAddUp(int kind, const Dims& d) {
    // For a thickness of 100, sums from 99 to 101 pass.
    return !(std::fabs(HeightsSum(kind, d) - d.thickness) > d.thickness / 100);
}

QString HeightNames(int kind) {
    QStringList names;
    if (Uses(kind, UpperHeight))
        names << QStringLiteral("upper");
    if (Uses(kind, CentreHeight))
        names << QStringLiteral("centre");
    if (Uses(kind, LowerHeight))
        names << QStringLiteral("lower");
    // Kinds 0 to 3 use no heights and give an empty text; takeLast below needs a list that is not
    // empty.
    if (names.size() < 2)
        return names.join(QString());
    const QString last = names.takeLast();
    return names.join(QStringLiteral(", ")) + QStringLiteral(" and ") + last;
}

} // namespace WeldRules
