#pragma once
// The settings part's building blocks: tagged, length-prefixed chunks holding named fields.
// A reader skips chunks and fields it does not know and keeps defaults for fields it misses,
// so later fields can be added without breaking files already written. Every length read is
// checked against the bytes that remain.
#include <QByteArray>
#include <QString>
#include <cstdint>
#include <string_view>
#include <vector>

namespace corvat {

enum class FieldType : uint8_t { I8 = 1, U8, I16, U16, I32, U32, F32, F64, Text, Bytes };

// Appends chunks and fields to a byte buffer, little-endian.
class UTWriter {
public:
    QByteArray& Buffer() { return m_Buf; }
    // Opens a chunk; returns the handle that End() needs.
    qsizetype Begin(const char tag[4]);
    void End(qsizetype handle);
    void Raw(const void* data, qsizetype size) { m_Buf.append(static_cast<const char*>(data), size); }
    void U32(uint32_t v);

    void operator()(const char* name, int8_t& v) { Field(name, FieldType::I8, &v, 1); }
    void operator()(const char* name, uint8_t& v) { Field(name, FieldType::U8, &v, 1); }
    void operator()(const char* name, int16_t& v) { Field(name, FieldType::I16, &v, 2); }
    void operator()(const char* name, uint16_t& v) { Field(name, FieldType::U16, &v, 2); }
    void operator()(const char* name, int32_t& v) { Field(name, FieldType::I32, &v, 4); }
    void operator()(const char* name, uint32_t& v) { Field(name, FieldType::U32, &v, 4); }
    void operator()(const char* name, float& v) { Field(name, FieldType::F32, &v, 4); }
    void operator()(const char* name, double& v) { Field(name, FieldType::F64, &v, 8); }
    void operator()(const char* name, QString& v);
    void operator()(const char* name, QByteArray& v) { Field(name, FieldType::Bytes, v.constData(), v.size()); }

private:
    void Field(const char* name, FieldType type, const void* data, qsizetype size);
    QByteArray m_Buf;
};

// A bounded view of bytes: a chunk's payload or a whole settings part.
class UTReader {
public:
    UTReader() = default;
    UTReader(const char* data, qsizetype size) : m_P(data), m_N(size) {}
    bool AtEnd() const { return m_N == 0; }
    // Takes the next chunk; FALSE at the end or when the chunk runs past the bytes left.
    bool Next(char tag[4], UTReader& payload);
    bool U32(uint32_t& v);
    bool Take(qsizetype size, UTReader& part);
    const char* Data() const { return m_P; }
    qsizetype Size() const { return m_N; }

private:
    const char* m_P = nullptr;
    qsizetype m_N = 0;
};

// The named fields of one record, parsed from a chunk; assigns those it holds.
class UTFieldReader {
public:
    // Parses a field list; FALSE when a field's length runs past the list.
    bool Parse(UTReader list);

    void operator()(const char* name, int8_t& v) { Int(name, v); }
    void operator()(const char* name, uint8_t& v) { Int(name, v); }
    void operator()(const char* name, int16_t& v) { Int(name, v); }
    void operator()(const char* name, uint16_t& v) { Int(name, v); }
    void operator()(const char* name, int32_t& v) { Int(name, v); }
    void operator()(const char* name, uint32_t& v) { Int(name, v); }
    void operator()(const char* name, float& v);
    void operator()(const char* name, double& v);
    void operator()(const char* name, QString& v);
    void operator()(const char* name, QByteArray& v);

private:
    struct Entry {
        std::string_view name;
        FieldType type;
        const char* data;
        qsizetype size;
    };
    const Entry* Find(const char* name) const;
    bool Integer(const char* name, int64_t& out) const;
    template <class T> void Int(const char* name, T& v) {
        int64_t x;
        if (Integer(name, x))
            v = static_cast<T>(x);
    }
    std::vector<Entry> m_Entries;
    qsizetype m_Hint = 0;
};

// Folds every field into a CRC-32.
class UTCrcVisitor {
public:
    uint32_t Value() const { return m_Crc; }
    void Bytes(const void* data, qsizetype size);
    template <class T> void operator()(const char* name, T& v) {
        Name(name);
        Bytes(&v, sizeof v);
    }
    void operator()(const char* name, QString& v);
    void operator()(const char* name, QByteArray& v);

private:
    void Name(const char* name);
    uint32_t m_Crc = 0;
};

// Appends "prefix.name = value\n" for every field.
class UTPrintVisitor {
public:
    UTPrintVisitor(QString& out, QString prefix) : m_Out(out), m_Prefix(std::move(prefix)) {}
    void operator()(const char* name, int8_t& v) { Line(name, QString::number(v)); }
    void operator()(const char* name, uint8_t& v) { Line(name, QString::number(v)); }
    void operator()(const char* name, int16_t& v) { Line(name, QString::number(v)); }
    void operator()(const char* name, uint16_t& v) { Line(name, QString::number(v)); }
    void operator()(const char* name, int32_t& v) { Line(name, QString::number(v)); }
    void operator()(const char* name, uint32_t& v) { Line(name, QString::number(v)); }
    void operator()(const char* name, float& v) { Line(name, QString::number(double(v), 'g', 7)); }
    void operator()(const char* name, double& v) { Line(name, QString::number(v, 'g', 15)); }
    void operator()(const char* name, QString& v) { Line(name, QLatin1Char('"') + v + QLatin1Char('"')); }
    void operator()(const char* name, QByteArray& v) { Line(name, QStringLiteral("%1 bytes").arg(v.size())); }

private:
    void Line(const char* name, const QString& value);
    QString& m_Out;
    QString m_Prefix;
};

// Visits a record's fields through a visitor that never writes (CRC, listing, save).
template <class R, class V> void VisitConst(const R& record, V& visitor) {
    const_cast<R&>(record).Visit(visitor);
}

} // namespace corvat
