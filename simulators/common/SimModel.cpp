#include "SimModel.h"

#include "LeBytes.h"
#include "SimRandom.h"
#include "VaxoCodec.h"

#include <QDateTime>

#include <algorithm>
#include <cstdlib>
#include <initializer_list>
#include <cmath>
#include <cstring>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace {

constexpr double kTwoPi = 6.2831854820251465; // the single-precision value
constexpr double kPi = 3.14159265358979323846;
constexpr int kRecordHeadBytes = 20; // length, channel, axis 0, axis 1, packed word

double carrier(std::uint8_t shape, double d) {
    if (shape == 0)
        return std::cos(kTwoPi * 5.0 * d);
    return shape == 1 ? 1.0 : -1.0;
}

} // namespace

SimModel::Config SimModel::configureChannel(const unsigned char* p, std::size_t length, bool readWidth,
                                            int* index) {
    if (length < 56)
        return Config::Short;
    const int idx = le::u16(p);
    if (index)
        *index = idx;
    if (idx >= kChannels)
        return Config::BadIndex;
    const std::int16_t gateCount = le::i16(p + 52);
    if (gateCount < 0 || gateCount > kGates)
        return Config::TooManyGates;
    if (length < 56 + std::size_t(gateCount) * 24)
        return Config::Short;
    const std::uint32_t rate = le::u32(p + 36);
    if (rate == 0)
        return Config::BadRate;

    SimChannel ch;
    ch.rateMHz = float(double(rate) / 1000000.0);
    ch.index = std::uint16_t(idx);
    ch.gainDb = float(le::i16(p + 18) / 100);
    ch.shape = p[28];
    ch.gateCount = gateCount;
    ch.f1 = float(double(le::i32(p + 24)) / 1000000.0);
    ch.f2 = float(double(le::i32(p + 20)) / 1000000.0);
    ch.width = readWidth ? le::u16(p + 2) : 0;
    ch.noise = 0;
    for (int g = 0; g < gateCount; ++g) {
        const unsigned char* q = p + 56 + 24 * g;
        SimGate& gate = ch.gates[std::size_t(g)];
        gate.index = std::uint16_t(g);
        gate.type = q[0];
        gate.level = float(le::i32(q + 4) / 10);
        gate.start = le::i32(q + 8);
        gate.length = le::i32(q + 12);
        gate.stored16 = le::i16(q + 16);
        gate.stored32 = le::i32(q + 20);
        if (gate.type == kGateSampled)
            ch.noise = std::uint16_t(gate.stored32 & 0xFFFF);
        // Sample positions run from the start through start + length: they must stay inside 32 bits.
        if (gate.length > 0 && (long long)gate.start + gate.length > INT32_MAX)
            return Config::TooLong;
        if (gate.type == kGatePeaks && gate.length > 0 &&
            (long long)gate.length * ch.bytesPerSample() > kScratchBytes)
            return Config::TooLong;
    }
    // The card form carries 4 more bytes; the bound holds for both.
    if (kRecordHeadBytes + 4 + sampledBytes(ch) + kPeakBlockBytes > kMaxRecordBytes)
        return Config::TooLong;
    channels[std::size_t(idx)] = ch;
    return Config::Ok;
}

long long SimModel::sampledBytes(const SimChannel& ch) {
    long long n = 0;
    for (int g = 0; g < ch.gateCount; ++g) {
        const SimGate& gate = ch.gates[std::size_t(g)];
        if (gate.type == kGateSampled && gate.length > 0)
            n += (long long)gate.length * ch.bytesPerSample();
    }
    return n;
}

namespace {

// What follows the echo signal in every sample: noise, gain and amplitude, shaping, and the cut to the
// sample width.
struct SampleFinish {
    double noiseScale;
    double gainScale;
    float f1, f2;
    bool wide;

    bool operator==(const SampleFinish&) const = default;

