/*
 * Runs the plate and pipe calibrations: it finds an axis pair, polls its two encoders on a timer
 * and turns the readings into texts and positions. Start must succeed before the other steps are
 * useful, because until then the axis pair is unusable and reads fail. Plate calibration moves
 * through two datums and a measured length, and takes its reference from the displayed texts. Pipe
 * calibration takes one known point and its dimensions. In both, a tick refreshes the read-outs
 * first and then derives the position from the same reading.
 */
#include "shell/CalibrateRules.h"

#include "pulseecho/CKivMapScan.h"

#include "outside/corvat/CUTContext.h"

#include <QRegularExpression>

#include <cmath>

namespace {

constexpr int kGeomPlate = 1;
constexpr int kGeomCylinder = 2;
constexpr int kMaxEncoders = 32;

QString fixed1(float v) {
    return QString::number(double(v), 'f', 1);
}

void setGeometryType(CKivMapScan& map, int type) {
    // A map without a context is left alone; the later axis checks decide whether Start can go on.
    if (map.m_pContext)
        map.m_pContext->GetGeometry()->SetGeomType(type);
}

// One read of the pair into the read-outs, each number followed by its units text; FALSE when
// nothing could be read (the read-outs stay).
BOOL readOuts(const CalibrateAxes& axes, CalibrateEncoders* encoders, const char* linearUnits,
              const char* angleUnits, float* l, float* a, QString* linearText, QString* angleText) {
    if (!axes.Read(encoders, l, a))
        return FALSE;
    *linearText = fixed1(*l) + QString::fromUtf8(linearUnits);
    *angleText = fixed1(*a) + QString::fromUtf8(angleUnits);
    return TRUE;
}

// Drops the fraction towards zero: 57.9 becomes 57 and -57.9 becomes -57.
int truncated(float v) {
    return int(std::trunc(v));
}

} // namespace

namespace CalibrateText {

const char* const Uncalibrated = "Uncalibrated";

QString Position(float x, float y) {
    if (!std::isfinite(x) || !std::isfinite(y))
        return QString::fromLatin1(Uncalibrated);
    return fixed1(x) + QStringLiteral(", ") + fixed1(y) + QStringLiteral(" mm");
}

float Number(const QString& text) {
    // Only the leading number counts, so the units may stay in the text: "-12.3  mm" gives -12.3.
    // Empty text or "nan" does not match and gives 0.
    static const QRegularExpression number(QStringLiteral("^\\s*([-+]?[0-9]*\\.?[0-9]+)"));
    const QRegularExpressionMatch m = number.match(text);
    return m.hasMatch() ? m.captured(1).toFloat() : 0.0f;
}

} // namespace CalibrateText

// ---- The axis pair ----------------------------------------------------------------------------------

CalibrateAxes::CalibrateAxes(CUTContext* context, short linear, short angular)
    : m_pContext(context), m_linear(linear), m_angular(angular) {
    UTFn15* manip = context ? context->GetManip() : nullptr;
    const UTFn6* l = manip ? manip->GetAxis(linear) : nullptr;
    const UTFn6* a = manip ? manip->GetAxis(angular) : nullptr;
    // Returning here leaves the pair unusable, which Read and Zero check before touching the
    // context.
    if (!l || !a)
        return;
    m_linearEncoder = l->GetEncoder();
    m_angularEncoder = a->GetEncoder();
    const auto inRange = [](int e) { return e >= 0 && e < kMaxEncoders; };
    // The limit of 32 matches the bits of the mask. Two axes on one encoder would set a single bit
    // and bring back one count instead of two.
    m_usable = (inRange(m_linearEncoder) && inRange(m_angularEncoder) && m_linearEncoder != m_angularEncoder)
                   ? TRUE
                   : FALSE;
}

