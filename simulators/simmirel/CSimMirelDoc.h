#pragma once
// The card simulator's document: the instrument model, the card's run state, the TCP port the shell
// listens on, and the handling of one card request (read from and answered in shared memory) and of
// one display request (acquisition data written to shared memory).
#include "SimModel.h"
#include "SimSockets.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class CSimMirelDoc {
public:
    CSimMirelDoc();
    ~CSimMirelDoc();

    // Opens the listening TCP socket (one client, nothing read); TRUE when listening.
    bool CreateServer(const QHostAddress& address, quint16 port, std::function<void(int)> setTrayIcon);

    // The shared-memory file's path (the runtime folder's by default).
    void SetSharedMemoryPath(std::string path) { m_path = std::move(path); }
    const std::string& SharedMemoryPath() const { return m_path; }

    // Reads the request in shared memory, handles it and writes the reply there. Returns 1 when the
    // reply is written, 0 for an unknown code or a reply that could not be written.
    int HandleRequest();
    // Writes the display data of the running mode to shared memory (nothing while not running).
    void SendDisplayData();

    // The display timer is wanted (START_UT or START_VC was answered).
    bool TakeTimerRequest() {
        const bool wanted = m_timerWanted;
        m_timerWanted = false;
        return wanted;
    }

    SimModel& model() { return m_model; }
    const SimModel& model() const { return m_model; }

    // Run state.
    bool running = false;
    bool videoMode = false;
    std::int16_t startChannel = -1;
    std::int16_t endChannel = -1;
    int highestChannel = 0;
    std::array<unsigned char, 24> flashParams{};
    std::array<std::int16_t, 2> frameValues{};

private:
    struct Request;
    bool writeReply(std::uint32_t status, const unsigned char* payload, std::size_t length, std::size_t padTo);
    bool chanConfig(const Request& r);
    bool setEncoders(const Request& r);
    bool getEncoders(const Request& r);
    bool videoConfig(const Request& r);
    bool startUt(const Request& r);
    void buildUt(std::vector<unsigned char>& out);
    void buildVideo(std::vector<unsigned char>& out);

    SimModel m_model;
    std::unique_ptr<CSimListenSocket> m_server;
    std::string m_path;
    bool m_timerWanted = false;
    std::vector<unsigned char> m_request;
    std::vector<unsigned char> m_out; // display data is built here
};
