#pragma once
// SAFT focusing of a TOFD B-scan, as pure code on a sample buffer: the delay table of the hyperbola
// through every sample row, one output A-scan averaged along those hyperbolas over an aperture of W
// A-scans, the DC subtractions, and the whole run on worker threads. The fast run adds whole stretches
// of samples with SIMD (SSE2, AVX2 where the processor has it); its sums are whole numbers, so its
// output equals the plain one-sample-at-a-time reference bit for bit.
#include "platform/WinTypes.h"

#include <atomic>
#include <cstdint>
#include <vector>

namespace tofdsaft {

// Table entries of an arrival at or beyond this value are never used.
constexpr uint16_t kNoSample = 65535;

struct Scan {
    int8_t* data = nullptr; // ascans x samples, A-scan after A-scan
    int samples = 0;        // N
    int ascans = 0;         // M
};

struct Geometry {
    float freq = 0.0f;            // digitiser frequency, MHz
    float firstSampleTime = 0.0f; // µs
    float probeDelay = 0.0f;      // µs
    float velocity = 0.0f;        // m/s
    float separation = 0.0f;      // probe centre separation, mm
    float scanStep = 0.0f;        // A-scan spacing, mm
    bool parallel = false;        // the scan runs along the beam
};

// The aperture width of a displacement field: its truncation, odd, within 1..M (1 when M <= 2): an
// even value becomes one more, or one less when one more would reach M.
int oddDisplacement(float value, int ascans);
// The cut-off of a field: its truncation within 0..min(N, 65535).
int clampCutoff(float value, int samples);

// The delay table: rows 0 .. cutoff - 1 of W = 2h - 1 entries. Entry j of row s is the sample at
// which the echo seen at sample s of the centre A-scan arrives in the A-scan at offset j - (h - 1); an
// entry that is not finite or at or above 65535 is kNoSample. FALSE (a zero frequency or velocity:
// division by zero) leaves the table partly written.
bool delayTable(const Geometry& g, int cutoff, int h, uint16_t* table);

// The output sample of a sum of count contributions: factor x sum / count rounded half away from
// zero and limited to -128..127; 0 without contributions.
int8_t outputSample(float factor, int64_t sum, int count);

// Output A-scan m (N samples) by the plain rule: every sample below the cut-off averaged along its
// hyperbola over the A-scans that exist and whose arrival lies below the cut-off; the samples from the
// cut-off on copied from A-scan m.
void processAscan(const Scan& in, int m, int h, int cutoff, const uint16_t* table, float factor, int8_t* out);

// Subtractions over an area (data cells, right and bottom inclusive, already normalised and within
// the scan). FALSE when the area is narrower than two A-scans or lower than two samples.
bool subtractAverage(Scan& s, int left, int top, int right, int bottom);
bool subtractMean(Scan& s, int left, int top, int right, int bottom);

enum class Result { Done, Cancelled, OutOfMemory, DivisionByZero };

struct Options {
    int displacement = 1; // W, odd
    int cutoff = 0;
    float factor = 1.0f;
    int threads = 0;                     // 0: one per core
    bool simd = true;                    // false: the plain reference on every thread
    std::atomic<bool>* cancel = nullptr; // checked between bands
    std::atomic<int>* done = nullptr;    // A-scans finished so far
};

// The whole focusing of in into result (M x N bytes, not in's buffer); in is read only. Cancel stops
// the workers between bands of A-scans and leaves result incomplete.
Result process(const Scan& in, const Geometry& g, const Options& run, int8_t* result);

// Whether the AVX2 kernel is in use on this processor.
bool hasWideKernel();

} // namespace tofdsaft
