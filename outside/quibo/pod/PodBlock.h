#pragma once
// A data block of the pod hardware object: its records handed out one by one.
#include "PodSession.h"

class PodBlock {
public:
    explicit PodBlock(PodSession::Block block) : m_block(std::move(block)) {}

    // The next record's type (0 when there are no more), channel id, gate id, payload and counts.
    int next(short* channel, int* gate, const uint8_t** payload, long* counts);
    // Firing-cycle counter of the last record handed out.
    long sequence() const { return m_sequence; }
    size_t size() const { return m_block.records.size(); }

private:
    PodSession::Block m_block;
    size_t m_next = 0;
    long m_sequence = 0;
};
