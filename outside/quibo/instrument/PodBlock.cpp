#include "PodBlock.h"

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
    if (payload)
        *payload = const_cast<BYTE*>(m_block.bytes->data() + r.payload);
    for (int i = 0; counts && i < r.countCount; ++i)
        counts[i] = r.counts[i];
    return r.type;
}
