#pragma once
// The pod's SET_ENCODERS request: a 16-bit axis mask, then one little-endian 32-bit count per set bit,
// lowest bit first, with no padding between them. The simulator and the pod plug-in both build and read
// the request from this one layout.
#include <bit>
#include <cstddef>
#include <cstdint>

namespace PodSetEncoders {
// Where the first count starts: straight after the 16-bit mask.
constexpr std::size_t ValuesAt = 2;
// The bytes of a request carrying a count for every bit of mask.
constexpr std::size_t size(std::uint16_t mask) {
    return ValuesAt + 4 * std::size_t(std::popcount(mask));
}
} // namespace PodSetEncoders
