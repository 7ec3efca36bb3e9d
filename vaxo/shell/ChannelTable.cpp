/*
 * Rebuilds the set from a context's channels through Mark, whose range check drops IDs the bitset
 * cannot hold.
 */
#include "ChannelTable.h"

#include "outside/corvat/CUTContext.h"

void ChannelIdSet::Assign(const CUTContext& context) {
    m_Known.reset();
    for (const UTFn7& channel : context.m_Channels)
        Mark(channel.GetID());
}

BOOL ChannelIdSet::Mark(int id) {
    if (id < 0 || id >= kSize)
        return FALSE;
    m_Known.set(size_t(id));
    return TRUE;
}
