/*
 * Plays the board by comparing each received line with 0xFF, a slash and the address; what was
 * received stays in the pseudo-terminal, where commands() reads it back.
 */
#include "ScriptedBoard.h"

ScriptedBoard::ScriptedBoard(char address, QByteArray version, QByteArray ack) : m_address(address) {
    answer(std::move(version), std::move(ack));
}

void ScriptedBoard::answer(QByteArray version, QByteArray ack) {
    const QByteArray prefix = QByteArray("\xFF/") + m_address;
    // Captured by value because the handler runs after this call has returned.
    pty.answerLines([=](const QByteArray& line) -> QByteArray {
        if (!line.startsWith(prefix))
            return {};
        const QByteArray command = line.mid(prefix.size());
        return (command == "V" || command == "W" ? version : ack) + "\r\n";
    });
}

void ScriptedBoard::silence() {
    pty.answerLines([](const QByteArray&) { return QByteArray(); });
}

QStringList ScriptedBoard::commands() const {
    QStringList list;
    // Splitting at the carriage return leaves an empty last piece, skipped below.
    for (const QByteArray& line : pty.received().split('\r')) {
        if (!line.isEmpty())
            list << QString::fromLatin1(line.startsWith('\xFF') ? line.mid(1) : line);
    }
    return list;
}
