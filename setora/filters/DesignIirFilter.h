#pragma once
// Designs a recursive (IIR) low-pass or high-pass digital filter of Bessel or Butterworth
// characteristic by the bilinear transform of its analogue prototype, with the corner pre-warped.

// Characteristic and response of the flags argument: one of each, added.
constexpr int IIR_BESSEL = 1;
constexpr int IIR_BUTTERWORTH = 2;
constexpr int IIR_LOWPASS = 32;
constexpr int IIR_HIGHPASS = 64;

// order: 1 to 10; corner: the -3 dB frequency divided by the sampling frequency.
// On success answers 1 and writes, for each pointer that is not null: the gain (the magnitude of the
// response at z = 1 for a low-pass, at z = -1 for a high-pass); the order + 1 coefficients x of the monic
// numerator in ascending powers of z, as absolute values (a high-pass numerator's signs alternate with
// the power); the order coefficients y of the monic denominator in ascending powers, negated. x and y
// hold at least 11 and 10 entries. Answers 0 and writes nothing when the order or the flags are not
// valid.
int DesignIirFilter(int order, float corner, int flags, double* gain, double* x, double* y);
