/*
 * Focuses each A-scan by summing, for every output row, the neighbouring samples at which an echo
 * from that depth would arrive. process drives this: it makes the aperture odd, has delayTable
 * compute the arrival rows once, then lets threads work through bands of A-scans. Without run.simd
 * the table is read directly; with it, the table is first cut into stretches so that whole runs of
 * samples are added at once. Both ways hand the same integer sums and counts to outputSample. The
 * two subtractions are separate and alter a buffer in place.
 */
#include "TofdSaftRules.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <new>
#include <system_error>
#include <thread>

#if defined(__SSE2__)
#include <immintrin.h>
#endif

namespace tofdsaft {

int oddDisplacement(float value, int ascans) {
    if (ascans <= 2 || !std::isfinite(value))
        return 1;
    // An odd width gives the aperture a centre column. With 10 A-scans, 4 becomes 5, while 20
    // becomes 19 and is then limited to 9. The cap at 1e9 keeps the integer conversion defined for
    // huge values.
    int64_t w = value >= 1.0f ? int64_t(std::min(value, 1e9f)) : 1;
    if (w % 2 == 0)
        w = (w + 1 >= ascans) ? w - 1 : w + 1;
    const int largest = (ascans % 2) ? ascans : ascans - 1;
    return int(std::clamp<int64_t>(w, 1, largest));
}

int clampCutoff(float value, int samples) {
    if (!std::isfinite(value) || value < 0.0f)
        return 0;
    // The cut-off never exceeds kNoSample, so a table entry of kNoSample fails the test against
    // the cut-off and stays out of the sums.
    const int largest = std::min(std::max(samples, 0), int(kNoSample));
    return int(std::min<float>(value, float(largest)));
}

namespace {

uint16_t tableEntry(float tau, float f) {
    // The product is a position in samples. A NaN or an arrival too late for the table becomes
    // kNoSample, one before the first sample becomes row 0.
    const float e = std::round(f * 1e6f * tau);
    if (!std::isfinite(e) || e >= float(kNoSample))
        return kNoSample;
    return e <= 0.0f ? uint16_t(0) : uint16_t(e);
}

} // namespace

// Fills cutoff rows of 2h - 1 entries each, for which table must have room. False, with the table
// untouched, when the frequency or the velocity is 0.
bool delayTable(const Geometry& g, int cutoff, int h, uint16_t* table) {
    const int W = 2 * h - 1;
    const float t0 = (g.firstSampleTime - g.probeDelay) / 1e6f;
    const float dx = g.scanStep / 1000.0f;
    const float f = g.freq, v = g.velocity;
    if (f == 0.0f || v == 0.0f)
        return false;
    std::vector<float> x(static_cast<size_t>(h));
    // The offsets run from -(h - 1) steps to 0, which makes column h - 1 the centre; the right
    // half needs no offsets of its own.
    for (int j = 0; j < h; ++j)
        x[size_t(j)] = float(j + 1 - h) * dx;
    const float S = g.separation / 1000.0f;
    for (int s = 0; s < cutoff; ++s) {
        const float ts = float(s) / (f * 1e6f) + t0;
        uint16_t* row = table + size_t(s) * size_t(W);
        for (int j = 0; j < h; ++j) {
            const float xj = x[size_t(j)];
            float tau;
            if (g.parallel) {
                // a * a stands for the squared depth plus (S / 2) squared, so q - c and q + c are
                // the squared distances to points at S / 2 on either side. If one comes out
                // negative the root is NaN, which tableEntry turns into kNoSample.
                const float a = v * ts * 0.5f;
                const float q = xj * xj + a * a, c = xj * S;
                tau = (std::sqrt(q - c) + std::sqrt(q + c)) / v - t0;
            } else {
                // With freq 100, velocity 6000, scanStep 1 and t0 = 0, row 100 has ts = 1e-6 and
                // the next A-scan r = 3.3e-7 in size; tau is 1.054e-6 and the entry 105.
                const float r = 2.0f * xj / v;
                tau = std::sqrt(ts * ts + r * r) - t0;
            }
            row[j] = tableEntry(tau, f);
        }
        // tau is the same for xj and -xj, so the right half mirrors the left: with h = 3, columns
        // 3 and 4 copy columns 1 and 0.
        for (int k = 1; k < h; ++k)
            row[h - 1 + k] = row[h - 1 - k];
    }
    return true;
}

int8_t outputSample(float factor, int64_t sum, int count) {
    if (count == 0)
        return 0;
    // Dividing by the number of samples summed keeps A-scans near the edges, which have fewer
    // contributors, on the same scale: factor 1, sum 300 and count 4 give 75.
    const float v = std::round(factor * float(sum) / float(count));
    // The negated comparison also catches NaN, which ends as -128 instead of reaching the cast.
    if (!(v > -128.0f))
        return -128;
    return int8_t(std::min(v, 127.0f));
}

namespace {

struct Aperture {
    int first, last, k0, count;
};

Aperture apertureOf(int m, int h, int M) {
    const int W = 2 * h - 1;
    // At the left edge the first k0 table columns have no A-scan. With h = 3 and m = 0, A-scans 0
    // to 2 pair with columns 2 to 4, so the centre column still falls on m.
    if (m < h - 1) {
        const int k0 = h - 1 - m;
        return {0, std::min(m + h - 1, M - 1), k0, W - k0};
    }
    if (m > M - h)
        return {m - h + 1, M - 1, 0, M - m + h - 1};
    return {m - h + 1, m + h - 1, 0, W};
}

} // namespace

// Reads the unprocessed neighbours of m, so out must not point into in.data. Rows from the cut-off
// on are copied unfocused.
void processAscan(const Scan& in, int m, int h, int cutoff, const uint16_t* table, float factor,
                  int8_t* out) {
    const int N = in.samples, M = in.ascans, W = 2 * h - 1;
    const Aperture ap = apertureOf(m, h, M);
    for (int s = 0; s < cutoff; ++s) {
        int64_t sum = 0;
        int c = 0;
        const uint16_t* row = table + size_t(s) * size_t(W) + size_t(ap.k0);
        for (int a = ap.first; a <= ap.last; ++a) {
            const int e = row[a - ap.first];
            if (e < cutoff) {
                sum += in.data[size_t(a) * size_t(N) + size_t(e)];
                ++c;
            }
        }
        out[s] = outputSample(factor, sum, c);
    }
    if (cutoff < N)
        std::memcpy(out + cutoff, in.data + size_t(m) * size_t(N) + size_t(cutoff), size_t(N - cutoff));
}

namespace {

int8_t clampSample(int v) {
    return int8_t(std::clamp(v, -128, 127));
}

// The edges are inclusive, so an area must span at least two A-scans and two rows.
bool areaTooSmall(int left, int top, int right, int bottom) {
    return right - left < 1 || bottom - top < 1;
}

} // namespace

bool subtractAverage(Scan& s, int left, int top, int right, int bottom) {
    if (areaTooSmall(left, top, right, bottom))
        return false;
    const size_t N = size_t(s.samples);
    // The profile is complete before the first subtraction, because the area itself is changed
    // too. Rows outside top to bottom keep a profile of 0 and stay as they are, while the rows
    // inside change in every A-scan.
    std::vector<int> profile(N + 1, 0);
    for (int r = top; r <= bottom; ++r) {
        int64_t sum = 0;
        for (int a = left; a <= right; ++a)
            sum += s.data[size_t(a) * N + size_t(r)];
        profile[size_t(r)] = int(std::round(float(sum) / float(right - left + 1)));
    }
    for (int a = 0; a < s.ascans; ++a)
        for (size_t r = 0; r < N; ++r) {
            int8_t& d = s.data[size_t(a) * N + r];
            d = clampSample(d - profile[r]);
        }
    return true;
}

// Takes a single mean over the area and subtracts it from every sample of the buffer, inside the
// area or not. The area must lie within the buffer.
bool subtractMean(Scan& s, int left, int top, int right, int bottom) {
    if (areaTooSmall(left, top, right, bottom))
        return false;
    const size_t N = size_t(s.samples);
    int64_t sum = 0;
    for (int a = left; a <= right; ++a)
        for (int r = top; r <= bottom; ++r)
            sum += s.data[size_t(a) * N + size_t(r)];
    const int64_t cells = int64_t(right - left + 1) * int64_t(bottom - top + 1);
    const int mean = int(std::round(float(sum) / float(cells)));
    const size_t total = size_t(s.ascans) * N;
    for (size_t i = 0; i < total; ++i)
        s.data[i] = clampSample(s.data[i] - mean);
    return true;
}

// ---- the fast run

namespace {

// A stretch of sample rows [start, start + length) whose arrival in one aperture column is row + delta.
struct Stretch {
    int start;
    int length;
    int delta;
};

// The stretches of every column of the table, and how many columns arrive below the cut-off per row.
struct Plan {
    std::vector<std::vector<Stretch>> columns; // W columns
    std::vector<int> fullCount;                // per row, all W columns in range
};

Plan planOf(const uint16_t* table, int W, int cutoff) {
    Plan p;
    p.columns.resize(size_t(W));
    p.fullCount.assign(size_t(cutoff) + 1, 0);
    for (int j = 0; j < W; ++j) {
        std::vector<Stretch>& runs = p.columns[size_t(j)];
        for (int s = 0; s < cutoff; ++s) {
            const int e = table[size_t(s) * size_t(W) + size_t(j)];
            if (e >= cutoff)
                continue;
            ++p.fullCount[size_t(s)];
            // Arrivals 15, 16, 17 in rows 10 to 12 share delta 5 and form the stretch {10, 3, 5};
            // 17 in row 13 has delta 4 and opens a new one. The test on start + length also splits
            // where rows in between were skipped.
            const int delta = e - s;
            if (!runs.empty() && runs.back().delta == delta && runs.back().start + runs.back().length == s)
                ++runs.back().length;
            else
                runs.push_back({s, 1, delta});
        }
    }
    return p;
}

// acc[i] += src[i] for i < n, 16-bit sums of signed bytes.
void addPlain16(int16_t* acc, const int8_t* src, int n) {
    for (int i = 0; i < n; ++i)
        acc[i] = int16_t(acc[i] + src[i]);
}

void addPlain32(int32_t* acc, const int8_t* src, int n) {
    for (int i = 0; i < n; ++i)
        acc[i] += src[i];
}

#if defined(__SSE2__)
void addSse2(int16_t* acc, const int8_t* src, int n) {
    int i = 0;
    for (; i + 16 <= n; i += 16) {
        // Stretches can begin at any address, so the loads and stores are the unaligned kind.
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i));
        // Sign extension of the bytes: unpack with their sign masks.
        const __m128i sign = _mm_cmpgt_epi8(_mm_setzero_si128(), b);
        const __m128i lo = _mm_unpacklo_epi8(b, sign), hi = _mm_unpackhi_epi8(b, sign);
        __m128i* a = reinterpret_cast<__m128i*>(acc + i);
        _mm_storeu_si128(a, _mm_add_epi16(_mm_loadu_si128(a), lo));
        _mm_storeu_si128(a + 1, _mm_add_epi16(_mm_loadu_si128(a + 1), hi));
    }
    addPlain16(acc + i, src + i, n - i);
}

