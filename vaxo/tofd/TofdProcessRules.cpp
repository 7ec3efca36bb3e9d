/*
 * Works on signed 8-bit A-scans stored one after another. Straightening, removal and normalisation
 * share one path: Frame clamps both areas and allocates its buffers, a reference is averaged from
 * the training A-scans, then worker threads raise each effect A-scan to a finer sample rate,
 * change it, lower it again and copy back a range of rows. The reference has to be finished before
 * the workers start, because the two areas may cover the same A-scans. The onset search stands
 * apart and only reads the buffer.
 */
#include "TofdProcessRules.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace tofdproc {

namespace {

Allocator& allocatorSlot() {
    static Allocator a;
    return a;
}

int8_t clampSample(int v) {
    return int8_t(std::clamp(v, -128, 127));
}

struct FreeDeleter {
    void operator()(void* p) const { std::free(p); }
};
template <class T>
using Buffer = std::unique_ptr<T[], FreeDeleter>;

// A count of 0 still asks for one element, because malloc(0) may return null and the callers read
// null as out of memory. The elements are left uninitialised.
template <class T>
Buffer<T> allocArray(size_t count) {
    return Buffer<T>(static_cast<T*>(allocate(std::max<size_t>(count, 1) * sizeof(T))));
}

// The work buffers of one worker: two lines at the raised rate (ping-pong for the resampling) and
// one at the buffer's own rate.
struct LineWork {
    Buffer<int8_t> a, b, line;
};

// Raises line (n samples) by 2^doublings into w; returns the buffer that holds the result.
int8_t* raise(const int8_t* line, int n, int doublings, LineWork& w) {
    int8_t* cur = w.a.get();
    std::memcpy(cur, line, size_t(n));
    int8_t* other = w.b.get();
    for (int i = 0; i < doublings; ++i) {
        doubleLine(cur, n, other);
        // The result ends in w.a after an even number of doublings and in w.b after an odd one, so
        // callers must use the returned pointer.
        std::swap(cur, other);
        n *= 2;
    }
    return cur;
}

// Lowers up (n << doublings samples, in w.a or w.b) back to n samples into w.line.
void lower(int8_t* up, int n, int doublings, LineWork& w) {
    int len = n << doublings;
    int8_t* cur = up;
    int8_t* other = cur == w.a.get() ? w.b.get() : w.a.get();
    for (int i = 0; i < doublings; ++i) {
        // Halving after doubling does not give back the same values: 10, 20 becomes 10, 15, 20, 20
        // and then 12, 20. Only the rows that Frame::run copies back take on this change.
        halveLine(cur, len, other);
        std::swap(cur, other);
        len /= 2;
    }
    std::memcpy(w.line.get(), cur, size_t(n));
}

// Sample i sits at index i << doublings after raise, so both edges scale by the same shift: rows
// 10 to 20 become 40 to 80 at two doublings.
WinRect scaleRows(WinRect r, int doublings) {
    r.top <<= doublings;
    r.bottom <<= doublings;
    return r;
}

// Runs body(a, work) for every A-scan of [first, last) on a few workers; the caller's thread reports
// one progress step per A-scan and polls meanwhile. Each worker's result depends only on its A-scan,
// so the outcome is the same as one thread's.
void forEachAscan(int first, int last, std::vector<LineWork>& work, const Progress& progress,
                  const std::function<void(int, LineWork&)>& body) {
    const int count = last - first;
    if (count <= 0)
        return;
    std::atomic<int> next{first};
    std::atomic<int> done{0};
    std::mutex m;
    std::condition_variable cv;
    auto run = [&](LineWork& w) {
        for (int a = next++; a < last; a = next++) {
            body(a, w);
            if (++done == count) {
                // Taking the mutex before notifying keeps the signal from falling between the
                // waiter's check of done and its going to sleep.
                std::lock_guard<std::mutex> lock(m);
                cv.notify_all();
            }
        }
    };
    std::vector<std::thread> threads;
    for (size_t i = 0; i < work.size(); ++i)
        threads.emplace_back(run, std::ref(work[i]));
    int reported = 0;
    while (reported < count) {
        {
            std::unique_lock<std::mutex> lock(m);
            // The 20 ms limit wakes the caller even without a signal, so step and poll keep
            // running during a long job.
            cv.wait_for(lock, std::chrono::milliseconds(20), [&] { return done.load() == count; });
        }
        // Steps are caught up from a snapshot: if done went from 3 to 7 since the last round, step
        // runs four times.
        const int now = done.load();
        for (; reported < now; ++reported)
            if (progress.step)
                progress.step();
        if (progress.poll && reported < count)
            progress.poll();
    }
    for (std::thread& t : threads)
        t.join();
}

int workerCount(int ascans) {
    const unsigned hw = std::max(1u, std::thread::hardware_concurrency());
    return std::max(1, std::min({int(hw), 4, ascans}));
}

// The common frame of the three operations: clamps the areas, allocates every work buffer before
// anything is written, computes the reference from the training A-scans at the raised rate (of
// g(sample)), runs apply on each effect A-scan and writes back rows [keepTop, keepBottom) (at the
// buffer's rate) of each. FALSE, with the buffer untouched, when an allocation fails.
struct Frame {
    Samples& s;
    int doublings;
    WinRect r1, r2;       // at the buffer's rate
    WinRect u1, u2;       // rows at the raised rate
    std::vector<LineWork> work;
    Buffer<int8_t> reference; // u1's rows
    Buffer<int64_t> sums;

