#include "VaxoCodec.h"

#include <gtest/gtest.h>

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

namespace {

std::vector<unsigned char> compress(const std::vector<unsigned char>& in) {
    unsigned char* out = nullptr;
    int n = -1;
    VAXOCompress(in.data(), int(in.size()), &out, &n);
    EXPECT_NE(out, nullptr);
    std::vector<unsigned char> v(out, out + n);
    EXPECT_EQ(VAXOCompressFreeBuffer(out, n), 1);
    return v;
}

std::vector<unsigned char> bytes(std::initializer_list<int> l) {
    std::vector<unsigned char> v;
    for (int x : l)
        v.push_back(static_cast<unsigned char>(x));
    return v;
}

// Two adjacent pages, the second inaccessible: a buffer placed to end at the boundary faults on any
// access beyond its end.
class GuardedBuffer {
public:
    explicit GuardedBuffer(size_t size) : m_size(size) {
        m_page = size_t(sysconf(_SC_PAGESIZE));
        m_span = ((size + m_page - 1) / m_page + 1) * m_page;
        void* p = mmap(nullptr, m_span, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        EXPECT_NE(p, MAP_FAILED);
        m_base = static_cast<unsigned char*>(p);
        mprotect(m_base + m_span - m_page, m_page, PROT_NONE);
    }
    ~GuardedBuffer() { munmap(m_base, m_span); }
    unsigned char* data() { return m_base + m_span - m_page - m_size; }
    size_t size() const { return m_size; }

private:
    size_t m_size, m_page, m_span;
    unsigned char* m_base;
};

TEST(Codec, WorkedStreams) {
    EXPECT_EQ(compress(bytes({'a', 'b', 'c'})), bytes({0xA7, 0x6C, 0x20, 0x04, 0x00}));
    EXPECT_EQ(compress({}), bytes({0xA7, 0x80, 0x00}));

    unsigned char out[3] = {0, 0, 0};
    const auto abc = bytes({0xA7, 0x6C, 0x20, 0x04, 0x00});
    EXPECT_EQ(VAXODecompress(abc.data(), int(abc.size()), out, 3), 1);
    EXPECT_EQ(std::memcmp(out, "abc", 3), 0);

    const auto empty = bytes({0xA7, 0x80, 0x00});
    unsigned char none = 0x55;
    EXPECT_EQ(VAXODecompress(empty.data(), int(empty.size()), &none, 0), 1);
    EXPECT_EQ(none, 0x55);
}

// Eight samples each differing by d from the one before cost 8 symbols of one class; the stream is
// then 8 + 8 x bits + 10 bits long, which is bits + 3 bytes.
TEST(Codec, SymbolClassBoundaries) {
    struct Case {
        int d;
        int bits;
    } cases[] = {{0, 1},  {1, 5},  {2, 5},   {-2, 5},  {3, 7},    {10, 7},   {-10, 7},
                 {11, 8}, {25, 8}, {-25, 8}, {26, 11}, {-26, 11}, {127, 11}, {-128, 11}};
    for (const Case& c : cases) {
        std::vector<unsigned char> in;
        int v = 0;
        for (int i = 0; i < 8; ++i) {
            v += c.d;
            in.push_back(static_cast<unsigned char>(v));
        }
        const auto z = compress(in);
        EXPECT_EQ(int(z.size()), c.bits + 3) << "difference " << c.d;
        std::vector<unsigned char> back(8);
        EXPECT_EQ(VAXODecompress(z.data(), int(z.size()), back.data(), 8), 1) << c.d;
        EXPECT_EQ(back, in) << "difference " << c.d;
    }
}

TEST(Codec, MinusOneTwentyEightIsTheRawByte) {
    // 0 to 128: header, 0 11 10000000, trailer.
    EXPECT_EQ(compress(bytes({128})), bytes({0xA7, 0x70, 0x10, 0x00}));
    unsigned char out = 0;
    const auto z = bytes({0xA7, 0x70, 0x10, 0x00});
    EXPECT_EQ(VAXODecompress(z.data(), 4, &out, 1), 1);
    EXPECT_EQ(out, 128);
}

TEST(Codec, ConstantRunCostsOneBitPerSample) {
    std::vector<unsigned char> in(800, 0x42);
    // First symbol 11 bits, 799 repeat bits, header and trailer: 8 + 11 + 799 + 10 = 828 bits.
    EXPECT_EQ(compress(in).size(), 104u);
}

TEST(Codec, HandBuiltStreams) {
    // Class 2 with a zero field is a magnitude of 10.
    const auto ten = bytes({0xA7, 0x40, 0x80, 0x00});
    unsigned char out = 0;
    EXPECT_EQ(VAXODecompress(ten.data(), int(ten.size()), &out, 1), 1);
    EXPECT_EQ(out, 10);
    // Class 3 with the raw value 0 is the end code: the stream fails there.
    const auto endCode = bytes({0xA7, 0x60, 0x00, 0x00});
    EXPECT_EQ(VAXODecompress(endCode.data(), int(endCode.size()), &out, 1), 0);
}

TEST(Codec, FailuresReturnZero) {
    const auto z = compress(bytes({1, 5, 9, 200, 7}));
    std::vector<unsigned char> out(16, 0x55);

    auto wrong = z;
    wrong[0] = 0xA6;
    EXPECT_EQ(VAXODecompress(wrong.data(), int(wrong.size()), out.data(), 5), 0);
    EXPECT_EQ(out[0], 0x55) << "a bad header writes nothing";
    EXPECT_EQ(VAXODecompress(z.data(), 0, out.data(), 5), 0);
    EXPECT_EQ(VAXODecompress(nullptr, int(z.size()), out.data(), 5), 0);
    EXPECT_EQ(VAXODecompress(z.data(), int(z.size()), nullptr, 5), 0);
    EXPECT_EQ(VAXODecompress(z.data(), -1, out.data(), 5), 0);
    EXPECT_EQ(VAXODecompress(z.data(), int(z.size()), out.data(), -1), 0);

    // Cut short: what it held is decoded, the result is 0.
    EXPECT_EQ(VAXODecompress(z.data(), 3, out.data(), 5), 0);
    EXPECT_EQ(out[0], 1);
    EXPECT_EQ(out[1], 5);

    // A count far beyond the stream runs into its end and fails.
    std::vector<unsigned char> big(64);
    EXPECT_EQ(VAXODecompress(z.data(), int(z.size()), big.data(), 64), 0);
    EXPECT_EQ(big[4], 7);
    EXPECT_EQ(big[5], 7) << "the trailer's repeat value";
}

TEST(Codec, NullAndNegativeArgumentsChangeNothing) {
    unsigned char* out = reinterpret_cast<unsigned char*>(0x1);
    int n = 77;
    const unsigned char in[2] = {1, 2};
    VAXOCompress(in, -1, &out, &n);
    EXPECT_EQ(out, reinterpret_cast<unsigned char*>(0x1));
    EXPECT_EQ(n, 77);
    VAXOCompress(nullptr, 2, &out, &n);
    EXPECT_EQ(n, 77);
    VAXOCompress(in, 2, nullptr, &n);
    VAXOCompress(in, 2, &out, nullptr);
    EXPECT_EQ(n, 77);

    EXPECT_EQ(VAXOCompressFreeBuffer(nullptr, 10), 0);
    unsigned char* real = nullptr;
    VAXOCompress(in, 2, &real, &n);
    EXPECT_EQ(VAXOCompressFreeBuffer(real, -1), 0);
    EXPECT_EQ(VAXOCompressFreeBuffer(real, n), 1);
}

TEST(Codec, RandomRoundTrips) {
    std::mt19937 rng(1234);
    std::vector<int> lengths;
    for (int n = 0; n < 300; ++n)
        lengths.push_back(n);
    for (int n : {511, 512, 1000, 4096, 65537, 300000})
        lengths.push_back(n);
    for (int n : lengths) {
        for (int spread : {0, 2, 12, 30, 256}) {
            std::vector<unsigned char> in(static_cast<size_t>(n));
            int v = int(rng() & 0xFF);
            for (auto& b : in) {
                v += spread ? int(rng() % unsigned(2 * spread + 1)) - spread : 0;
                b = static_cast<unsigned char>(v);
            }
            const auto z = compress(in);
            EXPECT_LE(z.size(), size_t(n) * 11 / 8 + 4);
            GuardedBuffer src{z.size()}, dst{static_cast<size_t>(n)};
            std::memcpy(src.data(), z.data(), z.size());
            ASSERT_EQ(VAXODecompress(src.data(), int(z.size()), dst.data(), n), 1) << n << "/" << spread;
            ASSERT_TRUE(std::equal(in.begin(), in.end(), dst.data())) << n << "/" << spread;
        }
    }
}

// The format read bit by bit, as written down: the decoder's reference.
int referenceDecompress(const unsigned char* in, int length, unsigned char* out, int count) {
    if (length < 1 || in[0] != 0xA7)
        return 0;
    long long pos = 8;
    const long long end = 8ll * length;
    bool ok = true;
    auto bits = [&](int n) {
        unsigned v = 0;
        for (int i = 0; i < n; ++i) {
            if (pos >= end) {
                ok = false;
                return v;
            }
            v = v << 1 | ((in[pos >> 3] >> (7 - (pos & 7))) & 1u);
            ++pos;
        }
        return v;
    };
    unsigned char value = 0;
    int stored = 0;
    for (;;) {
        const unsigned first = bits(1);
        if (!ok)
            return 0;
        if (first == 0) {
            const unsigned cls = bits(2);
            if (cls == 3) {
                const unsigned raw = bits(8);
                if (!ok || raw == 0)
                    return 0;
                value = static_cast<unsigned char>(value + raw);
            } else {
                const unsigned negative = bits(1);
                const unsigned field = bits(cls == 0 ? 1 : cls == 1 ? 3 : 4);
                if (!ok)
                    return 0;
                const int m = int(field) + (cls == 0 ? 1 : cls == 1 ? 3 : 10);
                value = static_cast<unsigned char>(value + (negative ? -m : m));
            }
        }
        if (stored == count)
            return 1;
        out[stored++] = value;
    }
}

// The format written bit by bit, as written down: the compressor's reference. With endAt, an end code is
// written before that sample.
std::vector<unsigned char> referenceCompress(const std::vector<unsigned char>& in, size_t endAt = SIZE_MAX) {
    std::vector<bool> b;
    auto put = [&](unsigned v, int n) {
        for (int i = n - 1; i >= 0; --i)
            b.push_back((v >> i) & 1u);
    };
    put(0xA7, 8);
    unsigned char p = 0;
    for (size_t i = 0; i < in.size(); ++i) {
        if (i == endAt)
            put(3u << 8, 11);
        const unsigned char s = in[i];
        const int d = static_cast<signed char>(static_cast<unsigned char>(s - p));
        const int m = d < 0 ? -d : d;
        const unsigned g = d < 0;
        if (d == 0)
            put(1, 1);
        else if (m <= 2)
            put(g << 1 | unsigned(m - 1), 5);
        else if (m <= 10)
            put(1u << 4 | g << 3 | unsigned(m - 3), 7);
        else if (m <= 25)
            put(2u << 5 | g << 4 | unsigned(m - 10), 8);
        else
            put(3u << 8 | static_cast<unsigned char>(s - p), 11);
        p = s;
    }
    if (endAt == in.size())
        put(3u << 8, 11);
    put(0x200, 10);
    while (b.size() % 8)
        b.push_back(false);
    std::vector<unsigned char> out(b.size() / 8);
    for (size_t i = 0; i < b.size(); ++i)
        out[i / 8] |= static_cast<unsigned char>(b[i] << (7 - i % 8));
    return out;
}

// Streams of every kind (made by the compressor, cut short, with bits flipped, with an end code, or
// random) and counts below, at and above their sample count: the decoder gives the reference's result
// and leaves exactly the reference's bytes in the whole output buffer; the compressor writes the
// reference's stream.
TEST(Codec, MatchesTheFormatBitByBit) {
    std::mt19937 rng(4321);
    for (int round = 0; round < 3000; ++round) {
        const int n = int(rng() % (round % 10 == 0 ? 5000 : 300));
        const int spread = int(std::vector<int>{0, 1, 2, 5, 12, 30, 256}[rng() % 7]);
        std::vector<unsigned char> in(static_cast<size_t>(n));
        int v = int(rng() & 0xFF);
        for (auto& x : in) {
            v += rng() % 5 == 0 ? 0 : (spread ? int(rng() % unsigned(2 * spread + 1)) - spread : 0);
            x = static_cast<unsigned char>(v);
        }
        auto z = compress(in);
        ASSERT_EQ(z, referenceCompress(in)) << n << "/" << spread;
        switch (rng() % 5) {
        case 0: // as made
            break;
        case 1: // cut short
            z.resize(1 + rng() % z.size());
            break;
        case 2: // bits flipped
            for (int k = 0; k < 3; ++k)
                z[1 + rng() % (z.size() - 1)] ^= static_cast<unsigned char>(1u << (rng() % 8));
            break;
        case 3: { // an end code at a symbol-sized offset
            const size_t at = 1 + rng() % (z.size() - 1);
            z[at] = 0x60;
            if (at + 1 < z.size())
                z[at + 1] = 0x00;
            break;
        }
        default: // random bytes behind the header
            for (size_t i = 1; i < z.size(); ++i)
                z[i] = static_cast<unsigned char>(rng());
            break;
        }
        const int count = std::max(0, n + int(rng() % 41) - 20);
        std::vector<unsigned char> want(size_t(count) + 8, 0xCD), got(size_t(count) + 8, 0xCD);
        const int expected = referenceDecompress(z.data(), int(z.size()), want.data(), count);
        ASSERT_EQ(VAXODecompress(z.data(), int(z.size()), got.data(), count), expected) << round;
        ASSERT_EQ(got, want) << round;
    }
}

// Samples whose differences are drawn from -spread to spread, one in five of them zero.
std::vector<unsigned char> signal(int n, int spread, unsigned seed) {
    std::mt19937 rng(seed);
    std::vector<unsigned char> in(static_cast<size_t>(n));
    int v = int(rng() & 0xFF);
    for (auto& x : in) {
        v += rng() % 5 == 0 ? 0 : (spread ? int(rng() % unsigned(2 * spread + 1)) - spread : 0);
        x = static_cast<unsigned char>(v);
    }
    return in;
}

// Decodes z into count bytes with both buffers ending at an inaccessible page: the result and every output
// byte (those not decoded keep their fill) are the reference's.
void expectAsReference(const std::vector<unsigned char>& z, int count) {
    std::vector<unsigned char> want(size_t(count), 0xCD);
    const int expected = referenceDecompress(z.data(), int(z.size()), want.data(), count);
    GuardedBuffer src{z.size()}, dst{size_t(count)};
    std::copy(z.begin(), z.end(), src.data());
    std::fill_n(dst.data(), count, 0xCD);
    EXPECT_EQ(VAXODecompress(src.data(), int(z.size()), dst.data(), count), expected) << "count " << count;
    EXPECT_TRUE(std::equal(want.begin(), want.end(), dst.data())) << "count " << count;
}

// The decoder gathers a few thousand samples at a time, takes the input in 8-byte words while that many are
// left and checks its limits every twelve samples: counts that stop, streams that end, and end codes or
// flipped bits that fall near the start, the end or the first two 4096-sample marks give the reference's
// result and bytes.
TEST(Codec, MatchesTheReferenceNearBlockAndWordEdges) {
    const int n = 2 * 4096 + 100;
    for (int spread : {0, 2, 12, 256}) {
        SCOPED_TRACE(testing::Message() << "spread " << spread);
        const auto in = signal(n, spread, unsigned(spread) + 17);
        const auto z = compress(in);
        for (int edge : {0, 4096, 2 * 4096, n}) {
            SCOPED_TRACE(testing::Message() << "near sample " << edge);
            for (int count = std::max(0, edge - 20); count <= edge + 20; ++count)
                expectAsReference(z, count);

            // The byte holding the edge's symbol, give or take one.
            const int at = int(compress({in.begin(), in.begin() + edge}).size()) - 2;
            const int from = std::max(1, at - 24), to = std::min(int(z.size()), at + 24);
            for (int cut = from; cut <= to; ++cut) {
                SCOPED_TRACE(testing::Message() << "cut to " << cut << " bytes");
                expectAsReference({z.begin(), z.begin() + cut}, n);
            }
            for (int flip = from; flip < to; ++flip) {
                SCOPED_TRACE(testing::Message() << "bit flipped in byte " << flip);
                auto bad = z;
                bad[size_t(flip)] ^= static_cast<unsigned char>(1u << (flip % 8));
                expectAsReference(bad, n);
            }
            for (int k = std::max(0, edge - 20); k <= std::min(n, edge + 20); ++k) {
                SCOPED_TRACE(testing::Message() << "end code before sample " << k);
                const auto ended = referenceCompress(in, size_t(k));
                expectAsReference(ended, n);
                expectAsReference(ended, k);
            }
        }
    }
}

// Random streams behind a valid header: the decoder may fail, but it must neither read past the input
// nor write past count samples (both buffers end at an inaccessible page).
TEST(Codec, DecoderOnRandomBytes) {
    std::mt19937 rng(99);
    for (int round = 0; round < 20000; ++round) {
        const size_t len = 1 + rng() % 64;
        const int count = int(rng() % 200);
        GuardedBuffer src{len}, dst{static_cast<size_t>(count)};
        for (size_t i = 0; i < len; ++i)
            src.data()[i] = static_cast<unsigned char>(rng());
        if (rng() % 4)
            src.data()[0] = 0xA7;
        const int r = VAXODecompress(src.data(), int(len), dst.data(), count);
        EXPECT_TRUE(r == 0 || r == 1);
    }
}

} // namespace
