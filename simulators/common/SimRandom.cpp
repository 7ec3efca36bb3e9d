#include "SimRandom.h"

#include <cstdint>

namespace {
std::uint32_t g_state = 1;
}

int simRand() {
    g_state = g_state * 214013u + 2531011u;
    return int((g_state >> 16) & 0x7FFFu);
}

void simRandReset() { g_state = 1; }
