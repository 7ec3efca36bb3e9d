#pragma once
// A partner program's end of the partner link on a plain local socket, usable from any thread
// (connect(const char*) allocates nothing, so a forked child may use it too).
#include "shell/PartnerLink.h"

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QtEndian>

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>

class PartnerTestPeer {
public:
    PartnerTestPeer() = default;
    explicit PartnerTestPeer(const QString& path) { connect(path); }
    ~PartnerTestPeer() { close(); }
    PartnerTestPeer(const PartnerTestPeer&) = delete;
    PartnerTestPeer& operator=(const PartnerTestPeer&) = delete;

    bool connect(const QString& path) { return connect(QFile::encodeName(path).constData()); }
    bool connect(const char* path) {
        m_fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un a{};
        a.sun_family = AF_UNIX;
        std::strncpy(a.sun_path, path, sizeof a.sun_path - 1);
        m_ok = ::connect(m_fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
        return m_ok;
    }
    bool ok() const { return m_ok; }
    void close() {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = -1;
    }
    bool send(const QByteArray& bytes) const {
        return ::send(m_fd, bytes.constData(), bytes.size(), MSG_NOSIGNAL) == bytes.size();
    }
    bool command(uint32_t code, const QByteArray& data = {}) const {
        return send(PartnerLink::Frame(PartnerLink::kCommand, code, data));
    }
    bool reply(uint32_t result) const { return send(PartnerLink::Frame(PartnerLink::kReply, result)); }
    // Reads one frame, waiting at most 10 s for each part; false at the end of the connection.
    bool read(uint32_t& kind, uint32_t& word, QByteArray& data) const {
        char header[PartnerLink::kHeaderSize];
        if (!readExactly(header, sizeof header))
            return false;
        kind = qFromLittleEndian<uint32_t>(header);
        word = qFromLittleEndian<uint32_t>(header + 4);
        data.resize(qFromLittleEndian<uint32_t>(header + 8));
        return readExactly(data.data(), data.size());
    }
    // The result of the next frame when it is a reply; -1 otherwise.
    int64_t readReply() const {
        uint32_t kind = 0, word = 0;
        QByteArray data;
        return read(kind, word, data) && kind == PartnerLink::kReply ? word : -1;
    }
    // Sends a command and answers its reply's result (-1 when none came).
    int64_t call(uint32_t code, const QByteArray& data = {}) const {
        return command(code, data) ? readReply() : -1;
    }
    bool closedByPeer() const {
        char c;
        return !readExactly(&c, 1);
    }

private:
    bool readExactly(char* into, qsizetype size) const {
        for (qsizetype got = 0; got < size;) {
            pollfd p{m_fd, POLLIN, 0};
            if (::poll(&p, 1, 10000) <= 0)
                return false;
            const ssize_t n = ::read(m_fd, into + got, size - got);
            if (n <= 0)
                return false;
            got += n;
        }
        return true;
    }
    int m_fd = -1;
    bool m_ok = false;
};
