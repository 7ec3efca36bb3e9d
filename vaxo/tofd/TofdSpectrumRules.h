#pragma once
// The magnitude spectrum of one A-scan, for the frequency-spectrum task: pure arithmetic, testable
// without a window.
#include <cstdint>
#include <vector>

namespace tofdspectrum {

// (frequency in MHz, magnitude in percent of the largest) for the bins 0 ... n / 2 of the discrete
// Fourier transform of n samples taken at freq MHz, the mean removed. Empty for fewer than 2 samples.
std::vector<std::pair<float, float>> magnitude(const int8_t* samples, int n, float freq);

} // namespace tofdspectrum