    // The sample value for signal v and noise draw r; shaped: the sample lies 0.5 us or more after the
    // trigger.
    int value(double v, int r, bool shaped) const {
        v = v + double(r) / 32767.0 * noiseScale - 2.5;
        v = v * gainScale;
        if (shaped && f1 != 0.0f) {
            v = v * double(f1) / 25.0;
            if (f2 != 0.0f)
                v = v * (1.0 - double(f2) / 20.0);
        }
        if (wide)
            return int(std::clamp(std::trunc(256.0 * v), -32768.0, 32767.0));
        return int(std::clamp(std::trunc(v), -128.0, 127.0));
    }
};

// Samples away from every echo are the noise alone, a function of the draw: tables of it by draw for
// the settings last used, kept per thread.
class NoiseTables {
public:
    static constexpr int kDraws = 32768;
    // Shorter runs of noise-only samples are made one by one unless a table is there.
    static constexpr std::int32_t kWorthATable = 256;
    // The noise of 8-bit samples changes value at few draws (it grows or falls with the draw); up to
    // this many changes it is made from them instead of looked up.
    static constexpr int kMaxSteps = 8;

    struct Table {
        SampleFinish finish{};
        bool shaped = false;
        std::vector<unsigned char> bytes; // by draw, one or two bytes each, as stored
        // 8-bit samples: the value at draw 0 and, for each draw at[k] at which the value changes, by
        // how much; stepCount above kMaxSteps when there are more changes (or for 16-bit samples).
        int base = 0;
        int stepCount = 0;
        std::array<std::int16_t, kMaxSteps> at{}, by{};
    };

    // The table for these settings, or null when there is none and wanted is false.
    const Table* find(const SampleFinish& f, bool shaped, bool wanted) {
        shaped = shaped && f.f1 != 0.0f; // without F1 there is no shaping
        for (Table& t : m_tables)
            if (!t.bytes.empty() && t.finish == f && t.shaped == shaped)
                return &t;
        if (!wanted)
            return nullptr;
        Table& t = m_tables[m_next];
        m_next = (m_next + 1) % m_tables.size();
        t.finish = f;
        t.shaped = shaped;
        t.bytes.resize(std::size_t(kDraws) * (f.wide ? 2 : 1));
        for (int r = 0; r < kDraws; ++r) {
            const int v = f.value(0.0, r, shaped);
            if (f.wide)
                le::put16(&t.bytes[2 * std::size_t(r)], std::uint32_t(v));
            else
                t.bytes[std::size_t(r)] = static_cast<unsigned char>(std::int8_t(v));
        }
        t.stepCount = f.wide ? kMaxSteps + 1 : 0;
        if (!f.wide) {
            t.base = std::int8_t(t.bytes[0]);
            for (int r = 1; r < kDraws && t.stepCount <= kMaxSteps; ++r) {
                const int change =
                    std::int8_t(t.bytes[std::size_t(r)]) - std::int8_t(t.bytes[std::size_t(r - 1)]);
                if (change == 0)
                    continue;
                if (t.stepCount < kMaxSteps) {
                    t.at[std::size_t(t.stepCount)] = std::int16_t(r);
                    t.by[std::size_t(t.stepCount)] = std::int16_t(change);
                }
                ++t.stepCount;
            }
        }
        return &t;
    }

private:
    std::array<Table, 4> m_tables;
    std::size_t m_next = 0;
};

// Noise-only 8-bit samples of draws noise[0] to noise[n - 1] from the value changes of table t (the
// value at draw r is the base plus the changes at draws up to r), else looked up.
void mapNoise(unsigned char* out, const std::uint16_t* noise, std::int32_t n, const NoiseTables::Table& t) {
    std::int32_t i = 0;
#ifdef __SSE2__
    if (t.stepCount <= NoiseTables::kMaxSteps) {
        __m128i before[NoiseTables::kMaxSteps], by[NoiseTables::kMaxSteps];
        for (int k = 0; k < t.stepCount; ++k) {
            before[k] = _mm_set1_epi16(std::int16_t(t.at[std::size_t(k)] - 1));
            by[k] = _mm_set1_epi16(t.by[std::size_t(k)]);
        }
        const __m128i base = _mm_set1_epi16(std::int16_t(t.base));
        for (; i + 16 <= n; i += 16) {
            // Draws are 0 to 32767, so the signed compare orders them.
            const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(noise + i));
            const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(noise + i + 8));
            __m128i va = base, vb = base;
            for (int k = 0; k < t.stepCount; ++k) {
                va = _mm_add_epi16(va, _mm_and_si128(_mm_cmpgt_epi16(a, before[k]), by[k]));
                vb = _mm_add_epi16(vb, _mm_and_si128(_mm_cmpgt_epi16(b, before[k]), by[k]));
            }
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_packs_epi16(va, vb));
        }
    }
