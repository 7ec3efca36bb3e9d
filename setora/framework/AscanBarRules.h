#pragma once
// The arithmetic of the live A-scan bar, apart from its window: the amplitude-to-row table, the trace
// as lines (decimated columns, polyline or steps), the amplitude scale, gate, cursor and DAC geometry,
// zoom, scroll and reset, the apply step's range cut and through-put check, the noise statistics and
// the two exported trace filters. Rows count from the top of the trace area, columns from its left.
#include "platform/WinTypes.h"

#include <QLine>
#include <QPoint>
#include <QString>

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

class CUTCaps;
class UTFn7;

namespace AscanBarRules {

// The trace rectangle's fixed corner in the bar and the space below it for the range labels.
constexpr int kTraceLeft = 28;
constexpr int kTraceTop = 7;
constexpr int kRangeLabelSpace = 14;
constexpr int kMinTickSpacing = 70;
// A-scan start and width after Reset.
constexpr float kResetStart = 0.0f;
constexpr float kResetWidth = 100.0f;

using AmplitudeTable = std::array<int, 256>;

// The rectification type the table is built for: 2 and 3 become 18 and 19 with more than 8 bits.
int effectiveRectType(int type, int digBits);
// -100 for the bipolar types 0 and 1, else 0: the amplitude at the bottom of the trace area.
int amplitudeBase(int type);
inline bool isBipolar(int type) {
    return type == 0 || type == 1;
}

// Row per sample byte for a trace area height (CalcYScale). Types 0, 1: bipolar; 2: positive half,
// negatives on the bottom row; 3: full wave; 18, 19: unsigned levels. Every other type is drawn as
// type 2 with 8 bits and as unsigned levels with more (its scale runs from 0 to 100). None for a
// height below 1.
std::optional<AmplitudeTable> amplitudeTable(int type, int height, int digBits);

// The trace as drawn: vertical min-max lines per column when the samples outnumber the bar's client
// width (decimation), else a polyline (interpolation) or steps.
struct TracePath {
    enum Shape { Columns, Polyline, Steps } shape = Polyline;
    std::vector<QLine> columns; // Columns: from the smallest row to the largest row plus one
    std::vector<QPoint> points; // Polyline and Steps
};
// width: the trace area's width W; clientWidth: the whole bar's client width.
void buildTrace(const int8_t* samples, int count, const AmplitudeTable& rows, int width, int clientWidth,
                bool interpolate, TracePath& out);

// The amplitude scale: grid rows and labels (value, top of the 14-pixel label in bar coordinates) for
// a trace area of height traceHeight and a label step (halved for the unipolar types).
struct VerticalScale {
    std::vector<int> gridRows;
    std::vector<std::pair<int, int>> labels;
};
VerticalScale verticalScale(int type, int step, int traceHeight);

// The trace rectangle in the bar for a client width and the top of the frame under the trace; its
// width is 0 for a bar 50 pixels wide or less.
struct TraceRect {
    int left, top, right, bottom;
    int width() const { return right - left; }
    int height() const { return bottom - top; }
};
TraceRect locateTrace(int clientWidth, int frameTop);

// A gate drawn over the trace: its threshold line from x1 to x2 + 1 on row y and, for the bipolar
// types, the mirrored threshold on mirrorRow. None for an A-scan width of 0.
struct GateLine {
    int x1, x2, y;
    std::optional<int> mirrorRow;
};
std::optional<GateLine> gateLine(int type, int traceWidth, int traceHeight, float ascanStart,
                                 float ascanWidth, float gateStart, float gateWidth, float threshold);

// Cursor geometry: the row of an amplitude cursor and the column of a time-base cursor in the trace
// area; none when the height or the A-scan width leaves nothing to divide.
std::optional<int> amplitudeCursorRow(int type, float value, int traceHeight);
std::optional<int> timeCursorColumn(float value, float ascanStart, float ascanWidth, int traceWidth);
// The value under the mouse: a time-base position for a column x of the trace rectangle (in bar
// coordinates), an amplitude (rounded half up, limited to base .. 100) for a row y.
float timeCursorValue(int x, const TraceRect& trace, float ascanStart, float ascanWidth);
float amplitudeCursorValue(int y, const TraceRect& trace, int type);
// A cursor's value text: "%1.3f" of the value truncated to thousandths, trimmed, and the suffix.
QString cursorValueText(float value, const QString& suffix);
// "#1" for cursors 0 and 2, "#2" for 1 and 3.
QString cursorName(int index);

// Trailing "0" characters and then a trailing "." removed (texts with a decimal point only).
void TrimLabel(QString& label);
// "%1.3f" of a gate position, trimmed, and the units text.
QString gateValueText(float value, const QString& units);

// The DAC curve's line: from range 0 on the bottom row through every point to the right edge, and
// the index of the point of largest gain. Positions lose the probe-delay distance (millimetres,
// converted to inches for inch units; none for µs) and stay at least 0.
struct DacPoint {
    float posn;
    float gain;
};
struct DacLine {
    std::vector<QPoint> points; // points[0] the start on the bottom row, points[i + 1] curve point i
    int maxIndex = -1;
};
DacLine dacLine(const std::vector<DacPoint>& curve, float maxGain, int units, float probeDelayUs,
                float velocity, float ascanStart, float ascanWidth, int traceWidth, int traceHeight);
// The probe-delay distance of a shoe delay at a velocity, in the display units (0 for µs).
float probeDelayDistance(float probeDelayUs, float velocity, int units);

// Zoom, scroll and reset of the A-scan range.
inline float zoomWidth(float width, int percent) {
    return width * percent / 100.0f;
}
inline float scrollStart(float start, float width, int percent) {
    return start + percent / 100.0f * width;
}

// The apply step's checks of a new A-scan range on a channel. The width is cut where its end
// passes the hardware's largest A-scan length (to the width edit's 0.1 grid); a width of 0 or less,
// typed or cut, refuses the apply; so does a range beyond the system's through-put.
struct RangeCheck {
    enum Result { Accepted, WidthRefused, ThroughputRefused } result = Accepted;
    float width = 0.0f; // the width to keep (possibly cut)
    bool cut = false;
    QString message; // the refusal's message
};
RangeCheck checkRange(UTFn7* channel, const CUTCaps* caps, short systemPrf, float start, float width);

// The through-put refusal (string 65128).
QString throughputMessage();

// Noise statistics of the traces (levels 0 to 255): this trace's rms and peak-to-peak, and the
// averages replaced once a second by those of the traces since the last report.
class NoiseStats {
public:
    // Adds a trace taken at nowMs and answers the status text to show.
    QString add(const int8_t* samples, int count, qint64 nowMs);
    int count() const { return m_count; }

private:
    bool m_started = false;
    qint64 m_nextReport = 0;
    int m_count = 0;
    // Sums since the last report.
    double m_sumMean = 0, m_sumRms = 0;
    long long m_sumPp = 0;
    int m_maxPp = 0;
    int m_traces = 0;
    // Shown averages.
    double m_avgMean = 0, m_avgRms = 0;
    int m_avgPp = 0, m_shownMaxPp = 0;
};

// The exported trace filters, in place on signed 8-bit samples (state zero at every call).
void FilterAscanHP(int8_t* samples, int count);
// offset: the receiving probe's Y offset, truncated.
void FilterAscanLPSub(int8_t* samples, int count, int offset);

} // namespace AscanBarRules