    Frame(Samples& samples, int n, const WinRect& training, const WinRect& effect)
        : s(samples), doublings(std::clamp(n, 0, 8)) {
        // Clamping comes before scaling, so the raised rows stay within s.samples << doublings and
        // the loops over u1 and u2 need no bounds checks.
        r1 = clampToBuffer(training, s);
        r2 = clampToBuffer(effect, s);
        u1 = scaleRows(r1, doublings);
        u2 = scaleRows(r2, doublings);
    }
    bool empty() const { return r1.Width() <= 0 || r1.Height() <= 0 || r2.Width() <= 0 || r2.Height() <= 0; }
    // Empty to go on; otherwise the operation's result (nothing to do: true, no memory: false).
    std::optional<bool> prepare() {
        // An area outside the buffer collapses to zero width or height in clampToBuffer and ends
        // here as a success with nothing changed.
        if (!s.data || empty())
            return true;
        if (!allocateWork())
            return false;
        return std::nullopt;
    }
    bool allocateWork() {
        const size_t up = size_t(s.samples) << doublings;
        reference = allocArray<int8_t>(size_t(u1.Height()));
        if (!reference)
            return false;
        sums = allocArray<int64_t>(size_t(u1.Height()));
        if (!sums)
            return false;
        // One LineWork per worker keeps the threads from sharing scratch memory. buildReference
        // borrows work[0] before any worker runs.
        const int workers = workerCount(r2.Width());
        for (int i = 0; i < workers; ++i) {
            LineWork w;
            w.a = allocArray<int8_t>(up);
            if (!w.a)
                return false;
            w.b = allocArray<int8_t>(up);
            if (!w.b)
                return false;
            w.line = allocArray<int8_t>(size_t(s.samples));
            if (!w.line)
                return false;
            work.push_back(std::move(w));
        }
        return true;
    }
    int8_t* ascan(int a) const { return s.data + size_t(a) * size_t(s.samples); }
    // The reference over u1's rows: the truncated mean of g over r1's A-scans.
    void buildReference(const std::function<int(int)>& g) {
        const int L = u1.Height();
        std::fill(sums.get(), sums.get() + L, int64_t(0));
        for (int a = r1.left; a < r1.right; ++a) {
            const int8_t* up = raise(ascan(a), s.samples, doublings, work[0]);
            for (int i = 0; i < L; ++i)
                sums[size_t(i)] += g(up[u1.top + i]);
        }
        // The division cuts toward zero. The clamp below is needed because g can turn -128 into
        // 128, which does not fit a signed byte.
        const int64_t width = r1.Width();
        for (int i = 0; i < L; ++i)
            reference[size_t(i)] = clampSample(int(sums[size_t(i)] / width));
    }
    void run(const Progress& progress, int keepTop, int keepBottom,
             const std::function<void(int8_t* up, int a)>& apply) {
        // These steps and those after the loop make up the 2 * doublings part of the total given
        // to ProgressScope; the raising itself happens per A-scan inside the loop.
        for (int i = 0; i < doublings; ++i)
            if (progress.step)
                progress.step();
        forEachAscan(r2.left, r2.right, work, progress, [&](int a, LineWork& w) {
            int8_t* up = raise(ascan(a), s.samples, doublings, w);
            apply(up, a);
            lower(up, s.samples, doublings, w);
            // Each worker writes only to its own A-scan, so no lock is needed.
            std::memcpy(ascan(a) + keepTop, w.line.get() + keepTop, size_t(keepBottom - keepTop));
        });
        for (int i = 0; i < doublings; ++i)
            if (progress.step)
                progress.step();
    }
};

// Pairs start with end on every return from an operation, including the early one when prepare
// fails or finds nothing to do. The caller's Progress is held by reference and must outlive the
// scope.
struct ProgressScope {
    const Progress& p;
    ProgressScope(const Progress& progress, int total) : p(progress) {
        if (p.start)
            p.start(total);
    }
    ~ProgressScope() {
        if (p.end)
            p.end();
    }
};

} // namespace

