/*
 * Hands out queued records one at a time, and cuts large queue entries down to the number a caller
 * asks for.
 */
#include "PodBlock.h"

#include <algorithm>

int PodBlock::GetNextRecord(short* channelId, int* second, BYTE** payload, LONG* counts) {
    if (m_next >= m_block.records.size()) {
        m_payloadSize = 0;
        return QUIBO_REC_END;
    }
    const PodRecord& r = m_block.records[m_next++];
    SetSequence(int(r.sequence));
    m_payloadSize = int(r.size);
    if (channelId)
        *channelId = r.channelId;
    if (second)
        *second = r.gateId;
    // The pointer leads into the block's own bytes, so it must not outlive them.
    if (payload)
        *payload = const_cast<BYTE*>(m_block.bytes->data() + r.payload);
    for (int i = 0; counts && i < r.countCount; ++i)
        counts[i] = r.counts[i];
    return r.type;
}

bool takeRecords(std::deque<PodBlockData>& queue, size_t& queuedBytes, int limit, PodBlockData& out) {
    if (queue.empty())
        return false;
    // A limit of 0 or less counts as 1, so a non-empty queue always yields something.
    const size_t want = size_t(std::max(limit, 1));
    PodBlockData& front = queue.front();
    if (front.records.size() <= want) {
        out = std::move(front);
        queue.pop_front();
        queuedBytes -= std::min(queuedBytes, out.bytes->size());
    } else {
        // Both parts share the bytes, so queuedBytes stays unchanged: with 10 records and a limit
        // of 4, 6 remain queued.
        out.bytes = front.bytes;
        out.records.assign(front.records.begin(), front.records.begin() + long(want));
        front.records.erase(front.records.begin(), front.records.begin() + long(want));
    }
    return true;
}
