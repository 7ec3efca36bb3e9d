#pragma once
// Conversions of floating-point values read from files and set-ups into 32-bit integers: a value
// that does not fit is caught or held at the nearest end, never converted with undefined results.
#include <cmath>
#include <cstdint>

// Whether truncating v toward zero gives a 32-bit integer (false for NaN and the infinities).
inline bool fitsInt32(double v) {
    return v > -2147483649.0 && v < 2147483648.0;
}

// v truncated toward zero and held inside 32 bits; NaN gives 0.
inline int32_t clampToInt32(double v) {
    if (std::isnan(v))
        return 0;
    if (v <= -2147483648.0)
        return INT32_MIN;
    if (v >= 2147483647.0)
        return INT32_MAX;
    return int32_t(v);
}
