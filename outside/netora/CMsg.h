#pragma once
// One protocol message of the socket layer: a byte block and its length.
//
// Wire framing, the same in both directions: every message is one frame
//
//     offset 0   u32 little-endian  frame length in bytes, this word included (at least 4)
//     offset 4   ...                the message body
//
// Sending: CBaseSocket::TxMsg takes a CMsg holding only the body and puts the leading word in front of
// it. For the pod protocol the body starts with the command header (u32 tag, u16 code, u16 status).
// Receiving: CBaseSocket::RxMsg hands back the whole frame, leading word included, so the body starts
// at offset 4 (the pod protocol's tag at 4, code at 8, status at 10, payload at 12). A size that the
// pod protocol counts "with the leading word" (SYNC_RECORD's dwSize) is therefore the frame length.
//
// Each receiver bounds the frame length it accepts (CBaseSocket::SetMaxMsgSize); a frame shorter than 4
// bytes or longer than that bound is a framing error, after which the connection is dropped.

#include <cstdint>
#include <vector>

class CMsg {
public:
    // Copies length bytes from data (none when length is not positive or data is null).
    CMsg(int length, const unsigned char* data);
    explicit CMsg(std::vector<unsigned char> bytes) : m_bytes(std::move(bytes)) {}

    const unsigned char* data() const { return m_bytes.data(); }
    unsigned char* data() { return m_bytes.data(); }
    int length() const { return static_cast<int>(m_bytes.size()); }
    const std::vector<unsigned char>& bytes() const { return m_bytes; }

private:
    std::vector<unsigned char> m_bytes;
};
