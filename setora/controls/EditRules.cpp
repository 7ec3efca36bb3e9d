/*
 * Reads numbers from edit text, prints them back, and snaps, clamps and steps values for the edit
 * controls. The readers share one path: leading blanks are dropped, the number at the front is
 * parsed, and the output is written only on Ok, so a caller's value survives a failed read. The
 * functions keep no state between calls.
 */
#include "EditRules.h"

#include <charconv>
#include <cmath>
#include <cstdarg>
#include <limits>

namespace EditRules {

namespace {

// The first number-bearing part of text, as Latin-1 bytes with leading blanks removed.
QByteArray leadingBytes(const QString& text) {
    // Characters outside Latin-1 turn into bytes that are no digits, so they end a number rather
    // than join it; text past 255 characters is not looked at.
    QByteArray bytes = text.left(255).toLatin1();
    qsizetype i = 0;
    while (i < bytes.size() && (bytes[i] == ' ' || bytes[i] == '\t' || bytes[i] == '\n' || bytes[i] == '\r' ||
                                bytes[i] == '\v' || bytes[i] == '\f'))
        ++i;
    return bytes.mid(i);
}

} // namespace

ReadStatus readFloat(const QString& text, float* value) {
    QByteArray bytes = leadingBytes(text);
    const char* first = bytes.constData();
    const char* last = first + bytes.size();
    bool negative = false;
    // from_chars takes no leading plus, so the sign is consumed here and applied to the result at
    // the end.
    if (first < last && (*first == '+' || *first == '-')) {
        negative = *first == '-';
        ++first;
    }
    // A second sign is no number, as for atof.
    if (first < last && (*first == '+' || *first == '-'))
        return ReadStatus::NoNumber;
    double d = 0;
    auto [ptr, ec] = std::from_chars(first, last, d, std::chars_format::general);
    if (ptr == first)
        return ReadStatus::NoNumber;
    if (ec == std::errc::result_out_of_range) {
        // Too small to represent reads as 0; too large is out of range.
        if (std::fabs(d) < 1.0)
            d = 0;
        else
            return ReadStatus::OutOfRange;
    }
    // The parse is done in double, so 1e39 gets this far and is refused before the cast to float;
    // "inf" and "nan", which from_chars accepts, stop here too.
    if (!std::isfinite(d) || std::fabs(d) > std::numeric_limits<float>::max())
        return ReadStatus::OutOfRange;
    *value = static_cast<float>(negative ? -d : d);
    return ReadStatus::Ok;
}

ReadStatus readInteger(const QString& text, long long lo, long long hi, long long* value) {
    QByteArray bytes = leadingBytes(text);
    qsizetype i = 0;
    bool negative = false;
    if (i < bytes.size() && (bytes[i] == '+' || bytes[i] == '-')) {
        negative = bytes[i] == '-';
        ++i;
    }
    if (i >= bytes.size() || bytes[i] < '0' || bytes[i] > '9')
        return ReadStatus::NoNumber;
    long long v = 0;
    bool overflow = false;
    for (; i < bytes.size() && bytes[i] >= '0' && bytes[i] <= '9'; ++i) {
        // Stops accumulating while ten times v plus a digit still fits, as signed overflow would
        // be undefined; from then on the flag decides and v no longer matters.
        if (v > (std::numeric_limits<long long>::max() - 9) / 10)
            overflow = true;
        else
            v = v * 10 + (bytes[i] - '0');
    }
    if (negative)
        v = -v;
    if (overflow || v < lo || v > hi)
        return ReadStatus::OutOfRange;
    *value = v;
    return ReadStatus::Ok;
}

ReadStatus readLong(const QString& text, LONG* value) {
    long long v = 0;
    ReadStatus s = readInteger(text, std::numeric_limits<LONG>::min(), std::numeric_limits<LONG>::max(), &v);
    if (s == ReadStatus::Ok)
        *value = static_cast<LONG>(v);
    return s;
}

ReadStatus readShort(const QString& text, short* value) {
    long long v = 0;
    ReadStatus s =
        readInteger(text, std::numeric_limits<short>::min(), std::numeric_limits<short>::max(), &v);
    if (s == ReadStatus::Ok)
        *value = static_cast<short>(v);
    return s;
}

QString formatFloat(float value, int decimals) {
    QString s = QString::asprintf("%.*f", decimals, static_cast<double>(value));
    // With 2 decimals 2.50 becomes "2.5" and 3.00 becomes "3"; the test for a point keeps the
    // zeros of a whole number such as "100".
    if (decimals != 0 && s.contains(QLatin1Char('.'))) {
        while (s.endsWith(QLatin1Char('0')))
            s.chop(1);
        if (s.endsWith(QLatin1Char('.')))
            s.chop(1);
    }
    return s;
}

int decimalsOfStep(float step) {
    QString s = QString::asprintf("%f", static_cast<double>(step));
    qsizetype dot = s.indexOf(QLatin1Char('.'));
    if (dot < 0)
        return 0;
    while (s.endsWith(QLatin1Char('0')))
        s.chop(1);
    // 0.25 prints as "0.250000", is cut to "0.25" and gives 4 - 1 - 1 = 2; a step of 1 is cut to
    // "1." and gives 0.
    return static_cast<int>(s.size() - dot - 1);
}

double gridOfDecimals(int decimals) {
    switch (decimals) {
    case 0:
        return 1.0;
    case 1:
        return 0.1;
    case 2:
        return 0.01;
    default:
        return 0.001;
    }
}

float roundToGrid(float v, double f) {
    // Adding 0.49 instead of 0.5 sends an exact half down: with f = 10, 0.25 gives floor(2.99) /
    // 10 = 0.2, while 0.26 gives 0.3.
    return static_cast<float>(std::floor(static_cast<double>(v) * f + 0.49) / f);
}

int constrainFloat(float* v, double f, float lo, float hi) {
    if (f > 0)
        *v = roundToGrid(*v, f);
    // Clamping comes after rounding, so a limit that lies off the grid is returned exactly as
    // given.
    return constrainInt(v, lo, hi);
}

float stepDelta(int position, float step, float bigStep) {
    if (position >= 2)
        return bigStep;
    if (position == 1)
        return step;
    if (position >= -1)
        return -step;
    return -bigStep;
}

int constrainPixel(short* v, short step, short lo, short hi) {
    int s = step < 1 ? 1 : step;
    // With s = 4 a value of 10 snaps to 4 * (12 / 4) = 12; a hi of 10 is itself cut to 8, so the
    // result is 8 and counts as changed.
    int snapped = s * ((*v + s / 2) / s);
    int low = s * (lo / s);
    int high = s * (hi / s);
    int changed = 0;
    if (snapped < low) {
        snapped = low;
        changed = 1;
    } else if (snapped > high) {
        snapped = high;
        changed = 1;
    }
    *v = static_cast<short>(snapped);
    return changed;
}

short cutToResolution(short value, short resolution) {
    // Integer division drops the remainder towards zero: at a resolution of 5, 127 becomes 125 and
    // -127 becomes -125.
    if (resolution > 1)
        return static_cast<short>((value / resolution) * resolution);
    return value;
}

QString cformat(const char* format, ...) {
    va_list ap;
    va_start(ap, format);
    QString s = QString::vasprintf(format, ap);
    va_end(ap);
    return s;
}

} // namespace EditRules
