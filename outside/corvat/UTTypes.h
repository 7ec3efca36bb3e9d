#pragma once
// Numbers shared by the inspection data model and its callers: techniques, units and gate kinds.
// The values are fixed by the settings and scan files and by the pages that offer them.
#include "platform/WinTypes.h"

enum UTTechniqueType : int32_t {
    UT_TOFD = 0,               // single-channel (two-probe) TOFD
    UT_PULSE_ECHO = 1,         // pulse-echo scan
    UT_TOFD_MULTI = 2,         // multi-channel TOFD
    UT_CORR_MULTI_ENC = 3,     // multi-channel corrosion map, perpendicular encoders
    UT_ENCODED = 4,            // encoded or polar scan, chosen on the scan page
    UT_CORR_VT = 5,            // single-channel corrosion map, video tracking
    UT_TECHNIQUE_6 = 6,
    UT_LINE_SCAN = 7,          // combined pulse-echo and TOFD line scan
    UT_TECHNIQUE_8 = 8,
    UT_TOFD_9 = 9,             // TOFD variant (TOFD scan page)
    UT_CORR_ENC = 10,          // single-channel corrosion map, perpendicular encoders
    UT_CORR_POLAR = 11,        // single-channel corrosion map, polar encoders
    UT_CORR_MULTI_VT = 12,     // multi-channel corrosion map, video tracking
    UT_CORR_MULTI_POLAR = 13,  // multi-channel corrosion map, polar encoders
};
constexpr int kUTNumTechniques = 14;

// Gate and A-scan units of a channel.
enum GateUnit : int32_t { GATE_US = 0, GATE_MM = 1, GATE_INCH = 2 };
// Units of a DAC curve's positions.
enum DACUnit : int32_t { DAC_US = 1, DAC_MM = 2, DAC_INCH = 3 };
// Units of a manipulator axis (1 and 2 are encoder counts).
enum AxisUnit : int32_t { AXIS_COUNTS = 1, AXIS_COUNTS2 = 2, AXIS_MM = 3, AXIS_INCH = 4, AXIS_DEGREES = 5 };
// Units of a colour table's values.
enum PaletteUnit : int32_t { PAL_PERCENT = 0, PAL_MM = 1, PAL_INCH = 2 };

// Function of a gate.
enum GateType : int32_t {
    GATE_OFF = 0,
    GATE_INTERFACE = 1,
    GATE_RF = 2,
    GATE_TOFD = 3,
    GATE_PEAK = 4,
    GATE_LOSS = 5,
    GATE_FIRST = 6,
};

// Gate identifiers with a fixed meaning.
constexpr int kGateAscan = -3;     // the channel's A-scan range
constexpr int kGateInterface = -1; // the interface gate
constexpr int kGateStoreBase = 10; // gate n + 10 stores the A-scans of measurement gate n

// Manipulator drive types.
enum DriveType : int32_t { DRIVE_MOTOR = 0, DRIVE_ENCODER = 1, DRIVE_SIMULATE = 4, DRIVE_ARRAY = 5 };

// Velocity kinds of the system information.
enum VelocityType : int32_t { VEL_COMPRESSION = 0, VEL_SHEAR = 1, VEL_COUPLANT = 2, VEL_OTHER = 3 };

// TOFD processing flags.
enum TofdFlags : uint32_t {
    TOFD_STRAIGHT = 0x1,
    TOFD_LINEAR = 0x2,
    TOFD_SAFT = 0x4,
    TOFD_PARTIAL = 0x8,
    TOFD_NORMAL = 0x10,
    TOFD_JOIN = 0x20,
    TOFD_REMOVE = 0xC0,
    TOFD_DEPTH_KNOWN = 0x100,
    TOFD_REVERSE = 0x200,
};

// Limits of the model; loading refuses anything beyond them.
constexpr int kUTMaxChannels = 256;
constexpr int kUTMaxGates = 32;
constexpr int kUTMinGateID = -8;
constexpr int kUTMaxGateID = 19;
constexpr int kUTMaxDACCurves = 64;
constexpr int kUTMaxDACPoints = 16;
constexpr int kUTMaxPaletteEntries = 256;
constexpr int kUTMaxAxes = 8;
constexpr int kUTMaxScanAxes = 2;
constexpr int kUTMaxMarkers = 4096;
constexpr int kUTMaxText = 4096;
constexpr int kUTMaxAnalysisBlock = 1 << 20;
constexpr int kUTMaxAnalysisEntries = 64;
constexpr int64_t kUTMaxTofdSamples = int64_t(1) << 31;

// True for the corrosion-map techniques, the only ones that offer inch units.
constexpr bool UTOffersInches(int technique) {
    return technique == 3 || technique == 5 || technique == 10 || technique == 11 || technique == 12 ||
           technique == 13;
}
