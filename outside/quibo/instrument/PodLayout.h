#pragma once
// What the pod was told about each of its channels: the gates in the order they were sent and what
// each one yields. Replies are decoded against it, so it is also what bounds every size in them.
#include <array>
#include <cstdint>
#include <vector>

struct PodGate {
    enum Kind : uint8_t { Sampled = 0, Peaks = 4 };
    int gateId = 0; // the context's gate id, handed back with the gate's records
    Kind kind = Peaks;
    int32_t start = 0;         // samples from the trigger
    int32_t length = 0;        // samples
    bool stored = true;        // sampled gate whose A-scans go into data blocks
    bool lossOfSignal = false; // peak gate that reports a missing echo as a lost-signal record
    int peaksWanted = 1;       // 1: the highest peak; 2: the first two echoes (difference modes)
};

struct PodChannel {
    bool used = false;
    short channelId = 0;
    int sampleBytes = 1; // 1 for 8-bit, 2 for 16-bit samples
    std::vector<PodGate> gates;
    // Bytes of raw samples that one data record of this channel carries.
    int64_t sampledBytes() const;
    const PodGate* firstSampled() const;
};

struct PodLayout {
    static constexpr int MaxChannels = 32;
    static constexpr int MaxGates = 16;
    static constexpr int32_t MaxGateSamples = 65536;
    std::array<PodChannel, MaxChannels> channels;
    // Encoders whose counts every record carries, in ascending encoder order.
    uint32_t encoderMask = 0x3;
};