// The target attribute lets this one function use AVX2 without building everything for it, so it
// may run only after hasWideKernel has returned true.
__attribute__((target("avx2"))) void addAvx2(int16_t* acc, const int8_t* src, int n) {
    int i = 0;
    for (; i + 16 <= n; i += 16) {
        const __m256i w = _mm256_cvtepi8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i)));
        __m256i* a = reinterpret_cast<__m256i*>(acc + i);
        _mm256_storeu_si256(a, _mm256_add_epi16(_mm256_loadu_si256(a), w));
    }
    addPlain16(acc + i, src + i, n - i);
}
#endif

using Add16 = void (*)(int16_t*, const int8_t*, int);

Add16 chooseKernel(bool simd) {
    if (!simd)
        return &addPlain16;
#if defined(__SSE2__)
    if (hasWideKernel())
        return &addAvx2;
    return &addSse2;
#else
    return &addPlain16;
#endif
}

// One output A-scan by the stretches; the sums fit the accumulator type T.
template <class T, class Add>
void focusAscan(const Scan& in, int m, int h, int cutoff, const Plan& plan, float factor, Add add, T* acc,
                int* count, int8_t* out) {
    const int N = in.samples, M = in.ascans;
    const Aperture ap = apertureOf(m, h, M);
    std::fill(acc, acc + cutoff, T(0));
    // An interior A-scan uses all W columns, so its counts are ready in plan.fullCount. Near an
    // edge columns are missing and the counts must be rebuilt.
    const bool full = ap.k0 == 0 && ap.last - ap.first == 2 * h - 2;
    if (!full)
        std::fill(count, count + cutoff + 1, 0);
    for (int a = ap.first; a <= ap.last; ++a) {
        const std::vector<Stretch>& runs = plan.columns[size_t(ap.k0 + a - ap.first)];
        const int8_t* line = in.data + size_t(a) * size_t(N);
        for (const Stretch& r : runs) {
            add(acc + r.start, line + r.start + r.delta, r.length);
            if (!full) {
                // count holds changes: +1 where a stretch starts, -1 just past its end. Stretches
                // over rows 0 to 3 and 2 to 4 give the running totals 1, 1, 2, 2, 1, 0. A stretch
                // ending at the cut-off needs the one extra element.
                count[r.start] += 1;
                count[r.start + r.length] -= 1;
            }
        }
    }
    if (full) {
        for (int s = 0; s < cutoff; ++s)
            out[s] = outputSample(factor, int64_t(acc[s]), plan.fullCount[size_t(s)]);
    } else {
        int c = 0;
        for (int s = 0; s < cutoff; ++s) {
            c += count[s];
            out[s] = outputSample(factor, int64_t(acc[s]), c);
        }
    }
    if (cutoff < N)
        std::memcpy(out + cutoff, in.data + size_t(m) * size_t(N) + size_t(cutoff), size_t(N - cutoff));
}

} // namespace

