/*
 * Builds the byte frames for the sensor, the analogue input and the pump motor, and decodes their
 * replies. Public calls reach the port through WriteDataWithReply, register access going by way of
 * ReadRegister or WriteRegister. Open has to succeed before any exchange, and Init sets the sensor
 * up before angles are read. Between calls the object remembers the unwrapping state in m_axes,
 * which GetInclinometer advances and SetInclinometer rebases.
 */
#include "BNO055.h"

#include "SerialDevice.h"

#include "platform/Profile.h"

#include <QByteArray>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <thread>

namespace {
// Quiet time that ends a bridge reply shorter than asked for.
constexpr int kReplyGapMs = 10;
// Fused angles and raw words: six bytes from this register on, 16 counts per degree.
constexpr BYTE kEulerRegister = 0x1A;
constexpr BYTE kCalibRegister = 0x55;
constexpr float kCountsPerDegree = 16.0f;

// Joins two bytes, low byte first, into a signed value. The bytes F0 FF make 0xFFF0, which is -16
// and so -1 degree after scaling.
short word(const BYTE* p) {
    return static_cast<short>(p[0] | (p[1] << 8));
}
} // namespace

BNO055::BNO055() = default;

BNO055::~BNO055() = default;

int BNO055::Open(int port) {
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    return OpenDevicePort(m_port, port, 9600);
}

int BNO055::WriteDataWithReply(const void* request, int requestLength, void* reply, int replyMax) {
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    return ExchangeBytes(m_port, request, requestLength, reply, replyMax, kReplyGapMs, -1);
}

int BNO055::ReadRegister(BYTE reg, BYTE* data, int count) {
    const BYTE request[] = {0x55, static_cast<BYTE>(kSensor | 1), reg, static_cast<BYTE>(count)};
    return WriteDataWithReply(request, sizeof request, data, count);
}

BOOL BNO055::WriteRegister(BYTE device, BYTE reg, BYTE value) {
    const BYTE request[] = {0x55, device, reg, 0x01, value};
    BYTE ack = 0;
    // Both conditions matter: a missing reply leaves ack at 0, and a zero byte that does arrive
    // also counts as a refusal.
    return WriteDataWithReply(request, sizeof request, &ack, 1) == 1 && ack != 0 ? TRUE : FALSE;
}

BYTE BNO055::ModeForFrequency(int kHz) {
    switch (kHz) {
    case 50:
        return 0x30;
    case 20:
        return 0x20;
    // Any frequency other than 50 or 20 ends here, including the default of 100 that Init uses
    // when the profile has no entry.
    default:
        return 0x60;
    }
}

int BNO055::Init() {
    const BYTE mode =
        ModeForFrequency(Profile::getInt(QStringLiteral("BNO"), QStringLiteral("I2CFreq"), 100));
    const BYTE setMode[] = {0x5A, 0x02, mode, 0x0E};
    BYTE reply[2] = {};
    if (WriteDataWithReply(setMode, sizeof setMode, reply, sizeof reply) != 2 || reply[0] != 0xFF)
        return -1;
    BYTE chip = 0;
    if (ReadRegister(0x00, &chip, 1) != 1 || chip != 0xA0)
        return -2;
    // The axis writes come before the mode write, because the sensor takes its axis settings in
    // configuration mode and the last write starts fusion. A failure returns at once and does not
    // undo the writes already made.
    if (!WriteRegister(kSensor, 0x41, 0x21))
        return -4;
    if (!WriteRegister(kSensor, 0x42, 0x04))
        return -6;
    if (!WriteRegister(kSensor, 0x3D, 0x0C))
        return -3;
    return 0;
}

int BNO055::ReadAngles(float angles[3]) {
    BYTE data[6] = {};
    const int n = ReadRegister(kEulerRegister, data, sizeof data);
    // A short reply gives a negative result: 4 bytes give -2 and a failed exchange (-1) gives -7.
    // The angles are left unwritten, so callers must check the result before using them.
    if (n != 6)
        return n - 6;
    for (int i = 0; i < 3; ++i)
        angles[i] = word(data + 2 * i) / kCountsPerDegree;
    return 0;
}

int BNO055::GetInclinometer(float& heading, float& roll, float& pitch) {
    float raw[3];
    const int result = ReadAngles(raw);
    if (result != 0)
        return result;
    for (int i = 0; i < 3; ++i) {
        Axis& axis = m_axes[i];
        // The first reading has nothing to be compared with, so it becomes the starting angle as
        // it is.
        if (!axis.initialised) {
            axis.initialised = true;
            axis.previous = raw[i];
            axis.unwrapped = raw[i];
            continue;
        }
        // Takes the shortest way round from the last reading. From 350 to 10 the plain difference
        // is -340, but -340 + 360 = 20 is smaller, so the unwrapped angle goes from 350 to 370.
        // This holds while an axis turns less than 180 degrees between two calls, as a larger turn
        // is counted the other way round.
        float d = raw[i] - axis.previous;
        for (const float candidate : {d + 360.0f, d - 360.0f}) {
            if (std::fabs(candidate) < std::fabs(d))
                d = candidate;
        }
        if (d != 0.0f) {
            axis.previous = raw[i];
            axis.unwrapped += d;
        }
    }
    heading = m_axes[0].unwrapped;
    roll = m_axes[1].unwrapped;
    pitch = m_axes[2].unwrapped;
    return 0;
}