BOOL CalibrateAxes::Read(CalibrateEncoders* encoders, float* linear, float* angle) const {
    if (!m_usable || !encoders)
        return FALSE;
    const DWORD mask = (DWORD(1) << m_linearEncoder) | (DWORD(1) << m_angularEncoder);
    LONG counts[2] = {0, 0};
    if (!encoders->GetEncoders(mask, counts))
        return FALSE;
    // The counts come in ascending encoder order.
    const bool linearFirst = m_linearEncoder < m_angularEncoder;
    // With linear encoder 5 and angular encoder 2 the mask is 0x24; counts[0] then belongs to
    // encoder 2, so the linear count is counts[1].
    const LONG l = linearFirst ? counts[0] : counts[1];
    const LONG a = linearFirst ? counts[1] : counts[0];
    // A usable pair proves that the context and both axes existed at construction. The context is
    // only borrowed and must outlive this object.
    UTFn15* manip = m_pContext->GetManip();
    *linear = manip->GetAxis(m_linear)->QpToReal(float(l));
    *angle = manip->GetAxis(m_angular)->QpToReal(float(a));
    return TRUE;
}

void CalibrateAxes::Zero(CalibrateEncoders* encoders) const {
    if (!m_usable || !encoders)
        return;
    const DWORD mask = (DWORD(1) << m_linearEncoder) | (DWORD(1) << m_angularEncoder);
    // Both values are equal, so the encoder order does not matter here.
    const LONG zeros[2] = {0, 0};
    encoders->PresetEncoders(mask, zeros);
}

// ---- Plate ------------------------------------------------------------------------------------------

PlateCalibrateRules::PlateCalibrateRules(CKivMapScan& map, CalibrateTimers& timers,
                                         CalibrateEncoders* encoders)
    : m_map(map), m_timers(timers), m_encoders(encoders), m_axes(nullptr, -1, -1) {}

BOOL PlateCalibrateRules::Start() {
    setGeometryType(m_map, kGeomPlate);
    // Both failure exits come before the timer starts, so a failed Start leaves no timer to stop.
    if (!m_map.FindAxes(nullptr, nullptr))
        return FALSE;
    m_axes = CalibrateAxes(m_map.m_pContext, m_map.m_LinearAxis, m_map.m_AngularAxis);
    if (!m_axes.Usable())
        return FALSE;
    startTimer();
    m_state = WaitingFirst;
    m_linearText.clear();
    m_angleText.clear();
    m_positionText.clear();
    // An object that already holds a reference shows the calculated position from the start.
    m_positionEnabled = m_map.CalcReference() == nullptr ? TRUE : FALSE;
    return TRUE;
}

// Zeroing makes this point the origin from which the second datum is read. The state is not
// checked here or in the later steps; callers follow the Enabled queries.
void PlateCalibrateRules::FirstDatum() {
    m_state = FirstSet;
    m_positionEnabled = FALSE;
    startTimer();
    m_axes.Zero(m_encoders);
}

void PlateCalibrateRules::SecondDatum() {
    m_state = SecondSet;
    // Stopping the timer freezes the read-outs at the second datum, and Calibrate later reads
    // those texts.
    stopTimer();
}

const char* PlateCalibrateRules::Calibrate(float length) {
    // The reference is what the operator saw: the readings with one decimal.
    m_map.m_RefLinear = CalibrateText::Number(m_linearText);
    m_map.m_RefAngle = CalibrateText::Number(m_angleText);
    m_map.m_RefLength = length;
    if (const char* error = m_map.CalcReference()) {
        // Back in the second-datum state the frozen readings survive, so another length can be
        // tried without moving the probe.
        SecondDatum();
        return error;
    }
    m_state = Calibrated;
    m_positionEnabled = TRUE;
    // The timer was stopped at the second datum; live positions need it again.
    startTimer();
    return nullptr;
}