bool hasWideKernel() {
#if defined(__SSE2__) && (defined(__GNUC__) || defined(__clang__))
    // The static is initialised once, even with several threads calling, so the processor is
    // queried a single time.
    static const bool has = [] {
        __builtin_cpu_init();
        return __builtin_cpu_supports("avx2") != 0;
    }();
    return has;
#else
    return false;
#endif
}

// result must be a separate buffer of M * N bytes, because neighbours still need the raw samples
// of an A-scan already written. Empty input returns Done with nothing written.
Result process(const Scan& in, const Geometry& g, const Options& run, int8_t* result) {
    const int N = in.samples, M = in.ascans;
    if (!in.data || N < 1 || M < 1 || !result)
        return Result::Done;
    // W never exceeds M, which apertureOf relies on: an aperture can be cut at one edge but not at
    // both.
    const int W = oddDisplacement(float(run.displacement), M);
    const int h = W / 2 + 1;
    const int cutoff = std::clamp(run.cutoff, 0, std::min(N, int(kNoSample)));
    std::unique_ptr<uint16_t[]> table(new (std::nothrow) uint16_t[size_t(W + 1) * size_t(N)]);
    if (!table)
        return Result::OutOfMemory;
    if (!delayTable(g, cutoff, h, table.get()))
        return Result::DivisionByZero;
    Plan plan;
    try {
        if (run.simd)
            plan = planOf(table.get(), W, cutoff);
    } catch (const std::bad_alloc&) {
        return Result::OutOfMemory;
    }
    // 16-bit sums hold W samples of +-128 while W <= 255.
    const bool narrow = W <= 255;
    const Add16 add16 = chooseKernel(run.simd);
    int threads = run.threads > 0 ? run.threads : int(std::max(1u, std::thread::hardware_concurrency()));
    threads = std::clamp(threads, 1, M);
    constexpr int kBand = 64;
    std::atomic<int> nextBand{0};
    std::atomic<bool> failed{false};
    std::atomic<int> finished{0};
    const int bands = (M + kBand - 1) / kBand;
    auto work = [&] {
        std::unique_ptr<int16_t[]> acc16;
        std::unique_ptr<int32_t[]> acc32;
        std::unique_ptr<int[]> count;
        std::unique_ptr<int8_t[]> out;
        try {
            acc16.reset(new int16_t[size_t(cutoff) + 1]);
            acc32.reset(new int32_t[size_t(cutoff) + 1]);
            count.reset(new int[size_t(cutoff) + 2]);
            out.reset(new int8_t[size_t(N) + 1]);
        } catch (const std::bad_alloc&) {
            failed = true;
            return;
        }
        for (;;) {
            // Cancellation is checked between bands, so a worker still finishes its current band
            // of up to 64 A-scans, and result may be partly filled when Cancelled is returned.
            if (failed || (run.cancel && run.cancel->load()))
                return;
            // Each band number goes to exactly one worker, so the writes into result never
            // overlap.
            const int band = nextBand.fetch_add(1);
            if (band >= bands)
                return;
            const int end = std::min(M, (band + 1) * kBand);
            for (int m = band * kBand; m < end; ++m) {
                if (!run.simd)
                    processAscan(in, m, h, cutoff, table.get(), run.factor, out.get());
                else if (narrow)
                    focusAscan(in, m, h, cutoff, plan, run.factor, add16, acc16.get(), count.get(),
                               out.get());
                else
                    focusAscan(in, m, h, cutoff, plan, run.factor, &addPlain32, acc32.get(), count.get(),
                               out.get());
                std::memcpy(result + size_t(m) * size_t(N), out.get(), size_t(N));
            }
            finished.fetch_add(end - band * kBand);
            if (run.done)
                run.done->fetch_add(end - band * kBand);
        }
    };
    std::vector<std::thread> pool;
    try {
        // Counting starts at 1 because the calling thread is a worker too.
        for (int t = 1; t < threads; ++t)
            pool.emplace_back(work);
    } catch (const std::system_error&) {
        // Fewer workers: the calling thread and those started share the bands.
    }
    work();
    for (std::thread& t : pool)
        t.join();
    if (failed)
        return Result::OutOfMemory;
    // A cancel that comes after the last band was taken has no effect: all M A-scans are finished
    // and the run counts as Done.
    if (finished.load() < M)
        return Result::Cancelled;
    return Result::Done;
}

} // namespace tofdsaft
