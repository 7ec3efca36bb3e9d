#pragma once
// Cuts a received byte stream into frames (see CMsg.h for the framing) and builds outgoing frames.

#include "CMsg.h"

#include <QByteArray>

#include <cstdint>
#include <deque>
#include <memory>

class MsgFramer {
public:
    explicit MsgFramer(std::uint32_t maxFrame) : m_maxFrame(maxFrame) {}

    void setMaxFrame(std::uint32_t maxFrame) { m_maxFrame = maxFrame; }

    // Takes received bytes and queues every complete frame, copied once from the bytes given (or from
    // the beginning kept of a frame that they complete). Returns false on a framing error (a length
    // below 4 or above the bound); the stream cannot be resynchronised after that.
    bool feed(const char* data, qsizetype length);

    bool hasMessage() const { return !m_ready.empty(); }
    // The oldest complete frame, leading word included, or none.
    std::unique_ptr<CMsg> take();
    void clear();

    // The frame for a message body: the leading word followed by the body.
    static QByteArray frame(const CMsg& body);

private:
    bool fail();
    void push(const char* frame, std::uint32_t length);

    std::uint32_t m_maxFrame;
    QByteArray m_pending; // the beginning of a frame whose rest has not come yet
    std::deque<std::unique_ptr<CMsg>> m_ready;
    bool m_broken = false;
};
