/*
 * Builds the pod's capability block: a zeroed buffer of fixed size, filled with a name and number
 * tables at fixed byte offsets. Only the channel count varies.
 */
#include "OkapoCapabilities.h"

#include "LeBytes.h"
#include "OkapoProtocol.h"

#include <cstring>
#include <initializer_list>

namespace {

// Like the two helpers below, writes at consecutive offsets without a bounds check, so a longer
// list can overwrite the next field or leave the buffer.
void bytesAt(std::vector<unsigned char>& b, int at, std::initializer_list<int> v) {
    for (int x : v)
        b[std::size_t(at++)] = static_cast<unsigned char>(x);
}
void u32s(std::vector<unsigned char>& b, int at, std::initializer_list<unsigned> v) {
    for (unsigned x : v) {
        le::put32(&b[std::size_t(at)], x);
        at += 4;
    }
}
void u16s(std::vector<unsigned char>& b, int at, std::initializer_list<int> v) {
    for (int x : v) {
        le::put16(&b[std::size_t(at)], std::uint32_t(x));
        at += 2;
    }
}

} // namespace

std::vector<unsigned char> okapoCapabilities(int channelCount) {
    std::vector<unsigned char> b(kOkapoCapabilityBytes, 0);
    const char name[] = "Va-xo PCI Card Simulator";
    // sizeof counts the terminating zero, so 25 bytes are copied.
    std::memcpy(b.data(), name, sizeof name);
    u32s(b, 80, {256});
    bytesAt(b, 84, {0x04, 0x00, 0x01, 0x00, 0x02, 0x00, 0x05, 0x01});
    u32s(b, 92, {1, 1, 1, 1});
    bytesAt(b, 108, {0x02, 0x00, 0x01, 0x00, 0x08, 0x08, 0x04, 0x00, 0x10, 0x10, 0x02, 0x00});
    u16s(b, 128, {65535});
    u32s(b, 132, {6, 200000000, 100000000, 50000000, 25000000, 12500000, 6250000});
    u32s(b, 200, {4096000, 4096000, 256});
    u16s(b, 212, {1000, 8});
    bytesAt(b, 216, {0x00, 0x00, 0x00, 0x02});
    u32s(b, 220, {16384, 256, 1});
    bytesAt(b, 232, {0x04, 0x00, 0x00, 0x01});
    u16s(b, 236, {50, 270});
    u32s(b, 240, {1, 1});
    // Negative entries are stored as two's complement: -1000 becomes 0xFC18.
    u16s(b, 252, {15, 550, 5, 3, -1000, 11000, 100, 8});
    u32s(b, 268, {550000, 1000000, 2000000, 3500000, 7000000, 13000000, 23000000});
    u32s(b, 336, {8, 200000, 400000, 700000, 1250000, 2500000, 4250000, 8000000, 15000000});
    u32s(b, 408, {8, 10000000, 7500000, 5000000, 4000000, 3000000, 2000000, 1000000, 500000});
    // The channel count is the second 16-bit value here, at offset 486.
    u16s(b, 484, {32, channelCount, 16, 16});
    u32s(b, 492, {2});
    bytesAt(b, 496, {0x00, 0x00, 0x95, 0x18});
    // Ends at 500 + 3 * 4 = 512, so the buffer needs at least that size.
    u32s(b, 500, {1, 100, 1000000});
    return b;
}
