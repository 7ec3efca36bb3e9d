/*
 * Decides when the motor-stop dialog ends, using two timers and the encoder counts it is given.
 * CheckPosn compares each position with the target when driving, or with the previous position
 * when watching, and starts or restarts the close timer accordingly. OnTimer ends the dialog when
 * the close timer fires, and on a poll tick reads the encoder and feeds CheckPosn. A timer id of 0
 * means that timer is not running. Setup should come before the first check, or the default stall
 * time and tolerance apply.
 */
#include "CDlgMotorStopRules.h"

#include "outside/corvat/UTFn6.h"
#include "platform/IntRange.h"

#include <charconv>
#include <climits>
#include <cmath>
#include <cstdlib>

namespace {

// atof's reading of a text, in the C locale whatever the user's: the longest number at its start
// after blanks, 0 when there is none.
double leadingNumber(const QString& text) {
    const QByteArray bytes = text.toLatin1();
    const char* p = bytes.constData();
    const char* end = p + bytes.size();
    while (p < end && (*p == ' ' || (*p >= '\t' && *p <= '\r')))
        ++p;
    bool negative = false;
    // The sign is taken by hand because from_chars rejects a leading plus.
    if (p < end && (*p == '+' || *p == '-')) {
        negative = *p == '-';
        ++p;
    }
    double value = 0.0;
    // Reads a decimal point in any locale and stops at the first foreign character: "0.8mm" gives
    // 0.8, but "0,8" gives 0.
    if (std::from_chars(p, end, value).ec != std::errc())
        return 0.0;
    return negative ? -value : value;
}

} // namespace

CDlgMotorStopRules::CDlgMotorStopRules(UTFn6* axis, BOOL automatic)
    : m_pAxis(axis), m_nMode(automatic ? Driving : Watching) {}

int CDlgMotorStopRules::ToleranceCounts(const UTFn6& axis, const QString& toleranceText) {
    double mm = leadingNumber(toleranceText);
    // Written as a negation so that NaN, which from_chars can return, also falls back to the
    // default.
    if (!(mm > 0.0))
        mm = 0.5;
    const LONG counts = clampToInt32(double(axis.RealToQp(float(mm), AXIS_MM)));
    // The conversion may come out negative, so the size is taken; INT_MIN has no positive
    // counterpart and is handled apart. For example, -50 counts give 50, and 2 counts are raised
    // to 5.
    const int magnitude = counts == INT_MIN ? INT_MAX : std::abs(counts);
    return magnitude < MinTolerance ? MinTolerance : magnitude;
}

void CDlgMotorStopRules::Setup(const QString& toleranceText, bool unattended, MotorStopTimers& timers) {
    if (m_pAxis) {
        const double ms = double(m_pAxis->GetStall()) * 1000.0;
        // The stall is in seconds, so 1.5 gives 1500 ms. Zero, negative or NaN gives 0.
        m_nStallTime = ms > 0.0 ? int(clampToInt32(ms)) : 0;
        m_nTolerance = ToleranceCounts(*m_pAxis, toleranceText);
    }
    m_bUnattended = unattended;
    if (m_bUnattended)
        restartCloseTimer(UINT(m_nStallTime), timers);
}

void CDlgMotorStopRules::SetTarget(float real) {
    m_fTarget = real;
}

// Kept as a real position because CheckPosn converts it back to counts. Without an axis the number
// stays as it is.
void CDlgMotorStopRules::SetTarget(LONG counts) {
    m_fTarget = m_pAxis ? m_pAxis->QpToReal(float(counts)) : float(counts);
}

void CDlgMotorStopRules::StartPolling(MotorStopTimers& timers) {
    m_bSelfPolling = TRUE;
    m_nPollTimer = PollTimerId;
    timers.setTimer(PollTimerId, FirstPollMs);
}

// One timer serves both the stall time and the arrival delay, so a new call replaces whatever time
// was left.
void CDlgMotorStopRules::restartCloseTimer(UINT ms, MotorStopTimers& timers) {
    if (m_nCloseTimer)
        timers.killTimer(m_nCloseTimer);
    m_nCloseTimer = CloseTimerId;
    timers.setTimer(CloseTimerId, ms);
}

