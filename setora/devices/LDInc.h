#pragma once
// The serial inclinometer: answers the text command "get-360" with an angle, or streams angles as
// text lines. Each request and its reply run under the object's lock.
#include "outside/serino/CSerinoClass.h"
#include "platform/WinTypes.h"

#include <mutex>

class LDInc {
public:
    // Largest streaming read, and the buffer it fills (one more for the terminating NUL).
    static constexpr int kStreamRead = 1023;

    LDInc();
    virtual ~LDInc();
    LDInc(const LDInc&) = delete;
    LDInc& operator=(const LDInc&) = delete;

    // Opens COM port n at 38400 baud; 0 when it opened, non-zero otherwise.
    virtual int Open(int port);
    // Nothing to set up: 0.
    virtual int Init();
    BOOL IsOpen() const { return m_port.isOpen() ? TRUE : FALSE; }

    // Sends command and reads one reply text of at most maxLength characters into reply (which
    // holds maxLength + 1, NUL-terminated); its length, or -1 when sending failed.
    virtual int WriteDataWithReply(const char* command, char* reply, int maxLength);
    // The angle from "get-360", 0 to 360; 0, or -1 - n when only n (< 4) characters came back.
    virtual int GetInclinometer(float& angle);
    // The latest streamed angle plus 180; 0, or -1 while no angle has ever been streamed.
    virtual int GetStreamingInclinometer(float& angle);

    // The angle text at the end of a streamed buffer (the last line that holds a '.'), or null.
    static const char* FindStreamedAngle(const char* text, int length);
    // The number at the start of text, as the C library reads it in the C locale; 0 for none.
    static float ParseNumber(const char* text);

protected:
    CSerinoClass m_port;
    std::recursive_mutex m_lock;
    BOOL m_bHaveStreamed = FALSE;
    float m_fLastStreamed = -1.0f;
};