void setAllocator(Allocator allocator) {
    allocatorSlot() = std::move(allocator);
}

void* allocate(size_t bytes) {
    const Allocator& a = allocatorSlot();
    return a ? a(bytes) : std::malloc(bytes);
}

void doubleLine(const int8_t* in, int n, int8_t* out) {
    if (n <= 0)
        return;
    for (int i = 0; i < n; ++i)
        out[2 * i] = in[i];
    for (int i = 0; i + 1 < n; ++i)
        out[2 * i + 1] = int8_t((int(in[i]) + int(in[i + 1])) / 2);
    // The last sample has no right neighbour, so it is repeated: 4, 7 gives 4, 5, 7, 7.
    out[2 * n - 1] = out[2 * n - 2];
}

void halveLine(const int8_t* in, int n, int8_t* out) {
    for (int i = 0; i < n / 2; ++i)
        out[i] = int8_t((int(in[2 * i]) + int(in[2 * i + 1])) / 2);
}

bool doubleRate(Samples& s) {
    if (!s.data || s.samples <= 0 || s.ascans <= 0)
        return false;
    const size_t n = size_t(s.samples);
    auto* out = static_cast<int8_t*>(allocate(2 * n * size_t(s.ascans)));
    if (!out)
        return false;
    for (int a = 0; a < s.ascans; ++a)
        doubleLine(s.data + size_t(a) * n, s.samples, out + size_t(a) * 2 * n);
    // s owns its data, which std::free must be able to release. Pointers taken from s.data before
    // this call are invalid afterwards.
    std::free(s.data);
    s.data = out;
    s.samples *= 2;
    s.freq *= 2.0f;
    return true;
}

bool halveRate(Samples& s) {
    if (!s.data || s.samples < 2 || s.ascans <= 0)
        return false;
    const size_t n = size_t(s.samples), half = n / 2;
    auto* out = static_cast<int8_t*>(allocate(half * size_t(s.ascans)));
    if (!out)
        return false;
    // The input stride stays n even when n is odd, while the output stride is n / 2: of 7 samples
    // the seventh is skipped and 3 remain.
    for (int a = 0; a < s.ascans; ++a)
        halveLine(s.data + size_t(a) * n, s.samples, out + size_t(a) * half);
    std::free(s.data);
    s.data = out;
    s.samples = int(half);
    s.freq *= 0.5f;
    return true;
}

void shiftSamples(const int8_t* in, int n, int lag, int8_t* out) {
    auto at = [&](int j) { return (j + lag >= 0 && j + lag < n) ? in[j + lag] : int8_t(0); };
    // In place, the walk must not read a sample it has already overwritten. A negative lag reads
    // from lower indices and so runs from the end down; a positive one runs from the start up.
    if (lag < 0) {
        for (int j = n - 1; j >= 0; --j)
            out[j] = at(j);
    } else if (lag > 0) {
        for (int j = 0; j < n; ++j)
            out[j] = at(j);
    } else if (in != out) {
        std::memcpy(out, in, size_t(n));
    }
}

void shiftLine(Samples& s, int lag, int a, const int8_t* source) {
    if (!s.data || a < 0 || a >= s.ascans)
        return;
    const size_t offset = size_t(a) * size_t(s.samples);
    shiftSamples((source ? source : s.data) + offset, s.samples, lag, s.data + offset);
}

void averageLines(const Samples& s, const WinRect& r, int8_t* out) {
    const int width = r.Width();
    if (width <= 0)
        return;
    for (int row = r.top; row < r.bottom; ++row) {
        int64_t sum = 0;
        for (int a = r.left; a < r.right; ++a)
            sum += s.data[size_t(a) * size_t(s.samples) + size_t(row)];
        out[row - r.top] = clampSample(int(sum / width));
    }
}

