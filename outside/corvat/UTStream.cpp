/*
 * Packs named fields into length-prefixed chunks, parses them back within bounds, and turns the
 * same kind of field visit into a checksum or a text listing. A writer appends to one buffer:
 * Begin leaves a zero length, fields or raw bytes follow, and End fills the length in. On the way
 * back a UTReader cuts a payload out as a bounded view, Parse indexes the fields in it, and each
 * visit then looks one up by name. The readers hold pointers into the caller's bytes, so that
 * buffer must outlive them and stay unchanged.
 */
#include "UTStream.h"
#include <QtEndian>
#include <cstring>
#include <zlib.h>

namespace corvat {

// The handle is an offset, not a pointer, because later appends may reallocate the buffer.
qsizetype UTWriter::Begin(const char tag[4]) {
    m_Buf.append(tag, 4);
    qsizetype at = m_Buf.size();
    U32(0);
    return at;
}

void UTWriter::End(qsizetype handle) {
    // The length counts the payload alone: with handle 4 and 20 bytes in the buffer it is 20 - 4 -
    // 4 = 12.
    uint32_t len = uint32_t(m_Buf.size() - handle - 4);
    qToLittleEndian(len, m_Buf.data() + handle);
}

void UTWriter::U32(uint32_t v) {
    char b[4];
    qToLittleEndian(v, b);
    m_Buf.append(b, 4);
}

void UTWriter::operator()(const char* name, QString& v) {
    QByteArray latin = v.toLatin1();
    Field(name, FieldType::Text, latin.constData(), latin.size());
}

// Layout: one byte of name length, the name, one type byte, four bytes of size, then the value. An
// int32_t called NumAscans takes 1 + 9 + 1 + 4 + 4 = 19 bytes.
void UTWriter::Field(const char* name, FieldType type, const void* data, qsizetype size) {
    size_t n = std::strlen(name);
    m_Buf.append(char(uint8_t(n)));
    m_Buf.append(name, qsizetype(n));
    m_Buf.append(char(type));
    U32(uint32_t(size));
    if (size == 0)
        return;
    // Values are stored little-endian whatever the host; numbers up to 8 bytes are swapped.
    if (type == FieldType::Text || type == FieldType::Bytes || QSysInfo::ByteOrder == QSysInfo::LittleEndian) {
        m_Buf.append(static_cast<const char*>(data), size);
    } else {
        const char* p = static_cast<const char*>(data);
        // A big-endian host holds the lowest byte last, so copying backwards gives little-endian
        // order.
        for (qsizetype i = size; i > 0; --i)
            m_Buf.append(p[i - 1]);
    }
}

bool UTReader::U32(uint32_t& v) {
    if (m_N < 4)
        return false;
    v = qFromLittleEndian<uint32_t>(m_P);
    m_P += 4;
    m_N -= 4;
    return true;
}

bool UTReader::Take(qsizetype size, UTReader& part) {
    if (size < 0 || size > m_N)
        return false;
    part = UTReader(m_P, size);
    m_P += size;
    m_N -= size;
    return true;
}

bool UTReader::Next(char tag[4], UTReader& payload) {
    if (m_N < 8)
        return false;
    std::memcpy(tag, m_P, 4);
    uint32_t len = qFromLittleEndian<uint32_t>(m_P + 4);
    // At least 8 bytes remain here, so the subtraction cannot go negative. On this failure tag is
    // already overwritten, but the view has not moved.
    if (qsizetype(len) > m_N - 8)
        return false;
    payload = UTReader(m_P + 8, qsizetype(len));
    m_P += 8 + qsizetype(len);
    m_N -= 8 + qsizetype(len);
    return true;
}

bool UTFieldReader::Parse(UTReader list) {
    m_Entries.clear();
    const char* p = list.Data();
    qsizetype n = list.Size();
    while (n > 0) {
        qsizetype nameLen = uint8_t(p[0]);
        // The smallest field, with an empty name and no value, takes 6 bytes. This check also
        // keeps the type and size reads below inside the list.
        if (n < 1 + nameLen + 1 + 4)
            return false;
        Entry e;
        e.name = std::string_view(p + 1, size_t(nameLen));
        e.type = FieldType(uint8_t(p[1 + nameLen]));
        uint32_t size = qFromLittleEndian<uint32_t>(p + 2 + nameLen);
        qsizetype head = 1 + nameLen + 1 + 4;
        if (qsizetype(size) > n - head)
            return false;
        e.data = p + head;
        e.size = qsizetype(size);
        m_Entries.push_back(e);
        p += head + e.size;
        n -= head + e.size;
    }
    m_Hint = 0;
    return true;
}

const UTFieldReader::Entry* UTFieldReader::Find(const char* name) const {
    std::string_view key(name);
    // Fields are mostly read in the order they were written: try the next one first.
    const qsizetype count = qsizetype(m_Entries.size());
    for (qsizetype k = 0; k < count; ++k) {
        // Starts at the hint and wraps round, so every entry is tried once in any read order. With
        // three fields and a hint of 3, the search begins again at 0.
        qsizetype i = (m_Hint + k) % count;
        if (m_Entries[size_t(i)].name == key) {
            const_cast<UTFieldReader*>(this)->m_Hint = i + 1;
            return &m_Entries[size_t(i)];
        }
    }
    return nullptr;
}

// int64_t holds every value of the six integer types, so a field stored as U8 can still fill an
// int32_t member. A size that does not match the stored type counts as a missing field.
bool UTFieldReader::Integer(const char* name, int64_t& out) const {
    const Entry* e = Find(name);
    if (!e)
        return false;
    auto le = [e](int bytes) -> bool { return e->size == bytes; };
    switch (e->type) {
    case FieldType::I8:
        if (!le(1))
            return false;
        out = int8_t(e->data[0]);
        return true;
    case FieldType::U8:
        if (!le(1))
            return false;
        out = uint8_t(e->data[0]);
        return true;
    case FieldType::I16:
        if (!le(2))
            return false;
        out = qFromLittleEndian<int16_t>(e->data);
        return true;
    case FieldType::U16:
        if (!le(2))
            return false;
        out = qFromLittleEndian<uint16_t>(e->data);
        return true;
    case FieldType::I32:
        if (!le(4))
            return false;
        out = qFromLittleEndian<int32_t>(e->data);
        return true;
    case FieldType::U32:
        if (!le(4))
            return false;
        out = qFromLittleEndian<uint32_t>(e->data);
        return true;
    default:
        return false;
    }
}

void UTFieldReader::operator()(const char* name, float& v) {
    const Entry* e = Find(name);
    // On a missing field or another type or size, v keeps the value it had.
    if (e && e->type == FieldType::F32 && e->size == 4) {
        uint32_t bits = qFromLittleEndian<uint32_t>(e->data);
        std::memcpy(&v, &bits, 4);
    }
}

void UTFieldReader::operator()(const char* name, double& v) {
    const Entry* e = Find(name);
    if (e && e->type == FieldType::F64 && e->size == 8) {
        uint64_t bits = qFromLittleEndian<uint64_t>(e->data);
        std::memcpy(&v, &bits, 8);
    }
}

void UTFieldReader::operator()(const char* name, QString& v) {
    const Entry* e = Find(name);
    if (e && e->type == FieldType::Text)
        v = QString::fromLatin1(e->data, qMin<qsizetype>(e->size, 4096));
}

void UTFieldReader::operator()(const char* name, QByteArray& v) {
    const Entry* e = Find(name);
    if (e && e->type == FieldType::Bytes)
        v = QByteArray(e->data, e->size);
}

void UTCrcVisitor::Bytes(const void* data, qsizetype size) {
    const auto* p = static_cast<const Bytef*>(data);
    while (size > 0) {
        // zlib takes the length as a uInt, so larger blocks go through in pieces of at most 1 GiB,
        // each continuing the running CRC.
        uInt chunk = uInt(qMin<qsizetype>(size, 1 << 30));
        m_Crc = uint32_t(crc32(m_Crc, p, chunk));
        p += chunk;
        size -= chunk;
    }
}

void UTCrcVisitor::Name(const char* name) { Bytes(name, qsizetype(std::strlen(name))); }

void UTCrcVisitor::operator()(const char* name, QString& v) {
    Name(name);
    // Hashing the length first keeps a text's end distinct from the field that follows it.
    uint32_t n = uint32_t(v.size());
    Bytes(&n, 4);
    Bytes(v.constData(), v.size() * qsizetype(sizeof(QChar)));
}

void UTCrcVisitor::operator()(const char* name, QByteArray& v) {
    Name(name);
    uint32_t n = uint32_t(v.size());
    Bytes(&n, 4);
    Bytes(v.constData(), v.size());
}

void UTPrintVisitor::Line(const char* name, const QString& value) {
    m_Out += m_Prefix;
    m_Out += QLatin1Char('.');
    m_Out += QLatin1String(name);
    m_Out += QLatin1String(" = ");
    m_Out += value;
    m_Out += QLatin1Char('\n');
}

} // namespace corvat
