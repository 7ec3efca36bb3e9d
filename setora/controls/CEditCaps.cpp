/*
 * Ties edits for pulser and receiver settings to the ranges of the current capabilities record.
 * Each limits override asks for its range when called, so a change of context takes effect without
 * any refresh. A missing range is passed on as false, while the channel edit always answers with
 * limits of its own.
 */
#include "CEditCaps.h"

#include <algorithm>
#include <limits>

#include "CfgContext.h"
#include "EditRules.h"

namespace {

// When the range is absent, lo and hi are left unwritten, so a caller may use them only after a
// true result.
template <typename T> bool fromRange(const Cfg::Range<T>& range, T* lo, T* hi) {
    if (!range)
        return false;
    *lo = range->first;
    *hi = range->second;
    return true;
}

} // namespace

CEditGain::CEditGain(QWidget* parent) : EditFloatRange(parent, "0123456789.-", 0.5f, 6) {}
bool CEditGain::limits(float* lo, float* hi) const {
    return fromRange(Cfg::gainRange(GetUTCaps()), lo, hi);
}
QString CEditGain::suffix() const {
    return QStringLiteral(" dB");
}
QString CEditGain::message(float lo, float hi) const {
    return EditRules::cformat("Please enter a Gain between %1.0fdB and %1.0fdB", double(lo), double(hi));
}

CEditPRF::CEditPRF(QWidget* parent)
    : EditShortRange(parent, "0123456789", "Please enter a PRF between %dHz and %dHz", " Hz",
                     Stepping::ByPosition) {}
bool CEditPRF::limits(short* lo, short* hi) const {
    return fromRange(Cfg::prfRange(GetUTCaps()), lo, hi);
}

CEditPulse::CEditPulse(QWidget* parent)
    : EditShortRange(parent, "0123456789", "Please enter a Pulse Width between %dns and %dns", " ns",
                     Stepping::ByPosition) {}
bool CEditPulse::limits(short* lo, short* hi) const {
    return fromRange(Cfg::pulseRange(GetUTCaps()), lo, hi);
}

CEditTxRx::CEditTxRx(QWidget* parent)
    : EditShortRange(parent, "0123456789", "Please enter a Tx/Rx between %d and %d") {}

bool CEditTxRx::limits(short* lo, short* hi) const {
    *lo = 1;
    // The count is clamped before the cast so that a large one cannot wrap to a negative short:
    // 40000 becomes 32767, and 0 still allows channel 1. Without a count the upper limit is the
    // largest short.
    std::optional<int> n = Cfg::channelCount(GetUTCaps());
    *hi = n ? static_cast<short>(std::clamp(*n, 1, 32767)) : std::numeric_limits<short>::max();
    return true;
}

void CEditTxRx::OnVScroll(UINT code, int, QWidget*) {
    int delta = code == Cfg::SbLineUp || code == Cfg::SbPageUp ? 1 : -1;
    // The sum is an int and is clamped before narrowing, so stepping up from 32767 stays there
    // instead of wrapping to -32768.
    Set(static_cast<short>(std::clamp(GetShort() + delta, -32768, 32767)), nullptr);
}

CEditVoltage::CEditVoltage(QWidget* parent)
    : EditShortRange(parent, "0123456789", "Please enter a Voltage between %dV and %dV", " V",
                     Stepping::ByPosition) {}

bool CEditVoltage::limits(short* lo, short* hi) const {
    return fromRange(Cfg::voltageRange(GetUTCaps()), lo, hi);
}

// The limits are applied first and the resolution second. Only the limits count in the result, so
// a voltage merely moved to the resolution is not reported as clamped.
int CEditVoltage::Constrain(short* value) {
    int clamped = EditShortRange::Constrain(value);
    *value = EditRules::cutToResolution(*value, Cfg::voltageResolution(GetUTCaps()));
    return clamped;
}

short CEditVoltage::step() const {
    return Cfg::voltageResolution(GetUTCaps());
}
