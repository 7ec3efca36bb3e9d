#pragma once
// The card simulator run as a child process on a free loop-back port, for integration tests. It
// shares the test's runtime folder, so its shared memory and request socket are the test's own.
#include "MirelRequest.h"

#include <QProcess>

#include <cstdint>
#include <vector>

class SimmirelProcess {
public:
    ~SimmirelProcess();
    // Starts the simulator and waits (bounded) until its request socket answers.
    bool start();
    // Ends the simulator at once, as a crash would.
    void kill();
    uint16_t port() const { return m_port; }
    QProcess& process() { return m_process; }

    // The simulator's program.
    static QString program();

private:
    QProcess m_process;
    uint16_t m_port = 0;
};

// One card request through the shared memory and the request socket: the request block is written,
// the IPC request sent, and replyBytes of the reply read back. False when the exchange failed.
struct MirelExchange {
    int32_t result = 0;
    uint32_t status = 0;
    uint32_t length = 0;
    std::vector<uint8_t> reply; // the reply block as read, head included
};
bool mirelRequest(MirelRequestClient& client, uint32_t code, const std::vector<uint8_t>& payload,
                  size_t replyBytes, MirelExchange& out);
