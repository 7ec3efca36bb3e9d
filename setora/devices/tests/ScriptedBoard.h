#pragma once
// A multiplexer board on a pseudo-terminal: its version commands get its version text, every other
// command of its address the acknowledgement; commands for other addresses get nothing.
#include "outside/serino/tests/PtyDevice.h"

#include <QStringList>

class ScriptedBoard {
public:
    explicit ScriptedBoard(char address, QByteArray version = "/0 PA Switch version-2001",
                           QByteArray ack = "/0");
    void answer(QByteArray version, QByteArray ack);
    void silence();
    // The commands received, each without its leading 0xFF and its carriage return.
    QStringList commands() const;
    QString path() const { return pty.path(); }
    void forget() { pty.clearReceived(); }

    PtyDevice pty;

private:
    char m_address;
};
