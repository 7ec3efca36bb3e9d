/*
 * Translates calls on manipulator axes into commands on the process-wide SimAxisTable. Configure
 * builds the axis-to-encoder map and the speeds and marks the motorised entries as driven; Goto,
 * Jog and GetPosition fail on entries without that mark, so it has to come first. Positions live
 * in the table, not here, and so outlast this object.
 */
#include "SimMotor.h"

#include "CUTContext.h"
#include "SimAxisTable.h"
#include "platform/Profile.h"

#include <cmath>

namespace {
constexpr double DefaultCountsPerSecond = 1000.0;
// Serves for axis numbers and encoder numbers alike, as both index arrays of eight.
bool valid(int axis) {
    return axis >= 0 && axis < SimAxisTable::AxisCount;
}
} // namespace

SimMotorDrive::SimMotorDrive() = default;

// The hardware network is gone by now; the table outlives both and just stops moving.
SimMotorDrive::~SimMotorDrive() {
    SimAxisTable::instance().releaseAll();
}

BOOL SimMotorDrive::Init() {
    applyStall();
    return TRUE;
}

void SimMotorDrive::applyStall() {
    const Stall s = readStall();
    // Writes every entry, so an axis that stalled under an earlier setting is cleared; the default
    // of -1 matches none.
    for (int a = 0; a < SimAxisTable::AxisCount; ++a)
        SimAxisTable::instance().setStall(a, a == s.axis, s.at);
}

BOOL SimMotorDrive::Configure(CUTContext* context, int /*axis: -1, all axes*/) {
    if (!context)
        return FALSE;
    applyStall();
    SimAxisTable& table = SimAxisTable::instance();
    bool motorised[SimAxisTable::AxisCount] = {};
    UTFn15* manip = context->GetManip();
    for (int a = 0; a < SimAxisTable::AxisCount; ++a) {
        const UTFn6* m = manip && a < manip->GetNumAxes() ? manip->GetAxis(a) : nullptr;
        // An axis of the manipulator takes its encoder, or -1 if that number is out of range; an
        // axis beyond the manipulator keeps its own number. With two axes on encoders 2 and 0,
        // axis 0 maps to 2 and axis 5 stays on 5.
        m_encoder[a] = m ? (valid(m->GetEncoder()) ? m->GetEncoder() : -1) : a;
    }
    for (int a = 0; manip && a < manip->GetNumAxes(); ++a) {
        const UTFn6* m = manip->GetAxis(a);
        if (!m || m->GetDriveType() != DRIVE_MOTOR || !valid(m->GetEncoder()))
            continue;
        const int e = m->GetEncoder();
        double speed = std::fabs(double(m->RealToQp(m->GetVelocity())));
        // The negated comparison also catches NaN, so an unusable calibration or velocity falls
        // back to the default speed.
        if (!(speed > 0.0) || !std::isfinite(speed))
            speed = DefaultCountsPerSecond;
        motorised[e] = true;
        m_speed[e] = speed;
    }
    bool any = false;
    for (int e = 0; e < SimAxisTable::AxisCount; ++e) {
        // Entries without a motor pass through here too, which frees and halts those left from an
        // earlier configuration.
        table.setDriven(e, motorised[e], m_speed[e]);
        any = any || motorised[e];
    }
    return any ? TRUE : FALSE;
}

int SimMotorDrive::EncoderOf(int axis) const {
    return valid(axis) ? m_encoder[axis] : -1;
}

BOOL SimMotorDrive::GetPosition(int axis, LONG* counts) {
    const int e = EncoderOf(axis);
    // An encoder without a motor is refused here, although the table could report its position.
    if (!counts || !valid(e) || !SimAxisTable::instance().isDriven(e))
        return FALSE;
    *counts = LONG(SimAxisTable::instance().position(e));
    return TRUE;
}

BOOL SimMotorDrive::SetPosition(int axis, LONG counts) {
    const int e = EncoderOf(axis);
    if (!valid(e))
        return FALSE;
    // Works on an entry that is not driven as well, and ends any move on it.
    SimAxisTable::instance().setPosition(e, counts);
    return TRUE;
}

BOOL SimMotorDrive::Jog(int axis, int speed) {
    const int e = EncoderOf(axis);
    if (!valid(e))
        return FALSE;
    // At 1000 counts/s a speed of -50 jogs at -500 counts/s. The table refuses an entry that is
    // not driven.
    return SimAxisTable::instance().jog(e, m_speed[e] * speed / 100.0) ? TRUE : FALSE;
}

BOOL SimMotorDrive::Goto(int axis, LONG counts) {
    const int e = EncoderOf(axis);
    return valid(e) && SimAxisTable::instance().moveTo(e, counts) ? TRUE : FALSE;
}

BOOL SimMotorDrive::Stop(int axis) {
    const int e = EncoderOf(axis);
    if (!valid(e))
        return FALSE;
    SimAxisTable::instance().stop(e);
    return TRUE;
}

BOOL SimMotorDrive::GetLimits(int axis, int* first, int* second) {
    if (!valid(EncoderOf(axis)))
        return FALSE;
    // Either pointer may be null when the caller wants only one of the switches.
    if (first)
        *first = 0;
    if (second)
        *second = 0;
    return TRUE;
}

SimMotorDrive::Stall SimMotorDrive::readStall() {
    Stall s;
    s.axis = Profile::getInt(QStringLiteral("SimMotor"), QStringLiteral("StallAxis"), -1);
    s.at = Profile::getInt(QStringLiteral("SimMotor"), QStringLiteral("StallAt"), 0);
    return s;
}
