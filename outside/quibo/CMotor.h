#pragma once
// A motor drive (scanner axes) from the motor plug-in, made by its export CreateMtrObj and
// deleted through the virtual destructor by the application that made it. Every operation answers
// non-zero on success. An axis is the manipulator axis number the context gives.
#include "platform/WinTypes.h"

class CUTContext;

class CMotor {
public:
    virtual ~CMotor() = default;

    virtual BOOL Init() = 0;
    // Takes the context's axes; axis -1 is every axis. FALSE: no motor for this set-up.
    virtual BOOL Configure(CUTContext* context, int axis) = 0;
    virtual BOOL GetPosition(int axis, LONG* counts) = 0;
    virtual BOOL SetPosition(int axis, LONG counts) = 0;
    // Moves without a target at a signed speed (percent of the axis speed); 0 stops.
    virtual BOOL Jog(int axis, int speed) = 0;
    // Starts a move to counts; non-zero when the move started.
    virtual BOOL Goto(int axis, LONG counts) = 0;
    virtual BOOL Stop(int axis) = 0;
    // The two limit switches of the axis (first/low/forward, second/high/reverse): non-zero = active.
    virtual BOOL GetLimits(int axis, int* first, int* second) = 0;
    virtual BOOL IsStepDrive() const = 0;
};

// The motor plug-in's export.
extern "C" {
typedef CMotor* (*CreateMtrObjFn)();
}
