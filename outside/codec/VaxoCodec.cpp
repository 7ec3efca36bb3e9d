#include "VaxoCodec.h"

#include <algorithm>
#include <array>
#include <bit>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

static_assert(std::endian::native == std::endian::little, "samples are gathered as little-endian words");

constexpr unsigned kHeader = 0xA7;
constexpr int kGrowStep = 256;
constexpr int kLongestSymbol = 11;

// Bits and length of the symbol for each difference taken as an unsigned byte.
struct Symbol {
    std::uint16_t bits;
    std::uint8_t length;
};

constexpr Symbol makeSymbol(unsigned diffByte) {
    const int d = static_cast<std::int8_t>(static_cast<std::uint8_t>(diffByte));
    const int m = d < 0 ? -d : d;
    const unsigned g = d < 0 ? 1u : 0u;
    if (d == 0)
        return {1, 1};
    if (m <= 2)
        return {static_cast<std::uint16_t>((g << 1) | unsigned(m - 1)), 5};
    if (m <= 10)
        return {static_cast<std::uint16_t>((1u << 4) | (g << 3) | unsigned(m - 3)), 7};
    if (m <= 25)
        return {static_cast<std::uint16_t>((2u << 5) | (g << 4) | unsigned(m - 10)), 8};
    return {static_cast<std::uint16_t>((3u << 8) | (diffByte & 0xFFu)), 11};
}

// The table of f(i) for every index i below N.
template <typename T, unsigned N, typename F> constexpr std::array<T, N> tabulate(F f) {
    std::array<T, N> t{};
    for (unsigned i = 0; i < N; ++i)
        t[i] = f(i);
    return t;
}

constexpr auto kSymbols = tabulate<Symbol, 256>(makeSymbol);

// Decoding of the next eleven bits of the stream: how many bits the symbol takes, the change it makes
// to the running value, and whether it is the end code.
struct Decoded {
    std::uint8_t length;
    std::uint8_t delta;
    bool end;
};

constexpr Decoded decodePeek(unsigned b) {
    if (b & 0x400u)
        return {1, 0, false};
    const unsigned cls = (b >> 8) & 3u;
    const bool negative = (b >> 7) & 1u;
    unsigned m = 0;
    std::uint8_t length = 0;
    switch (cls) {
    case 0:
        m = ((b >> 6) & 1u) + 1;
        length = 5;
        break;
    case 1:
        m = ((b >> 4) & 7u) + 3;
        length = 7;
        break;
    case 2:
        m = ((b >> 3) & 15u) + 10;
        length = 8;
        break;
    default: {
        const unsigned raw = b & 0xFFu;
        return {11, static_cast<std::uint8_t>(raw), raw == 0};
    }
    }
    const unsigned delta = negative ? (256u - m) & 0xFFu : m;
    return {length, static_cast<std::uint8_t>(delta), false};
}

constexpr auto kDecode = tabulate<Decoded, 1u << kLongestSymbol>(decodePeek);

// Decoding of the next twelve bits in one step: the symbols that lie wholly inside them, at most three and
// none past an end code. kStepBits holds the bits they take, 0 when the first is the end code (every
// symbol fits in twelve bits, so no other window takes none); kStepChanges holds each symbol's change to
// the running value in bytes 0 to 2 and their number in byte 3.
constexpr int kMultiBits = 12;
constexpr int kMultiSymbols = 3;
constexpr int kStepsPerRefill = 4; // of at most twelve bits each: they stay inside the 56 bits in hand

struct MultiStep {
    std::uint32_t changes;
    std::uint8_t bits;
};

constexpr MultiStep multiPeek(unsigned window) {
    unsigned used = 0, count = 0;
    std::uint32_t changes = 0;
    while (count < kMultiSymbols) {
        const unsigned rest = (window << used) & ((1u << kMultiBits) - 1);
        const Decoded d = kDecode[rest >> (kMultiBits - kLongestSymbol)];
        if (d.end || used + d.length > kMultiBits)
            break;
        used += d.length;
        changes |= std::uint32_t(d.delta) << (8 * count);
        ++count;
    }
    return {changes | count << 24, static_cast<std::uint8_t>(used)};
}

constexpr auto kStepChanges =
    tabulate<std::uint32_t, 1u << kMultiBits>([](unsigned i) { return multiPeek(i).changes; });