#endif
    for (; i < n; ++i)
        out[i] = t.bytes[noise[i]];
}

// The samples under an echo: a gate's start and the channel's rate with the run of indices, the echo
// position factor and the pulse shape.
struct EchoKey {
    std::int32_t start;
    float rateMHz;
    float p1;
    std::uint8_t shape;
    std::int32_t begin, end;

    bool operator==(const EchoKey&) const = default;
};

// The echo signal before noise of the runs under an echo last made, kept per thread: the same gates
// are made again and again while the settings stay.
class EchoSignals {
public:
    // The signal of samples key.begin to key.end - 1, made with signalAt(i) when not kept.
    template <typename F> const double* find(const EchoKey& key, F signalAt) {
        for (Entry& e : m_entries)
            if (!e.values.empty() && e.key == key)
                return e.values.data();
        Entry& e = m_entries[m_next];
        m_next = (m_next + 1) % m_entries.size();
        e.key = key;
        e.values.resize(std::size_t(key.end - key.begin));
        for (std::int32_t i = key.begin; i < key.end; ++i)
            e.values[std::size_t(i - key.begin)] = signalAt(i);
        return e.values.data();
    }

private:
    struct Entry {
        EchoKey key{};
        std::vector<double> values;
    };
    std::array<Entry, 32> m_entries;
    std::size_t m_next = 0;
};

// The first index in [0, n) for which pred holds, or n; pred must be false and then true along the
// indices.
template <typename Pred> std::int32_t firstWhere(std::int32_t n, Pred pred) {
    std::int32_t lo = 0, hi = n;
    while (lo < hi) {
        const std::int32_t mid = lo + (hi - lo) / 2;
        if (pred(mid))
            hi = mid;
        else
            lo = mid + 1;
    }
    return lo;
}

// Where the echoes and the shaping cut a gate into runs, for a gate's start and length, the channel's
// rate and the echo position factor; kept per thread for the gates last made.
struct RunLayout {
    struct Key {
        std::int32_t start, length;
        float rateMHz, p1;
        bool operator==(const Key&) const = default;
    };
    Key key{};
    bool valid = false;
    std::int32_t shapedFrom = 0;
    std::array<std::int32_t, 15> cuts{}; // ascending, 0 and the length among them
    int cutCount = 0;
    std::array<bool, 14> underEcho{}; // of the run from each cut to the next
};

class RunLayouts {
public:
    // The layout of key, made with make(layout) when not kept.
    template <typename F> const RunLayout& find(const RunLayout::Key& key, F make) {
        for (RunLayout& l : m_layouts)
            if (l.valid && l.key == key)
                return l;
        RunLayout& l = m_layouts[m_next];
        m_next = (m_next + 1) % m_layouts.size();
        l = RunLayout{};
        l.key = key;
        make(l);
        l.valid = true;
        return l;
    }

private:
    std::array<RunLayout, 16> m_layouts;
    std::size_t m_next = 0;
};

