#include "VaxoCodec.h"

#include <array>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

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

constexpr std::array<Symbol, 256> makeSymbolTable() {
    std::array<Symbol, 256> t{};
    for (unsigned i = 0; i < 256; ++i)
        t[i] = makeSymbol(i);
    return t;
}

constexpr auto kSymbols = makeSymbolTable();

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

constexpr std::array<Decoded, 1u << kLongestSymbol> makeDecodeTable() {
    std::array<Decoded, 1u << kLongestSymbol> t{};
    for (unsigned i = 0; i < t.size(); ++i)
        t[i] = decodePeek(i);
    return t;
}

constexpr auto kDecode = makeDecodeTable();

// Bit writer over a buffer from the C allocator that grows in fixed steps.
class BitWriter {
public:
    bool start() {
        m_buffer = static_cast<unsigned char*>(std::malloc(kGrowStep));
        m_capacity = m_buffer ? kGrowStep : 0;
        return m_buffer != nullptr;
    }

    // Appends the low count bits of value, highest first; a non-positive count flushes a partly
    // filled byte with zero bits.
    void writeBits(unsigned value, int count) {
        if (count <= 0) {
            if (m_pending > 0)
                appendByte(static_cast<unsigned char>((m_acc << (8 - m_pending)) & 0xFFu));
            m_pending = 0;
            return;
        }
        m_acc = (m_acc << count) | (value & ((1u << count) - 1));
        m_pending += count;
        while (m_pending >= 8) {
            m_pending -= 8;
            appendByte(static_cast<unsigned char>((m_acc >> m_pending) & 0xFFu));
        }
    }

    bool failed() const { return m_buffer == nullptr; }
    unsigned char* take(int* length) {
        *length = m_length;
        unsigned char* b = m_buffer;
        m_buffer = nullptr;
        return b;
    }

private:
    void appendByte(unsigned char byte) {
        if (!m_buffer)
            return;
        if (m_length == m_capacity) {
            auto* grown = static_cast<unsigned char*>(std::realloc(m_buffer, m_capacity + kGrowStep));
            if (!grown) {
                // No room to finish the stream: hand back nothing rather than a cut stream.
                std::free(m_buffer);
                m_buffer = nullptr;
                m_length = 0;
                return;
            }
            m_buffer = grown;
            m_capacity += kGrowStep;
        }
        m_buffer[m_length++] = byte;
    }

    unsigned char* m_buffer = nullptr;
    int m_capacity = 0;
    int m_length = 0;
    std::uint64_t m_acc = 0;
    int m_pending = 0;
};

// Bit reader that never reads past the end of its input; bits are kept left-aligned in a 64-bit word.
class BitReader {
public:
    BitReader(const unsigned char* data, int length) : m_p(data), m_end(data + length) {}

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
    BitWriter w;
    if (!w.start())
        return;
    w.writeBits(kHeader, 8);
    unsigned char previous = 0;
    for (int i = 0; i < length && !w.failed(); ++i) {
        const Symbol& s = kSymbols[static_cast<unsigned char>(input[i] - previous)];
        w.writeBits(s.bits, s.length);
        previous = input[i];
    }
    w.writeBits(0x200, 10);
    w.writeBits(0, 0);
    if (w.failed())
        return;
    int n = 0;
    unsigned char* b = w.take(&n);
    *output = b;
    *outputLength = n;
}

int VAXODecompress(const unsigned char* input, int length, unsigned char* output, int count) {
    if (!input || !output || length < 0 || count < 0)
        return 0;
    if (length < 1 || input[0] != kHeader)
        return 0;
    BitReader r(input + 1, length - 1);
    unsigned char value = 0;
    int stored = 0;
    for (;;) {
        r.refill();
        const Decoded& d = kDecode[r.peek11()];
        if (d.length > r.available() || d.end)
            return 0;
        r.consume(d.length);
        value = static_cast<unsigned char>(value + d.delta);
        if (stored == count)
            return 1;
        output[stored++] = value;
    }
}

int VAXOCompressFreeBuffer(unsigned char* buffer, int length) {
    if (!buffer || length < 0)
        return 0;
    std::free(buffer);
    return 1;
}

} // extern "C"
