/*
 * Keeps variable-length records in memory chunks and moves them to and from a file as one block.
 * Add takes space from Place, fills in the record's sizes and appends its offset and address to
 * the index, which Get searches. Append writes a 16-byte header and the records without their
 * alignment padding; Create rebuilds chunk and index from such a block and swaps them in only
 * after the whole block has been checked. Chunks, index and next offset change together under the
 * lock, and record pointers handed out die with DeleteAll or a successful Create.
 */
#include "UTFn1.h"
#include "UTPieceReader.h"
#include <QIODevice>
#include <QtEndian>
#include <algorithm>
#include <cstring>

namespace {
const char kAscanTag[4] = {'A', 'S', 'C', 'N'};
constexpr uint32_t kAscanVersion = 1;
// Rounds n up to a multiple of a, which must be a power of two: alignUp(21, 8) is 28 & ~7 = 24.
constexpr size_t alignUp(size_t n, size_t a) { return (n + a - 1) & ~(a - 1); }
} // namespace

char* UTFn1::Place(uint32_t size) {
    // Aligning may step past the end of a full chunk, as 100020 goes to 100024; without the limit
    // the unsigned subtraction below would wrap and report free space.
    if (!m_Chunks.empty())
        m_Chunks.back().used = std::min(alignUp(m_Chunks.back().used, kAlign), m_Chunks.back().size);
    if (m_Chunks.empty() || m_Chunks.back().size - m_Chunks.back().used < size) {
        // Chunks double up to a cap, so a small store stays small and a large one takes few chunks.
        const size_t last = m_Chunks.empty() ? kFirstChunk / 2 : m_Chunks.back().size;
        // A record larger than the doubled size gets a chunk of exactly its own size: 100020 bytes
        // in an empty store exceed the first 64 KiB.
        const size_t want = std::max<size_t>(std::min(last * 2, kLargestChunk), size);
        Chunk chunk;
        chunk.bytes.reset(new (std::nothrow) char[want]);
        if (!chunk.bytes)
            return nullptr;
        chunk.size = want;
        m_Chunks.push_back(std::move(chunk));
    }
    Chunk& chunk = m_Chunks.back();
    char* at = chunk.bytes.get() + chunk.used;
    chunk.used += size;
    return at;
}

AscanRecord* UTFn1::Add(int samples) {
    std::lock_guard guard(m_Lock);
    if (samples < 0 || uint32_t(samples) > kMaxSamples)
        return nullptr;
    const uint32_t size = uint32_t(sizeof(AscanRecord)) + uint32_t(samples);
    // Keeps m_Next below 2^32 after the addition, so offsets never wrap and the index stays
    // sorted.
    if (qint64(m_Next) + size >= kMaxBlock)
        return nullptr;
    char* bytes = Place(size);
    if (!bytes)
        return nullptr;
    std::memset(bytes, 0, size);
    auto* rec = reinterpret_cast<AscanRecord*>(bytes);
    rec->m_RecordSize = size;
    rec->m_NumSamples = uint32_t(samples);
    m_Index.emplace_back(m_Next, bytes);
    m_Next += size;
    return rec;
}

AscanRecord* UTFn1::Get(DWORD offset, QByteArray* copy) {
    std::lock_guard guard(m_Lock);
    // The search finds the first offset not below the one asked for, so an offset inside a record
    // must still be refused: with records at 16 and 136, asking for 20 lands on 136.
    const auto it = std::lower_bound(m_Index.begin(), m_Index.end(), offset,
                                     [](const std::pair<uint32_t, char*>& e, DWORD o) { return e.first < o; });
    if (it == m_Index.end() || it->first != offset)
        return nullptr;
    auto* rec = reinterpret_cast<AscanRecord*>(it->second);
    if (copy)
        *copy = QByteArray(it->second, qsizetype(rec->m_RecordSize));
    return rec;
}

void UTFn1::DeleteAll() {
    std::lock_guard guard(m_Lock);
    m_Index.clear();
    m_Chunks.clear();
    m_Next = kFirstOffset;
}

