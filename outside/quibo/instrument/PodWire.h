#pragma once
// Little-endian field access for pod messages. The reader never reads past its end: a read that
// does not fit marks the reader failed and yields 0, so a short or hostile reply cannot overrun.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

class PodReader {
public:
    PodReader(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}

    bool ok() const { return m_ok; }
    size_t pos() const { return m_pos; }
    size_t left() const { return m_ok ? m_size - m_pos : 0; }
    const uint8_t* here() const { return m_data + m_pos; }

    uint8_t u8() { return uint8_t(take(1)); }
    uint16_t u16() { return uint16_t(take(2)); }
    int16_t i16() { return int16_t(take(2)); }
    uint32_t u32() { return uint32_t(take(4)); }
    int32_t i32() { return int32_t(take(4)); }
    // Steps over n bytes; returns where they start, or null when they do not fit.
    const uint8_t* skip(size_t n) {
        if (!m_ok || n > m_size - m_pos) {
            m_ok = false;
            return nullptr;
        }
        const uint8_t* p = m_data + m_pos;
        m_pos += n;
        return p;
    }

private:
    uint64_t take(size_t n) {
        const uint8_t* p = skip(n);
        uint64_t v = 0;
        for (size_t i = 0; p && i < n; ++i)
            v |= uint64_t(p[i]) << (8 * i);
        return v;
    }
    const uint8_t* m_data;
    size_t m_size;
    size_t m_pos = 0;
    bool m_ok = true;
};

class PodWriter {
public:
    void u8(uint8_t v) { m_bytes.push_back(v); }
    void u16(uint16_t v) { put(v, 2); }
    void i16(int16_t v) { put(uint16_t(v), 2); }
    void u32(uint32_t v) { put(v, 4); }
    void i32(int32_t v) { put(uint32_t(v), 4); }
    void zeros(size_t n) { m_bytes.insert(m_bytes.end(), n, 0); }
    // Overwrites bytes already written (fields of a fixed-layout record).
    void patch(size_t at, uint64_t v, size_t n) {
        for (size_t i = 0; i < n && at + i < m_bytes.size(); ++i)
            m_bytes[at + i] = uint8_t(v >> (8 * i));
    }
    size_t size() const { return m_bytes.size(); }
    const std::vector<uint8_t>& bytes() const { return m_bytes; }
    std::vector<uint8_t> take() { return std::move(m_bytes); }

private:
    void put(uint64_t v, size_t n) {
        for (size_t i = 0; i < n; ++i)
            m_bytes.push_back(uint8_t(v >> (8 * i)));
    }
    std::vector<uint8_t> m_bytes;
};
