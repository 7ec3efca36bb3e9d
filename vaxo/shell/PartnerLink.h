#pragma once
// The transport of the partner command interface: a local stream socket in the user's runtime
// folder (mode 0600; a peer of another user is dropped). Each connection stands for one partner
// window. Both directions carry frames of a 12-byte little-endian header (kind, code or result,
// size of the data that follows):
//   kind 1, command: code, then `size` bytes of data (0: no block; at most kMaxData);
//   kind 2, reply: the result word of the one command the other side has outstanding, size 0.
// A partner sends commands and reads one reply per command, in order. The program's own messages
// to the partner (SendCopyData) are commands too, so a side tells them from replies by the kind.
// A frame of another kind or a larger size ends the connection; when a connection closes, its
// partner is forgotten.
#include "PartnerCommands.h"

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QString>

#include <deque>
#include <functional>
#include <map>
#include <memory>

class QLocalServer;
class QLocalSocket;

class PartnerLink : public QObject {
public:
    static constexpr uint32_t kCommand = 1;
    static constexpr uint32_t kReply = 2;
    static constexpr int kHeaderSize = 12;
    static constexpr uint32_t kMaxData = 64 * 1024;
    static constexpr int kMaxConnections = 16;
    // How long SendCopyData waits for the partner's reply.
    static constexpr int kSendTimeoutMs = 10000;

    // Answers a command from a partner: the reply's result word. data is null without a block.
    using CommandHandler = std::function<LRESULT(HPARTNER sender, DWORD code, const QByteArray* data)>;
    using GoneHandler = std::function<void(HPARTNER partner)>;

    explicit PartnerLink(QObject* parent = nullptr);
    ~PartnerLink() override;

    // $XDG_RUNTIME_DIR/vaxo-partner; empty when the runtime folder is not set.
    static QString DefaultPath();
    // Serves at path (the default path when empty). A socket left by a program that has ended
    // is replaced; one that answers belongs to another running instance and is left alone (FALSE).
    BOOL Listen(const QString& path = {});
    BOOL IsListening() const;
    QString ServerPath() const { return m_path; }
    void Close();

    void SetCommandHandler(CommandHandler handler) { m_onCommand = std::move(handler); }
    void SetGoneHandler(GoneHandler handler) { m_onGone = std::move(handler); }

    // Sends a command with data to partner and waits (at most timeoutMs) for its reply; 0 when
    // the partner is unknown, goes away or does not answer in time. Commands the partner sends
    // meanwhile are answered afterwards, in order.
    LRESULT SendCopyData(HPARTNER partner, DWORD code, const void* data, size_t size,
                         int timeoutMs = kSendTimeoutMs);

    bool IsConnected(HPARTNER partner) const { return m_connections.count(partner) != 0; }
    int ConnectionCount() const { return static_cast<int>(m_connections.size()); }

    // Frame helpers, for peers and tests.
    static QByteArray Frame(uint32_t kind, uint32_t word, const QByteArray& data = {});

    // One frame as read from a stream.
    struct Message {
        uint32_t kind = 0;
        uint32_t word = 0;
        QByteArray data;
    };
    enum class Take { Taken, Incomplete, Invalid };
    // Takes the first frame off the front of input into message. Incomplete (more bytes needed)
    // and Invalid (a frame that ends the connection) leave input and message as they were.
    static Take TakeFrame(QByteArray& input, Message& message);

private:
    struct Connection {
        QPointer<QLocalSocket> socket;
        QByteArray input;
        std::deque<std::pair<DWORD, std::unique_ptr<QByteArray>>> commands;
        bool handling = false;
        bool awaitingReply = false;
        bool replied = false;
        LRESULT reply = 0;
    };

    void OnNewConnection();
    void OnReadyRead(HPARTNER id);
    void OnDisconnected(HPARTNER id);
    // Takes complete frames from the input; false on a frame that ends the connection.
    bool Parse(Connection& c);
    // Answers the queued commands of id unless it is busy.
    void Dispatch(HPARTNER id);
    Connection* Find(HPARTNER id);
    void Drop(HPARTNER id);

    QLocalServer* m_server = nullptr;
    QString m_path;
    std::map<HPARTNER, Connection> m_connections;
    HPARTNER m_nextId = 1;
    CommandHandler m_onCommand;
    GoneHandler m_onGone;
};
