#pragma once
// The simulated motor drive: the axes that the context marks as motorised are driven through the
// process's simulated scanner table, whose positions the pod hardware object reports as encoders.
// The motor axis number is the encoder number, as the scans pass it. Nothing here talks to the pod,
// so deleting the hardware network first leaves the motor working on its own.
#include "CMotor.h"

class SimMotorDrive : public CMotor {
public:
    // Profile settings that make one axis stall, so stall handling can be tried.
    struct Stall {
        int axis = -1; // encoder number; -1: no axis stalls
        long at = 0;   // counts at which the axis sticks
    };

    SimMotorDrive();
    ~SimMotorDrive() override;

    BOOL Init() override;
    // Drives the context's motorised axes and frees the others; FALSE when none is motorised.
    BOOL Configure(CUTContext* context, int axis) override;
    // FALSE for an axis the motor does not drive.
    BOOL GetPosition(int axis, LONG* counts) override;
    BOOL SetPosition(int axis, LONG counts) override;
    // Speed in percent of the axis velocity, signed.
    BOOL Jog(int axis, int speed) override;
    BOOL Goto(int axis, LONG counts) override;
    BOOL Stop(int axis) override;
    // The simulated scanner has no limit switches: neither is ever active.
    BOOL GetLimits(int axis, int* first, int* second) override;
    // A servo drive.
    BOOL IsStepDrive() const override { return FALSE; }

    // Profile "SimMotor"/"StallAxis" (default -1) and "SimMotor"/"StallAt" (default 0).
    static Stall readStall();

private:
    void applyStall();
    double m_speed[8] = {};
};
