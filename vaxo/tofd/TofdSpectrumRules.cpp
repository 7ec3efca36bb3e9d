/*
 * Turns one A-scan into a spectrum scaled to its own largest bin: the mean is removed, the samples
 * are padded with zeros to a power of two for the in-place transform, and the non-redundant half
 * of the bins is returned.
 */
#include "TofdSpectrumRules.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <numbers>

namespace tofdspectrum {

namespace {

// An in-place radix-2 transform of a power-of-two length.
void fft(std::vector<std::complex<double>>& a) {
    const size_t n = a.size();
    // Bit-reversal reordering: j counts like i but with its bits mirrored, and the test i < j
    // swaps each pair once instead of swapping it back.
    for (size_t i = 1, j = 0; i < n; ++i) {
        size_t bit = n >> 1;
        for (; j & bit; bit >>= 1)
            j ^= bit;
        j ^= bit;
        if (i < j)
            std::swap(a[i], a[j]);
    }
    for (size_t len = 2; len <= n; len <<= 1) {
        const double angle = -2.0 * std::numbers::pi / double(len);
        const std::complex<double> w(std::cos(angle), std::sin(angle));
        for (size_t i = 0; i < n; i += len) {
            std::complex<double> t(1.0, 0.0);
            for (size_t k = 0; k < len / 2; ++k) {
                const std::complex<double> u = a[i + k], v = a[i + k + len / 2] * t;
                a[i + k] = u + v;
                a[i + k + len / 2] = u - v;
                t *= w;
            }
        }
    }
}

} // namespace

std::vector<std::pair<float, float>> magnitude(const int8_t* samples, int n, float freq) {
    std::vector<std::pair<float, float>> out;
    if (!samples || n < 2)
        return out;
    // Left in, a constant offset would fill bin 0 and could shrink the other percentages.
    double mean = 0.0;
    for (int i = 0; i < n; ++i)
        mean += samples[i];
    mean /= n;
    // Zero-padded to a power of two; the bins are spaced freq / size.
    size_t size = 1;
    while (size < size_t(n))
        size <<= 1;
    std::vector<std::complex<double>> a(size);
    for (int i = 0; i < n; ++i)
        a[size_t(i)] = samples[i] - mean;
    fft(a);
    // 1000 samples are padded to 1024 and give 513 bins, about 0.098 MHz apart at 100 MHz.
    const size_t bins = size / 2 + 1;
    double largest = 0.0;
    for (size_t k = 0; k < bins; ++k)
        largest = std::max(largest, std::abs(a[k]));
    out.reserve(bins);
    // A constant signal has no largest bin to divide by and gives 0 percent throughout.
    for (size_t k = 0; k < bins; ++k)
        out.emplace_back(float(double(k) * freq / double(size)),
                         largest > 0.0 ? float(std::abs(a[k]) * 100.0 / largest) : 0.0f);
    return out;
}

} // namespace tofdspectrum
