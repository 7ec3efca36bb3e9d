/*
 * Converts a pair of scanner readings, one linear and one angular, into surface coordinates by
 * either of two independent models. The plate model needs CalcReference first, because
 * PolarToPlate works from the angle, offset and sign it derives. The pipe model needs no separate
 * step: CalibrateHeight takes its own origin on the first successful call and measures later
 * readings from it. StoreGeometry and LoadGeometry move only the entered parameters to and from
 * the context, so derived values do not come back with a load.
 */
#include "CKivMapScan.h"

#include "CUTContext.h"

#include <cmath>

namespace {
// Degree-to-radian factor of the scanners' firmware (a little above pi/180).
constexpr double kDegToRad = 0.017453292522222223;
constexpr int kGeomPlate = 1;
constexpr int kUnitMillimetre = 3;
constexpr int kUnitDegree = 5;
// Below this the plate calibration's divisor gives no usable offset.
constexpr double kMinDivisor = 1e-9;

// Drops the fraction towards zero on both sides: 12.9 gives 12 and -12.9 gives -12.
int truncToInt(double v) { return static_cast<int>(std::trunc(v)); }
} // namespace

CKivMapScan::CKivMapScan(CUTContext* context) : m_pContext(context) {}

// The record's fields serve as carriers here: for a plate, the thickness holds the reference
// linear reading, the weld position the reference angle and the weld axis the reference length.
// LoadGeometry must keep the same pairing.
void CKivMapScan::StoreGeometry() {
    if (!m_pContext)
        return;
    UTFn12* geom = m_pContext->GetGeometry();
    if (geom->GetGeomType() == kGeomPlate) {
        geom->SetPlateThickness(m_RefLinear);
        geom->SetPlateWeldPosition(m_RefAngle);
        // The length is stored as a whole number, so 173.2 comes back from LoadGeometry as 173.
        geom->SetPlateWeldAxis(truncToInt(m_RefLength));
    } else {
        geom->SetCylInnerRadius(static_cast<float>(m_PipeRadius));
        geom->SetCylOuterRadius(static_cast<float>(m_PositionerHeight));
        geom->SetCylThickness(static_cast<float>(m_ProbeHeight));
        geom->SetCylWeldPosition(m_CalDistance);
    }
}

// Does not recompute m_Theta, m_Offset or m_Sign; a plate needs CalcReference again after loading
// new parameters.
void CKivMapScan::LoadGeometry() {
    if (!m_pContext)
        return;
    const UTFn12* geom = m_pContext->GetGeometry();
    if (geom->GetGeomType() == kGeomPlate) {
        m_RefLinear = geom->GetPlateThickness();
        m_RefAngle = geom->GetPlateWeldPosition();
        m_RefLength = static_cast<float>(geom->GetPlateWeldAxis());
    } else {
        m_PipeRadius = truncToInt(geom->GetCylInnerRadius());
        m_PositionerHeight = truncToInt(geom->GetCylOuterRadius());
        m_ProbeHeight = truncToInt(geom->GetCylThickness());
        m_CalDistance = geom->GetCylWeldPosition();
    }
}

BOOL CKivMapScan::FindAxes(short* linear, short* angular) {
    if (!m_pContext)
        return FALSE;
    UTFn11* scan = m_pContext->GetScanInfo();
    UTFn15* manip = m_pContext->GetManip();
    const CUTScanAxis* s0 = scan ? scan->GetAxis(0) : nullptr;
    const CUTScanAxis* s1 = scan ? scan->GetAxis(1) : nullptr;
    if (!manip || !s0 || !s1)
        return FALSE;
    // A scan axis only names a manipulator axis by number; the units that tell linear from angular
    // belong to the latter.
    const UTFn6* m0 = manip->GetAxis(s0->GetAxisNumber());
    const UTFn6* m1 = manip->GetAxis(s1->GetAxisNumber());
    if (!m0 || !m1)
        return FALSE;
    const int u0 = m0->GetAxisUnits();
    const int u1 = m1->GetAxisUnits();
    short lin = 0;
    short ang = 0;
    if (u0 == kUnitDegree && u1 == kUnitMillimetre) {
        ang = static_cast<short>(s0->GetAxisNumber());
        lin = static_cast<short>(s1->GetAxisNumber());
    } else if (u0 == kUnitMillimetre && u1 == kUnitDegree) {
        lin = static_cast<short>(s0->GetAxisNumber());
        ang = static_cast<short>(s1->GetAxisNumber());
    } else {
        return FALSE;
    }
    // Reached only for one millimetre and one degree axis, so a failed search leaves the members
    // and the outputs as they were.
    m_LinearAxis = lin;
    m_AngularAxis = ang;
    if (linear)
        *linear = lin;
    if (angular)
        *angular = ang;
    return TRUE;
}

