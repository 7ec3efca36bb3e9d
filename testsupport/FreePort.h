#pragma once
// A loop-back TCP port that was free a moment ago, for a server a test starts (never a fixed port, so
// parallel runs do not clash). 0 when none could be had.
#include <cstdint>

uint16_t freeLoopbackPort();
