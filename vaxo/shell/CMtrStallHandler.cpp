/*
 * Decides whether a motorised axis has stopped moving and puts the choice of what to do next to
 * the operator. CheckStall arms an axis on its first sample, using the manipulator's drive type
 * and stall time and the scan step from stepFor. Later samples are measured against the last
 * position that counted as movement. PromptStall reads the armed flags only to choose which
 * question to ask. Init clears all per-axis state, so every axis is armed afresh after it.
 */
#include "CMtrStallHandler.h"

#include "outside/corvat/CUTContext.h"
#include "platform/IntRange.h"
#include "platform/MessageBox.h"

#include <chrono>
#include <cmath>
#include <cstdlib>

CMtrStallHandler::CMtrStallHandler() : CMtrStallHandler(nullptr, nullptr) {}

CMtrStallHandler::CMtrStallHandler(CUTContext* context, CMotor* motor) : m_ticks(SystemTicks) {
    Init(context, motor);
}

void CMtrStallHandler::Init(CUTContext* context, CMotor* motor) {
    m_pContext = context;
    m_pMotor = motor;
    for (int a = 0; a < kAxes; ++a) {
        m_nLastPosn[a] = 0;
        m_bArmed[a] = FALSE;
        m_bInit[a] = FALSE;
        m_dwStallTime[a] = 0;
        m_dwLastMove[a] = 0;
        m_nThreshold[a] = 0;
    }
}

void CMtrStallHandler::SetTickSource(TickSource ticks) {
    // An empty function would throw when CheckStall calls it, so it selects the system clock
    // instead.
    m_ticks = ticks ? std::move(ticks) : TickSource(SystemTicks);
}

DWORD CMtrStallHandler::SystemTicks() {
    using namespace std::chrono;
    return DWORD(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

float CMtrStallHandler::stepFor(int axis) const {
    float step = 1.0f;
    UTFn11* scan = m_pContext->GetScanInfo();
    for (int n = 0; n < 2; ++n) {
        const CUTScanAxis* s = scan ? scan->GetAxis(n) : nullptr;
        if (s && s->GetAxisNumber() == axis) {
            // Reverse scans store a negative step; the threshold is for its size.
            step = std::fabs(s->GetStepSize());
            break;
        }
    }
    // Written as a negated test so that a NaN step also becomes 1.0. A step of 2.5 is held to 1.0,
    // while 0.2 stays.
    if (!(step < 1.0f))
        step = 1.0f;
    return step;
}

BOOL CMtrStallHandler::ArmAxis(int axis) {
    if (!valid(axis))
        return FALSE;
    // Set before the checks, so an axis that is not motorised is looked up once and not on every
    // sample.
    m_bInit[axis] = TRUE;
    m_bArmed[axis] = FALSE;
    const UTFn6* manip =
        m_pContext && m_pContext->GetManip() ? m_pContext->GetManip()->GetAxis(axis) : nullptr;
    if (!manip || manip->GetDriveTypeA() != DRIVE_MOTOR)
        return FALSE;
    const LONG half = clampToInt32(double(manip->RealToQp(stepFor(axis) * 0.5f)));
    m_nThreshold[axis] = half > kMinThreshold ? half : kMinThreshold;
    // The stall time is scaled by 1000 to match millisecond ticks and capped at the 32-bit
    // maximum: 1.5 becomes 1500.
    const double stall = double(manip->GetStall()) * 1000.0;
    m_dwStallTime[axis] = stall > 0.0 ? DWORD(stall < 4294967295.0 ? stall : 4294967295.0) : 0;
    m_dwLastMove[axis] = 0;
    m_bArmed[axis] = TRUE;
    return TRUE;
}

BOOL CMtrStallHandler::CheckStall(int axis, LONG counts) {
    if (!valid(axis))
        return FALSE;
    if (!m_bInit[axis]) {
        ArmAxis(axis);
        return FALSE;
    }
    if (!m_bArmed[axis])
        return FALSE;
    const DWORD now = m_ticks();
    // Widened to 64 bits so that positions at opposite ends of the range cannot overflow the
    // difference.
    const long long moved = std::llabs(static_cast<long long>(counts) - m_nLastPosn[axis]);
    // The reference stays put during small moves, so slow creep adds up: with threshold 10,
    // readings 0, 6, 12 count as movement at 12. Unsigned subtraction keeps the elapsed time right
    // across a tick wrap.
    if (moved < m_nThreshold[axis] && m_dwLastMove[axis] != 0)
        return DWORD(now - m_dwLastMove[axis]) >= m_dwStallTime[axis] ? TRUE : FALSE;
    m_nLastPosn[axis] = counts;
    m_dwLastMove[axis] = now;
    return FALSE;
}

int CMtrStallHandler::PromptStall(int axis) {
    QString label = QString::asprintf("#%d", axis + 1);
    const UTFn6* manip =
        m_pContext && m_pContext->GetManip() ? m_pContext->GetManip()->GetAxis(axis) : nullptr;
    if (manip)
        label += QLatin1Char(' ') + manip->GetName();
    int armed = 0;
    for (int a = 0; a < kAxes; ++a)
        armed += m_bArmed[a] ? 1 : 0;
    if (armed < 2) {
        const QString text =
            QStringLiteral("Scanner Axis %1 Stalled!\n\nDo you want to continue scanning ?").arg(label);
        return messageBox(text, MB_YESNO | MB_ICONQUESTION) == IDYES ? TRUE : FALSE;
    }
    const QString text =
        QStringLiteral("Scanner Axis %1 Stalled!\n\nDo you want to RETRY scanning on the same "
                       "raster or IGNORE and move onto the next raster")
            .arg(label);
    const int answer = messageBox(text, MB_ABORTRETRYIGNORE | MB_ICONQUESTION);
    // Closing the box any other way counts as abort.
    return answer == IDRETRY || answer == IDIGNORE ? answer : 0;
}
