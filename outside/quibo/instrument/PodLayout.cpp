/*
 * Sums a channel's raw sample bytes and finds its first sampled gate, both passing over gates
 * without a positive length.
 */
#include "PodLayout.h"

int64_t PodChannel::sampledBytes() const {
    int64_t n = 0;
    for (const PodGate& g : gates)
        if (g.kind == PodGate::Sampled && g.length > 0)
            n += int64_t(g.length) * sampleBytes;
    return n;
}

const PodGate* PodChannel::firstSampled() const {
    for (const PodGate& g : gates)
        if (g.kind == PodGate::Sampled && g.length > 0)
            return &g;
    return nullptr;
}