constexpr auto kStepBits =
    tabulate<std::uint8_t, 1u << kMultiBits>([](unsigned i) { return multiPeek(i).bits; });

// Writes the running value after each of the n changes to out, starting from value; returns the last.
unsigned accumulate(const unsigned char* changes, int n, unsigned char* out, unsigned value) {
    int i = 0;
#if defined(__SSE2__)
    // Sixteen at a time: the sums within the block by doubling shifts, plus the value carried in.
    __m128i carry = _mm_set1_epi8(static_cast<char>(value));
    for (; i + 16 <= n; i += 16) {
        __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(changes + i));
        x = _mm_add_epi8(x, _mm_slli_si128(x, 1));
        x = _mm_add_epi8(x, _mm_slli_si128(x, 2));
        x = _mm_add_epi8(x, _mm_slli_si128(x, 4));
        x = _mm_add_epi8(x, _mm_slli_si128(x, 8));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_add_epi8(x, carry));
        // The block's total (its last byte) in every byte.
        __m128i total = _mm_unpackhi_epi8(x, x);
        total = _mm_shufflehi_epi16(total, 0xFF);
        total = _mm_shuffle_epi32(total, 0xFF);
        carry = _mm_add_epi8(carry, total);
    }
    value = unsigned(_mm_cvtsi128_si32(carry)) & 0xFFu;
#endif
    for (; i < n; ++i) {
        value = (value + changes[i]) & 0xFFu;
        out[i] = static_cast<unsigned char>(value);
    }
    return value;
}

// Bit writer into a buffer from the C allocator that holds the whole stream: its size is known before
// the first bit is written, and the buffer is that size rounded up to the growth step.
class BitWriter {
public:
    // False when no buffer of that size could be had.
    bool start(std::uint64_t bits) {
        const std::uint64_t bytes = (bits + 7) / 8;
        if (bytes > std::uint64_t(INT_MAX) - kGrowStep)
            return false;
        const std::uint64_t capacity =
            std::max<std::uint64_t>(kGrowStep, (bytes + kGrowStep - 1) / kGrowStep * kGrowStep);
        m_buffer = static_cast<unsigned char*>(std::malloc(std::size_t(capacity)));
        return m_buffer != nullptr;
    }

    // Appends the count bits of value (1 to 24, no higher bits set), highest first.
    void writeBits(unsigned value, int count) {
        m_acc = (m_acc << count) | value;
        m_pending += count;
        if (m_pending >= 32) {
            m_pending -= 32;
            const std::uint32_t word = __builtin_bswap32(std::uint32_t(m_acc >> m_pending));
            std::memcpy(m_buffer + m_length, &word, 4);
            m_length += 4;
        }
    }

    // Writes out what is left, the last byte filled with zero bits, and hands over the buffer.
    unsigned char* finish(int* length) {
        for (; m_pending >= 8; m_pending -= 8)
            m_buffer[m_length++] = static_cast<unsigned char>(m_acc >> (m_pending - 8));
        if (m_pending > 0)
            m_buffer[m_length++] = static_cast<unsigned char>(m_acc << (8 - m_pending));
        m_pending = 0;
        *length = m_length;
        unsigned char* b = m_buffer;
        m_buffer = nullptr;
        return b;
    }

private:
    unsigned char* m_buffer = nullptr;
    int m_length = 0;
    std::uint64_t m_acc = 0;
    int m_pending = 0;
};

// Bit reader that never reads past the end of its input; bits are kept left-aligned in a 64-bit word.
class BitReader {
public:
    BitReader(const unsigned char* data, int length) : m_p(data), m_end(data + length) {}

    // Decodes steps of up to three symbols, four to each refill from a whole word of input, while such a
    // word is left and fewer than limit changes are written, writing each symbol's change to changes (room
    // for limit + 12). Returns how many it wrote; *end tells whether it stopped at an end code.
    int multiSteps(unsigned char* changes, int limit, bool* end) {
        std::uint64_t acc = m_acc;
        int have = m_have;
        const unsigned char* p = m_p;
        unsigned char* out = changes;
        unsigned char* const outLimit = changes + limit;
        *end = false;
        while (m_end - p >= 8 && out < outLimit) {
            // Tops up to 56 bits or more. The word's bits beyond those are the next byte's own, which the
            // next refill ORs into the same place.
            std::uint64_t w;
            std::memcpy(&w, p, 8);
            acc |= __builtin_bswap64(w) >> have;
            p += (63 - have) >> 3;
            have |= 56; // have plus the bits of the bytes taken
            unsigned bits = 0;
            for (int step = 0; step < kStepsPerRefill; ++step) {
                const unsigned window = unsigned(acc >> (64 - kMultiBits));
                bits = kStepBits[window];
                const std::uint32_t c = kStepChanges[window];
                std::memcpy(out, &c, 4);
                out += c >> 24;
                acc <<= bits;
                have -= int(bits);
            }
            // An end code takes no bits, so every step after it meets it again: the last step tells.
            if (bits == 0) {
                *end = true;
                break;
            }
        }
        m_acc = acc;
        m_have = have;
        m_p = p;
        return int(out - changes);
    }

