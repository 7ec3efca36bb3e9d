#pragma once
// The TOFD scan page's rules, apart from its window: the end field as stop position or length, the
// stored step signs, the very-long-scan check, the drive type a save stores, Reverse and the encoder
// direction shown by Invert.
#include "platform/WinTypes.h"

namespace TofdScanRules {

// End modes of the page.
constexpr int EndStop = 0;
constexpr int EndLength = 1;
// Scan modes of the page.
constexpr int ModeEncoder = 0;
constexpr int ModeFreeRun = 1;
// Drive types of a manipulator axis.
constexpr int DriveMotorised = 0;
constexpr int DriveEncoder = 1;
constexpr int DriveFreeRunning = 4;
// States of the Invert box.
constexpr int InvertClear = 0;
constexpr int InvertChecked = 1;
constexpr int InvertIndeterminate = 2;
// Scans longer than this (mm) are warned about.
constexpr float kVeryLongScan = 25000.0f;

// What the end field shows for an axis from start to end.
float endField(int endMode, float start, float end);
// The end an end field stands for.
float endFromField(int endMode, float start, float field);
// The end field after switching the end mode (from is the mode left); unchanged when the modes agree.
float switchEndField(int from, int to, float start, float field);

// The scan axis's stored step: the typed (positive) step, negated when start lies above end.
float storedScanStep(float typed, float start, float end);
// The index axis keeps the typed sign relative to the start -> end direction: the stored step is the
// typed value negated when start lies above end, and it is shown back by the same rule.
float storedIndexStep(float typed, float start, float end);
float shownIndexStep(float stored, float start, float end);

// TRUE when the stretch from start to end (single precision) is longer than 25000 mm.
BOOL IsVeryLong(float start, float end);

// The motorised flag after the page saw an axis of that drive type: once set it stays set.
BOOL motorisedAfter(BOOL motorised, int driveType);
// The drive type a save stores: free-running in free-run mode, else motorised for an axis that was
// ever seen motorised, else encoder.
int driveTypeToStore(int scanMode, BOOL motorised);
// The scan mode a load shows for an axis of that drive type.
int scanModeFor(int driveType);

// Reverse: the start and end field that run over the same stretch the other way.
struct StartAndField {
    float start;
    float field;
};
StartAndField reversed(int endMode, float start, float field);

// The direction Invert gives an axis: 1 when it was negative, else -1.
int invertedDirection(int direction);
// The Invert box's state for an axis with that direction, or for no axis.
int invertState(BOOL hasAxis, int direction);

} // namespace TofdScanRules
