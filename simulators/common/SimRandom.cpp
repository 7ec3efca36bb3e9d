#include "SimRandom.h"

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
    int i = 0;
    if (n >= 4) {
        // Four interleaved sequences, each four steps apart, so the steps do not wait on one another.
        std::uint32_t s0 = next(g_state), s1 = next(s0), s2 = next(s1), s3 = next(s2);
        for (;;) {
            out[i] = result(s0);
            out[i + 1] = result(s1);
            out[i + 2] = result(s2);
            out[i + 3] = result(s3);
            i += 4;
            if (i + 4 > n)
                break;
            s0 = s0 * kMul4 + kAdd4;
            s1 = s1 * kMul4 + kAdd4;
            s2 = s2 * kMul4 + kAdd4;
            s3 = s3 * kMul4 + kAdd4;
        }
        g_state = s3;
    }
    for (; i < n; ++i)
        out[i] = std::uint16_t(simRand());
}

void simRandReset() {
    g_state = 1;
}
