#include "SimRandom.h"

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace {

constexpr std::uint32_t kMul = 214013u;
constexpr std::uint32_t kAdd = 2531011u;

std::uint32_t g_state = 1;

std::uint32_t next(std::uint32_t s) {
    return s * kMul + kAdd;
}
std::uint16_t result(std::uint32_t s) {
    return std::uint16_t((s >> 16) & 0x7FFFu);
}

// The step s -> mul * s + add taken n times, as one step (modulo 2^32).
struct Jump {
    std::uint32_t mul, add;
};
constexpr Jump jump(int n) {
    Jump j{1u, 0u};
    for (int k = 0; k < n; ++k)
        j = {j.mul * kMul, j.add * kMul + kAdd};
    return j;
}

} // namespace

int simRand() {
    g_state = next(g_state);
    return result(g_state);
}

void simRandFill(std::uint16_t* out, int n) {
    int i = 0;
#ifdef __SSE2__
    // Sixteen interleaved sequences, each sixteen steps apart, in 64-bit lanes: the lane multiply
    // takes the low 32 bits of the state, so the high bits need no clearing, and the eight vectors
    // do not wait on one another.
    constexpr int kLanes = 16;
    if (n >= kLanes) {
        constexpr Jump j = jump(kLanes);
        std::uint32_t first[kLanes];
        std::uint32_t s = g_state;
        for (std::uint32_t& f : first)
            f = s = next(s);
        // Vector 2m + h (h = 0, 1) of group g holds results 8g + 4m + h and 8g + 4m + h + 2, so that
        // joining the pair's 32-bit halves and packing the two pairs gives the group in order.
        __m128i v[8];
        for (int g = 0; g < 2; ++g)
            for (int m = 0; m < 2; ++m)
                for (int h = 0; h < 2; ++h) {
                    const int r = 8 * g + 4 * m + h;
                    v[4 * g + 2 * m + h] = _mm_set_epi64x(first[r + 2], first[r]);
                }
        const __m128i mul = _mm_set1_epi64x(j.mul);
        const __m128i add = _mm_set1_epi64x(j.add);
        const __m128i lowMask = _mm_set1_epi64x(0x7FFF);
        const __m128i highMask = _mm_set1_epi64x(0x7FFFll << 32);
        auto pair = [&](int k) {
            return _mm_or_si128(_mm_and_si128(_mm_srli_epi64(v[k], 16), lowMask),
                                _mm_and_si128(_mm_slli_epi64(v[k + 1], 16), highMask));
        };
        for (;;) {
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_packs_epi32(pair(0), pair(2)));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i + 8), _mm_packs_epi32(pair(4), pair(6)));
            i += kLanes;
            if (i + kLanes > n)
                break;
            for (__m128i& x : v)
                x = _mm_add_epi64(_mm_mul_epu32(x, mul), add);
        }
        g_state = std::uint32_t(_mm_cvtsi128_si32(_mm_unpackhi_epi64(v[7], v[7])));
    }
#endif
    for (; i < n; ++i)
        out[i] = std::uint16_t(simRand());
}

void simRandReset() {
    g_state = 1;
}
