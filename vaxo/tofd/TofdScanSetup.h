#pragma once
// The arithmetic and the refusals of a TOFD scan start: the fast axis and its manipulator axis,
// the A-scan count M and samples per A-scan N (their product in 64 bits), the scan-axis index for
// the position check, the encoder preset and motor target, and the fill of the TOFD record. Kept
// apart from the view so it is testable without a window or hardware.
#include "outside/corvat/UTTypes.h"
#include "platform/WinTypes.h"

#include <QString>

#include <cstdint>

class CUTContext;
class CUTTofd;
class UTFn7;

namespace tofdscan {

// The A-scans of a scan axis: floor((end - start) / step) in single precision, truncated to an int;
// 0 for a step of 0 and a range that is not a finite number of steps that fits in an int.
int CountAscans(float start, float end, float step);

// What a scan start takes from the context.
struct TofdScanPlan {
    int scanAxis = -1;        // scan-axis index of the fast axis (the position check takes it)
    int manipAxis = -1;       // manipulator axis number that drives it
    int driveType = 0;        // of the manipulator axis (0 motorised, 4 simulated)
    int encoder = 0;          // the manipulator axis's encoder
    float start = 0.0f;       // mm
    float step = 0.0f;        // mm
    float end = 0.0f;         // start + step x M: a whole number of steps
    float countsPerMm = 0.0f; // RealToQp (1.0)
    LONG presetCounts = 0;    // the scan start in counts (the encoder preset)
    LONG motorTarget = 0;     // counts of the end plus one step (the motor drives one step beyond)
    int numAscans = 0;        // M
    int numSamples = 0;       // N, samples of gate 1
    int64_t sampleBytes = 0;  // N x M

    bool IsMotorised() const { return driveType == DRIVE_MOTOR; }
    bool IsSimulated() const { return driveType == DRIVE_SIMULATE; }
};

// Why a start is refused (kOk: it may go on).
enum PlanResult {
    kOk = 0,
    kNoChannel,      // the view's channel does not exist
    kNoFastAxis,     // the fast axis does not exist
    kNoManipAxis,    // the fast axis names no manipulator axis
    kZeroStep,       // the scan step is 0
    kNoAscans,       // the scan range gives no A-scan
    kNoSamples,      // gate 1 gives no sample
    kTooLarge,       // N x M is beyond what a record holds
    kAxisOutOfRange, // the scan start or end in counts does not fit in 32 bits
    kGateOutOfRange, // gate 1 in samples does not fit in 32 bits
};

// Takes the fast axis, its manipulator axis, M and N from the context and the channel (gate 1).
// channel may be null (kNoChannel).
PlanResult MakePlan(CUTContext& context, const UTFn7* channel, TofdScanPlan& plan);
// The message shown for a refusal (empty for kOk and kNoChannel, which the start reports without one);
// with the plan, a scan too large names its size and the limit.
QString PlanMessage(PlanResult result, const TofdScanPlan* plan = nullptr);

// Sets the fast axis's end to the plan's end (a whole number of steps) and its bin count to M.
void ApplyToAxis(CUTContext& context, const TofdScanPlan& plan);

// The record of a new scan: scan start, step and end, M and N, digitiser frequency, first-sample
// time (gate 1 start), velocity, probe centre separation |2 x transmitter x offset|, thickness of the
// geometry; processing flags, lateral-wave, back-wall and probe-delay times and the depth range 0.
// The sample buffer is not touched.
void FillRecord(CUTTofd& record, const TofdScanPlan& plan, const UTFn7& channel, CUTContext& context);

// The message of a failed hardware set-up: "%s (%d)" with the hardware's text and the low 16 bits of
// its error code, or "Hardware Setup error code: %d" without a text; empty when the code is 0 (the
// scan then carries on).
QString HardwareErrorMessage(int error, const char* text);

// Disables the live A-scan gate (gate -3) of every channel, so that the hardware delivers no display
// A-scans during the scan (used while the live A-scan bar is hidden).
void DisableLiveAscanGates(CUTContext& context);

} // namespace tofdscan