WinRect clampToBuffer(const WinRect& r, const Samples& s) {
    WinRect c = r;
    // Ordering comes first so that a rectangle drawn backwards keeps its area. Right and bottom
    // are exclusive and may equal the counts: A-scans 500 to 600 in a buffer of 400 become 400 to
    // 400, which is empty.
    c.NormalizeRect();
    c.left = std::clamp<LONG>(c.left, 0, s.ascans);
    c.right = std::clamp<LONG>(c.right, 0, s.ascans);
    c.top = std::clamp<LONG>(c.top, 0, s.samples);
    c.bottom = std::clamp<LONG>(c.bottom, 0, s.samples);
    return c;
}

int8_t roundSample(float value) {
    // The limits are tested on the float, because converting an out-of-range float to an 8-bit
    // integer is undefined.
    const float r = std::round(value);
    if (r >= 127.0f)
        return 127;
    if (r <= -128.0f)
        return -128;
    return int8_t(r);
}

bool straighten(Samples& s, int doublings, WinRect training, WinRect effect, const Progress& progress) {
    Frame f(s, doublings, training, effect);
    ProgressScope scope(progress, 2 * f.doublings + f.r2.Width());
    if (const std::optional<bool> done = f.prepare())
        return *done;
    f.buildReference([](int v) { return v; });
    const int L = f.u1.Height();
    // K counts the positions at which all L reference rows fit into the effect rows: 100 effect
    // rows and 30 training rows give 71.
    const int K = f.u2.Height() - L + 1;
    const int up = s.samples << f.doublings;
    const int8_t* ref = f.reference.get();
    f.run(progress, 0, s.samples, [&](int8_t* line, int) {
        int best = 0;
        int64_t bestScore = -1000000000;
        for (int k = 0; k < K; ++k) {
            const int8_t* x = line + f.u2.top + k;
            // Blocks of products summed in 32 bits (at most 2^16 x 2^14 each) and the blocks in 64.
            int64_t score = 0;
            for (int from = 0; from < L; from += 65536) {
                const int to = std::min(L, from + 65536);
                int32_t part = 0;
                for (int i = from; i < to; ++i)
                    part += int32_t(x[i]) * int32_t(ref[i]);
                score += part;
            }
            if (score > bestScore) {
                bestScore = score;
                best = k;
            }
        }
        // Moves the best match onto the training rows. With u1.top 40, u2.top 30 and best 15 the
        // match begins at row 45, so the lag is 5 and row 40 takes the sample of row 45.
        shiftSamples(line, up, best + f.u2.top - f.u1.top, line);
    });
    return true;
}

bool removeStraight(Samples& s, int doublings, WinRect training, WinRect effect, const Progress& progress) {
    Frame f(s, doublings, training, effect);
    ProgressScope scope(progress, 2 * f.doublings + f.r2.Width());
    if (const std::optional<bool> done = f.prepare())
        return *done;
    f.buildReference([](int v) { return v; });
    const int8_t* ref = f.reference.get();
    // The training rows decide what is written back; the effect area supplies the A-scans, though
    // its rows must not be empty either.
    f.run(progress, f.r1.top, f.r1.bottom, [&](int8_t* line, int) {
        for (int row = f.u1.top; row < f.u1.bottom; ++row)
            line[row] = clampSample(int(line[row]) - int(ref[row - f.u1.top]));
    });
    return true;
}

bool normalise(Samples& s, int doublings, WinRect training, WinRect effect, int mode, int16_t threshold,
               int* unmatched, const Progress& progress) {
    if (unmatched)
        *unmatched = 0;
    Frame f(s, doublings, training, effect);
    ProgressScope scope(progress, 2 * f.doublings + f.r2.Width());
    if (const std::optional<bool> done = f.prepare())
        return *done;
    // The reference and the effect A-scans are measured through the same g, so that their levels
    // compare. A negative sample counts as 0 in mode 1, a positive one as 0 in mode 2.
    auto g = [mode](int v) {
        switch (mode) {
        case 1:
            return std::max(v, 0);
        case 2:
            return v < 0 ? -v : 0;
        case 3:
            return std::abs(v);
        default:
            return v;
        }
    };
    f.buildReference(g);
    const int L = f.u1.Height();
    // The reference level: the profile's peak, or in the average mode its mean over the rows.
    int refLevel = 0;
    if (mode == 0) {
        int64_t sum = 0;
        for (int i = 0; i < L; ++i)
            sum += f.reference[size_t(i)];
        refLevel = int(sum / L);
    } else {
        for (int i = 0; i < L; ++i)
            refLevel = std::max(refLevel, int(f.reference[size_t(i)]));
    }
    std::atomic<int> missed{0};
    f.run(progress, f.r2.top, f.r2.bottom, [&](int8_t* line, int) {
        // The level is taken over the training rows, the same rows as the reference, while the
        // scaling further down covers the effect rows.
        int level = 0;
        if (mode == 0) {
            int64_t sum = 0;
            for (int row = f.u1.top; row < f.u1.bottom; ++row)
                sum += line[row];
            level = int(sum / L);
        } else {
            for (int row = f.u1.top; row < f.u1.bottom; ++row)
                level = std::max(level, g(line[row]));
        }
        // A reference equal to the threshold passes, a level equal to it does not. With a
        // threshold of 0 or more the divisor below is therefore positive.
        if (refLevel < threshold || level <= threshold) {
            ++missed;
            return;
        }
        // A reference level of 80 against a level of 40 gives 2, so 50 becomes 100 and -70 is
        // limited to -128.
        const float factor = float(double(refLevel) / double(level));
        for (int row = f.u2.top; row < f.u2.bottom; ++row)
            line[row] = roundSample(float(line[row]) * factor);
    });
    if (unmatched)
        *unmatched = missed.load();
    return true;
}

