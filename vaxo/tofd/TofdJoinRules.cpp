/*
 * Joins one TOFD record onto another at a pair of datum cells, and works out where a scan is cut
 * into segments. JoinBuffers clamps both datums, lets JoinedSize derive the size and row offsets,
 * and copies into a fresh zeroed buffer. It then rewrites A's times, gate, depths and scan range.
 * SegmentEnd is called segment by segment, the caller passing in where the current one starts.
 */
#include "TofdJoinRules.h"

#include "TofdProcessRules.h"

#include "outside/corvat/CUTScanAxis.h"
#include "outside/corvat/CUTTofd.h"
#include "outside/corvat/UTFn7.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace tofdjoin {

QPoint ClampDatum(const CUTTofd& record, QPoint cell) {
    const int x = std::clamp(cell.x(), 0, std::max(0, record.m_NumAscans - 1));
    const int y = std::clamp(cell.y(), 0, std::max(0, record.m_NumSamples - 1));
    return QPoint(x, y);
}

// At most one offset is non-zero. With datum rows 10 in A and 30 in B, offA is 20 and offB 0, so
// both datums land on row 30.
JoinSize JoinedSize(const CUTTofd& a, const CUTTofd& b, QPoint datumA, QPoint datumB) {
    JoinSize s;
    s.offA = std::max(0, datumB.y() - datumA.y());
    s.offB = std::max(0, datumA.y() - datumB.y());
    s.samples = std::max<int64_t>(int64_t(a.m_NumSamples) + s.offA, int64_t(b.m_NumSamples) + s.offB);
    s.ascans = int64_t(datumA.x()) + 1 + int64_t(b.m_NumAscans) - datumB.x();
    return s;
}

JoinResult JoinBuffers(CUTTofd& a, const CUTTofd& b, QPoint datumA, QPoint datumB, UTFn7* channelA,
                       CUTScanAxis* fastAxisA) {
    if (!a.m_pData || !b.m_pData || a.m_NumAscans <= 0 || b.m_NumAscans <= 0 || a.m_NumSamples <= 0 ||
        b.m_NumSamples <= 0)
        return JoinResult::NoScan;
    datumA = ClampDatum(a, datumA);
    datumB = ClampDatum(b, datumB);
    const JoinSize s = JoinedSize(a, b, datumA, datumB);
    // Tested while still 64-bit, because the narrowing to int below relies on this limit.
    if (s.samples * s.ascans > kUTMaxTofdSamples)
        return JoinResult::TooLarge;
    const int M = int(s.samples), N = int(s.ascans);
    auto* data = static_cast<int8_t*>(tofdproc::allocate(size_t(M) * size_t(N)));
    if (!data)
        return JoinResult::OutOfMemory;
    std::memset(data, 0, size_t(M) * size_t(N));
    const int nA = a.m_NumSamples, nB = b.m_NumSamples;
    for (int i = 0; i <= datumA.x(); ++i)
        std::memcpy(data + int64_t(i) * M + s.offA, a.m_pData + int64_t(i) * nA, size_t(nA));
    // B continues in the column right after A's datum, so A's later A-scans and B's earlier ones
    // are dropped.
    int out = datumA.x() + 1;
    for (int i = datumB.x(); i < b.m_NumAscans; ++i, ++out)
        std::memcpy(data + int64_t(out) * M + s.offB, b.m_pData + int64_t(i) * nB, size_t(nB));

    const float freq = a.m_DigFreq;
    if (freq > 0.0f)
        a.m_FirstSampleTime -= float(s.offA) / freq;
    if (CUTGate* gate = channelA ? channelA->GetGate(1) : nullptr) {
        gate->SetGateStart(gate->GetGateStart() - gate->ClkToUnit(float(s.offA), FALSE));
        gate->SetGateWidth(gate->ClkToUnit(float(M), FALSE));
    }
    // Extrapolates at the old depth per row, so nA must still be A's old count: 0 to 50 mm over
    // 100 rows, with offA 20 and M 150, becomes -10 to 65 mm.
    if (a.m_ProcessFlags & (TOFD_LINEAR | TOFD_DEPTH_KNOWN)) {
        const float d0 = a.m_DepthStart, d1 = a.m_DepthEnd;
        a.m_DepthStart = d0 - (d1 - d0) * float(s.offA) / float(nA);
        a.m_DepthEnd = d0 + (d1 - d0) * float(M - s.offA) / float(nA);
    }
    a.m_ScanEnd = a.m_ScanStep * float(N) + a.m_ScanStart;
    a.m_ScanStep = (a.m_ScanEnd - a.m_ScanStart) / float(N);
    if (fastAxisA) {
        fastAxisA->SetNumBins(N);
        fastAxisA->SetEnd(a.m_ScanEnd);
    }
    std::free(a.m_pData);
    a.m_pData = data;
    a.m_NumSamples = M;
    a.m_NumAscans = N;
    return JoinResult::Joined;
}

int SegmentCount(int count, int n) {
    return std::max(1, std::min(count, n));
}

int SegmentEnd(bool distance, int k, int count, int n, int segmentStart, float step, float start, float size) {
    int end;
    if (!distance) {
        const uint64_t parts = uint64_t(SegmentCount(count, n));
        // Multiplying before dividing spreads the remainder: 10 A-scans in 3 parts end at 3, 6 and
        // 10.
        end = int((uint64_t(k) + 1) * uint64_t(n) / parts);
    } else {
        const double from = double(step) * segmentStart + start;
        // Starting one past the segment's first A-scan guarantees progress even when size is zero.
        // The loop can stop at n + 1, which the final min cuts back.
        end = segmentStart + 1;
        while (end <= n && std::fabs(double(step) * end + start - from) < double(size))
            ++end;
    }
    return std::min(end, n);
}

} // namespace tofdjoin
