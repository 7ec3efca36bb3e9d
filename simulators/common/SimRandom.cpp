#include "SimRandom.h"

#include <cstring>

namespace {

constexpr std::uint32_t kMul = 214013u;
constexpr std::uint32_t kAdd = 2531011u;
// Four steps at once: s -> kMul4 * s + kAdd4 (modulo 2^32).
constexpr std::uint32_t kMul4 = kMul * kMul * kMul * kMul;
constexpr std::uint32_t kAdd4 = kAdd * (1u + kMul + kMul * kMul + kMul * kMul * kMul);

std::uint32_t g_state = 1;

std::uint32_t next(std::uint32_t s) {
    return s * kMul + kAdd;
}
std::uint16_t result(std::uint32_t s) {
    return std::uint16_t((s >> 16) & 0x7FFFu);
}

} // namespace

int simRand() {
    g_state = next(g_state);
    return result(g_state);
}

void simRandFill(std::uint16_t* out, int n) {
    // Eight interleaved sequences, each eight steps apart, stepped together as vectors.
    using Lanes = std::uint32_t __attribute__((vector_size(16)));
    using Results = std::uint16_t __attribute__((vector_size(8)));
    constexpr std::uint32_t kMul8 = kMul4 * kMul4;
    constexpr std::uint32_t kAdd8 = kAdd4 * (1u + kMul4);
    int i = 0;
    if (n >= 8) {
        std::uint32_t first[8];
        std::uint32_t s = g_state;
        for (std::uint32_t& f : first)
            f = s = next(s);
        Lanes lo, hi;
        std::memcpy(&lo, first, sizeof lo);
        std::memcpy(&hi, first + 4, sizeof hi);
        for (;;) {
            const Results a = __builtin_convertvector((lo >> 16) & 0x7FFFu, Results);
            const Results b = __builtin_convertvector((hi >> 16) & 0x7FFFu, Results);
            std::memcpy(out + i, &a, sizeof a);
            std::memcpy(out + i + 4, &b, sizeof b);
            i += 8;
            if (i + 8 > n)
                break;
            lo = lo * kMul8 + kAdd8;
            hi = hi * kMul8 + kAdd8;
        }
        g_state = hi[3];
    }
    for (; i < n; ++i)
        out[i] = std::uint16_t(simRand());
}

void simRandReset() {
    g_state = 1;
}
