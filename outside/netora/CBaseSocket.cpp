/*
 * Carries framed messages over one QTcpSocket, either driven by signals or by blocking waits.
 * After Attach, socket signals lead to onReadyRead, which feeds bytes to m_framer and passes the
 * finished messages to OnMessage one at a time. After ConnectTo no signals are connected, and
 * TxMsg and WaitForMsg themselves wait on the socket. m_eventDriven selects the mode, and m_closed
 * stops further reading.
 */
#include "CBaseSocket.h"

#include <QDeadlineTimer>
#include <algorithm>
#include <QTcpSocket>

namespace {
// Received bytes held by the socket before it stops reading (the peer then waits).
constexpr qint64 kReadBufferSize = 1 << 20;
// Replies queued for sending beyond which no further request is read until they drain.
constexpr qint64 kMaxWriteBacklog = 64ll << 20;
// Limits the whole wait of one blocking TxMsg, however many partial writes it takes.
constexpr int kBlockingWriteMs = 10000;
} // namespace

CBaseSocket::CBaseSocket(QObject* parent) : QObject(parent) {}

CBaseSocket::~CBaseSocket() {
    if (m_socket) {
        // The signals are cut first because abort() can emit disconnected at once, which would run
        // onDisconnected on an object being destroyed.
        m_socket->disconnect(this);
        m_socket->abort();
        delete m_socket;
    }
}

void CBaseSocket::Attach(QTcpSocket* socket) {
    m_socket = socket;
    // A pending socket is a child of its server; without a parent it belongs to this object alone,
    // whose destructor deletes it.
    m_socket->setParent(nullptr);
    m_socket->setReadBufferSize(kReadBufferSize);
    m_eventDriven = true;
    connect(m_socket, &QTcpSocket::readyRead, this, &CBaseSocket::onReadyRead);
    // Drained output also runs onReadyRead, since reading halted by a write backlog would
    // otherwise have no signal to restart it.
    connect(m_socket, &QTcpSocket::bytesWritten, this, &CBaseSocket::onReadyRead);
    connect(m_socket, &QTcpSocket::disconnected, this, &CBaseSocket::onDisconnected);
    // Bytes that arrived while the connection was still pending.
    QMetaObject::invokeMethod(this, &CBaseSocket::onReadyRead, Qt::QueuedConnection);
}

bool CBaseSocket::ConnectTo(const QHostAddress& address, quint16 port, int timeoutMs) {
    delete m_socket;
    m_socket = new QTcpSocket;
    m_socket->setReadBufferSize(kReadBufferSize);
    m_eventDriven = false;
    m_closed = false;
    // Part of a frame left from an earlier connection would be joined to the first bytes of the
    // new one.
    m_framer.clear();
    m_socket->connectToHost(address, port);
    return m_socket->waitForConnected(timeoutMs);
}

bool CBaseSocket::TxMsg(const CMsg& msg) {
    if (!m_socket || m_socket->state() != QAbstractSocket::ConnectedState)
        return false;
    const QByteArray frame = MsgFramer::frame(msg);
    if (m_socket->write(frame) != frame.size())
        return false;
    // Event-driven use returns once the frame is queued and leaves the writing to the event loop;
    // blocking use has no loop and must push the bytes out here.
    if (!m_eventDriven) {
        QDeadlineTimer deadline(kBlockingWriteMs);
        while (m_socket->bytesToWrite() > 0) {
            if (!m_socket->waitForBytesWritten(int(deadline.remainingTime())) || deadline.hasExpired())
                return m_socket->bytesToWrite() == 0;
        }
    }
    return true;
}

std::unique_ptr<CMsg> CBaseSocket::RxMsg() {
    // Inside OnMessage the message being delivered comes first; a further call takes the next one
    // queued in the framer.
    if (m_current)
        return std::move(m_current);
    return m_framer.take();
}

std::unique_ptr<CMsg> CBaseSocket::WaitForMsg(int timeoutMs) {
    if (!m_socket)
        return nullptr;
    QDeadlineTimer deadline(timeoutMs);
    for (;;) {
        // Reading comes before the state check, so a message already buffered is still returned
        // after the peer has closed.
        readAvailable();
        if (m_framer.hasMessage())
            return m_framer.take();
        if (m_closed || m_socket->state() != QAbstractSocket::ConnectedState || deadline.hasExpired())
            return nullptr;
        // Waits at least 1 ms, as the remaining time may have reached 0 since the check above.
        m_socket->waitForReadyRead(int(std::max<qint64>(1, deadline.remainingTime())));
    }
}

bool CBaseSocket::IsConnected() const {
    return m_socket && !m_closed && m_socket->state() == QAbstractSocket::ConnectedState;
}

QHostAddress CBaseSocket::PeerAddress() const { return m_socket ? m_socket->peerAddress() : QHostAddress(); }

quint16 CBaseSocket::PeerPort() const { return m_socket ? m_socket->peerPort() : 0; }

void CBaseSocket::Close() {
    // Unlike abort(), this lets queued output be written before the connection closes.
    if (m_socket)
        m_socket->disconnectFromHost();
}

void CBaseSocket::readAvailable() {
    if (!m_socket || m_closed)
        return;
    while (m_socket->bytesAvailable() > 0) {
        const QByteArray chunk = m_socket->read(std::min(m_socket->bytesAvailable(), kReadBufferSize));
        if (!m_framer.feed(chunk.constData(), chunk.size())) {
            m_closed = true;
            m_socket->abort();
            return;
        }
        // One chunk of at most 1 MiB per call lets onReadyRead deliver its messages and check the
        // backlog before more is read.
        if (m_eventDriven)
            break;
    }
}

bool CBaseSocket::backlogged() const { return m_socket && m_socket->bytesToWrite() > kMaxWriteBacklog; }

void CBaseSocket::onReadyRead() {
    // A signal raised while a handler runs must not start a second delivery, which would replace
    // m_current; the outer loop picks up the new bytes.
    if (m_inDelivery || !m_socket)
        return;
    m_inDelivery = true;
    while (!backlogged()) {
        if (!m_framer.hasMessage()) {
            if (m_closed || m_socket->bytesAvailable() == 0)
                break;
            readAvailable();
            continue;
        }
        m_current = m_framer.take();
        OnMessage();
        // Drop what the handler left.
        m_current.reset();
    }
    m_inDelivery = false;
}

void CBaseSocket::onDisconnected() {
    if (m_eventDriven) {
        // A frame completed by the last bytes still counts.
        onReadyRead();
    }
    // Set only after the last delivery, because onReadyRead stops reading once m_closed is true.
    m_closed = true;
    OnClose();
}
