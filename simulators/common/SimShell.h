#pragma once
// Start-up of a simulator: the command line, the single-instance guard and the message shown when the
// program cannot start.

#include <QHostAddress>
#include <QString>
#include <QStringList>

struct SimCommandLine {
    bool quiet = false; // suppress the already-running message
    bool debug = false; // the tray menu with Restore and Minimise
    int port = -1;      // "/port=N": listen on N instead of the profile's port (tests)
};

// Switches are whole arguments: "quiet", "debug", "/port=N" (N from 0 to 65535).
SimCommandLine parseSimCommandLine(const QStringList& args);

// Listening address and port of a simulator from its own profile ($XDG_CONFIG_HOME/<subPath>/<subPath>.ini):
// section "Server", keys "Address" (default the loop-back address) and "Port" (default defPort), the
// command line's port overriding the profile.
struct SimServerAddress {
    QHostAddress address;
    quint16 port;
};
SimServerAddress simServerAddress(const QString& subPath, quint16 defPort, const SimCommandLine& cl);