DWORD UTFn1::Append(QIODevice& file) {
    std::lock_guard guard(m_Lock);
    const qint64 at = file.pos();
    // Position 0 is refused because 0 is the failure answer and Create takes it as no block.
    if (at <= 0 || at > 0xFFFFFFFFll)
        return 0;
    char head[16];
    std::memcpy(head, kAscanTag, 4);
    qToLittleEndian(kAscanVersion, head + 4);
    qToLittleEndian(m_Next - kFirstOffset, head + 8);
    qToLittleEndian(uint32_t(m_Index.size()), head + 12);
    if (file.write(head, 16) != 16)
        return 0;
    // Records lie back to back from the first offset, so each keeps its offset in the file; they are
    // gathered into large pieces, as in memory they stand apart.
    constexpr qsizetype kPiece = qsizetype(4) << 20;
    QByteArray out;
    out.reserve(kPiece);
    for (const auto& [offset, bytes] : m_Index) {
        const auto* rec = reinterpret_cast<const AscanRecord*>(bytes);
        const qsizetype size = qsizetype(rec->m_RecordSize);
        if (out.size() + size > kPiece && !out.isEmpty()) {
            if (file.write(out) != out.size())
                return 0;
            out.clear();
        }
        if (size > kPiece) {
            if (file.write(bytes, size) != size)
                return 0;
        } else {
            out.append(bytes, size);
        }
    }
    if (!out.isEmpty() && file.write(out) != out.size())
        return 0;
    return DWORD(at);
}

BOOL UTFn1::Create(QIODevice& file, DWORD offset) {
    if (offset == 0 || !file.seek(offset))
        return FALSE;
    const qint64 left = file.isSequential() ? kMaxBlock : file.size() - qint64(offset);
    char head[16];
    if (left < 16 || file.read(head, 16) != 16 || std::memcmp(head, kAscanTag, 4) != 0)
        return FALSE;
    if (qFromLittleEndian<uint32_t>(head + 4) != kAscanVersion)
        return FALSE;
    const uint32_t bytes = qFromLittleEndian<uint32_t>(head + 8);
    const uint32_t count = qFromLittleEndian<uint32_t>(head + 12);
    // 64-bit arithmetic keeps these checks from overflowing; the last one bounds count before it
    // sizes the index and the allocation.
    if (qint64(bytes) > left - 16 || qint64(bytes) + kFirstOffset >= kMaxBlock ||
        qint64(count) * qint64(sizeof(AscanRecord)) > qint64(bytes))
        return FALSE;
    // One allocation holds every record at an aligned address: the block's bytes and the padding.
    Chunk block;
    // Aligning costs at most 7 bytes per record, so all of them fit: two records of 21 bytes need
    // 24 + 21 = 45, and room is 42 + 14 = 56.
    const size_t room = size_t(bytes) + size_t(count) * (kAlign - 1);
    if (room) {
        block.bytes.reset(new (std::nothrow) char[room]);
        if (!block.bytes)
            return FALSE;
        block.size = room;
    }
    corvat::UTPieceReader in(file);
    std::vector<std::pair<uint32_t, char*>> index;
    index.reserve(count);
    uint32_t at = 0;
    for (uint32_t i = 0; i < count; ++i) {
        AscanRecord rec;
        if (bytes - at < sizeof rec || !in.read(&rec, sizeof rec))
            return FALSE;
        if (rec.m_NumSamples > kMaxSamples || rec.m_RecordSize != sizeof rec + rec.m_NumSamples ||
            rec.m_RecordSize > bytes - at)
            return FALSE;
        char* place = block.bytes.get() + alignUp(block.used, kAlign);
        std::memcpy(place, &rec, sizeof rec);
        if (rec.m_NumSamples && !in.read(place + sizeof rec, rec.m_NumSamples))
            return FALSE;
        block.used = size_t(place - block.bytes.get()) + rec.m_RecordSize;
        index.emplace_back(kFirstOffset + at, place);
        at += rec.m_RecordSize;
    }
    // Bytes left over after the last record mean that the header's count and size disagree.
    if (at != bytes)
        return FALSE;
    in.finish();
    std::lock_guard guard(m_Lock);
    m_Chunks.clear();
    if (room)
        m_Chunks.push_back(std::move(block));
    m_Index = std::move(index);
    m_Next = kFirstOffset + bytes;
    return TRUE;
}