BOOL CDlgMotorStopRules::CheckPosn(LONG counts, MotorStopTimers& timers) {
    // Widened to 64 bits so the difference cannot overflow. With a tolerance of 10, going from
    // 1000 to 1010 is rest and to 1011 is movement.
    const auto moved = [&] { return std::llabs(LONGLONG(counts) - LONGLONG(m_nLastPosn)) > m_nTolerance; };
    if (m_nMode != Watching && m_pAxis) {
        const QString units = m_pAxis->GetUnitsText();
        m_strStatus = QString::asprintf("Driving %s from %1.1f%s to %1.1f%s", qPrintable(m_pAxis->GetName()),
                                        double(m_pAxis->QpToReal(float(counts))), qPrintable(units),
                                        double(m_fTarget), qPrintable(units));
        const LONG target = clampToInt32(double(m_pAxis->RealToQp(m_fTarget)));
        // The limit itself counts as arrival: with target 5000 and tolerance 50, 4949 is still
        // driving and 4950 has arrived.
        if (std::llabs(LONGLONG(target) - LONGLONG(counts)) > m_nTolerance) {
            // Nobody can stop an axis that has come to rest short of its target: it counts as a stall.
            if (m_bUnattended && moved())
                restartCloseTimer(UINT(m_nStallTime), timers);
            m_nLastPosn = counts;
            return TRUE;
        }
        if (m_nPollTimer) {
            timers.killTimer(m_nPollTimer);
            m_nPollTimer = 0;
        }
        // Replaces a running stall timer, so the dialog closes 250 ms after arrival, leaving the
        // final read-out visible for a moment.
        restartCloseTimer(ArrivalDelayMs, timers);
        m_nMode = Arrived;
        m_nLastPosn = counts;
        return FALSE;
    }
    BOOL result = FALSE;
    if (moved()) {
        restartCloseTimer(UINT(m_nStallTime), timers);
        // A first check at 5000 counts is movement, since the last position starts at 0. A
        // following 5003 is rest and lets the close timer run on; 5040 would restart it.
        result = TRUE;
    } else if (!m_nCloseTimer) {
        // Started only when none is running; restarting it at each check would keep a resting axis
        // from ever closing the dialog.
        m_nCloseTimer = CloseTimerId;
        timers.setTimer(CloseTimerId, UINT(m_nStallTime));
    }
    m_nLastPosn = counts;
    return result;
}

bool CDlgMotorStopRules::OnTimer(UINT id, const std::function<std::optional<LONG>(int encoder)>& readEncoder,
                                 MotorStopTimers& timers) {
    if (m_nCloseTimer && id == m_nCloseTimer)
        return true;
    if (m_nPollTimer && id == m_nPollTimer) {
        timers.killTimer(m_nPollTimer);
        m_nPollTimer = 0;
        // Without an axis there is nothing to read: the dialog waits for the operator.
        if (m_pAxis && readEncoder) {
            const std::optional<LONG> counts = readEncoder(m_pAxis->GetEncoder());
            // On arrival the poll timer is not set again and the close timer takes over. A failed
            // read falls through to another poll.
            if (counts && !CheckPosn(*counts, timers))
                return false;
        }
        m_nPollTimer = PollTimerId;
        timers.setTimer(PollTimerId, PollPeriodMs);
    }
    return false;
}

void CDlgMotorStopRules::StopTimers(MotorStopTimers& timers) {
    if (m_nCloseTimer)
        timers.killTimer(m_nCloseTimer);
    if (m_nPollTimer)
        timers.killTimer(m_nPollTimer);
    // Clearing the ids makes a second call harmless and keeps a late tick from matching.
    m_nCloseTimer = 0;
    m_nPollTimer = 0;
}

bool CDlgMotorStopRules::StopsOnInput(MotorStopInput input, int scanCode) {
    if ((input == MotorStopInput::KeyDown || input == MotorStopInput::SysKeyDown) && scanCode == PassScanCode)
        return false;
    // System keys, such as Alt combinations and F10, do not end the dialog.
    return input == MotorStopInput::KeyDown || input == MotorStopInput::ButtonDown;
}

int CDlgMotorStopRules::ScanCodeFromX11(quint32 keycode) {
    // X11 key codes are the kernel's key numbers plus 8, and those numbers are the keyboard's scan codes.
    if (keycode < 8 || keycode > 8 + 0xFF)
        return 0;
    // For example, X11 code 52 gives 44, which is 0x2C, the PassScanCode.
    return int(keycode - 8);
}
