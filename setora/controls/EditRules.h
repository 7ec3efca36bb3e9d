#pragma once
// The numeric rules of the validated edit controls, free of any window: reading the leading number of a
// text, showing a value with a fixed number of decimals, and bringing a value onto a grid and into limits.
// Everything here works in the C locale whatever the user's locale is.
#include <QString>

#include "platform/WinTypes.h"

namespace EditRules {

// How the leading number of a text was read.
enum class ReadStatus {
    Ok,         // a number was read
    NoNumber,   // the text does not begin with a number (after blanks)
    OutOfRange, // the number does not fit the value's type, or is not finite
};

// Reads the leading number of text as atof would (blanks, sign, digits, point, exponent); a unit or
// anything else after the number is ignored. "nan" and "inf" are not finite and read as OutOfRange.
ReadStatus readFloat(const QString& text, float* value);
// Reads the leading integer of text as atoi would; a number outside [lo, hi] is OutOfRange, never
// wrapped or saturated.
ReadStatus readInteger(const QString& text, long long lo, long long hi, long long* value);
ReadStatus readLong(const QString& text, LONG* value);
ReadStatus readShort(const QString& text, short* value);

// "%.*f" of value; when decimals is not 0 the trailing zeros and then a trailing point are removed.
QString formatFloat(float value, int decimals);
// The number of decimal digits of a step printed with "%f" once trailing zeros are removed.
int decimalsOfStep(float step);
// The grid unit of a decimals count: 1, 0.1, 0.01 for 0, 1, 2 decimals and 0.001 for more.
double gridOfDecimals(int decimals);

// floor(v * f + 0.49) / f: the grid rounding of every float control (f = 1 / grid unit).
float roundToGrid(float v, double f);
// Rounds *v to the grid of 1/f (f <= 0: no grid) and clamps it into [lo, hi]. Returns 1 when clamping
// changed the value, 0 otherwise (rounding alone never counts).
int constrainFloat(float* v, double f, float lo, float hi);
// Clamps *v into [lo, hi]; returns 1 when that changed it.
template <typename T> int constrainInt(T* v, T lo, T hi) {
    if (*v < lo) {
        *v = lo;
        return 1;
    }
    if (*v > hi) {
        *v = hi;
        return 1;
    }
    return 0;
}

// The scroll position given with a vertical-scroll notification, mapped to a change of the value:
// p >= 2 adds the big step, p = 1 the step, p = 0 or -1 subtracts the step, p <= -2 the big step.
float stepDelta(int position, float step, float bigStep);

// The snapping of the video-tracking pixel edit: s * ((v + s/2) div s), kept within s * (min div s) and
// s * (max div s). Returns 1 when the limits changed the snapped value.
int constrainPixel(short* v, short step, short lo, short hi);
// The voltage grid: the value cut down to a multiple of the resolution when the resolution exceeds 1.
short cutToResolution(short value, short resolution);

// QString::asprintf over a format of the system's own texts (UTF-8), in the C locale.
QString cformat(const char* format, ...);

} // namespace EditRules
