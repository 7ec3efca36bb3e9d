/*
 * Resamples a TOFD record from equal time steps to equal depth steps. lateralSample finds the
 * starting sample, then linearise tabulates the depth of each sample down to the cut-off, converts
 * depths to output rows and stretches each A-scan by that one table. The record is touched only
 * after the new buffer is complete.
 */
#include "TofdLinearRules.h"

#include "TofdSolverRules.h"

#include "outside/corvat/CUTTofd.h"

#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

namespace tofdlinear {

int lateralSample(const CUTTofd& t) {
    const float v = t.m_Velocity;
    if (v == 0.0f)
        return 0;
    const float h = t.m_ProbeSeparation / 2000.0f;
    const float tL = 2.0f * h / v;
    const float D = t.m_ProbeDelay / 1e6f, t0 = t.m_FirstSampleTime / 1e6f;
    const float delta = (t0 <= D + tL) ? D + tL - t0 : 0.0f;
    // Adding 0.5 rounds to the nearest sample: 60 mm separation at 6000 m/s takes 10 µs, so with
    // no delay, a first sample at 5 µs and 100 MHz the result is 500.
    const float s = t.m_DigFreq * 1e6f * delta + 0.5f;
    if (!std::isfinite(s) || s >= float(INT_MAX))
        return -1;
    return int(s);
}

bool linearise(CUTTofd& t, int cutoff, const std::function<void()>& step) {
    const int N = t.m_NumSamples, M = t.m_NumAscans;
    if (!t.m_pData || N < 1 || M < 1 || t.m_DigFreq == 0.0f)
        return false;
    const int s0 = lateralSample(t);
    if (s0 < 0 || s0 >= N || cutoff < 0 || cutoff >= N || cutoff <= s0)
        return false;
    const int n = cutoff - s0;
    std::vector<float> z, idx;
    try {
        z.resize(size_t(n) + 1);
        idx.resize(size_t(n) + 1);
    } catch (const std::bad_alloc&) {
        return false;
    }
    for (int i = 0; i <= n; ++i)
        z[size_t(i)] = tofdsolve::timeToDepth(t, s0 + i);
    // The depth step at the cut-off becomes the row height. The negated comparison also rejects
    // NaN.
    const float last = z[size_t(n)] - z[size_t(n) - 1];
    if (!(last > 0.0f) || !std::isfinite(last))
        return false;
    const float k = 1.0f / last;
    for (int i = 0; i <= n; ++i)
        idx[size_t(i)] = std::trunc(z[size_t(i)] * k + 0.5f);
    const double rows = 1.0 + double(idx[size_t(n)]);
    if (!std::isfinite(rows) || rows < 1.0 || rows > double(INT_MAX))
        return false;
    const int out = int(rows);
    const size_t bytes = size_t(M) * size_t(out);
    if (bytes / size_t(M) != size_t(out))
        return false;
    auto* buffer = static_cast<int8_t*>(std::malloc(bytes));
    if (!buffer)
        return false;
    for (int a = 0; a < M; ++a) {
        const int8_t* in = t.m_pData + size_t(a) * size_t(N);
        int8_t* o = buffer + size_t(a) * size_t(out);
        int p = 0;
        for (int i = 1; i <= n; ++i) {
            const int8_t v = in[s0 + i - 1];
            // Two samples rounding to the same row: the later one overwrites it. Otherwise the
            // sample fills the rows up to the next index, so indices 0 and 3 put it in rows 0 to
            // 2.
            if (idx[size_t(i)] == idx[size_t(i) - 1]) {
                if (p > 0)
                    o[p - 1] = v;
            } else {
                while (p < out && float(p) < idx[size_t(i)])
                    o[p++] = v;
            }
        }
        // The last row (and any the table left) is the cut-off sample itself.
        for (; p < out; ++p)
            o[p] = in[cutoff];
        if (step)
            step();
    }
    std::free(t.m_pData);
    t.m_pData = buffer;
    t.m_NumSamples = out;
    t.m_DepthStart = 0.0f;
    // Taken from the rounded row index, so the range stays a whole number of row heights.
    t.m_DepthEnd = idx[size_t(n)] / k;
    return true;
}

} // namespace tofdlinear