// Solves the triangle whose two arms differ by the linear reading, enclose the reference angle and
// span the reference length. Example: angle 60, linear 100 and length 173.2 give r = 0.5, theta =
// 90, divisor = 0.5 and offset = 100. PolarToPlate(100, 60) then returns x = 173.2 and y = 0.
const char* CKivMapScan::CalcReference() {
    const double a = m_RefAngle;
    const double p = m_RefLinear;
    const double len = m_RefLength;
    // Written as a negation so that NaN is refused too; the range test on r works the same way.
    if (!(len > 0.0))
        return "Invalid reference length entered";
    m_Sign = a >= 0.0 ? 1 : -1;
    const double s = m_Sign;
    const double r = std::cos(a * 0.5 * kDegToRad) * (s * p / len);
    if (!(r >= -1.0 && r <= 1.0))
        return "Bad reference point";
    const double theta = (a * 0.5 + 90.0) - std::asin(r) / kDegToRad;
    const double divisor = std::sin(theta * kDegToRad) - std::sin((theta - a) * kDegToRad);
    // An angular or linear reading of 0 makes the divisor vanish: no offset can be derived.
    if (std::fabs(divisor) < kMinDivisor)
        return "Bad reference point";
    m_Theta = theta;
    m_Offset = std::sin((theta - a) * kDegToRad) * s * p / divisor;
    StoreGeometry();
    return nullptr;
}

// Subtracting the arm at angle 0 puts the readings (0, 0) at the plate's origin. Before a
// calibration the sign and offset are 0, so every finite reading gives (0, 0).
int CKivMapScan::PolarToPlate(float l, float a, float* x, float* y) const {
    const double phi = (m_Theta - a) * kDegToRad;
    const double rho = m_Sign * static_cast<double>(l) + m_Offset;
    const double px = std::cos(phi) * rho - std::cos(m_Theta * kDegToRad) * m_Offset;
    const double py = std::sin(phi) * rho - std::sin(m_Theta * kDegToRad) * m_Offset;
    if (x)
        *x = static_cast<float>(px);
    if (y)
        *y = static_cast<float>(py);
    return 0;
}

// Places the probe on a circle of radius R + P about the pipe's centre, with the positioner at
// height R + H above it. x runs along the pipe and y is the arc length on its surface. An error
// return leaves x and y unwritten.
const char* CKivMapScan::CalibrateHeight(float l, float a, float* x, float* y, BOOL reset) {
    const double rp = m_PipeRadius;
    const int heightDiff = m_PositionerHeight - m_ProbeHeight;
    const double d2 = static_cast<double>(heightDiff) * heightDiff;
    const double b = static_cast<double>(m_PositionerHeight) + rp;
    const double c = rp + m_ProbeHeight;
    const double c2 = c * c;
    const double t = std::tan(a * kDegToRad);
    const double t2 = t * t;
    const double dist = m_CalDistance;

    // The arm's length at the calibration distance, extended by the linear reading. With a height
    // difference of 40 and a distance of 30 the arm is 50; a reading of 35 makes it 85.
    const double root = std::sqrt(dist * dist + d2) + l;
    const double e = root * root;
    if (e < d2)
        return "Calibration Error - Invalid probe and/or scanner height";
    // Combining the arm's length, the circle and z = x * tan(a) leaves a quadratic in the probe's
    // height above the centre, yy * yy + q * yy + (t2 * (e - b * b - c2) - c2) = 0; the larger
    // root is taken.
    const double q = 2.0 * b * t2;
    const double disc = q * q - 4.0 * (t2 * (e - b * b - c2) - c2);
    if (disc < 0.0)
        return "Calibration Error - Invalid combination of parameters";
    const double yy = (std::sqrt(disc) - q) * 0.5;
    const double z2 = c2 - yy * yy;
    // R + P = 0 leaves no circle to place the probe on.
    if (z2 < 0.0 || c == 0.0)
        return "Calibration Error - Invalid combination of parameters";
    const double z = a > 0 ? std::sqrt(z2) : -std::sqrt(z2);
    // Near angle 0 both z and t approach 0, so the distance comes straight from the arm and the
    // height difference: 85 and 40 give 75.
    const double px = std::fabs(t) >= 0.01 ? z / t : std::sqrt(e - d2);
    const double alpha = std::asin(z / c);

    if ((m_OriginX == 0 && m_OriginY == 0) || reset) {
        // The origin is kept in whole units, so the calibrating call itself can return a
        // remainder: an arc of 12.7 stores -12 and leaves 0.7.
        m_OriginX = -truncToInt(px);
        m_OriginY = -truncToInt(alpha * rp);
        m_Span = 0;
        if (m_pContext) {
            if (const CUTScanAxis* axis = m_pContext->GetScanInfo()->GetAxis(1))
                m_Span = truncToInt(static_cast<float>(std::fabs(axis->GetEnd() - axis->GetStart())));
        }
    }
    if (x)
        *x = static_cast<float>(m_OriginX + px);
    // Half the extent of scan axis 1 is added so that the origin lies mid-scan: with a span of
    // 200, the origin reads about 100.
    if (y)
        *y = static_cast<float>(alpha * rp + m_OriginY + m_Span * 0.5);
    return nullptr;
}
