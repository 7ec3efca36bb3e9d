#pragma once
// The request socket of the card: a local stream socket beside the shared-memory file. The plug-in
// sends one request kind (u32, little-endian: msgMIREL_IPC or msgMIREL_Display) and waits for the
// simulator's answer, the handler's 32-bit result (i32, little-endian), which it sends once the
// reply is in shared memory. Both ends accept only a peer of the same user.
#include <cstdint>
#include <functional>
#include <string>

#include <QObject>

class QLocalServer;
class QLocalSocket;

// The plug-in's end: blocking, callable from any thread (one at a time), every wait bounded.
class MirelRequestClient {
public:
    enum Error : int { None = 0, NoSimulator = 1, Timeout = 2, ConnectionLost = 3 };
    static constexpr int DefaultTimeoutMs = 3000;

    MirelRequestClient() = default;
    ~MirelRequestClient();
    MirelRequestClient(const MirelRequestClient&) = delete;
    MirelRequestClient& operator=(const MirelRequestClient&) = delete;

    // Connects to the socket at path (empty: CMIRELBoard::RequestSocketPath).
    bool connectTo(const std::string& path = {});
    bool isConnected() const { return m_fd >= 0; }
    void close();

    // Sends one request kind and waits at most timeoutMs for the result; a connection that fails is
    // closed and the next send connects again.
    bool send(uint32_t kind, int32_t* result, int timeoutMs = DefaultTimeoutMs);
    Error lastError() const { return m_error; }

private:
    bool fail(Error e);
    int m_fd = -1;
    std::string m_path;
    Error m_error = None;
};

// The simulator's end, on the thread that owns it (the user-interface thread): each request kind
// that arrives is handed to the handler and its result sent back.
class MirelRequestServer : public QObject {
    Q_OBJECT
public:
    using Handler = std::function<int32_t(uint32_t kind)>;
    explicit MirelRequestServer(Handler handler, QObject* parent = nullptr);
    ~MirelRequestServer() override;

    // Listens at path (empty: CMIRELBoard::RequestSocketPath), replacing a stale socket; the socket is
    // made 0600. False when it cannot listen.
    bool listen(const std::string& path = {});
    std::string path() const { return m_path; }

private:
    void onNewConnection();
    void onReadyRead(QLocalSocket* socket);

    Handler m_handler;
    QLocalServer* m_server = nullptr;
    std::string m_path;
};
