#pragma once
// The pod's 512-byte capability block as GET_CAPABILITIES returns it.

#include <vector>

std::vector<unsigned char> okapoCapabilities(int channelCount);
