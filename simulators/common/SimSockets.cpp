/*
 * Accepts one client at a time and passes its messages to a sink. The listener creates the
 * connection object, which reports back through the listener for the sink and the tray icon.
 * simCreateServer must succeed before any of this runs.
 */
#include "SimSockets.h"

#include "SimLog.h"

namespace {
// Requests of the simulated instruments are small; nothing larger is read.
constexpr std::uint32_t kMaxRequest = 1u << 20;
} // namespace

CSimListenSocket::CSimListenSocket(SimMessageSink* sink, std::function<void(int)> setTrayIcon)
    : m_sink(sink), m_setTrayIcon(std::move(setTrayIcon)) {}

void CSimListenSocket::OnAccept() {
    AppendLog("Accept requested\r\n");
    // While a connection is held, Accept is not called for the newcomer.
    if (GetConnection()) {
        AppendLog("Already accepted & connected\r\n");
    } else {
        auto* s = new CSimServerSocket(this);
        if (Accept(*s)) {
            SetConnection(s);
            // Noted while the connection is up, because OnClose logs these copies.
            s->notePeer();
            AppendLog("Accept passed, connected to client %s on port %d\r\n",
                      s->PeerAddress().toString().toLatin1().constData(), int(s->PeerPort()));
        } else {
            AppendLog("Accept failed\r\n");
            delete s;
        }
    }
    // Derived from the held connection, so a second client's attempt leaves the connected icon in
    // place.
    setTrayIcon(GetConnection() ? kIconConnected : kIconIdle);
}

CSimServerSocket::CSimServerSocket(CSimListenSocket* listener)
    : CServerSocket(listener), m_simListener(listener) {
    SetMaxMsgSize(kMaxRequest);
}

bool CSimServerSocket::TxMsg(const CMsg& msg) {
    SimLog::instance().countSent(std::uint32_t(msg.length()));
    return CBaseSocket::TxMsg(msg);
}

void CSimServerSocket::notePeer() {
    m_peer = PeerAddress().toString();
    m_peerPort = PeerPort();
}

void CSimServerSocket::OnMessage() {
    SimMessageSink* sink = m_simListener ? m_simListener->sink() : nullptr;
    // Returning before RxMsg leaves the message unread and uncounted.
    if (!sink)
        return;
    auto msg = RxMsg();
    if (!msg)
        return;
    // The length must be taken before the move below, which leaves msg null.
    SimLog::instance().countReceived(std::uint32_t(msg->length()));
    sink->OnTcpNotify(0, std::move(msg));
}

// The icon and the log line come first and the base class's handling last, so the members are used
// before that handling starts.
void CSimServerSocket::OnClose() {
    if (m_simListener)
        m_simListener->setTrayIcon(kIconIdle);
    AppendLog("Connection to %s, port %d closed\r\n", m_peer.toLatin1().constData(), int(m_peerPort));
    CServerSocket::OnClose();
}

std::unique_ptr<CSimListenSocket> simCreateServer(const char* banner, SimMessageSink* sink,
                                                  const QHostAddress& address, quint16 port,
                                                  std::function<void(int)> setTrayIcon) {
    SimLog& log = SimLog::instance();
    log.appendAlways(banner);
    log.appendAlways("\r\n\r\n");
    AppendLog("Creating server socket to client host...\r\n");
    auto server = std::make_unique<CSimListenSocket>(sink, std::move(setTrayIcon));
    if (!server->Create(port, address)) {
        AppendLog("Error Creating server socket on port %d\r\n", int(port));
        return nullptr;
    }
    // A port that cannot be bound may show up only here, hence the same log text as for a failed
    // Create. Returning null destroys the server object.
    if (!server->Listen(5)) {
        if (server->BindFailed())
            AppendLog("Error Creating server socket on port %d\r\n", int(port));
        else
            AppendLog("Error Listening\r\n");
        return nullptr;
    }
    return server;
}
