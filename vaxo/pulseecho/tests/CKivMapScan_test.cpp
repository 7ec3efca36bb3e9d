/*
 * Checks how a linear and an angular reading become a position on a plate or a pipe. For a plate,
 * CalcReference turns the three reference fields into a sign, an angle and an offset, and
 * PolarToPlate then uses them, so calibration has to come first. For a pipe, CalibrateHeight does
 * both: with its reset argument it takes a new origin from the readings, and without it the stored
 * origin is used. The remaining tests look up the two axes by their units and pass the settings
 * through the geometry held by the context.
 */
#include "pulseecho/CKivMapScan.h"

#include "CUTContext.h"

#include <gtest/gtest.h>

#include <cstring>

// Expected values were computed independently (python3, double precision, f32 inputs and outputs).

namespace {
// One calibration (reference readings and length, then the sign, angle and offset expected from
// them), followed by two readings, each with the plate position it must give.
struct PlateCase {
    float angle, linear, length;
    int sign;
    double theta, offset;
    float l1, a1, x1, y1;
    float l2, a2, x2, y2;
};

// The numbers can be checked as a triangle. In the first row, radii of 76.535 and 76.535 + 60 =
// 136.535 set 30 degrees apart have ends 80 apart, which is the reference length. The sign follows
// the reference angle, so the second row has a negative offset.
const PlateCase kPlateCases[] = {
    {30, 60, 80, 1, 58.577354454212184, 76.53516915952943, 25, 10, 27.275133f, 10.825220f, -5, -3, -5.852651f,
     -2.398532f},
    {-20, 50, 60, -1, 135.152233262654, -73.71648948092592, 25, 10, 4.572364f, -28.726337f, -5, -3, -1.075450f,
     6.142288f},
    {45, -30, 40, 1, 156.36087644871293, 52.68255226718117, 25, 10, -16.412165f, 21.908670f, -5, -3, 3.639673f,
     -4.317187f},
};
} // namespace

TEST(CKivMapScan, PlateCalibrationAndMapping) {
    for (const PlateCase& c : kPlateCases) {
        CKivMapScan map;
        map.m_RefAngle = c.angle;
        map.m_RefLinear = c.linear;
        map.m_RefLength = c.length;
        EXPECT_EQ(map.CalcReference(), nullptr);
        EXPECT_EQ(map.m_Sign, c.sign);
        // The calibration results are compared far more tightly than the mapped positions, which
        // come back as floats.
        EXPECT_NEAR(map.m_Theta, c.theta, 1e-9);
        EXPECT_NEAR(map.m_Offset, c.offset, 1e-9);
        float x = 0, y = 0;
        EXPECT_EQ(map.PolarToPlate(c.l1, c.a1, &x, &y), 0);
        EXPECT_NEAR(x, c.x1, 1e-4);
        EXPECT_NEAR(y, c.y1, 1e-4);
        map.PolarToPlate(c.l2, c.a2, &x, &y);
        EXPECT_NEAR(x, c.x2, 1e-4);
        EXPECT_NEAR(y, c.y2, 1e-4);
        // The first datum maps to the origin whatever the calibration.
        map.PolarToPlate(0, 0, &x, &y);
        EXPECT_NEAR(x, 0.0f, 1e-5);
        EXPECT_NEAR(y, 0.0f, 1e-5);
    }
}

// Theta, offset and sign start from marker values, so that a refused calibration that writes to
// them is noticed.
TEST(CKivMapScan, PlateCalibrationRefusals) {
    CKivMapScan map;
    map.m_Theta = 12.5;
    map.m_Offset = 3.25;
    map.m_Sign = 7;
    map.m_RefAngle = 30;
    map.m_RefLinear = 60;
    for (float len : {0.0f, -1.0f}) {
        map.m_RefLength = len;
        EXPECT_STREQ(map.CalcReference(), "Invalid reference length entered");
        EXPECT_EQ(map.m_Sign, 7); // nothing changes before the length is accepted
    }
    // Out of the arcsine's range.
    map.m_RefLength = 10;
    // With a linear change of 60 the two points cannot lie just 10 apart, so no triangle fits.
    EXPECT_STREQ(map.CalcReference(), "Bad reference point");
    // A vanishing divisor: angular reading 0 (sign +1) or linear reading 0.
    map.m_RefAngle = 0;
    map.m_RefLength = 80;
    EXPECT_STREQ(map.CalcReference(), "Bad reference point");
    // The sign is already set when the divisor is refused: +1 for an angular reading of 0, -1 for
    // -10 below. Theta and offset keep their old values throughout.
    EXPECT_EQ(map.m_Sign, 1);
    map.m_RefAngle = -10;
    map.m_RefLinear = 0;
    EXPECT_STREQ(map.CalcReference(), "Bad reference point");
    EXPECT_EQ(map.m_Sign, -1);
    EXPECT_DOUBLE_EQ(map.m_Theta, 12.5);
    EXPECT_DOUBLE_EQ(map.m_Offset, 3.25);
}

namespace {
struct PipeCase {
    float l, a;
    float x, y;
    int originX, originY;
};
// Pipe radius 150, positioner height 200, probe height 20, calibration distance 100, span 300.
const PipeCase kPipeCases[] = {
    {10, 5, 0.310880f, 150.138763f, -118, -9},
    {10, 0.3f, 0.240312f, 150.550873f, -119, 0}, // |tan| < 0.01: X from the square root
    {10, -5, 0.310880f, 149.861237f, -118, 9},
};
} // namespace

