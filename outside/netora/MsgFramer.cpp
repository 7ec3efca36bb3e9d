/*
 * Turns a byte stream into whole messages, whatever pieces it arrives in. feed first completes a
 * frame begun earlier in m_pending, then cuts whole frames directly from the input and keeps the
 * remainder. Finished frames wait in m_ready until take removes them in arrival order. After a bad
 * length, feed refuses everything until clear is called.
 */
#include "MsgFramer.h"

#include <algorithm>
#include <cstring>

namespace {

std::uint32_t readWord(const char* p) {
    // Going through unsigned char avoids sign extension, and reading single bytes works at any
    // alignment and host byte order.
    const auto* b = reinterpret_cast<const unsigned char*>(p);
    return std::uint32_t(b[0]) | std::uint32_t(b[1]) << 8 | std::uint32_t(b[2]) << 16 |
           std::uint32_t(b[3]) << 24;
}

} // namespace

bool MsgFramer::fail() {
    // Frames already in m_ready stay available; only the unfinished one is dropped.
    m_broken = true;
    m_pending.clear();
    return false;
}

void MsgFramer::push(const char* frame, std::uint32_t length) {
    const auto* start = reinterpret_cast<const unsigned char*>(frame);
    m_ready.push_back(std::make_unique<CMsg>(std::vector<unsigned char>(start, start + length)));
}

bool MsgFramer::feed(const char* data, qsizetype length) {
    if (m_broken)
        return false;
    // A frame begun in earlier bytes is completed in the pending buffer.
    while (!m_pending.isEmpty() && length > 0) {
        const qsizetype have = m_pending.size();
        // First fills the leading word, then the rest of the frame. With 2 bytes held it wants 2
        // more; once the word says 7, it wants 7 - 4 = 3.
        const qsizetype want = have < 4 ? 4 - have : qsizetype(readWord(m_pending.constData())) - have;
        const qsizetype n = std::min(want, length);
        m_pending.append(data, n);
        data += n;
        length -= n;
        if (m_pending.size() < 4)
            break;
        const std::uint32_t frameLength = readWord(m_pending.constData());
        // Checked as soon as the word is complete, before any body is collected; a length below 4
        // would also make the next want negative or zero.
        if (frameLength < 4 || frameLength > m_maxFrame)
            return fail();
        // A frame of length 4 has no body and is complete with its word alone.
        if (qsizetype(frameLength) == m_pending.size()) {
            push(m_pending.constData(), frameLength);
            m_pending.clear();
        }
    }
    // Whole frames are taken straight from the bytes received; only a frame's beginning is kept.
    while (length >= 4) {
        const std::uint32_t frameLength = readWord(data);
        if (frameLength < 4 || frameLength > m_maxFrame)
            return fail();
        if (length < qsizetype(frameLength))
            break;
        push(data, frameLength);
        data += frameLength;
        length -= frameLength;
    }
    // Bytes are left only when m_pending is empty, so this always starts a new frame.
    if (length > 0)
        m_pending.append(data, length);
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
    m_broken = false;
}

QByteArray MsgFramer::frame(const CMsg& body) {
    // The length counts the word itself: a body of 3 bytes gives 7, sent as 07 00 00 00.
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
