/*
 * Turns A-scan samples, ranges, gates, cursors and DAC curves into rows, columns and texts, and
 * checks a new range before it is applied. The functions work on their arguments alone; only
 * NoiseStats carries state from one call to the next. A drawing pass first builds the amplitude
 * table for a trace height and then hands it to buildTrace, so table and trace area must have the
 * same height. Row 0 is the top and height - 1 the bottom, which is why the formulas subtract from
 * the last row.
 */
#include "AscanBarRules.h"

#include "outside/corvat/CUTCaps.h"
#include "outside/corvat/UTFn7.h"

#include <algorithm>
#include <cmath>

namespace AscanBarRules {

namespace {

// Truncation toward zero of a pixel computation, kept to a range no window reaches so that a far
// off-screen value cannot overflow.
int truncPixel(double v) {
    // The cast of a NaN to int is undefined, and std::clamp would let a NaN through, so it is
    // caught first.
    if (!std::isfinite(v))
        return 0;
    return static_cast<int>(std::clamp(v, -1.0e6, 1.0e6));
}

// Drops the fraction toward zero and saturates, so a filter overshoot of 130.7 becomes 127 instead
// of wrapping to a negative sample.
int clampSample(double v) {
    if (!std::isfinite(v))
        return 0;
    return static_cast<int>(std::clamp(std::trunc(v), -128.0, 127.0));
}

// A value on the width edit's 0.1 grid, rounded down.
float floorTenth(double v) {
    // The small addend makes up for values stored just under a grid step: 0.7f is about
    // 0.69999999, which would otherwise floor to 0.6.
    return static_cast<float>(std::floor(v * 10.0 + 1e-4) / 10.0);
}

} // namespace

int effectiveRectType(int type, int digBits) {
    if (digBits > 8 && (type == 2 || type == 3))
        return type + 16;
    return type;
}

int amplitudeBase(int type) {
    return isBipolar(type) ? -100 : 0;
}

// Builds one row for each possible sample byte, so that drawing needs only a lookup. The effective
// type is worked out first, because with more than 8 bits types 2 and 3 must reach the unsigned
// cases 18 and 19.
std::optional<AmplitudeTable> amplitudeTable(int type, int height, int digBits) {
    if (height < 1)
        return std::nullopt;
    type = effectiveRectType(type, digBits);
    const bool wide = digBits > 8;
    const int h = height - 1;
    AmplitudeTable rows{};
    for (int i = 0; i < 256; ++i) {
        // The index is the raw byte; read as signed, 128 stands for -128 and 255 for -1.
        // buildTrace makes the reverse cast when it looks a sample up.
        const int c = static_cast<int8_t>(static_cast<uint8_t>(i));
        int row;
        switch (type) {
        case 0:
        case 1:
            // With a height of 101, h is 100: sample -128 lands on row 100, 0 on row 50 and 127 on
            // row 0.
            row = h - (c + 128) * h / 255;
            break;
        case 3: {
            // The two halves have different divisors because -128 and 127 differ in size; this way
            // both extremes reach the top row.
            const int v = c >= 0 ? c * h / 127 : -(c * h / 128);
            row = h - std::min(v, h);
            break;
        }
        case 18:
        case 19:
            row = h - i * h / 255;
            break;
        default:
            // Type 2, and every type the display does not know: its scale runs from 0 to 100.
            row = wide && type != 2 ? h - i * h / 255 : std::min(h - c * h / 127, h);
            break;
        }
        rows[i] = row;
    }
    return rows;
}

void buildTrace(const int8_t* samples, int count, const AmplitudeTable& rows, int width, int clientWidth,
                bool interpolate, TracePath& out) {
    // Clearing comes before the argument check, so a rejected call leaves an empty path and not
    // the previous trace.
    out.columns.clear();
    out.points.clear();
    if (!samples || count <= 0 || width <= 0)
        return;
    auto rowOf = [&](int k) { return rows[static_cast<uint8_t>(samples[k])]; };

    if (count > clientWidth) {
        out.shape = TracePath::Columns;
        out.columns.reserve(static_cast<size_t>(width) + 1);
        const long long last = count - 1;
        int x = 0;
        int lo = rowOf(0), hi = lo, previous = lo;
        // column = k x W / (count - 1), kept as a quotient and remainder stepped by W per sample.
        int column = 0;
        // Starting one step below zero lets sample 0 land in column 0 after its own step. With
        // width 4 and 9 samples, last is 8: samples 0 and 1 fall in column 0, sample 2 opens
        // column 1, and sample 8 reaches column 4, hence the width + 1 reserved.
        long long remainder = -static_cast<long long>(width);
        for (int k = 0; k < count; ++k) {
            // A single sample makes last 0, and the loop below would then never end.
            if (last > 0) {
                remainder += width;
                while (remainder >= last) {
                    remainder -= last;
                    ++column;
                }
            }
            const int r = rowOf(k);
            // A column is written out only when a sample falls into a later one, so the last
            // column is still open after the loop and is added there.
            if (column != x) {
                out.columns.emplace_back(x, lo, x, hi + 1);
                x = column;
                // The new column starts from the previous sample's row, so the columns join.
                lo = hi = previous;
            }
            lo = std::min(lo, r);
            hi = std::max(hi, r);
            previous = r;
        }
        out.columns.emplace_back(x, lo, x, hi + 1);
        return;
    }

    // The right edge of sample k's slot, multiplied in 64 bits before dividing. Four samples over
    // width 10 end at 2, 5, 7 and 10, so rounding does not add up and the last slot ends on the
    // width.
    auto columnEnd = [&](int k) { return static_cast<int>((k + 1) * static_cast<long long>(width) / count); };
    if (interpolate) {
        out.shape = TracePath::Polyline;
        out.points.reserve(static_cast<size_t>(count) + 1);
        out.points.emplace_back(0, rowOf(0));
        for (int k = 0; k < count; ++k)
            out.points.emplace_back(columnEnd(k), rowOf(k));
        return;
    }
    out.shape = TracePath::Steps;
    out.points.reserve(2 * static_cast<size_t>(count));
    int x = 0;
    for (int k = 0; k < count; ++k) {
        const int end = columnEnd(k);
        // Two points per sample draw the flat part; the next sample starts at the same x, which
        // gives the vertical edge.
        out.points.emplace_back(x, rowOf(k));
        out.points.emplace_back(end, rowOf(k));
        x = end;
    }
}

VerticalScale verticalScale(int type, int step, int traceHeight) {
    VerticalScale scale;
    const int base = amplitudeBase(type);
    if (!isBipolar(type))
        step /= 2;
    // A step of 0 or less would keep the loops below from ending. Halving can cause it: a unipolar
    // step of 1 becomes 0.
    if (step <= 0 || traceHeight < 1)
        return scale;
    const int h = traceHeight - 1;
    const double s = double(h) / std::abs(100 - base);
    // Grid rows leave out both ends of the scale. For a bipolar trace 101 rows high and a step of
    // 50, the rows are 75, 50 and 25.
    for (int v = base + step; v < 100; v += step)
        scale.gridRows.push_back(h - truncPixel((v - base) * s + 0.5));
    // Labels include both ends. The trace row is used unchanged as the label's top in the bar: the
    // trace starts 7 pixels down, half of a 14-pixel label, so the text is centred on its row.
    for (int k = 0; base + k * step <= 100; ++k) {
        const int y = h - truncPixel(k * step * s + 0.5);
        if (y < 0)
            break;
        scale.labels.emplace_back(base + k * step, y);
    }
    return scale;
}

TraceRect locateTrace(int clientWidth, int frameTop) {
    int width = std::max(clientWidth - 49, 0);
    // Makes the width even: a client width of 650 leaves 601, which becomes 600.
    width &= ~1;
    const int bottom = std::max(frameTop - kRangeLabelSpace, kTraceTop);
    return {kTraceLeft, kTraceTop, kTraceLeft + width, bottom};
}

// Maps a gate from range units and percent to pixels. With a range of 0 to 100 on 600 columns, a
// gate at 25 with width 25 runs from column 150 to 300. The columns are not limited to the trace,
// so a gate outside the range gets values below 0 or beyond the width.
std::optional<GateLine> gateLine(int type, int traceWidth, int traceHeight, float ascanStart,
                                 float ascanWidth, float gateStart, float gateWidth, float threshold) {
    if (!(ascanWidth != 0.0f) || traceHeight < 1)
        return std::nullopt;
    const int base = amplitudeBase(type);
    const double range = 100 - base;
    const int H = traceHeight;
    GateLine line;
    line.y = H - truncPixel((threshold - base) / range * (H - 1)) - 1;
    line.x1 = truncPixel((double(gateStart) - ascanStart) / ascanWidth * traceWidth);
    line.x2 = truncPixel(double(traceWidth) * (double(gateStart) + gateWidth - ascanStart) / ascanWidth);
    // The mirrored row stands for the negative threshold. For 50% on 101 rows the main line is on
    // row 25 and the mirror on row 75.
    if (isBipolar(type))
        line.mirrorRow = H - truncPixel(std::ceil(100.0 - threshold) / range * (H - 1) + 0.5) - 1;
    return line;
}

std::optional<int> amplitudeCursorRow(int type, float value, int traceHeight) {
    if (traceHeight < 1)
        return std::nullopt;
    const int base = amplitudeBase(type);
    // Unipolar scales have no negative side, so a negative value is placed at its magnitude.
    const double v = isBipolar(type) ? value : std::fabs(value);
    return traceHeight - truncPixel((v - base) / (100 - base) * (traceHeight - 1)) - 1;
}

std::optional<int> timeCursorColumn(float value, float ascanStart, float ascanWidth, int traceWidth) {
    if (!(ascanWidth != 0.0f))
        return std::nullopt;
    return truncPixel((double(value) - ascanStart) / ascanWidth * traceWidth + 0.5);
}

float timeCursorValue(int x, const TraceRect& trace, float ascanStart, float ascanWidth) {
    if (trace.width() <= 0)
        return ascanStart;
    // The inverse of timeCursorColumn, with the trace's left edge taken off. For a trace from 28
    // to 628 and a range of 0 to 100, x = 178 gives 25.
    return ascanStart + float(x - trace.left) * ascanWidth / float(trace.width());
}

float amplitudeCursorValue(int y, const TraceRect& trace, int type) {
    const int base = amplitudeBase(type);
    // A trace one row high (or none) has no amplitude to tell.
    if (trace.height() <= 1)
        return float(base);
    // The lowest row is bottom - 1, so it gives the base, and the top row gives 100.
    const double v = base + double(trace.bottom - y - 1) * (100 - base) / (trace.height() - 1);
    return float(std::clamp(std::floor(v + 0.5), double(base), 100.0));
}

void TrimLabel(QString& label) {
    // Without this test a whole number such as 100 would lose its zeros.
    if (!label.contains(QLatin1Char('.')))
        return;
    while (label.endsWith(QLatin1Char('0')))
        label.chop(1);
    if (label.endsWith(QLatin1Char('.')))
        label.chop(1);
}

QString cursorValueText(float value, const QString& suffix) {
    // Truncating before formatting stops the format from rounding up: 1.9996 shows as 1.999, where
    // gateValueText would show 2.
    QString text = QString::asprintf("%1.3f", std::trunc(double(value) * 1000.0) / 1000.0);
    TrimLabel(text);
    return text + suffix;
}

QString cursorName(int index) {
    return QString::asprintf("#%d", (index & 1) + 1);
}

QString gateValueText(float value, const QString& units) {
    QString text = QString::asprintf("%1.3f", double(value));
    TrimLabel(text);
    return text + units;
}

float probeDelayDistance(float probeDelayUs, float velocity, int units) {
    if (units == 0)
        return 0.0f;
    // Microseconds times metres per second, divided by 1000, gives millimetres; the half allows
    // for the way there and back. 10 µs at 5900 m/s is 29.5 mm.
    const float mm = probeDelayUs * velocity * 0.5f / 1000.0f;
    return units == 2 ? mm / 25.4f : mm;
}

DacLine dacLine(const std::vector<DacPoint>& curve, float maxGain, int units, float probeDelayUs,
                float velocity, float ascanStart, float ascanWidth, int traceWidth, int traceHeight) {
    DacLine line;
    if (!(ascanWidth != 0.0f) || traceWidth <= 0 || traceHeight < 1)
        return line;
    const int H = traceHeight;
    // The factor puts the curve's largest gain at 80% of the height.
    const double fullScale = 1.25 * maxGain;
    const float delay = probeDelayDistance(probeDelayUs, velocity, units);
    auto column = [&](double p) { return truncPixel((p - ascanStart) / ascanWidth * traceWidth); };
    line.points.emplace_back(column(0.0), H - 1);
    float best = 0.0f;
    for (size_t i = 0; i < curve.size(); ++i) {
        const double p = std::max(double(curve[i].posn) - delay, 0.0);
        // A curve whose largest gain is 0 lies on the bottom row.
        const int row = fullScale > 0.0 ? H - truncPixel(curve[i].gain / fullScale * (H - 1)) - 1 : H - 1;
        line.points.emplace_back(column(p), row);
        // The first point is taken whatever its gain, so maxIndex is valid for any curve with
        // points; of equal gains the earlier one stays.
        if (line.maxIndex < 0 || curve[i].gain > best) {
            best = curve[i].gain;
            line.maxIndex = static_cast<int>(i);
        }
    }
    // Carries the last row on to the right edge. For an empty curve that is the starting point's
    // bottom row.
    line.points.emplace_back(traceWidth, line.points.back().y());
    return line;
}

QString throughputMessage() {
    return QStringLiteral("Data Through-put Error!\n\nThe combination of PRF, digitisation frequency & gate "
                          "width\nexceeds the through-put capabilities of the system\n\nPlease reduce one or "
                          "more parameters and retry");
}

// Checks in a fixed order: the cut to the hardware length, then the width, then the through-put.
// Without a gate -3 on the channel, a temporary gate bound to it does the unit conversions.
RangeCheck checkRange(UTFn7* channel, const CUTCaps* caps, short systemPrf, float start, float width) {
    RangeCheck check;
    check.width = width;
    CUTGate unbound(-3);
    unbound.Bind(channel);
    const CUTGate* gate = channel && channel->GetGate(-3) ? channel->GetGate(-3) : &unbound;
    const int units = channel ? channel->GetUnits() : 0;

    const double end = gate->UnitToClk(start + width, TRUE);
    double limit = units == 2 ? 1000.0 : 3000.0; // the start edit's own limit without a hardware length
    if (caps) {
        const UINT maxPoints = caps->GetMaxPoints();
        limit = gate->ClkToUnit(float(maxPoints), TRUE);
        if (end >= double(maxPoints)) {
            // Rounding down keeps the cut range within the limit. A start beyond the limit makes
            // the width negative, which the next check refuses.
            check.width = floorTenth(limit - start);
            check.cut = true;
        }
    }
    if (!(check.width > 0.0f)) {
        const QByteArray u = CUTGate::UnitsText(units).toUtf8();
        // The largest start offered leaves one 0.1 step for the width: a limit of 50 gives 49.9.
        const double largest = std::max(double(floorTenth(limit - 0.1)), 0.0);
        check.result = RangeCheck::WidthRefused;
        check.message = QString::asprintf("Please enter an A-scan Start between %1.1f%s and %1.1f%s", 0.0,
                                          u.constData(), largest, u.constData());
        return check;
    }

    const double prf = systemPrf;
    // Digitiser clocks between two pulses: 100 MHz at a PRF of 1000 gives 100000, so a range
    // ending at clock 90000 or later is refused. A PRF or through-put of 0 switches its test off.
    const double perPulse = channel && prf > 0 ? channel->GetDigFreq() * 1000000.0 / prf : 0.0;
    const double rate = std::trunc(gate->UnitToClk(check.width, FALSE)) * prf;
    const UINT thruPut = caps ? caps->GetThruPut() : 0;
    if ((prf > 0 && end >= 0.9 * perPulse) || (thruPut != 0 && rate >= double(thruPut))) {
        check.result = RangeCheck::ThroughputRefused;
        check.message = throughputMessage();
    }
    return check;
}

// Measures this trace and returns it together with the averages of the last finished interval. An
// empty trace returns an empty text and is not counted.
QString NoiseStats::add(const int8_t* samples, int count, qint64 nowMs) {
    if (!samples || count <= 0)
        return {};
    int lo = 255, hi = 0;
    double sum = 0;
    for (int i = 0; i < count; ++i) {
        const int level = samples[i] + 128;
        lo = std::min(lo, level);
        hi = std::max(hi, level);
        sum += level;
    }
    const double mean = sum / count;
    double squares = 0;
    // The deviation needs the finished mean, hence a second pass over the samples.
    for (int i = 0; i < count; ++i) {
        const double d = samples[i] + 128 - mean;
        squares += d * d;
    }
    const double rms = std::sqrt(squares / count) * 0.0039;
    const int pp = hi - lo;
    ++m_count;

    if (!m_started) {
        m_started = true;
        m_nextReport = nowMs + 1000;
    }
    if (nowMs >= m_nextReport) {
        // Without traces since the last report the earlier averages stay, and nothing is divided
        // by 0. The trace that triggers the report is not added to any sum.
        if (m_traces > 0) {
            m_avgMean = m_sumMean / m_traces;
            m_avgRms = m_sumRms / m_traces;
            m_avgPp = static_cast<int>(m_sumPp / m_traces);
            m_shownMaxPp = m_maxPp;
        }
        m_sumMean = m_sumRms = 0;
        m_sumPp = 0;
        m_maxPp = 0;
        m_traces = 0;
        m_nextReport = nowMs + 1000;
    } else {
        m_sumMean += mean;
        m_sumRms += rms;
        m_sumPp += pp;
        m_maxPp = std::max(m_maxPp, pp);
        ++m_traces;
    }
    return QString::asprintf("RMS=%1.3f p/p=%d (AVG lvl=%1.1f AVG rms=%1.3f AVG p/p=%d MAX p/p=%d cnt=%d",
                             rms, pp, m_avgMean, m_avgRms, m_avgPp, m_shownMaxPp, m_count);
}

void FilterAscanHP(int8_t* samples, int count) {
    if (!samples)
        return;
    double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
    for (int n = 0; n < count; ++n) {
        const double x = samples[n];
        // The input part is 0 for a constant signal, so a steady offset fades out. The feedback
        // uses the unclamped y, so saturated output does not disturb the filter state.
        const double y = (x - 2 * x1 + x2) / 1.0010698 + 1.9978619 * y1 - 0.9978634 * y2;
        samples[n] = static_cast<int8_t>(clampSample(y));
        x2 = x1;
        x1 = x;
        y2 = y1;
        y1 = y;
    }
}

void FilterAscanLPSub(int8_t* samples, int count, int offset) {
    if (!samples || count <= 0)
        return;
    // The low-pass result needs its own buffer, because the second loop reads it at shifted places
    // while it overwrites the samples.
    std::vector<int> low(static_cast<size_t>(count));
    double x1 = 0, x2 = 0, l1 = 0, l2 = 0;
    for (int n = 0; n < count; ++n) {
        const double x = samples[n];
        const double l = (x + 2 * x1 + x2) / 1003653.25 + 1.9965413 * l1 - 0.9965452 * l2;
        low[n] = clampSample(l);
        x2 = x1;
        x1 = x;
        l2 = l1;
        l1 = l;
    }
    for (int n = 0; n < count; ++n) {
        // Near the ends the shifted index stays on the first or last value: with 100 samples and
        // an offset of 10, sample 95 uses 99.
        const int m = std::clamp(n + offset, 0, count - 1);
        samples[n] = static_cast<int8_t>(clampSample(double(samples[n]) - low[m]));
    }
}

} // namespace AscanBarRules
