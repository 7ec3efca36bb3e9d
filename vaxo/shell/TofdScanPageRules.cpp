/*
 * Computes the page's end fields, signed steps, drive types and directions purely from the
 * arguments, keeping no state between calls; the end mode decides whether a field is read as a
 * position or as a distance from start.
 */
#include "shell/TofdScanPageRules.h"

#include <cmath>

namespace TofdScanRules {

float endField(int endMode, float start, float end) {
    return endMode == EndLength ? end - start : end;
}

float endFromField(int endMode, float start, float field) {
    return endMode == EndLength ? start + field : field;
}

float switchEndField(int from, int to, float start, float field) {
    if (from == to)
        return field;
    // Start 100 with stop 250 becomes length 150, and length 150 becomes stop 250 again.
    return to == EndLength ? field - start : start + field;
}

float storedScanStep(float typed, float start, float end) {
    return start > end ? -typed : typed;
}

float storedIndexStep(float typed, float start, float end) {
    return start > end ? -typed : typed;
}

float shownIndexStep(float stored, float start, float end) {
    return start > end ? -stored : stored;
}

BOOL IsVeryLong(float start, float end) {
    return std::fabs(end - start) > kVeryLongScan ? TRUE : FALSE;
}

BOOL motorisedAfter(BOOL motorised, int driveType) {
    return (motorised || driveType == DriveMotorised) ? TRUE : FALSE;
}

int driveTypeToStore(int scanMode, BOOL motorised) {
    if (scanMode == ModeFreeRun)
        return DriveFreeRunning;
    return motorised ? DriveMotorised : DriveEncoder;
}

int scanModeFor(int driveType) {
    return driveType == DriveFreeRunning ? ModeFreeRun : ModeEncoder;
}

StartAndField reversed(int endMode, float start, float field) {
    // In length mode start 100 and length 50 become start 150 and length -50, which ends at 100.
    if (endMode == EndLength)
        return {start + field, -field};
    return {field, start};
}

int invertedDirection(int direction) {
    // Zero counts as positive, as it does in invertState, so it turns to -1.
    return direction < 0 ? 1 : -1;
}

int invertState(BOOL hasAxis, int direction) {
    if (!hasAxis)
        return InvertIndeterminate;
    return direction >= 0 ? InvertChecked : InvertClear;
}

} // namespace TofdScanRules
