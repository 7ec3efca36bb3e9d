#include "VaxoCodec.h"

#include <algorithm>
#include <array>
#include <bit>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>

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

// Decoding of the next twelve bits in one step: the symbols that lie wholly inside them (at most three,
// none past an end code). The change table holds in bits 0 to 23 the running value's change after the
// first, second and third symbol (one byte each) and in bits 24 to 31 the change after the last of them;
// the step table holds the bits they take in bits 0 to 5 (the shift count as the processor masks it) and
// how many there are in bits 6 and 7. A count of 0 means
// the first symbol is the end code (every symbol fits in twelve bits).
constexpr int kMultiBits = 12;
constexpr int kMultiSymbols = 3;

struct MultiStep {
    std::uint32_t change;
    std::uint8_t step;
};

constexpr MultiStep multiPeek(unsigned window) {
    unsigned used = 0, change = 0, count = 0;
    std::uint32_t changes = 0;
    while (count < kMultiSymbols) {
        const unsigned rest = (window << used) & ((1u << kMultiBits) - 1);
        const Decoded d = kDecode[rest >> (kMultiBits - kLongestSymbol)];
        if (d.end || used + d.length > kMultiBits)
            break;
        used += d.length;
        change = (change + d.delta) & 0xFFu;
        changes |= change << (8 * count);
        ++count;
    }
    return {changes | change << 24, static_cast<std::uint8_t>(used | count << 6)};
}

constexpr auto kMultiChange =
    tabulate<std::uint32_t, 1u << kMultiBits>([](unsigned i) { return multiPeek(i).change; });
constexpr auto kMultiStep =
    tabulate<std::uint8_t, 1u << kMultiBits>([](unsigned i) { return multiPeek(i).step; });

// The byte-wise sum of two words of three bytes, each byte modulo 256.
inline std::uint32_t addBytes(std::uint32_t a, std::uint32_t b) {
    return ((a & 0x7F7F7Fu) + (b & 0x7F7F7Fu)) ^ ((a ^ b) & 0x808080u);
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

    // True while a whole 8-byte word of input is left, so that fill() tops up to 56 bits or more.
    bool wordLeft() const { return m_end - m_p >= 8; }
    void fill() {
        std::uint64_t w;
        std::memcpy(&w, m_p, 8);
        w = __builtin_bswap64(w);
        m_acc |= w >> m_have;
        const int take = (63 - m_have) >> 3;
        m_p += take;
        m_have += take * 8;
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
    unsigned peek12() const { return unsigned(m_acc >> (64 - kMultiBits)); }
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

    // While whole words of input and at least twelve samples to go are left, up to three symbols at a
    // time. Samples are gathered in a small buffer first, so that nothing beyond the decoded samples is
    // ever written to the output.
    constexpr int kChunk = 4096;
    constexpr int kSteps = 4; // of at most twelve bits each: they stay inside the 56 bits in hand
    unsigned char chunk[kChunk + 4 * kSteps];
    int held = 0;
    while (r.wordLeft() && count - stored - held >= kSteps * kMultiSymbols) {
        r.fill();
        for (int step = 0; step < kSteps; ++step) {
            const unsigned window = r.peek12();
            const unsigned meta = kMultiStep[window];
            const std::uint32_t change = kMultiChange[window];
            if (meta < 64) { // no symbol: the end code
                std::memcpy(output + stored, chunk, size_t(held));
                return 0;
            }
            const std::uint32_t samples = addBytes(value * 0x010101u, change);
            std::memcpy(chunk + held, &samples, 4);
            held += int(meta >> 6);
            value = (value + (change >> 24)) & 0xFFu;
            r.consume(int(meta & 63u));
        }
        if (held >= kChunk) {
            std::memcpy(output + stored, chunk, size_t(held));
            stored += held;
            held = 0;
        }
    }
    std::memcpy(output + stored, chunk, size_t(held));
    stored += held;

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
