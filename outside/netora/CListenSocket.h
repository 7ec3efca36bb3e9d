#pragma once
// A listening TCP socket that holds at most one accepted connection at a time. Connection requests are
// offered to OnAccept one by one; a request that OnAccept does not accept stays pending (the peer is
// connected at the TCP level but nothing of it is read) and is offered again once the held connection
// has been released.

#include "CMsg.h"

#include <QHostAddress>
#include <QObject>

class CServerSocket;
class PendingTcpServer;

class CListenSocket : public QObject {
    Q_OBJECT
public:
    explicit CListenSocket(QObject* parent = nullptr);
    ~CListenSocket() override;

    // Remembers the local address and port (0: any free port) for Listen.
    bool Create(quint16 port, const QHostAddress& address = QHostAddress::LocalHost);
    bool Listen(int backlog = 5);
    // The port listened on (useful after Create with port 0).
    quint16 GetPort() const;
    QString ErrorString() const;
    // True when the last Listen failed for want of the address or port (in use, not available).
    bool BindFailed() const;

    // Accepts the oldest pending request into socket; false when there is none.
    bool Accept(CServerSocket& socket);
    bool HasPendingRequest() const;

    // The one held connection (none until set by the accept handler).
    CServerSocket* GetConnection() const { return m_connection; }
    void SetConnection(CServerSocket* socket) { m_connection = socket; }
    // Drops the held connection: deleted later, then any pending request is offered to OnAccept.
    void ReleaseConnection(CServerSocket* socket);

    // Sends through the held connection; false without one.
    bool TxMsg(const CMsg& msg);

protected:
    virtual void OnAccept() {}
    // Called after the held connection was released.
    virtual void OnConnectionReleased() {}

private:
    void offerPending();

    PendingTcpServer* m_server;
    QHostAddress m_address;
    quint16 m_port = 0;
    CServerSocket* m_connection = nullptr;
};