// Samples of a run, from their echo signal (none: 0) and noise draws, as SampleFinish::value makes them
// one by one; shaped: the run lies 0.5 us or more after the trigger. out receives n samples of one or
// two bytes each.
void finishRun(unsigned char* out, const SampleFinish& f, const double* signal, const std::uint16_t* noise,
               std::int32_t n, bool shaped) {
    std::int32_t i = 0;
#ifdef __SSE2__
    // The same operations in the same order on two samples at once give the same values.
    const bool shape = shaped && f.f1 != 0.0f;
    const bool shapeF2 = shape && f.f2 != 0.0f;
    const __m128d draws = _mm_set1_pd(32767.0), noiseScale = _mm_set1_pd(f.noiseScale),
                  offset = _mm_set1_pd(2.5), gain = _mm_set1_pd(f.gainScale), f1 = _mm_set1_pd(double(f.f1)),
                  f1Unit = _mm_set1_pd(25.0), f2Factor = _mm_set1_pd(1.0 - double(f.f2) / 20.0),
                  wideScale = _mm_set1_pd(256.0), lo = _mm_set1_pd(f.wide ? -32768.0 : -128.0),
                  hi = _mm_set1_pd(f.wide ? 32767.0 : 127.0);
    auto two = [&](std::int32_t k) {
        __m128d v = _mm_cvtepi32_pd(_mm_set_epi32(0, 0, noise[k + 1], noise[k]));
        v = _mm_mul_pd(_mm_div_pd(v, draws), noiseScale);
        v = _mm_sub_pd(_mm_add_pd(signal ? _mm_loadu_pd(signal + k) : _mm_setzero_pd(), v), offset);
        v = _mm_mul_pd(v, gain);
        if (shape) {
            v = _mm_div_pd(_mm_mul_pd(v, f1), f1Unit);
            if (shapeF2)
                v = _mm_mul_pd(v, f2Factor);
        }
        if (f.wide)
            v = _mm_mul_pd(v, wideScale);
        // Clamping to whole bounds before the cut toward zero equals clamping after it.
        return _mm_cvttpd_epi32(_mm_min_pd(_mm_max_pd(v, lo), hi));
    };
    for (; i + 4 <= n; i += 4) {
        const __m128i four = _mm_unpacklo_epi64(two(i), two(i + 2));
        const __m128i words = _mm_packs_epi32(four, four);
        if (f.wide) {
            _mm_storel_epi64(reinterpret_cast<__m128i*>(out + 2 * std::size_t(i)), words);
        } else {
            const std::int32_t packed = _mm_cvtsi128_si32(_mm_packs_epi16(words, words));
            std::memcpy(out + i, &packed, 4);
        }
    }
#endif
    for (; i < n; ++i) {
        const int v = f.value(signal ? signal[i] : 0.0, noise[i], shaped);
        if (f.wide)
            le::put16(out + 2 * std::size_t(i), std::uint32_t(v));
        else
            out[i] = static_cast<unsigned char>(std::int8_t(v));
    }
}

// From index i on, whole blocks of samples within [-t, t] (t not negative) that end before index last
// skipped: the index of the block holding the first sample outside, or of the rest.
std::int32_t skipInBand(const unsigned char* samples, bool wide, std::int32_t i, std::int32_t last, int t) {
#ifdef __SSE2__
    if (wide) {
        const __m128i hi = _mm_set1_epi16(std::int16_t(std::min(t, 32767)));
        const __m128i lo = _mm_set1_epi16(std::int16_t(std::max(-t, -32768)));
        for (; i + 8 <= last; i += 8) {
            const __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(samples + 2 * std::size_t(i)));
            if (_mm_movemask_epi8(_mm_or_si128(_mm_cmplt_epi16(s, lo), _mm_cmpgt_epi16(s, hi))) != 0)
                break;
        }
    } else {
        const __m128i hi = _mm_set1_epi8(std::int8_t(std::min(t, 127)));
        const __m128i lo = _mm_set1_epi8(std::int8_t(std::max(-t, -128)));
        for (; i + 16 <= last; i += 16) {
            const __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(samples + i));
            if (_mm_movemask_epi8(_mm_or_si128(_mm_cmplt_epi8(s, lo), _mm_cmpgt_epi8(s, hi))) != 0)
                break;
        }
    }
#else
    (void)samples;
    (void)wide;
    (void)last;
    (void)t;
#endif
    return i;
}

} // namespace

