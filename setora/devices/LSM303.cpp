/*
 * Drives an accelerometer through a USB I2C bridge and turns its readings into tilt angles. Init
 * sets the bridge's mode and then writes to the sensor, in that order. GetInclinometer takes one
 * raw reading, averages it into the smoothing state and hands the averages to TiltAngles, so an
 * angle lags behind a sudden movement and depends on earlier calls, through other objects too.
 */
#include "LSM303.h"

#include "SerialDevice.h"

#include <cmath>

namespace {
// The smoothing state of the tilt angles, one for the program.
struct Smoothing {
    bool started = false;
    short x = 0, y = 0, z = 0;
};
Smoothing g_smoothing;

// Half old, half new, cut towards zero: 3 and 4 give 3.
short smooth(short previous, short value) {
    return static_cast<short>(0.5 * previous + 0.5 * value);
}
float degrees(double radians) {
    const double d = radians * 180.0 / 3.141592;
    return static_cast<float>(d < 0.0 ? d + 360.0 : d);
}
} // namespace

LSM303::LSM303() = default;

LSM303::~LSM303() = default;

int LSM303::Open(int port) {
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    return OpenDevicePort(m_port, port, 9600);
}

int LSM303::WriteDataWithReply(const void* request, int requestLength, void* reply, int replyMax) {
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    return ExchangeBytes(m_port, request, requestLength, reply, replyMax, 0, 0);
}

int LSM303::Init() {
    const BYTE setMode[] = {0x5A, 0x02, 0x60, 0x04};
    BYTE reply[2] = {};
    if (WriteDataWithReply(setMode, sizeof setMode, reply, sizeof reply) != 2 || reply[0] != 0xFF)
        return -1;
    const BYTE control[] = {0x55, kDevice, 0x20, 0x01, 0x37};
    BYTE ack = 0;
    if (WriteDataWithReply(control, sizeof control, &ack, 1) != 1 || ack != 1)
        return -2;
    return 0;
}

int LSM303::GetAccel(short& x, short& y, short& z) {
    const BYTE request[] = {0x55, static_cast<BYTE>(kDevice | 1), 0xA8, 0x06};
    BYTE data[6] = {};
    const int n = WriteDataWithReply(request, sizeof request, data, sizeof data);
    // Four bytes give -2, a failed send (-1) gives -7, and the outputs keep their values.
    if (n != 6)
        return n - 6;
    // Low byte first; the cast restores the sign, so 0xF0, 0xFF is -16.
    x = static_cast<short>(data[0] | (data[1] << 8));
    y = static_cast<short>(data[2] | (data[3] << 8));
    z = static_cast<short>(data[4] | (data[5] << 8));
    return 0;
}

void LSM303::TiltAngles(int x, int y, int z, float& first, float& second, float& third) {
    const double X = x, Y = y, Z = z;
    // The root's sign follows z, so with x = 0 a positive z reads 0 and a negative one about 180.
    const double s = Z > 0 ? 1.0 : -1.0;
    const double mu = 0.001;
    first = degrees(std::atan2(-X, s * std::sqrt(Z * Z + mu * Y * Y)));
    second = degrees(std::atan2(-Y, s * std::sqrt(Z * Z + mu * X * X)));
    third = degrees(std::atan2(-Z, s * std::sqrt(X * X + mu * Y * Y)));
}

int LSM303::GetInclinometer(float& first, float& second, float& third) {
    short x = 0, y = 0, z = 0;
    const int result = GetAccel(x, y, z);
    if (result != 0)
        return result;
    // The first reading is taken whole; averaging it with zeros would halve it.
    if (!g_smoothing.started) {
        g_smoothing = {true, x, y, z};
    } else {
        g_smoothing.x = smooth(g_smoothing.x, x);
        g_smoothing.y = smooth(g_smoothing.y, y);
        g_smoothing.z = smooth(g_smoothing.z, z);
    }
    TiltAngles(g_smoothing.x, g_smoothing.y, g_smoothing.z, first, second, third);
    return 0;
}
