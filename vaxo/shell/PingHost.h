#pragma once
// ICMP echo to an instrument's address, as the pod detection probes it. The system's channel is an
// ICMP socket: unprivileged datagram ICMP where the system allows it, raw ICMP otherwise (root);
// never a shell command.
#include <QString>

#include <cstdint>
#include <memory>

// One way to send echo requests; the system's socket, or a scripted one in tests.
class EchoChannel {
public:
    virtual ~EchoChannel() = default;
    // Opens the channel; false when no ICMP socket of either kind opens.
    virtual bool open() = 0;
    // Sends one request (sequence seq) to address (host byte order) and waits at most timeoutMs for
    // its reply; true when the reply came from that address.
    virtual bool echo(uint32_t address, int seq, int timeoutMs) = 0;
    // The wait between requests.
    virtual void pause(int ms) = 0;
};

// The system's ICMP socket.
std::unique_ptr<EchoChannel> systemEchoChannel();

// Sends up to count + 1 echo requests to host (a dotted IPv4 address), stopping at the count-th
// reply, and answers the number of replies. A host that is not a dotted address answers 0 with
// *error "Host not found: <host>"; a channel that does not open answers 0. channel null: the system's.
int PingHost(const char* host, int count, QString* error, EchoChannel* channel = nullptr);
