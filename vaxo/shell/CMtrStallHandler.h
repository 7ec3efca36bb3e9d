#pragma once
// Watches the motorised scan axes during acquisition: the acquisition thread feeds it an axis's
// position after every record and it reports when that axis has moved less than a threshold (half a
// scan step, at least 4 counts) for longer than the axis's stall time; on the view's stall message
// it asks the operator whether to go on. Axis numbers 0 to 8; any other is never watched.
#include "platform/WinTypes.h"

#include <atomic>
#include <functional>

class CMotor;
class CUTContext;

class CMtrStallHandler {
public:
    static constexpr int kAxes = 9;
    static constexpr int kMinThreshold = 4;
    // A millisecond tick count that wraps at 32 bits.
    using TickSource = std::function<DWORD()>;

    CMtrStallHandler();
    CMtrStallHandler(CUTContext* context, CMotor* motor);

    // Binds the context and motor (either may be null) and clears every axis's state.
    void Init(CUTContext* context, CMotor* motor);
    // Decides whether axis is watched (a motorised manipulator axis of the context) and computes its
    // threshold and stall time. FALSE: not watched.
    BOOL ArmAxis(int axis);
    // TRUE when the armed axis has moved less than its threshold for at least its stall time; an axis
    // not yet armed is armed (and answers FALSE).
    BOOL CheckStall(int axis, LONG counts);
    // Asks the operator about the stalled axis. Fewer than two watched axes: TRUE continue, FALSE stop.
    // Two or more: 4 retry the raster, 5 ignore and go to the next raster, 0 abort.
    int PromptStall(int axis);

    CUTContext* GetContext() const { return m_pContext; }
    CMotor* GetMotor() const { return m_pMotor; }
    BOOL IsArmed(int axis) const { return valid(axis) && m_bArmed[axis].load() ? TRUE : FALSE; }
    LONG GetThreshold(int axis) const { return valid(axis) ? m_nThreshold[axis] : 0; }
    DWORD GetStallTime(int axis) const { return valid(axis) ? m_dwStallTime[axis] : 0; }

    // The clock CheckStall reads (the system's millisecond tick by default); tests step it by hand.
    void SetTickSource(TickSource ticks);
    // The system's millisecond tick count.
    static DWORD SystemTicks();

private:
    static bool valid(int axis) { return axis >= 0 && axis < kAxes; }
    // The magnitude of the scan step of the scan axis driven by axis, at most 1.0; 1.0 when none.
    float stepFor(int axis) const;

    CUTContext* m_pContext = nullptr;
    CMotor* m_pMotor = nullptr;
    TickSource m_ticks;
    LONG m_nLastPosn[kAxes] = {};
    // Read by the prompt on the user-interface thread while the acquisition thread is paused.
    std::atomic<BOOL> m_bArmed[kAxes] = {};
    BOOL m_bInit[kAxes] = {};
    DWORD m_dwStallTime[kAxes] = {};
    DWORD m_dwLastMove[kAxes] = {};
    LONG m_nThreshold[kAxes] = {};
};