int SimModel::makeAscan(unsigned char* out, const SimChannel& ch, const SimGate& gate) const {
    if (gate.length <= 0 || ch.rateMHz <= 0)
        return 0;
    // Centres and amplitudes of the five back-wall pulses, in single precision as the model holds them.
    float centre[5], amp[5];
    float a = 100.0f;
    for (int k = 0; k < 5; ++k) {
        centre[k] = 25.0f * float(k) * p1;
        amp[k] = a;
        a *= 0.7f;
    }
    const float flaw = 15.0f * p1;
    const SampleFinish finish{5.0 * (256.0 - double(ch.noise)) / 256.0, double(p2) * double(ch.gainDb) / 20.0,
                              ch.f1, ch.f2, ch.width == 16};
    const std::int32_t n = gate.length;
    auto timeAt = [&](std::int32_t i) { return (double(gate.start) + double(i)) / double(ch.rateMHz); };

    // One noise draw per sample, in sample order.
    thread_local std::vector<std::uint16_t> noiseBuffer;
    noiseBuffer.resize(std::size_t(n));
    std::uint16_t* const noise = noiseBuffer.data();
    simRandFill(noise, int(n));

    // The echo signal of sample i, before noise.
    auto echoSignal = [&](std::int32_t i) {
        const double t = timeAt(i);
        double v = 0;
        for (int k = 0; k < 5; ++k) {
            const double d = t - double(centre[k]);
            if (d >= -0.5 && d <= 0.5)
                v = -double(amp[k]) * carrier(ch.shape, d) * std::cos(kPi * d);
        }
        const double df = t - double(flaw);
        if (df >= -0.25 && df <= 0.25)
            v = -32.0 * carrier(ch.shape, df) * std::cos(kTwoPi * df);
        return v;
    };

    thread_local RunLayouts layoutCache;
    const RunLayout& layout = layoutCache.find({gate.start, n, ch.rateMHz, p1}, [&](RunLayout& l) {
        // Time grows with the index, so each echo covers one run of samples, and the shaping starts at
        // one index. Between these cuts a run is either under an echo or noise alone throughout.
        struct Run {
            std::int32_t begin, end;
        };
        Run echoes[6];
        for (int k = 0; k < 6; ++k) {
            const double c = k < 5 ? double(centre[k]) : double(flaw);
            const double half = k < 5 ? 0.5 : 0.25;
            echoes[k] = {firstWhere(n, [&](std::int32_t i) { return timeAt(i) - c >= -half; }),
                         firstWhere(n, [&](std::int32_t i) { return timeAt(i) - c > half; })};
        }
        l.shapedFrom = firstWhere(n, [&](std::int32_t i) { return timeAt(i) >= 0.5; });
        std::int32_t* const cuts = l.cuts.data();
        int cutCount = 0;
        cuts[cutCount++] = 0;
        cuts[cutCount++] = n;
        cuts[cutCount++] = l.shapedFrom;
        for (const Run& e : echoes) {
            cuts[cutCount++] = e.begin;
            cuts[cutCount++] = e.end;
        }
        std::sort(cuts, cuts + cutCount);
        l.cutCount = int(std::unique(cuts, cuts + cutCount) - cuts);
        for (int c = 0; c + 1 < l.cutCount; ++c)
            l.underEcho[std::size_t(c)] =
                std::any_of(std::begin(echoes), std::end(echoes),
                            [&](const Run& e) { return e.begin <= cuts[c] && cuts[c] < e.end; });
    });

    thread_local NoiseTables tableCache;
    NoiseTables& tables = tableCache;
    thread_local EchoSignals echoSignalCache;
    EchoSignals& echoCache = echoSignalCache;
    const std::size_t bytes = std::size_t(ch.bytesPerSample());
    for (int c = 0; c + 1 < layout.cutCount; ++c) {
        const std::int32_t begin = layout.cuts[std::size_t(c)], end = layout.cuts[std::size_t(c) + 1];
        const bool shaped = begin >= layout.shapedFrom;
        if (layout.underEcho[std::size_t(c)]) {
            const EchoKey key{gate.start, ch.rateMHz, p1, ch.shape, begin, end};
            const double* signal = echoCache.find(key, echoSignal);
            finishRun(out + bytes * std::size_t(begin), finish, signal, noise + begin, end - begin, shaped);
            continue;
        }
        const NoiseTables::Table* table =
            tables.find(finish, shaped, end - begin >= NoiseTables::kWorthATable);
        if (table && finish.wide) {
            const unsigned char* tableBytes = table->bytes.data();
            for (std::int32_t i = begin; i < end; ++i)
                std::memcpy(out + 2 * std::size_t(i), tableBytes + 2 * std::size_t(noise[i]), 2);
        } else if (table) {
            mapNoise(out + begin, noise + begin, end - begin, *table);
        } else {
            finishRun(out + bytes * std::size_t(begin), finish, nullptr, noise + begin, end - begin, shaped);
        }
    }
    return int(n) * ch.bytesPerSample();
}

