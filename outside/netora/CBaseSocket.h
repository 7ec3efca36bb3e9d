#pragma once
// One framed message connection over TCP (framing in CMsg.h). Used two ways: event-driven on a thread
// with an event loop (an accepted connection: OnMessage per arrived message, OnClose at the end), or
// blocking by a client (ConnectTo, TxMsg, WaitForMsg) on a thread of its own.

#include "CMsg.h"
#include "MsgFramer.h"

#include <QHostAddress>
#include <QObject>

#include <memory>

class QTcpSocket;

class CBaseSocket : public QObject {
    Q_OBJECT
public:
    // Largest frame accepted unless SetMaxMsgSize says otherwise.
    static constexpr std::uint32_t kDefaultMaxMsg = 32u << 20;

    explicit CBaseSocket(QObject* parent = nullptr);
    ~CBaseSocket() override;

    // Takes over a connected socket and handles it event-driven.
    void Attach(QTcpSocket* socket);
    // Connects for blocking use; false when no connection was made within the time.
    bool ConnectTo(const QHostAddress& address, quint16 port, int timeoutMs);

    // Sends one message body with its leading word. True when the whole frame was handed to the
    // connection (blocking use: written out within the time limit of 10 s).
    virtual bool TxMsg(const CMsg& msg);
    // The oldest complete message received (the whole frame), or none.
    std::unique_ptr<CMsg> RxMsg();
    // Blocking use: waits at most timeoutMs for the next message; none on time-out, close or error.
    std::unique_ptr<CMsg> WaitForMsg(int timeoutMs);

    void SetMaxMsgSize(std::uint32_t bytes) { m_framer.setMaxFrame(bytes); }
    bool IsConnected() const;
    QHostAddress PeerAddress() const;
    quint16 PeerPort() const;
    void Close();

protected:
    // Called once for each message that has arrived completely; a message that the handler does not
    // take with RxMsg is dropped when it returns.
    virtual void OnMessage() {}
    // Called once when the connection has ended (peer close, error or framing error).
    virtual void OnClose() {}

private:
    void readAvailable();
    void onReadyRead();
    void onDisconnected();
    bool backlogged() const;

    QTcpSocket* m_socket = nullptr;
    MsgFramer m_framer{kDefaultMaxMsg};
    std::unique_ptr<CMsg> m_current;
    bool m_eventDriven = false;
    bool m_closed = false;
    bool m_inDelivery = false;
};
