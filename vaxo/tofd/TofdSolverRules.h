#pragma once
// The TOFD timing parameters and the depth of a reflector: any two of the lateral-wave time, the
// back-wall time, the probe delay and the compression velocity give the other two through the probe
// centre separation and the material thickness of the record. Pure rules on a record, single precision
// throughout, so the solver dialog, the cursors and the processing tools agree.
#include "platform/WinTypes.h"

#include <cstdint>

class CUTTofd;

namespace tofdsolve {

// String-table ids of the solver's errors.
constexpr UINT IDS_INSUFFICIENT = 62487;
constexpr UINT IDS_BACKWALL_ORDER = 62488;
constexpr UINT IDS_LATERAL_ORDER = 62489;

// Mask bits of the parameters given (non-zero in the record).
enum : uint8_t { GivenLateral = 1, GivenBackwall = 2, GivenVelocity = 4, GivenDelay = 8 };

// Each solver writes its result into the record; the error's string id, or 0.
UINT solveVelocity(CUTTofd& t);
UINT solveProbeDelay(CUTTofd& t);
UINT solveLateralTime(CUTTofd& t);
UINT solveBackwallTime(CUTTofd& t);
// The mask of the given parameters (into mask when not null), then the solvers for that mask and the
// order check of the times; the first error's string id, or 0.
UINT solve(CUTTofd& t, uint8_t* mask = nullptr);

// Depth in mm of a sample row: the sound path (row / f + first-sample time - probe delay) x v against
// the probe separation; 0 for f = 0 and for a path not longer than the separation.
float timeToDepth(const CUTTofd& t, int sample);

} // namespace tofdsolve

// Depth in mm of a reflector whose diffraction arrives at time (µs): 0 for a null record and for a
// sound path not longer than the probe separation (also a time before the probe delay).
float TofdTimeToDepth(const CUTTofd* t, float time);