void BNO055::SetInclinometer(float* heading, float* roll, float* pitch) {
    float raw[3];
    // Without a reading the last one stands for the present orientation.
    const bool read = ReadAngles(raw) == 0;
    float* given[3] = {heading, roll, pitch};
    for (int i = 0; i < 3; ++i) {
        if (!given[i])
            continue;
        // For an axis that GetInclinometer has already read, later movement adds to the given
        // angle: set to 0 at raw 90, a next reading of 95 gives 5.
        m_axes[i].unwrapped = *given[i];
        if (read)
            m_axes[i].previous = raw[i];
    }
}

int BNO055::GetAccel(short& x, short& y, short& z) {
    BYTE data[6] = {};
    // This is the same register block that ReadAngles uses, so 16 counts here equal one degree
    // there.
    const int n = ReadRegister(kEulerRegister, data, sizeof data);
    if (n != 6)
        return n - 6;
    x = word(data);
    y = word(data + 2);
    z = word(data + 4);
    return 0;
}

int BNO055::GetCalibStat(BYTE& sys, BYTE& gyro, BYTE& accel, BYTE& mag, BYTE& raw) {
    BYTE status = 0;
    if (ReadRegister(0x35, &status, 1) != 1)
        return -1;
    // The status byte holds four two-bit levels, highest first: 0xE4 splits into sys 3, gyro 2,
    // accel 1 and mag 0.
    sys = (status >> 6) & 3;
    gyro = (status >> 4) & 3;
    accel = (status >> 2) & 3;
    mag = status & 3;
    raw = status;
    return 0;
}

int BNO055::GetAD(int channel) {
    const BYTE request[] = {0x65, static_cast<BYTE>(channel)};
    BYTE reply[2] = {};
    if (WriteDataWithReply(request, sizeof request, reply, sizeof reply) != 2)
        return 0;
    // The bridge sends the high byte first, the opposite of the sensor words decoded by word().
    return (reply[0] << 8) | reply[1];
}

short BNO055::ScannerFromAD(int reading) {
    // Scales 0 to 1023 to 0 to 5000 mV, then splits 200 to 3399 mV into eight bands of 400 mV. A
    // reading of 205 is 1001 mV, and (1001 - 200) / 400 gives id 2.
    const int millivolts = reading * 5000 / 1023;
    if (millivolts < 200 || millivolts >= 3400)
        return -1;
    return static_cast<short>((millivolts - 200) / 400);
}

int BNO055::GetScanner(short& id) {
    // A failed GetAD returns 0, which is 0 mV and below the first band, so it ends as no scanner.
    id = ScannerFromAD(GetAD(2));
    return id >= 0 ? 1 : 0;
}

BYTE BNO055::MotorControl(int percent) {
    // The speed becomes a code from 0 to 63 above two direction bits: 50 gives 31 * 4 + 2 = 126
    // and -50 gives 125. Speeds beyond 100 percent stay at code 63.
    const int code = std::min(std::abs(percent) * 63 / 100, 63);
    return static_cast<BYTE>(code * 4 + (percent >= 0 ? 2 : 1));
}

int BNO055::Drive(int percent) {
    // The replies are received but not examined, so the result 1 does not show that the motor
    // obeyed.
    BYTE reply[9] = {};
    const BYTE clearFault[] = {0x55, kMotor, 0x01, 0x01, 0x80};
    WriteDataWithReply(clearFault, sizeof clearFault, reply, sizeof reply);
    const BYTE control[] = {0x55, kMotor, 0x00, 0x01, MotorControl(percent)};
    WriteDataWithReply(control, sizeof control, reply, sizeof reply);
    return 1;
}

int BNO055::Stop() {
    BYTE reply[9] = {};
    const BYTE control[] = {0x55, kMotor, 0x00, 0x01, 0x00};
    WriteDataWithReply(control, sizeof control, reply, sizeof reply);
    return 1;
}

int BNO055::Pump(int on) {
    Drive(on ? 100 : -100);
    // The caller is blocked for the whole pulse. The lock is held only during each exchange, so
    // other threads can use the line while the pump runs.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    return Stop();
}

int BNO055::SaveCalibToIni() {
    BYTE data[kCalibSize] = {};
    const int n = ReadRegister(kCalibRegister, data, kCalibSize);
    // A partial read stores nothing and leaves any earlier record and its flag as they were. The
    // flag is written after the data it vouches for.
    if (n == kCalibSize) {
        Profile::writeBinary(QStringLiteral("BNO"), QStringLiteral("CalibData"), data, kCalibSize);
        Profile::writeInt(QStringLiteral("BNO"), QStringLiteral("CalibValid"), 1);
    }
    return n - kCalibSize;
}

int BNO055::LoadCalibFromIni() {
    if (!Profile::getInt(QStringLiteral("BNO"), QStringLiteral("CalibValid"), 0))
        return 0;
    const auto stored = Profile::getBinary(QStringLiteral("BNO"), QStringLiteral("CalibData"));
    // The request announces exactly 22 data bytes, so a record of another length would not match
    // its header.
    if (!stored || stored->size() != kCalibSize)
        return -kCalibSize;
    // The header bytes repeat kSensor (0x50), kCalibRegister (0x55) and kCalibSize (0x16 is 22) as
    // literals, so they must change together with those constants.
    QByteArray request("\x55\x50\x55\x16", 4);
    request.append(*stored);
    BYTE reply[26] = {};
    const int n =
        WriteDataWithReply(request.constData(), static_cast<int>(request.size()), reply, sizeof reply);
    return n - kCalibSize;
}
