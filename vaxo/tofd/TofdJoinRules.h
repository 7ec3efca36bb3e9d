#pragma once
// Pure rules of joining two TOFD scans and of splitting one into segments, kept apart from the views
// and dialogs so they are testable without a window.
#include "platform/WinRect.h"
#include "platform/WinTypes.h"

#include <cstdint>

class CUTScanAxis;
class CUTTofd;
class UTFn7;

namespace tofdjoin {

enum class JoinResult { Joined, OutOfMemory, TooLarge, NoScan };

// The size of the joined scan: samples per A-scan and A-scans, in 64 bits.
struct JoinSize {
    int64_t samples = 0;
    int64_t ascans = 0;
    int offA = 0;
    int offB = 0;
};

// A datum cell (column = A-scan, row = sample) limited to a record's A-scans and samples.
QPoint ClampDatum(const CUTTofd& record, QPoint cell);
// The joined size for datum cells a (in A) and b (in B), both already clamped.
JoinSize JoinedSize(const CUTTofd& a, const CUTTofd& b, QPoint datumA, QPoint datumB);

// Merges B onto A with the datum rows aligned: A's A-scans 0 ... datumA.x, then B's from datumB.x on,
// each shifted down by its row offset, rows not covered zero. A then holds the joined buffer; its
// first-sample time moves earlier by A's offset, gate 1 of channelA (when given) moves and widens as
// a partial save moves it, the depth range is remapped when known (flag 0x2 or 0x100), and the fast
// axis (when given) takes the new A-scan count and scan end. Nothing changes unless Joined.
JoinResult JoinBuffers(CUTTofd& a, const CUTTofd& b, QPoint datumA, QPoint datumB, UTFn7* channelA,
                       CUTScanAxis* fastAxisA);

// The A-scan after the last of segment k (0-based) of a scan of n A-scans. Segments mode
// (distance false): count segments, at most n (so none is empty). Distance mode: the first A-scan at
// least size mm from the segment's first one (scan position step x i + start), n at most.
int SegmentEnd(bool distance, int k, int count, int n, int segmentStart, float step, float start, float size);
// The number of segments a Segments-mode split writes.
int SegmentCount(int count, int n);

} // namespace tofdjoin
