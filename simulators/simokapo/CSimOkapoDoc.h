#pragma once
// The pod simulator's document: the instrument model, the run state of the pod protocol, the
// listening socket, and the handling of one protocol message with its reply.

#include "CMsg.h"
#include "SimModel.h"
#include "SimSockets.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class CSimOkapoDoc {
public:
    CSimOkapoDoc();
    ~CSimOkapoDoc();

    // Opens the listening socket whose messages go to sink; TRUE when listening.
    bool CreateServer(SimMessageSink* sink, const QHostAddress& address, quint16 port,
                      std::function<void(int)> setTrayIcon);
    CSimListenSocket* GetListenSocket() const { return m_server.get(); }

    // Replies go here; by default through the listening socket's connection.
    void SetSender(std::function<bool(const CMsg&)> send) { m_send = std::move(send); }

    // Handles one received message (whole frame, leading word included): logs it, replies, and
    // applies its state change.
    void HandleMessage(const CMsg& msg);

    std::vector<unsigned char> GetCapabilities() const;

    SimModel& model() { return m_model; }
    const SimModel& model() const { return m_model; }

    // Run state.
    bool running = false;
    std::int16_t startChannel = -1;
    std::int16_t endChannel = -1;
    int recordCursor = 0;
    int highestChannel = 0;
    bool compress = false;
    std::array<unsigned char, 24> flashParams{};
    std::int16_t ledTarget = 0;
    std::int16_t ledCurrent = 0;
    std::array<unsigned char, 28> scanConfig{};
    // Values that GET_ENCODERS reports for axes 2 and 3 (set through axes 4 and 5).
    std::int32_t reportedAxis2 = 0;
    std::int32_t reportedAxis3 = 0;

private:
    struct Request;
    bool send(const std::vector<unsigned char>& reply, bool logResult);
    void syncRecord(const Request& r);
    void syncDisplay(const Request& r);
    void setEncoders(const Request& r);
    void getEncoders(const Request& r);
    void chanConfig(const Request& r);

    SimModel m_model;
    std::unique_ptr<CSimListenSocket> m_server;
    std::function<bool(const CMsg&)> m_send;
    std::vector<unsigned char> m_recordBuffer; // SYNC_RECORD replies are built here
};
