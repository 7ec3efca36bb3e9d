#pragma once
// The channel page's rules apart from its window: which gates of a channel the two gate slots show
// (and which extra ones loading drops), what each gate function writes, how the interface gate moves
// between the slots on saving, the TOFD probe separation, the angle and skew pair, the X/Y limits of an
// axis unit, and channel navigation after Next, Prev, Delete and Add.
#include "platform/WinTypes.h"

#include <QString>

#include <functional>

class UTFn7;

namespace ChanPanRules {

// Gate functions (DisplayMode) as the function boxes carry them.
enum GateFunction : int {
    FnTofd = 0,
    FnRF = 1,
    FnPeaks = 2,
    FnEchoDynamic = 3,
    FnThicknessMin = 4,
    FnThicknessDiff = 5,
    FnLossOfSignal = 6,
    FnInterface = 7,
};

// What saving writes for a gate function.
struct GateWrite {
    int type = 4;
    int peakFirst = 0; // 0: no peak mode for this function
    int peakSecond = 0;
    bool recordThreshold = false; // the record threshold edit is written (else 0)
    bool interfaceGate = false;   // level fixed at 75, parameter = interface gain
};
GateWrite gateWrite(int function);
constexpr short kInterfaceLevel = 75;

// Whether the function shows the record threshold and the "Store A-scan" box (neither TOFD, RF nor
// Interface for the store box; neither TOFD nor RF for the record threshold).
bool storesAscan(int function);
bool usesRecordThreshold(int function);
// A peak function saved while the gate units are µs switches the units to mm.
bool needsDistanceUnits(int function, int units);

// The gate ids in slot 0 and slot 1: 0 no gate, -1 the interface gate.
struct GateSlots {
    int id[2] = {0, 0};
    bool operator==(const GateSlots&) const = default;
};

// Loading: the channel's gates in ascending id. A measurement gate (1 to 9) takes the next free slot
// and is removed from the channel when both are taken; an enabled interface gate takes slot 0 while no
// slot is taken; every other id is passed over. The walk visits each gate the channel holds once.
GateSlots assignGateSlots(UTFn7& channel);

// Saving: the interface gate follows gate 1's function. Slot 0 holding -1 while gate 1 is no longer the
// interface takes slot 1's id (slot 1 becomes empty); slot 0 holding another gate while gate 1 is the
// interface moves it to slot 1 (slot 0 becomes -1). TRUE when the slots changed (the page reloads).
bool followInterface(GateSlots& gs, bool gate1IsInterface);

// Decimals of gate start and width: 1 for mm, 2 for µs and inch.
int gateDecimals(int units);

// Half range of the X or Y offset edits for an axis unit: 100 for inches, 1000 otherwise.
float offsetRange(int axisUnit);

// TOFD probes: the X edit holds the probe centre separation; the transmit probe sits at -|x|/2 and the
// receive probe at +|x|/2. Loading shows |2 x transmit offset|.
struct ProbeOffsets {
    float tx = 0;
    float rx = 0;
};
ProbeOffsets tofdOffsets(float separation);
float tofdSeparation(float txOffset);

// An angle as the page shows it: |angle|, negated for a skewed probe when skews are not free and the
// page is not in TOFD mode.
float shownAngle(float angle, float skew, bool freeSkew, bool tofdMode);
// An angle and skew as saving stores them: |angle|; the skew edit with free skews, else 180 for an
// angle entered negative and 0 otherwise.
struct AngleSkew {
    float angle = 0;
    float skew = 0;
};
AngleSkew storedAngle(float enteredAngle, float skewEdit, bool freeSkew);

// Next (step +1) and Prev (-1): numbers are tried from current, wrapping between count and 1, until
// one exists; a full circle gives current.
int stepChannel(int current, int count, int step, const std::function<bool(int)>& exists);
// The number shown after deleting channel `number`, `count` channels remaining.
int channelAfterDelete(int number, int count);
// The number shown after adding a channel after `number`, `count` channels now.
int channelAfterInsert(int number, int count);

// A message text as the edits show it: "%%" stands for "%".
QString editMessage(const char* text);

} // namespace ChanPanRules
