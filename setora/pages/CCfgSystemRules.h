#pragma once
// The system page's rule apart from its window: channels and DAC curves take their velocity by type,
// so when the system velocities change each follows the velocity of the type it had before.
class UTFn10;

namespace SystemRules {

// The velocity a channel or curve whose velocity is present takes when the system velocities change
// from before to after: the type is found among the old velocities and the new velocity of that type
// is taken; a velocity of no type is kept. (Classifying against the new velocities would turn every
// shear channel into a compression one whenever the shear velocity changed.)
float followVelocity(float present, const UTFn10& before, const UTFn10& after);

} // namespace SystemRules