    // Keeps at least eleven bits in hand while the input has them.
    void refill() {
        if (m_have >= kLongestSymbol)
            return;
        if (m_end - m_p >= 8) {
            std::uint64_t w;
            std::memcpy(&w, m_p, 8);
            w = __builtin_bswap64(w);
            m_acc |= w >> m_have;
            const int take = (63 - m_have) >> 3;
            m_p += take;
            m_have += take * 8;
            return;
        }
        while (m_have <= 56 && m_p < m_end) {
            m_acc |= std::uint64_t(*m_p++) << (56 - m_have);
            m_have += 8;
        }
    }

    unsigned peek11() const { return unsigned(m_acc >> (64 - kLongestSymbol)); }
    int available() const { return m_have; }
    void consume(int n) {
        m_acc <<= n;
        m_have -= n;
    }

private:
    const unsigned char* m_p;
    const unsigned char* m_end;
    std::uint64_t m_acc = 0;
    int m_have = 0;
};

} // namespace

extern "C" {

void VAXOCompress(const unsigned char* input, int length, unsigned char** output, int* outputLength) {
    if (!output || !outputLength || length < 0 || (!input && length > 0))
        return;
    *output = nullptr;
    *outputLength = 0;
    // Header, one symbol per sample, trailer.
    std::uint64_t bits = 8 + 10;
    unsigned char previous = 0;
    for (int i = 0; i < length; ++i) {
        bits += kSymbols[static_cast<unsigned char>(input[i] - previous)].length;
        previous = input[i];
    }
    BitWriter w;
    if (!w.start(bits))
        return;
    w.writeBits(kHeader, 8);
    previous = 0;
    for (int i = 0; i < length; ++i) {
        const Symbol& s = kSymbols[static_cast<unsigned char>(input[i] - previous)];
        w.writeBits(s.bits, s.length);
        previous = input[i];
    }
    w.writeBits(0x200, 10);
    *output = w.finish(outputLength);
}

int VAXODecompress(const unsigned char* input, int length, unsigned char* output, int count) {
    if (!input || !output || length < 0 || count < 0)
        return 0;
    if (length < 1 || input[0] != kHeader)
        return 0;
    BitReader r(input + 1, length - 1);
    unsigned value = 0;
    int stored = 0;

    // While whole words of input and at least twelve samples to go are left, up to three symbols a step.
    // Their changes are gathered in a small buffer first and then summed into the output, so that nothing
    // beyond the decoded samples is ever written to it.
    constexpr int kChunk = 4096;
    constexpr int kStepSamples = kStepsPerRefill * kMultiSymbols; // the most decoded between two checks
    unsigned char changes[kChunk + 16];
    while (count - stored >= kStepSamples) {
        bool end = false;
        const int held = r.multiSteps(changes, std::min(kChunk, count - stored - kStepSamples + 1), &end);
        value = accumulate(changes, held, output + stored, value);
        stored += held;
        if (end)
            return 0;
        if (held < kChunk) // out of whole words or near count
            break;
    }

    // The rest one symbol at a time, never past the end of the input.
    for (;;) {
        r.refill();
        const Decoded& d = kDecode[r.peek11()];
        if (d.length > r.available() || d.end)
            return 0;
        r.consume(d.length);
        value = (value + d.delta) & 0xFFu;
        if (stored == count)
            return 1;
        output[stored++] = static_cast<unsigned char>(value);
    }
}

int VAXOCompressFreeBuffer(unsigned char* buffer, int length) {
    if (!buffer || length < 0)
        return 0;
    std::free(buffer);
    return 1;
}

} // extern "C"
