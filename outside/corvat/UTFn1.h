#pragma once
// UTFn1: the A-scan store of a scan. Records are addressed by store-relative offsets that start
// above 0 (0 means "none") and survive a save and reload: Append writes the block with every
// record at its offset, Create reads such a block back.
#include "platform/WinTypes.h"
#include <QByteArray>
#include <cstddef>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

class QIODevice;

// One stored A-scan: a 20-byte header, then the signed 8-bit samples.
#pragma pack(push, 1)
struct AscanRecord {
    uint32_t m_RecordSize; // 0: header and samples, bytes
    int8_t m_ChannelID;    // 4
    uint8_t m_Reserved[3]; // 5
    float m_ScanPos;       // 8
    float m_IndexPos;      // 12
    uint32_t m_NumSamples; // 16
    int8_t* Samples() { return reinterpret_cast<int8_t*>(this + 1); }
    const int8_t* Samples() const { return reinterpret_cast<const int8_t*>(this + 1); }
};
#pragma pack(pop)
static_assert(sizeof(AscanRecord) == 20);
static_assert(offsetof(AscanRecord, m_ChannelID) == 4);
static_assert(offsetof(AscanRecord, m_ScanPos) == 8);
static_assert(offsetof(AscanRecord, m_IndexPos) == 12);
static_assert(offsetof(AscanRecord, m_NumSamples) == 16);

class UTFn1 {
public:
    static constexpr uint32_t kFirstOffset = 16;         // after the block header
    static constexpr uint32_t kMaxSamples = 1u << 20;     // per record
    static constexpr qint64 kMaxBlock = qint64(1) << 32; // offsets are 32-bit

    UTFn1() = default;
    UTFn1(const UTFn1&) = delete;
    UTFn1& operator=(const UTFn1&) = delete;

    // A new zeroed record of n samples at GetFileOffset(); none when n or the store is too large.
    AscanRecord* Add(int samples);
    // The record at an offset, or none; with a copy the record's bytes are copied into it.
    AscanRecord* Get(DWORD offset, QByteArray* copy = nullptr);
    // The offset the next record added will get.
    DWORD GetFileOffset() const { return m_Next; }
    int GetCount() const { return int(m_Index.size()); }
    BOOL IsEmpty() const { return m_Index.empty(); }
    void DeleteAll();
    void Lock() { m_Lock.lock(); }
    void Unlock() { m_Lock.unlock(); }
    // Records are held in memory; nothing is buffered, so this only answers TRUE.
    BOOL Flush(int) { return TRUE; }

    // Writes the A-scan block at the file's position in large pieces; answers that position, 0 on
    // failure.
    DWORD Append(QIODevice& file);
    // Replaces the store with the block at an offset of the file, read in large pieces into one
    // allocation and indexed in one pass; FALSE, store unchanged, when the block is damaged, truncated
    // or beyond the limits.
    BOOL Create(QIODevice& file, DWORD offset);

private:
    // Records lie in a few large chunks in offset order, each at an address aligned for its fields
    // (the file holds them back to back); the index maps each offset to its record, sorted because
    // offsets only grow.
    struct Chunk {
        std::unique_ptr<char[]> bytes;
        size_t size = 0;
        size_t used = 0;
    };
    static constexpr size_t kFirstChunk = size_t(64) << 10;
    static constexpr size_t kLargestChunk = size_t(8) << 20;
    static constexpr size_t kAlign = 8;
    char* Place(uint32_t size);
    std::vector<Chunk> m_Chunks;
    std::vector<std::pair<uint32_t, char*>> m_Index;
    uint32_t m_Next = kFirstOffset;
    std::recursive_mutex m_Lock;
};