void PlateCalibrateRules::Tick() {
    // A late tick after the stop would otherwise overwrite the frozen readings.
    if (!m_timer)
        return;
    float l = 0, a = 0;
    const BOOL read = readOuts(m_axes, m_encoders, "  mm", " \xC2\xB0 ", &l, &a, &m_linearText, &m_angleText);
    // This text appears even when the read failed. Once the position is enabled, a failed read
    // keeps the last position shown.
    if (!m_positionEnabled) {
        m_positionText = QString::fromLatin1(CalibrateText::Uncalibrated);
    } else if (read) {
        float x = 0, y = 0;
        m_map.PolarToPlate(l, a, &x, &y);
        m_positionText = CalibrateText::Position(x, y);
    }
}

void PlateCalibrateRules::Stop() {
    stopTimer();
}

void PlateCalibrateRules::startTimer() {
    m_timers.setTimer(TimerId, CalibrateAxes::PeriodMs);
    m_timer = TRUE;
}

void PlateCalibrateRules::stopTimer() {
    // The timer is killed only if it runs, so Stop may be called repeatedly or after a failed
    // Start.
    if (m_timer)
        m_timers.killTimer(TimerId);
    m_timer = FALSE;
}

// ---- Pipe -------------------------------------------------------------------------------------------

PipeCalibrateRules::PipeCalibrateRules(CKivMapScan& map, CalibrateTimers& timers, CalibrateEncoders* encoders)
    : m_map(map), m_timers(timers), m_encoders(encoders), m_axes(nullptr, -1, -1) {}

BOOL PipeCalibrateRules::Start() {
    setGeometryType(m_map, kGeomCylinder);
    m_map.LoadGeometry();
    if (!m_map.FindAxes(&m_linear, &m_angular))
        return FALSE;
    // The indices come from FindAxes through the two members, which the axis queries also report.
    m_axes = CalibrateAxes(m_map.m_pContext, m_linear, m_angular);
    if (!m_axes.Usable())
        return FALSE;
    m_calibrated = FALSE;
    m_timers.setTimer(TimerId, CalibrateAxes::PeriodMs);
    m_timer = TRUE;
    return TRUE;
}

const char* PipeCalibrateRules::ResetCalibrate(float radius, float probeHeight, float positionerHeight,
                                               float distance) {
    // The encoders are zeroed first because the calibration below takes the present probe position
    // as reading 0, 0.
    m_axes.Zero(m_encoders);
    m_map.m_PipeRadius = truncated(radius);
    m_map.m_ProbeHeight = truncated(probeHeight);
    m_map.m_PositionerHeight = truncated(positionerHeight);
    m_map.m_CalDistance = truncated(distance);
    float x = 0, y = 0;
    // The last argument is TRUE here and FALSE in Tick, which separates setting the calibration
    // from using it. The resulting x and y are not needed.
    const char* error = m_map.CalibrateHeight(0, 0, &x, &y, TRUE);
    // A failed attempt also withdraws an earlier calibration, which disables position and accept.
    m_calibrated = error ? FALSE : TRUE;
    return error;
}

void PipeCalibrateRules::Reset() {
    // The calibrated flag stays as it was, so positions go on being calculated from the new zero.
    m_axes.Zero(m_encoders);
}

void PipeCalibrateRules::Tick() {
    if (!m_timer)
        return;
    float l = 0, a = 0;
    const BOOL read = readOuts(m_axes, m_encoders, " mm", " \xC2\xB0", &l, &a, &m_linearText, &m_angleText);
    if (!m_calibrated) {
        m_positionText = QString::fromLatin1(CalibrateText::Uncalibrated);
    } else if (read) {
        float x = 0, y = 0;
        const char* error = m_map.CalibrateHeight(l, a, &x, &y, FALSE);
        // An error for one reading is shown in place of the position but does not end the
        // calibration; the next good reading replaces it.
        m_positionText = error ? QString::fromLatin1(error) : CalibrateText::Position(x, y);
    }
}

void PipeCalibrateRules::Stop() {
    if (m_timer)
        m_timers.killTimer(TimerId);
    // With the flag cleared, a tick that still arrives returns without reading the encoders.
    m_timer = FALSE;
}
