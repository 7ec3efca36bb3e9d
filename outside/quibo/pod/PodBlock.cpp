/*
 * Walks the block's records in order, filling only the outputs whose pointers are not null. The
 * payload points into the block's own bytes and is not copied.
 */
#include "PodBlock.h"

int PodBlock::next(short* channel, int* gate, const uint8_t** payload, long* counts) {
    if (m_next >= m_block.records.size())
        return PodRecord::End;
    const PodRecord& r = m_block.records[m_next++];
    m_sequence = long(r.sequence);
    if (channel)
        *channel = r.channelId;
    if (gate)
        *gate = r.gateId;
    if (payload)
        *payload = m_block.bytes->data() + r.payload;
    for (int i = 0; counts && i < r.countCount; ++i)
        counts[i] = r.counts[i];
    return r.type;
}
