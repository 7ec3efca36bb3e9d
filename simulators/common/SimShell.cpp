/*
 * Turns the arguments and the profile into start-up options and a listening address. The command
 * line is parsed first, because its port overrides the one in the profile.
 */
#include "SimShell.h"

#include "platform/MessageBox.h"
#include "platform/Profile.h"

// Argument 0 is the program itself, so the scan starts at 1.
SimCommandLine parseSimCommandLine(const QStringList& args) {
    SimCommandLine cl;
    for (qsizetype i = 1; i < args.size(); ++i) {
        const QString& a = args[i];
        if (a == QLatin1String("quiet"))
            cl.quiet = true;
        else if (a == QLatin1String("debug"))
            cl.debug = true;
        else if (a.startsWith(QLatin1String("/port="))) {
            bool ok = false;
            const int p = a.mid(6).toInt(&ok);
            if (ok && p >= 0 && p <= 65535)
                cl.port = p;
        }
    }
    return cl;
}

SimServerAddress simServerAddress(const QString& subPath, quint16 defPort, const SimCommandLine& cl) {
    SimServerAddress s;
    const Profile profile(Profile::userProfilePath(subPath));
    const QString section = QStringLiteral("Server");
    const QString address = profile.stringValue(section, QStringLiteral("Address"), QStringLiteral("127.0.0.1"));
    // Text that is no literal IP address falls back to loop-back.
    if (!s.address.setAddress(address))
        s.address = QHostAddress::LocalHost;
    int port = profile.intValue(section, QStringLiteral("Port"), defPort);
    if (cl.port >= 0)
        port = cl.port;
    // Checked after the override, so a profile port of 70000 gives defPort.
    s.port = port >= 0 && port <= 65535 ? quint16(port) : defPort;
    return s;
}
