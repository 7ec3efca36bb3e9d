#pragma once
// The simulators' listening socket and accepted connection: one client at a time, every message and
// byte counted in the log's traffic counters, the tray icon showing whether a client is connected.

#include "CListenSocket.h"
#include "CServerSocket.h"

#include <functional>
#include <memory>

// Receives each whole message of the held connection (the view of the simulator).
class SimMessageSink {
public:
    virtual ~SimMessageSink() = default;
    // wParam 0 carries a message; the receiver owns it.
    virtual void OnTcpNotify(int wParam, std::unique_ptr<CMsg> msg) = 0;
};

// Tray icon ids.
enum SimIcon { kIconMain = 128, kIconConnected = 134, kIconIdle = 139 };

class CSimListenSocket : public CListenSocket {
    Q_OBJECT
public:
    // sink: receiver of messages, or none when what a client sends is neither counted nor read.
    CSimListenSocket(SimMessageSink* sink, std::function<void(int)> setTrayIcon);

    SimMessageSink* sink() const { return m_sink; }
    void setTrayIcon(int id) const {
        if (m_setTrayIcon)
            m_setTrayIcon(id);
    }

protected:
    void OnAccept() override;

private:
    SimMessageSink* m_sink;
    std::function<void(int)> m_setTrayIcon;
};

class CSimServerSocket : public CServerSocket {
    Q_OBJECT
public:
    explicit CSimServerSocket(CSimListenSocket* listener);

    // Sends and counts the message, whether or not the send succeeded.
    bool TxMsg(const CMsg& msg) override;
    // Keeps the peer's address and port for the close message.
    void notePeer();

protected:
    void OnMessage() override;
    void OnClose() override;

private:
    CSimListenSocket* m_simListener;
    QString m_peer;
    quint16 m_peerPort = 0;
};

// Opens the listening socket with its log lines (banner first, always logged); none on failure.
std::unique_ptr<CSimListenSocket> simCreateServer(const char* banner, SimMessageSink* sink,
                                                  const QHostAddress& address, quint16 port,
                                                  std::function<void(int)> setTrayIcon);