void SimModel::appendPeaks(unsigned char* block, const SimChannel& ch, int scale) const {
    // Peak gates are bounded to the scratch room when configured.
    thread_local std::vector<unsigned char> scratchBuffer(kScratchBytes);
    unsigned char* const scratch = scratchBuffer.data();
    for (int g = 0; g < ch.gateCount; ++g) {
        const SimGate& gate = ch.gates[std::size_t(g)];
        if (gate.type != kGatePeaks || gate.length <= 0)
            continue;
        makeAscan(scratch, ch, gate);
        // Thresholds beyond every sample value act as those bounds do.
        const int t =
            int(std::clamp(std::trunc(double(scale) * double(gate.level) / 100.0), -65536.0, 65536.0));
        const bool wide = ch.width == 16;
        const std::int32_t lastIndex = gate.length - 1;
        const unsigned band = 2u * unsigned(std::max(t, 0));
        int count = 0;
        bool open = false;
        std::int32_t value = 0, position = 0;
        for (std::int32_t i = 0; i < gate.length && count < kMaxPeaks; ++i) {
            // While no peak is open, samples inside the band before the last one change nothing.
            if (!open && t >= 0) {
                i = skipInBand(scratch, wide, i, lastIndex, t);
                if (wide) {
                    while (i < lastIndex && unsigned(le::i16(scratch + 2 * std::size_t(i)) + t) <= band)
                        ++i;
                } else {
                    while (i < lastIndex && unsigned(std::int8_t(scratch[i]) + t) <= band)
                        ++i;
                }
            }
            const int s = wide ? le::i16(scratch + 2 * std::size_t(i)) : std::int8_t(scratch[i]);
            const bool last = i == lastIndex;
            if ((s < -t || s > t) && !last) {
                if (!open) {
                    open = true;
                    position = gate.start + i;
                    value = s;
                } else if ((s < 0 && s < value) || (s >= 0 && s > value)) {
                    value = s;
                }
            } else if (open) {
                unsigned char* pair = block + 12 + 8 * count;
                le::put32(pair, std::uint32_t(value));
                le::put32(pair + 4, std::uint32_t(position));
                ++count;
                open = false;
            }
        }
    }
}

std::size_t SimModel::recordBytes(int c, bool marker) const {
    return std::size_t(kRecordHeadBytes + (marker ? 4 : 0) + sampledBytes(channels[std::size_t(c)]) +
                       kPeakBlockBytes);
}

