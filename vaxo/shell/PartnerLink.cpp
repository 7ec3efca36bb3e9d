/*
 * Serves partner programs over a local socket, with frames of kind, word and data size in both
 * directions. Received bytes pass through OnReadyRead, Parse and TakeFrame into a queue per
 * connection, from which Dispatch gives one command at a time to m_onCommand and writes the result
 * back as a reply. SendCopyData goes the other way and waits for the partner's reply while
 * commands queue up. After a callback or a wait a connection is looked up again by its ID, because
 * Drop may have erased it meanwhile.
 */
#include "PartnerLink.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QMetaObject>
#include <QtEndian>

#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Commands a partner may have waiting before the connection counts as flooding.
constexpr size_t kMaxQueuedCommands = 64;

bool peerIsThisUser(qintptr fd) {
    // The kernel supplies these credentials, not the partner. A failed or short answer counts as
    // another user.
    ucred cred{};
    socklen_t length = sizeof cred;
    if (::getsockopt(static_cast<int>(fd), SOL_SOCKET, SO_PEERCRED, &cred, &length) != 0 ||
        length != sizeof cred)
        return false;
    return cred.uid == ::geteuid();
}

} // namespace

PartnerLink::PartnerLink(QObject* parent) : QObject(parent) {}

PartnerLink::~PartnerLink() {
    Close();
}

QString PartnerLink::DefaultPath() {
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    // Only an absolute directory is used; otherwise the path is empty and Listen answers FALSE.
    if (runtime.isEmpty() || !runtime.startsWith(QLatin1Char('/')))
        return {};
    return runtime + QStringLiteral("/vaxo-partner");
}

BOOL PartnerLink::Listen(const QString& path) {
    Close();
    const QString where = path.isEmpty() ? DefaultPath() : path;
    if (where.isEmpty())
        return FALSE;
    // Listening binds beside the path and renames over it, which would take the name from a
    // running instance: look first.
    if (QFileInfo::exists(where) || QFileInfo(where).isSymLink()) {
        QLocalSocket probe;
        probe.connectToServer(where);
        // A connection within 500 ms means the name is in use. Otherwise it is taken as left over
        // and removed, so that listen can use it.
        if (probe.waitForConnected(500)) {
            probe.abort();
            return FALSE; // another instance serves its partners
        }
        QLocalServer::removeServer(where);
    }
    auto* server = new QLocalServer(this);
    server->setSocketOptions(QLocalServer::UserAccessOption);
    const bool listening = server->listen(where);
    const QByteArray native = QFile::encodeName(server->fullServerName());
    struct stat st {};
    // lstat examines the name itself, so a symbolic link fails the socket test. The server is kept
    // only if the name is a socket of this user and its mode could be set to owner read and write.
    if (!listening || ::lstat(native.constData(), &st) != 0 || !S_ISSOCK(st.st_mode) ||
        st.st_uid != ::geteuid() || ::chmod(native.constData(), S_IRUSR | S_IWUSR) != 0) {
        delete server;
        return FALSE;
    }
    // Set only after the checks, so a failed Listen leaves the link closed.
    m_server = server;
    m_path = server->fullServerName();
    connect(m_server, &QLocalServer::newConnection, this, &PartnerLink::OnNewConnection);
    return TRUE;
}

BOOL PartnerLink::IsListening() const {
    return m_server && m_server->isListening() ? TRUE : FALSE;
}

void PartnerLink::Close() {
    // Drop erases the entry, so the first one is fetched anew each round; m_onGone hears of each
    // partner.
    while (!m_connections.empty())
        Drop(m_connections.begin()->first);
    if (m_server) {
        m_server->close();
        delete m_server;
        m_server = nullptr;
    }
    m_path.clear();
}

QByteArray PartnerLink::Frame(uint32_t kind, uint32_t word, const QByteArray& data) {
    // Three 32-bit little-endian words at offsets 0, 4 and 8, then the data; a block of 1040 bytes
    // puts 1040 in the third word.
    QByteArray frame(kHeaderSize, Qt::Uninitialized);
    qToLittleEndian<uint32_t>(kind, frame.data());
    qToLittleEndian<uint32_t>(word, frame.data() + 4);
    qToLittleEndian<uint32_t>(static_cast<uint32_t>(data.size()), frame.data() + 8);
    return frame + data;
}

void PartnerLink::OnNewConnection() {
    // One signal can stand for several waiting connections, so the queue is emptied.
    while (m_server && m_server->hasPendingConnections()) {
        QLocalSocket* socket = m_server->nextPendingConnection();
        if (!socket)
            break;
        if (!peerIsThisUser(socket->socketDescriptor()) || ConnectionCount() >= kMaxConnections) {
            socket->abort();
            socket->deleteLater();
            continue;
        }
        const HPARTNER id = m_nextId++;
        m_connections[id].socket = socket;
        // The handlers hold the ID, not a pointer, so a signal arriving after Drop finds no entry
        // and does nothing.
        connect(socket, &QLocalSocket::readyRead, this, [this, id] { OnReadyRead(id); });
        connect(socket, &QLocalSocket::disconnected, this, [this, id] { OnDisconnected(id); });
        // Data that came before the signal was connected might not be announced again, so it is
        // read now.
        if (socket->bytesAvailable() > 0)
            OnReadyRead(id);
    }
}

PartnerLink::Connection* PartnerLink::Find(HPARTNER id) {
    auto it = m_connections.find(id);
    return it == m_connections.end() ? nullptr : &it->second;
}

