// The simulated motor plug-in's export.
#include "SimMotor.h"

extern "C" __attribute__((visibility("default"))) CMotor* CreateMtrObj() {
    return new SimMotorDrive;
}