void SimModel::appendRecord(std::vector<unsigned char>& out, int c, const RecordOptions& opt) const {
    const SimChannel& ch = channels[std::size_t(c)];
    const std::size_t start = out.size();
    le::add32(out, 0);
    if (opt.marker)
        le::add32(out, 0xDEADBEEFu);
    le::add32(out, std::uint32_t(c));
    le::add32(out, std::uint32_t(pos[0]));
    le::add32(out, std::uint32_t(pos[1]));
    const std::size_t packedAt = out.size();
    std::uint32_t packed = (std::uint32_t(pos[3]) & 0x3FFu) | (std::uint32_t(pos[2]) & 0x3FFu) << 10;
    le::add32(out, packed);

    // The samples are made in place; compressed, they are replaced where that is shorter.
    for (int g = 0; g < ch.gateCount; ++g) {
        const SimGate& gate = ch.gates[std::size_t(g)];
        if (gate.type != kGateSampled || gate.length <= 0)
            continue;
        const std::size_t at = out.size();
        out.resize(at + std::size_t(gate.length) * std::size_t(ch.bytesPerSample()));
        const int n = makeAscan(out.data() + at, ch, gate);
        if (opt.compress) {
            unsigned char* z = nullptr;
            int zn = 0;
            VAXOCompress(out.data() + at, n, &z, &zn);
            if (z && zn < n) {
                std::memcpy(out.data() + at, z, std::size_t(zn));
                out.resize(at + std::size_t(zn));
                packed |= 1u << 20;
            }
            VAXOCompressFreeBuffer(z, zn);
        }
    }
    le::put32(&out[packedAt], packed);

    const std::size_t blockAt = out.size();
    out.resize(blockAt + kPeakBlockBytes, 0);
    const int scale = opt.displayScale && ch.width == 16 ? 32767 : 127;
    appendPeaks(out.data() + blockAt, ch, scale);
    le::put32(&out[start], std::uint32_t(out.size() - start - 4));
}

void SimModel::stepRaster() {
    switch (rasterState) {
    case 1:
        pos[0] += 10;
        if (pos[0] >= 1000) {
            pos[0] = 1000;
            rasterMark = pos[1];
            rasterState = 2;
        }
        break;
    case 2:
        pos[1] += 1;
        if (pos[1] - rasterMark > 9)
            rasterState = 3;
        break;
    case 3:
        pos[0] -= 10;
        if (pos[0] < 1) {
            pos[0] = 0;
            rasterMark = pos[1];
            rasterState = 4;
        }
        break;
    case 4:
        pos[1] += 1;
        if (pos[1] - rasterMark > 9)
            rasterState = 1;
        break;
    default:
        break;
    }
}

void SimModel::stepFreehand() {
    for (int k = 0; k < 2; ++k)
        pos[std::size_t(k)] = std::clamp(pos[std::size_t(k)] + simRand() % 7 - 3, 0, 999);
}

void SimModel::mouseMove(int x, int y, int width, int height, bool left, bool right) {
    if (left && width > 0 && height > 0) {
        p2 = 1.0f - std::clamp(float(y) / float(height), 0.0f, 1.0f);
        p1 = std::clamp(float(x) / float(width), 0.0f, 1.0f);
    }
    if (right) {
        pos[0] = x;
        pos[1] = y;
        step[0] = step[1] = 0;
    }
}

std::array<unsigned char, 24> simInitialFlashParams() {
    std::array<unsigned char, 24> f{};
    // 100-nanosecond intervals since 1601-01-01 (UTC).
    const std::uint64_t ft =
        std::uint64_t(QDateTime::currentMSecsSinceEpoch()) * 10000ull + 116444736000000000ull;
    le::put32(f.data(), std::uint32_t(ft));
    le::put32(f.data() + 4, std::uint32_t(ft >> 32));
    return f;
}

void SimModel::stepEncoders() {
    if (rasterState)
        stepRaster();
    else if (freehand)
        stepFreehand();
    else
        for (int k = 0; k < 4; ++k)
            stepManual(k);
}

void SimModel::resetVideo(int width, int height) {
    videoWidth = width;
    videoHeight = height;
    frame.clear();
    pos[2] = pos[3] = pos[6] = pos[7] = 0;
}

