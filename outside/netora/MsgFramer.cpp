#include "MsgFramer.h"

#include <cstring>

namespace {

std::uint32_t readWord(const char* p) {
    const auto* b = reinterpret_cast<const unsigned char*>(p);
    return std::uint32_t(b[0]) | std::uint32_t(b[1]) << 8 | std::uint32_t(b[2]) << 16 |
           std::uint32_t(b[3]) << 24;
}

} // namespace

bool MsgFramer::feed(const char* data, qsizetype length) {
    if (m_broken)
        return false;
    m_pending.append(data, length);
    for (;;) {
        const qsizetype have = m_pending.size() - m_readPos;
        if (have < 4)
            break;
        const std::uint32_t frameLength = readWord(m_pending.constData() + m_readPos);
        if (frameLength < 4 || frameLength > m_maxFrame) {
            m_broken = true;
            m_pending.clear();
            m_readPos = 0;
            return false;
        }
        if (have < qsizetype(frameLength))
            break;
        const auto* start = reinterpret_cast<const unsigned char*>(m_pending.constData() + m_readPos);
        m_ready.push_back(std::make_unique<CMsg>(std::vector<unsigned char>(start, start + frameLength)));
        m_readPos += frameLength;
    }
    if (m_readPos > 0 && (m_readPos == m_pending.size() || m_readPos > (1 << 20))) {
        m_pending.remove(0, m_readPos);
        m_readPos = 0;
    }
    return true;
}

std::unique_ptr<CMsg> MsgFramer::take() {
    if (m_ready.empty())
        return nullptr;
    auto m = std::move(m_ready.front());
    m_ready.pop_front();
    return m;
}

void MsgFramer::clear() {
    m_ready.clear();
    m_pending.clear();
    m_readPos = 0;
    m_broken = false;
}

QByteArray MsgFramer::frame(const CMsg& body) {
    const std::uint32_t total = std::uint32_t(body.length()) + 4;
    QByteArray out;
    out.resize(qsizetype(total));
    unsigned char word[4] = {static_cast<unsigned char>(total), static_cast<unsigned char>(total >> 8),
                             static_cast<unsigned char>(total >> 16), static_cast<unsigned char>(total >> 24)};
    std::memcpy(out.data(), word, 4);
    if (body.length() > 0)
        std::memcpy(out.data() + 4, body.data(), size_t(body.length()));
    return out;
}
