#pragma once
// Per-channel tables of a scan document, one entry for each of the 256 channel IDs that a peak record
// can carry (its signed 8-bit ID read as an unsigned byte). The table knows which IDs are channels of
// the context it was built from; an entry is reached only through the checked accessors, so a record
// of a channel the context lacks finds no entry.
#include "platform/WinTypes.h"

#include <array>
#include <bitset>
#include <cstdint>

class CUTContext;

// Which of the 256 channel IDs are channels of a context.
class ChannelIdSet {
public:
    static constexpr int kSize = 256;

    // The table index of a record's channel ID.
    static constexpr int Index(int8_t id) { return uint8_t(id); }

    // Takes the IDs of the context's channels (IDs outside 0..255 are ignored).
    void Assign(const CUTContext& context);
    void Clear() { m_Known.reset(); }
    // Marks one ID (0..255); FALSE for an ID outside that range.
    BOOL Mark(int id);
    bool Contains(int8_t id) const { return m_Known.test(size_t(Index(id))); }
    bool ContainsIndex(int index) const { return index >= 0 && index < kSize && m_Known.test(size_t(index)); }
    int Count() const { return int(m_Known.count()); }

private:
    std::bitset<kSize> m_Known;
};

template <class T>
class ChannelTable {
public:
    static constexpr int kSize = ChannelIdSet::kSize;

    // The entry of a record's channel ID, or null when the ID is not a channel of the context.
    T* Find(int8_t id) { return m_Ids.Contains(id) ? &m_Entries[size_t(ChannelIdSet::Index(id))] : nullptr; }
    const T* Find(int8_t id) const {
        return m_Ids.Contains(id) ? &m_Entries[size_t(ChannelIdSet::Index(id))] : nullptr;
    }
    // The entry of a context channel ID (0..255), or null for an ID outside that range or not a channel.
    T* FindId(int id) { return m_Ids.ContainsIndex(id) ? &m_Entries[size_t(id)] : nullptr; }
    const T* FindId(int id) const { return m_Ids.ContainsIndex(id) ? &m_Entries[size_t(id)] : nullptr; }
    // The entry of a context channel ID, which becomes a known channel; null for an ID outside 0..255.
    T* Define(int id) { return m_Ids.Mark(id) ? &m_Entries[size_t(id)] : nullptr; }
    bool IsChannel(int8_t id) const { return m_Ids.Contains(id); }
    // Forgets which IDs are channels; the entries keep their values.
    void ClearChannels() { m_Ids.Clear(); }
    const ChannelIdSet& Ids() const { return m_Ids; }

private:
    std::array<T, kSize> m_Entries{};
    ChannelIdSet m_Ids;
};
