/*
 * Plans a raster scan over two axes and steps it as a state machine, with helpers for grid ends,
 * refusals and live pixels. MakeLoopPlan reads the axes into a LoopPlan, which Raster uses for its
 * limits and motor targets. Each Step call takes the current position, may change the state, and
 * returns the motor commands and flags for that pass. In a simulated scan Step also moves the
 * position, through the caller's own variables.
 */
#include "PeScanRules.h"

#include "pulseecho/CscanImage.h"

#include "outside/corvat/CUTContext.h"

#include <cmath>
#include <limits>

namespace pescan {

namespace {

// Truncation of a count toward zero, limited to the 32-bit range.
LONG toCounts(float counts) {
    // NaN fails the comparison with 0 and so ends at the maximum.
    if (!std::isfinite(counts))
        return counts < 0.0f ? std::numeric_limits<LONG>::min() : std::numeric_limits<LONG>::max();
    // Converting a float outside the LONG range is undefined in C++; 2147483520 is the largest
    // float below 2^31.
    if (counts <= -2147483520.0f)
        return std::numeric_limits<LONG>::min();
    if (counts >= 2147483520.0f)
        return std::numeric_limits<LONG>::max();
    return LONG(counts);
}

} // namespace

float SnapFastEnd(float start, float end, float step) {
    if (step == 0.0f || !std::isfinite(step))
        return end;
    // Rounds down to stay inside the range: 0 to 10 in steps of 3 ends at 9.
    return start + std::floor((end - start) / step) * step;
}

float SnapSlowEnd(float start, float end, float step) {
    if (step == 0.0f || !std::isfinite(step))
        return end;
    // Rounds up to cover the range: 0 to 10 in steps of 3 ends at 12.
    return start + std::ceil((end - start) / step) * step;
}

BOOL MakeCameraGrid(int widthX, int widthY, int block, CameraGrid& grid) {
    if (block <= 0)
        return FALSE;
    // Whole blocks only: a width of 1000 with blocks of 300 gives 3 columns and a width of 900.
    // The grid is filled in even when the answer is FALSE for having no column or row.
    grid.columns = widthX / block;
    grid.rows = widthY / block;
    grid.widthX = block * grid.columns;
    grid.widthY = block * grid.rows;
    return grid.columns > 0 && grid.rows > 0 ? TRUE : FALSE;
}

float OvershootTarget(float start, float end, float overshoot) {
    return end > start ? start - overshoot : start + overshoot;
}

QString RefusalMessage(Refusal refusal) {
    switch (refusal) {
    case kOk:
        return {};
    case kZeroStep:
        return QStringLiteral("The scan step of an axis is zero.\n\nPlease correct and retry");
    case kReversedAxis:
        return QStringLiteral("This scan runs each axis from its start up to its end: an axis whose end lies "
                              "below its start cannot be scanned.\n\nPlease correct and retry");
    case kZeroBlock:
        return QStringLiteral("The camera block size is zero.\n\nPlease correct and retry");
    case kEmptyGrid:
        return QStringLiteral("The scan area holds no grid point.\n\nPlease correct and retry");
    case kZeroUnits:
        return QStringLiteral("A scan axis has no encoder calibration (zero counts per unit).\n\nPlease "
                              "correct and retry");
    case kNoAxis:
        return QStringLiteral("A scan axis names no manipulator axis.\n\nPlease correct and retry");
    }
    return {};
}

Refusal CheckStep(float step, bool refuseReversed) {
    if (step == 0.0f || !std::isfinite(step))
        return kZeroStep;
    if (refuseReversed && step < 0.0f)
        return kReversedAxis;
    return kOk;
}

Refusal CheckGrid(int columns, int rows) {
    return columns > 0 && rows > 0 ? kOk : kEmptyGrid;
}

void CountIndices(int fastEncoder, int slowEncoder, int& fastIndex, int& slowIndex) {
    // The lower encoder number gets index 0: fast 3 and slow 1 give indices 1 and 0. If both are
    // equal, fast gets 1 and slow 0.
    fastIndex = fastEncoder >= slowEncoder ? 1 : 0;
    slowIndex = slowEncoder > fastEncoder ? 1 : 0;
}

Refusal MakeLoopPlan(CUTContext& context, const UTGridFrame& grid, const UTGridFrame& extent, float overshoot,
                     LoopPlan& plan) {
    UTFn11* scan = context.GetScanInfo();
    const CUTScanAxis* fast = scan->GetAxis(0);
    const CUTScanAxis* slow = scan->GetAxis(1);
    if (!fast || !slow)
        return kNoAxis;
    const UTFn6* fm = context.GetManip()->GetAxis(fast->GetAxisNumber());
    const UTFn6* sm = context.GetManip()->GetAxis(slow->GetAxisNumber());
    if (!fm || !sm)
        return kNoAxis;
    plan.fastAxis = fast->GetAxisNumber();
    plan.slowAxis = slow->GetAxisNumber();
    // Copies, so that Raster can convert positions later without going back to the context.
    plan.fastManip = *fm;
    plan.slowManip = *sm;
    plan.fastEncoder = fm->GetEncoder();
    plan.slowEncoder = sm->GetEncoder();
    CountIndices(plan.fastEncoder, plan.slowEncoder, plan.fastIndex, plan.slowIndex);
    plan.encoderMask = 0;
    // Shifting a 32-bit value by a negative amount or by 32 and more is undefined, so such
    // encoders get no bit. Encoders 0 and 2 give the mask 5.
    if (plan.fastEncoder >= 0 && plan.fastEncoder < 32)
        plan.encoderMask |= DWORD(1) << plan.fastEncoder;
    if (plan.slowEncoder >= 0 && plan.slowEncoder < 32)
        plan.encoderMask |= DWORD(1) << plan.slowEncoder;
    plan.xStart = fast->GetStart();
    plan.xEnd = fast->GetEnd();
    plan.yStart = slow->GetStart();
    plan.yEnd = slow->GetEnd();
    // Counts for one unit in the direction of the step; zero or a non-finite value means the axis
    // cannot be converted and is refused below.
    plan.cX = fm->RealToQp(grid.m_XStep > 0.0f ? 1.0f : -1.0f);
    plan.cY = sm->RealToQp(grid.m_YStep > 0.0f ? 1.0f : -1.0f);
    plan.linear = fm->GetLinearState() != 0;
    plan.simulated = fm->GetDriveTypeA() == DRIVE_SIMULATE;
    if (plan.cX == 0.0f || !std::isfinite(plan.cX) || plan.cY == 0.0f || !std::isfinite(plan.cY))
        return kZeroUnits;
    // The sign follows the scan direction, so both targets lie outside the range. With an
    // overshoot of 5, a scan from 0 to 100 turns at -5 and 105, one from 100 to 0 at 105 and -5.
    const float o = plan.xEnd < plan.xStart ? -overshoot : overshoot;
    plan.overshoot = o;
    plan.before = toCounts(fm->RealToQp(plan.xStart - o));
    plan.after = toCounts(fm->RealToQp(plan.xEnd + o));
    plan.extentYEnd = extent.m_YEnd;
    return kOk;
}

Raster::Raster(const LoopPlan& plan, const UTGridFrame& grid, bool hasMotor, bool passive)
    : m_plan(plan), m_xStep(grid.m_XStep), m_yStep(grid.m_YStep), m_motorFast(hasMotor && plan.FastMotorised()),
      m_motorSlow(hasMotor && plan.SlowMotorised()), m_state(passive ? Passive : Start), m_nextY(plan.yStart) {}

void Raster::gotoFast(Pass& pass, LONG counts) {
    // Without a fast motor no command is issued, but the states still advance with the position
    // that is read.
    if (!m_motorFast)
        return;
    pass.commands.push_back({MotorCommand::Goto, m_plan.fastAxis, counts});
    m_moving = m_plan.fastAxis;
    m_target = counts;
}

void Raster::slowStep(Pass& pass) {
    // Counted on from the last target, not from the measured position, so positioning errors do
    // not add up over the rows.
    m_nextY += m_yStep;
    if (m_motorFast) {
        pass.commands.push_back({MotorCommand::Stop, m_plan.fastAxis, 0});
        m_moving = -1;
    }
    if (m_motorSlow) {
        const LONG counts = toCounts(m_plan.slowManip.RealToQp(m_nextY));
        pass.commands.push_back({MotorCommand::Goto, m_plan.slowAxis, counts});
        m_moving = m_plan.slowAxis;
        m_target = counts;
    }
    m_state = SlowStep;
}

// A linear axis scans both ways: forward, slow step, return, slow step. Otherwise the fast axis
// returns first and the slow step follows, so each row is run forward. In the passive state a call
// does nothing.
Raster::Pass Raster::Step(float& posX, float& posY) {
    Pass pass;
    const float xStart = m_plan.xStart, xEnd = m_plan.xEnd, yEnd = m_plan.yEnd;
    const bool simulated = m_plan.simulated;
    switch (m_state) {
    case Start:
        gotoFast(pass, m_plan.after);
        m_state = Forward;
        pass.resetStatus = true;
        break;
    case Forward:
        // With no overshoot the motor's target is xEnd itself, which it may reach but not pass;
        // the second test lets the row end there.
        if (posX <= xEnd && !(m_motorFast && posX >= xEnd + m_plan.overshoot)) {
            if (simulated)
                posX += m_xStep;
        } else if (posY > yEnd) {
            pass.resetStatus = true;
            pass.stop = true;
            pass.paneRefresh = true;
        } else if (m_plan.linear) {
            pass.resetStatus = true;
            slowStep(pass);
            pass.paneRefresh = true;
        } else {
            pass.resetStatus = true;
            gotoFast(pass, m_plan.before);
            m_state = Return;
            pass.paneRefresh = true;
        }
        break;
    case Return:
        if (posX >= xStart && !(m_motorFast && posX <= xStart - m_plan.overshoot)) {
            if (simulated)
                posX -= m_xStep;
        } else if (posY <= yEnd) {
            pass.resetStatus = true;
            slowStep(pass);
            pass.paneRefresh = true;
        } else {
            pass.resetStatus = true;
            pass.stop = true;
            m_state = SlowStep;
            pass.paneRefresh = true;
        }
        break;
    case SlowStep:
        // The end is tested before the arrival, so a position past yEnd stops the scan even if it
        // lies close to the target.
        if (posY > yEnd) {
            pass.resetStatus = true;
            pass.stop = true;
        } else if (std::fabs(posY - m_nextY) <= std::fabs(m_yStep * 0.5f)) {
            // Half a step of tolerance counts as arrived: with a step of 2 and a target of 10,
            // anything from 9 to 11. A simulated axis starting at 8 moves by 0.4 a call and is
            // accepted at 9.2.
            pass.resetStatus = true;
            const float mid = (xEnd + xStart) * 0.5f;
            // The half of the row where the fast axis stands picks the direction: at 103 on a row
            // from 0 to 100 it goes back, at -5 forward.
            const bool back = xStart < xEnd ? posX > mid : posX >= mid;
            if (m_motorSlow) {
                // The slow axis is stopped before the fast one is sent off.
                pass.commands.push_back({MotorCommand::Stop, m_plan.slowAxis, 0});
                m_moving = -1;
            }
            gotoFast(pass, back ? m_plan.before : m_plan.after);
            m_state = back ? Return : Forward;
        } else {
            pass.resetStatus = true;
            if (simulated)
                posY += m_yStep / 5.0f;
        }
        break;
    default:
        break;
    }
    return pass;
}

bool EchoPairing::SetAside(const BYTE* payload) {
    // Only addresses are compared. After 1000 is remembered, 1000 to 1008 count as the same
    // payload and change nothing, while 999 or 1009 is remembered in its place.
    if (m_remembered && payload >= m_remembered && payload - m_remembered <= 8)
        return false;
    m_remembered = payload;
    return true;
}

BYTE PixelFor(BYTE old, float depth, float amplitude, int colourMode, const UTFn9& depthTable,
              const UTFn9& ampTable) {
    // A negative depth marks a lost signal, which shows only on an empty pixel and does not cover
    // a value.
    if (depth < 0.0f)
        return old == cscan::kEmpty ? BYTE(cscan::kNoSignal) : old;
    if (colourMode < 4) {
        const BYTE i = cscan::calcPaletteIndex(depth, depthTable);
        return i < old ? i : old;
    }
    const BYTE i = cscan::calcPaletteIndex(amplitude, ampTable);
    // The larger index wins, but the codes for no signal and empty lie above the colours and need
    // their own test: 35 replaces 20 and also 107. In the depth modes the smaller index wins, so
    // 35 replaces 107 without one.
    return (i > old || old >= cscan::kNoSignal) ? i : old;
}

float GrowthYEnd(float y, int visibleRows, float yStep, float extentYEnd) {
    const int h = std::abs(visibleRows / 2);
    // Looks half the visible rows ahead: from 100 with 40 rows of 0.5 the end is 110, or 105 if
    // the extent ends there.
    const float end = y + float(h) * yStep;
    return end < extentYEnd ? end : extentYEnd;
}

} // namespace pescan
