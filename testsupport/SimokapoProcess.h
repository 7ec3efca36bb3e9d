#pragma once
// The pod simulator run as a child process on a free loop-back port, for integration tests.
#include <QProcess>

#include <cstdint>

class SimokapoProcess {
public:
    ~SimokapoProcess();
    // Starts the simulator and waits (bounded) until it accepts connections.
    bool start();
    // Ends the simulator at once, as a crash would.
    void kill();
    uint16_t port() const { return m_port; }

private:
    QProcess m_process;
    uint16_t m_port = 0;
};
