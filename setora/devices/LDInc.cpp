/*
 * Reads an inclinometer over a serial port in two ways: a command whose text reply is parsed at
 * once, and a stream whose backlog is drained so that its latest line counts. Both turn text into
 * degrees through ParseNumber. The streaming path remembers its last angle and hands it out again
 * when a read brings none, so a gap in the stream goes unseen by the caller.
 */
#include "LDInc.h"

#include "SerialDevice.h"

#include <QByteArray>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstring>

namespace {
// Quiet time that ends a streaming read.
constexpr int kStreamGapMs = 10;
// A streaming device never keeps a read going longer than this many full buffers.
constexpr int kMaxStreamReads = 16;
} // namespace

LDInc::LDInc() = default;

LDInc::~LDInc() = default;

int LDInc::Open(int port) {
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    return OpenDevicePort(m_port, port, 38400);
}

int LDInc::Init() {
    return 0;
}

int LDInc::WriteDataWithReply(const char* command, char* reply, int maxLength) {
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    if (!m_port.send_string(command, 0))
        return -1;
    QByteArray text;
    const int n = maxLength > 0 ? m_port.receive_string(text, maxLength) : 0;
    if (reply) {
        std::memcpy(reply, text.constData(), static_cast<size_t>(n));
        reply[n] = '\0';
    }
    return n;
}

float LDInc::ParseNumber(const char* text) {
    while (*text && std::isspace(static_cast<unsigned char>(*text)))
        ++text;
    // from_chars takes a minus sign but no plus, so "+12.5" would otherwise read as 0.
    if (*text == '+')
        ++text;
    float value = 0.0f;
    const char* end = text + std::strlen(text);
    if (std::from_chars(text, end, value, std::chars_format::general).ec != std::errc())
        return 0.0f;
    return value;
}

int LDInc::GetInclinometer(float& angle) {
    char reply[11] = {};
    const int n = WriteDataWithReply("get-360", reply, 10);
    // A two-character reply such as "12" gives -3 and leaves angle alone.
    if (n < 4)
        return -1 - std::max(n, 0);
    angle = ParseNumber(reply);
    if (angle < 0.0f)
        angle += 360.0f;
    return 0;
}

const char* LDInc::FindStreamedAngle(const char* text, int length) {
    int dot = -1;
    // Walking backwards, a carriage return counts once a dot lies behind it: in "12.5\r13.5\r" the
    // final one is passed over and the text from "13.5" is returned.
    for (int i = length - 1; i >= 0; --i) {
        if (text[i] == '.')
            dot = i;
        else if (text[i] == '\r' && dot > i)
            return text + i + 1;
        if (i == 0 && dot != 0)
            return text;
    }
    return nullptr;
}

int LDInc::GetStreamingInclinometer(float& angle) {
    char buffer[kStreamRead + 1] = {};
    int n = 0;
    // A full buffer means more may be waiting, so the next read overwrites it; a shorter one ends
    // the backlog.
    for (int reads = 0; reads < kMaxStreamReads; ++reads) {
        std::lock_guard<std::recursive_mutex> guard(m_lock);
        n = m_port.receive_buf(buffer, kStreamRead, kStreamGapMs);
        if (n != kStreamRead)
            break;
    }
    if (n > 0) {
        buffer[n] = '\0';
        if (const char* text = FindStreamedAngle(buffer, n)) {
            angle = ParseNumber(text) + 180.0f;
            m_fLastStreamed = angle;
            m_bHaveStreamed = TRUE;
            return 0;
        }
    }
    if (!m_bHaveStreamed)
        return -1;
    angle = m_fLastStreamed;
    return 0;
}
