#pragma once
// The accelerometer behind the same USB I2C bridge as the orientation sensor: raw accelerations and
// three tilt angles computed from them. The smoothing of the tilt angles is one state for the whole
// program, shared by every object. Each request and its reply run under the object's lock.
#include "outside/serino/CSerinoClass.h"
#include "platform/WinTypes.h"

#include <mutex>

class LSM303 {
public:
    // The accelerometer's I2C address byte (reads add 1).
    static constexpr BYTE kDevice = 0x32;

    LSM303();
    virtual ~LSM303();
    LSM303(const LSM303&) = delete;
    LSM303& operator=(const LSM303&) = delete;

    // Opens the bridge on COM port n at 9600 baud; 0 when it opened, non-zero otherwise.
    virtual int Open(int port);
    BOOL IsOpen() const { return m_port.isOpen() ? TRUE : FALSE; }
    // Sends the request and, when a reply buffer is given, reads at most replyMax bytes; the bytes
    // received (0 without a buffer), or -1 when sending failed.
    virtual int WriteDataWithReply(const void* request, int requestLength, void* reply, int replyMax);
    // 0 when the accelerometer runs; -1 when the bridge answers wrongly, -2 when the control write
    // is refused.
    virtual int Init();
    // The raw x, y and z accelerations; 0, or (bytes received - 6).
    virtual int GetAccel(short& x, short& y, short& z);
    // Three tilt angles in [0, 360) degrees from the smoothed accelerations; 0 or the GetAccel code.
    virtual int GetInclinometer(float& first, float& second, float& third);

    // The tilt angles of smoothed accelerations x, y, z.
    static void TiltAngles(int x, int y, int z, float& first, float& second, float& third);

protected:
    CSerinoClass m_port;
    std::recursive_mutex m_lock;
};
