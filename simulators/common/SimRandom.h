#pragma once
// The simulators' pseudo-random source: the classic C run-time generator (linear congruential, never
// seeded, results 0 to 32767), one sequence per process.

int simRand();
// Restarts the sequence as at process start (tests only).
void simRandReset();
