#include "BNO055.h"

#include "platform/Profile.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <thread>

BNO055::BNO055() = default;

BNO055::~BNO055() = default;

int BNO055::Open(int port) {
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    m_nPort = 0;
    return port > 0 ? 1 : -1; // no serial port layer: nothing opens
}

int BNO055::WriteDataWithReply(const void*, int, void*, int) {
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    return -1; // no serial port layer: nothing is sent
}

int BNO055::ReadRegister(BYTE reg, BYTE* data, int count) {
    const BYTE request[] = {0x55, static_cast<BYTE>(kSensor | 1), reg, static_cast<BYTE>(count)};
    return WriteDataWithReply(request, sizeof request, data, count);
}

BOOL BNO055::WriteRegister(BYTE device, BYTE reg, BYTE value) {
    const BYTE request[] = {0x55, device, reg, 0x01, value};
    BYTE ack = 0;
    return WriteDataWithReply(request, sizeof request, &ack, 1) == 1 && ack != 0 ? TRUE : FALSE;
}

BYTE BNO055::ModeForFrequency(int kHz) {
    switch (kHz) {
    case 50:
        return 0x30;
    case 20:
        return 0x20;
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
    if (!WriteRegister(kSensor, 0x41, 0x21))
        return -4;
    if (!WriteRegister(kSensor, 0x42, 0x04))
        return -6;
    if (!WriteRegister(kSensor, 0x3D, 0x0C))
        return -3;
    return 0;
}

int BNO055::GetCalibStat(BYTE& sys, BYTE& gyro, BYTE& accel, BYTE& mag, BYTE& raw) {
    BYTE status = 0;
    if (ReadRegister(0x35, &status, 1) != 1)
        return -1;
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
    return (reply[0] << 8) | reply[1];
}

BYTE BNO055::MotorControl(int percent) {
    const int code = std::min(std::abs(percent) * 63 / 100, 63);
    return static_cast<BYTE>(code * 4 + (percent >= 0 ? 2 : 1));
}

int BNO055::Drive(int percent) {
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
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    return Stop();
}
