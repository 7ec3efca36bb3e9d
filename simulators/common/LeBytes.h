/*
 * Reads and writes integers byte by byte, lowest byte first, so the result depends on neither the
 * host's byte order nor alignment. Callers must provide 2 or 4 accessible bytes; no length is
 * checked.
 */
#pragma once
// Little-endian field access for the simulators' wire and shared-memory records.

#include <cstdint>
#include <cstring>
#include <vector>

namespace le {

// Bytes 34 12 (hex) give 0x1234.
inline std::uint16_t u16(const unsigned char* p) { return std::uint16_t(p[0] | p[1] << 8); }
inline std::int16_t i16(const unsigned char* p) { return std::int16_t(u16(p)); }
inline std::uint32_t u32(const unsigned char* p) {
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 | std::uint32_t(p[3]) << 24;
}
inline std::int32_t i32(const unsigned char* p) { return std::int32_t(u32(p)); }

// Keeps the low 16 bits of v, which lets put32 pass its value unmasked: 0x11223344 is stored as 44
// 33 22 11.
inline void put16(unsigned char* p, std::uint32_t v) {
    p[0] = static_cast<unsigned char>(v);
    p[1] = static_cast<unsigned char>(v >> 8);
}
inline void put32(unsigned char* p, std::uint32_t v) {
    put16(p, v);
    put16(p + 2, v >> 16);
}
inline void add16(std::vector<unsigned char>& out, std::uint32_t v) {
    out.push_back(static_cast<unsigned char>(v));
    out.push_back(static_cast<unsigned char>(v >> 8));
}
inline void add32(std::vector<unsigned char>& out, std::uint32_t v) {
    add16(out, v);
    add16(out, v >> 16);
}

} // namespace le
