#include "SimShell.h"

#include "SimProfile.h"

#include <QMessageBox>

#include <cstdio>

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

void simMessageBox(const QString& text) {
    if (qEnvironmentVariable("VAXO_NONINTERACTIVE") == QLatin1String("1")) {
        std::fprintf(stderr, "%s\n", text.toLocal8Bit().constData());
        return;
    }
    QMessageBox::warning(nullptr, QString(), text);
}

SimServerAddress simServerAddress(const QString& subPath, quint16 defPort, const SimCommandLine& cl) {
    SimServerAddress s;
    const QString address = simProfileString(subPath, QStringLiteral("Server"), QStringLiteral("Address"),
                                             QStringLiteral("127.0.0.1"));
    if (!s.address.setAddress(address))
        s.address = QHostAddress::LocalHost;
    int port = simProfileInt(subPath, QStringLiteral("Server"), QStringLiteral("Port"), defPort);
    if (cl.port >= 0)
        port = cl.port;
    s.port = port >= 0 && port <= 65535 ? quint16(port) : defPort;
    return s;
}