void PartnerLink::OnReadyRead(HPARTNER id) {
    Connection* c = Find(id);
    if (!c || !c->socket)
        return;
    c->input += c->socket->readAll();
    if (!Parse(*c)) {
        Drop(id);
        return;
    }
    Dispatch(id);
}

PartnerLink::Take PartnerLink::TakeFrame(QByteArray& input, Message& message) {
    if (input.size() < kHeaderSize)
        return Take::Incomplete;
    const char* p = input.constData();
    const uint32_t kind = qFromLittleEndian<uint32_t>(p);
    const uint32_t word = qFromLittleEndian<uint32_t>(p + 4);
    const uint32_t size = qFromLittleEndian<uint32_t>(p + 8);
    // The size is checked before its data is awaited, so an excessive length ends the connection
    // at once instead of filling the input. A reply carries no data.
    if ((kind != kCommand && kind != kReply) || size > kMaxData || (kind == kReply && size != 0))
        return Take::Invalid;
    // The input is left untouched until the frame is whole, so the next call can start over with
    // more bytes.
    if (input.size() < kHeaderSize + static_cast<qsizetype>(size))
        return Take::Incomplete;
    message.kind = kind;
    message.word = word;
    message.data = input.mid(kHeaderSize, size);
    input.remove(0, kHeaderSize + size);
    return Take::Taken;
}

bool PartnerLink::Parse(Connection& c) {
    for (;;) {
        Message m;
        const Take take = TakeFrame(c.input, m);
        // Running out of whole frames is the normal end; false, on an invalid frame or a full
        // queue, makes OnReadyRead drop the connection.
        if (take != Take::Taken)
            return take == Take::Incomplete;
        if (m.kind == kReply) {
            // A reply nobody waits for (one that came too late) is dropped.
            if (c.awaitingReply && !c.replied) {
                c.reply = static_cast<LRESULT>(m.word);
                c.replied = true;
            }
        } else {
            if (c.commands.size() >= kMaxQueuedCommands)
                return false;
            // An empty frame becomes null, which is how the handler sees a command without data.
            auto data = m.data.isEmpty() ? nullptr : std::make_unique<QByteArray>(std::move(m.data));
            c.commands.emplace_back(m.word, std::move(data));
        }
    }
}

void PartnerLink::Dispatch(HPARTNER id) {
    for (;;) {
        Connection* c = Find(id);
        // The handling flag stops a nested event loop from starting a second command on this
        // connection, and awaitingReply holds commands back while SendCopyData waits.
        if (!c || c->handling || c->awaitingReply || c->commands.empty())
            return;
        // The command is moved out of the queue first, so its data outlives the connection if that
        // goes during the handler.
        auto [code, data] = std::move(c->commands.front());
        c->commands.pop_front();
        c->handling = true;
        // The handler may run a modal loop, in which this connection can go.
        const LRESULT result = m_onCommand ? m_onCommand(id, code, data.get()) : 0;
        c = Find(id);
        if (!c)
            return;
        c->handling = false;
        if (c->socket)
            c->socket->write(Frame(kReply, static_cast<uint32_t>(result)));
    }
}

void PartnerLink::OnDisconnected(HPARTNER id) {
    Drop(id);
}

void PartnerLink::Drop(HPARTNER id) {
    auto it = m_connections.find(id);
    if (it == m_connections.end())
        return;
    // The socket is kept aside because erasing destroys the entry. The erase comes first, so
    // anything triggered by the abort no longer finds this connection.
    QPointer<QLocalSocket> socket = it->second.socket;
    m_connections.erase(it);
    if (socket) {
        // Keeps abort from calling OnDisconnected; deleteLater is needed because Drop may be
        // running inside one of the socket's own signals.
        socket->disconnect(this);
        socket->abort();
        socket->deleteLater();
    }
    if (m_onGone)
        m_onGone(id);
}

LRESULT PartnerLink::SendCopyData(HPARTNER partner, DWORD code, const void* data, size_t size,
                                  int timeoutMs) {
    Connection* c = Find(partner);
    // One request at a time per partner: a second send during the wait gets 0 at once.
    if (!c || !c->socket || c->awaitingReply || size > kMaxData)
        return 0;
    c->awaitingReply = true;
    c->replied = false;
    // With null data the frame is empty, whatever size says.
    const QByteArray block(static_cast<const char*>(data), data ? static_cast<qsizetype>(size) : 0);
    c->socket->write(Frame(kCommand, code, block));
    c->socket->flush();

    // One deadline covers the whole wait, so incoming commands do not extend it.
    const QDeadlineTimer deadline(timeoutMs);
    for (;;) {
        c = Find(partner);
        if (!c)
            return 0; // gone while waiting
        if (c->replied || deadline.hasExpired())
            break;
        QPointer<QLocalSocket> socket = c->socket;
        if (!socket || socket->state() != QLocalSocket::ConnectedState) {
            Drop(partner);
            return 0;
        }
        // What arrives is parsed through readyRead; commands stay queued until the reply is in.
        socket->waitForReadyRead(static_cast<int>(qMax<qint64>(1, deadline.remainingTime())));
    }
    // A timeout gives 0, the same as a lost connection.
    const LRESULT result = c->replied ? c->reply : 0;
    c->awaitingReply = false;
    c->replied = false;
    // Commands held back during the wait are run later from the event loop, not inside the
    // sender's call.
    QMetaObject::invokeMethod(
        this, [this, partner] { Dispatch(partner); }, Qt::QueuedConnection);
    return result;
}
