#pragma once
// The simulated motor drive: the axes that the context marks as motorised are driven through the
// process's simulated scanner table, whose positions the pod hardware object reports as encoders.
// Callers name manipulator axes; each drives the table entry of its axis's encoder (as the context
// last given to Configure says; until then axis n is encoder n). Nothing here talks to the pod, so
// deleting the hardware network first leaves the motor working on its own.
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

    // The encoder (table entry) that manipulator axis drives, or -1 for none.
    int EncoderOf(int axis) const;

private:
    void applyStall();
    double m_speed[8] = {};
    int m_encoder[8] = {0, 1, 2, 3, 4, 5, 6, 7};
};
