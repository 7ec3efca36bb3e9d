/*
 * Keeps the process-wide log text and traffic counters: AppendLog formats a piece and hands it
 * through append to appendAlways, which stores it and signals listeners.
 */
#include "SimLog.h"

#include <cstdarg>
#include <cstdio>

SimLog& SimLog::instance() {
    static SimLog log;
    return log;
}

void SimLog::append(const char* piece) {
    if (m_output)
        appendAlways(piece);
}

void SimLog::appendAlways(const char* piece) {
    m_text += piece;
    // Listeners get just the new piece, with each byte read as one Latin-1 character.
    emit appended(QString::fromLatin1(piece));
}

void SimLog::clear() {
    m_text.clear();
    emit cleared();
}

void SimLog::countSent(std::uint32_t bytes) {
    ++m_msgsSent;
    // The total is unsigned 32-bit and wraps to 0 after 4294967295.
    m_bytesSent += bytes;
}

void SimLog::countReceived(std::uint32_t bytes) {
    ++m_msgsReceived;
    m_bytesReceived += bytes;
}

void SimLog::resetCounters() { m_msgsSent = m_msgsReceived = m_bytesSent = m_bytesReceived = 0; }

QString SimLog::trafficText() const {
    // Here 1 kb is 1024 bytes, so 1536 bytes show as 1.5.
    return QString::asprintf("Tx: %d(%1.1f kb),  Rx: %d(%1.1f kb)", int(m_msgsSent),
                             double(float(m_bytesSent) / 1024.0f), int(m_msgsReceived),
                             double(float(m_bytesReceived) / 1024.0f));
}

void AppendLog(const char* format, ...) {
    SimLog& log = SimLog::instance();
    // Tested before formatting, so a switched-off log costs no vsnprintf call.
    if (!log.output())
        return;
    char piece[500];
    va_list args;
    va_start(args, format);
    std::vsnprintf(piece, sizeof piece, format, args);
    va_end(args);
    log.append(piece);
}