TEST(CKivMapScan, PipeModelAfterReset) {
    CUTContext ctx;
    ctx.GetScanInfo()->GetAxis(1)->SetStart(0.0f);
    // The scan runs from 0 to -300.7; the span expected below is 300, its length without direction
    // or fraction.
    ctx.GetScanInfo()->GetAxis(1)->SetEnd(-300.7f);
    for (const PipeCase& c : kPipeCases) {
        CKivMapScan map(&ctx);
        map.m_PipeRadius = 150;
        map.m_PositionerHeight = 200;
        map.m_ProbeHeight = 20;
        map.m_CalDistance = 100;
        float x = 0, y = 0;
        EXPECT_EQ(map.CalibrateHeight(c.l, c.a, &x, &y, TRUE), nullptr);
        EXPECT_EQ(map.m_Span, 300);
        EXPECT_EQ(map.m_OriginX, c.originX);
        EXPECT_EQ(map.m_OriginY, c.originY);
        EXPECT_NEAR(x, c.x, 1e-4);
        EXPECT_NEAR(y, c.y, 1e-4);
        // Without reset the origin stays: the same readings give the same place.
        float x2 = 0, y2 = 0;
        map.CalibrateHeight(c.l, c.a, &x2, &y2, FALSE);
        EXPECT_FLOAT_EQ(x2, x);
        EXPECT_FLOAT_EQ(y2, y);
    }
}

TEST(CKivMapScan, PipeModelRefusals) {
    CKivMapScan map;
    float x = 1, y = 2;
    // Probe and positioner heights that no linear reading can reach.
    map.m_PositionerHeight = 200;
    map.m_ProbeHeight = 20;
    map.m_CalDistance = 0;
    EXPECT_STREQ(map.CalibrateHeight(-200, 5, &x, &y, TRUE),
                 "Calibration Error - Invalid probe and/or scanner height");
    // Pipe radius plus probe height of zero.
    map.m_PipeRadius = -20;
    EXPECT_STREQ(map.CalibrateHeight(10, 5, &x, &y, TRUE), "Calibration Error - Invalid combination of parameters");
    // A refusal leaves the origin and the caller's x as they were.
    EXPECT_EQ(map.m_OriginX, 0);
    EXPECT_FLOAT_EQ(x, 1);
}

// In these cases unit 3 marks the linear axis and unit 5 the angular one, in either order. Both
// must be found: with 3 and 3 the outputs keep their 9, although a linear axis was there.
TEST(CKivMapScan, FindAxesByUnits) {
    struct Case {
        int u0, u1;
        BOOL ok;
        short linear, angular;
    };
    const Case cases[] = {{3, 5, TRUE, 0, 1}, {5, 3, TRUE, 1, 0}, {3, 3, FALSE, 9, 9}, {4, 5, FALSE, 9, 9}};
    for (const Case& c : cases) {
        CUTContext ctx;
        UTFn15* manip = ctx.GetManip();
        ASSERT_TRUE(manip->SetNumAxes(2));
        // The search goes from the scan axis through its axis number to the manipulator axis,
        // whose units decide.
        ctx.GetScanInfo()->GetAxis(0)->SetAxisNumber(0);
        ctx.GetScanInfo()->GetAxis(1)->SetAxisNumber(1);
        manip->GetAxis(0)->SetAxisUnits(c.u0);
        manip->GetAxis(1)->SetAxisUnits(c.u1);
        CKivMapScan map(&ctx);
        short lin = 9, ang = 9;
        EXPECT_EQ(map.FindAxes(&lin, &ang), c.ok);
        EXPECT_EQ(lin, c.linear);
        EXPECT_EQ(ang, c.angular);
    }
    CKivMapScan unbound;
    short lin = 9, ang = 9;
    EXPECT_FALSE(unbound.FindAxes(&lin, &ang));
    // A scan axis naming a manipulator axis that does not exist.
    CUTContext ctx;
    ctx.GetManip()->SetNumAxes(1);
    ctx.GetScanInfo()->GetAxis(1)->SetAxisNumber(4);
    CKivMapScan map(&ctx);
    EXPECT_FALSE(map.FindAxes(&lin, &ang));
}

TEST(CKivMapScan, GeometryRoundTrip) {
    CUTContext ctx;
    // The geometry type selects the fields that are stored: the plate reference for 1, the pipe
    // dimensions for 2. The second object shares only the context, so its values must have come
    // from there.
    ctx.GetGeometry()->SetGeomType(1);
    CKivMapScan map(&ctx);
    map.m_RefLinear = 12.5f;
    map.m_RefAngle = -33.0f;
    map.m_RefLength = 25.7f;
    map.StoreGeometry();
    CKivMapScan back(&ctx);
    back.LoadGeometry();
    EXPECT_FLOAT_EQ(back.m_RefLinear, 12.5f);
    EXPECT_FLOAT_EQ(back.m_RefAngle, -33.0f);
    EXPECT_FLOAT_EQ(back.m_RefLength, 25.0f); // the weld-axis slot keeps the integer part

    ctx.GetGeometry()->SetGeomType(2);
    map.m_PipeRadius = 150;
    map.m_PositionerHeight = 200;
    map.m_ProbeHeight = 20;
    map.m_CalDistance = 100;
    map.StoreGeometry();
    back.LoadGeometry();
    EXPECT_EQ(back.m_PipeRadius, 150);
    EXPECT_EQ(back.m_PositionerHeight, 200);
    EXPECT_EQ(back.m_ProbeHeight, 20);
    EXPECT_EQ(back.m_CalDistance, 100);
}
