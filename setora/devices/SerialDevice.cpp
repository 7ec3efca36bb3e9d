/*
 * Opens a port by its COM number, which the port class counts from zero (COM3 is 2), and makes one
 * send-then-receive exchange.
 */
#include "SerialDevice.h"

int OpenDevicePort(CSerinoClass& port, int n, int baud) {
    port.close_port();
    return port.open_port(n - 1, baud, CSerinoClass::NoParity, 1, 8) ? 0 : 1;
}

int ExchangeBytes(CSerinoClass& port, const void* request, int requestLength, void* reply, int replyMax,
                  int gapMs, int noReply) {
    if (!port.send_buf(request, requestLength))
        return -1;
    return reply ? port.receive_buf(reply, replyMax, gapMs) : noReply;
}
