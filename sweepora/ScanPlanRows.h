#pragma once
// The rows of a scan-plan CSV file: line n of the file is row n. Per-channel rows hold one element per
// channel, per-axis rows one per axis, the other rows element 0. Values are in SI units: metres,
// seconds and hertz where the set-up keeps millimetres, microseconds and megahertz.
#include <cstdint>

namespace scanplan {

constexpr int kHeader = 0;   // "UTCSVHDR", quoted
constexpr int kVersion = 1;  // 0
constexpr int kTen = 2;      // 10
constexpr int kDataRow = 4;  // the row holding the A-scan count, empty without scan data
constexpr int kChannels = 9; // number of channels

// Per channel.
constexpr int kTxProbeId = 10;
constexpr int kRxProbeId = 11;
constexpr int kGain = 12;
constexpr int kPulseWidth = 13; // s
constexpr int kVoltage = 14;    // read from element 0 only: the system voltage
constexpr int kDigFreq = 15;    // Hz
constexpr int kAverages = 16;
constexpr int kVelocity = 17;
constexpr int kPrf = 18;       // read from element 0 only: the system repetition frequency
constexpr int kShoeDelay = 19; // s
constexpr int kHighPass = 20;  // Hz
constexpr int kLowPass = 21;   // Hz
constexpr int kRectifyType = 22;
constexpr int kRectFreq = 23; // as the set-up keeps it
constexpr int kGateUnits = 24;
constexpr int kGateStart = 25; // gate 1, scaled by gateScale
constexpr int kGateWidth = 26;
constexpr int kGateThreshold = 27;
constexpr int kGateDisplayMode = 28;
constexpr int kTxOffsetX = 29; // m
constexpr int kRxOffsetX = 30;
constexpr int kTxOffsetY = 31;
constexpr int kRxOffsetY = 32;
constexpr int kTxAngle = 33;
constexpr int kRxAngle = 34;
constexpr int kTxProbeType = 35;
constexpr int kRxProbeType = 36;

// Report texts, quoted: row and place in the report record.
struct ReportRow {
    int row;
    int place;
};
constexpr ReportRow kReportRows[] = {{39, 20}, {40, 7},  {41, 5},  {42, 13}, {43, 10}, {44, 25},
                                     {45, 14}, {46, 9},  {47, 24}, {48, 8},  {49, 15}, {50, 18},
                                     {51, 11}, {52, 17}, {53, 23}, {54, 22}, {55, 21}, {56, 3},
                                     {57, 4},  {58, 19}, {59, 6},  {60, 12}};

// Manipulator, per axis.
constexpr int kManipAxes = 69;
constexpr int kAxisUnits = 70; // axis units - 3
constexpr int kAxisEncoder = 71;
constexpr int kAxisName = 72; // quoted
constexpr int kAxisCalibCounts = 73;
constexpr int kAxisCalibDistance = 74; // scaled by axisScale
constexpr int kAxisDifferential = 75;
constexpr int kAxisReversed = 76;
constexpr int kAxisNegative = 77; // 1 when the direction is negative
constexpr int kAxisDrive = 78;

// Scan axes, per axis, scaled by the axisScale of the manipulator axis they name.
constexpr int kScanAxes = 89;
constexpr int kScanStart = 90;
constexpr int kScanEnd = 91;
constexpr int kScanStep = 92;
constexpr int kScanManipAxis = 93;

constexpr int kThickness = 94; // m
constexpr int kLastSettingsRow = kThickness;

// Scan data as the writer places it: the tag, the A-scan count, the samples per A-scan, then one row
// per A-scan. A reader finds the count at the row that row 4 names, the tag just above it.
constexpr int kScanTag = 199; // "SCANDATA", quoted
constexpr int kAscanCount = 200;
constexpr int kFirstAscan = 202;
constexpr int kMaxCount = 65535; // most A-scans, and most samples per A-scan

// Gate positions in the file per gate unit of the channel: metres (distance units) or seconds.
constexpr double gateScale(int units) {
    return units != 0 ? 1000.0 : 1000000.0;
}
// Axis distances in the file: metres for an axis in millimetres, else as they stand.
constexpr double axisScale(int axisUnits) {
    return axisUnits == 3 ? 1000.0 : 1.0;
}

// A sample in the file is a percentage of full scale: 127 is 100, -128 is -100.
double percentOfSample(int8_t sample);
// The sample of a percentage, rounded to the nearest (exact halves toward zero) and clamped, so that
// every sample read back from its written text is the sample written.
int8_t sampleOfPercent(double percent);

} // namespace scanplan
