#pragma once
// The instruments' capability blocks read into the data model's capabilities record: the pod's
// 512-byte block, and the card's 520-byte block, which holds the same fields at other offsets and
// has no fast-memory size.
#include "UTCAPS.h"

#include <cstddef>
#include <cstdint>

namespace PodCaps {
constexpr size_t BlockBytes = 512;
// False when the block is shorter than the pod's.
bool toUtcaps(const uint8_t* block, size_t size, UTCAPS& caps);
} // namespace PodCaps

namespace CardCaps {
constexpr size_t BlockBytes = 520;
// False when the block is shorter than the card's.
bool toUtcaps(const uint8_t* block, size_t size, UTCAPS& caps);
} // namespace CardCaps
