/*
 * Listens on a TCP port and passes connections to a derived class, which normally keeps one at a
 * time. A new connection triggers OnAccept, which may call Accept to attach the socket and
 * SetConnection to hold it. When that connection ends, ReleaseConnection clears m_connection and
 * schedules offerPending, so a waiting client gets its turn.
 */
#include "CListenSocket.h"

#include "CServerSocket.h"

#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

// A TCP server whose pending sockets read at most a bounded amount before they are accepted.
class PendingTcpServer : public QTcpServer {
public:
    using QTcpServer::QTcpServer;

protected:
    void incomingConnection(qintptr descriptor) override {
        auto* s = new QTcpSocket(this);
        // Caps what a waiting client can make this process buffer at 64 KiB; Attach sets the
        // larger limit on acceptance.
        s->setReadBufferSize(64 * 1024);
        if (!s->setSocketDescriptor(descriptor)) {
            delete s;
            return;
        }
        addPendingConnection(s);
    }
};

CListenSocket::CListenSocket(QObject* parent) : QObject(parent), m_server(new PendingTcpServer(this)) {
    connect(m_server, &QTcpServer::newConnection, this, [this] { OnAccept(); });
}

CListenSocket::~CListenSocket() {
    // The connection's destructor cuts its socket signals, so this does not come back through
    // ReleaseConnection.
    delete m_connection;
    m_connection = nullptr;
}

bool CListenSocket::Create(quint16 port, const QHostAddress& address) {
    // Nothing is bound yet; a port already in use shows up only in Listen.
    m_port = port;
    m_address = address;
    return !address.isNull();
}

bool CListenSocket::Listen(int backlog) {
    m_server->setListenBacklogSize(backlog);
    return m_server->listen(m_address, m_port);
}

quint16 CListenSocket::GetPort() const { return m_server->serverPort(); }

QString CListenSocket::ErrorString() const { return m_server->errorString(); }

bool CListenSocket::BindFailed() const {
    const auto e = m_server->serverError();
    return e == QAbstractSocket::AddressInUseError || e == QAbstractSocket::SocketAddressNotAvailableError ||
           e == QAbstractSocket::SocketAccessError;
}

bool CListenSocket::Accept(CServerSocket& socket) {
    QTcpSocket* s = m_server->nextPendingConnection();
    if (!s)
        return false;
    socket.Attach(s);
    return true;
}

bool CListenSocket::HasPendingRequest() const { return m_server->hasPendingConnections(); }

void CListenSocket::ReleaseConnection(CServerSocket* socket) {
    if (!socket || socket != m_connection)
        return;
    // Cleared before OnConnectionReleased, so that handler already sees no held connection.
    m_connection = nullptr;
    // The call usually comes from the socket's own OnClose, so deleting it here would destroy an
    // object whose methods are still running.
    socket->deleteLater();
    OnConnectionReleased();
    QTimer::singleShot(0, this, &CListenSocket::offerPending);
}

bool CListenSocket::TxMsg(const CMsg& msg) { return m_connection && m_connection->TxMsg(msg); }

void CListenSocket::offerPending() {
    // Checked again because another connection may have been accepted before the timer fired.
    if (!m_connection && m_server->hasPendingConnections())
        OnAccept();
}
