/*
 * Finds a velocity's type among the old system velocities, then reads that type's new value.
 */
#include "CCfgSystemRules.h"

#include "outside/corvat/UTFn10.h"

namespace SystemRules {

float followVelocity(float present, const UTFn10& before, const UTFn10& after) {
    const int type = before.GetVelocityType(present);
    return type == VEL_OTHER ? present : after.GetVelocity(type);
}

} // namespace SystemRules
