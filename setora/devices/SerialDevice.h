#pragma once
// What the serial devices share: opening their port by COM number and one binary request with its
// reply. The callers hold their own lock around each.
#include "outside/serino/CSerinoClass.h"

// Closes the port, then opens COM port n at the baud rate with 8 data bits, no parity and one stop
// bit; 0 when it opened, non-zero otherwise.
int OpenDevicePort(CSerinoClass& port, int n, int baud);
// Sends the request and, when that worked and a reply buffer is given, reads at most replyMax bytes
// (a shorter reply ends after gapMs of silence). The bytes received; -1 when sending failed, and
// without a reply buffer noReply.
int ExchangeBytes(CSerinoClass& port, const void* request, int requestLength, void* reply, int replyMax,
                  int gapMs, int noReply);
