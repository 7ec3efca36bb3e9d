#pragma once
// The arithmetic of a pulse-echo scan start and the rules its worker applies: axis snapping, the
// camera grid, the overshoot target, the refusals of a start, the loop's plan (axes, encoders,
// units per count, motor targets), the raster state machine, echo pairing, the pixel colour rule
// and the growth of the image. Kept apart from the view so they are testable without a window or
// hardware.
#include "outside/corvat/UTFn4.h"
#include "outside/corvat/UTFn6.h"
#include "platform/WinTypes.h"

#include <QString>

#include <vector>

class CUTContext;
class UTFn9;

namespace pescan {

// The fast axis's end snapped down to a whole number of steps: start + floor((end - start) / step) x step.
float SnapFastEnd(float start, float end, float step);
// The slow axis's end snapped up to a whole number of steps: start + ceil((end - start) / step) x step.
float SnapSlowEnd(float start, float end, float step);

// The camera grid: columns and rows of whole blocks, and the widths trimmed to them.
struct CameraGrid {
    int columns = 0;
    int rows = 0;
    int widthX = 0;
    int widthY = 0;
};
// FALSE for a block size of 0 or less, or a window that holds no whole block.
BOOL MakeCameraGrid(int widthX, int widthY, int block, CameraGrid& grid);

// Where a motorised fast axis goes before the scan: the overshoot distance before its start.
float OvershootTarget(float start, float end, float overshoot);

// Why a start is refused (kOk: it may go on).
enum Refusal {
    kOk = 0,
    kZeroStep,     // a scan axis's step is 0 or not finite
    kReversedAxis, // a scan axis runs from its end down to its start (the line and raster run upwards)
    kZeroBlock,    // the camera block size is 0
    kEmptyGrid,    // the grid has no cell
    kZeroUnits,    // a manipulator axis converts one unit into no counts
    kNoAxis,       // a scan axis names no manipulator axis
};
// The message a refusal shows (empty for kOk).
QString RefusalMessage(Refusal refusal);
// The refusals of a scan axis's step: kZeroStep or, when reversed axes are refused, kReversedAxis.
Refusal CheckStep(float step, bool refuseReversed);
// kEmptyGrid unless both counts are positive.
Refusal CheckGrid(int columns, int rows);

// What the worker takes from the context and the grid.
struct LoopPlan {
    int fastAxis = -1; // manipulator axis numbers behind scan axes 0 and 1
    int slowAxis = -1;
    UTFn6 fastManip; // copies of the manipulator axes (units, drive, calibration)
    UTFn6 slowManip;
    int fastEncoder = 0;
    int slowEncoder = 0;
    int fastIndex = 0; // where the fast and slow counts are in a record's counts
    int slowIndex = 1;
    DWORD encoderMask = 0;
    float xStart = 0.0f, xEnd = 0.0f, yStart = 0.0f, yEnd = 0.0f;
    float cX = 1.0f, cY = 1.0f; // counts per unit, signed as the grid steps
    bool linear = false;
    bool simulated = false;
    LONG before = 0; // fast counts of the line's start and end with the overshoot
    LONG after = 0;
    float overshoot = 0.0f; // signed as the scan direction
    float extentYEnd = 0.0f;

    bool FastMotorised() const { return fastManip.GetDriveTypeA() == DRIVE_MOTOR; }
    bool SlowMotorised() const { return slowManip.GetDriveTypeA() == DRIVE_MOTOR; }
};
// Builds the plan from the context, the grid frame and the plate extent; kNoAxis or kZeroUnits when
// an axis cannot be used.
Refusal MakeLoopPlan(CUTContext& context, const UTGridFrame& grid, const UTGridFrame& extent,
                     float overshoot, LoopPlan& plan);

// Where the fast and slow counts lie in counts reported in ascending encoder order.
void CountIndices(int fastEncoder, int slowEncoder, int& fastIndex, int& slowIndex);

// A motor command of the raster.
struct MotorCommand {
    enum Kind { Goto, Stop };
    Kind kind = Goto;
    int axis = -1;
    LONG counts = 0;
    bool operator==(const MotorCommand& o) const { return kind == o.kind && axis == o.axis && counts == o.counts; }
};

// The raster of a line scan: the fast axis out to the line's end and (unless serpentine) back, then
// one slow step, for motorised axes by motor commands and for a simulated fast axis by stepping the
// position itself. A motorised fast axis has finished a line when it has passed the line's end or
// reached its target (which lies on the end itself without an overshoot).
class Raster {
public:
    enum State { Start = 0, Forward = 1, Return = 2, SlowStep = 5, Passive = 6 };
    // What one pass asks for.
    struct Pass {
        std::vector<MotorCommand> commands;
        bool stop = false;
        bool paneRefresh = false;
        bool resetStatus = false;
    };

    // With passive the raster commands nothing (a Multi-PE scan on encoders or simulated axes).
    Raster(const LoopPlan& plan, const UTGridFrame& grid, bool hasMotor, bool passive = false);
    // One pass at the current position; simulated positions are stepped in place.
    Pass Step(float& posX, float& posY);

    int GetState() const { return m_state; }
    float GetNextY() const { return m_nextY; }
    // The axis last sent a move (-1 none) and its target, for a pause and its resume.
    int GetMoving() const { return m_moving; }
    LONG GetTarget() const { return m_target; }
    void ClearMoving() { m_moving = -1; }

private:
    void slowStep(Pass& pass);
    void gotoFast(Pass& pass, LONG counts);

    const LoopPlan& m_plan;
    float m_xStep, m_yStep;
    bool m_motorFast, m_motorSlow;
    int m_state;
    float m_nextY;
    int m_moving = -1;
    LONG m_target = 0;
};

// Echo pairing of display mode 5: the first record of each pair is set aside and remembered, the
// second is handled against it. Reset at the start of each block.
class EchoPairing {
public:
    void Reset() { m_remembered = nullptr; }
    // True when the record is set aside (it becomes the remembered one).
    bool SetAside(const BYTE* payload);
    const BYTE* Remembered() const { return m_remembered; }

private:
    const BYTE* m_remembered = nullptr;
};

// The palette index a pixel takes for a peak, from the old index: depth colours keep the shallower
// (lower index), amplitude colours the stronger (higher index, and any over 106 or 107); a lost
// signal only marks an empty pixel (107) with 106.
BYTE PixelFor(BYTE old, float depth, float amplitude, int colourMode, const UTFn9& depthTable,
              const UTFn9& ampTable);

// The new Y end of a growth at plate Y y: half the visible rows beyond y, at most the extent's end.
float GrowthYEnd(float y, int visibleRows, float yStep, float extentYEnd);

} // namespace pescan
