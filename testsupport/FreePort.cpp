/*
 * Binds port 0 so the system picks a port, which the probe releases on return.
 */
#include "FreePort.h"

#include <QTcpServer>

uint16_t freeLoopbackPort() {
    QTcpServer probe;
    if (!probe.listen(QHostAddress::LocalHost, 0))
        return 0;
    return probe.serverPort();
}
