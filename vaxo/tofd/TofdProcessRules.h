#pragma once
// Pure rules of the TOFD processing tools: doubling and halving the sample rate, shifting and
// averaging A-scans, straightening, lateral-wave/back-wall removal, amplitude normalisation and the
// onset search of the lateral wave and the back wall. They work on a bare sample buffer, so they
// are testable without a view.
#include "platform/WinRect.h"

#include <cstddef>
#include <cstdint>
#include <functional>

namespace tofdproc {

// A TOFD sample buffer: M A-scans of N signed 8-bit samples, A-scan after A-scan (sample s of A-scan
// a at a * N + s), malloc'd, and the digitiser frequency in MHz.
struct Samples {
    int8_t* data = nullptr;
    int samples = 0; // N
    int ascans = 0;  // M
    float freq = 0.0f;
};

// Every work buffer of these rules comes from here (std::malloc unless a test replaces it) and is
// released with std::free.
using Allocator = std::function<void*(size_t)>;
void setAllocator(Allocator allocator);
void* allocate(size_t bytes);

// Progress of a processing operation: start(total), one step per unit, end(). poll is called now and
// then from the calling thread while the work runs, so a window can stay responsive.
struct Progress {
    std::function<void(int)> start;
    std::function<void()> step;
    std::function<void()> end;
    std::function<void()> poll;
};

// Doubles the sample rate of every A-scan: out[2i] = in[i], out[2i + 1] the truncated mean of in[i]
// and in[i + 1], the last new sample a copy of the one before. N and the frequency double. FALSE
// (nothing changed) when the new buffer cannot be allocated or N or M is 0.
bool doubleRate(Samples& s);
// Halves it: out[i] = (in[2i] + in[2i + 1]) / 2, a last odd sample dropped; N becomes N / 2 and the
// frequency halves. FALSE (nothing changed) when the buffer cannot be allocated or N < 2.
bool halveRate(Samples& s);
// One A-scan's doubling (n samples in, 2n out) and halving (n in, n / 2 out).
void doubleLine(const int8_t* in, int n, int8_t* out);
void halveLine(const int8_t* in, int n, int8_t* out);

// Moves the samples of A-scan a of s by lag (out[j] = in[j + lag], 0 outside the A-scan); the input is
// A-scan a of source (a buffer of the same size) when given, else s itself, worked in place.
void shiftLine(Samples& s, int lag, int a, const int8_t* source = nullptr);
// Lag shift of one line of n samples, in place when in == out.
void shiftSamples(const int8_t* in, int n, int lag, int8_t* out);
// The mean A-scan of r's A-scans over its rows: out[s - r.top], truncated toward zero. r must lie in
// the buffer and be at least one A-scan wide.
void averageLines(const Samples& s, const WinRect& r, int8_t* out);

// Limits r to [0, M] x [0, N] and orders its edges.
WinRect clampToBuffer(const WinRect& r, const Samples& s);

// The three operations. doublings is the number of sample-rate doublings to work at (0 to 4); the
// result is kept only where the operation acts (straightening: the effect A-scans; removal: the
// effect A-scans in the training rows; normalisation: the effect A-scans in the effect rows), every
// other sample stays as it was. The rectangles are in whole samples and A-scans at the buffer's own
// rate. FALSE when a work buffer cannot be allocated; the buffer is then exactly as before.
bool straighten(Samples& s, int doublings, WinRect training, WinRect effect, const Progress& progress);
bool removeStraight(Samples& s, int doublings, WinRect training, WinRect effect, const Progress& progress);
// mode: 0 average, 1 peak (+ve), 2 peak (-ve), 3 peak (+/-ve); unmatched receives the number of
// effect A-scans left unscaled.
bool normalise(Samples& s, int doublings, WinRect training, WinRect effect, int mode, int16_t threshold,
               int* unmatched, const Progress& progress);

// A float product rounded to the nearest integer, halves away from zero, limited to -128 ... 127.
int8_t roundSample(float value);

// The sample index where the lateral wave (lateral) or the back wall starts in the mean A-scan of s;
// pulseWidth in ns (0: 250). -1 when none is found.
int findSignalOnset(const Samples& s, int pulseWidth, bool lateral);

} // namespace tofdproc
