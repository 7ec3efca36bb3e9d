#include "UTFn1.h"
#include <QIODevice>
#include <QtEndian>
#include <cstring>

namespace {
const char kAscanTag[4] = {'A', 'S', 'C', 'N'};
constexpr uint32_t kAscanVersion = 1;
} // namespace

AscanRecord* UTFn1::Add(int samples) {
    std::lock_guard guard(m_Lock);
    if (samples < 0 || uint32_t(samples) > kMaxSamples)
        return nullptr;
    const uint32_t size = uint32_t(sizeof(AscanRecord)) + uint32_t(samples);
    if (qint64(m_Next) + size >= kMaxBlock)
        return nullptr;
    std::unique_ptr<char[]> bytes(new (std::nothrow) char[size]());
    if (!bytes)
        return nullptr;
    auto* rec = reinterpret_cast<AscanRecord*>(bytes.get());
    rec->m_RecordSize = size;
    rec->m_NumSamples = uint32_t(samples);
    m_Records.emplace(m_Next, std::move(bytes));
    m_Next += size;
    return rec;
}

AscanRecord* UTFn1::Get(DWORD offset, QByteArray* copy) {
    std::lock_guard guard(m_Lock);
    auto it = m_Records.find(offset);
    if (it == m_Records.end())
        return nullptr;
    auto* rec = reinterpret_cast<AscanRecord*>(it->second.get());
    if (copy)
        *copy = QByteArray(it->second.get(), qsizetype(rec->m_RecordSize));
    return rec;
}

void UTFn1::DeleteAll() {
    std::lock_guard guard(m_Lock);
    m_Records.clear();
    m_Next = kFirstOffset;
}

DWORD UTFn1::Append(QIODevice& file) {
    std::lock_guard guard(m_Lock);
    const qint64 at = file.pos();
    if (at <= 0 || at > 0xFFFFFFFFll)
        return 0;
    char head[16];
    std::memcpy(head, kAscanTag, 4);
    qToLittleEndian(kAscanVersion, head + 4);
    qToLittleEndian(m_Next - kFirstOffset, head + 8);
    qToLittleEndian(uint32_t(m_Records.size()), head + 12);
    if (file.write(head, 16) != 16)
        return 0;
    // Records lie back to back from the first offset, so each keeps its offset in the file.
    for (const auto& [offset, bytes] : m_Records) {
        const auto* rec = reinterpret_cast<const AscanRecord*>(bytes.get());
        if (file.write(bytes.get(), rec->m_RecordSize) != qint64(rec->m_RecordSize))
            return 0;
    }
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
    if (qint64(bytes) > left - 16 || qint64(bytes) + kFirstOffset >= kMaxBlock ||
        qint64(count) * qint64(sizeof(AscanRecord)) > qint64(bytes))
        return FALSE;
    std::map<uint32_t, std::unique_ptr<char[]>> loaded;
    uint32_t at = kFirstOffset;
    const uint32_t end = kFirstOffset + bytes;
    for (uint32_t i = 0; i < count; ++i) {
        AscanRecord rec;
        if (end - at < sizeof rec || file.read(reinterpret_cast<char*>(&rec), sizeof rec) != qint64(sizeof rec))
            return FALSE;
        if (rec.m_NumSamples > kMaxSamples || rec.m_RecordSize != sizeof rec + rec.m_NumSamples ||
            rec.m_RecordSize > end - at)
            return FALSE;
        std::unique_ptr<char[]> buf(new (std::nothrow) char[rec.m_RecordSize]);
        if (!buf)
            return FALSE;
        std::memcpy(buf.get(), &rec, sizeof rec);
        if (rec.m_NumSamples &&
            file.read(buf.get() + sizeof rec, rec.m_NumSamples) != qint64(rec.m_NumSamples))
            return FALSE;
        loaded.emplace(at, std::move(buf));
        at += rec.m_RecordSize;
    }
    if (at != end)
        return FALSE;
    std::lock_guard guard(m_Lock);
    m_Records = std::move(loaded);
    m_Next = end;
    return TRUE;
}
