#pragma once
// Reads a block from a device in large pieces and, once done, puts the device just after the block.
// A sequential device cannot be put back, so it is read only as asked.
#include <QByteArray>
#include <QIODevice>
#include <algorithm>
#include <cstring>

namespace corvat {

class UTPieceReader {
public:
    explicit UTPieceReader(QIODevice& file)
        : m_file(file), m_sequential(file.isSequential()), m_start(file.pos()) {}
    // Bytes the block may still hold (a large bound for a sequential device).
    qint64 left() const { return m_sequential ? (qint64(1) << 40) : m_file.size() - (m_start + m_used); }
    bool read(void* into, qint64 n) {
        char* to = static_cast<char*>(into);
        while (n > 0) {
            if (m_at == m_buffer.size()) {
                if (m_sequential || n >= kPiece) {
                    // Nothing is held ahead here, so the device stands where the block is read.
                    if (m_file.read(to, n) != n)
                        return false;
                    m_used += n;
                    return true;
                }
                m_buffer = m_file.read(kPiece);
                m_at = 0;
                if (m_buffer.isEmpty())
                    return false;
            }
            const qint64 take = std::min<qint64>(n, m_buffer.size() - m_at);
            std::memcpy(to, m_buffer.constData() + m_at, size_t(take));
            m_at += qsizetype(take);
            m_used += take;
            to += take;
            n -= take;
        }
        return true;
    }
    void finish() {
        if (!m_sequential && m_at < m_buffer.size())
            m_file.seek(m_start + m_used);
    }

private:
    static constexpr qint64 kPiece = qint64(4) << 20;
    QIODevice& m_file;
    const bool m_sequential;
    const qint64 m_start;
    qint64 m_used = 0;
    QByteArray m_buffer;
    qsizetype m_at = 0;
};

} // namespace corvat