int findSignalOnset(const Samples& s, int pulseWidth, bool lateral) {
    const int N = s.samples, M = s.ascans;
    if (!s.data || N <= 0 || M <= 0)
        return -1;
    // A pulse of 250 ns gives f0 = 2 MHz; at 100 MHz sampling P is then 50 samples and W is 75
    // made even, 74. The floor of 4 for P keeps W at 6 or more.
    const float pw = pulseWidth != 0 ? float(pulseWidth) : 250.0f;
    const float f0 = 1000.0f / (2.0f * pw);
    int P = int(s.freq / f0);
    if (P <= 4)
        P = 4;
    const int W = (P / 2 + P) & ~1;

    std::vector<int64_t> sums(size_t(N), 0);
    for (int a = 0; a < M; ++a) {
        const int8_t* line = s.data + size_t(a) * size_t(N);
        for (int i = 0; i < N; ++i)
            sums[size_t(i)] += line[i];
    }
    std::vector<int> mean(static_cast<size_t>(N), 0);
    int64_t total = 0;
    for (int i = 0; i < N; ++i) {
        mean[size_t(i)] = int(sums[size_t(i)] / M);
        total += mean[size_t(i)];
    }
    const int dc = int(total / N);
    // A constant offset would lift the rectified envelope and pass for signal, so it is removed
    // unless it is within 1 of zero.
    if (std::abs(dc) > 1)
        for (int& v : mean)
            v = std::clamp(v - dc, -127, 127);

    std::vector<int> env(size_t(N), 0);
    // env is the mean magnitude over W rows around i. Rows too close to either end for a whole
    // window stay 0.
    for (int i = W / 2; i <= N - W / 2 - 1; ++i) {
        int64_t sum = 0;
        for (int k = 0; k < W; ++k) {
            const int idx = i - W / 2 + k;
            if (idx < 0 || idx >= N)
                continue;
            const int v = mean[size_t(idx)];
            sum += v == -128 ? 127 : std::abs(v);
        }
        env[size_t(i)] = int(sum / W);
    }

    int lateralOnset = -1;
    // A signal needs W consecutive rows at 5 or more. The result is the row before the first of
    // them: with W = 74 and the envelope reaching 5 at row 100, the run is complete at row 173 and
    // 99 is returned.
    for (int i = W, run = 0; i < N; ++i) {
        if (env[size_t(i)] < 5) {
            run = 0;
            continue;
        }
        if (++run == W) {
            lateralOnset = i - run;
            break;
        }
    }
    if (lateral)
        return lateralOnset;

    int backWall = -1;
    int level = 60, peak = 0;
    // The thresholds fall from 55 in steps of 5, so a strong echo is found before a weak one.
    while (level >= 1 && backWall < 0) {
        level -= 5;
        int run = 0;
        // Starting 2 * W after the lateral onset keeps the beginning of that wave out of the
        // search; without an onset the start is row 2 * W - 1.
        for (int i = std::max(0, lateralOnset + 2 * W); i < N; ++i) {
            if (env[size_t(i)] < level) {
                run = 0;
                peak = 0;
                continue;
            }
            peak = std::max(peak, env[size_t(i)]);
            // This run may grow past its minimum length until its peak reaches twice the level; i
            // - run still gives the row before its start.
            if (++run >= 2 * W && peak >= 2 * level) {
                backWall = i - run;
                break;
            }
        }
    }
    return backWall;
}

} // namespace tofdproc
