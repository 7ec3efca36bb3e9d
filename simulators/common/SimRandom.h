#pragma once
// The simulators' pseudo-random source: the classic C run-time generator (linear congruential, never
// seeded, results 0 to 32767), one sequence per process.

#include <cstdint>

int simRand();
// The next n results of the sequence, as n calls of simRand would give them.
void simRandFill(std::uint16_t* out, int n);
// Restarts the sequence as at process start (tests only).
void simRandReset();
