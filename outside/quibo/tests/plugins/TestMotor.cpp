// Test motor plug-in: exports CreateMtrObj. Built three times: with an Init that succeeds, with one
// that fails (QUIBOTEST_INIT_FAILS), so both start-up paths load a real module, and as a step drive
// (QUIBOTEST_STEP_DRIVE).
#include "outside/quibo/CMotor.h"

namespace {
class TestMotor : public CMotor {
public:
    BOOL Init() override {
#ifdef QUIBOTEST_INIT_FAILS
        return FALSE;
#else
        return TRUE;
#endif
    }
    BOOL Configure(CUTContext*, int) override {
        return TRUE;
    }
    BOOL GetPosition(int axis, LONG* counts) override {
        if (!valid(axis) || !counts)
            return FALSE;
        *counts = m_pos[axis];
        return TRUE;
    }
    BOOL SetPosition(int axis, LONG counts) override {
        if (!valid(axis))
            return FALSE;
        m_pos[axis] = counts;
        return TRUE;
    }
    BOOL Jog(int axis, int) override {
        return valid(axis);
    }
    BOOL Goto(int axis, LONG counts) override {
        return SetPosition(axis, counts);
    }
    BOOL Stop(int axis) override {
        return valid(axis);
    }
    BOOL GetLimits(int axis, int* first, int* second) override {
        if (first)
            *first = 0;
        if (second)
            *second = 0;
        return valid(axis);
    }
    BOOL IsStepDrive() const override {
#ifdef QUIBOTEST_STEP_DRIVE
        return TRUE;
#else
        return FALSE;
#endif
    }

private:
    static BOOL valid(int axis) {
        return axis >= 0 && axis < 8 ? TRUE : FALSE;
    }
    LONG m_pos[8] = {};
};
} // namespace

extern "C" CMotor* CreateMtrObj() {
    return new TestMotor;
}
