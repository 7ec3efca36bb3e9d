/*
 * Each exchange moves its bytes through shared memory and uses a message on the request socket to
 * make the card act on them. open() has to succeed first, because it fetches the path that
 * request() and display() use. Both methods use the same memory, so an exchange must be read back
 * before the next one begins. A failing step ends the call and leaves its code in m_error; a
 * completed exchange sets it to 0.
 */
#include "CardLink.h"

#include "CMIRELBoard.h"
#include "PodWire.h"

bool CardLink::fail(int error) {
    m_error = error;
    return false;
}

bool CardLink::open() {
    m_path = CMIRELBoard::SharedMemoryPath();
    if (m_path.empty() || !m_client.connectTo())
        return fail(NoSimulator);
    m_error = 0;
    return true;
}

namespace {
int linkError(MirelRequestClient::Error e) {
    switch (e) {
    case MirelRequestClient::Timeout:
        return CardLink::Timeout;
    case MirelRequestClient::ConnectionLost:
        return CardLink::ConnectionLost;
    default:
        return CardLink::NoSimulator;
    }
}
} // namespace

bool CardLink::request(uint32_t code, const std::vector<uint8_t>& payload, std::vector<uint8_t>* reply,
                       size_t maxReply, uint32_t accepted) {
    // The 8 bytes are the head, a code word and a length word; an oversized payload is turned away
    // before anything is written.
    if (8 + payload.size() > CMIRELBoard::SharedMemoryBytes)
        return fail(BadReply);
    PodWriter w;
    w.u32(code);
    w.u32(uint32_t(payload.size()));
    m_block = w.take();
    m_block.insert(m_block.end(), payload.begin(), payload.end());
    if (!CMIRELBoard::WriteSharedMemory(m_path.c_str(), m_block.data(), m_block.size()))
        return fail(NoSimulator);
    int32_t result = 0;
    if (!m_client.send(msgMIREL_IPC, &result))
        return fail(linkError(m_client.lastError()));
    // The block is reused for the reply: with maxReply 0 just the 8-byte head is read back.
    m_block.assign(8 + maxReply, 0);
    if (!CMIRELBoard::ReadSharedMemory(m_path.c_str(), m_block.data(), m_block.size()))
        return fail(NoSimulator);
    PodReader r(m_block.data(), m_block.size());
    // Stored before the checks below, so status() still tells the card's answer after a refusal.
    m_status = r.u32();
    const uint32_t length = r.u32();
    if (result == 0) // an unknown request (status 1), or a reply the card could not write
        return fail(m_status == 1 ? Refused : BadReply);
    if (m_status != 0 && m_status != accepted)
        return fail(Refused);
    // The length comes from the reply, and without this bound the copy below could run past the
    // end of m_block.
    if (length > maxReply)
        return fail(BadReply);
    if (reply)
        reply->assign(m_block.begin() + 8, m_block.begin() + 8 + length);
    m_error = 0;
    return true;
}

bool CardLink::display(size_t bytes, std::vector<uint8_t>& data) {
    data.clear();
    if (bytes > CMIRELBoard::SharedMemoryBytes)
        return fail(BadReply);
    // The first length word cleared, so that a display that writes nothing reads as nothing.
    const uint32_t none = 0;
    if (!CMIRELBoard::WriteSharedMemory(m_path.c_str(), &none, sizeof none))
        return fail(NoSimulator);
    int32_t result = 0;
    if (!m_client.send(msgMIREL_Display, &result))
        return fail(linkError(m_client.lastError()));
    data.resize(bytes);
    if (!CMIRELBoard::ReadSharedMemory(m_path.c_str(), data.data(), data.size()))
        return fail(NoSimulator);
    if (bytes < 4 || PodReader(data.data(), 4).u32() == 0)
        data.clear();
    m_error = 0;
    return true;
}