void SimModel::makeImage() {
    const int w = videoWidth, h = videoHeight;
    if (w <= 0 || h <= 0)
        return;
    if (frame.empty())
        frame.assign(std::size_t(w) * std::size_t(h), 0);
    std::fill(frame.begin(), frame.end(), 0);

    std::int32_t& x = bumpX;
    std::int32_t& y = bumpY;
    if (freehand) {
        auto wander = [](std::int32_t v, int size) {
            v += simRand() % 7 - 3;
            if (v < 0)
                return 0;
            return v > size ? size - 1 : v;
        };
        pos[6] = wander(pos[6], w);
        pos[7] = wander(pos[7], h);
        x = pos[6];
        y = pos[7];
    } else if (vtRasterState == 0) {
        x += 10;
        y += 10;
    } else {
        pos[6] = x;
        pos[7] = y;
        auto stepY = [&](int next) {
            y += 2;
            if (y >= h)
                y = 0;
            if (std::abs(y - vtMark) > 9)
                vtRasterState = next;
        };
        switch (vtRasterState) {
        case 1:
            x += 10;
            if (x >= w) {
                vtMark = y;
                x = w - 1;
                vtRasterState = 2;
            }
            break;
        case 2:
            stepY(3);
            break;
        case 3:
            x -= 10;
            if (x < 1) {
                vtMark = y;
                x = 0;
                vtRasterState = 4;
            }
            break;
        default:
            stepY(1);
            break;
        }
        pos[6] = x;
        pos[7] = y;
    }
    if (x >= w)
        x -= w;
    else if (x < 0)
        x += w;
    if (y >= h)
        y -= h;
    else if (y < 0)
        y += h;
    pos[2] = x;
    pos[3] = y;

    int current = ledCurrent + simRand() % 9 - 4;
    if (ledTarget != 0)
        current += current <= ledTarget ? 4 : -4;
    ledCurrent = std::int16_t(std::clamp(current, 0, 255));

    for (int dy = -20; dy <= 20; ++dy) {
        for (int dx = -20; dx <= 20; ++dx) {
            const int px = x + dx, py = y + dy;
            if (px < 0 || px >= w || py < 0 || py >= h)
                continue;
            const int d = int(std::sqrt(double(dx * dx + dy * dy)));
            const double weight = std::max(0.0, std::cos(double(d) / 20.0 * 3.14 * 0.5));
            frame[std::size_t(py) * std::size_t(w) + std::size_t(px)] =
                static_cast<unsigned char>(int(ledCurrent * weight));
        }
    }
}

std::vector<unsigned char> SimModel::cardCapabilities() const {
    std::vector<unsigned char> b(kCardCapabilityBytes, 0);
    const char name[] = "Va-xo PCI Card Simulator";
    std::memcpy(b.data(), name, sizeof name);
    auto bytes = [&](int at, std::initializer_list<int> v) {
        for (int x : v)
            b[std::size_t(at++)] = static_cast<unsigned char>(x);
    };
    auto u32s = [&](int at, std::initializer_list<unsigned> v) {
        for (unsigned x : v) {
            le::put32(&b[std::size_t(at)], x);
            at += 4;
        }
    };
    auto u16s = [&](int at, std::initializer_list<int> v) {
        for (int x : v) {
            le::put16(&b[std::size_t(at)], std::uint32_t(x));
            at += 2;
        }
    };
    bytes(80, {0x04, 0x00, 0x01, 0x00, 0x02, 0x00, 0x05, 0x01});
    u32s(88, {1, 1, 1, 1, 8});
    u16s(108, {65535});
    u32s(112, {6, 175000000, 87500000, 43750000, 21875000, 10937500, 5468750, 2734375});
    u32s(180, {4096000, 4096000, 256});
    u16s(192, {1000, 8});
    bytes(196, {0x00, 0x00, 0x00, 0x02});
    u32s(200, {16384, 256, 1});
    bytes(212, {0x04, 0x00, 0x00, 0x01});
    u16s(216, {50, 270});
    u32s(220, {1, 1});
    u16s(232, {15, 550, 5, 3, -1000, 11000, 100, 8});
    u32s(248, {550000, 1000000, 2000000, 3500000, 7000000, 13000000, 23000000});
    u32s(316, {8, 200000, 400000, 700000, 1250000, 2500000, 4250000, 8000000, 15000000});
    u32s(388, {1, 128});
    u16s(400, {32, channelCount, 16, 16});
    u32s(408, {2});
    bytes(412, {0x00, 0x00, 0x95, 0x18});
    u32s(416, {1, 100, 1000000});
    return b;
}
