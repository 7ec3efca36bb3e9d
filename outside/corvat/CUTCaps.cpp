/*
 * Fills the capability record with offline limits and reads its name and frequency lists back
 * within bounds. Counts in the record may hold anything, so they go through boundedCount before an
 * index is compared with them, and the three filter getters share scaledEntry for the optional
 * scaling. SetDefaults relies on Clear having zeroed the record first.
 */
#include "CUTCaps.h"
#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {
int boundedCount(int32_t n) { return n < 0 ? 0 : (n > kCapsFreqs ? kCapsFreqs : n); }
float listEntry(const float* list, int32_t count, int i) {
    return (i >= 0 && i < boundedCount(count)) ? list[i] : 0.0f;
}
} // namespace

CUTCaps::CUTCaps() { SetDefaults(); }

// Zeroing by bytes requires UTCAPS to stay a plain struct, without constructors or owning members.
void CUTCaps::Clear() { std::memset(&m_Caps, 0, sizeof m_Caps); }

void CUTCaps::SetDefaults() {
    Clear();
    // Copying one byte less than the field keeps the zero that Clear left at its end, so the name
    // stays terminated.
    std::strncpy(m_Caps.HwName, "Offline", sizeof m_Caps.HwName - 1);
    m_Caps.NumChannels = 256;
    m_Caps.NumGates = 8;
    m_Caps.NumDACs = 16;
    m_Caps.NumEncoders = 4;
    const float dig[] = {100.0f, 50.0f, 25.0f, 12.5f};
    m_Caps.NumDigFreq = 4;
    std::memcpy(m_Caps.DigFreq, dig, sizeof dig);
    m_Caps.DigBits = 8;
    m_Caps.MinGain = 0;
    m_Caps.MaxGain = 80;
    m_Caps.GainResolution = 0.5f;
    const float hp[] = {0.0f, 0.5f, 1.0f, 2.0f};
    m_Caps.NumHighPass = 4;
    std::memcpy(m_Caps.HighPassFreq, hp, sizeof hp);
    const float lp[] = {0.0f, 5.0f, 10.0f, 20.0f};
    m_Caps.NumLowPass = 4;
    std::memcpy(m_Caps.LowPassFreq, lp, sizeof lp);
    const float rf[] = {0.0f, 1.0f, 2.5f, 5.0f};
    m_Caps.NumRect = 4;
    std::memcpy(m_Caps.RectFreq, rf, sizeof rf);
    m_Caps.MinPW = 20;
    m_Caps.MaxPW = 500;
    m_Caps.PWResolution = 1;
    m_Caps.MinHT = 50;
    m_Caps.MaxHT = 400;
    m_Caps.HTResolution = 1;
    m_Caps.MaxAvg = 64;
    m_Caps.Power2Avg = 1;
    m_Caps.MinPrfHz = 20;
    m_Caps.MaxPrfHz = 20000;
    m_Caps.MaxPoints = 16384;
    m_Caps.MaxDelay = 4096.0f;
    m_Caps.MaxRange = 4096.0f;
    m_Caps.MaxSequenceEntries = 256;
}

QByteArray CUTCaps::GetHwName() const {
    // The length is capped at the field size, so a name that fills the whole field without a
    // terminator is still read correctly.
    return QByteArray(m_Caps.HwName, int(strnlen(m_Caps.HwName, sizeof m_Caps.HwName)));
}
int CUTCaps::GetNumDigFreq() const { return boundedCount(m_Caps.NumDigFreq); }
float CUTCaps::GetDigFreq(int i) const { return listEntry(m_Caps.DigFreq, m_Caps.NumDigFreq, i); }
int CUTCaps::GetNumLowPass() const { return boundedCount(m_Caps.NumLowPass); }
int CUTCaps::GetNumHighPass() const { return boundedCount(m_Caps.NumHighPass); }
int CUTCaps::GetNumRect() const {
    return std::clamp<int32_t>(m_Caps.NumRect, -kCapsFreqs, kCapsFreqs);
}

// With a non-zero second argument a scaling filter's frequency is given at the filter scale.
static float scaledEntry(const float* list, int32_t count, int i, int scaled, int32_t scales, float scale) {
    float f = listEntry(list, count, i);
    // A listed 5.0 with a scale of 2.0 reads as 10.0; without the list's own scale flag it stays
    // 5.0.
    if (scaled && scales && scale > 0.0f && f > 0.0f)
        f = f * scale;
    return f;
}
float CUTCaps::GetLowPassFreq(int i, int scaled) const {
    return scaledEntry(m_Caps.LowPassFreq, m_Caps.NumLowPass, i, scaled, m_Caps.ScaleLPF, m_Caps.FiltScaleFreq);
}
float CUTCaps::GetHighPassFreq(int i, int scaled) const {
    return scaledEntry(m_Caps.HighPassFreq, m_Caps.NumHighPass, i, scaled, m_Caps.ScaleHPF,
                       m_Caps.FiltScaleFreq);
}
float CUTCaps::GetRectFreq(int i, int scaled) const {
    // A negative count still describes entries: -3 makes indexes 0 to 2 readable. GetNumRect has
    // already clamped the value, so abs cannot overflow.
    const int n = std::abs(GetNumRect());
    return scaledEntry(m_Caps.RectFreq, n, i, scaled, m_Caps.ScaleRFF, m_Caps.FiltScaleFreq);
}
