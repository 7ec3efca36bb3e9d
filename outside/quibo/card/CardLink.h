#pragma once
// The card's requests as the plug-in makes them: a request block written to shared memory, the IPC
// request sent on the request socket, the reply read back with every length bounded by what was
// asked for; and display requests, whose data is read back at the size the caller expects. Not
// locked: the hardware object holds its lock around every exchange.
#include "MirelRequest.h"

#include <cstdint>
#include <string>
#include <vector>

class CardLink {
public:
    // Error codes (low 16 bits non-zero).
    enum Error : int { NoSimulator = 1, Timeout = 2, ConnectionLost = 3, BadReply = 4, Refused = 17 };

    // Connects to the simulator's request socket; false when none answers there.
    bool open();
    bool isOpen() const { return m_client.isConnected(); }
    void close() { m_client.close(); }
    int error() const { return m_error; }

    // One request; the reply payload (at most maxReply bytes, more is a bad reply) into *reply.
    // A status other than 0, or one in `accepted`, is refused.
    bool request(uint32_t code, const std::vector<uint8_t>& payload, std::vector<uint8_t>* reply = nullptr,
                 size_t maxReply = 0, uint32_t accepted = 0);
    // A display request; the first `bytes` bytes of shared memory into data. An empty write (the card
    // did not fire) reads as no data: data is left empty.
    bool display(size_t bytes, std::vector<uint8_t>& data);
    // The last reply's status.
    uint32_t status() const { return m_status; }

private:
    bool fail(int error);

    MirelRequestClient m_client;
    std::string m_path;
    std::vector<uint8_t> m_block;
    uint32_t m_status = 0;
    int m_error = NoSimulator;
};
