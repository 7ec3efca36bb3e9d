#pragma once
// The one place where the controls read the inspection data model: the capability limits and lists the
// validated edits and combo boxes are bound to, and the parts of the context they list. Every query
// answers "nothing" (an empty optional, an empty list) when no capabilities record or context is
// reachable; the controls then leave those limits open and those lists empty.
#include <QList>
#include <QString>
#include <optional>
#include <utility>

#include "platform/WinTypes.h"

class CUTContext;
class CUTCaps;

namespace Cfg {

// The capabilities record a context holds; null for a null context.
CUTCaps* capsOfContext(CUTContext* context);

template <typename T> using Range = std::optional<std::pair<T, T>>;

Range<float> gainRange(const CUTCaps* caps);          // GetMinGain .. GetMaxGain
Range<short> prfRange(const CUTCaps* caps);           // GetMinPrfHz .. GetMaxPrfHz
Range<short> pulseRange(const CUTCaps* caps);         // GetMinPW .. GetMaxPW
Range<short> voltageRange(const CUTCaps* caps);       // GetMinHT .. GetMaxHT
short voltageResolution(const CUTCaps* caps);         // GetHTResolution, 1 without caps
std::optional<int> channelCount(const CUTCaps* caps); // GetNumChannels

struct AverageCaps {
    int maxAvg = 0;
    bool power2 = false;
};
std::optional<AverageCaps> averageCaps(const CUTCaps* caps);
std::optional<int> dacCount(const CUTCaps* caps); // GetNumDACs
struct DigBitsCaps {
    DWORD mask = 0;
    int bits = 0;
};
std::optional<DigBitsCaps> digBitsCaps(const CUTCaps* caps);
QList<double> digFreqsMHz(const CUTCaps* caps); // GetDigFreq(i) for i below GetNumDigFreq

enum class Filter { HighPass, LowPass, Rect };
struct FilterCaps {
    bool scales = false;  // IsScaleHPF / IsScaleLPF / IsScaleRFF
    double scaleFreq = 0; // GetFiltScaleFreq
    int count = 0;        // GetNumHighPass / GetNumLowPass / GetNumRect (signed for the smoothing list)
    QList<double> freqs;  // the table's frequencies (i, 0), |count| of them
};
std::optional<FilterCaps> filterCaps(const CUTCaps* caps, Filter filter);

// Context queries; each answers nothing for a null context.
// The numbers (ids) of the existing channels, ascending.
QList<int> channelNumbers(const CUTContext* context);
// Whether the context holds DAC curve number curve.
bool hasDacCurve(CUTContext* context, int curve);
// The names of the manipulator's axes, axis 1 first.
QList<QString> manipulatorAxisNames(CUTContext* context);
// The unit text of an axis unit (UTFn6::GetUnitsText).
QString axisUnitsText(int axisUnit);

} // namespace Cfg
