#include "SimModel.h"

#include "LeBytes.h"
#include "SimRandom.h"
#include "VaxoCodec.h"

#include <QDateTime>

#include <algorithm>
#include <cmath>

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
    const bool wide = ch.width == 16;
    const double noiseScale = 5.0 * (256.0 - double(ch.noise)) / 256.0;
    const double gainScale = double(p2) * double(ch.gainDb) / 20.0;
    unsigned char* o = out;
    for (std::int32_t i = 0; i < gate.length; ++i) {
        const double t = (double(gate.start) + double(i)) / double(ch.rateMHz);
        double v = 0;
        for (int k = 0; k < 5; ++k) {
            const double d = t - double(centre[k]);
            if (d >= -0.5 && d <= 0.5)
                v = -double(amp[k]) * carrier(ch.shape, d) * std::cos(kPi * d);
        }
        const double df = t - double(flaw);
        if (df >= -0.25 && df <= 0.25)
            v = -32.0 * carrier(ch.shape, df) * std::cos(kTwoPi * df);
        v = v + double(simRand()) / 32767.0 * noiseScale - 2.5;
        v = v * gainScale;
        if (t >= 0.5 && ch.f1 != 0.0f) {
            v = v * double(ch.f1) / 25.0;
            if (ch.f2 != 0.0f)
                v = v * (1.0 - double(ch.f2) / 20.0);
        }
        if (wide) {
            const double s = std::clamp(std::trunc(256.0 * v), -32768.0, 32767.0);
            le::put16(o, std::uint32_t(std::int32_t(s)));
            o += 2;
        } else {
            *o++ = static_cast<unsigned char>(std::int8_t(std::clamp(std::trunc(v), -128.0, 127.0)));
        }
    }
    return int(o - out);
}

void SimModel::appendPeaks(unsigned char* block, const SimChannel& ch, int scale) const {
    // Peak gates are bounded to the scratch room when configured.
    thread_local std::vector<unsigned char> scratch(kScratchBytes);
    for (int g = 0; g < ch.gateCount; ++g) {
        const SimGate& gate = ch.gates[std::size_t(g)];
        if (gate.type != kGatePeaks || gate.length <= 0)
            continue;
        makeAscan(scratch.data(), ch, gate);
        const int t = int(std::trunc(double(scale) * double(gate.level) / 100.0));
        const bool wide = ch.width == 16;
        int count = 0;
        bool open = false;
        std::int32_t value = 0, position = 0;
        for (std::int32_t i = 0; i < gate.length && count < kMaxPeaks; ++i) {
            const int s = wide ? le::i16(&scratch[std::size_t(i) * 2]) : std::int8_t(scratch[std::size_t(i)]);
            const bool last = i == gate.length - 1;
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

    std::vector<unsigned char> samples;
    for (int g = 0; g < ch.gateCount; ++g) {
        const SimGate& gate = ch.gates[std::size_t(g)];
        if (gate.type != kGateSampled || gate.length <= 0)
            continue;
        samples.resize(std::size_t(gate.length) * std::size_t(ch.bytesPerSample()));
        const int n = makeAscan(samples.data(), ch, gate);
        if (opt.compress) {
            unsigned char* z = nullptr;
            int zn = 0;
            VAXOCompress(samples.data(), n, &z, &zn);
            if (z && zn < n) {
                out.insert(out.end(), z, z + zn);
                packed |= 1u << 20;
                VAXOCompressFreeBuffer(z, zn);
                continue;
            }
            VAXOCompressFreeBuffer(z, zn);
        }
        out.insert(out.end(), samples.begin(), samples.begin() + n);
    }
    le::put32(&out[packedAt], packed);

    unsigned char block[kPeakBlockBytes] = {};
    const int scale = opt.displayScale && ch.width == 16 ? 32767 : 127;
    appendPeaks(block, ch, scale);
    out.insert(out.end(), block, block + kPeakBlockBytes);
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
