#pragma once
// The pod's 512-byte capability block read into the data model's capabilities record.
#include "UTCAPS.h"

#include <cstddef>
#include <cstdint>

namespace PodCaps {
// False when the block is shorter than the pod's.
bool toUtcaps(const uint8_t* block, size_t size, UTCAPS& caps);
} // namespace PodCaps
