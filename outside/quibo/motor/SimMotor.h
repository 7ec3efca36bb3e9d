#pragma once
// The simulated motor drive: the axes that the context marks as motorised are driven through the
// process's simulated scanner table, whose positions the pod hardware object reports as encoders.
// The motor axis number is the encoder number. Nothing here talks to the pod.
#include "platform/WinTypes.h"

class CUTContext;

class SimMotorDrive {
public:
    // Profile settings that make one axis stall, so stall handling can be tried.
    struct Stall {
        int axis = -1; // encoder number; -1: no axis stalls
        long at = 0;   // counts at which the axis sticks
    };

    SimMotorDrive();
    ~SimMotorDrive();

    BOOL Init();
    // Drives the context's motorised axes and frees the others; FALSE when none is motorised.
    BOOL Configure(CUTContext* context, int axis);
    BOOL GetPosition(int axis, LONG* counts);
    BOOL SetPosition(int axis, LONG counts);
    // Speed in percent of the axis velocity, signed.
    BOOL Jog(int axis, int speed);
    BOOL Goto(int axis, LONG counts);
    BOOL Stop(int axis);
    BOOL GetLimits(int axis, int* first, int* second);
    BOOL IsStepDrive() const { return FALSE; }

    static Stall readStall();

private:
    void applyStall();
    double m_speed[8] = {};
};
